#pragma once

#include "server/CSqlDatabase.h"
#include "server/PreferenceColumns.h"
#include "server/VaultRows.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cofferly {

// The company vault in one SQLite file. Every write runs in a transaction and
// every reference cascades on delete, so removing a type or group removes its
// records, and removing a record removes its customisation, attachment and
// smart-list entries. Not thread-safe: the service serialises access.
class CVaultStore {
public:
    enum class Result { Ok, NotFound, Conflict, Error };

    static constexpr int kSmartListCapacity = 10;
    static constexpr int kFirstCustomIcon = 64;
    static constexpr int kLastCustomIcon = 65535;

    // The layout this build writes, kept in the file's user_version. Files
    // without a version (0) predate versioning and are migrated on opening.
    static constexpr int kSchemaVersion = 1;

    // Opens or creates the file and its tables, migrating an older layout.
    bool Open(const std::string& path, std::string& error);
    int SchemaVersion();
    std::string LastError() const { return m_db.LastError(); }

    // DATABASEINFOTABLE holds company-wide settings as name/value rows.
    std::optional<std::string> GetInfo(std::string_view name);
    bool SetInfo(std::string_view name, std::string_view value);

    Result AddUser(const UserRow& user);
    std::optional<UserRow> FindUserByName(std::string_view userName);
    std::optional<UserRow> FindUserById(std::string_view userId);
    std::vector<UserRow> ListUsers();
    Result SetUserPassword(std::string_view userId, std::string_view passwordHash);
    Result SetUserDisabled(std::string_view userId, bool disabled);
    Result SetUserPermissions(const UserRow& user);
    // Removes the user, the personal group with its records, and every
    // membership, preference and smart-list entry of the user.
    Result DeleteUser(std::string_view userId);
    Result AddMember(std::string_view groupId, std::string_view userId);
    Result RemoveMember(std::string_view groupId, std::string_view userId);

    Result AddType(const TypeRow& type);
    Result UpdateType(const TypeRow& type);
    Result DeleteType(std::string_view uid);
    std::vector<TypeRow> ListTypes();

    Result AddGroup(const GroupRow& group);
    Result UpdateGroup(const GroupRow& group);
    Result DeleteGroup(std::string_view uid);
    std::optional<GroupRow> FindGroup(std::string_view uid);
    std::vector<GroupRow> ListGroups();
    std::vector<std::string> GroupsOfUser(std::string_view userId);
    // The groups ("" for none) of the records of one type.
    std::vector<std::string> GroupsUsingType(std::string_view typeUid);

    Result AddRecord(const RecordRow& record);
    // Adds many records in one transaction: all or none.
    Result AddRecords(const std::vector<RecordRow>& records);
    Result UpdateRecord(const RecordRow& record);
    // A save from a client: the new or edited record and its place at the head of the user's
    // recently added or recently modified list, in one transaction, so a save is acknowledged
    // only when both are on disk and costs one commit.
    Result SaveRecordListed(const RecordRow& record, bool isNew, std::string_view userId);
    Result DeleteRecord(std::string_view recordId);
    std::optional<RecordRow> FindRecord(std::string_view recordId);
    std::vector<RecordRow> ListRecords();
    // Hands each record to visit in the order ListRecords gives them, without holding them all.
    void VisitRecords(const std::function<void(const RecordRow&)>& visit);
    Result AddView(std::string_view recordId);

    Result SaveAttachment(const AttachmentRow& attachment);
    Result CopyAttachment(std::string_view sourceRecordId, std::string_view targetRecordId);
    Result RemoveAttachment(std::string_view recordId);
    std::optional<AttachmentRow> GetAttachment(std::string_view recordId);

    // Stores the picture under the next free icon number from 64 on.
    std::optional<int> AddCustomIcon(std::string_view data);
    std::vector<CustomIconRow> ListCustomIcons();

    Result PushSmartList(SmartList list, std::string_view userId, std::string_view recordId);
    std::vector<std::string> GetSmartList(SmartList list, std::string_view userId);

    // The user's preference values as text, one per column of kPreferenceColumns
    // in that order; defaults for a user who never saved any.
    std::vector<std::string> GetPreferences(std::string_view userId);
    // Writes (column, value) pairs; integer columns get their text parsed by
    // the caller already, so values here are the stored form.
    Result
    SavePreferences(std::string_view userId, std::string_view userName,
                    const std::vector<std::pair<const PreferenceColumn*, std::string>>& values);
    // The column set for a type id (empty text: the views that are not one type).
    std::optional<std::vector<long long>> GetColumns(std::string_view userId,
                                                     std::string_view typeId);
    Result SaveColumns(std::string_view userId, std::string_view typeId,
                       const std::vector<long long>& columns);

    // A fresh identifier that no type, group, record or user uses yet and that
    // is not one of the reserved ids.
    std::string NewItemId();

private:
    Result DeleteOne(const char* sql, std::string_view key);
    bool CreateSchema();
    bool Migrate(int fromVersion);
    bool InsertRecord(const RecordRow& record);
    bool IdInUse(std::string_view id);
    bool WriteMembership(const GroupRow& group);
    bool WriteCustomization(const RecordRow& record);

    CSqlDatabase m_db;
};

} // namespace cofferly
