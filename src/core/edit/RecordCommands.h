#pragma once

#include "core/edit/FieldDates.h"
#include "core/edit/RecordAttachments.h"
#include "core/model/CBaseItem.h"
#include "core/model/CUID.h"
#include "core/model/Permissions.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

class CDatabaseObj;
class CRecord;
class CUserItem;

inline constexpr std::string_view kDeleteRecordsQuestion =
    "Are you really sure you want to delete the selected item(s)?";

// How a command over several records ended.
struct RecordCommandResult {
    bool ok = true;
    // Records the server took, in order.
    std::size_t done = 0;
    // The last record changed; null when none was.
    CRecord* lastChanged = nullptr;
    // The text to show on failure, empty on success.
    std::string_view message;
};

// The Delete command's gate for the selected rows: the user must be allowed to delete in the
// group of every one of them.
GateResult CheckDeleteSelected(const CUserItem& user, const CDatabaseObj& database,
                               std::span<CRecord* const> records);

// The delete worker's job: each record in order is deleted on the server, then marked deleted
// and modified in memory (it stays in the list) and handed to recordDeleted (the smart lists
// drop it). The first refusal stops the job: the records before it stay deleted, the others
// untouched.
RecordCommandResult DeleteRecords(CDatabaseObj& database, std::span<CRecord* const> records,
                                  const std::function<void(const CRecord&)>& recordDeleted);

// Moves each record not yet in the group there and stores it. On the first refusal that
// record gets its group back and the loop stops.
RecordCommandResult MoveRecordsToGroup(CDatabaseObj& database, std::span<CRecord* const> records,
                                       const CUID& groupID);

// Gives each record not yet of the type that type (its icon and masks, no own titles) and
// stores it, marked modified. On the first refusal that record gets back its type and
// everything the type change replaced (icon, masks, own titles), and the loop stops.
RecordCommandResult ChangeRecordsType(CDatabaseObj& database, std::span<CRecord* const> records,
                                      const CUID& typeID);

// One entry of the pop-up menu's "Group" or "Type" sub-menu.
struct RecordMenuEntry {
    CUID id;
    std::string_view name;
    // The selected record's own group or type.
    bool checked = false;
    // Groups where the user may not add records are greyed; types never are.
    bool enabled = true;
};

// The groups, or the types, not marked deleted, in list order: entry n is the command 4000 + n
// (groups) or 5000 + n (types).
std::vector<RecordMenuEntry> GroupMenuEntries(const CUserItem& user, const CDatabaseObj& database,
                                              const CUID& currentGroupID);
std::vector<RecordMenuEntry> TypeMenuEntries(const CDatabaseObj& database,
                                             const CUID& currentTypeID);

// The "Customize Fields" command after "Customize Record" closed with OK: titles and masks a
// tag or script refuses (kTagsAndScriptsMessage) leave everything as it was; otherwise what
// differs is written into the record (a title equal to the type's name clears the record's
// own), its custom flag is worked out again and it is stored. A refused store puts the titles
// and masks back. Nothing is sent when nothing differs (done is then 0).
RecordCommandResult CustomizeRecord(CDatabaseObj& database, CRecord& record,
                                    const std::array<std::string, CBaseItem::kFieldCount>& titles,
                                    std::uint16_t masks);

// The attachment command for a record without an attachment: refuses a file larger than the
// limit (or one that cannot be read, with no text), uploads it under a fresh key and stamps
// field 10 with today's date in memory only, the record marked modified.
RecordCommandResult AddAttachmentToRecord(CRecord& record, const std::filesystem::path& path,
                                          IRecordAttachments& attachments,
                                          const AttachmentKeyFunction& makeKey,
                                          const TodayFunction& today);
// The same for removal, after the user confirmed kDeleteAttachmentQuestion.
RecordCommandResult RemoveAttachmentFromRecord(CRecord& record, IRecordAttachments& attachments,
                                               const TodayFunction& today);

} // namespace cofferly
