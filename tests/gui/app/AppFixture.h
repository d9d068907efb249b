/*
 * Gives each test a fresh isolated client on top of the end-to-end server fixture and starts the
 * desktop app signed in through its real sign-in dialog. StartSignedIn queues FillAndSubmit as a
 * UI-script step before InitInstance, because the dialog runs as a modal and only the script's
 * timer can fill it from inside that loop. After start-up, the other helpers read the main frame,
 * view and session. TearDown destroys the app before the client, which clears the process-wide
 * prompt, exit hook and singletons that the client installed.
 */
#pragma once

#include "GuiTestSupport.h"
#include "e2e/ServerFixture.h"

#include "core/app/CSession.h"
#include "core/model/CRecord.h"
#include "core/model/CUserItem.h"
#include "gui/app/CCofferlyDesktopApp.h"
#include "gui/app/CMainFrame.h"
#include "gui/views/CCofferlyDesktopView.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>

namespace cofferly::guitest {

// Credentials default to the end-to-end suite's user, password and company key, while host and
// caFile stay empty until Input() copies them from the fixture's s_host and s_caFile.
struct SignInInput {
    std::string user = e2e::kUser;
    std::string password = e2e::kPassword;
    std::string companyKey = e2e::kCompanyKey;
    std::string host;
    std::string caFile;
};

// Fills the sign-in dialog (revealing the self-hosted fields) and presses OK.
inline void FillAndSubmit(QWidget* dialog, const SignInInput& input) {
    auto* host = Child<QLineEdit>(dialog, "hostEdit");
    // The host and CA-file fields start hidden, so the self-hosted link is activated only when
    // they are not visible, and a dialog that already shows them is left as it is.
    if (!host->isVisible())
        emit Child<QLabel>(dialog, "selfHostedLink")->linkActivated("#");
    Child<QLineEdit>(dialog, "emailEdit")->setText(QString::fromStdString(input.user));
    Child<QLineEdit>(dialog, "passwordEdit")->setText(QString::fromStdString(input.password));
    Child<QLineEdit>(dialog, "companyKeyEdit")->setText(QString::fromStdString(input.companyKey));
    host->setText(QString::fromStdString(input.host));
    Child<QLineEdit>(dialog, "caFileEdit")->setText(QString::fromStdString(input.caFile));
    QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
}

// A client of its own against the suite's server, with the demo company.
class AppFixture : public e2e::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Created after the server is up, so each test gets its own folders, scripted prompt and
        // exit record.
        m_client = std::make_unique<CIsolatedClient>();
    }
    void TearDown() override {
        // The app goes first so that nothing in it outlives the prompt and exit hook the client
        // removes.
        m_app.reset();
        m_client.reset();
        ServerFixture::TearDown();
    }

    SignInInput Input() const {
        SignInInput input;
        input.host = s_host;
        input.caFile = s_caFile;
        return input;
    }

    // Start-up signed in as input's user; false when no main window came up.
    bool StartSignedIn(const SignInInput& input) {
        m_app = std::make_unique<CCofferlyDesktopApp>();
        CUiScript script;
        // Input is captured by value because the action runs later from the script's timer, once
        // the sign-in dialog is the active modal widget.
        script.Then([] { return ModalNamed("signInDialog") != nullptr; },
                    [input] { FillAndSubmit(ModalNamed("signInDialog"), input); },
                    "sign-in dialog");
        // Started before InitInstance, which does not return while the sign-in dialog's modal loop
        // runs.
        script.Start();
        const bool started = m_app->InitInstance({});
        // Success needs all three: InitInstance reported success, the sign-in step actually ran,
        // and a main frame exists.
        return started && script.Done() && m_app->MainFrame() != nullptr;
    }
    bool StartSignedIn() { return StartSignedIn(Input()); }

    CMainFrame* Frame() const { return m_app->MainFrame(); }
    CCofferlyDesktopView* View() const { return Frame()->View(); }
    int RowCount() const {
        return Frame()->findChild<QTableView*>("recordList")->model()->rowCount();
    }
    int LiveRecordCount() const {
        int count = 0;
        // Counts session records not marked deleted, so it can differ from RowCount, which counts
        // what the list's model shows; for example, 5 records with 1 deleted give 4 here.
        for (const CRecord* record : m_app->Session()->Database().GetRecords())
            count += record->IsDeleted() ? 0 : 1;
        return count;
    }
    QStringList GroupEntries() const {
        QStringList entries;
        const QComboBox* box = Frame()->findChild<QComboBox*>("groupBox");
        for (int i = 0; i < box->count(); ++i)
            entries << box->itemText(i);
        return entries;
    }

    std::unique_ptr<CIsolatedClient> m_client;
    std::unique_ptr<CCofferlyDesktopApp> m_app;
};

} // namespace cofferly::guitest
