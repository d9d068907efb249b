/*
 * Checks the substring matcher (MatchText, FoldSearchByte), the per-record matcher (MatchRecord),
 * CSearchFilter and the mapping of stored preference numbers to SearchOptions. Fixed tables pin
 * the edge cases. Seeded random runs compare the matchers against ReferenceMatch and
 * ReferenceCollect, which lower-case whole copies and search each value separately. A threaded run
 * has several filters count the same list at once.
 */
#include "core/search/CSearchPattern.h"
#include "core/search/CSearchFilter.h"

#include "core/platform/TextCodec.h"
#include "core/search/SearchTestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace cofferly {
namespace {

using search_testing::AddRecord;
using search_testing::IdOf;

// One table row: the value searched in, the text searched for, both options and the expected
// answer.
struct TextCase {
    const char* value;
    const char* text;
    bool caseSensitive;
    bool wholeWord;
    bool expected;
};

// In whole-word mode only tab, newline, carriage return and space count as breaks, so "bank." and
// "(bank)" fail. An empty text matches any value, even an empty one.
TEST(SearchPatternTest, MatchesTextTable) {
    const TextCase cases[] = {
        {"Bank", "bank", false, false, true},
        {"BANK", "bank", false, false, true},
        {"Riverbank", "bank", false, false, true},
        {"Bank", "bank", true, false, false},
        {"my bank account", "bank", false, true, true},
        {"Riverbank", "bank", false, true, false},
        {"bank.", "bank", false, true, false},
        {"(bank)", "bank", false, true, false},
        {"bankers bank", "bank", false, true, true},
        {"bankers\tBANK\r\n", "bank", false, true, true},
        {"line\nbank", "bank", false, true, true},
        // The needle's start byte appears in both cases before the real occurrence.
        {"BbBbAnK", "bank", false, false, true},
        {"aab", "ab", true, false, true},
        {"my  bank", "my bank", false, false, false},
        {"my bank", "my bank", false, false, true},
        {"ban", "bank", false, false, false},
        {"", "", false, false, true},
        {"abc", "", false, false, true},
        // Windows-1252 letters beyond ASCII fold with their partners; the multiplication and
        // division signs are not a pair.
        {"\xC9"
         "COLE",
         "\xE9"
         "cole",
         false, false, true},
        {"\xC9"
         "COLE",
         "\xE9"
         "cole",
         true, false, false},
        {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", false, false, true},
        {"\xD7", "\xF7", false, false, false},
    };
    for (const TextCase& c : cases) {
        // The message names every input, so a failing row can be found without counting rows.
        EXPECT_EQ(MatchText(c.value, c.text, c.caseSensitive, c.wholeWord), c.expected)
            << "value \"" << c.value << "\" text \"" << c.text << "\" cs " << c.caseSensitive
            << " ww " << c.wholeWord;
    }
}

TEST(SearchPatternTest, FoldTableAgreesWithCodePageLowerCase) {
    // All 256 byte values are checked, so the fold table can never disagree with the copying
    // lower-case that the reference search uses.
    for (unsigned c = 0; c < 256; ++c) {
        const std::string byte(1, static_cast<char>(c));
        EXPECT_EQ(FoldSearchByte(static_cast<unsigned char>(c)),
                  static_cast<unsigned char>(Cp1252ToLower(byte)[0]))
            << "byte " << c;
    }
}

// The plain algorithm: lower-cased copies, then find and step one past each rejected hit.
bool ReferenceMatch(std::string value, std::string text, bool caseSensitive, bool wholeWord) {
    if (!caseSensitive) {
        value = Cp1252ToLower(value);
        text = Cp1252ToLower(text);
    }
    // These four characters are the only breaks, the same set the rows of MatchesTextTable rely
    // on.
    auto isBreak = [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; };
    // Searching again from at + 1, not from past the hit, lets overlapping hits be tried. With
    // value "bankers bank", text "bank" and whole word, the hit at 0 fails because 'e' follows it;
    // the next find from 1 lands at 8, which has a space before it and ends the value, so the
    // match is true.
    for (std::size_t at = value.find(text); at != std::string::npos;
         at = value.find(text, at + 1)) {
        if (!wholeWord)
            return true;
        // after equals value.size() when the hit ends the value, and it is checked first so
        // value[after] is never read past the end.
        const std::size_t after = at + text.size();
        if ((at == 0 || isBreak(value[at - 1])) && (after == value.size() || isBreak(value[after])))
            return true;
    }
    return false;
}

TEST(SearchPatternTest, AgreesWithCopyingSearchOnRandomTexts) {
    // A small alphabet with both letter cases and word breaks makes near misses common.
    const std::string alphabet = "aAbB \t\x8A\x9A.";
    // A fixed seed makes each run draw the same inputs, so a failure repeats.
    std::mt19937 random(20261212);
    auto randomText = [&](std::size_t maxLength) {
        // The length is drawn from 0 to maxLength inclusive, so empty values and empty texts both
        // occur.
        std::string text(random() % (maxLength + 1), ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        return text;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string value = randomText(12);
        const std::string text = randomText(3);
        // The low two bits of i cycle through all four option pairs: 0 none, 1 case-sensitive, 2
        // whole word, 3 both.
        const bool caseSensitive = (i & 1) != 0;
        const bool wholeWord = (i & 2) != 0;
        // ASSERT stops at the first disagreement, so the output names a single failing input.
        ASSERT_EQ(MatchText(value, text, caseSensitive, wholeWord),
                  ReferenceMatch(value, text, caseSensitive, wholeWord))
            << "value \"" << value << "\" text \"" << text << "\" cs " << caseSensitive << " ww "
            << wholeWord;
    }
}

TEST(SearchPatternTest, RecordMatchFollowsColumnMaskButAlwaysSearchesNote) {
    CRecord record;
    record.SetField(0, "Mail");
    record.SetField(2, "Bank login");
    // The mask is shown as "****" but the search uses the stored text, which is why "****" must
    // not match.
    record.SetFieldMasked(2, true);
    record.SetField(9, "December 08, 2026");
    record.SetNote("see the vault");
    record.SetCustomTitle(1, "Title");
    record.SetAttachmentName("scan.pdf");

    struct Case {
        const char* text;
        // Bit i of the mask selects field i. The "bank" rows show that kSearchFirstField leaves
        // out field 2.
        std::uint32_t mask;
        bool expected;
    } cases[] = {
        {"bank", kSearchAllFields, true}, // masked field searched by its real value
        {"bank", kSearchFirstField, false},
        {"bank", 1u << 2, true},
        {"vault", kSearchFirstField, true}, // the note, whatever the mask
        {"vault", 0, true},
        {"2026", kSearchAllFields, true},
        {"2026", ~(1u << 9), false},
        {"****", kSearchAllFields, false},
        {"title", kSearchAllFields, false}, // titles and attachment name are not searched
        {"scan", kSearchAllFields, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchRecord(record, c.text, false, false, c.mask), c.expected)
            << c.text << " mask " << c.mask;
    }
}

// Five records: three contain "bank" in some case; "bank deleted" would match but is deleted, and
// "Mail" does not match.
TEST(SearchFilterTest, FiltersByTypeGroupDeletedAndText) {
    CRecordList records;
    CRecord* bank = AddRecord(records, "Bank", IdOf(1), IdOf(1, 0x20), IdOf(1, 0x30));
    CRecord* otherType = AddRecord(records, "bank two", IdOf(2), IdOf(2, 0x20), IdOf(1, 0x30));
    CRecord* otherGroup = AddRecord(records, "Riverbank", IdOf(3), IdOf(1, 0x20), IdOf(2, 0x30));
    AddRecord(records, "Mail", IdOf(4));
    AddRecord(records, "bank deleted", IdOf(5))->SetDeleted();
    const CUID all = CUID::Wildcard();

    // Default options must be case-insensitive and not whole-word, since "BANK" has to find both
    // "Bank" and "Riverbank".
    const CSearchFilter filter("BANK", SearchOptions{});
    std::vector<CRecord*> found;
    filter.Collect(records, all, all, found);
    // Collect keeps the list's order.
    EXPECT_EQ(found, (std::vector<CRecord*>{bank, otherType, otherGroup}));
    // Type IdOf(1, 0x20) leaves bank and otherGroup (2). Group IdOf(1, 0x30) leaves bank and
    // otherType (2). Both together leave only bank (1).
    EXPECT_EQ(filter.Count(records, IdOf(1, 0x20), all), 2u);
    EXPECT_EQ(filter.Count(records, all, IdOf(1, 0x30)), 2u);
    EXPECT_EQ(filter.Count(records, IdOf(1, 0x20), IdOf(1, 0x30)), 1u);

    // An empty search ignores its options and passes every record that is not deleted: 4 of 5.
    const CSearchFilter empty("", SearchOptions{true, true, kSearchFirstField});
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Count(records, all, all), 4u);
    EXPECT_TRUE(empty.Passes(*bank));
}

// The records a re-filter should show, judged value by value with the copying search.
std::vector<CRecord*> ReferenceCollect(const CRecordList& records, const std::string& text,
                                       const SearchOptions& options) {
    std::vector<CRecord*> shown;
    for (CRecord* record : records) {
        if (record->IsDeleted())
            continue;
        // The note is searched whatever the mask, matching
        // RecordMatchFollowsColumnMaskButAlwaysSearchesNote.
        bool match =
            ReferenceMatch(record->GetNote(), text, options.caseSensitive, options.wholeWord);
        for (std::size_t i = 0; i < CRecord::kFieldCount; ++i) {
            // Each field is searched on its own, so a hit can never run across two values.
            match = match || ((options.columnMask >> i & 1u) != 0 &&
                              ReferenceMatch(record->GetField(i), text, options.caseSensitive,
                                             options.wholeWord));
        }
        if (match)
            shown.push_back(record);
    }
    return shown;
}

TEST(SearchFilterTest, AgreesWithValueByValueSearchWhileRecordsAndTheListChange) {
    // Short values from a small alphabet: occurrences that would run from one value into the
    // next are common, and must not count.
    const std::string alphabet = "aAbB \t\x8A\x9A";
    std::mt19937 random(20261213);
    auto randomText = [&](std::size_t maxLength) {
        std::string text(random() % (maxLength + 1), ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        return text;
    };
    auto fill = [&](CRecord& record) {
        for (std::size_t i = 0; i < CRecord::kFieldCount; ++i)
            record.SetField(i, randomText(4));
        record.SetNote(randomText(6));
    };
    CRecordList records;
    // Sixty records start with an empty field 1, which fill then overwrites.
    for (int i = 0; i < 60; ++i)
        fill(*AddRecord(records, ""));
    // 0x2A5 sets bits 0, 2, 5, 7 and 9, a scattered mask between the other two.
    const std::uint32_t masks[] = {kSearchAllFields, kSearchFirstField, 0x2A5u};
    for (int round = 0; round < 3000; ++round) {
        // A snapshot, taken because Remove and Add change the list during the round.
        std::vector<CRecord*> all(records.begin(), records.end());
        CRecord& some = *all[random() % all.size()];
        // Eight outcomes: edit one field, edit the note, copy, assign, remove, add a copy, set or
        // clear deleted, or do nothing (7).
        switch (random() % 8) {
        case 0:
            some.SetField(random() % CRecord::kFieldCount, randomText(5));
            break;
        case 1:
            some.SetNote(randomText(8));
            break;
        case 2:
            // CopyFrom and assignment change a record's text without SetField, and the filter must
            // still see the new text.
            some.CopyFrom(*all[random() % all.size()]);
            break;
        case 3:
            some = *all[random() % all.size()];
            break;
        case 4:
            // Joining or leaving the list changes no text.
            if (all.size() > 30)
                records.Remove(&some);
            break;
        case 5:
            records.Add(std::make_unique<CRecord>(some));
            break;
        case 6:
            some.SetDeleted(random() % 2 == 0);
            break;
        default:
            break;
        }
        // An empty search passes every record; FiltersByTypeGroupDeletedAndText covers it.
        std::string text;
        // randomText can return "", so it is drawn again until some text exists.
        while (text.empty())
            text = randomText(3);
        // Case-sensitive in one round of four, whole word in one of two.
        const SearchOptions options{(random() % 4) == 0, (random() % 2) == 0,
                                    masks[random() % std::size(masks)]};
        std::vector<CRecord*> shown;
        CSearchFilter(text, options).Collect(records, CUID::Wildcard(), CUID::Wildcard(), shown);
        ASSERT_EQ(shown, ReferenceCollect(records, text, options))
            << "round " << round << " text \"" << text << "\" cs " << options.caseSensitive
            << " ww " << options.wholeWord << " mask " << options.columnMask;
        // Count must equal the size of Collect for the same text, options and scopes.
        ASSERT_EQ(CSearchFilter(text, options).Count(records, CUID::Wildcard(), CUID::Wildcard()),
                  shown.size());
    }
    records.RemoveAll();
    EXPECT_EQ(
        CSearchFilter("ab", SearchOptions{}).Count(records, CUID::Wildcard(), CUID::Wildcard()),
        0u);
}

TEST(SearchFilterTest, ThreadsReFilteringAtOnceShareTheSearchBlock) {
    // The view's thread and a worker may both re-filter; the first to find the block out of date
    // makes it, and each keeps the one it got (run under the thread sanitizer in make test).
    CRecordList records;
    // Every third record (i = 0, 3, ..., 198) holds "Sorrel", so 67 of the 200 match "sorrel"
    // case-insensitively.
    for (int i = 0; i < 200; ++i)
        AddRecord(records, (i % 3 == 0 ? "Sorrel " : "mint ") + std::to_string(i));
    std::vector<std::size_t> counts(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < counts.size(); ++t) {
        // Each thread writes only its own slot counts[t], so the vector needs no lock.
        threads.emplace_back([&records, &counts, t] {
            const CSearchFilter filter("sorrel", SearchOptions{});
            for (int round = 0; round < 20; ++round)
                counts[t] = filter.Count(records, CUID::Wildcard(), CUID::Wildcard());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counts, std::vector<std::size_t>(counts.size(), 67u));
}

// Only 1 turns a flag on; 0, 2 and -1 leave it off. Column 1 means the first field, and 0 or -1
// mean all fields.
TEST(SearchFilterTest, OptionsFromStoredPreferences) {
    struct Case {
        int caseSensitive, wholeWord, searchColumn;
        SearchOptions expected;
    } cases[] = {
        {1, 1, 1, {true, true, kSearchFirstField}},
        {0, 0, 0, {false, false, kSearchAllFields}},
        {2, -1, -1, {false, false, kSearchAllFields}},
    };
    for (const Case& c : cases) {
        const SearchOptions options =
            SearchOptionsFromPreferences(c.caseSensitive, c.wholeWord, c.searchColumn);
        EXPECT_EQ(options.caseSensitive, c.expected.caseSensitive);
        EXPECT_EQ(options.wholeWord, c.expected.wholeWord);
        EXPECT_EQ(options.columnMask, c.expected.columnMask);
    }
    // The reverse mapping stores all fields as -1 and the first field as 1.
    EXPECT_EQ(SearchColumnPreference(kSearchAllFields), -1);
    EXPECT_EQ(SearchColumnPreference(kSearchFirstField), 1);
}

} // namespace
} // namespace cofferly
