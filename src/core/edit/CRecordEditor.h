#pragma once

#include "core/edit/FieldDates.h"
#include "core/edit/RecordAttachments.h"
#include "core/model/CBaseItem.h"
#include "core/model/CUID.h"
#include "core/model/Permissions.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace cofferly {

class CDatabaseObj;
class CRecord;
class CTypeItem;
class CUserItem;

inline constexpr std::string_view kSelectGroupAndTypeMessage =
    "You need to select group and type first.";
inline constexpr std::string_view kOperationFailedMessage =
    "Operation failed. Please reload the database first.";

// What the editor needs around it. The database and the user outlive the editor.
struct RecordEditorServices {
    // Attachment transfers; without it a pending attachment cannot be stored.
    IRecordAttachments* attachments = nullptr;
    // Field 10's stamp; the local date when empty.
    TodayFunction today;
    // The key of an uploaded attachment; MakeAttachmentKey when empty.
    AttachmentKeyFunction makeAttachmentKey;
    // The main view shows a record stored as new (and enters it in "Recently Added").
    std::function<void(CRecord&)> recordAdded;
    // The main view refreshes an existing record after OK (and enters it in "Recently
    // Modified"), also when nothing changed.
    std::function<void(CRecord&)> recordUpdated;
};

// How OK, Duplicate or a save ended.
enum class EditorResult {
    Saved,     // stored (or nothing to store for an unchanged record); the dialog may close
    Discarded, // a new record with ten empty fields: nothing stored, the dialog closes
    Refused,   // a check failed; message says why and the dialog stays open
    Failed,    // the server did not store the record; message says so and the dialog stays open
};

struct EditorOutcome {
    EditorResult result = EditorResult::Saved;
    std::string_view message;
    // Set after a save whose record was stored but whose attachment could not be: the record
    // then has no attachment and this says so.
    std::string_view attachmentMessage;
};

// The record editor without its window: the working copy of one record, the checks of OK and
// Duplicate, the comparison that copies what changed into the record, the modification stamp
// and the new, existing and duplicate save paths with their attachment transfers.
//
// The record is borrowed from the database when it already exists and owned by the editor
// while it is new; an owned record that was never stored goes with the editor (Cancel).
class CRecordEditor {
public:
    static constexpr std::size_t kFieldCount = CBaseItem::kFieldCount;
    static constexpr std::size_t kMaxNoteLength = 4096;
    // Records of this type can be filled into web pages.
    static constexpr const char* kWebLoginTypeID = "0000000000000012";

    CRecordEditor(CDatabaseObj& database, const CUserItem& user,
                  RecordEditorServices services = {});
    ~CRecordEditor();
    CRecordEditor(const CRecordEditor&) = delete;
    CRecordEditor& operator=(const CRecordEditor&) = delete;

    // Edits a record of the database; its attachment is the one copied when it is duplicated.
    void OpenExisting(CRecord& record);
    // A new record of presetType in presetGroup (null ids leave them unchosen), with optional
    // first values for fields 1 and 4.
    void OpenNew(const CUID& presetType, const CUID& presetGroup, std::string field1 = {},
                 std::string field4 = {});
    // A new record holding a copy of source's values and attachment, " Copy" added to field 1.
    void OpenDuplicate(const CRecord& source);

    bool IsNewRecord() const { return m_isNew; }
    // "Delete..." is offered only for a record that exists.
    bool CanDelete() const { return !m_isNew; }
    // "Autofill..." is offered only for web logins.
    bool CanAutofill() const;
    const CRecord* GetRecord() const { return m_record; }

    // Working values by field index 0..9; other indexes read as empty and are ignored.
    const std::string& GetValue(std::size_t index) const;
    void SetValue(std::size_t index, std::string value);
    const std::string& GetTitle(std::size_t index) const;
    // The titles and masks "Customize Record" returned.
    void SetTitle(std::size_t index, std::string title);
    // The label beside a field: the title with ":" unless it ends with one; empty for an empty
    // title (the label then keeps its text).
    std::string GetLabel(std::size_t index) const;
    // Fields 1 to 9 get a date picker when their title names a date; field 10 never does.
    bool ShowsDatePicker(std::size_t index) const;
    const std::string& GetNote() const { return m_note; }
    // Keeps at most kMaxNoteLength characters, as the notes box does.
    void SetNote(std::string note);
    std::uint16_t GetMasks() const { return m_masks; }
    void SetMasks(std::uint16_t masks) { m_masks = masks; }
    std::uint16_t GetIcon() const { return m_icon; }
    void SetIcon(std::uint16_t icon) { m_icon = icon; }
    CUID GetTypeID() const { return m_typeID; }
    CUID GetGroupID() const { return m_groupID; }
    // The group chosen in the group list; a plain choice is only read when saving.
    void SetGroupID(const CUID& id) { m_groupID = id; }
    // The type chosen in the type list: titles, masks and icon follow the type (31 when no type
    // has the id). Choosing the current type changes nothing.
    void ChooseType(const CUID& typeID);
    // The type's field names and masks, the values "Reset" of "Customize Record" puts back.
    std::array<std::string, kFieldCount> GetTypeTitles() const;
    std::uint16_t GetTypeMasks() const;

    const std::string& GetAttachmentName() const { return m_attachmentName; }
    // A file picked with the attachment button: refused when too large, else pending until the
    // record is saved.
    AttachmentChoice ChooseAttachment(const std::filesystem::path& path);
    // The attachment button's removal (after the user confirmed): nothing is sent until saving.
    void RemoveAttachment();

    // OK: a group and a type must be chosen, the group must let the user add (new record) or
    // edit (existing record), then the record is saved.
    EditorOutcome Ok();
    // Duplicate: the checks, the save, then the editor holds a new copy with " Copy" added to
    // field 1.
    EditorOutcome Duplicate();
    // The editor's "Delete...": the record's group must let the user delete.
    GateResult CheckDelete() const;
    // Checks every value, title and the note for tags and scripts, copies what changed into the
    // record, stamps field 10 when anything changed and stores the record.
    EditorOutcome Save();

private:
    const CTypeItem* FindType(const CUID& id) const;
    const CCategoryItem* FindGroup(const CUID& id) const;
    void LoadFromRecord(const CRecord& record);
    bool GroupAndTypeChosen() const;
    bool CopyIntoRecord(CRecord& record);
    // Stores the pending attachment of a stored record; false when it could not be.
    bool TransferAttachment(CRecord& record);

    CDatabaseObj& m_database;
    const CUserItem& m_user;
    RecordEditorServices m_services;

    CRecord* m_record = nullptr;
    std::unique_ptr<CRecord> m_owned;
    bool m_isNew = false;

    std::array<std::string, kFieldCount> m_values;
    std::array<std::string, kFieldCount> m_titles;
    std::string m_note;
    std::uint16_t m_masks = 0;
    std::uint16_t m_icon = CBaseItem::kDefaultIcon;
    CUID m_typeID;
    CUID m_groupID;
    std::string m_attachmentName;
    std::filesystem::path m_attachmentSource;
    CUID m_sourceRecordID;
};

} // namespace cofferly
