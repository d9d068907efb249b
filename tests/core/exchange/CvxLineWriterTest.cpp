/*
 * Checks the cvx line writer. It covers the exact text of plain type and record lines for v3 and
 * v4, which kinds are refused, and which values stay plain in protected lines. It also checks that
 * written files read back through the reader to the same records, and how overlong values are cut.
 * The fixture builds one type, one group and one record that uses both, with a comma, quotes, a
 * custom title, a multi-line note and an attachment. Each write call appends to its buffer, so
 * buffers are cleared between expectations.
 */
#include "core/exchange/CvxLineWriter.h"

#include "ExchangeTestUtil.h"
#include "core/exchange/CBlowfish.h"
#include "core/exchange/CvxHeader.h"
#include "core/exchange/CvxValueCoding.h"
#include "core/model/CCategoryItem.h"
#include "core/model/CRecord.h"
#include "core/model/CTypeItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cofferly {
namespace {

// Splits on every comma, quoted or not, so it is only used on protected lines, whose values are
// hex. A trailing comma yields a final empty string: "T,3,,2," gives T, 3, empty, 2, empty.
std::vector<std::string> SplitValues(const std::string& line) {
    std::vector<std::string> values;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
         start = comma + 1) {
        values.push_back(line.substr(start, comma - start));
    }
    values.push_back(line.substr(start));
    return values;
}

class CvxLineWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fresh ids for the type and group; the record gets a fixed id so its text can appear in
        // expected lines.
        m_email.SetID(CUID::Generate());
        m_email.SetName("Email");
        m_email.SetIcon(3);
        m_email.SetMasks(2);
        m_email.SetFieldNames({"Address", "Password", "Server"});
        m_group.SetID(CUID::Generate());
        m_group.SetName("Team");

        m_record.SetType(&m_email);
        m_record.SetID(CUID::FromText("0A1B2C3D4E5F6071"));
        // Field 0 needs quoting for its comma, field 1 for its quotes and field 9 for the date's
        // comma; title 2 overrides the type's "Server".
        m_record.SetField(0, "a@b.c, d@e.f");
        m_record.SetField(1, "say \"hi\"");
        m_record.SetField(9, "March 05, 2026");
        m_record.SetCustomTitle(2, "Host");
        m_record.SetNote("first\r\nsecond");
        m_record.SetAttachmentName("cert.pem");
        m_record.SetAttachmentKey("Kx9");
    }

    CTypeItem m_email;
    CCategoryItem m_group;
    CRecord m_record;
};

TEST_F(CvxLineWriterTest, PlainLinesAsWritten) {
    std::string buffer;
    ASSERT_TRUE(WriteCvxTypeLine(buffer, ExchangeKind::CvxV3, nullptr, nullptr));
    // With no type, the line is written for "Unfiled" with icon 31 and masks 0. A type line is the
    // flag, icon, name, field names, masks and one trailing empty value.
    EXPECT_EQ(buffer, "T,31,Unfiled,,,,,,,,,,,0,\r\n");

    buffer.clear();
    ASSERT_TRUE(WriteCvxTypeLine(buffer, ExchangeKind::CvxV4, nullptr, &m_email));
    EXPECT_EQ(buffer, "T,3,Email,Address,Password,Server,,,,,,,,2,\r\n");

    // Quoted values double their inner quotes, and the empty fields between them stay bare.
    const std::string fields = "F,3,\"a@b.c, d@e.f\",\"say \"\"hi\"\"\",,,,,,,,\"March 05, 2026\"";
    // Masks come first, then the ten titles with "Host" in place of "Server", then the group, then
    // the note with CR LF written as one VT.
    const std::string tail = ",2,Address,Password,Host,,,,,,,,Team,first\x0bsecond\r\n";
    buffer.clear();
    ASSERT_TRUE(WriteCvxRecordLine(buffer, ExchangeKind::CvxV3, nullptr, m_record, &m_email,
                                   &m_group, true));
    EXPECT_EQ(buffer, fields + tail);

    buffer.clear();
    ASSERT_TRUE(WriteCvxRecordLine(buffer, ExchangeKind::CvxV4, nullptr, m_record, &m_email,
                                   &m_group, true));
    // v4 puts the attachment name, key and record id right after the fields.
    EXPECT_EQ(buffer, fields + ",cert.pem,Kx9,0A1B2C3D4E5F6071" + tail);

    buffer.clear();
    ASSERT_TRUE(WriteCvxRecordLine(buffer, ExchangeKind::CvxV4, nullptr, m_record, &m_email,
                                   &m_group, false));
    // Without attachments, v4 keeps the three places but leaves them empty, so the layout does not
    // shift.
    EXPECT_EQ(buffer, fields + ",,," + tail);

    // Without its type the titles fall back to the default names; without its group the
    // record is filed under "Unfiled".
    CRecord bare;
    bare.SetField(0, "x");
    buffer.clear();
    ASSERT_TRUE(
        WriteCvxRecordLine(buffer, ExchangeKind::CvxV3, nullptr, bare, nullptr, nullptr, false));
    // Every title comes from the default names, the group is "Unfiled" and the note is empty.
    EXPECT_EQ(buffer, "F,31,x,,,,,,,,,,0,Field 1,Field 2,Field 3,Field 4,Field 5,Field 6,Field 7,"
                      "Field 8,Field 9,Date Mod,Unfiled,\r\n");
}

TEST_F(CvxLineWriterTest, OnlyTheWrittenVersionsAreOffered) {
    // Each kind here fails for both writers and appends nothing to the buffer.
    for (const auto kind : {ExchangeKind::Csv, ExchangeKind::CvxV1, ExchangeKind::CvxV2,
                            ExchangeKind::CvxFuture, ExchangeKind::Detect}) {
        std::string buffer;
        EXPECT_FALSE(WriteCvxTypeLine(buffer, kind, nullptr, &m_email));
        EXPECT_FALSE(WriteCvxRecordLine(buffer, kind, nullptr, m_record, &m_email, &m_group, true));
        EXPECT_TRUE(buffer.empty());
    }
}

TEST_F(CvxLineWriterTest, ProtectedLinesKeepFlagAndNumbersPlain) {
    const CBlowfish key("Ferry-41");
    std::string type;
    WriteCvxTypeLine(type, ExchangeKind::CvxV4, &key, &m_email);
    std::string record;
    WriteCvxRecordLine(record, ExchangeKind::CvxV4, &key, m_record, &m_email, &m_group, true);

    // The closing CR LF is dropped before splitting, so the last value is read as empty rather
    // than as the line end.
    const auto typeValues = SplitValues(type.substr(0, type.size() - 2));
    // Fifteen values, as in the plain type line: flag, icon, name, ten names, masks and a trailing
    // empty value. The icon and masks stay plain.
    ASSERT_EQ(typeValues.size(), 15u);
    EXPECT_EQ(typeValues[0], "T");
    EXPECT_EQ(typeValues[1], "3");
    EXPECT_EQ(typeValues[13], "2");
    EXPECT_EQ(typeValues[14], "");
    const auto recordValues = SplitValues(record.substr(0, record.size() - 2));
    // Twenty-eight v4 record values: flag, icon, ten fields, three attachment values, masks at
    // index 15, ten titles, group and note.
    ASSERT_EQ(recordValues.size(), 28u);
    EXPECT_EQ(recordValues[0], "F");
    EXPECT_EQ(recordValues[1], "3");
    EXPECT_EQ(recordValues[15], "2");
    // Every other value, empty ones included, is encrypted as whole 8-byte blocks of 16 upper hex
    // digits each.
    for (std::size_t i = 2; i < recordValues.size(); ++i) {
        if (i == 15) {
            continue;
        }
        const auto& v = recordValues[i];
        EXPECT_TRUE(!v.empty() && v.size() % 16 == 0 &&
                    v.find_first_not_of("0123456789ABCDEF") == std::string::npos)
            << "value " << i << ": " << v;
    }
}

// One write configuration: the format, a password or null, and whether attachments are written.
struct RoundTripCase {
    ExchangeKind kind;
    const char* password;
    bool withAttachments;
};

TEST_F(CvxLineWriterTest, WrittenFilesReadBackToTheSameRecords) {
    // A record with neither type nor group, and a copy of the fixture record with a new id, a
    // quoted masked field and no attachment.
    CRecord untyped;
    untyped.SetField(0, "no type, no group");
    untyped.SetIcon(44);
    untyped.SetNote("one line");
    CRecord second(m_record);
    second.SetID(CUID::FromText("00000000000000AA"));
    second.SetField(4, "\"quoted\"");
    second.SetFieldMasked(4, true);
    second.SetAttachmentName("");
    second.SetAttachmentKey("");

    // A record with the type and group it is written with; null means none.
    struct Item {
        const CRecord* record;
        const CTypeItem* type;
        const CCategoryItem* group;
    };
    const Item items[] = {{&untyped, nullptr, nullptr},
                          {&m_record, &m_email, &m_group},
                          {&second, &m_email, &m_group}};

    const RoundTripCase cases[] = {{ExchangeKind::CvxV3, nullptr, false},
                                   {ExchangeKind::CvxV4, nullptr, true},
                                   {ExchangeKind::CvxV3, "Ferry-41", false},
                                   {ExchangeKind::CvxV4, "Ferry-41", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + (c.password ? " protected" : ""));
        std::unique_ptr<CBlowfish> key;
        if (c.password != nullptr) {
            key = std::make_unique<CBlowfish>(c.password);
        }
        std::string text;
        WriteExchangeHeader(text, c.kind, key.get());
        // Starting from m_email makes the first, untyped item differ and so get its own type line.
        // The two typed items then share one Email type line, giving five lines in all.
        const CTypeItem* lastType = &m_email; // anything but the first record's type
        for (const auto& item : items) {
            if (item.type != lastType) {
                WriteCvxTypeLine(text, c.kind, key.get(), item.type);
                lastType = item.type;
            }
            WriteCvxRecordLine(text, c.kind, key.get(), *item.record, item.type, item.group,
                               c.withAttachments);
        }

        // Detection on the written text must give back the kind that was used.
        EXPECT_EQ(DetectExchangeKind(text), c.kind);
        const auto lines = exchange_test::ReadAllLines(text, c.kind, key.get());
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_TRUE(lines[0].isType);
        // The null type was written as "Unfiled".
        EXPECT_EQ(lines[0].values[0], "Unfiled");
        EXPECT_TRUE(lines[2].isType);
        EXPECT_EQ(lines[2].icon, 3u);
        EXPECT_EQ(lines[2].masks, 2u);
        EXPECT_EQ(std::vector<std::string>(lines[2].values.begin(), lines[2].values.begin() + 4),
                  (std::vector<std::string>{"Email", "Address", "Password", "Server"}));

        // Each record line follows its type line: the untyped one at 1, the two Email records at 3
        // and 4.
        const std::size_t recordLines[] = {1, 3, 4};
        for (std::size_t r = 0; r < 3; ++r) {
            const CRecord& record = *items[r].record;
            const ExchangeLine& line = lines[recordLines[r]];
            EXPECT_FALSE(line.isType);
            EXPECT_EQ(line.icon, record.GetIcon());
            EXPECT_EQ(line.masks, record.GetMasks());
            for (std::size_t i = 0; i < ExchangeLine::kFieldCount; ++i) {
                EXPECT_EQ(line.values[i], record.GetField(i));
                // Titles must match what the record reports for its type, the custom "Host"
                // included.
                EXPECT_EQ(line.titles[i], record.GetFieldTitle(i, items[r].type, false));
            }
            // values holds the fields first, then the note at index 10.
            EXPECT_EQ(line.values[10], record.GetNote());
            EXPECT_EQ(line.groupName, items[r].group ? items[r].group->GetName() : "Unfiled");
            // Attachments travel only in v4 with attachments turned on; otherwise all three values
            // read back empty.
            const bool carried = c.kind == ExchangeKind::CvxV4 && c.withAttachments;
            EXPECT_EQ(line.attachmentName, carried ? record.GetAttachmentName() : "");
            EXPECT_EQ(line.attachmentKey, carried ? record.GetAttachmentKey() : "");
            EXPECT_EQ(line.attachmentID, carried ? record.GetID().ToText() : "");
        }
    }
}

TEST_F(CvxLineWriterTest, OverlongValuesAreCutWithoutBreakingTheLine) {
    CRecord record;
    // Field 0 is longer than any limit and, because of its comma and quote, is written quoted.
    // Field 1 checks that the cut does not swallow the next value.
    record.SetField(0, std::string(6000, 'a') + ",\"" + std::string(100, 'b'));
    record.SetField(1, "second");
    std::string note;
    // A note over 20000 characters, with a CR LF on each line.
    while (note.size() < 20000) {
        note += "note text\r\n";
    }
    record.SetNote(note);

    const CBlowfish key("Ferry-41");
    // Once plain, once protected.
    for (const CBlowfish* k : {static_cast<const CBlowfish*>(nullptr), &key}) {
        std::string text;
        WriteExchangeHeader(text, ExchangeKind::CvxV3, k);
        WriteCvxRecordLine(text, ExchangeKind::CvxV3, k, record, nullptr, nullptr, false);
        // Two records, so a cut that broke the line would merge or lose the second one.
        WriteCvxRecordLine(text, ExchangeKind::CvxV3, k, record, nullptr, nullptr, false);
        const auto lines = exchange_test::ReadAllLines(text, ExchangeKind::CvxV3, k);
        ASSERT_EQ(lines.size(), 2u);
        for (const auto& line : lines) {
            EXPECT_EQ(line.values[1], "second");
            EXPECT_EQ(line.groupName, "Unfiled");
            if (k != nullptr) {
                // Protected: field 0's 6102 characters fit within kMaxProtectedValue, so it comes
                // back whole, while the note is cut to that limit.
                EXPECT_EQ(line.values[0], record.GetField(0));
                EXPECT_EQ(line.values[10], note.substr(0, kMaxProtectedValue));
                continue;
            }
            // The quoted field keeps room for its closing quote; the note has no quotes but
            // each CR LF is written as one VT and read back as two characters.
            EXPECT_EQ(line.values[0], record.GetField(0).substr(0, kMaxWrittenValue - 2));
            // How many VTs fall inside the cut decides the length read back, so only the prefix is
            // compared.
            EXPECT_EQ(line.values[10], note.substr(0, line.values[10].size()));
            EXPECT_GT(line.values[10].size(), kMaxWrittenValue);
        }
    }
}

} // namespace
} // namespace cofferly
