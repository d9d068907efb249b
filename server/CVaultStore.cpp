/*
 * Keeps a password vault in one SQLite file: users and their profile text, record types, groups
 * with their members and subgroups, records with optional custom titles and one attachment each,
 * custom icons, per-user recent and most-viewed lists, preferences and column layouts. Open must
 * succeed first. It initialises libsodium, opens m_db, refuses a newer layout, creates any missing
 * tables and runs the pending migration steps. Every method then works through CSqlStatement and
 * CSqlTransaction on the shared m_db and maps rows to or from the Row structs. Writes that touch
 * several statements run in one transaction that commits only once all of them have run. Write
 * results separate a constraint failure (Conflict, or NotFound for a dangling reference) from a
 * missing row (NotFound) and any other failure (Error).
 */
#include "server/CVaultStore.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>

#include "core/crypto/Encodings.h"
#include "server/WireCodec.h"

namespace cofferly {

namespace {

// Every statement uses IF NOT EXISTS, so running the list on an existing file creates only the
// missing tables and never alters one that is already there. A change to an existing table's
// columns or indexes has to be added as a Migrate step instead. The key columns are what the other
// methods rely on: a user name is unique regardless of letter case, and every reference to a user,
// type, group or record cascades on delete and on update.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS DATABASEINFOTABLE (NAME TEXT PRIMARY KEY, VALUE TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS USERTABLE (USERID VARCHAR(40) PRIMARY KEY, "
    "USERNAME VARCHAR(40) NOT NULL UNIQUE COLLATE NOCASE, PASSWORD BLOB NOT NULL, "
    "PLATFORMNAME VARCHAR(40) NOT NULL, GROUPPERMISSION INT NOT NULL DEFAULT 0, "
    "TYPEPERMISSION INT NOT NULL DEFAULT 0, RECORDPERMISSION INT NOT NULL DEFAULT 0, "
    "DATAPERMISSION INT NOT NULL DEFAULT 0, CANCHANGEPASSWORD BOOL NOT NULL DEFAULT 1, "
    "ISACCOUNTDISABLED BOOL NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS USER_INFO (USER VARCHAR(16) PRIMARY KEY REFERENCES "
    "USERTABLE(USERID) ON DELETE CASCADE ON UPDATE CASCADE, FULL_NAME VARCHAR(60) NOT NULL "
    "DEFAULT '', DESCRIPTION VARCHAR(255) NOT NULL DEFAULT '', EMAIL VARCHAR(80) NOT NULL "
    "DEFAULT '', CONTACT_INFORMATION TEXT NOT NULL DEFAULT '', ICON BLOB)",
    "CREATE TABLE IF NOT EXISTS TYPETABLE (UID VARCHAR(16) PRIMARY KEY, NAME BLOB NOT NULL, "
    "ICONID INT NOT NULL, MASKS INT NOT NULL, FIELD1 BLOB NOT NULL, FIELD2 BLOB NOT NULL, "
    "FIELD3 BLOB NOT NULL, FIELD4 BLOB NOT NULL, FIELD5 BLOB NOT NULL, FIELD6 BLOB NOT NULL, "
    "FIELD7 BLOB NOT NULL, FIELD8 BLOB NOT NULL, FIELD9 BLOB NOT NULL, FIELD10 BLOB NOT NULL)",
    "CREATE TABLE IF NOT EXISTS GROUPTABLE (UID VARCHAR(16) PRIMARY KEY, NAME BLOB NOT NULL, "
    "RECORDPERMISSION INT NOT NULL, GROUPPERMISSIONPREVAILS BOOL NOT NULL)",
    "CREATE TABLE IF NOT EXISTS RECORDTABLE (RECORDID VARCHAR(16) PRIMARY KEY, "
    "TYPEUID VARCHAR(16) REFERENCES TYPETABLE(UID) ON DELETE CASCADE ON UPDATE CASCADE, "
    "GROUPUID VARCHAR(16) REFERENCES GROUPTABLE(UID) ON DELETE CASCADE ON UPDATE CASCADE, "
    "FIELD1 BLOB NOT NULL, FIELD2 BLOB NOT NULL, FIELD3 BLOB NOT NULL, FIELD4 BLOB NOT NULL, "
    "FIELD5 BLOB NOT NULL, FIELD6 BLOB NOT NULL, FIELD7 BLOB NOT NULL, FIELD8 BLOB NOT NULL, "
    "FIELD9 BLOB NOT NULL, FIELD10 BLOB NOT NULL, NOTE BLOB NOT NULL, "
    "HASATTACHMENT BOOL NOT NULL DEFAULT 0, HASCUSTOMFIELD BOOL NOT NULL DEFAULT 0, "
    "VIEWCOUNT BIGINT NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS CUSTOMTYPETABLE (RECORDID VARCHAR(16) PRIMARY KEY REFERENCES "
    "RECORDTABLE(RECORDID) ON DELETE CASCADE ON UPDATE CASCADE, ICONID INT NOT NULL, "
    "MASKS INT NOT NULL, FIELD1 BLOB NOT NULL, FIELD2 BLOB NOT NULL, FIELD3 BLOB NOT NULL, "
    "FIELD4 BLOB NOT NULL, FIELD5 BLOB NOT NULL, FIELD6 BLOB NOT NULL, FIELD7 BLOB NOT NULL, "
    "FIELD8 BLOB NOT NULL, FIELD9 BLOB NOT NULL, FIELD10 BLOB NOT NULL)",
    "CREATE TABLE IF NOT EXISTS ATTACHMENTTABLE (RECORDID VARCHAR(16) PRIMARY KEY REFERENCES "
    "RECORDTABLE(RECORDID) ON DELETE CASCADE ON UPDATE CASCADE, ATTACHMENTNAME BLOB NOT NULL, "
    "ENCRYPTIONKEY BLOB NOT NULL, DATA BLOB NOT NULL)",
    "CREATE TABLE IF NOT EXISTS CUSTOMICONTABLE (ICONINDEX INT PRIMARY KEY, DATA BLOB NOT NULL)",
    "CREATE TABLE IF NOT EXISTS USERGROUPTABLE (GROUPID VARCHAR(16) REFERENCES GROUPTABLE(UID) "
    "ON DELETE CASCADE ON UPDATE CASCADE, USERID VARCHAR(16) REFERENCES USERTABLE(USERID) "
    "ON DELETE CASCADE ON UPDATE CASCADE, PRIMARY KEY (GROUPID, USERID))",
    "CREATE TABLE IF NOT EXISTS GROUPSUBGROUPTABLE (GROUPID VARCHAR(16) REFERENCES "
    "GROUPTABLE(UID) ON DELETE CASCADE ON UPDATE CASCADE, SUBGROUPID VARCHAR(16) REFERENCES "
    "GROUPTABLE(UID) ON DELETE CASCADE ON UPDATE CASCADE, PRIMARY KEY (GROUPID, SUBGROUPID))",
    "CREATE TABLE IF NOT EXISTS COLUMNINFOTABLE (USERID VARCHAR(40) REFERENCES "
    "USERTABLE(USERID) ON DELETE CASCADE ON UPDATE CASCADE, TYPEID VARCHAR(16) NOT NULL, "
    "COLUMN1 INTEGER, COLUMN2 INTEGER, COLUMN3 INTEGER, COLUMN4 INTEGER, COLUMN5 INTEGER, "
    "COLUMN6 INTEGER, COLUMN7 INTEGER, COLUMN8 INTEGER, COLUMN9 INTEGER, COLUMN10 INTEGER, "
    "COLUMN11 INTEGER, COLUMN12 INTEGER, COLUMN13 INTEGER, COLUMN14 INTEGER, "
    "PRIMARY KEY (USERID, TYPEID))",
};

// The order must match the SmartList enumerators, because PushSmartList and GetSmartList turn a
// SmartList into an index into this array with static_cast<int>.
constexpr const char* kSmartTables[] = {"RECENTLYADDEDTABLE", "RECENTLYMODIFIEDTABLE",
                                        "RECENTLYVIEWEDTABLE", "MOSTVIEWEDTABLE"};

// AUTOINCREMENT makes SEQ strictly increasing and never reused, so ordering by SEQ gives insertion
// order, which the trimming in PushSmartList depends on. UNIQUE (USERID, RECORDID) allows a record
// at most once in one user's list.
std::string SmartTableSchema(const char* table) {
    return std::string("CREATE TABLE IF NOT EXISTS ") + table +
           " (SEQ INTEGER PRIMARY KEY AUTOINCREMENT, USERID VARCHAR(40) NOT NULL REFERENCES "
           "USERTABLE(USERID) ON DELETE CASCADE ON UPDATE CASCADE, RECORDID VARCHAR(16) NOT NULL "
           "REFERENCES RECORDTABLE(RECORDID) ON DELETE CASCADE ON UPDATE CASCADE, "
           "UNIQUE (USERID, RECORDID))";
}

// The column list comes from kPreferenceColumns, so adding an entry there adds a column only to
// files that do not yet have APPPREFTABLE. Existing files keep the table they were created with.
std::string PreferenceSchema() {
    std::string sql = "CREATE TABLE IF NOT EXISTS APPPREFTABLE (USERID VARCHAR(40) PRIMARY KEY "
                      "REFERENCES USERTABLE(USERID) ON DELETE CASCADE ON UPDATE CASCADE, "
                      "USERNAME VARCHAR(40) NOT NULL";
    // Each column is NOT NULL with a default, so the row that SavePreferences inserts with only
    // USERID, USERNAME and the integer columns still fills the text and binary columns.
    for (const PreferenceColumn& column : kPreferenceColumns) {
        sql += ", ";
        sql += column.name;
        switch (column.kind) {
        case PreferenceColumn::Kind::Integer:
            sql += " BIGINT NOT NULL DEFAULT " + std::to_string(column.defaultNumber);
            break;
        // defaultText is pasted between single quotes as it stands, so the table entries must be
        // valid inside an SQL string literal.
        case PreferenceColumn::Kind::Text:
        case PreferenceColumn::Kind::Identifier:
            sql += " TEXT NOT NULL DEFAULT '" + std::string(column.defaultText) + "'";
            break;
        // Binary columns default to an empty blob, which is also what GetPreferences returns for
        // them when the user has no row.
        case PreferenceColumn::Kind::Binary:
            sql += " BLOB NOT NULL DEFAULT X''";
            break;
        }
    }
    return sql + ")";
}

// NULL stands for the client's null id in the type and group references.
void BindOptionalId(CSqlStatement& statement, int index, std::string_view id) {
    // A NULL in TYPEUID or GROUPUID is not checked against TYPETABLE or GROUPTABLE, so a record
    // with an empty id passes the foreign key.
    if (id.empty()) {
        statement.BindNull(index);
    } else {
        statement.BindText(index, id);
    }
}

// ReadRecord reads these columns by position, so the two must change together. The three LEFT
// JOINs keep a record that has no attachment, no custom row or no matching type. The two IS NOT
// NULL columns report whether the attachment and custom rows exist.
const char* const kRecordSelect =
    "SELECT r.RECORDID, r.TYPEUID, r.GROUPUID, r.FIELD1, r.FIELD2, r.FIELD3, r.FIELD4, "
    "r.FIELD5, r.FIELD6, r.FIELD7, r.FIELD8, r.FIELD9, r.FIELD10, r.NOTE, r.HASCUSTOMFIELD, "
    "r.VIEWCOUNT, a.ATTACHMENTNAME, a.ENCRYPTIONKEY, a.RECORDID IS NOT NULL, "
    "c.RECORDID IS NOT NULL, c.ICONID, c.MASKS, c.FIELD1, c.FIELD2, c.FIELD3, c.FIELD4, "
    "c.FIELD5, c.FIELD6, c.FIELD7, c.FIELD8, c.FIELD9, c.FIELD10, t.ICONID, t.MASKS "
    "FROM RECORDTABLE r LEFT JOIN ATTACHMENTTABLE a ON a.RECORDID = r.RECORDID "
    "LEFT JOIN CUSTOMTYPETABLE c ON c.RECORDID = r.RECORDID "
    "LEFT JOIN TYPETABLE t ON t.UID = r.TYPEUID ";

// Indexes 0 to 15 come from the record itself, 16 to 18 from the attachment, 19 to 31 from the
// custom row and 32 to 33 from the type. With no attachment, 16 and 17 are NULL and 18 is 0.
RecordRow ReadRecord(const CSqlStatement& statement) {
    RecordRow record;
    record.recordId = statement.ColumnText(0);
    record.typeUid = statement.ColumnText(1);
    record.groupUid = statement.ColumnText(2);
    for (int i = 0; i < 10; ++i) {
        record.fields[i] = statement.ColumnBlob(3 + i);
    }
    record.note = statement.ColumnBlob(13);
    record.hasCustomField = statement.ColumnInt(14) != 0;
    record.viewCount = statement.ColumnInt(15);
    record.attachmentName = statement.ColumnBlob(16);
    record.encryptionKey = statement.ColumnBlob(17);
    // The attachment flag comes from the joined row (column 18), not from the stored HASATTACHMENT
    // column, which kRecordSelect does not select.
    record.hasAttachment = statement.ColumnInt(18) != 0;
    record.hasCustomRow = statement.ColumnInt(19) != 0;
    // Without a custom row, the custom fields keep their RecordRow defaults, because columns 20 to
    // 31 are all NULL.
    if (record.hasCustomRow) {
        record.customIconId = static_cast<int>(statement.ColumnInt(20));
        record.customMasks = static_cast<int>(statement.ColumnInt(21));
        for (int i = 0; i < 10; ++i) {
            record.customTitles[i] = statement.ColumnBlob(22 + i);
        }
    }
    // Column 32 is NULL when the record has no type or its TYPEUID matches no type row. In that
    // case typeIconId and typeMasks keep their RecordRow defaults.
    if (!statement.ColumnIsNull(32)) {
        record.typeIconId = static_cast<int>(statement.ColumnInt(32));
        record.typeMasks = static_cast<int>(statement.ColumnInt(33));
    }
    return record;
}

// Reads the columns of kUserSelect by position, so the two must change together.
UserRow ReadUser(const CSqlStatement& statement) {
    UserRow user;
    user.userId = statement.ColumnText(0);
    user.userName = statement.ColumnText(1);
    user.passwordHash = statement.ColumnBlob(2);
    user.platformName = statement.ColumnText(3);
    user.groupPermission = static_cast<int>(statement.ColumnInt(4));
    user.typePermission = static_cast<int>(statement.ColumnInt(5));
    user.recordPermission = static_cast<int>(statement.ColumnInt(6));
    user.dataPermission = static_cast<int>(statement.ColumnInt(7));
    user.canChangePassword = statement.ColumnInt(8) != 0;
    user.accountDisabled = statement.ColumnInt(9) != 0;
    // The IFNULLs in kUserSelect turn a missing USER_INFO row into four empty strings, so a user
    // without profile text still reads in full.
    user.fullName = statement.ColumnText(10);
    user.description = statement.ColumnText(11);
    user.email = statement.ColumnText(12);
    user.contactInformation = statement.ColumnText(13);
    return user;
}

// The LEFT JOIN keeps users who have no USER_INFO row. Callers append their own WHERE or ORDER BY
// clause after the trailing space.
const char* const kUserSelect =
    "SELECT u.USERID, u.USERNAME, u.PASSWORD, u.PLATFORMNAME, u.GROUPPERMISSION, "
    "u.TYPEPERMISSION, u.RECORDPERMISSION, u.DATAPERMISSION, u.CANCHANGEPASSWORD, "
    "u.ISACCOUNTDISABLED, IFNULL(i.FULL_NAME, ''), IFNULL(i.DESCRIPTION, ''), "
    "IFNULL(i.EMAIL, ''), IFNULL(i.CONTACT_INFORMATION, '') "
    "FROM USERTABLE u LEFT JOIN USER_INFO i ON i.USER = u.USERID ";

} // namespace

// Must run before any other method. Every step that fails stops the open and writes its reason
// into error.
bool CVaultStore::Open(const std::string& path, std::string& error) {
    // libsodium has to be ready before NewItemId draws random bytes.
    if (sodium_init() < 0) {
        error = "libsodium could not be initialised";
        return false;
    }
    if (!m_db.Open(path, error)) {
        return false;
    }
    // A new, empty file reads as version 0, so CreateSchema builds every table and Migrate then
    // runs every step.
    const int version = SchemaVersion();
    if (version < 0) {
        error = "cannot read the vault's layout version: " + m_db.LastError();
        return false;
    }
    // The file is left untouched here: no table is created and no step runs.
    if (version > kSchemaVersion) {
        error = "the vault was written by a newer cofferly-server (layout " +
                std::to_string(version) + ", this one knows up to " +
                std::to_string(kSchemaVersion) + ")";
        return false;
    }
    // CreateSchema runs first because the migration steps index tables that it creates.
    if (!CreateSchema() || !Migrate(version)) {
        error = "cannot create or update the vault tables: " + m_db.LastError();
        return false;
    }
    return true;
}

int CVaultStore::SchemaVersion() {
    CSqlStatement statement(m_db, "PRAGMA user_version");
    // user_version is the layout number that Migrate stores after each step.
    if (statement.Step() != CSqlStatement::StepResult::Row) {
        return -1;
    }
    return static_cast<int>(statement.ColumnInt(0));
}

// Each step takes the file from one layout to the next; a file is carried
// through every step it has not seen, and its version moves in the same
// transaction, so a failed step leaves the file as it was.
bool CVaultStore::Migrate(int fromVersion) {
    // Row N holds the statements that take layout N to N+1, so the array needs one row for each
    // layout below kSchemaVersion. Each row holds exactly two statements.
    static constexpr const char* kSteps[kSchemaVersion][2] = {
        // 0 -> 1: the access rule reads records by group and memberships by user.
        {"CREATE INDEX IF NOT EXISTS RECORDGROUPINDEX ON RECORDTABLE (GROUPUID)",
         "CREATE INDEX IF NOT EXISTS USERGROUPUSERINDEX ON USERGROUPTABLE (USERID)"},
    };
    // Starting from fromVersion skips the steps the file has already seen. When fromVersion equals
    // kSchemaVersion the loop does not run and the method returns true.
    for (int version = fromVersion; version < kSchemaVersion; ++version) {
        CSqlTransaction transaction(m_db);
        if (!transaction.IsActive()) {
            return false;
        }
        for (const char* sql : kSteps[version]) {
            if (!m_db.Execute(sql)) {
                return false;
            }
        }
        // The new version is written inside the step's own transaction, so a crash between steps
        // leaves a file whose number matches the indexes it actually has.
        if (!m_db.Execute("PRAGMA user_version = " + std::to_string(version + 1)) ||
            !transaction.Commit()) {
            return false;
        }
    }
    return true;
}

// Creates the fixed tables, then the four list tables, then the preference table, all in one
// transaction, so either every missing table appears or none does.
bool CVaultStore::CreateSchema() {
    CSqlTransaction transaction(m_db);
    if (!transaction.IsActive()) {
        return false;
    }
    // If any statement fails the method returns before Commit, and m_db.LastError still describes
    // that failure for Open to report.
    for (const char* sql : kSchema) {
        if (!m_db.Execute(sql)) {
            return false;
        }
    }
    for (const char* table : kSmartTables) {
        if (!m_db.Execute(SmartTableSchema(table))) {
            return false;
        }
    }
    // The preference table is built last because its column list is produced at run time from
    // kPreferenceColumns.
    return m_db.Execute(PreferenceSchema()) && transaction.Commit();
}

// Returns nullopt both when the name has no row and when the query fails, so callers cannot tell
// the two apart.
std::optional<std::string> CVaultStore::GetInfo(std::string_view name) {
    CSqlStatement statement(m_db, "SELECT VALUE FROM DATABASEINFOTABLE WHERE NAME = ?");
    statement.BindText(1, name);
    if (statement.Step() != CSqlStatement::StepResult::Row) {
        return std::nullopt;
    }
    return statement.ColumnText(0);
}

// The upsert overwrites the value of an existing name instead of failing on the primary key.
bool CVaultStore::SetInfo(std::string_view name, std::string_view value) {
    CSqlStatement statement(m_db, "INSERT INTO DATABASEINFOTABLE (NAME, VALUE) VALUES (?, ?) "
                                  "ON CONFLICT (NAME) DO UPDATE SET VALUE = excluded.VALUE");
    statement.BindText(1, name).BindText(2, value);
    return statement.Run();
}

// Writes the account row and its USER_INFO profile in one transaction. If the profile insert
// fails, the account is not committed either.
CVaultStore::Result CVaultStore::AddUser(const UserRow& user) {
    CSqlTransaction transaction(m_db);
    CSqlStatement insert(m_db, "INSERT INTO USERTABLE (USERID, USERNAME, PASSWORD, PLATFORMNAME, "
                               "GROUPPERMISSION, TYPEPERMISSION, RECORDPERMISSION, "
                               "DATAPERMISSION, CANCHANGEPASSWORD, ISACCOUNTDISABLED) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.BindText(1, user.userId)
        .BindText(2, user.userName)
        .BindBlob(3, user.passwordHash)
        .BindText(4, user.platformName)
        .BindInt(5, user.groupPermission)
        .BindInt(6, user.typePermission)
        .BindInt(7, user.recordPermission)
        .BindInt(8, user.dataPermission)
        .BindInt(9, user.canChangePassword ? 1 : 0)
        .BindInt(10, user.accountDisabled ? 1 : 0);
    // The statement is prepared and bound before this check. If the transaction could not start,
    // the method returns before running anything.
    if (!transaction.IsActive()) {
        return Result::Error;
    }
    // A constraint failure here means the USERID or the USERNAME is already taken. USERNAME is
    // compared without regard to letter case, so "Ann" conflicts with "ann".
    if (!insert.Run()) {
        return m_db.LastErrorIsConstraint() ? Result::Conflict : Result::Error;
    }
    CSqlStatement info(m_db, "INSERT INTO USER_INFO (USER, FULL_NAME, DESCRIPTION, EMAIL, "
                             "CONTACT_INFORMATION) VALUES (?, ?, ?, ?, ?)");
    info.BindText(1, user.userId)
        .BindText(2, user.fullName)
        .BindText(3, user.description)
        .BindText(4, user.email)
        .BindText(5, user.contactInformation);
    // This is reported as Error rather than Conflict because USER_INFO only references the user
    // row that was just inserted.
    if (!info.Run()) {
        return Result::Error;
    }
    return transaction.Commit() ? Result::Ok : Result::Error;
}

// USERNAME carries COLLATE NOCASE, so the comparison ignores letter case and any spelling of a
// stored name finds it.
std::optional<UserRow> CVaultStore::FindUserByName(std::string_view userName) {
    CSqlStatement statement(m_db, std::string(kUserSelect) + "WHERE u.USERNAME = ?");
    statement.BindText(1, userName);
    if (statement.Step() != CSqlStatement::StepResult::Row) {
        return std::nullopt;
    }
    return ReadUser(statement);
}

std::optional<UserRow> CVaultStore::FindUserById(std::string_view userId) {
    CSqlStatement statement(m_db, std::string(kUserSelect) + "WHERE u.USERID = ?");
    statement.BindText(1, userId);
    if (statement.Step() != CSqlStatement::StepResult::Row) {
        return std::nullopt;
    }
    return ReadUser(statement);
}

// The order follows USERNAME's NOCASE collation, so "bob" and "Bob" sort together.
std::vector<UserRow> CVaultStore::ListUsers() {
    std::vector<UserRow> users;
    CSqlStatement statement(m_db, std::string(kUserSelect) + "ORDER BY u.USERNAME");
    while (statement.Step() == CSqlStatement::StepResult::Row) {
        users.push_back(ReadUser(statement));
    }
    return users;
}

// USERID is the primary key, so the update changes at most one row. Zero changed rows means the id
// is unknown.
CVaultStore::Result CVaultStore::SetUserPassword(std::string_view userId,
                                                 std::string_view passwordHash) {
    CSqlStatement statement(m_db, "UPDATE USERTABLE SET PASSWORD = ? WHERE USERID = ?");
    statement.BindBlob(1, passwordHash).BindText(2, userId);
    if (!statement.Run()) {
        return Result::Error;
    }
    // A successful run that changed nothing means the id is unknown, so it is reported as NotFound
    // rather than Error.
    return m_db.Changes() == 1 ? Result::Ok : Result::NotFound;
}

CVaultStore::Result CVaultStore::SetUserDisabled(std::string_view userId, bool disabled) {
    CSqlStatement statement(m_db, "UPDATE USERTABLE SET ISACCOUNTDISABLED = ? WHERE USERID = ?");
    statement.BindInt(1, disabled ? 1 : 0).BindText(2, userId);
    if (!statement.Run()) {
        return Result::Error;
    }
    return m_db.Changes() == 1 ? Result::Ok : Result::NotFound;
}

// Rewrites the four permission levels and CANCHANGEPASSWORD only. The password, the disabled flag
// and the profile are not changed.
CVaultStore::Result CVaultStore::SetUserPermissions(const UserRow& user) {
    CSqlStatement statement(m_db, "UPDATE USERTABLE SET GROUPPERMISSION = ?, TYPEPERMISSION = ?, "
                                  "RECORDPERMISSION = ?, DATAPERMISSION = ?, "
                                  "CANCHANGEPASSWORD = ? WHERE USERID = ?");
    statement.BindInt(1, user.groupPermission)
        .BindInt(2, user.typePermission)
        .BindInt(3, user.recordPermission)
        .BindInt(4, user.dataPermission)
        .BindInt(5, user.canChangePassword ? 1 : 0)
        .BindText(6, user.userId);
    if (!statement.Run()) {
        return Result::Error;
    }
    return m_db.Changes() == 1 ? Result::Ok : Result::NotFound;
}

// Runs the two deletes in one transaction. Deleting the user row also cascades to the user's
// profile, memberships, list entries, preferences and column layouts.
CVaultStore::Result CVaultStore::DeleteUser(std::string_view userId) {
    CSqlTransaction transaction(m_db);
    // The personal group carries the user's id but no reference to the user,
    // so it goes first; its records cascade with it.
    CSqlStatement personal(m_db, "DELETE FROM GROUPTABLE WHERE UID = ?");
    personal.BindText(1, userId);
    CSqlStatement user(m_db, "DELETE FROM USERTABLE WHERE USERID = ?");
    user.BindText(1, userId);
    // The group delete may match no row, because not every user needs a personal group, and the
    // method still goes on.
    if (!transaction.IsActive() || !personal.Run() || !user.Run()) {
        return Result::Error;
    }
    // Changes() counts only the last statement, the user delete. An unknown user returns NotFound
    // without committing, so the group delete is dropped as well.
    if (m_db.Changes() != 1) {
        return Result::NotFound;
    }
    return transaction.Commit() ? Result::Ok : Result::Error;
}

// A pair that is already present is ignored rather than failing, which is how the method tells a
// repeated call apart from a real error.
CVaultStore::Result CVaultStore::AddMember(std::string_view groupId, std::string_view userId) {
    CSqlStatement statement(m_db,
                            "INSERT OR IGNORE INTO USERGROUPTABLE (GROUPID, USERID) VALUES (?, ?)");
    statement.BindText(1, groupId).BindText(2, userId);
    if (!statement.Run()) {
        // OR IGNORE does not cover foreign key failures, so a constraint error here means the
        // group or the user does not exist.
        return m_db.LastErrorIsConstraint() ? Result::NotFound : Result::Error;
    }
    // Zero changed rows means the membership was already there.
    return m_db.Changes() == 1 ? Result::Ok : Result::Conflict;
}

CVaultStore::Result CVaultStore::RemoveMember(std::string_view groupId, std::string_view userId) {
    CSqlStatement statement(m_db, "DELETE FROM USERGROUPTABLE WHERE GROUPID = ? AND USERID = ?");
    statement.BindText(1, groupId).BindText(2, userId);
    if (!statement.Run()) {
        return Result::Error;
    }
    return m_db.Changes() == 1 ? Result::Ok : Result::NotFound;
}

// Duplicate UIDs surface as a constraint failure and are returned as Conflict.
CVaultStore::Result CVaultStore::AddType(const TypeRow& type) {
    CSqlStatement statement(m_db, "INSERT INTO TYPETABLE (UID, NAME, ICONID, MASKS, FIELD1, "
                                  "FIELD2, FIELD3, FIELD4, FIELD5, FIELD6, FIELD7, FIELD8, "
                                  "FIELD9, FIELD10) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?)");
    statement.BindText(1, type.uid)
        .BindBlob(2, type.name)
        .BindInt(3, type.iconId)
        .BindInt(4, type.masks);
    for (int i = 0; i < 10; ++i) {
        statement.BindBlob(5 + i, type.fields[i]);
    }
    // The UID primary key is the only constraint these values can break.
    if (!statement.Run()) {
        return m_db.LastErrorIsConstraint() ? Result::Conflict : Result::Error;
    }
    return Result::Ok;
}

// Parameters 1 to 13 are the new values and 14 is the key. The ten fields bind to slots 4 through
// 13.
CVaultStore::Result CVaultStore::UpdateType(const TypeRow& type) {
    CSqlStatement statement(m_db, "UPDATE TYPETABLE SET NAME = ?, ICONID = ?, MASKS = ?, "
                                  "FIELD1 = ?, FIELD2 = ?, FIELD3 = ?, FIELD4 = ?, FIELD5 = ?, "
                                  "FIELD6 = ?, FIELD7 = ?, FIELD8 = ?, FIELD9 = ?, FIELD10 = ? "
                                  "WHERE UID = ?");
    statement.BindBlob(1, type.name).BindInt(2, type.iconId).BindInt(3, type.masks);
    for (int i = 0; i < 10; ++i) {
        statement.BindBlob(4 + i, type.fields[i]);
    }
    statement.BindText(14, type.uid);
    if (!statement.Run()) {
        return Result::Error;
    }
    return m_db.Changes() == 1 ? Result::Ok : Result::NotFound;
}

// Deletes the one row the key names; the cascades take everything that refers to it.
CVaultStore::Result CVaultStore::DeleteOne(const char* sql, std::string_view key) {
    // Callers pass a statement with a single parameter for the key. When no row matches, the
    // method returns NotFound without committing, so nothing changes.
    CSqlTransaction transaction(m_db);
    CSqlStatement statement(m_db, sql);
    statement.BindText(1, key);
    if (!transaction.IsActive() || !statement.Run()) {
        return Result::Error;
    }
    if (m_db.Changes() != 1) {
        return Result::NotFound;
    }
    return transaction.Commit() ? Result::Ok : Result::Error;
}

CVaultStore::Result CVaultStore::DeleteType(std::string_view uid) {
    return DeleteOne("DELETE FROM TYPETABLE WHERE UID = ?", uid);
}

// Rows come back in rowid order.
std::vector<TypeRow> CVaultStore::ListTypes() {
    std::vector<TypeRow> types;
    CSqlStatement statement(m_db, "SELECT UID, NAME, ICONID, MASKS, FIELD1, FIELD2, FIELD3, "
                                  "FIELD4, FIELD5, FIELD6, FIELD7, FIELD8, FIELD9, FIELD10 "
                                  "FROM TYPETABLE ORDER BY rowid");
    while (statement.Step() == CSqlStatement::StepResult::Row) {
        TypeRow type;
        type.uid = statement.ColumnText(0);
        type.name = statement.ColumnBlob(1);
        type.iconId = static_cast<int>(statement.ColumnInt(2));
        type.masks = static_cast<int>(statement.ColumnInt(3));
        for (int i = 0; i < 10; ++i) {
            type.fields[i] = statement.ColumnBlob(4 + i);
        }
        types.push_back(std::move(type));
    }
    return types;
}

// Replaces a group's whole member and subgroup sets with the ones in group, so an id left out of
// the lists is removed. Callers must run it inside their transaction so that a failure halfway
// leaves the old sets in place.
bool CVaultStore::WriteMembership(const GroupRow& group) {
    CSqlStatement clearMembers(m_db, "DELETE FROM USERGROUPTABLE WHERE GROUPID = ?");
    CSqlStatement clearSubGroups(m_db, "DELETE FROM GROUPSUBGROUPTABLE WHERE GROUPID = ?");
    clearMembers.BindText(1, group.uid);
    clearSubGroups.BindText(1, group.uid);
    if (!clearMembers.Run() || !clearSubGroups.Run()) {
        return false;
    }
    // OR IGNORE drops ids listed twice, but an id that names no user still fails on the foreign
    // key and makes the method return false.
    for (const std::string& member : group.memberIds) {
        CSqlStatement insert(
            m_db, "INSERT OR IGNORE INTO USERGROUPTABLE (GROUPID, USERID) VALUES (?, ?)");
        insert.BindText(1, group.uid).BindText(2, member);
        if (!insert.Run()) {
            return false;
        }
    }
    for (const std::string& subGroup : group.subGroupIds) {
        CSqlStatement insert(
            m_db, "INSERT OR IGNORE INTO GROUPSUBGROUPTABLE (GROUPID, SUBGROUPID) VALUES (?, ?)");
        insert.BindText(1, group.uid).BindText(2, subGroup);
        if (!insert.Run()) {
            return false;
        }
    }
    return true;
}

// The group row is inserted before its memberships, because USERGROUPTABLE and GROUPSUBGROUPTABLE
// reference GROUPTABLE.
CVaultStore::Result CVaultStore::AddGroup(const GroupRow& group) {
    CSqlTransaction transaction(m_db);
    CSqlStatement statement(m_db, "INSERT INTO GROUPTABLE (UID, NAME, RECORDPERMISSION, "
                                  "GROUPPERMISSIONPREVAILS) VALUES (?, ?, ?, ?)");
    statement.BindText(1, group.uid)
        .BindBlob(2, group.name)
        .BindInt(3, group.recordPermission)
        .BindInt(4, group.prevails ? 1 : 0);
    if (!transaction.IsActive()) {
        return Result::Error;
    }
    // A constraint failure may come from a duplicate UID or from a member or subgroup id that does
    // not exist. Both are returned as Conflict.
    if (!statement.Run() || !WriteMembership(group)) {
        return m_db.LastErrorIsConstraint() ? Result::Conflict : Result::Error;
    }
    return transaction.Commit() ? Result::Ok : Result::Error;
}

// Updates the group row and then rewrites its memberships, all in one transaction.
CVaultStore::Result CVaultStore::UpdateGroup(const GroupRow& group) {
    CSqlTransaction transaction(m_db);
    CSqlStatement statement(m_db, "UPDATE GROUPTABLE SET NAME = ?, RECORDPERMISSION = ?, "
                                  "GROUPPERMISSIONPREVAILS = ? WHERE UID = ?");
    statement.BindBlob(1, group.name)
        .BindInt(2, group.recordPermission)
        .BindInt(3, group.prevails ? 1 : 0)
        .BindText(4, group.uid);
    if (!transaction.IsActive() || !statement.Run()) {
        return Result::Error;
    }
    // An unknown group returns NotFound before any membership is touched.
    if (m_db.Changes() != 1) {
        return Result::NotFound;
    }
    if (!WriteMembership(group)) {
        return m_db.LastErrorIsConstraint() ? Result::Conflict : Result::Error;
    }
    return transaction.Commit() ? Result::Ok : Result::Error;
}

CVaultStore::Result CVaultStore::DeleteGroup(std::string_view uid) {
    return DeleteOne("DELETE FROM GROUPTABLE WHERE UID = ?", uid);
}

// Only the group row is read. memberIds and subGroupIds are left empty, unlike ListGroups, which
// fills them.
std::optional<GroupRow> CVaultStore::FindGroup(std::string_view uid) {
    CSqlStatement statement(m_db, "SELECT UID, NAME, RECORDPERMISSION, GROUPPERMISSIONPREVAILS "
                                  "FROM GROUPTABLE WHERE UID = ?");
    statement.BindText(1, uid);
    if (statement.Step() != CSqlStatement::StepResult::Row) {
        return std::nullopt;
    }
    GroupRow group;
    group.uid = statement.ColumnText(0);
    group.name = statement.ColumnBlob(1);
    group.recordPermission = static_cast<int>(statement.ColumnInt(2));
    group.prevails = statement.ColumnInt(3) != 0;
    return group;
}

// Two passes: the group query finishes before the per-group membership queries run, so only one
// statement is ever stepping at a time.
std::vector<GroupRow> CVaultStore::ListGroups() {
    std::vector<GroupRow> groups;
    CSqlStatement statement(m_db, "SELECT UID, NAME, RECORDPERMISSION, GROUPPERMISSIONPREVAILS "
                                  "FROM GROUPTABLE ORDER BY rowid");
    while (statement.Step() == CSqlStatement::StepResult::Row) {
        GroupRow group;
        group.uid = statement.ColumnText(0);
        group.name = statement.ColumnBlob(1);
        group.recordPermission = static_cast<int>(statement.ColumnInt(2));
        group.prevails = statement.ColumnInt(3) != 0;
        groups.push_back(std::move(group));
    }
    // Members and subgroups come back in the order they were written, which is rowid order.
    for (GroupRow& group : groups) {
        CSqlStatement members(m_db, "SELECT USERID FROM USERGROUPTABLE WHERE GROUPID = ? "
                                    "ORDER BY rowid");
        members.BindText(1, group.uid);
        while (members.Step() == CSqlStatement::StepResult::Row) {
            group.memberIds.push_back(members.ColumnText(0));
        }
        CSqlStatement subGroups(m_db, "SELECT SUBGROUPID FROM GROUPSUBGROUPTABLE "
                                      "WHERE GROUPID = ? ORDER BY rowid");
        subGroups.BindText(1, group.uid);
        while (subGroups.Step() == CSqlStatement::StepResult::Row) {
            group.subGroupIds.push_back(subGroups.ColumnText(0));
        }
    }
    return groups;
}

// Lists only direct memberships. Groups reached through GROUPSUBGROUPTABLE are not included.
std::vector<std::string> CVaultStore::GroupsOfUser(std::string_view userId) {
    std::vector<std::string> ids;
    CSqlStatement statement(m_db, "SELECT GROUPID FROM USERGROUPTABLE WHERE USERID = ? "
                                  "ORDER BY rowid");
    statement.BindText(1, userId);
    while (statement.Step() == CSqlStatement::StepResult::Row) {
        ids.push_back(statement.ColumnText(0));
    }
    return ids;
}

// A record without a group has a NULL GROUPUID, which IFNULL returns as an empty string, the
// client's null id. DISTINCT makes each group appear once, however many records it holds.
std::vector<std::string> CVaultStore::GroupsUsingType(std::string_view typeUid) {
    std::vector<std::string> ids;
    CSqlStatement statement(
        m_db, "SELECT DISTINCT IFNULL(GROUPUID, '') FROM RECORDTABLE WHERE TYPEUID = ?");
    statement.BindText(1, typeUid);
    while (statement.Step() == CSqlStatement::StepResult::Row) {
        ids.push_back(statement.ColumnText(0));
    }
    return ids;
}

// Keeps CUSTOMTYPETABLE in step with hasCustomField. If the flag is clear, any stored custom row
// is deleted. If it is set, the row is written in full.
bool CVaultStore::WriteCustomization(const RecordRow& record) {
    // Deleting a custom row that does not exist still succeeds, so clearing the flag on a record
    // that has none is not an error.
    if (!record.hasCustomField) {
        CSqlStatement remove(m_db, "DELETE FROM CUSTOMTYPETABLE WHERE RECORDID = ?");
        remove.BindText(1, record.recordId);
        return remove.Run();
    }
    // REPLACE is harmless here because no table references CUSTOMTYPETABLE, so replacing the row
    // cascades nothing.
    CSqlStatement upsert(m_db, "INSERT OR REPLACE INTO CUSTOMTYPETABLE (RECORDID, ICONID, MASKS, "
                               "FIELD1, FIELD2, FIELD3, FIELD4, FIELD5, FIELD6, FIELD7, FIELD8, "
                               "FIELD9, FIELD10) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    upsert.BindText(1, record.recordId)
        .BindInt(2, record.customIconId)
        .BindInt(3, record.customMasks);
    for (int i = 0; i < 10; ++i) {
        upsert.BindBlob(4 + i, record.customTitles[i]);
    }
    return upsert.Run();
}

// HASATTACHMENT always starts at 0. Only SaveAttachment sets it.
bool CVaultStore::InsertRecord(const RecordRow& record) {
    CSqlStatement statement(m_db, "INSERT INTO RECORDTABLE (RECORDID, TYPEUID, GROUPUID, FIELD1, "
                                  "FIELD2, FIELD3, FIELD4, FIELD5, FIELD6, FIELD7, FIELD8, FIELD9, "
                                  "FIELD10, NOTE, HASATTACHMENT, HASCUSTOMFIELD, VIEWCOUNT) VALUES "
                                  "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)");
    statement.BindText(1, record.recordId);
    BindOptionalId(statement, 2, record.typeUid);
    BindOptionalId(statement, 3, record.groupUid);
    for (int i = 0; i < 10; ++i) {
        statement.BindBlob(4 + i, record.fields[i]);
    }
    statement.BindBlob(14, record.note)
        .BindInt(15, record.hasCustomField ? 1 : 0)
        .BindInt(16, record.viewCount);
    // The custom row is written after the record because it references RECORDTABLE by RECORDID.
    return statement.Run() && WriteCustomization(record);
}

CVaultStore::Result CVaultStore::AddRecord(const RecordRow& record) {
    return AddRecords({record});
}

// All records are inserted or none are. The first failure returns before Commit. An empty vector
// commits nothing and returns Ok.
CVaultStore::Result CVaultStore::AddRecords(const std::vector<RecordRow>& records) {
    CSqlTransaction transaction(m_db);
    if (!transaction.IsActive()) {
        return Result::Error;
    }
    // A constraint failure may be a duplicate RECORDID or a type or group id that does not exist.
    // Both are returned as Conflict.
    for (const RecordRow& record : records) {
        if (!InsertRecord(record)) {
            return m_db.LastErrorIsConstraint() ? Result::Conflict : Result::Error;
        }
    }
    return transaction.Commit() ? Result::Ok : Result::Error;
}

// HASATTACHMENT is not in the SET list, so an update keeps the record's attachment state.
CVaultStore::Result CVaultStore::UpdateRecord(const RecordRow& record) {
    CSqlTransaction transaction(m_db);
    // An UPDATE, never a REPLACE: replacing the row would cascade away the
    // record's attachment and smart-list entries.
    CSqlStatement statement(m_db, "UPDATE RECORDTABLE SET TYPEUID = ?, GROUPUID = ?, FIELD1 = ?, "
                                  "FIELD2 = ?, FIELD3 = ?, FIELD4 = ?, FIELD5 = ?, FIELD6 = ?, "
                                  "FIELD7 = ?, FIELD8 = ?, FIELD9 = ?, FIELD10 = ?, NOTE = ?, "
                                  "HASCUSTOMFIELD = ?, VIEWCOUNT = ? WHERE RECORDID = ?");
    BindOptionalId(statement, 1, record.typeUid);
    BindOptionalId(statement, 2, record.groupUid);
    for (int i = 0; i < 10; ++i) {
        statement.BindBlob(3 + i, record.fields[i]);
    }
    statement.BindBlob(13, record.note)
        .BindInt(14, record.hasCustomField ? 1 : 0)
        .BindInt(15, record.viewCount)
        .BindText(16, record.recordId);
    if (!transaction.IsActive()) {
        return Result::Error;
    }
    if (!statement.Run()) {
        return m_db.LastErrorIsConstraint() ? Result::Conflict : Result::Error;
    }
    // The record must already exist. NotFound is returned before the custom row is touched.
    if (m_db.Changes() != 1) {
        return Result::NotFound;
    }
    if (!WriteCustomization(record)) {
        return Result::Error;
    }
    return transaction.Commit() ? Result::Ok : Result::Error;
}

// Saves the record and puts it on the user's recently added list (when isNew) or recently modified
// list (otherwise), under one outer transaction.
CVaultStore::Result CVaultStore::SaveRecordListed(const RecordRow& record, bool isNew,
                                                  std::string_view userId) {
    CSqlTransaction transaction(m_db);
    if (!transaction.IsActive()) {
        return Result::Error;
    }
    // A failed save returns its own result, so the caller sees Conflict or NotFound, not just
    // Error.
    const Result saved = isNew ? AddRecord(record) : UpdateRecord(record);
    if (saved != Result::Ok) {
        return saved;
    }
    // A record already on the list keeps its place, because PushSmartList ignores duplicate
    // entries.
    const Result listed = PushSmartList(
        isNew ? SmartList::RecentlyAdded : SmartList::RecentlyModified, userId, record.recordId);
    if (listed != Result::Ok) {
        return listed;
    }
    return transaction.Commit() ? Result::Ok : Result::Error;
}

// The attachment, the custom row and the list entries for the record go with it through their
// cascading references.
CVaultStore::Result CVaultStore::DeleteRecord(std::string_view recordId) {
    return DeleteOne("DELETE FROM RECORDTABLE WHERE RECORDID = ?", recordId);
}

std::optional<RecordRow> CVaultStore::FindRecord(std::string_view recordId) {
    CSqlStatement statement(m_db, std::string(kRecordSelect) + "WHERE r.RECORDID = ?");
    statement.BindText(1, recordId);
    if (statement.Step() != CSqlStatement::StepResult::Row) {
        return std::nullopt;
    }
    return ReadRecord(statement);
}

// Collects every row in memory. VisitRecords is the way to walk the records without building the
// vector.
std::vector<RecordRow> CVaultStore::ListRecords() {
    std::vector<RecordRow> records;
    VisitRecords([&records](const RecordRow& record) { records.push_back(record); });
    return records;
}

// visit is called once per row, in rowid order, while the statement is still open.
void CVaultStore::VisitRecords(const std::function<void(const RecordRow&)>& visit) {
    CSqlStatement statement(m_db, std::string(kRecordSelect) + "ORDER BY r.rowid");
    while (statement.Step() == CSqlStatement::StepResult::Row) {
        visit(ReadRecord(statement));
    }
}

// Only the counter changes. Adding the record to the most-viewed list is done separately through
// PushSmartList.
CVaultStore::Result CVaultStore::AddView(std::string_view recordId) {
    CSqlStatement statement(m_db,
                            "UPDATE RECORDTABLE SET VIEWCOUNT = VIEWCOUNT + 1 WHERE RECORDID = ?");
    statement.BindText(1, recordId);
    if (!statement.Run()) {
        return Result::Error;
    }
    return m_db.Changes() == 1 ? Result::Ok : Result::NotFound;
}

// Stores or replaces a record's single attachment and then sets HASATTACHMENT, in one transaction.
CVaultStore::Result CVaultStore::SaveAttachment(const AttachmentRow& attachment) {
    CSqlTransaction transaction(m_db);
    CSqlStatement upsert(m_db, "INSERT INTO ATTACHMENTTABLE (RECORDID, ATTACHMENTNAME, "
                               "ENCRYPTIONKEY, DATA) VALUES (?, ?, ?, ?) ON CONFLICT (RECORDID) "
                               "DO UPDATE SET ATTACHMENTNAME = excluded.ATTACHMENTNAME, "
                               "ENCRYPTIONKEY = excluded.ENCRYPTIONKEY, DATA = excluded.DATA");
    upsert.BindText(1, attachment.recordId)
        .BindBlob(2, attachment.attachmentName)
        .BindBlob(3, attachment.encryptionKey)
        .BindBlob(4, attachment.data);
    if (!transaction.IsActive()) {
        return Result::Error;
    }
    // The upsert updates an existing row in place instead of replacing it. A foreign key failure
    // means no record has this id, which is returned as NotFound.
    if (!upsert.Run()) {
        return m_db.LastErrorIsConstraint() ? Result::NotFound : Result::Error;
    }
    // HASATTACHMENT is set in the same transaction as the attachment row, so the two cannot get
    // out of step.
    CSqlStatement flag(m_db, "UPDATE RECORDTABLE SET HASATTACHMENT = 1 WHERE RECORDID = ?");
    flag.BindText(1, attachment.recordId);
    if (!flag.Run()) {
        return Result::Error;
    }
    return transaction.Commit() ? Result::Ok : Result::Error;
}

// Copies the name, the key and the data as they are. Any attachment the target already has is
// overwritten, and the source is left unchanged.
CVaultStore::Result CVaultStore::CopyAttachment(std::string_view sourceRecordId,
                                                std::string_view targetRecordId) {
    std::optional<AttachmentRow> source = GetAttachment(sourceRecordId);
    if (!source) {
        return Result::NotFound;
    }
    // Only the record id changes before the row is saved under the target.
    source->recordId = std::string(targetRecordId);
    return SaveAttachment(*source);
}

// Deletes the attachment and clears HASATTACHMENT in one transaction.
CVaultStore::Result CVaultStore::RemoveAttachment(std::string_view recordId) {
    CSqlTransaction transaction(m_db);
    CSqlStatement remove(m_db, "DELETE FROM ATTACHMENTTABLE WHERE RECORDID = ?");
    remove.BindText(1, recordId);
    CSqlStatement flag(m_db, "UPDATE RECORDTABLE SET HASATTACHMENT = 0 WHERE RECORDID = ?");
    flag.BindText(1, recordId);
    if (!transaction.IsActive() || !remove.Run()) {
        return Result::Error;
    }
    // The count must be taken here, because running the flag update next replaces Changes().
    const bool removed = m_db.Changes() == 1;
    if (!flag.Run()) {
        return Result::Error;
    }
    if (!transaction.Commit()) {
        return Result::Error;
    }
    // When there was no attachment, the flag is still cleared and committed before NotFound is
    // returned.
    return removed ? Result::Ok : Result::NotFound;
}

// Returns nullopt both when the record has no attachment and when the query fails.
std::optional<AttachmentRow> CVaultStore::GetAttachment(std::string_view recordId) {
    CSqlStatement statement(m_db, "SELECT RECORDID, ATTACHMENTNAME, ENCRYPTIONKEY, DATA FROM "
                                  "ATTACHMENTTABLE WHERE RECORDID = ?");
    statement.BindText(1, recordId);
    if (statement.Step() != CSqlStatement::StepResult::Row) {
        return std::nullopt;
    }
    AttachmentRow attachment;
    attachment.recordId = statement.ColumnText(0);
    attachment.attachmentName = statement.ColumnBlob(1);
    attachment.encryptionKey = statement.ColumnBlob(2);
    attachment.data = statement.ColumnBlob(3);
    return attachment;
}

// Reads the highest index and inserts the next one inside a single transaction, so the read and
// the insert happen as one unit.
std::optional<int> CVaultStore::AddCustomIcon(std::string_view data) {
    CSqlTransaction transaction(m_db);
    CSqlStatement highest(m_db, "SELECT IFNULL(MAX(ICONINDEX), 0) FROM CUSTOMICONTABLE");
    if (!transaction.IsActive() || highest.Step() != CSqlStatement::StepResult::Row) {
        return std::nullopt;
    }
    // An empty table reads as 0, so the first icon gets the larger of kFirstCustomIcon and 1.
    // After that each icon takes the highest index plus one. If the highest is 7 and
    // kFirstCustomIcon is lower, the next index is 8.
    const long long next = std::max<long long>(kFirstCustomIcon, highest.ColumnInt(0) + 1);
    // Once the range is used up, nullopt is returned and nothing is inserted.
    if (next > kLastCustomIcon) {
        return std::nullopt;
    }
    CSqlStatement insert(m_db, "INSERT INTO CUSTOMICONTABLE (ICONINDEX, DATA) VALUES (?, ?)");
    insert.BindInt(1, next).BindBlob(2, data);
    if (!insert.Run() || !transaction.Commit()) {
        return std::nullopt;
    }
    return static_cast<int>(next);
}

// Icons come back in ascending index order.
std::vector<CustomIconRow> CVaultStore::ListCustomIcons() {
    std::vector<CustomIconRow> icons;
    CSqlStatement statement(m_db, "SELECT ICONINDEX, DATA FROM CUSTOMICONTABLE ORDER BY ICONINDEX");
    while (statement.Step() == CSqlStatement::StepResult::Row) {
        icons.push_back({static_cast<int>(statement.ColumnInt(0)), statement.ColumnBlob(1)});
    }
    return icons;
}

// Adds a record to one of a user's lists and trims the list to kSmartListCapacity, in one
// transaction.
CVaultStore::Result CVaultStore::PushSmartList(SmartList list, std::string_view userId,
                                               std::string_view recordId) {
    // The table name comes from the fixed kSmartTables array, never from input, so building the
    // SQL from it is bounded to those four names.
    const std::string table = kSmartTables[static_cast<int>(list)];
    CSqlTransaction transaction(m_db);
    // A record that is already on the list is ignored and keeps its original SEQ, so it does not
    // move to the newest position.
    CSqlStatement insert(m_db,
                         "INSERT OR IGNORE INTO " + table + " (USERID, RECORDID) VALUES (?, ?)");
    insert.BindText(1, userId).BindText(2, recordId);
    if (!transaction.IsActive()) {
        return Result::Error;
    }
    // A foreign key failure means the user or the record does not exist.
    if (!insert.Run()) {
        return m_db.LastErrorIsConstraint() ? Result::NotFound : Result::Error;
    }
    // First in, first out for the recent lists; the most-viewed list drops its
    // least viewed entry, the later one among equals, which may be the newcomer.
    const std::string trim =
        list == SmartList::MostViewed
            ? "DELETE FROM " + table + " WHERE SEQ IN (SELECT m.SEQ FROM " + table +
                  " m JOIN RECORDTABLE r ON r.RECORDID = m.RECORDID WHERE m.USERID = ?1 "
                  "ORDER BY r.VIEWCOUNT ASC, m.SEQ DESC LIMIT max(0, (SELECT COUNT(*) FROM " +
                  table + " WHERE USERID = ?1) - ?2))"
            : "DELETE FROM " + table + " WHERE USERID = ?1 AND SEQ NOT IN (SELECT SEQ FROM " +
                  table + " WHERE USERID = ?1 ORDER BY SEQ DESC LIMIT ?2)";
    // ?1 is the user and ?2 the capacity in both forms of the trim. With a capacity of 3 and SEQs
    // 1 to 4, the recent-list form keeps 4, 3 and 2 and deletes 1. In the most-viewed form, with
    // view counts 5, 2, 2 and 9 at SEQs 1 to 4, one row goes: SEQ 3, the lower count with the
    // later SEQ.
    CSqlStatement trimStatement(m_db, trim);
    trimStatement.BindText(1, userId).BindInt(2, kSmartListCapacity);
    if (!trimStatement.Run()) {
        return Result::Error;
    }
    return transaction.Commit() ? Result::Ok : Result::Error;
}

// Entries come back oldest first, in ascending SEQ order.
std::vector<std::string> CVaultStore::GetSmartList(SmartList list, std::string_view userId) {
    std::vector<std::string> ids;
    CSqlStatement statement(m_db, std::string("SELECT RECORDID FROM ") +
                                      kSmartTables[static_cast<int>(list)] +
                                      " WHERE USERID = ? ORDER BY SEQ");
    statement.BindText(1, userId);
    while (statement.Step() == CSqlStatement::StepResult::Row) {
        ids.push_back(statement.ColumnText(0));
    }
    return ids;
}

// Returns one string per entry of kPreferenceColumns, in the same order. Integers come back as
// decimal text.
std::vector<std::string> CVaultStore::GetPreferences(std::string_view userId) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < kPreferenceColumns.size(); ++i) {
        sql += (i == 0 ? "" : ", ") + std::string(kPreferenceColumns[i].name);
    }
    sql += " FROM APPPREFTABLE WHERE USERID = ?";
    CSqlStatement statement(m_db, sql);
    statement.BindText(1, userId);
    // When the user has no row, every value comes from this server's table: the integer default,
    // the text default, or an empty blob.
    const bool found = statement.Step() == CSqlStatement::StepResult::Row;
    std::vector<std::string> values;
    for (std::size_t i = 0; i < kPreferenceColumns.size(); ++i) {
        const PreferenceColumn& column = kPreferenceColumns[i];
        const int index = static_cast<int>(i);
        switch (column.kind) {
        case PreferenceColumn::Kind::Integer:
            values.push_back(
                std::to_string(found ? statement.ColumnInt(index) : column.defaultNumber));
            break;
        case PreferenceColumn::Kind::Text:
        case PreferenceColumn::Kind::Identifier:
            values.push_back(found ? statement.ColumnText(index) : std::string(column.defaultText));
            break;
        // Binary values come back as the raw blob bytes.
        case PreferenceColumn::Kind::Binary:
            values.push_back(found ? statement.ColumnBlob(index) : std::string());
            break;
        }
    }
    return values;
}

// Each value names its column through a pointer into kPreferenceColumns. All updates run in one
// transaction, so a single bad value leaves every preference unchanged.
CVaultStore::Result CVaultStore::SavePreferences(
    std::string_view userId, std::string_view userName,
    const std::vector<std::pair<const PreferenceColumn*, std::string>>& values) {
    CSqlTransaction transaction(m_db);
    // The numbers start at this server's defaults, not at the column defaults of the vault's
    // schema, which an older server may have created with other values.
    std::string columns = "USERID, USERNAME";
    std::string defaults = "?, ?";
    for (const PreferenceColumn& column : kPreferenceColumns) {
        if (column.kind == PreferenceColumn::Kind::Integer) {
            columns += ", " + std::string(column.name);
            defaults += ", " + std::to_string(column.defaultNumber);
        }
    }
    // OR IGNORE leaves an existing row alone, so userName is stored only when the row is first
    // created. Text and binary columns take the schema defaults.
    CSqlStatement ensure(m_db, "INSERT OR IGNORE INTO APPPREFTABLE (" + columns + ") VALUES (" +
                                   defaults + ")");
    ensure.BindText(1, userId).BindText(2, userName);
    if (!transaction.IsActive() || !ensure.Run()) {
        return Result::Error;
    }
    for (const auto& [column, value] : values) {
        // Column names come from the fixed preference table, never from a request.
        CSqlStatement update(m_db, "UPDATE APPPREFTABLE SET " + std::string(column->name) +
                                       " = ? WHERE USERID = ?");
        // The value is converted according to the column's kind before it is bound.
        switch (column->kind) {
        case PreferenceColumn::Kind::Integer: {
            long long number = 0;
            // A value that is not a 64-bit integer returns Error before Commit, which discards any
            // updates already run.
            if (!ParseInteger(value, INT64_MIN, INT64_MAX, number)) {
                return Result::Error;
            }
            update.BindInt(1, number);
            break;
        }
        case PreferenceColumn::Kind::Text:
        case PreferenceColumn::Kind::Identifier:
            update.BindText(1, value);
            break;
        case PreferenceColumn::Kind::Binary:
            update.BindBlob(1, value);
            break;
        }
        update.BindText(2, userId);
        if (!update.Run()) {
            return Result::Error;
        }
    }
    return transaction.Commit() ? Result::Ok : Result::Error;
}

// Returns nullopt when the user has no layout saved for the type. Otherwise it returns
// kColumnCount numbers, read from COLUMN1 onward.
std::optional<std::vector<long long>> CVaultStore::GetColumns(std::string_view userId,
                                                              std::string_view typeId) {
    CSqlStatement statement(m_db, "SELECT COLUMN1, COLUMN2, COLUMN3, COLUMN4, COLUMN5, COLUMN6, "
                                  "COLUMN7, COLUMN8, COLUMN9, COLUMN10, COLUMN11, COLUMN12, "
                                  "COLUMN13, COLUMN14 FROM COLUMNINFOTABLE WHERE USERID = ? AND "
                                  "TYPEID = ?");
    statement.BindText(1, userId).BindText(2, typeId);
    if (statement.Step() != CSqlStatement::StepResult::Row) {
        return std::nullopt;
    }
    std::vector<long long> columns;
    // The query selects 14 columns, so kColumnCount must not exceed 14.
    for (int i = 0; i < kColumnCount; ++i) {
        columns.push_back(statement.ColumnInt(i));
    }
    return columns;
}

// Stores one layout per user and type pair. A vector of the wrong length is rejected before any
// SQL runs.
CVaultStore::Result CVaultStore::SaveColumns(std::string_view userId, std::string_view typeId,
                                             const std::vector<long long>& columns) {
    if (columns.size() != kColumnCount) {
        return Result::Error;
    }
    // REPLACE on the (USERID, TYPEID) key overwrites an earlier layout. No table references
    // COLUMNINFOTABLE, so nothing cascades. The 16 placeholders require kColumnCount to be 14.
    CSqlStatement statement(m_db, "INSERT OR REPLACE INTO COLUMNINFOTABLE (USERID, TYPEID, "
                                  "COLUMN1, COLUMN2, COLUMN3, COLUMN4, COLUMN5, COLUMN6, COLUMN7, "
                                  "COLUMN8, COLUMN9, COLUMN10, COLUMN11, COLUMN12, COLUMN13, "
                                  "COLUMN14) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?)");
    statement.BindText(1, userId).BindText(2, typeId);
    for (int i = 0; i < kColumnCount; ++i) {
        statement.BindInt(3 + i, columns[i]);
    }
    return statement.Run() ? Result::Ok : Result::Error;
}

// Types, groups, records and users share a single id space, so a new id has to be free in all four
// tables.
bool CVaultStore::IdInUse(std::string_view id) {
    CSqlStatement statement(m_db, "SELECT 1 FROM TYPETABLE WHERE UID = ?1 UNION ALL "
                                  "SELECT 1 FROM GROUPTABLE WHERE UID = ?1 UNION ALL "
                                  "SELECT 1 FROM RECORDTABLE WHERE RECORDID = ?1 UNION ALL "
                                  "SELECT 1 FROM USERTABLE WHERE USERID = ?1");
    // ?1 is reused in all four selects, so one bind covers them.
    statement.BindText(1, id);
    // An unreadable answer counts as taken, so a broken file never yields a duplicate.
    return statement.Step() != CSqlStatement::StepResult::Done;
}

// Draws random eight-byte ids until one is unused. After 32 taken ids in a row it returns an empty
// string, which callers must check for.
std::string CVaultStore::NewItemId() {
    constexpr int kAttempts = 32;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        unsigned char bytes[8];
        randombytes_buf(bytes, sizeof bytes);
        // Ids whose first seven bytes are zero are reserved for built-in items.
        bytes[0] |= 0x01;
        // The id is checked against every table before it is returned. Two callers drawing at once
        // are not kept apart here; the primary keys catch any clash on insert.
        std::string id = HexUpper(bytes);
        if (!IdInUse(id)) {
            return id;
        }
    }
    // Every attempt hit an id already in use or got an unreadable answer from IdInUse.
    return std::string();
}

} // namespace cofferly
