#pragma once

#include "RecordsFixture.h"

#include "core/model/CCategoryItem.h"
#include "core/model/CRecord.h"
#include "gui/app/CExchangeCommands.h"
#include "gui/views/CRecordListCtrl.h"
#include "gui/views/CRecordListModel.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cofferly::guitest {

// A signed-in client with the exchange commands built on its main window, a folder for the
// files the tests write, and xdg-email replaced by a stub that writes its arguments, one a
// line, to a log.
class ExchangeFixture : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        m_dir = m_client->Root() / "exchange";
        std::filesystem::create_directories(m_dir / "bin");
        m_mailLog = m_dir / "xdg-email.log";
        const std::filesystem::path stub = m_dir / "bin" / "xdg-email";
        std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '"
                            << m_mailLog.string() << "'\n";
        std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_path = path != nullptr ? path : "";
        setenv("PATH", ((m_dir / "bin").string() + ":" + m_path).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", m_path.c_str(), 1);
        RecordsFixture::TearDown();
    }

    // Signs in; the commands are the main window's.
    bool Start(const char* user, const char* password, bool restart = false) {
        if (!(restart ? RestartAs(user, password) : StartAs(user, password)))
            return false;
        m_commands = &Frame()->Exchange();
        return true;
    }
    CExchangeCommands& Commands() const { return *m_commands; }

    // The records of the record list, in row order (list mode).
    std::vector<CRecord*> ListedRecords() const {
        const CRecordListModel* model = View()->RecordList()->Model();
        std::vector<CRecord*> records;
        for (int row = 0; row < model->rowCount(); ++row)
            records.push_back(model->RecordAt(row));
        return records;
    }
    std::vector<CRecord*> SelectedListRecords() const {
        const CRecordListCtrl* list = View()->RecordList();
        std::vector<CRecord*> records;
        for (const QModelIndex& row : list->selectionModel()->selectedRows())
            records.push_back(list->Model()->RecordAt(row.row()));
        return records;
    }
    // Field 1 of the live records of a group, sorted.
    std::vector<std::string> FieldsOfGroup(const std::string& group) const {
        std::vector<std::string> fields;
        const CCategoryItem* item = FindGroup(group);
        for (const CRecord* record : Database().GetRecords()) {
            if (item != nullptr && !record->IsDeleted() && record->GetGroupID() == item->GetID())
                fields.push_back(record->GetField(0));
        }
        std::sort(fields.begin(), fields.end());
        return fields;
    }

    static std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static CUiScript::Condition Modal(const char* name) {
        return [name] { return ModalNamed(name) != nullptr; };
    }
    // Steps of the save or open dialog: the path typed and accepted.
    static void ChooseIn(const char* dialog, const std::filesystem::path& path) {
        ChooseFile(ModalNamed(dialog), QString::fromStdString(path.string()));
    }
    static void SetExportPassword(const QString& password, const QString& confirm) {
        QWidget* dialog = ModalNamed("exportPasswordDialog");
        SetText(dialog, "exportPasswordEdit", password);
        SetText(dialog, "exportConfirmEdit", confirm);
        Click(dialog, "okButton");
    }
    // The tip's Continue, with "Don't show this again" as asked.
    static void ContinueTip(const char* title, bool dontShowAgain) {
        QWidget* dialog = ModalNamed("exchangeTipDialog");
        EXPECT_EQ(dialog->windowTitle().toStdString(), title);
        Child<QCheckBox>(dialog, "dontShowCheck")->setChecked(dontShowAgain);
        Click(dialog, "continueButton");
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_mailLog;
    std::string m_path;
    QPointer<CExchangeCommands> m_commands;
};

} // namespace cofferly::guitest
