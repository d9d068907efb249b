#pragma once

#include "RecordsFixture.h"

#include "core/edit/CRecordEditor.h"
#include "core/edit/RecordAttachments.h"
#include "core/service/CDBConnector.h"
#include "gui/app/CMainFrame.h"
#include "gui/dialogs/CDetailViewDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>
#include <vector>

namespace cofferly::guitest {

// The record editor opened on its own over the signed-in client: its services store through the
// real writer and note which records the main view would have been told about.
class DetailViewFixture : public RecordsFixture {
protected:
    RecordEditorServices Services() {
        m_attachments =
            std::make_unique<CWriterRecordAttachments>(*Session().Connector()->GetWriter());
        RecordEditorServices services;
        services.attachments = m_attachments.get();
        services.recordAdded = [this](CRecord& record) { m_added.push_back(&record); };
        services.recordUpdated = [this](CRecord& record) { m_updated.push_back(&record); };
        return services;
    }
    std::unique_ptr<CDetailViewDlg> MakeDialog(DetailViewHooks hooks = {}) {
        m_added.clear();
        m_updated.clear();
        auto dialog =
            std::make_unique<CDetailViewDlg>(Session(), Services(), std::move(hooks), Frame());
        return dialog;
    }
    // Reloads the vault from the server; records must be found again afterwards.
    void Reload() { Frame()->ReloadVault(); }

    std::unique_ptr<CWriterRecordAttachments> m_attachments;
    std::vector<CRecord*> m_added;
    std::vector<CRecord*> m_updated;
};

inline QLineEdit* FieldEdit(QWidget* dialog, int number) {
    return Child<QLineEdit>(dialog, QString("field%1").arg(number).toUtf8().constData());
}

inline QString LabelText(QWidget* dialog, int number) {
    auto* label = Child<QLabel>(dialog, QString("label%1").arg(number).toUtf8().constData());
    return label ? label->text() : QString();
}

// Chooses the entry of that text in one of the editor's drop-down lists, as a click would.
inline void ChooseEntry(QWidget* dialog, const char* boxName, const QString& text) {
    auto* box = Child<QComboBox>(dialog, boxName);
    ASSERT_NE(box, nullptr) << boxName;
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
}

inline QStringList Entries(QWidget* dialog, const char* boxName) {
    QStringList entries;
    auto* box = Child<QComboBox>(dialog, boxName);
    for (int i = 0; box && i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

inline void SetNote(QWidget* dialog, const QString& text) {
    auto* note = Child<QPlainTextEdit>(dialog, "noteEdit");
    ASSERT_NE(note, nullptr);
    note->setPlainText(text);
}

} // namespace cofferly::guitest
