/*
 * Tests CDBWriter as reached through CServiceVaultBackend. Each save, delete and attachment call
 * runs against the fixture's per-endpoint replies, and the checks cover the multipart pairs that
 * were sent, the ids taken from replies and the result codes. A reply set with Answer must come
 * before the call it should answer. LastPairs reads back the last body sent to an endpoint. UseKey
 * gives the same key to the fixture, so OpenSent can open encrypted values, and to the backend.
 * One test points the connector at a CRawTlsCapture to compare exact wire bytes.
 */
#include "core/service/CDBWriter.h"

#include "core/crypto/ServiceCredentials.h"
#include "core/model/CCategoryItem.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CRecord.h"
#include "core/model/CTypesList.h"
#include "core/service/CRawTlsCapture.h"
#include "core/service/CServiceVaultBackend.h"
#include "core/service/VaultServiceFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace cofferly {
namespace {

using test::MultipartPairs;
using test::OpenSent;
using test::PartValue;

// Ids in the text form CUID::FromText reads; a save whose reply is refused leaves these strings in
// place, which the tests check through ToText.
const std::string kType = "00A1000000000001";
const std::string kGroup = "00B1000000000001";
const std::string kRecordID = "00C1000000000001";
const std::string kCompanyKey = "Company Key 7";

class CDBWriterTest : public test::VaultServiceFixture {
protected:
    void SetUp() override {
        VaultServiceFixture::SetUp();
        // Built after the base SetUp because it needs the fixture's m_connector.
        m_backend = std::make_shared<CServiceVaultBackend>(m_connector);
    }
    void TearDown() override {
        // Released before the base TearDown so the backend lets go of the connector before the
        // fixture ends.
        m_backend.reset();
        VaultServiceFixture::TearDown();
    }

    // The key is set on both sides so that values the writer encrypts can be opened again with
    // OpenSent using the same key.
    void UseKey(const std::string& key) {
        SetCompanyKey(key);
        m_backend->SetVaultKey(key);
    }
    CDBWriter& Writer() { return m_backend->GetWriter(); }

    // The parameter pairs of the last request to endpoint.
    std::vector<std::pair<std::string, std::string>> LastPairs(const std::string& endpoint) {
        // An endpoint that was never called yields no pairs rather than a failed index.
        const std::vector<std::string> bodies = BodiesFor(endpoint);
        return bodies.empty() ? std::vector<std::pair<std::string, std::string>>()
                              : MultipartPairs(bodies.back());
    }

    // Field 0 is sent as FIELD1 and field 9 as FIELD10; the field 9 text is the date the writer
    // turns into "2012-03-05 00:00:00 +0000".
    static std::unique_ptr<CRecord> SomeRecord() {
        auto record = std::make_unique<CRecord>();
        record->SetID(CUID::FromText(kRecordID));
        record->SetTypeID(CUID::FromText(kType));
        record->SetGroupID(CUID::FromText(kGroup));
        record->SetField(0, "example.com");
        record->SetField(9, "march 5, 2012");
        return record;
    }

    std::shared_ptr<CServiceVaultBackend> m_backend;
};

// Order is kept, so comparing Names checks the order of the parts as well as which ones were sent.
std::vector<std::string> Names(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<std::string> names;
    for (const auto& pair : pairs)
        names.push_back(pair.first);
    return names;
}

TEST_F(CDBWriterTest, EditedRecordIsSentByteForByte) {
    // The capture accepts one connection and answers it with auth 1, so the save returns 1 while
    // its exact bytes are kept.
    test::CRawTlsCapture capture(s_identity, "{\"auth\":1}");
    ASSERT_TRUE(capture.Start(1));
    ConnectionSettings settings = m_connector->GetSettings();
    // Only the self-hosted host changes, so the writer's request goes to the capture on loopback.
    settings.selfHostedHostName = capture.Host();
    m_connector->SetSettings(settings);
    UseKey("");

    auto record = SomeRecord();
    record->SetNote("line 1\r\nline 2");
    record->SetAttachmentName("a.txt");
    // 2^32 + 5 = 4294967301; the expected VIEWCOUNT below is "5", so only the low 32 bits are
    // sent.
    record->SetViewCount((std::uint64_t{1} << 32) + 5);
    CTypesList types;
    EXPECT_EQ(Writer().SaveEditedRecord(*record, types), 1);

    // Credentials come from the same host, user and password the connector now holds, so they
    // match what the writer put in the request.
    const EncryptedCredentials credentials =
        EncryptCredentials(settings.selfHostedHostName, settings.userName, settings.password, "");
    // Each part is closed by CRLF, the boundary line and CRLF, and the body also opens with this
    // line.
    const std::string line = "\r\n--_____________0xKbdsKBkUBIbYBYUbyBbBhTmLbOuNdArY\r\n";
    const auto part = [&](const std::string& name, const std::string& value) {
        // Part headers end with two bare LF characters, not CRLF; the byte-for-byte check pins
        // that.
        return "Content-Disposition: form-data; name=\"" + name + "\"\n\n" + value + line;
    };
    std::string body = line + part("user_name", credentials.userName) +
                       part("pwd", credentials.password) + part("masterpwd", "") +
                       part("RECORDID", kRecordID) + part("TYPEUID", kType) +
                       part("GROUPUID", kGroup) + part("FIELD1", "example.com");
    // Empty fields 2 to 9 are still sent, each as an empty part.
    for (int i = 2; i <= 9; ++i)
        body += part("FIELD" + std::to_string(i), "");
    // The note keeps its CRLF unchanged, and HASATTACHMENT is 1 because an attachment name was
    // set.
    body += part("FIELD10", "2012-03-05 00:00:00 +0000") + part("NOTE", "line 1\r\nline 2") +
            part("HASATTACHMENT", "1") + part("HASCUSTOMFIELD", "0") + part("VIEWCOUNT", "5");

    const std::vector<std::string> received = capture.Requests();
    ASSERT_EQ(received.size(), 1u);
    // The head is skipped, so only the request line is checked there and the body is compared
    // after the first blank line.
    const std::size_t headEnd = received[0].find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    // rfind with position 0 only matches at the start, so this checks the request line is the
    // first line.
    EXPECT_EQ(received[0].rfind("POST /teams/webservice/saveEditedRecord.php HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(received[0].substr(headEnd + 4), body);
}

TEST_F(CDBWriterTest, RecordPairsFollowNewEditedAndCustomised) {
    UseKey(kCompanyKey);
    CTypesList types;
    // The type's field 0 name "Site" is what an untitled record field 0 sends as FIELDTITLE1.
    auto type = CTypesList::CreateItem();
    type->SetID(CUID::FromText(kType));
    type->SetName("Login");
    type->SetField(0, "Site");
    types.Insert(std::move(type));

    auto record = SomeRecord();
    record->SetHasCustomFields(true);
    record->SetCustomTitle(1, "Account");
    record->SetIcon(44);
    record->SetMasks(3);
    // The RECORDID in the reply replaces the record's id, as the next check shows.
    Answer("saveNewRecord.php", "{\"auth\":1,\"RECORDID\":\"00C10000000000FF\"}");
    ASSERT_EQ(Writer().SaveNewRecord(*record, types), 1);
    EXPECT_EQ(record->GetID().ToText(), "00C10000000000FF");

    auto pairs = LastPairs("saveNewRecord.php");
    // A new record sends no RECORDID; FIELDTITLE1 to 10, ICONID and MASKS appear only because
    // custom fields are on.
    std::vector<std::string> expected = {"TYPEUID", "GROUPUID"};
    for (int i = 1; i <= 10; ++i)
        expected.push_back("FIELD" + std::to_string(i));
    expected.insert(expected.end(), {"NOTE", "HASCUSTOMFIELD", "VIEWCOUNT"});
    for (int i = 1; i <= 10; ++i)
        expected.push_back("FIELDTITLE" + std::to_string(i));
    expected.insert(expected.end(), {"ICONID", "MASKS"});
    EXPECT_EQ(Names(pairs), expected);
    EXPECT_EQ(OpenSent(kCompanyKey, PartValue(pairs, "FIELD1")), "example.com");
    EXPECT_EQ(OpenSent(kCompanyKey, PartValue(pairs, "FIELD10")), "2012-03-05 00:00:00 +0000");
    // An empty note is sent as "0x" under a key, unencrypted, so it is compared without OpenSent.
    EXPECT_EQ(PartValue(pairs, "NOTE"), "0x");
    // Untitled fields send the type's stored name, empty included.
    EXPECT_EQ(OpenSent(kCompanyKey, PartValue(pairs, "FIELDTITLE1")), "Site");
    EXPECT_EQ(OpenSent(kCompanyKey, PartValue(pairs, "FIELDTITLE2")), "Account");
    EXPECT_EQ(PartValue(pairs, "FIELDTITLE3"), "0x");
    EXPECT_EQ(PartValue(pairs, "ICONID"), "44");
    EXPECT_EQ(PartValue(pairs, "MASKS"), "3");

    // Without the type in the list the default names stand in; an edit sends its id and the
    // attachment flag.
    types.RemoveAll();
    // Not a real date, so the writer cannot convert it and sends the text unchanged.
    record->SetField(9, "Smarch 40, 2012");
    ASSERT_EQ(Writer().SaveEditedRecord(*record, types), 1);
    pairs = LastPairs("saveEditedRecord.php");
    // An edit puts RECORDID first, using the id taken from the earlier new-record reply.
    EXPECT_EQ(pairs.front(), (std::pair<std::string, std::string>("RECORDID", "00C10000000000FF")));
    EXPECT_EQ(PartValue(pairs, "HASATTACHMENT"), "0");
    // With the type gone, field index 2 (FIELDTITLE3) takes DefaultFieldName(2).
    EXPECT_EQ(OpenSent(kCompanyKey, PartValue(pairs, "FIELDTITLE3")), DefaultFieldName(2));
    // A field 10 that is no date goes as it is.
    EXPECT_EQ(OpenSent(kCompanyKey, PartValue(pairs, "FIELD10")), "Smarch 40, 2012");

    // With custom fields off and no key, the pairs end at VIEWCOUNT, the empty note is "" rather
    // than "0x", and FIELD1 is sent plain.
    record->SetHasCustomFields(false);
    UseKey("");
    ASSERT_EQ(Writer().SaveEditedRecord(*record, types), 1);
    pairs = LastPairs("saveEditedRecord.php");
    EXPECT_EQ(pairs.back().first, "VIEWCOUNT");
    EXPECT_EQ(PartValue(pairs, "NOTE"), "");
    EXPECT_EQ(PartValue(pairs, "FIELD1"), "example.com");
}

TEST_F(CDBWriterTest, TypesAndGroupsTakeServerIdsOnlyWhenAccepted) {
    UseKey(kCompanyKey);
    CTypeItem type;
    type.SetID(CUID::FromText(kType));
    type.SetName("Bank");
    type.SetField(0, "Account");
    type.SetIcon(9);
    // 0x8001 is sent in decimal as 32769.
    type.SetMasks(0x8001);

    Answer("saveNewType.php", "{\"auth\":1,\"UID\":\"00A10000000000EE\"}");
    ASSERT_EQ(Writer().SaveNewType(type), 1);
    EXPECT_EQ(type.GetID().ToText(), "00A10000000000EE");
    auto pairs = LastPairs("saveNewType.php");
    EXPECT_EQ(pairs.front().first, "NAME");
    EXPECT_EQ(OpenSent(kCompanyKey, PartValue(pairs, "NAME")), "Bank");
    EXPECT_EQ(OpenSent(kCompanyKey, PartValue(pairs, "FIELD1")), "Account");
    EXPECT_EQ(OpenSent(kCompanyKey, PartValue(pairs, "FIELD2")), DefaultFieldName(1));
    EXPECT_EQ(PartValue(pairs, "ICONID"), "9");
    EXPECT_EQ(PartValue(pairs, "MASKS"), "32769");

    // A reply of auth 0 returns 0 and leaves the id taken from the earlier accepted reply.
    Answer("saveNewType.php", "{\"auth\":0}");
    EXPECT_EQ(Writer().SaveNewType(type), 0);
    EXPECT_EQ(type.GetID().ToText(), "00A10000000000EE");

    EXPECT_EQ(Writer().SaveEditedType(type), 1);
    // An edited type sends its UID as the first pair.
    EXPECT_EQ(LastPairs("saveEditedType.php").front(),
              (std::pair<std::string, std::string>("UID", "00A10000000000EE")));

    CCategoryItem group;
    group.SetName("Team");
    // 0x1F is sent in decimal as 31; the member ids are joined with commas, and no sub-groups send
    // an empty value.
    group.SetRecordPermission(0x1F);
    group.SetGroupPermissionPrevails(true);
    group.SetMemberIDs({"U1", "U2"});
    // The group's id comes from GROUPID in the reply.
    Answer("saveNewGroup.php", "{\"auth\":1,\"GROUPID\":\"00B10000000000EE\"}");
    ASSERT_EQ(Writer().SaveNewGroup(group), 1);
    EXPECT_EQ(group.GetID().ToText(), "00B10000000000EE");
    pairs = LastPairs("saveNewGroup.php");
    EXPECT_EQ(Names(pairs),
              (std::vector<std::string>{"NAME", "RECORDPERMISSION", "GROUPPERMISSIONPREVAILS",
                                        "userIdAry", "subGroupIdAry"}));
    EXPECT_EQ(PartValue(pairs, "RECORDPERMISSION"), "31");
    EXPECT_EQ(PartValue(pairs, "GROUPPERMISSIONPREVAILS"), "1");
    EXPECT_EQ(PartValue(pairs, "userIdAry"), "U1,U2");
    EXPECT_EQ(PartValue(pairs, "subGroupIdAry"), "");
    EXPECT_EQ(Writer().SaveEditedGroup(group), 1);
    EXPECT_EQ(LastPairs("saveEditedGroup.php").front().first, "UID");
}

TEST_F(CDBWriterTest, DeletesSendTheIdAndRefusalsAreNotSuccess) {
    CTypeItem type;
    type.SetID(CUID::FromText(kType));
    CCategoryItem group;
    group.SetID(CUID::FromText(kGroup));
    auto record = SomeRecord();
    CTypesList types;
    // No Answer is set for these endpoints, so the fixture's default reply accepts each delete.
    EXPECT_EQ(Writer().DeleteType(type), 1);
    EXPECT_EQ(Writer().DeleteGroup(group), 1);
    EXPECT_EQ(Writer().DeleteRecord(*record), 1);
    // The id is the last form value in each delete body, sent as UID for types and groups and as
    // RECORDID for records.
    EXPECT_TRUE(BodiesFor("deleteType.php").at(0).ends_with("&UID=" + kType));
    EXPECT_TRUE(BodiesFor("deleteGroup.php").at(0).ends_with("&UID=" + kGroup));
    EXPECT_TRUE(BodiesFor("deleteRecord.php").at(0).ends_with("&RECORDID=" + kRecordID));

    // A refused record save carries no id; it is reported as a refusal, not a service error.
    for (const char* name : {"deleteRecord.php", "saveNewRecord.php", "saveEditedRecord.php"})
        Answer(name, "{\"auth\":5}");
    // An auth of 5 gives 0 just as auth 0 does, and a refused new record keeps its old id.
    EXPECT_EQ(Writer().DeleteRecord(*record), 0);
    EXPECT_EQ(Writer().SaveNewRecord(*record, types), 0);
    EXPECT_EQ(record->GetID().ToText(), kRecordID);
    EXPECT_EQ(Writer().SaveEditedRecord(*record, types), 0);

    // A reply without auth, and an accepted group reply without GROUPID, both throw TreeError and
    // post no notice.
    Answer("deleteType.php", "{\"result\":1}");
    EXPECT_THROW(Writer().DeleteType(type), TreeError);
    Answer("saveNewGroup.php", "{\"auth\":1}");
    EXPECT_THROW(Writer().SaveNewGroup(group), TreeError);
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(CDBWriterTest, DatabaseSaveReportsRefusalsAndServiceErrors) {
    // The process id in the name keeps concurrent test runs from sharing one database.
    CDatabaseObj database("cofferly-writer-test-" + std::to_string(::getpid()),
                          std::chrono::milliseconds(2000));
    database.SetBackend(m_backend);
    auto record = SomeRecord();

    // The default reply accepts; auth 0 then gives 0 without a notice, while a reply that is not
    // JSON gives 0 and posts notice 4444.
    EXPECT_EQ(database.Save(IVaultBackend::kSaveEdited, kKindRecord, record.get()), 1);
    Answer("saveEditedRecord.php", "{\"auth\":0}");
    EXPECT_EQ(database.Save(IVaultBackend::kSaveEdited, kKindRecord, record.get()), 0);
    EXPECT_TRUE(m_notices.empty());
    Answer("saveEditedRecord.php", "<html>busy</html>");
    EXPECT_EQ(database.Save(IVaultBackend::kSaveEdited, kKindRecord, record.get()), 0);
    EXPECT_EQ(m_notices, (std::vector<std::uint16_t>{4444}));

    // An import makes its type first and takes the server's ids for both.
    Answer("saveNewType.php", "{\"auth\":1,\"UID\":\"00A10000000000AA\"}");
    Answer("saveNewRecord.php", "{\"auth\":1,\"RECORDID\":\"00C10000000000AA\"}");
    CRecord* imported = database.AddImportedRecord({"Bank", "v1", "v2"}, 0, {},
                                                   CUID::FromText(kGroup), 0, 0, 0, {});
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->GetID().ToText(), "00C10000000000AA");
    EXPECT_EQ(imported->GetTypeID().ToText(), "00A10000000000AA");
    // The record is sent with the type id from the first reply, so the type save must finish
    // before the record save.
    EXPECT_EQ(PartValue(LastPairs("saveNewRecord.php"), "TYPEUID"), "00A10000000000AA");
}

TEST_F(CDBWriterTest, AttachmentUploadRemoveAndCopy) {
    UseKey(kCompanyKey);
    const std::string key = "AbCdEfGh12345678";
    const std::filesystem::path file = s_directory / "one-byte.txt";
    const std::filesystem::path empty = s_directory / "empty.txt";
    // A one-byte file and an empty one; the attachment name is taken from the file name.
    std::ofstream(file, std::ios::binary) << "Z";
    std::ofstream(empty, std::ios::binary).close();
    auto record = SomeRecord();

    ASSERT_EQ(Writer().UploadAttachment(*record, file, key), 1);
    EXPECT_EQ(record->GetAttachmentName(), "one-byte.txt");
    EXPECT_EQ(record->GetAttachmentKey(), key);
    auto pairs = LastPairs("saveAttachment.php");
    EXPECT_EQ(Names(pairs),
              (std::vector<std::string>{"RECORDID", "ATTACHMENTNAME", "ENCRYPTIONKEY", "DATA"}));
    // For a one-byte file the DATA value is pinned at 50 characters.
    EXPECT_EQ(PartValue(pairs, "DATA").size(), 50u);
    EXPECT_EQ(OpenSent(kCompanyKey, PartValue(pairs, "ATTACHMENTNAME")), "one-byte.txt");
    EXPECT_EQ(OpenSent(kCompanyKey, PartValue(pairs, "ENCRYPTIONKEY")), key);

    // Nothing to send, a refusal and an unreadable reply leave the record as it was.
    const std::size_t sent = BodiesFor("saveAttachment.php").size();
    EXPECT_EQ(Writer().UploadAttachment(*record, empty, "OtherKey12345678"), 0);
    EXPECT_EQ(Writer().UploadAttachment(*record, s_directory / "missing", "OtherKey12345678"), 0);
    EXPECT_EQ(BodiesFor("saveAttachment.php").size(), sent);
    // Both a refusal and an unreadable reply return 0 and keep the first name and key; only the
    // unreadable one adds a notice, hence a single 4444.
    for (const char* reply : {"{\"auth\":0}", "no json"}) {
        SCOPED_TRACE(reply);
        Answer("saveAttachment.php", reply);
        EXPECT_EQ(Writer().UploadAttachment(*record, file, "OtherKey12345678"), 0);
        EXPECT_EQ(record->GetAttachmentName(), "one-byte.txt");
        EXPECT_EQ(record->GetAttachmentKey(), key);
    }
    EXPECT_EQ(m_notices, (std::vector<std::uint16_t>{4444}));

    // A refused removal keeps the attachment; an accepted one clears both name and key.
    Answer("removeAttachment.php", "{\"auth\":0}");
    EXPECT_EQ(Writer().RemoveAttachment(*record), 0);
    EXPECT_EQ(record->GetAttachmentName(), "one-byte.txt");
    Answer("removeAttachment.php", "{\"auth\":1}");
    EXPECT_EQ(Writer().RemoveAttachment(*record), 1);
    EXPECT_EQ(record->GetAttachmentName(), "");
    EXPECT_EQ(record->GetAttachmentKey(), "");
    EXPECT_TRUE(BodiesFor("removeAttachment.php").back().ends_with("&RECORDID=" + kRecordID));

    // Copy sends both ids plain even with a key set, source first.
    EXPECT_EQ(Writer().CopyAttachment(CUID::FromText(kRecordID), CUID::FromText(kGroup)), 1);
    EXPECT_EQ(LastPairs("copyAttachment.php"),
              (std::vector<std::pair<std::string, std::string>>{{"srcRECORDID", kRecordID},
                                                                {"destRECORDID", kGroup}}));
    // An empty reply returns 0 and adds a second notice.
    Answer("copyAttachment.php", "");
    EXPECT_EQ(Writer().CopyAttachment(CUID::FromText(kRecordID), CUID::FromText(kGroup)), 0);
    EXPECT_EQ(m_notices, (std::vector<std::uint16_t>{4444, 4444}));
}

TEST_F(CDBWriterTest, CustomIconIsSentInUpperHexUnencrypted) {
    UseKey(kCompanyKey);
    Answer("saveCustomIcon.php", "{\"auth\":1,\"ICONINDEX\":\"305\"}");
    std::uint16_t number = 0;
    // The explicit length keeps the NUL byte; the data is sent as "0x" plus upper-case hex, not
    // encrypted.
    EXPECT_EQ(Writer().SaveCustomIcon(std::string("\x89PN\x00\xff", 5), number), 1);
    EXPECT_EQ(number, 305);
    EXPECT_EQ(LastPairs("saveCustomIcon.php"),
              (std::vector<std::pair<std::string, std::string>>{{"DATA", "0x89504E00FF"}}));
    // An accepted reply without ICONINDEX returns 0, leaves number at 305 and posts a notice.
    Answer("saveCustomIcon.php", "{\"auth\":1}");
    EXPECT_EQ(Writer().SaveCustomIcon("x", number), 0);
    EXPECT_EQ(number, 305);
    EXPECT_EQ(m_notices, (std::vector<std::uint16_t>{4444}));
}

} // namespace
} // namespace cofferly
