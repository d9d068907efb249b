/*
 * Checks the de-dupe command end to end. With no copies it only reports that none were found; then
 * two exact copies of one record are saved through the server and the command is run twice through
 * its dialog, where No leaves the record count alone and Yes deletes both copies but keeps the
 * original. SaveCopy rebuilds a record's type name, fields and note in the order AddImportedRecord
 * takes them, with FindTypeByID turning the type ID back into a name. CountField counts live
 * records by their first field. A reload from the server and a last run that again finds nothing
 * show that the deletions were stored.
 */
#include "ExchangeFixture.h"

#include "core/model/CTypeItem.h"

#include <QListWidget>

namespace cofferly::guitest {
namespace {

// Compared word for word with the prompt's text, so any change of wording fails the test.
constexpr const char* kNoDuplicates = "No duplicate records found";

class DeDupeTest : public ExchangeFixture {
protected:
    // Saves an exact copy of the record (field 10 and the note included) through the server.
    CRecord* SaveCopy(const CRecord& source) const {
        const CTypeItem* type = FindTypeByID(source.GetTypeID());
        std::vector<std::string> values{type != nullptr ? type->GetName() : std::string()};
        for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i)
            values.push_back(source.GetField(i));
        values.push_back(source.GetNote());
        return Database().AddImportedRecord(std::move(values), 0,
                                            std::vector<std::string>(CBaseItem::kFieldCount),
                                            source.GetGroupID(), 0, 0, 0, {});
    }
    // Linear search over the vault's types; nullptr when no type has that ID.
    const CTypeItem* FindTypeByID(const CUID& id) const {
        for (const CTypeItem* type : Database().GetTypes()) {
            if (type->GetID() == id)
                return type;
        }
        return nullptr;
    }
    // Deleted records are skipped, so the count falls as soon as copies are marked deleted, even
    // while they are still held in memory.
    std::size_t CountField(const std::string& field1) const {
        std::size_t count = 0;
        for (const CRecord* record : Database().GetRecords())
            count += !record->IsDeleted() && record->GetField(0) == field1 ? 1 : 0;
        return count;
    }
};

// Scenario 9: two copies of one record are found, listed and, on Yes, deleted on the server;
// the original stays.
TEST_F(DeDupeTest, TwoCopiesAreListedAndDeletedOnYes) {
    ASSERT_TRUE(Start("alice@example.com", "alice-password"));
    Commands().DeDupe();
    ASSERT_EQ(m_prompt->Texts(), std::vector<std::string>{kNoDuplicates});
    // The caption of the first prompt is checked as well as its text.
    EXPECT_EQ(m_prompt->All().front().caption, "Delete Confimation");

    CRecord* original = FindRecord("build-bot");
    ASSERT_NE(original, nullptr);
    // The two copies are written directly through the database between ReleaseVault and
    // RefreshAll; the count of three that follows shows the original and both copies are present.
    View()->ReleaseVault();
    ASSERT_NE(SaveCopy(*original), nullptr);
    ASSERT_NE(SaveCopy(*original), nullptr);
    View()->RefreshAll();
    // The baseline includes both copies, so Yes must lower it by exactly 2 and No must leave it
    // unchanged.
    const int records = LiveRecordCount();
    ASSERT_EQ(CountField("build-bot"), 3u);

    // Each call opens the dialog through DeDupe and clicks the named button; the dialog must list
    // only the two copies, never the original, and both show the same first field.
    const auto dedupe = [this](const char* button) {
        CUiScript script;
        script.Then(
            Modal("dedupeDialog"),
            [button] {
                QWidget* dialog = ModalNamed("dedupeDialog");
                EXPECT_EQ(dialog->windowTitle(), "Duplicate Records");
                EXPECT_EQ(Child<QLabel>(dialog, "dedupeText")->text(),
                          "2 duplicate item(s) found. Do you want to delete these "
                          "item(s)?");
                const auto* list = Child<QListWidget>(dialog, "dedupeList");
                ASSERT_EQ(list->count(), 2);
                EXPECT_EQ(list->item(0)->text(), "build-bot");
                EXPECT_EQ(list->item(1)->text(), "build-bot");
                Click(dialog, button);
            },
            "dedupe dialog");
        return RunScripted(script, [this] { Commands().DeDupe(); });
    };
    ASSERT_TRUE(dedupe("noButton"));
    EXPECT_EQ(LiveRecordCount(), records);

    ASSERT_TRUE(dedupe("yesButton"));
    EXPECT_EQ(LiveRecordCount(), records - 2);
    EXPECT_FALSE(original->IsDeleted());
    // The rows shown match the listed records, and no listed record is deleted: the view has
    // dropped the deleted copies.
    EXPECT_EQ(RowCount(), static_cast<int>(ListedRecords().size()));
    for (const CRecord* listed : ListedRecords())
        EXPECT_FALSE(listed->IsDeleted());

    // After the reload from the server only one build-bot record is left, so the deletions were
    // stored and not just made in memory.
    Frame()->ReloadVault();
    EXPECT_EQ(CountField("build-bot"), 1u);
    EXPECT_EQ(LiveRecordCount(), records - 2);
    m_prompt->Clear();
    Commands().DeDupe();
    EXPECT_EQ(m_prompt->Texts(), std::vector<std::string>{kNoDuplicates});
}

} // namespace
} // namespace cofferly::guitest
