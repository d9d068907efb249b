#pragma once

#include "core/model/CBaseItem.h"

namespace cofferly {

// A named item: the base of record types and groups.
class CCategory : public CBaseItem {
public:
    CCategory() = default;

    bool IsBuiltIn() const override { return HasReservedID(); }
    bool HasReservedID() const override { return m_id.IsReserved(); }
    // Base copy, then the name.
    void CopyFrom(const CBaseItem& other) override;
    const std::string& GetName() const override { return m_name; }
    std::size_t GetPackedNameSize() const override { return m_name.size() + 1; }
    std::size_t PackName(char*& cursor, const char* end) const override;
    bool UnpackName(const char*& cursor, const char* end) override;

    void SetName(std::string name) { m_name = std::move(name); }

protected:
    CCategory(const CCategory&) = default;
    CCategory& operator=(const CCategory&) = default;

    std::string m_name;
};

} // namespace cofferly
