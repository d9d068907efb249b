#include "RecordsFixture.h"

#include "core/edit/RecordAttachments.h"
#include "core/service/CDBConnector.h"
#include "gui/dialogs/CAttachmentDownloadDlg.h"
#include "gui/views/CCofferlyDetailView.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QUrl>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace cofferly::guitest {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The desktop's opener replaced by a script that writes down what it was asked to open: the
// offscreen platform has no desktop services, so the shell open falls back to xdg-open.
class CCaughtOpener {
public:
    explicit CCaughtOpener(const fs::path& root) : m_log(root / "opened.txt") {
        const fs::path bin = root / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$@\" >> '" << m_log.string() << "'\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin.string() + ":" + m_oldPath).c_str(), 1);
    }
    ~CCaughtOpener() { setenv("PATH", m_oldPath.c_str(), 1); }
    CCaughtOpener(const CCaughtOpener&) = delete;
    CCaughtOpener& operator=(const CCaughtOpener&) = delete;

    int Count() const {
        return static_cast<int>(
            QString::fromStdString(ReadWhole(m_log)).split('\n', Qt::SkipEmptyParts).size());
    }

    // The local path of the count-th opening (1 for the first), once the script has run.
    fs::path Opened(int count) const {
        QStringList lines;
        WaitFor(
            [&] {
                lines = QString::fromStdString(ReadWhole(m_log)).split('\n', Qt::SkipEmptyParts);
                return lines.size() >= count;
            },
            std::chrono::seconds(10));
        if (lines.size() < count)
            return {};
        return QUrl(lines[count - 1]).toLocalFile().toStdString();
    }

private:
    fs::path m_log;
    std::string m_oldPath;
};

class AttachmentDownloadTest : public RecordsFixture {
protected:
    // Uploads contents as the record's attachment through the record core, as the editor does.
    CRecord* Attach(const std::string& field1, const std::string& fileName,
                    const std::string& contents) {
        CRecord* record = FindRecord(field1);
        if (record == nullptr)
            return nullptr;
        const fs::path source = m_client->Root() / "upload" / fileName;
        fs::create_directories(source.parent_path());
        WriteWhole(source, contents);
        CWriterRecordAttachments attachments(*Session().Connector()->GetWriter());
        if (!attachments.Upload(*record, source, MakeAttachmentKey()))
            return nullptr;
        View()->UpdateRecordInView(*record);
        return record;
    }

    // Selects the list row of the record whose field 1 reads field1, so the pane shows it.
    bool SelectRow(const QString& field1) const {
        auto* list = Frame()->findChild<QTableView*>("recordList");
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                if (model->index(row, column).data().toString() == field1) {
                    list->selectRow(row);
                    return true;
                }
            }
        }
        return false;
    }

    // Presses OK with "Show in explorer" chosen and answers the folder chooser with folder.
    bool SaveInto(CAttachmentDownloadDlg& dialog, const fs::path& folder) {
        Child<QRadioButton>(&dialog, "showInExplorerRadio")->setChecked(true);
        CUiScript script;
        script.Then([] { return ModalNamed("folderChooserDialog") != nullptr; },
                    [folder] {
                        QWidget* chooser = ModalNamed("folderChooserDialog");
                        EXPECT_EQ(chooser->windowTitle(), "Choose download location");
                        SetText(chooser, "folderEdit", QString::fromStdString(folder.string()));
                        Click(chooser, "okButton");
                    },
                    "folder chooser");
        return RunScripted(script, [&dialog] { Click(&dialog, "okButton"); });
    }
};

// The server pads attachment contents with zero bytes to whole 24-byte cipher blocks and keeps
// no length, so a download is the original followed by up to 23 zero bytes.
std::string Padded(const std::string& original) {
    return original + std::string((24 - original.size() % 24) % 24, '\0');
}

TEST_F(AttachmentDownloadTest, OpenAndShowInFolderWriteTheAttachmentAndThePaneAsksForIt) {
    const CCaughtOpener opener(m_client->Root());
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    std::string contents = "quarterly figures\x01\x02";
    contents += std::string("\0\xff tail", 7);
    CRecord* record = Attach("alice", "figures.bin", contents);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(contents.size(), 26u);

    // The pane draws the attachment's name as a link; clicking it, or double-clicking its line,
    // opens the download dialog (closed here each time).
    ASSERT_TRUE(SelectRow("alice"));
    ASSERT_EQ(View()->GetSelectedRecord(), record);
    CCofferlyDetailView* pane = View()->DetailPane();
    QSignalSpy asked(pane, &CCofferlyDetailView::AttachmentOpenRequested);
    pane->grab();
    const auto& areas = pane->HotAreas();
    const auto link =
        std::find_if(areas.begin(), areas.end(), [](const auto& area) { return area.attachment; });
    ASSERT_NE(link, areas.end());
    const QRect linkRect = link->rect;
    // Each press opens the download dialog, which the script closes again.
    const auto pressOpensTheDialog = [this](const std::function<void()>& press) {
        CUiScript script;
        script.Then(
            [] { return ModalNamed("attachmentDownloadDialog") != nullptr; },
            [] { qobject_cast<QDialog*>(ModalNamed("attachmentDownloadDialog"))->reject(); },
            "download dialog");
        return RunScripted(script, press);
    };
    ASSERT_TRUE(pressOpensTheDialog(
        [&] { QTest::mouseClick(pane, Qt::LeftButton, {}, linkRect.center()); }));
    EXPECT_EQ(asked.count(), 1);
    ASSERT_TRUE(pressOpensTheDialog(
        [&] { QTest::mouseDClick(pane, Qt::LeftButton, {}, QPoint(10, linkRect.center().y())); }));
    EXPECT_EQ(asked.count(), 2);

    // Open: into the private temporary folder, then to the desktop's opener.
    const fs::path temp = m_app->TempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(fs::status(temp).permissions() & fs::perms::all, fs::perms::owner_all);
    {
        CAttachmentDownloadDlg dialog(Session(), *record, temp, Frame());
        EXPECT_EQ(dialog.windowTitle(), "Attachment Download");
        EXPECT_TRUE(Child<QRadioButton>(&dialog, "openRadio")->isChecked());
        Click(&dialog, "okButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.DownloadedFile(), temp / "figures.bin");
    }
    const fs::path opened = opener.Opened(1);
    EXPECT_EQ(opened, temp / "figures.bin");
    EXPECT_EQ(ReadWhole(opened), Padded(contents));
    EXPECT_EQ(ReadWhole(opened).size(), 48u);

    // Show in explorer: into the chosen folder, which is then opened. An existing file of that
    // name is replaced only when the user agrees.
    const fs::path folder = m_client->Root() / "downloads";
    fs::create_directories(folder);
    WriteWhole(folder / "figures.bin", "keep me");
    CAttachmentDownloadDlg dialog(Session(), *record, temp, Frame());
    m_prompt->Queue(PromptAnswer::No);
    ASSERT_TRUE(SaveInto(dialog, folder));
    EXPECT_TRUE(Shown("\"" + (folder / "figures.bin").string() +
                      "\" already exists. Do you want to replace it?"));
    EXPECT_EQ(ReadWhole(folder / "figures.bin"), "keep me");
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    m_prompt->Queue(PromptAnswer::Yes);
    ASSERT_TRUE(SaveInto(dialog, folder));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ReadWhole(folder / "figures.bin"), Padded(contents));
    EXPECT_EQ(opener.Opened(2), folder);
}

TEST_F(AttachmentDownloadTest, FailuresLeaveNothingBehindAndSayWhy) {
    const CCaughtOpener opener(m_client->Root());
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    CRecord* record = Attach("build-bot", "token.txt", "secret token");
    ASSERT_NE(record, nullptr);
    const fs::path temp = m_app->TempFolder();
    const std::string id = record->GetID().ToText();

    // A name that climbs out of the folder, or that is only "..", stays inside it.
    struct NameCase {
        std::string stored;
        std::string written;
    };
    const NameCase names[] = {
        {"../../escape.txt", "escape.txt"},
        {"..\\..\\back.txt", "back.txt"},
        {"..", id + ".tmp"},
        {"sub/dir/name.txt", "name.txt"},
        {std::string("cut\0/../x.txt", 13), "cut"},
    };
    for (const NameCase& name : names) {
        SCOPED_TRACE(name.written);
        CRecord copy;
        copy.SetID(record->GetID());
        copy.SetAttachmentKey(record->GetAttachmentKey());
        copy.SetAttachmentName(name.stored);
        CAttachmentDownloadDlg dialog(Session(), copy, temp, Frame());
        Click(&dialog, "okButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.DownloadedFile(), temp / name.written);
        EXPECT_EQ(ReadWhole(temp / name.written), Padded("secret token"));
    }
    EXPECT_FALSE(fs::exists(temp.parent_path().parent_path() / "escape.txt"));

    // Each failure keeps the dialog open with its message and writes no file.
    struct FailureCase {
        const char* what;
        std::string name;
        std::string key;
        std::string message;
    };
    fs::create_directories(temp / "taken");
    const FailureCase failures[] = {
        {"no attachment", "", record->GetAttachmentKey(), "This record has no attachment."},
        {"unknown to the server", "ghost.txt", "Zz9$Zz9$Zz9$Zz9$",
         "The attachment could not be downloaded."},
        {"a folder in the way", "taken", record->GetAttachmentKey(),
         "Cofferly could not write the file \"" + (temp / "taken").string() + "\"."},
    };
    for (const FailureCase& failure : failures) {
        SCOPED_TRACE(failure.what);
        CRecord copy;
        // The ghost belongs to a record without an attachment on the server.
        copy.SetID(failure.name == "ghost.txt" ? FindRecord("alice.private")->GetID()
                                               : record->GetID());
        copy.SetAttachmentKey(failure.key);
        copy.SetAttachmentName(failure.name);
        CAttachmentDownloadDlg dialog(Session(), copy, temp, Frame());
        dialog.show();
        m_prompt->Clear();
        Click(&dialog, "okButton");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(m_prompt->Texts(), std::vector<std::string>{failure.message});
        EXPECT_TRUE(dialog.DownloadedFile().empty());
        if (!failure.name.empty() && failure.name != "taken") {
            EXPECT_FALSE(fs::exists(temp / failure.name));
        }
        dialog.reject();
    }

    // A folder nobody may write to, not even the superuser.
    if (fs::is_directory("/proc/self")) {
        CAttachmentDownloadDlg dialog(Session(), *record, temp, Frame());
        dialog.show();
        m_prompt->Clear();
        ASSERT_TRUE(SaveInto(dialog, "/proc"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(Shown("Cofferly could not write the file \"/proc/token.txt\"."));
        dialog.reject();
    }
    // Nothing was handed to the opener but the successful downloads above.
    EXPECT_FALSE(opener.Opened(static_cast<int>(std::size(names))).empty());
    EXPECT_EQ(opener.Count(), static_cast<int>(std::size(names)));
    EXPECT_TRUE(m_client->ExitCodes().empty());
}

} // namespace
} // namespace cofferly::guitest
