#pragma once

#include "gui/app/AppFixture.h"

#include "core/app/CSession.h"
#include "core/model/CDatabaseObj.h"
#include "gui/app/CEditorCommands.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>

#include <deque>
#include <functional>

namespace cofferly::guitest {

// Records every message box like the scripted prompt, but answers the questions from a queue
// (Yes once the queue is empty).
class CAnsweringPrompt : public CScriptedPrompt {
public:
    void Queue(PromptAnswer answer) { m_answers.push_back(answer); }

    bool AskYesNo(const std::string& text, MessageIcon icon, const std::string& caption) override {
        ShowMessage(text, icon, caption);
        return Next() == PromptAnswer::Yes;
    }
    PromptAnswer AskYesNoCancel(const std::string& text, MessageIcon icon,
                                const std::string& caption) override {
        ShowMessage(text, icon, caption);
        return Next();
    }
    PromptAnswer AskYesNoBackup(const std::string& text, MessageIcon icon,
                                const std::string& caption) override {
        ShowMessage(text, icon, caption);
        return Next();
    }

private:
    PromptAnswer Next() {
        if (m_answers.empty())
            return PromptAnswer::Yes;
        const PromptAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::deque<PromptAnswer> m_answers;
};

class EditorsFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        SetAppPrompt(m_prompt);
    }

    bool StartAs(const char* user, const char* password) {
        SignInInput input = Input();
        input.user = user;
        input.password = password;
        return StartSignedIn(input);
    }
    // Ends the client without its closing work and signs in again as the given user.
    bool RestartAs(const char* user, const char* password) {
        Frame()->hide();
        m_app.reset();
        CDBConnector::SetInstance(nullptr);
        CAppPrefMgr::SetInstance(nullptr);
        return StartAs(user, password);
    }

    CSession& Session() const { return *m_app->Session(); }
    CDatabaseObj& Database() const { return Session().Database(); }
    CEditorCommands& Editors() const { return Frame()->Editors(); }

    // Runs a modal command while the script works its dialogs; true when the script finished.
    static bool RunScripted(CUiScript& script, const std::function<void()>& command) {
        script.Start();
        command();
        return script.Finish();
    }

    template <typename Item> static Item* FindLive(const auto& list, const std::string& name) {
        for (Item* item : list) {
            if (!item->IsDeleted() && item->GetName() == name)
                return item;
        }
        return nullptr;
    }
    CTypeItem* FindType(const std::string& name) const {
        return FindLive<CTypeItem>(Database().GetTypes(), name);
    }
    CCategoryItem* FindGroup(const std::string& name) const {
        return FindLive<CCategoryItem>(Database().GetGroups(), name);
    }
    CRecord* FindRecord(const std::string& field1) const {
        for (CRecord* record : Database().GetRecords()) {
            if (!record->IsDeleted() && record->GetField(0) == field1)
                return record;
        }
        return nullptr;
    }
    bool Shown(std::string_view text) const {
        for (const std::string& shown : m_prompt->Texts()) {
            if (shown == text)
                return true;
        }
        return false;
    }

    std::shared_ptr<CAnsweringPrompt> m_prompt = std::make_shared<CAnsweringPrompt>();
};

inline void Click(QWidget* dialog, const char* name) {
    auto* button = Child<QAbstractButton>(dialog, name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks from the event loop, for a button that opens a dialog of its own: the script's later
// steps then run inside that dialog's loop rather than waiting for this step to return.
inline void ClickLater(QWidget* dialog, const char* name) {
    auto* button = Child<QAbstractButton>(dialog, name);
    ASSERT_NE(button, nullptr) << name;
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

inline void SetText(QWidget* dialog, const char* name, const QString& text);

// Types a path into a file dialog of the toolkit's own kind and accepts it.
inline void ChooseFile(QWidget* dialog, const QString& path) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    const QFileInfo info(path);
    files->setDirectory(info.absolutePath());
    SetText(files, "fileNameEdit", info.fileName());
    QMetaObject::invokeMethod(files, "accept");
}

inline void SetText(QWidget* dialog, const char* name, const QString& text) {
    auto* edit = Child<QLineEdit>(dialog, name);
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(text);
}

// Selects the list editor's row of that name.
inline void SelectItem(QWidget* dialog, const QString& name) {
    auto* list = Child<QListWidget>(dialog, "itemList");
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem*> rows = list->findItems(name, Qt::MatchExactly);
    ASSERT_FALSE(rows.isEmpty()) << name.toStdString();
    list->setCurrentItem(rows.front());
}

inline QStringList ItemNames(QWidget* dialog) {
    QStringList names;
    auto* list = Child<QListWidget>(dialog, "itemList");
    for (int row = 0; list && row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

} // namespace cofferly::guitest
