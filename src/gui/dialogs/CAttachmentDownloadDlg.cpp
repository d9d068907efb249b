/*
 * Lets the user either open a record's attachment or save it to a chosen folder, and downloads it
 * through the session's connector. OK dispatches on the checked radio button to OpenAttachment or
 * SaveAttachmentInFolder; both build the target through DownloadInto, which records the written
 * path in m_downloaded. Any failure shows a warning through the application prompt and returns
 * false, so OnOk leaves the dialog open; success accepts it. The attachment's id, name and key are
 * copied into a private record at construction.
 */
#include "gui/dialogs/CAttachmentDownloadDlg.h"

#include "core/app/CSession.h"
#include "core/exchange/CExportFolder.h"
#include "core/platform/TextCodec.h"
#include "core/service/CDBConnector.h"
#include "core/service/CDBReader.h"
#include "gui/dialogs/CFolderChooserDlg.h"
#include "gui/dialogs/QtText.h"
#include "gui/platform/CQtPrompt.h"
#include "gui/platform/ShellOpen.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include <fstream>
#include <system_error>

namespace cofferly {

namespace fs = std::filesystem;

namespace {

constexpr const char* kChooseFolderTitle = "Choose download location";

// Quotes a path for messages, passing its text through Utf8ToCp1252, the reverse of the conversion
// DownloadInto applies to the file name.
std::string Quoted(const fs::path& path) {
    return "\"" + Utf8ToCp1252(path.string()) + "\"";
}

// QUrl percent-encodes spaces and non-ASCII characters, so ShellOpen gets a well-formed file URL
// for any local name.
std::string LocalFileUrl(const fs::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString().toStdString();
}

void Tell(const std::string& text) {
    AppPrompt().ShowMessage(text, MessageIcon::Exclamation);
}

} // namespace

CAttachmentDownloadDlg::CAttachmentDownloadDlg(CSession& session, const CRecord& record,
                                               fs::path tempFolder, QWidget* parent)
    : QDialog(parent), m_session(session), m_tempFolder(std::move(tempFolder)),
      m_open(new QRadioButton("Open", this)),
      m_showInFolder(new QRadioButton("Show in explorer", this)) {
    // Only the id, attachment name and key are copied; the rest of m_attachment keeps its default
    // values.
    m_attachment.SetID(record.GetID());
    m_attachment.SetAttachmentName(record.GetAttachmentName());
    m_attachment.SetAttachmentKey(record.GetAttachmentKey());

    setObjectName("attachmentDownloadDialog");
    setWindowTitle("Attachment Download");
    auto* question = new QLabel("What should Cofferly do with this file?", this);
    auto* name = new QLabel(ToQt(record.GetAttachmentName()), this);
    name->setObjectName("attachmentNameLabel");
    // Plain text, so a server-supplied name with markup characters is shown literally rather than
    // as rich text.
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    m_open->setObjectName("openRadio");
    m_open->setChecked(true);
    m_showInFolder->setObjectName("showInExplorerRadio");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(question);
    layout->addWidget(name);
    layout->addSpacing(6);
    layout->addWidget(m_open);
    layout->addWidget(m_showInFolder);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    setMinimumWidth(340);

    connect(buttons, &QDialogButtonBox::accepted, this, &CAttachmentDownloadDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CAttachmentDownloadDlg::OnOk() {
    // Checked on OK, so a record without an attachment still opens the dialog, but OK only shows
    // this message.
    if (!m_attachment.HasAttachment()) {
        Tell("This record has no attachment.");
        return;
    }
    // Each branch returns false after its own message or after the user declined, keeping the
    // dialog open; only true closes it.
    if (m_open->isChecked() ? OpenAttachment() : SaveAttachmentInFolder())
        accept();
}

bool CAttachmentDownloadDlg::OpenAttachment() {
    // The folder may have been removed since start-up; it is made again, private to the user.
    if (!CExportFolder::PrepareTempFolder(m_tempFolder)) {
        Tell("Cofferly could not prepare its temporary folder.");
        return false;
    }
    if (!DownloadInto(m_tempFolder, false))
        return false;
    if (!ShellOpen(LocalFileUrl(m_downloaded)))
        Tell("No program could be found to open " + Quoted(m_downloaded) + ".");
    return true;
}

bool CAttachmentDownloadDlg::SaveAttachmentInFolder() {
    CFolderChooserDlg chooser(kChooseFolderTitle, this);
    // A cancelled folder chooser returns false with no message, so the download dialog stays open.
    if (chooser.exec() != QDialog::Accepted)
        return false;
    const fs::path folder = chooser.GetFolder();
    // Only this path asks before replacing; the temporary folder passes false and asks nothing.
    if (!DownloadInto(folder, true))
        return false;
    // Opens the folder, not the file, so the user sees where the attachment went.
    if (!ShellOpen(LocalFileUrl(folder)))
        Tell("The attachment was saved as " + Quoted(m_downloaded) +
             ", but no file manager could be opened.");
    return true;
}

bool CAttachmentDownloadDlg::DownloadInto(const fs::path& folder, bool askBeforeReplacing) {
    // The name comes from the server: only its last component is used, and nothing after a zero
    // byte, so it can neither leave the folder nor be cut short by the file system.
    const std::string& stored = m_attachment.GetAttachmentName();
    // The name is cut at the first zero byte; when there is none, find returns npos and substr
    // keeps the whole string. TempFileName also gets the id as text, and its result is converted
    // to UTF-8 for the path.
    const std::string name = Cp1252ToUtf8(CExportFolder::TempFileName(
        stored.substr(0, stored.find('\0')), m_attachment.GetID().ToText()));
    const fs::path target = folder / name;

    std::error_code error;
    // The error_code overload does not throw, and symlink_status does not follow a link at the
    // target; a missing target or a failed query both leave exists() false.
    const fs::file_status status = fs::symlink_status(target, error);
    if (fs::is_directory(status)) {
        Tell("Cofferly could not write the file " + Quoted(target) + ".");
        return false;
    }
    // Remembered so that a failed download removes only a file this call created.
    const bool existed = fs::exists(status);
    if (askBeforeReplacing && existed &&
        !AppPrompt().AskYesNo(Quoted(target) + " already exists. Do you want to replace it?",
                              MessageIcon::Question))
        return false;
    // Trying the file before the download tells a folder we cannot write to from a failed
    // download; appending leaves an existing file as it is.
    if (!std::ofstream(target, std::ios::binary | std::ios::app)) {
        Tell("Cofferly could not write the file " + Quoted(target) + ".");
        return false;
    }

    const std::shared_ptr<CDBConnector>& connector = m_session.Connector();
    // Only a return value of exactly 1 is success; a missing connector counts as a failed
    // download.
    if (!connector || connector->GetReader()->DownloadAttachment(m_attachment, target) != 1) {
        if (!existed)
            fs::remove(target, error);
        Tell("The attachment could not be downloaded.");
        return false;
    }
    // Set only on success, so a failed retry keeps the path of the earlier download.
    m_downloaded = target;
    return true;
}

} // namespace cofferly
