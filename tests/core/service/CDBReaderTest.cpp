/*
 * Drives the reader's type, group, record, attachment, custom icon and smart list loads through a
 * faked service that answers each endpoint with a scripted JSON reply, then checks what lands in
 * the lists. Each test scripts replies with Answer before the load that requests them. The fixture
 * wires a backend onto the fixture's connector and hands it to a database object, so a full Load
 * and a direct reader call go through the same backend. UseKey must run before replies are built,
 * since it switches the fixture and backend to the same mode and returns the encoder those replies
 * need. Notices raised during a call are collected in m_notices for comparison.
 */
#include "core/service/CDBReader.h"

#include "core/crypto/AttachmentCipher.h"
#include "core/model/CCategoryList.h"
#include "core/model/CCustomIconRes.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CRecordList.h"
#include "core/model/CTypesList.h"
#include "core/service/CServiceVaultBackend.h"
#include "core/service/ServiceEndpoints.h"
#include "core/service/VaultServiceFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace cofferly {
namespace {

using test::SealForReply;

// Sixteen-character ID texts; kGroupZ and kGroupA are named so that their server order differs
// from their name order.
const std::string kTypeA = "00A1000000000001";
const std::string kTypeB = "00A1000000000002";
const std::string kGroupZ = "00B1000000000001";
const std::string kGroupA = "00B1000000000002";
const std::string kRecord1 = "00C1000000000001";
const std::string kRecord2 = "00C1000000000002";
const std::string kRecord3 = "00C1000000000003";

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The ten FIELDn members of a reply element.
std::string Fields(const std::array<std::string, 10>& values) {
    // Produces a leading comma before each member, so the result is appended straight after
    // another member of the same object.
    std::string json;
    for (std::size_t i = 0; i < values.size(); ++i)
        json += ",\"FIELD" + std::to_string(i + 1) + "\":" + Quoted(values[i]);
    return json;
}

// Each test gets its own backend and database, so vault mode and loaded lists never carry over
// between tests.
class CDBReaderTest : public test::VaultServiceFixture {
protected:
    void SetUp() override {
        VaultServiceFixture::SetUp();
        m_backend = std::make_shared<CServiceVaultBackend>(m_connector);
        // The process ID keeps the database name distinct between test processes that run at the
        // same time.
        m_database = std::make_unique<CDatabaseObj>(
            "cofferly-reader-test-" + std::to_string(::getpid()), std::chrono::milliseconds(2000));
        m_database->SetBackend(m_backend);
    }
    void TearDown() override {
        // The database is released before the backend and both before the base teardown, because
        // the backend was built on the fixture's connector.
        m_database.reset();
        m_backend.reset();
        VaultServiceFixture::TearDown();
    }

    // Switches the vault mode as a load does and returns the value encoder for replies.
    std::function<std::string(const std::string&)> UseKey(const std::string& key) {
        // Fixture and backend are switched together; replies sealed for one key would not read
        // back if only one side knew it.
        SetCompanyKey(key);
        m_backend->SetVaultKey(key);
        // An empty key means values travel as plain text, so the encoder hands each value back
        // unchanged.
        if (key.empty())
            return [](const std::string& value) { return value; };
        return [key](const std::string& value) { return SealForReply(key, value); };
    }

    // The reference stays valid only while m_backend lives, which is from SetUp to TearDown.
    CDBReader& Reader() { return m_backend->GetReader(); }

    std::shared_ptr<CServiceVaultBackend> m_backend;
    std::unique_ptr<CDatabaseObj> m_database;
};

TEST_F(CDBReaderTest, LoadsTypesGroupsAndRecordsInBothModes) {
    // The same replies are run once in plain mode and once sealed, so every check below must hold
    // in both.
    for (const std::string key : {"", "Company Key 7"}) {
        SCOPED_TRACE("company key '" + key + "'");
        const auto enc = UseKey(key);
        // Type B comes first and gives ICONID and MASKS as strings, while type A gives them as
        // numbers; both forms are expected to read.
        Answer("getAllType.php", "{\"auth\":1,\"typesAry\":[{\"UID\":\"" + kTypeB +
                                     "\",\"NAME\":" + Quoted(enc("Web Login")) +
                                     ",\"ICONID\":\"12\",\"MASKS\":\"4\"" +
                                     Fields({enc("Site"), enc("User"), enc(""), enc("Pwd"), enc(""),
                                             enc(""), enc(""), enc(""), enc(""), enc("")}) +
                                     "},{\"UID\":\"" + kTypeA + "\",\"NAME\":" +
                                     Quoted(enc("Bank")) + ",\"ICONID\":7,\"MASKS\":0" +
                                     Fields({enc(""), enc(""), enc(""), enc(""), enc(""), enc(""),
                                             enc(""), enc(""), enc(""), enc("")}) +
                                     "}]}");
        // userIdAry has three elements for two groups and subGroupAry only one, so pairing by
        // position leaves Alpha with no sub-groups and the third member list unmatched.
        Answer("getAllCategory.php",
               "{\"auth\":1,\"categoriesAry\":[{\"GROUPID\":\"" + kGroupZ +
                   "\",\"NAME\":" + Quoted(enc("Zeta")) +
                   ",\"RECORDPERMISSION\":\"3\",\"GROUPPERMISSIONPREVAILS\":\"1\"},"
                   "{\"GROUPID\":\"" +
                   kGroupA + "\",\"NAME\":" + Quoted(enc("Alpha")) +
                   ",\"RECORDPERMISSION\":0,\"GROUPPERMISSIONPREVAILS\":0}],"
                   "\"userIdAry\":[{\"USERID\":[\"U1\",\"U2\"]},{\"USERID\":[\"U3\"]},"
                   "{\"USERID\":[\"U9\"]}],"
                   "\"subGroupAry\":[{\"SUBGROUPID\":[\"" +
                   kGroupA + "\"]}]}");
        // Record 2 has only empty fields and a note, record 3 names a type that is not in
        // typesAry, and there are four fieldAry elements for three records.
        Answer("getAllRecords.php",
               "{\"auth\":1,\"recordsAry\":["
               "{\"RECORDID\":\"" +
                   kRecord1 + "\",\"TYPEUID\":\"" + kTypeB + "\",\"GROUPUID\":\"" + kGroupZ + "\"" +
                   Fields({enc("example.com"), enc("ann"), enc(""), enc("pw \xe9"), enc(""),
                           enc(""), enc(""), enc(""), enc(""), enc("2012-03-05 14:22:10")}) +
                   ",\"NOTE\":" + Quoted(enc("a note")) +
                   ",\"HASATTACHMENT\":\"1\",\"ATTACHMENTNAME\":" + Quoted(enc("scan.pdf")) +
                   ",\"ENCRYPTIONKEY\":" + Quoted(enc("KEYKEYKEYKEYKEY1")) +
                   ",\"HASCUSTOMFIELD\":\"0\",\"VIEWCOUNT\":\"-2\"},"
                   "{\"RECORDID\":\"" +
                   kRecord2 + "\",\"TYPEUID\":\"" + kTypeB + "\",\"GROUPUID\":\"" + kGroupA + "\"" +
                   Fields({enc(""), enc(""), enc(""), enc(""), enc(""), enc(""), enc(""), enc(""),
                           enc(""), enc("")}) +
                   ",\"NOTE\":" + Quoted(enc("only a note")) +
                   ",\"HASATTACHMENT\":0,\"HASCUSTOMFIELD\":0,\"VIEWCOUNT\":0},"
                   "{\"RECORDID\":\"" +
                   kRecord3 + "\",\"TYPEUID\":\"00FF00FF00FF00FF\",\"GROUPUID\":\"" + kGroupA +
                   "\"" +
                   Fields({enc("x"), enc(""), enc(""), enc(""), enc(""), enc(""), enc(""), enc(""),
                           enc(""), enc("not a date")}) +
                   ",\"NOTE\":" + Quoted(enc("")) + ",\"HASATTACHMENT\":\"false\"," +
                   "\"ATTACHMENTNAME\":" + Quoted(enc("ignored.txt")) +
                   ",\"HASCUSTOMFIELD\":\"true\",\"VIEWCOUNT\":\"5\"}],"
                   "\"fieldAry\":["
                   "{\"ICONID\":\"40\",\"MASKS\":\"1\"" +
                   Fields({enc("Address"), enc(""), enc(""), enc(""), enc(""), enc(""), enc(""),
                           enc(""), enc(""), enc("")}) +
                   "},{\"ICONID\":1,\"MASKS\":1" +
                   Fields({enc(""), enc(""), enc(""), enc(""), enc(""), enc(""), enc(""), enc(""),
                           enc(""), enc("")}) +
                   "},{\"ICONID\":\"9\",\"MASKS\":\"2\"" +
                   Fields({enc(""), enc("Title 2"), enc(""), enc(""), enc(""), enc(""), enc(""),
                           enc(""), enc(""), enc("")}) +
                   "},{\"ICONID\":\"99\",\"MASKS\":\"99\"" +
                   Fields({enc(""), enc(""), enc(""), enc(""), enc(""), enc(""), enc(""), enc(""),
                           enc(""), enc("")}) +
                   "}]}");

        // The extra fourth fieldAry element does not make the load fail.
        ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
        EXPECT_TRUE(m_notices.empty());
        // The master key read back is the same text passed to UseKey, including the empty one in
        // plain mode.
        EXPECT_EQ(m_database->GetMasterKey(), key);

        const CTypesList& types = m_database->GetTypes();
        ASSERT_EQ(types.GetCount(), 2u);
        // The list orders by name, so "Bank" (type A) sits at index 0 although the server sent it
        // second.
        EXPECT_EQ(types.GetIDAt(0).ToText(), kTypeA); // name order: Bank first
        const CTypeItem* login = types.FindType(CUID::FromText(kTypeB));
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(login->GetName(), "Web Login");
        EXPECT_EQ(login->GetIcon(), 12);
        EXPECT_EQ(login->GetMasks(), 4);
        // Field index 3 is the fourth FIELDn value, so indexes run from zero while FIELDn runs
        // from one.
        EXPECT_EQ(login->GetField(3), "Pwd");
        EXPECT_EQ(login->GetField(2), "");
        // An empty field title gives the default name for that index.
        EXPECT_EQ(login->GetFieldName(2), DefaultFieldName(2));

        // Member and sub-group lists follow the groups as the server sent them, not the list's
        // name order; the element without a group is ignored.
        const CCategoryList& groups = m_database->GetGroups();
        ASSERT_EQ(groups.GetCount(), 2u);
        const CCategoryItem* zeta = groups.FindGroup(CUID::FromText(kGroupZ));
        const CCategoryItem* alpha = groups.FindGroup(CUID::FromText(kGroupA));
        ASSERT_TRUE(zeta != nullptr && alpha != nullptr);
        // Sorted by name, Alpha is first even though Zeta came first in the reply.
        EXPECT_EQ(groups.GetIDAt(0), alpha->GetID());
        EXPECT_EQ(zeta->GetName(), "Zeta");
        EXPECT_EQ(zeta->GetMemberIDs(), (std::vector<std::string>{"U1", "U2"}));
        EXPECT_EQ(alpha->GetMemberIDs(), (std::vector<std::string>{"U3"}));
        EXPECT_EQ(zeta->GetSubGroupIDs(), (std::vector<std::string>{kGroupA}));
        EXPECT_TRUE(alpha->GetSubGroupIDs().empty());
        // RECORDPERMISSION "3" arrives as a string and reads as the number 3;
        // GROUPPERMISSIONPREVAILS "1" and 0 read as true and false.
        EXPECT_EQ(zeta->GetRecordPermission(), 3);
        EXPECT_TRUE(zeta->GetGroupPermissionPrevails());
        EXPECT_FALSE(alpha->GetGroupPermissionPrevails());

        // The record without values is dropped; its fieldAry element changes nothing.
        const CRecordList& records = m_database->GetRecords();
        // Three records were sent; the one with only a note and empty fields is left out.
        ASSERT_EQ(records.GetCount(), 2u);
        const CRecord* first = records.FindRecordByID(CUID::FromText(kRecord1));
        const CRecord* third = records.FindRecordByID(CUID::FromText(kRecord3));
        ASSERT_TRUE(first != nullptr && third != nullptr);
        EXPECT_EQ(first->GetTypeID().ToText(), kTypeB);
        EXPECT_EQ(first->GetGroupID().ToText(), kGroupZ);
        EXPECT_EQ(first->GetField(0), "example.com");
        // The non-ASCII byte survives both the plain and the sealed path unchanged.
        EXPECT_EQ(first->GetField(3), "pw \xe9");
        // A tenth field in server form "2012-03-05 14:22:10" is shown as "March 05, 2012", with
        // the time dropped.
        EXPECT_EQ(first->GetField(9), "March 05, 2012");
        EXPECT_EQ(first->GetNote(), "a note");
        EXPECT_EQ(first->GetAttachmentName(), "scan.pdf");
        EXPECT_EQ(first->GetAttachmentKey(), "KEYKEYKEYKEYKEY1");
        // VIEWCOUNT "-2" is held as an unsigned 32-bit count, so it wraps to 0xFFFFFFFE.
        EXPECT_EQ(first->GetViewCount(), 0xFFFFFFFEu);
        // Record 1 takes icon 40 and masks 1 from the first fieldAry element, the one at its
        // position in recordsAry.
        EXPECT_EQ(first->GetIcon(), 40);
        EXPECT_EQ(first->GetMasks(), 1);
        EXPECT_EQ(first->GetCustomTitle(0), "Address");

        // An unknown type leaves the null type; fieldAry then sets icon and masks.
        EXPECT_TRUE(third->GetTypeID().IsNull());
        // Record 3 is third in recordsAry, so it takes the third fieldAry element (icon 9, masks
        // 2), not the second, which belonged to the dropped record.
        EXPECT_EQ(third->GetIcon(), 9);
        EXPECT_EQ(third->GetMasks(), 2);
        EXPECT_EQ(third->GetCustomTitle(1), "Title 2");
        // HASATTACHMENT "false" means the ATTACHMENTNAME that was sent is not kept.
        EXPECT_EQ(third->GetAttachmentName(), "");
        // HASCUSTOMFIELD given as the text "true" counts as set.
        EXPECT_TRUE(third->HasCustomFields());
        // A field 10 that is no server date is kept as it came.
        EXPECT_EQ(third->GetField(9), "not a date");
    }
}

// Two records share one ID; each still gets the customisation at its own position, so pairing
// cannot be done by record ID.
TEST_F(CDBReaderTest, CustomisationsFollowTheRecordsAsReceivedEvenWithARepeatedId) {
    UseKey("");
    const std::string record = "{\"RECORDID\":\"" + kRecord1 + "\",\"TYPEUID\":\"" + kTypeB +
                               "\",\"GROUPUID\":\"" + kGroupA + "\"" +
                               Fields({"x", "", "", "", "", "", "", "", "", ""}) +
                               ",\"NOTE\":\"\",\"HASATTACHMENT\":0,\"HASCUSTOMFIELD\":1,"
                               "\"VIEWCOUNT\":0}";
    // Builds a fieldAry element that differs only in its icon, so the icon shows which element a
    // record got.
    const auto custom = [](int icon) {
        return "{\"ICONID\":" + std::to_string(icon) + ",\"MASKS\":0" +
               Fields({"", "", "", "", "", "", "", "", "", ""}) + "}";
    };
    Answer("getAllRecords.php", "{\"auth\":1,\"recordsAry\":[" + record + "," + record +
                                    "],\"fieldAry\":[" + custom(11) + "," + custom(12) + "]}");
    CTypesList types;
    CRecordList records;
    // The types list stays empty, so neither record has a known type; they are still kept.
    Reader().LoadRecords(records, types);
    ASSERT_EQ(records.GetCount(), 2u);
    std::vector<int> icons;
    for (const CRecord* loaded : records)
        icons.push_back(loaded->GetIcon());
    // Icons 11 and 12 in list order show the first record got the first element and the second the
    // second.
    EXPECT_EQ(icons, (std::vector<int>{11, 12}));
}

// Values sealed under a key other than the vault key do not stop the load; the type is still
// added.
TEST_F(CDBReaderTest, ValuesUnderAnotherKeyReadAsEmptyAndLoadingGoesOn) {
    UseKey("right key");
    // Only the name is sealed under the wrong key; field 10 is a plain text that is too short for
    // a cipher block.
    Answer("getAllType.php", "{\"auth\":1,\"typesAry\":[{\"UID\":\"" + kTypeA +
                                 "\",\"NAME\":" + Quoted(SealForReply("wrong key", "Bank")) +
                                 ",\"ICONID\":7,\"MASKS\":0" +
                                 Fields({"", "", "", "", "", "", "", "", "", "QUJD"}) + "}]}");
    CTypesList types;
    Reader().LoadTypes(types);
    ASSERT_EQ(types.GetCount(), 1u);
    const CTypeItem* type = types.FindType(CUID::FromText(kTypeA));
    ASSERT_NE(type, nullptr);
    // Only checks that the wrong-key value does not come back as the plain text.
    EXPECT_NE(type->GetName(), "Bank");
    EXPECT_EQ(type->GetField(9), ""); // three bytes are no cipher block
}

// Each case breaks one reply; Load must stop with kServiceError, raise exactly one notice, and
// keep the types read before the break.
TEST_F(CDBReaderTest, AMissingMemberIsAServiceError) {
    const std::string type = "{\"UID\":\"" + kTypeA + "\",\"NAME\":\"Bank\",\"ICONID\":7," +
                             "\"MASKS\":0" + Fields({"", "", "", "", "", "", "", "", "", ""}) + "}";
    const std::string record =
        "{\"RECORDID\":\"" + kRecord1 + "\",\"TYPEUID\":\"" + kTypeA + "\",\"GROUPUID\":\"" +
        kGroupA + "\"" + Fields({"v", "", "", "", "", "", "", "", "", ""}) +
        ",\"NOTE\":\"\",\"HASATTACHMENT\":\"1\",\"HASCUSTOMFIELD\":0," + "\"VIEWCOUNT\":0}";
    // plainRecord turns off the attachment flag, so the MASKS case can get past the records and
    // fail only at fieldAry.
    const std::string withAttachment = "\"HASATTACHMENT\":\"1\"";
    std::string plainRecord = record;
    plainRecord.replace(plainRecord.find(withAttachment), withAttachment.size(),
                        "\"HASATTACHMENT\":\"0\"");
    struct Case {
        const char* what;
        std::string types;
        std::string groups;
        std::string records;
        // The number of types expected to remain after the failed load.
        std::size_t typesLoaded;
    };
    const std::string goodTypes = "{\"auth\":1,\"typesAry\":[" + type + "]}";
    const std::string goodGroups =
        "{\"auth\":1,\"categoriesAry\":[],\"userIdAry\":[],\"subGroupAry\":[]}";
    // Breaks in the types reply leave no types; later breaks, and the second, incomplete type
    // element, leave the first type in place.
    const Case cases[] = {
        {"no auth", "{\"typesAry\":[]}", goodGroups, "", 0},
        {"not JSON", "Warning: database down", goodGroups, "", 0},
        {"no typesAry", "{\"auth\":1}", goodGroups, "", 0},
        {"type without ICONID",
         "{\"auth\":1,\"typesAry\":[" + type + ",{\"UID\":\"" + kTypeB + "\",\"NAME\":\"X\"}]}",
         goodGroups, "", 1},
        {"no subGroupAry", goodTypes, "{\"auth\":1,\"categoriesAry\":[],\"userIdAry\":[]}", "", 1},
        {"attachment without its name", goodTypes, goodGroups,
         "{\"auth\":1,\"recordsAry\":[" + record + "],\"fieldAry\":[]}", 1},
        {"no fieldAry", goodTypes, goodGroups, "{\"auth\":1,\"recordsAry\":[]}", 1},
        {"MASKS not a number", goodTypes, goodGroups,
         "{\"auth\":1,\"recordsAry\":[" + plainRecord +
             "],\"fieldAry\":[{\"ICONID\":1,\"MASKS\":\"x\"}]}",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Notices are cleared per case, so each case must raise its own single notice.
        m_notices.clear();
        Answer("getAllType.php", c.types);
        Answer("getAllCategory.php", c.groups);
        Answer("getAllRecords.php", c.records);
        EXPECT_EQ(m_database->Load(), CDatabaseObj::kServiceError);
        EXPECT_EQ(m_notices, (std::vector<std::uint16_t>{4444}));
        // A non-zero count shows that types already read are not rolled back when a later reply
        // fails.
        EXPECT_EQ(m_database->GetTypes().GetCount(), c.typesLoaded);
    }
}

// Large replies are decoded in slices on several threads; the list must still come out as if
// read one element at a time, and a bad element late in the reply must still stop the load
// there.
class CDBReaderLargeReplyTest : public CDBReaderTest {
protected:
    // More elements than one thread decodes alone.
    static constexpr std::size_t kCount = 12017;

    // Builds a 16-character ID from the prefix and i in twelve hex digits, e.g. i = 255 gives
    // "00C10000000000FF"; the buffer holds the sixteen characters plus the terminator.
    static std::string RecordID(std::size_t i) {
        char text[17];
        std::snprintf(text, sizeof text, "00C1%012zX", i);
        return text;
    }
    // Every seventh record has no value and is dropped.
    static bool IsEmpty(std::size_t i) { return i % 7 == 3; }

    // The records reply with element badRecord's view count, or customisation badCustom's
    // masks, not a number.
    std::string Reply(std::size_t badRecord, std::size_t badCustom) {
        // Sealing every FIELD1 value and title makes each element go through decryption as well as
        // parsing.
        const auto seal = UseKey("Company Key 7");
        std::string records;
        std::string customs;
        for (std::size_t i = 0; i < kCount; ++i) {
            const std::string value = IsEmpty(i) ? "" : "value " + std::to_string(i);
            // Every record refers to type A, which LoadTypes adds with icon 7; only VIEWCOUNT of
            // badRecord is made a non-number.
            records += (i == 0 ? "" : ",") + std::string("{\"RECORDID\":\"") + RecordID(i) +
                       "\",\"TYPEUID\":\"" + kTypeA + "\",\"GROUPUID\":\"" + kGroupA + "\"" +
                       Fields({seal(value), "", "", "", "", "", "", "", "", ""}) +
                       ",\"NOTE\":\"\",\"HASATTACHMENT\":\"0\",\"HASCUSTOMFIELD\":\"1\"," +
                       "\"VIEWCOUNT\":" + (i == badRecord ? "\"x\"" : "\"5\"") + "}";
            // One customisation is written for every record index, dropped ones included, with
            // icon i % 1000 and a title holding i, so a wrong pairing shows up as a wrong icon or
            // title.
            customs +=
                (i == 0 ? "" : ",") + std::string("{\"ICONID\":\"") + std::to_string(i % 1000) +
                "\",\"MASKS\":" + (i == badCustom ? "\"x\"" : "\"0\"") +
                Fields({seal("title " + std::to_string(i)), "", "", "", "", "", "", "", "", ""}) +
                "}";
        }
        // Passing kCount for an index makes nothing bad, since no element has that index.
        return "{\"auth\":1,\"recordsAry\":[" + records + "],\"fieldAry\":[" + customs + "]}";
    }

    // Checks the loaded records are those before end that have a value, in order, each with
    // the customisation received in its position when that position is before customisedEnd.
    static void ExpectRecords(const CRecordList& records, std::size_t end,
                              std::size_t customisedEnd) {
        // i walks the indexes the reply used, while the loop walks the loaded records, so each
        // record is matched to the index it should have come from.
        std::size_t i = 0;
        std::size_t mismatches = 0;
        for (const CRecord* record : records) {
            // Dropped indexes (i % 7 == 3, e.g. 3, 10, 17) are skipped before a loaded record is
            // matched.
            while (i < end && IsEmpty(i))
                ++i;
            // A loaded record at or past end means the load kept going beyond where it should have
            // stopped.
            ASSERT_LT(i, end);
            const bool customised = i < customisedEnd;
            // Uncustomised records are expected to keep type A's icon 7 and an empty title;
            // mismatches are only counted, so one bad run reports once instead of per record.
            if (!(record->GetID() == CUID::FromText(RecordID(i))) ||
                record->GetField(0) != "value " + std::to_string(i) ||
                std::size_t{record->GetIcon()} != (customised ? i % 1000 : 7) ||
                record->GetCustomTitle(0) != (customised ? "title " + std::to_string(i) : ""))
                ++mismatches;
            ++i;
        }
        // After the last loaded record, only dropped indexes may remain before end; any other
        // index means a record went missing.
        while (i < end && IsEmpty(i))
            ++i;
        EXPECT_EQ(i, end);
        EXPECT_EQ(mismatches, 0u);
    }

    // Type A with icon 7 gives records that have no customisation a known icon to fall back on.
    void LoadTypes(CTypesList& types) {
        Answer("getAllType.php", "{\"auth\":1,\"typesAry\":[{\"UID\":\"" + kTypeA +
                                     "\",\"NAME\":\"\",\"ICONID\":7,\"MASKS\":0" +
                                     Fields({"", "", "", "", "", "", "", "", "", ""}) + "}]}");
        Reader().LoadTypes(types);
    }
};

// No element is bad, so all non-dropped records load in order and every one is customised.
TEST_F(CDBReaderLargeReplyTest, KeepsOrderDroppedRecordsAndCustomisationPairing) {
    // Answer is called after Reply, since Reply switches the vault key that the reply is sealed
    // with.
    Answer("getAllRecords.php", Reply(kCount, kCount));
    CTypesList types;
    LoadTypes(types);
    CRecordList records;
    Reader().LoadRecords(records, types);
    ExpectRecords(records, kCount, kCount);
}

TEST_F(CDBReaderLargeReplyTest, ABadElementLateInTheReplyStopsTheLoadThere) {
    // Twenty elements before the end lies in the last slice, well past what one thread decodes
    // alone.
    const std::size_t late = kCount - 20;
    struct Case {
        const char* what;
        std::size_t badRecord;
        std::size_t badCustom;
        std::size_t recordsEnd;
        std::size_t customisedEnd;
    };
    // A bad record stops before any customisation is applied (customisedEnd 0); a bad
    // customisation keeps every record but customises only those before it.
    const Case cases[] = {
        {"record", late, kCount, late, 0},
        {"customisation", kCount, late, kCount, late},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answer("getAllRecords.php", Reply(c.badRecord, c.badCustom));
        CTypesList types;
        LoadTypes(types);
        CRecordList records;
        // The failing element surfaces as a TreeError thrown from LoadRecords rather than as a
        // return value.
        EXPECT_THROW(Reader().LoadRecords(records, types), TreeError);
        // The records list keeps what was read before the bad element, so its contents are checked
        // after the throw.
        ExpectRecords(records, c.recordsEnd, c.customisedEnd);
    }
}

TEST_F(CDBReaderTest, AttachmentIsDecryptedIntoTheFile) {
    const std::string key = "AbCdEfGh12345678";
    const std::string contents = "hello attachment";
    // Sixteen bytes of contents seal to 24, which the assertion below relies on for the padding
    // check.
    const std::vector<unsigned char> sealed = EncryptAttachment(
        key, std::span(reinterpret_cast<const unsigned char*>(contents.data()), contents.size()));
    ASSERT_EQ(sealed.size(), 24u);
    CRecord record;
    record.SetID(CUID::FromText(kRecord1));
    record.SetAttachmentKey(key);
    const std::filesystem::path target = s_directory / "download.bin";
    // Removing the file first means the check below reads only what this download wrote.
    std::filesystem::remove(target);

    // The sealed bytes travel as base64 in the DATA member.
    Answer("getAttachment.php", "{\"auth\":1,\"DATA\":\"" +
                                    test::EncodeBase64(std::string(sealed.begin(), sealed.end())) +
                                    "\"}");
    ASSERT_EQ(Reader().DownloadAttachment(record, target), 1);
    std::ifstream in(target, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, contents + std::string(8, '\0')); // the padding stays
    // RECORDID is the last parameter of the request body, so everything from "&RECORDID=" on must
    // be exactly the record's ID.
    EXPECT_EQ(BodiesFor("getAttachment.php")
                  .back()
                  .substr(BodiesFor("getAttachment.php").back().find("&RECORDID=")),
              "&RECORDID=" + kRecord1);

    // Damaged contents, a refusal and an unreadable reply write nothing; only the last is a
    // service error.
    struct Case {
        std::string reply;
        std::vector<std::uint16_t> notices;
    };
    // A short DATA, an auth code other than 1, and a reply without DATA; only the last raises the
    // notice.
    const Case cases[] = {
        {"{\"auth\":1,\"DATA\":\"QUJD\"}", {}},
        {"{\"auth\":7}", {}},
        {"{\"auth\":1}", {4444}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        m_notices.clear();
        std::filesystem::remove(target);
        Answer("getAttachment.php", c.reply);
        // A return of 0 with no file means a failed download leaves no partly written target.
        EXPECT_EQ(Reader().DownloadAttachment(record, target), 0);
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_EQ(m_notices, c.notices);
    }
}

TEST_F(CDBReaderTest, CustomIconsKeepTheirNumbersAndUnloadableOnesStay) {
    // The decoder is set on the class, so it applies to every icon list; this one accepts only
    // bytes that start with "PNG".
    CCustomIconRes::SetDecoder([](std::string_view bytes) -> std::unique_ptr<CPicture> {
        if (bytes.rfind("PNG", 0) != 0)
            return nullptr;
        return std::make_unique<CPicture>();
    });
    Answer("getCustomIcon.php",
           "{\"auth\":1,\"customIconAry\":[{\"ICONINDEX\":\"301\",\"DATA\":\"" +
               test::EncodeBase64("PNG-data") + "\"},{\"ICONINDEX\":302,\"DATA\":\"" +
               test::EncodeBase64("junk") + "\"}]}");
    CCustomIconResList icons;
    // The call returns true even though one icon's bytes do not decode.
    EXPECT_TRUE(Reader().LoadCustomIcons(icons));
    ASSERT_EQ(icons.GetCount(), 2u);
    EXPECT_EQ(icons.GetAt(0)->GetIconNumber(), 301);
    EXPECT_EQ(icons.GetAt(0)->GetBytes(), "PNG-data");
    // The undecodable icon is kept in the list, but reports icon number 0 instead of its sent 302.
    EXPECT_EQ(icons.GetAt(1)->GetIconNumber(), 0);
    EXPECT_TRUE(m_notices.empty());

    // An element without ICONINDEX makes the call fail with a notice.
    Answer("getCustomIcon.php", "{\"auth\":1,\"customIconAry\":[{\"DATA\":\"\"}]}");
    EXPECT_FALSE(Reader().LoadCustomIcons(icons));
    EXPECT_EQ(m_notices, (std::vector<std::uint16_t>{4444}));
    // Clearing the shared decoder keeps this test's rule from reaching later tests.
    CCustomIconRes::SetDecoder(nullptr);
}

TEST_F(CDBReaderTest, SmartListsAndViewCount) {
    const std::array<const char*, 4> endpoints = {"getRecentlyAdded.php", "getRecentlyModified.php",
                                                  "getRecentlyViewed.php", "getMostViewed.php"};
    // Kinds 0 to 3 each use their own endpoint, listed in the same order in endpoints.
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        // An empty ID and "bad" sit between two valid IDs; they are skipped and the valid ones
        // keep their order.
        Answer(endpoints[static_cast<std::size_t>(kind)], "{\"auth\":1,\"recordIdAry\":[\"" +
                                                              kRecord2 + "\",\"\",\"bad\",\"" +
                                                              kRecord1 + "\"]}");
        std::vector<CUID> ids;
        Reader().GetSmartList(kind, ids);
        EXPECT_EQ(ids, (std::vector<CUID>{CUID::FromText(kRecord2), CUID::FromText(kRecord1)}));
        EXPECT_EQ(BodiesFor(endpoints[static_cast<std::size_t>(kind)]).size(), 1u);
    }
    const std::size_t before = Requests().size();
    std::vector<CUID> ids;
    // Kind 4 has no endpoint; it sends no request and leaves the list empty.
    Reader().GetSmartList(4, ids);
    Reader().RecordViewed(kSmartMostViewed, CUID::FromText(kRecord1));
    // Neither the unknown kind nor a view in the most-viewed list made any request.
    EXPECT_EQ(Requests().size(), before);
    EXPECT_TRUE(ids.empty());

    // A view in the recently viewed list posts updateViewCount with the record's ID as the last
    // parameter.
    Reader().RecordViewed(kSmartRecentlyViewed, CUID::FromText(kRecord1));
    const std::vector<std::string> bodies = BodiesFor("updateViewCount.php");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_TRUE(bodies[0].ends_with("&RECORDID=" + kRecord1));

    // A reply without recordIdAry makes GetSmartList throw TreeError.
    Answer("getMostViewed.php", "{\"auth\":1}");
    EXPECT_THROW(Reader().GetSmartList(kSmartMostViewed, ids), TreeError);
}

} // namespace
} // namespace cofferly
