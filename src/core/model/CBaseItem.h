#pragma once

#include "core/model/CUID.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace cofferly {

// Item kinds as GetKind reports them.
enum ItemKind : int {
    kKindNone = -1,
    kKindRecord = 0,
    kKindType = 1,
    kKindGroup = 2,
};

// Common part of records, types and groups: masks, id, icon, state flags and ten field texts
// (values for records, field names for types).
class CBaseItem {
public:
    static constexpr std::size_t kFieldCount = 10;
    static constexpr std::uint16_t kDefaultIcon = 31;

    CBaseItem() = default;
    virtual ~CBaseItem() = default;

    virtual int GetKind() const { return kKindNone; }
    virtual CUID GetKey() const { return m_id; }
    virtual CUID GetID() const { return m_id; }
    virtual void SetID(const CUID& id) { m_id = id; }
    virtual bool IsBuiltIn() const { return false; }
    // True when all ten fields are empty.
    virtual bool IsEmpty() const;
    virtual bool HasReservedID() const { return false; }
    // Copies modified, deleted, fields, masks, id and icon.
    virtual void CopyFrom(const CBaseItem& other);
    virtual const std::string& GetName() const;
    // Bytes PackName needs: the name plus its terminating zero, 0 for unnamed items.
    virtual std::size_t GetPackedNameSize() const { return 0; }
    // Writes the name and its terminating zero at cursor and advances it; returns the bytes
    // written, 0 when the item has no name or the room up to end is too small.
    virtual std::size_t PackName(char*& cursor, const char* end) const;
    // Reads a zero-terminated name at cursor and advances past it; false (nothing changed)
    // when no terminating zero lies before end.
    virtual bool UnpackName(const char*& cursor, const char* end);
    virtual const std::string& GetNote() const;

    std::uint16_t GetMasks() const { return m_masks; }
    void SetMasks(std::uint16_t masks) { m_masks = masks; }
    bool IsFieldMasked(std::size_t index) const;
    void SetFieldMasked(std::size_t index, bool masked);

    std::uint16_t GetIcon() const { return m_icon; }
    void SetIcon(std::uint16_t icon) { m_icon = icon; }

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified = true) { m_modified = modified; }
    bool IsDeleted() const { return m_deleted; }
    void SetDeleted(bool deleted = true) { m_deleted = deleted; }

    // Field texts by index 0..9; other indexes read as empty and are not stored.
    const std::string& GetField(std::size_t index) const;
    bool SetField(std::size_t index, std::string text);

protected:
    CBaseItem(const CBaseItem&) = default;
    CBaseItem& operator=(const CBaseItem&) = default;

    // Called after SetField stored a new value, for copies kept of the values.
    virtual void FieldChanged(std::size_t /*index*/) {}

    static const std::string& EmptyText();

    std::uint16_t m_masks = 0;
    CUID m_id;
    std::uint16_t m_icon = kDefaultIcon;
    bool m_modified = false;
    bool m_deleted = false;
    std::array<std::string, kFieldCount> m_fields;
};

// The default name of field index (0..9): strings 2101 to 2110; indexes above 9 give "Date Mod".
const std::string& DefaultFieldName(std::size_t index);

} // namespace cofferly
