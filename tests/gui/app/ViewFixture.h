#pragma once

#include "AppFixture.h"

#include "core/prefs/CAppPrefMgr.h"
#include "gui/app/CViewCommands.h"
#include "gui/dialogs/COptionsDlg.h"

#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>

namespace cofferly::guitest {

// A signed-in client whose windows the view tests drive, restarted the ordinary way when a
// test needs to see what the server kept.
class ViewFixture : public AppFixture {
protected:
    bool CloseAndStartAgain() {
        Frame()->close();
        m_app.reset();
        CDBConnector::SetInstance(nullptr);
        CAppPrefMgr::SetInstance(nullptr);
        return StartSignedIn();
    }
    CAppPrefMgr& Prefs() const { return *m_app->Session()->Prefs(); }
    CViewCommands& Commands() const { return *Frame()->findChild<CViewCommands*>("viewCommands"); }

    void ClickViewButton(const char* name) {
        QTest::mouseClick(Frame()->findChild<QToolButton*>(name), Qt::LeftButton);
    }
    static QStringList Labels(const QAbstractItemModel* model, const QModelIndex& parent = {}) {
        QStringList labels;
        for (int row = 0; row < model->rowCount(parent); ++row)
            labels << model->index(row, 0, parent).data().toString();
        return labels;
    }
    QStringList ListLabels(const char* name) const {
        return Labels(Frame()->findChild<QAbstractItemView*>(name)->model());
    }

    // Opens the Options sheet on the page, runs steps on it, then presses OK.
    void RunOptions(int page, const std::function<void(QWidget*)>& steps) {
        CUiScript script;
        script.Then([] { return ModalNamed("optionsDialog") != nullptr; },
                    [page, steps] {
                        QWidget* dialog = ModalNamed("optionsDialog");
                        Child<QTabWidget>(dialog, "optionsPages")->setCurrentIndex(page);
                        steps(dialog);
                        QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
                    },
                    "options sheet");
        script.Start();
        Commands().OptionsAction()->trigger();
        EXPECT_TRUE(script.Finish());
    }
};

} // namespace cofferly::guitest
