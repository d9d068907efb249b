#pragma once

#include "core/model/CCategory.h"
#include "core/model/CShowColumns.h"

#include <string>
#include <vector>

namespace cofferly {

// A record type: a name, ten field names and the default icon and masks of its records.
class CTypeItem : public CCategory {
public:
    CTypeItem() = default;
    CTypeItem(const CTypeItem&) = default;
    CTypeItem& operator=(const CTypeItem&) = default;

    int GetKind() const override { return kKindType; }

    // The stored name of field index, or its default name when the stored one is empty.
    const std::string& GetFieldName(std::size_t index) const;
    void SetDefaultFieldNames();
    // Takes the first ten names; missing ones become empty.
    void SetFieldNames(const std::vector<std::string>& names);

    // The record list's columns while this type is shown: made from the defaults with the
    // type and kept in memory only; the views that show no single type use the user's set.
    CShowColumns& GetColumns() { return m_columns; }
    const CShowColumns& GetColumns() const { return m_columns; }

private:
    CShowColumns m_columns;
};

} // namespace cofferly
