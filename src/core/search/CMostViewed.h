#pragma once

#include "core/search/CSmartType.h"

namespace cofferly {

// The most-viewed list: once full, a new record takes the place of the entry with the smallest
// view count (the last of equal smallest ones) when its own count is greater.
class CMostViewed : public CSmartType {
public:
    explicit CMostViewed(std::size_t capacity = kCapacity);

    bool Add(CRecord* record) override;
};

} // namespace cofferly
