#pragma once

#include <QIcon>

#include <cstdint>
#include <map>

namespace cofferly {

class CCustomIconResList;

// Small record and type icons for the tree and the panel lists, painted once per icon number.
class CRecordIcons {
public:
    // The icons must outlive this object; Forget() before they are replaced.
    explicit CRecordIcons(const CCustomIconResList& customIcons) : m_customIcons(customIcons) {}

    const QIcon& Icon(std::uint16_t number);
    void Forget() { m_cache.clear(); }

private:
    const CCustomIconResList& m_customIcons;
    std::map<std::uint16_t, QIcon> m_cache;
};

} // namespace cofferly
