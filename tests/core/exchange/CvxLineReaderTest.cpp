/*
 * Checks the cvx line reader against stored fixture files and against small inline texts for edge
 * cases. There is one fixture per format version, plus a protected file and a cut-off file. The
 * fixture test first checks detection, the protected flag and, when a password is given, the key.
 * It then reads all lines with the shared test helper and compares every part through ExpectLines.
 * The other tests call ReadCvxLine directly: it takes the text, a start position, the kind and an
 * optional key, fills one ExchangeLine and returns the position to continue from.
 */
#include "core/exchange/CvxLineReader.h"

#include "ExchangeTestUtil.h"
#include "core/exchange/CBlowfish.h"
#include "core/exchange/CvxHeader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cofferly {
namespace {

using exchange_test::Fields;

// Expected content of one read line. leadingTitles and attachment may be given short, since
// ExpectLines pads them with empty strings, so {} stands for no titles or no attachment.
struct ExpectedLine {
    bool isType;
    std::uint32_t icon;
    std::uint16_t masks;
    std::vector<std::string> values;
    std::vector<std::string> leadingTitles;
    std::string group;
    std::vector<std::string> attachment; // name, key, id
};

// Builds the values of a type line: the type name first, then the field names, padded with empty
// strings to 1 + kFieldCount. For example {"Bank", "Account", "PIN"} gives those three followed by
// empty entries up to that size.
std::vector<std::string> TypeValues(std::initializer_list<const char*> names) {
    std::vector<std::string> values(names.begin(), names.end());
    values.resize(1 + ExchangeLine::kFieldCount);
    return values;
}

void ExpectLines(const std::vector<ExchangeLine>& lines, const std::vector<ExpectedLine>& expected,
                 const std::string& file) {
    // ASSERT, so that a count mismatch ends the check before the loop indexes past either vector.
    ASSERT_EQ(lines.size(), expected.size()) << file;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(file + " line " + std::to_string(i));
        const auto& got = lines[i];
        const auto& want = expected[i];
        EXPECT_EQ(got.isType, want.isType);
        EXPECT_EQ(got.icon, want.icon);
        EXPECT_EQ(got.masks, want.masks);
        EXPECT_EQ(got.values, want.values);
        // The expectation lists only the leading titles and the rest must come back empty, so the
        // list is padded to kFieldCount, or cut to it if longer.
        std::vector<std::string> titles(want.leadingTitles);
        titles.resize(ExchangeLine::kFieldCount);
        EXPECT_EQ(got.titles, titles);
        EXPECT_EQ(got.groupName, want.group);
        // Padding to three makes a missing or short attachment expectation mean an empty name, key
        // and id.
        std::vector<std::string> attachment(want.attachment);
        attachment.resize(3);
        EXPECT_EQ(got.attachmentName, attachment[0]);
        EXPECT_EQ(got.attachmentKey, attachment[1]);
        EXPECT_EQ(got.attachmentID, attachment[2]);
    }
}

// One fixture file, with the kind that detection must report and the lines it must read to, in
// order.
struct FixtureCase {
    const char* file;
    ExchangeKind kind;
    const char* password; // null for a plain file
    std::vector<ExpectedLine> lines;
};

// Titles expected on a record that sits under the Unfiled type, one per field, the last being the
// date field.
const std::vector<std::string> kDefaultTitles = {"Field 1", "Field 2", "Field 3", "Field 4",
                                                 "Field 5", "Field 6", "Field 7", "Field 8",
                                                 "Field 9", "Date Mod"};

TEST(CvxLineReaderTest, ReadsEveryVersionFromItsFixture) {
    // The v2 record shows the note's CR LF and titles taken from its type. v3 shows the Unfiled
    // type line with icon 31 and a quoted value with doubled quotes. v4 adds attachment name, key
    // and id. The protected file has a custom third title "Host" and a group name with a comma and
    // quotes.
    const FixtureCase cases[] = {
        {"cvx_v1.cvx",
         ExchangeKind::CvxV1,
         nullptr,
         {
             {true, 12, 0, TypeValues({"Web Login", "Site", "User", "Password"}), {}, "", {}},
             {false, 12, 0, Fields({"example.com", "alice", "pa55"}, "Old note"), {}, "", {}},
             // Six fields, four empty ones, the seventh value as note; the eighth is ignored.
             {false,
              0,
              0,
              Fields({"one", "two", "three", "four", "five", "six"}, "the note"),
              {},
              "",
              {}},
             {false, 5, 0, Fields({"short"}, ""), {}, "", {}},
         }},
        {"cvx_v2.cvx",
         ExchangeKind::CvxV2,
         nullptr,
         {
             {true, 7, 6, TypeValues({"Bank", "Account", "PIN"}), {}, "", {}},
             {false,
              7,
              6,
              Fields({"12345", "9876"}, "Line one\r\nLine two"),
              {"Account", "PIN"},
              "Finance",
              {}},
         }},
        {"cvx_v3.cvx",
         ExchangeKind::CvxV3,
         nullptr,
         {
             {true, 31, 0, TypeValues({"Unfiled"}), {}, "", {}},
             {false,
              31,
              0,
              Fields({"plain", "", "", "", "", "", "", "", "", "December 01, 2025"}, ""),
              kDefaultTitles,
              "Unfiled",
              {}},
             {true,
              3,
              2,
              TypeValues(
                  {"Email", "Address", "Password", "Server", "", "", "", "", "", "", "Date Mod"}),
              {},
              "",
              {}},
             {false,
              3,
              2,
              Fields({"a@b.c, d@e.f", "say \"hi\"", "mail.example.com", "", "", "", "", "", "",
                      "March 05, 2026"},
                     "Note line 1\r\nNote line 2"),
              {"Address", "Password", "Server", "", "", "", "", "", "", "Date Mod"},
              "Team",
              {}},
         }},
        {"cvx_v4.cvx",
         ExchangeKind::CvxV4,
         nullptr,
         {
             {true, 9, 4, TypeValues({"Server", "Host", "User", "Password"}), {}, "", {}},
             {false,
              9,
              4,
              Fields({"db01", "root", "toor", "", "", "", "", "", "", "January 15, 2026"},
                     "Rotate monthly"),
              {"Host", "User", "Password", "", "", "", "", "", "", "Date Mod"},
              "Ops",
              {"backup.key", "Kx9-attach", "0A1B2C3D4E5F6071"}},
             {false,
              9,
              0,
              Fields({"db02", "admin"}, ""),
              {"Host", "User", "Password", "", "", "", "", "", "", "Date Mod"},
              "Ops",
              {}},
         }},
        {"cvx_v4_protected.cvx",
         ExchangeKind::CvxV4,
         "Ferry-41",
         {
             {true, 3, 2, TypeValues({"Email", "Address", "Password", "Server"}), {}, "", {}},
             {false,
              3,
              2,
              Fields({"a@b.c, d@e.f", "s\"cret", "", "", "", "", "", "", "", "March 05, 2026"},
                     "Line 1\r\nLine 2"),
              {"Address", "Password", "Host"},
              "Team, \"A\"",
              {"cert.pem", "Kx9", "0A1B2C3D4E5F6071"}},
             {true, 31, 0, TypeValues({"Unfiled"}), {}, "", {}},
             {false, 31, 0, Fields({"no type"}, ""), kDefaultTitles, "Unfiled", {}},
         }},
        // Cut off mid-line: a record that ends after its fields has no masks, titles, group or
        // note, and an unclosed quote runs to the end of the text.
        {"cvx_truncated.cvx",
         ExchangeKind::CvxV3,
         nullptr,
         {
             {true, 3, 2, TypeValues({"Email", "Address", "Password"}), {}, "", {}},
             {false, 3, 0, Fields({"first@x.y", "secret"}, ""), {}, "", {}},
             {false, 3, 0, Fields({"cut in the mid"}, ""), {}, "", {}},
         }},
    };
    for (const auto& c : cases) {
        // ASSERT stops the whole test when a fixture cannot be read, since every later check would
        // fail for the same reason.
        const std::string text = exchange_test::ReadFixture(c.file);
        ASSERT_FALSE(text.empty()) << c.file;
        EXPECT_EQ(DetectExchangeKind(text), c.kind) << c.file;
        // A file counts as protected exactly when its case carries a password.
        EXPECT_EQ(IsProtectedExchangeFile(text), c.password != nullptr) << c.file;
        std::unique_ptr<CBlowfish> key;
        if (c.password != nullptr) {
            key = std::make_unique<CBlowfish>(c.password);
            // The key must pass the file's password test before its lines are read with it.
            EXPECT_TRUE(TestExchangePassword(text, *key)) << c.file;
        }
        // key.get() is null for plain files, so the same call reads both forms.
        ExpectLines(exchange_test::ReadAllLines(text, c.kind, key.get()), c.lines, c.file);
    }
}

TEST(CvxLineReaderTest, ExtraValuesNeverStartALine) {
    // The note is followed by values the layout does not know, one of them quoted across a
    // line break that looks like a record line of its own.
    const std::string text = "Cofferly cvx File -v3.0\r\nF\r\n"
                             "F,1,a,,,,,,,,,,0,,,,,,,,,,,G,note,extra,\"x\r\nF,2,phantom\",y\r\n"
                             "F,3,b\r\n";
    // The record is laid out as flag, icon, the fields, masks, the titles, group and note. So "G"
    // is the group and "note" the note, and "extra" and the quoted run after it are dropped up to
    // the real line end.
    const auto lines = exchange_test::ReadAllLines(text, ExchangeKind::CvxV3);
    // Two, not three: the quoted "F,2,phantom" stays inside a skipped value.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].values, Fields({"a"}, "note"));
    EXPECT_EQ(lines[0].groupName, "G");
    // Icon 3 shows that the second record is the real "F,3,b" line.
    EXPECT_EQ(lines[1].icon, 3u);
    EXPECT_EQ(lines[1].values, Fields({"b"}, ""));
}

TEST(CvxLineReaderTest, ALineReadIntoKeepsNothingOfTheLineBefore) {
    // Type and record lines fill different values (v1.0: type name and six names; six values
    // and the note), so each must clear what the other left. Compared with reading every line
    // into a fresh object.
    const std::string text = "Cofferly cvx File -v1.0\r\nF\r\n"
                             "T,1,Type,n1,n2,n3,n4,n5,n6\r\n"
                             "F,2,a,b,c,d,e,f,note one\r\n"
                             "T,3,Next,m1\r\n"
                             "F,4,x\r\n"
                             "F,5,y,,,,,,note two\r\n";
    // One object is reused across all reads, while fresh is rebuilt on each pass.
    ExchangeLine reused;
    std::size_t reusedPos = 0;
    std::size_t freshPos = 0;
    // Six reads for five lines, so the last read runs past the end of the text.
    for (int line = 0; line < 6; ++line) {
        SCOPED_TRACE(line);
        ExchangeLine fresh;
        freshPos = ReadCvxLine(text, freshPos, ExchangeKind::CvxV1, nullptr, fresh);
        reusedPos = ReadCvxLine(text, reusedPos, ExchangeKind::CvxV1, nullptr, reused);
        // Both reads must stop at the same place, so reuse never changes how far a line reaches.
        EXPECT_EQ(reusedPos, freshPos);
        EXPECT_EQ(reused.values, fresh.values);
        EXPECT_EQ(reused.isType, fresh.isType);
        EXPECT_EQ(reused.icon, fresh.icon);
        EXPECT_EQ(reused.titles, fresh.titles);
    }
    // The sixth read found no line and left the reused object with no values, not with those of
    // the last record.
    EXPECT_TRUE(reused.values.empty());
}

TEST(CvxLineReaderTest, NothingToReadGivesNoValues) {
    // Empty text, a header alone, a header followed by blank lines, and a header without a line
    // end: none of them holds a record.
    const std::string texts[] = {"", "Cofferly cvx File -v3.0\r\nF\r\n",
                                 "Cofferly cvx File -v3.0\r\nF\r\n\r\n  \r\n\r\n",
                                 "Cofferly cvx File -v3.0"};
    for (const auto& text : texts) {
        ExchangeLine line;
        // A stale value shows that the reader clears values when it finds nothing.
        line.values = {"stale"};
        const std::size_t pos = ReadCvxLine(text, 0, ExchangeKind::CvxV3, nullptr, line);
        EXPECT_TRUE(line.values.empty()) << text;
        // pos ends at the text's size, so a read loop stops instead of repeating.
        EXPECT_EQ(pos, text.size()) << text;
    }
    const std::string records = "Cofferly cvx File -v3.0\r\nF\r\nF,1,a\r\n";
    // Kinds this reader does not handle give no values, even though the text holds a record line.
    for (const auto kind : {ExchangeKind::Csv, ExchangeKind::UserList, ExchangeKind::CvxFuture}) {
        ExchangeLine line;
        ReadCvxLine(records, 0, kind, nullptr, line);
        EXPECT_TRUE(line.values.empty());
    }
}

// Protected values are upper hex, with no commas, quotes or line breaks, so line ends are found
// even with no key.
TEST(CvxLineReaderTest, ProtectedFileReadWithoutItsKeyStillStopsAtLineEnds) {
    const std::string text = exchange_test::ReadFixture("cvx_v4_protected.cvx");
    const auto lines = exchange_test::ReadAllLines(text, ExchangeKind::CvxV4, nullptr);
    ASSERT_EQ(lines.size(), 4u);
    // A key from a password that differs only in case still gives four lines, so splitting does
    // not depend on decryption.
    const CBlowfish wrong("ferry-41");
    EXPECT_EQ(exchange_test::ReadAllLines(text, ExchangeKind::CvxV4, &wrong).size(), 4u);
}

} // namespace
} // namespace cofferly
