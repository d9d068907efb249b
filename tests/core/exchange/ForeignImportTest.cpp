#include "ExchangeEngineFakes.h"

#include "core/exchange/CImportEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cofferly {
namespace {

struct ImportCase {
    ExchangeKind kind;
    const char* file;
    std::size_t records;
    // One record checked in full: its index, type name, first field and note.
    std::size_t checked;
    const char* typeName;
    const char* field1;
    const char* note;
};

// The readers' values lists go through the import worker into records: type names are found
// or created, values beyond the ten fields become the note, and a record holding only its
// type name is skipped.
TEST(ForeignImportTest, FixturesImportThroughTheEngine) {
    const ImportCase cases[] = {
        {ExchangeKind::CryptInfo, "cryptinfo.txt", 3, 0, "", "A", "C\r\nD"},
        {ExchangeKind::MobileSafe, "mobilesafe.txt", 3, 2, "", "1", "11\r\n12"},
        {ExchangeKind::TopSecret, "topsecret.csv", 5, 0, "Web Login", "example.com", ""},
        // "#Short" holds nothing but a type name.
        {ExchangeKind::Yaps, "yaps.txt", 3, 0, "Web Login", "site", "n11\r\nn12"},
        {ExchangeKind::EWallet, "ewallet.txt", 3, 1, "An eWallet card type forty char", "Eight",
         "F7: 7\r\nF8: 8"},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.file);
        CDatabaseObj database("cofferly_foreign_import_test", std::chrono::milliseconds(100));
        database.SetBackend(std::make_shared<engine_test::LocalBackend>());
        engine_test::FakeUi ui;
        engine_test::FakeView view;
        view.groupID = CUID::Generate();
        {
            CImportEngine importer(database, ui, view, nullptr, nullptr);
            ASSERT_TRUE(importer.ImportFile(
                c.kind, std::string(COFFERLY_TEST_DATA) + "/foreign/" + c.file, false));
            importer.WaitIdle();
        }
        EXPECT_TRUE(ui.messages.empty());
        ASSERT_EQ(view.received.size(), c.records);
        const CRecord& record = *view.received[c.checked];
        const auto* type =
            static_cast<const CTypeItem*>(database.GetTypes().FindByID(record.GetTypeID()));
        EXPECT_EQ(type != nullptr ? type->GetName() : std::string(), c.typeName);
        EXPECT_EQ(record.GetField(0), c.field1);
        EXPECT_EQ(record.GetNote(), c.note);
        EXPECT_EQ(record.GetGroupID(), view.groupID);
    }
}

} // namespace
} // namespace cofferly
