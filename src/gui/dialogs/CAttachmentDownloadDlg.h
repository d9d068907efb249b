#pragma once

#include "core/model/CRecord.h"

#include <QDialog>

#include <filesystem>

class QRadioButton;

namespace cofferly {

class CSession;

// "Attachment Download": opens a record's attachment from the private temporary folder, or
// saves it in a folder the user chooses and shows that folder. A failure keeps the dialog open
// with a message, so the user can choose again or cancel.
class CAttachmentDownloadDlg : public QDialog {
    Q_OBJECT
public:
    // Keeps its own copy of the record's id and attachment, so a lock that empties the vault
    // while the dialog is open leaves nothing dangling.
    CAttachmentDownloadDlg(CSession& session, const CRecord& record,
                           std::filesystem::path tempFolder, QWidget* parent = nullptr);

    // Where the last download was written; empty until one succeeded.
    const std::filesystem::path& DownloadedFile() const { return m_downloaded; }

private:
    void OnOk();
    bool OpenAttachment();
    bool SaveAttachmentInFolder();
    // Downloads into folder under the attachment's own name (its last path component); false
    // after a message.
    bool DownloadInto(const std::filesystem::path& folder, bool askBeforeReplacing);

    CSession& m_session;
    CRecord m_attachment;
    std::filesystem::path m_tempFolder;
    std::filesystem::path m_downloaded;
    QRadioButton* m_open;
    QRadioButton* m_showInFolder;
};

} // namespace cofferly
