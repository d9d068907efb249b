#pragma once

#include "core/model/CTypeItem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace cofferly {

class CRecordList;
class IPrompt;

inline constexpr std::string_view kNameRequiredMessage = "You must supply a name for this type.";
inline constexpr std::string_view kChangeTypeQuestion =
    "Changing existing type will reflect on all the records under this type. Would you like to "
    "create a new Type instead?";

// How "Define Type" ended its OK.
enum class TypeEditResult {
    StayOpen,         // a check failed (and was shown) or the user cancelled the question
    Unchanged,        // an existing type with nothing changed
    NewType,          // a new type: the working values are in the type
    CreateNewInstead, // the user wants a new type instead of changing this one
    SaveAsNewType,    // the name changed: TakeNewType holds the new type, the old one stays
    ChangeInPlace,    // the user accepted changing the type and its records: see GetChanges
};

// What an in-place change touches: one bit per field index.
struct TypeChanges {
    bool name = false;
    std::uint16_t fieldNames = 0;
    std::uint16_t masks = 0;
    bool icon = false;

    bool Any() const { return name || fieldNames != 0 || masks != 0 || icon; }
};

// "Define Type" without its window: the working name, nine field names (field 10 is always
// "Date Mod"), the mask bits and the icon, and the OK that decides what becomes of them.
class CTypeEditor {
public:
    static constexpr std::size_t kMaxNameLength = 31;
    static constexpr std::size_t kEditableFields = CBaseItem::kFieldCount - 1;

    // The type stays owned by the caller and is changed only by Ok for a new type and by
    // ApplyTo.
    CTypeEditor(CTypeItem& type, bool isNew);

    const std::string& GetName() const { return m_name; }
    // Names are cut to kMaxNameLength characters, as the edits do.
    void SetName(std::string name);
    // Field indexes 0..8; field 10 is not edited.
    const std::string& GetFieldName(std::size_t index) const;
    void SetFieldName(std::size_t index, std::string name);
    std::uint16_t GetMasks() const { return m_masks; }
    void SetFieldMasked(std::size_t index, bool masked);
    std::uint16_t GetIcon() const { return m_icon; }
    void SetIcon(std::uint16_t icon) { m_icon = icon; }

    // Refuses an empty name and tags or scripts in the name and field names (shown through
    // prompt), then decides; for an existing type whose name stayed but something else changed
    // it asks kChangeTypeQuestion with Yes (create a new type instead), No (change in place) and
    // Cancel (stay open).
    TypeEditResult Ok(IPrompt& prompt);

    const TypeChanges& GetChanges() const { return m_changes; }
    // The type built when the name changed; null otherwise or once taken.
    std::unique_ptr<CTypeItem> TakeNewType() { return std::move(m_newType); }
    // Writes the changed parts into type.
    void ApplyTo(CTypeItem& type) const;

private:
    TypeChanges Compare(const CTypeItem& type) const;

    CTypeItem& m_type;
    bool m_isNew;
    std::string m_name;
    std::array<std::string, kEditableFields> m_fieldNames;
    std::uint16_t m_masks = 0;
    std::uint16_t m_icon = CBaseItem::kDefaultIcon;
    TypeChanges m_changes;
    std::unique_ptr<CTypeItem> m_newType;
};

// After an in-place change of type: the records of the type without their own customisation
// follow it (their own titles of renamed fields cleared, the changed mask bits and the icon
// taken) and are marked modified; customised records keep their layout. The custom flag of
// every record of the type is worked out again against the changed type.
void FollowTypeChange(CRecordList& records, const CTypeItem& type, const TypeChanges& changes);

} // namespace cofferly
