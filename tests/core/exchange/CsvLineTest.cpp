/*
 * Tests writing and reading records in the CSV exchange format. Each written line holds thirteen
 * values: the type name, the ten fields, the note and the group name, with Unfiled written when
 * there is no type or group. Reading skips the export headers and blank lines and splits on
 * commas, honouring quoted values. It keeps the thirteenth value as the group name apart from the
 * other values.
 */
#include "core/exchange/CsvLine.h"

#include "ExchangeTestUtil.h"
#include "core/exchange/CvxHeader.h"
#include "core/model/CCategoryItem.h"
#include "core/model/CRecord.h"
#include "core/model/CTypeItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cofferly {
namespace {

using Values = std::vector<std::string>;

TEST(CsvLineTest, WritesThirteenValuesWithFieldsInClear) {
    CTypeItem type;
    type.SetName("Web Login");
    // All fields are masked yet still written in clear.
    type.SetMasks(0x3FF);
    CCategoryItem group;
    group.SetName("Team");
    CRecord record;
    record.SetType(&type);
    record.SetField(0, "example.com");
    record.SetField(2, "pa,55");
    record.SetField(9, "March 05, 2026");
    record.SetNote("first\r\nsecond");

    std::string buffer;
    WriteCsvLine(buffer, record, &type, &group);
    // Values holding a comma are quoted, and the note's line breaks are written as \x0b so the
    // record stays on one physical line.
    EXPECT_EQ(buffer, "Web Login,example.com,,\"pa,55\",,,,,,,\"March 05, 2026\","
                      "first\x0bsecond,Team\r\n");

    buffer.clear();
    WriteCsvLine(buffer, CRecord(), nullptr, nullptr);
    // With no type and no group both ends read Unfiled and the rest are empty.
    EXPECT_EQ(buffer, "Unfiled,,,,,,,,,,,,Unfiled\r\n");
}

struct CsvExpected {
    Values values;
    std::string group;
};

TEST(CsvLineTest, ReadsTheFixture) {
    const std::string text = exchange_test::ReadFixture("records.csv");
    EXPECT_EQ(DetectExchangeKind(text), ExchangeKind::Csv);
    // Group names come from the thirteenth value, so lines that stop sooner have an empty group,
    // and the note's \r\n comes back from the fixture intact.
    const CsvExpected expected[] = {
        {{"Web Login", "example.com", "alice", "pa,55", "", "", "", "", "", "", "March 05, 2026",
          "Note one\r\nNote two"},
         "Team"},
        {{"Unfiled", "lonely"}, ""},
        // One value only: the import skips such a line.
        {{"JustType"}, ""},
        // Values after the thirteenth are dropped with the rest of their line.
        {{"Bank", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "note"}, "Group"},
        {{"Email", "say \"hi\""}, ""},
    };
    const auto lines = exchange_test::ReadAllLines(text, ExchangeKind::Csv);
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].values, expected[i].values) << i;
        EXPECT_EQ(lines[i].groupName, expected[i].group) << i;
        // No CSV line is ever read as a type definition.
        EXPECT_FALSE(lines[i].isType);
    }
}

TEST(CsvLineTest, HeaderLinesAndBlankText) {
    const std::pair<std::string, Values> cases[] = {
        // Another program's header row is a record like any other.
        {"Name,User,Password\r\nx,y\r\n", {"Name", "User", "Password"}},
        {"Cofferly Export File\r\n\r\n\r\nA,b\r\n", {"A", "b"}},
        {"Cofferly cvx File -v1.0\r\nF\r\nA,b\r\n", {"A", "b"}},
        {"Cofferly Export File\r\n", {}},
        {"\r\n \r\n\t", {}},
        {"", {}},
        {"A,b", {"A", "b"}},
        {",lead", {"", "lead"}},
    };
    for (const auto& [text, values] : cases) {
        ExchangeLine line;
        // ReadCsvLine starts at offset 0 and takes the first line that holds values, so each case
        // checks which line that is.
        ReadCsvLine(text, 0, line);
        EXPECT_EQ(line.values, values) << text;
    }
}

// Text after a closing quote is a value of its own, never silently dropped.
TEST(CsvLineTest, TextAfterAClosingQuoteIsTheNextValue) {
    // Quoted values unescape doubled quotes, and anything between a closing quote and the next
    // comma becomes a value of its own.
    const std::pair<std::string, Values> cases[] = {
        {"A,\"q\"junk,next\r\n", {"A", "q", "junk", "next"}},
        {"A,\"q\",next\r\n", {"A", "q", "next"}},
        {"A,\"q\"\r\n", {"A", "q"}},
        {"A,\"x,\"\"y\"\"\"tail\r\n", {"A", "x,\"y\"", "tail"}},
    };
    for (const auto& [text, values] : cases) {
        const auto lines = exchange_test::ReadAllLines(text, ExchangeKind::Csv);
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_EQ(lines[0].values, values) << text;
    }
}

TEST(CsvLineTest, ExtraValuesWithQuotedLineBreaksStayOnTheirLine) {
    // The extra values after the group g include a quoted line break; they are skipped whole, so
    // Phantom never starts a line and the next line read is Next.
    const std::string text = "T,1,2,3,4,5,6,7,8,9,10,n,g,x,\"y\r\nPhantom,z\",w\r\nNext,v\r\n";
    const auto lines = exchange_test::ReadAllLines(text, ExchangeKind::Csv);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].groupName, "g");
    EXPECT_EQ(lines[1].values, (Values{"Next", "v"}));
}

TEST(CsvLineTest, WrittenRecordsReadBack) {
    CTypeItem type;
    type.SetName("Bank, \"main\"");
    CCategoryItem group;
    group.SetName("Finance");
    CRecord a;
    a.SetType(&type);
    for (std::size_t i = 0; i < 10; ++i) {
        // Odd fields carry a comma and even ones quotes, so both kinds of escaping are read back.
        a.SetField(i, "v" + std::to_string(i) + (i % 2 ? ",x" : "\"q\""));
    }
    a.SetNote("l1\r\nl2\r\nl3");
    CRecord b;
    b.SetField(3, "only field 4");

    std::string text;
    // The header is written first and skipped on reading, leaving the two records.
    WriteExchangeHeader(text, ExchangeKind::Csv, nullptr);
    WriteCsvLine(text, a, &type, &group);
    WriteCsvLine(text, b, nullptr, nullptr);

    const auto lines = exchange_test::ReadAllLines(text, ExchangeKind::Csv);
    ASSERT_EQ(lines.size(), 2u);
    const CRecord* records[] = {&a, &b};
    const std::string types[] = {type.GetName(), "Unfiled"};
    const std::string groups[] = {"Finance", "Unfiled"};
    for (std::size_t r = 0; r < 2; ++r) {
        // Each record reads back as its type name, its ten fields and its note, with the group
        // kept apart.
        Values expected{types[r]};
        for (std::size_t i = 0; i < 10; ++i) {
            expected.push_back(records[r]->GetField(i));
        }
        expected.push_back(records[r]->GetNote());
        EXPECT_EQ(lines[r].values, expected);
        EXPECT_EQ(lines[r].groupName, groups[r]);
    }
}

} // namespace
} // namespace cofferly
