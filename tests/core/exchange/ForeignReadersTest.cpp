#include "core/exchange/CryptInfoReader.h"
#include "core/exchange/EWalletReader.h"
#include "core/exchange/ForeignReaderCommon.h"
#include "core/exchange/MobileSafeReader.h"
#include "core/exchange/TopSecretReader.h"
#include "core/exchange/YapsReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {
namespace {

using Values = std::vector<std::string>;

std::string ReadForeignFixture(const std::string& name) {
    std::ifstream in(std::string(COFFERLY_TEST_DATA) + "/foreign/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the reader over the whole text as the import worker does, failing when a reader that
// returned a record did not move on.
std::vector<Values> ReadAll(ExchangeKind kind, std::string_view text) {
    std::vector<Values> records;
    std::size_t pos = 0;
    for (;;) {
        ExchangeLine line;
        const std::size_t next = ReadForeignLine(kind, text, pos, line);
        EXPECT_FALSE(line.isType);
        EXPECT_LE(next, text.size());
        if (line.values.empty()) {
            break;
        }
        records.push_back(std::move(line.values));
        if (next <= pos) {
            ADD_FAILURE() << "reader did not advance at " << pos;
            break;
        }
        pos = next;
    }
    return records;
}

// The ten field slots after the type name, then the note parts.
Values Record(std::string type, std::initializer_list<const char*> fields,
              std::initializer_list<const char*> noteParts) {
    Values values{std::move(type)};
    values.insert(values.end(), fields.begin(), fields.end());
    values.resize(ExchangeLine::kFieldCount + 1);
    values.insert(values.end(), noteParts.begin(), noteParts.end());
    return values;
}

struct FixtureCase {
    ExchangeKind kind;
    const char* file;
    std::vector<Values> expected;
};

class ForeignFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(ForeignFixtureTest, ReadsEveryRecord) {
    const FixtureCase& param = GetParam();
    const std::string text = ReadForeignFixture(param.file);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(ReadAll(param.kind, text), param.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ForeignFixtureTest,
    ::testing::Values(
        FixtureCase{ExchangeKind::CryptInfo,
                    "cryptinfo.txt",
                    {
                        // "Note:" pads to the ten fields; its continuation joins with CR LF.
                        Record("", {"A", "B"}, {"C\r\nD"}),
                        // A colon inside a value belongs to it; a line without a colon after
                        // a blank line continues the value instead of starting a record.
                        {"", "Mail", "se:cret\r\nstill the password", "http://mail.example.com"},
                        {"", "Last"},
                    }},
        FixtureCase{ExchangeKind::MobileSafe,
                    "mobilesafe.txt",
                    {
                        {"", "first", "p1"},
                        // The title line of every later record is dropped.
                        {"", "second", "p2", "line one\r\nline two"},
                        // Values beyond the tenth are note parts.
                        {"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
                    }},
        FixtureCase{ExchangeKind::TopSecret,
                    "topsecret.csv",
                    {
                        {"Web Login", "example.com", "", "", "", "", "", "alice"},
                        // Values after the third are dropped.
                        {"Bank", "bank", "", "", "", "", "", "12,34"},
                        {"", "say \"hi\"", "", "", "", "", "", "pw"},
                        {"A type name that is far longer ", "x", "", "", "", "", "", "y"},
                        // The trailing line of blanks makes no record.
                        {"", "single", "", "", "", "", "", ""},
                    }},
        FixtureCase{
            ExchangeKind::Yaps,
            "yaps.txt",
            {
                // Field 6 stays empty; values 11 and 12 go to the note.
                Record("Web Login",
                       {"site", "user", "pass", "email", "url", "", "v7", "v8", "v9", "v10"},
                       {"n11", "n12"}),
                // Line breaks between values are passed over and none ends a value.
                {"Bank", "acct", "pin"},
                // Only the type slot: the import skips it.
                {"Short"},
                {"Notes", "a ", "multi\r\nline"},
            }},
        FixtureCase{
            ExchangeKind::EWallet,
            "ewallet.txt",
            {
                // "Label" lines are ignored; the note runs up to the next card and
                // drops blank lines.
                Record("Bank Account", {"Checking", "111", "1234"}, {"pay day\r\nis Friday"}),
                // A 40-character type keeps 31; lines after six fields are the note,
                // whole and one per line.
                Record("An eWallet card type forty char", {"Eight", "2", "3", "4", "5", "6"},
                       {"F7: 7\r\nF8: 8"}),
                {"Email", "Mail", "a@example.com"},
            }}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) {
        const std::string_view file = info.param.file;
        return std::string(file.substr(0, file.find('.')));
    });

struct InlineCase {
    const char* name;
    ExchangeKind kind;
    std::string_view text;
    std::vector<Values> expected;
};

// Line breaks, record boundaries and the readers' treatment of missing first lines.
TEST(ForeignReadersTest, InlineCases) {
    const InlineCase cases[] = {
        {"CR LF between lines", ExchangeKind::CryptInfo, "A: 1\r\nB: 2", {{"", "1", "2"}}},
        {"CR CR LF is one break", ExchangeKind::CryptInfo, "A: 1\r\r\nB: 2", {{"", "1", "2"}}},
        {"LF LF is one break, not a blank line",
         ExchangeKind::CryptInfo,
         "A: 1\n\nB: 2",
         {{"", "1", "2"}}},
        {"lone CR is a break", ExchangeKind::CryptInfo, "A: 1\rB: 2", {{"", "1", "2"}}},
        {"blank line between records",
         ExchangeKind::CryptInfo,
         "A: 1\r\n\r\nB: 2\r\n",
         {{"", "1"}, {"", "2"}}},
        {"LF LF LF leaves a blank line",
         ExchangeKind::CryptInfo,
         "A: 1\n\n\nB: 2",
         {{"", "1"}, {"", "2"}}},
        {"lines without a colon before any value are ignored",
         ExchangeKind::CryptInfo,
         "free text\r\nA:\t 1 \t\r\n",
         {{"", "1"}}},
        {"value trimmed of blanks at the start only up to the continuation",
         ExchangeKind::CryptInfo,
         "A: \r\n\r\nnext\r\n",
         {{"", "\r\nnext"}}},
        {"only line breaks left", ExchangeKind::CryptInfo, "CryptInfo Export\r\n\r\n\r\n", {}},
        {"MobileSafe without first line drops the first record's title",
         ExchangeKind::MobileSafe,
         "Title one:\r\nA: 1\r\n\r\nTitle two:\r\nB: 2",
         {{"", "1"}, {"", "2"}}},
        {"MobileSafe title without values",
         ExchangeKind::MobileSafe,
         "\r\nLonely title\r\n",
         {{""}}},
        {"TopSecret short and empty lines",
         ExchangeKind::TopSecret,
         "\r\n\r\nonly\r\n",
         {{"", "only", "", "", "", "", "", ""}}},
        {"Yaps without first line", ExchangeKind::Yaps, "#T,a\r\n#U,b", {{"T", "a"}, {"U", "b"}}},
        {"Yaps empty record", ExchangeKind::Yaps, "#Yaps Data\r\n##T,a", {{""}, {"T", "a"}}},
        {"eWallet card ending in its type line",
         ExchangeKind::EWallet,
         "Card Name: A\r\nCard Type: T\r\nCard Name: B\r\nX: 1",
         {{"T", "A"}, {"", "B", "1"}}},
        {"eWallet note label after a card name",
         ExchangeKind::EWallet,
         "Card Name: A\r\nCard Notes: n1\r\nn2: with colon\r\n\r\nCategory: C\r\nCard Name: B",
         {Record("", {"A"}, {"n1\r\nn2: with colon"}), {"", "B"}}},
        {"eWallet categories only",
         ExchangeKind::EWallet,
         "Category: A\r\n\r\nCategory: B\r\n",
         {}},
    };
    for (const InlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAll(c.kind, c.text), c.expected);
    }
}

TEST(ForeignReadersTest, OtherKindsHaveNoForeignReader) {
    for (const ExchangeKind kind :
         {ExchangeKind::Csv, ExchangeKind::CvxV4, ExchangeKind::UserList, ExchangeKind::Detect}) {
        EXPECT_FALSE(IsForeignKind(kind));
        ExchangeLine line;
        line.values = {"stale"};
        EXPECT_EQ(ReadForeignLine(kind, "A: 1\r\n", 0, line), 0u);
        EXPECT_TRUE(line.values.empty());
    }
}

TEST(ForeignReadersTest, FirstLinesAreRecognised) {
    EXPECT_EQ(DetectExchangeKind(ReadForeignFixture("cryptinfo.txt")), ExchangeKind::CryptInfo);
    EXPECT_EQ(DetectExchangeKind(ReadForeignFixture("yaps.txt")), ExchangeKind::Yaps);
    EXPECT_EQ(DetectExchangeKind(ReadForeignFixture("mobilesafe.txt")), ExchangeKind::MobileSafe);
}

// A long value is cut but its lines are consumed whole, so the next record starts where it
// should.
TEST(ForeignReadersTest, LongValuesAreCutWithoutLosingTheNextRecord) {
    const std::string huge(20000, 'x');
    struct LongCase {
        ExchangeKind kind;
        std::string text;
        std::size_t hugeSlot;
        Values next;
    };
    const LongCase cases[] = {
        {ExchangeKind::CryptInfo, "A: " + huge + "\r\n" + huge + "\r\n\r\nB: 2", 1, {"", "2"}},
        {ExchangeKind::MobileSafe,
         "Mobile AM Export:\r\nA: " + huge + "\r\n\r\nT:\r\nB: 2",
         1,
         {"", "2"}},
        {ExchangeKind::EWallet, "Card Name: " + huge + "\r\nCard Name: B", 1, {"", "B"}},
        {ExchangeKind::EWallet,
         "Note: " + huge + "\r\n" + huge + "\r\nCard Name: B",
         11,
         {"", "B"}},
        {ExchangeKind::Yaps, "#T," + huge + "#U,b", 1, {"U", "b"}},
        {ExchangeKind::TopSecret,
         huge + ",pw," + huge + "\r\nnext",
         0,
         {"", "next", "", "", "", "", "", ""}},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const std::vector<Values> records = ReadAll(c.kind, c.text);
        ASSERT_EQ(records.size(), 2u);
        ASSERT_GT(records[0].size(), c.hugeSlot);
        const std::size_t limit = c.hugeSlot == 0 ? kMaxForeignTypeName : kMaxForeignValue;
        EXPECT_EQ(records[0][c.hugeSlot].size(), limit);
        EXPECT_EQ(records[1], c.next);
    }
}

// Every record a reader returns is bounded, whatever the text: a fixture cut at every length,
// and random bytes.
TEST(ForeignReadersTest, TruncatedAndGarbageTextGiveBoundedRecords) {
    const std::pair<ExchangeKind, const char*> fixtures[] = {
        {ExchangeKind::CryptInfo, "cryptinfo.txt"}, {ExchangeKind::TopSecret, "topsecret.csv"},
        {ExchangeKind::Yaps, "yaps.txt"},           {ExchangeKind::MobileSafe, "mobilesafe.txt"},
        {ExchangeKind::EWallet, "ewallet.txt"},
    };
    std::mt19937 random(1234);
    std::string garbage(1 << 16, '\0');
    for (char& c : garbage) {
        c = static_cast<char>(random());
    }
    const auto check = [](ExchangeKind kind, std::string_view text) {
        for (const Values& values : ReadAll(kind, text)) {
            ASSERT_FALSE(values.empty());
            EXPECT_LE(values.front().size(), kMaxForeignTypeName);
            if (kind == ExchangeKind::TopSecret) {
                // Values coded as in a cvx file keep that reader's limit.
                EXPECT_EQ(values.size(), 8u);
                continue;
            }
            for (const std::string& value : values) {
                EXPECT_LE(value.size(), kMaxForeignValue);
            }
        }
    };
    for (const auto& [kind, file] : fixtures) {
        SCOPED_TRACE(file);
        const std::string text = ReadForeignFixture(file);
        for (std::size_t length = 0; length <= text.size(); ++length) {
            check(kind, std::string_view(text).substr(0, length));
        }
        check(kind, garbage);
    }
}

} // namespace
} // namespace cofferly
