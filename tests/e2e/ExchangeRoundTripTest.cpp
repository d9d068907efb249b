/*
 * Runs the export and import engines against the live server. It checks that an attachment
 * survives a trip through an exchange folder into another group, and that the service attachment
 * store refuses empty or oversized data. SilentUi and FixedView stand in for the user interface
 * and the main view. They record messages and imported records under a mutex, because the import
 * finishes in the background, waited for with WaitIdle, while the test thread reads them
 * afterwards.
 */
#include "ServerFixture.h"

#include "core/exchange/CExportEngine.h"
#include "core/exchange/CExportFolder.h"
#include "core/exchange/CImportEngine.h"
#include "core/exchange/CServiceAttachmentStore.h"
#include "core/service/CDBWriter.h"

#include <future>
#include <mutex>

namespace cofferly::e2e {
namespace {

using ExchangeRoundTripTest = ServerFixture;

class SilentUi : public IExchangeUi {
public:
    void ShowMessage(const std::string& text, MessageIcon) override {
        const std::lock_guard lock(m_mutex);
        m_messages.push_back(text);
    }
    // No import password is ever supplied.
    bool AskImportPassword(std::string&) override { return false; }
    void StartProgress() override {}
    void ShowProgress() override {}
    void FinishProgress() override {}

    std::vector<std::string> Messages() {
        const std::lock_guard lock(m_mutex);
        return m_messages;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

// A main view whose selection is fixed and whose current group receives the imports.
class FixedView : public IExchangeView {
public:
    FixedView(std::vector<CRecord*> selected, CUID group)
        : m_selected(std::move(selected)), m_group(group) {}
    CUID GetCurrentGroupID() const override { return m_group; }
    void AddImportedRecords(const std::vector<CRecord*>& records) override {
        const std::lock_guard lock(m_mutex);
        m_imported.insert(m_imported.end(), records.begin(), records.end());
    }
    void ClearRecordList() override {}
    // The same fixed selection is returned whatever scope is asked for.
    std::vector<CRecord*> GetScopeRecords(ExportScope) override { return m_selected; }

    std::vector<CRecord*> Imported() {
        const std::lock_guard lock(m_mutex);
        return m_imported;
    }

private:
    std::mutex m_mutex;
    std::vector<CRecord*> m_selected;
    CUID m_group;
    std::vector<CRecord*> m_imported;
};

TEST_F(ExchangeRoundTripTest, AttachmentTravelsThroughACvxFolderIntoAnotherGroup) {
    SignIn();
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    CRecord* record = FindRecordByField("build-bot");
    ASSERT_NE(record, nullptr);
    const CBaseItem* finance = m_database->GetGroups().FindByName("Finance");
    ASSERT_NE(finance, nullptr);
    // Held by id: a reload replaces the group objects.
    const CUID financeID = finance->GetID();
    ASSERT_NE(record->GetGroupID(), financeID);

    std::string contents;
    // This builds a 1000-byte binary sequence. Rounded up to a multiple of 24 it becomes 1008
    // bytes, which is where the 8 trailing zero bytes after the download come from.
    for (int i = 0; i < 1000; ++i)
        contents += static_cast<char>(i * 13 + 1);
    const std::filesystem::path source = s_directory / "keys.bin";
    std::ofstream(source, std::ios::binary) << contents;
    ASSERT_EQ(m_connector->GetWriter()->UploadAttachment(*record, source, "Zq8*Yw3(Xe5)Vr1-"), 1);

    SilentUi ui;
    FixedView view({record}, financeID);
    CServiceAttachmentStore store(m_connector);
    const std::filesystem::path folder = s_directory / "out" / "Export.cvx";
    CExportEngine exporter(*m_database, ui, &view, &store);
    exporter.SetTempFolder(s_directory / "export-temp");
    // The test expects ExportRecords to return false here, and then checks that the exchange file
    // and the attachment file both exist in the folder.
    ASSERT_FALSE(
        exporter.ExportRecords(ExchangeKind::CvxV4, ExportScope::Selected, true, folder, nullptr));
    EXPECT_TRUE(std::filesystem::exists(CExportFolder::ExchangeFileOf(folder)));
    EXPECT_TRUE(std::filesystem::exists(folder / CExportFolder::kFilesFolder /
                                        record->GetAttachmentFileName()));

    {
        // The importer is destroyed only after WaitIdle returns. Running the wait on another
        // thread with a 60 s limit turns a hang into a failure.
        CImportEngine importer(*m_database, ui, view, &store, nullptr);
        importer.SetTempFolder(s_directory / "import-temp");
        importer.SetProgressDelay(std::chrono::milliseconds(0));
        ASSERT_TRUE(importer.ImportCvxFolder(folder));
        auto idle = std::async(std::launch::async, [&importer] { importer.WaitIdle(); });
        ASSERT_EQ(idle.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    }
    EXPECT_TRUE(ui.Messages().empty());
    const std::vector<CRecord*> imported = view.Imported();
    ASSERT_EQ(imported.size(), 1u);
    const CUID importedID = imported.front()->GetID();
    // The import gives the copy a fresh id, so after a reload it is found by that id, in the
    // view's current group and with the original key.
    EXPECT_NE(importedID, record->GetID());

    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    const CRecord* copy = m_database->GetRecords().FindRecordByID(importedID);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetGroupID(), financeID);
    EXPECT_EQ(copy->GetField(0), "build-bot");
    EXPECT_EQ(copy->GetAttachmentName(), "keys.bin");
    EXPECT_EQ(copy->GetAttachmentKey(), "Zq8*Yw3(Xe5)Vr1-");

    std::string downloaded;
    ASSERT_TRUE(store.Download(*copy, downloaded));
    // The 24-byte cipher blocks leave their zero padding on the contents.
    EXPECT_EQ(downloaded, contents + std::string(8, '\0'));
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(ExchangeRoundTripTest, AttachmentStoreRefusesWhatTheServerCannotHold) {
    SignIn();
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    CRecord* record = FindRecordByField("alice");
    ASSERT_NE(record, nullptr);
    record->SetAttachmentName("notes.txt");
    record->SetAttachmentKey("Pw4%Tg7&Jk2*Mn5!");
    CServiceAttachmentStore store(m_connector);
    // An empty upload, an upload one byte over kMaxAttachmentSize, and a download before any
    // upload must all fail.
    EXPECT_FALSE(store.Upload(*record, ""));
    EXPECT_FALSE(store.Upload(*record, std::string(CDBWriter::kMaxAttachmentSize + 1, 'x')));
    std::string downloaded;
    EXPECT_FALSE(store.Download(*record, downloaded));

    ASSERT_TRUE(store.Upload(*record, "plain notes"));
    ASSERT_TRUE(store.Download(*record, downloaded));
    // 11 bytes of text padded to one 24-byte block leaves 13 zero bytes.
    EXPECT_EQ(downloaded, "plain notes" + std::string(13, '\0'));
    // A wrong key gives other bytes, never the contents.
    record->SetAttachmentKey("Other Key 123456");
    ASSERT_TRUE(store.Download(*record, downloaded));
    EXPECT_NE(downloaded.substr(0, 11), "plain notes");
    EXPECT_TRUE(m_notices.empty());
}

} // namespace
} // namespace cofferly::e2e
