/*
 * Builds the main window around one session and wires its parts together. The constructor creates
 * the view and the lock, editor, record and exchange command objects, connects the view's signals
 * and the connector's service-error callback to them, then builds the menus and toolbar from their
 * actions. Reload and close share the m_busy flag: a reload holds it while its worker runs, and a
 * close is refused while it is set or the unlock dialog is up. Window placement goes through
 * CWindowPlacement in both directions, each time against the primary screen's work area.
 */
#include "gui/app/CMainFrame.h"

#include "core/app/CSession.h"
#include "core/app/CWindowPlacement.h"
#include "core/app/ServiceNotice.h"
#include "core/prefs/CAppPrefMgr.h"
#include "core/service/CDBConnector.h"
#include "gui/app/CBasicProgressBar.h"
#include "gui/app/CEditorCommands.h"
#include "gui/app/CExchangeCommands.h"
#include "gui/app/CHelpCommands.h"
#include "gui/app/CLockController.h"
#include "gui/app/CRecordCommands.h"
#include "gui/dialogs/CDBConnectionDlg.h"
#include "gui/platform/CQtPrompt.h"
#include "gui/platform/CUiDispatcher.h"
#include "gui/platform/ExitAtOnce.h"
#include "gui/views/CCofferlyDesktopView.h"
#include "gui/views/CRecordPrinter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace cofferly {

namespace {

// Turns a Qt rectangle into edges with an exclusive right and bottom: left 10 and width 100 give
// right 110, where QRect::right() would give 109.
ScreenRect ToScreenRect(const QRect& rect) {
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// Uses the primary screen's work area, its full geometry when the work area comes back empty, or a
// default-sized rectangle at the origin when there is no screen.
ScreenRect WorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {0, 0, CWindowPlacement::kDefaultWidth, CWindowPlacement::kDefaultHeight};
    const QRect available = screen->availableGeometry();
    return ToScreenRect(available.isEmpty() ? screen->geometry() : available);
}

} // namespace

// Members are initialised in the header's declaration order, which this list follows. The record
// commands take the editor commands, and every command object takes the view, so each must already
// exist when the next is built.
CMainFrame::CMainFrame(CSession& session, const std::filesystem::path& tempFolder, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_view(new CCofferlyDesktopView(session, this)),
      m_lock(new CLockController(*this, session)),
      m_editors(new CEditorCommands(session, m_view, this)),
      m_records(new CRecordCommands(session, *m_view, *m_editors, this)),
      m_exchange(new CExchangeCommands(session, *m_view, tempFolder, this)) {
    m_records->SetTempFolder(tempFolder);
    // The record commands reach export only through this callback, which calls the exchange
    // commands when it runs.
    m_records->SetExportCommand([this] { m_exchange->ExportCvx(); });
    setObjectName("mainFrame");
    setWindowTitle(kTitle);
    setMinimumSize(CWindowPlacement::kMinimumWidth, CWindowPlacement::kMinimumHeight);
    setCentralWidget(m_view);
    BuildMenus();
    BuildToolbar();
    statusBar()->setObjectName("statusBar");
    statusBar()->setVisible(false);

    connect(m_view, &CCofferlyDesktopView::ReloadRequested, this, &CMainFrame::ReloadVault);
    connect(m_view, &CCofferlyDesktopView::FilesDropped, m_exchange,
            &CExchangeCommands::ImportFiles);
    // A later start hands over the file it was given.
    connect(this, &CMainFrame::CommandLineReceived, m_exchange, [this](const QString& line) {
        if (!line.trimmed().isEmpty())
            m_exchange->OpenFile(line);
    });
    // Each notice is handed to the window thread through RunAndWait, and the reporting caller is
    // blocked until HandleServiceNotice has finished there.
    m_session.Connector()->SetServiceErrorHandler([this](std::uint16_t code) {
        CUiDispatcher::Instance().RunAndWait([this, code] { HandleServiceNotice(code); });
    });
    m_lock->ResetIdleTimer();
}

CMainFrame::~CMainFrame() {
    // The callback is cleared so a notice that comes later no longer reaches a destroyed frame.
    m_session.Connector()->SetServiceErrorHandler(nullptr);
}

void CMainFrame::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("fileMenu");
    m_exchange->AddMenus(file);
    file->addSeparator();
    QAction* print = file->addAction("&Print...");
    print->setObjectName("printAction");
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(print, &QAction::triggered, this,
            [this] { CRecordPrinter::PrintRecordList(*m_view, false, this); });
    QAction* preview = file->addAction("Print Pre&view");
    preview->setObjectName("printPreviewAction");
    connect(preview, &QAction::triggered, this,
            [this] { CRecordPrinter::PrintRecordList(*m_view, true, this); });
    file->addSeparator();
    QAction* exit = file->addAction("E&xit");
    exit->setObjectName("exitAction");
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* item = menuBar()->addMenu("&Item");
    item->setObjectName("itemMenu");
    // Edit Types is added first so that AddToItemMenu, which inserts before the menu's first
    // action, puts the record commands above it; Edit Groups is appended after them.
    connect(item->addAction("Edit &Types..."), &QAction::triggered, m_editors,
            &CEditorCommands::EditTypes);
    m_records->AddToItemMenu(item);
    connect(item->addAction("Edit &Groups..."), &QAction::triggered, m_editors,
            &CEditorCommands::EditGroups);

    QMenu* view = menuBar()->addMenu("&View");
    view->setObjectName("viewMenu");
    // These texts are only starting values; the aboutToShow handler below rewrites them from the
    // view's state each time the menu opens.
    m_detailsAction = view->addAction("Hide Details");
    m_detailsAction->setObjectName("detailsAction");
    connect(m_detailsAction, &QAction::triggered, m_view, &CCofferlyDesktopView::ToggleDetails);
    m_maskAction = view->addAction("Un&mask\tCtrl+M");
    m_maskAction->setObjectName("maskAction");
    m_maskAction->setShortcut(QKeySequence("Ctrl+M"));
    connect(m_maskAction, &QAction::triggered, m_view, &CCofferlyDesktopView::ToggleMask);
    QAction* statusBarToggle = view->addAction("&Status Bar");
    statusBarToggle->setObjectName("statusBarAction");
    statusBarToggle->setCheckable(true);
    connect(statusBarToggle, &QAction::toggled, this,
            [this](bool shown) { statusBar()->setVisible(shown); });
    view->addSeparator();
    QAction* reload = view->addAction("&Reload Database...");
    reload->setObjectName("reloadAction");
    reload->setShortcut(QKeySequence("Ctrl+E"));
    connect(reload, &QAction::triggered, this, &CMainFrame::ReloadVault);
    QAction* lock = view->addAction("&Lock");
    lock->setObjectName("lockAction");
    lock->setShortcut(QKeySequence("Ctrl+L"));
    connect(lock, &QAction::triggered, m_lock, &CLockController::LockCommand);
    // Just before the View menu shows, its labels and the check mark are set to match the view and
    // the status bar, whatever changed them.
    connect(view, &QMenu::aboutToShow, this, [this, statusBarToggle] {
        m_detailsAction->setText(m_view->IsDetailPaneShown() ? "Hide Details" : "Show Details");
        m_maskAction->setText(m_view->IsUnmasked() ? "&Mask\tCtrl+M" : "Un&mask\tCtrl+M");
        statusBarToggle->setChecked(statusBar()->isVisible());
    });

    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("helpMenu");
    (new CHelpCommands(*m_editors, this))->AddMenu(help);

    // Menu use counts as input for the idle lock.
    for (QMenu* menu : {file, item, view, help})
        connect(menu, &QMenu::hovered, m_lock, &CLockController::ResetIdleTimer);
}

void CMainFrame::BuildToolbar() {
    QToolBar* toolbar = addToolBar("Dialog Toolbar");
    toolbar->setObjectName("dialogToolbar");
    toolbar->setMovable(false);
    toolbar->addWidget(new QLabel("Select Group:", toolbar));
    toolbar->addWidget(m_view->GroupBox());
    toolbar->addWidget(m_view->SearchBox());
    QAction* lock = toolbar->addAction("Lock");
    lock->setObjectName("lockButton");
    connect(lock, &QAction::triggered, m_lock, &CLockController::LockCommand);
    QAction* reload = toolbar->addAction("Reload Database");
    reload->setObjectName("reloadButton");
    connect(reload, &QAction::triggered, this, &CMainFrame::ReloadVault);
}

void CMainFrame::RestorePlacement(const std::string& windowPos, bool relaunched) {
    const WindowPlacement placement =
        CWindowPlacement::ForRestore(windowPos, WorkArea(), relaunched);
    const ScreenRect& rect = placement.normal;
    // The normal rectangle is set before showMaximized, so the window has a rectangle to return to
    // when it is restored.
    setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    if (placement.maximised)
        showMaximized();
    else
        show();
}

std::string CMainFrame::PlacementText() const {
    WindowPlacement placement;
    // The normal rectangle is the one a maximised window returns to.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    placement.normal = ToScreenRect(normal);
    placement.maximised = isMaximized();
    return CWindowPlacement::ForSave(placement, WorkArea());
}

void CMainFrame::ReloadVault() {
    // A reload asked for while one is running is dropped; while the flag is set, closeEvent also
    // refuses to close.
    if (m_busy)
        return;
    m_busy = true;
    // The view lets go of the vault before the worker reloads it, so the view holds nothing of the
    // vault while the worker runs.
    m_view->ReleaseVault();
    CSession::Result result;
    // Run returns only after the worker has finished, so result can be captured by reference and
    // read right after.
    CBasicProgressBar::Run(
        BusyMode::Reload, [this, &result] { result = m_session.Reload(); }, this);
    // A non-zero status is a failed reload: the error is shown and the program ends with code 1.
    if (result.status != 0) {
        AppPrompt().ShowMessage(result.message, MessageIcon::Error);
        ExitAtOnce(1);
        m_busy = false;
        return;
    }
    if (!result.message.empty())
        AppPrompt().ShowMessage(result.message, MessageIcon::Information);
    m_view->RefreshAll();
    m_busy = false;
    m_lock->ResetIdleTimer();
}

void CMainFrame::Activate() {
    // A minimised window is restored with showNormal, because show alone would leave it minimised;
    // raise and activateWindow then bring it to the front with focus.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void CMainFrame::OpenCommandLine(const QString& commandLine) {
    // The line is stored before the signal, so LastCommandLine already holds it when the
    // constructor's handler opens the file.
    m_lastCommandLine = commandLine;
    emit CommandLineReceived(commandLine);
}

void CMainFrame::HandleServiceNotice(std::uint16_t code) {
    const NoticeReaction reaction = ReactToNotice(code);
    switch (reaction.kind) {
    case NoticeReaction::Kind::Ignore:
    case NoticeReaction::Kind::QueryOpenDialogs:
        return;
    case NoticeReaction::Kind::Exit:
        AppPrompt().ShowMessage(reaction.text, reaction.icon, reaction.caption);
        ExitAtOnce(reaction.exitCode);
        return;
    case NoticeReaction::Kind::Reconnect: {
        AppPrompt().ShowMessage(reaction.text, reaction.icon, reaction.caption);
        // The reconnect dialog gets the session's connector and a fresh CSignInStore; cancelling
        // it ends the program with the reaction's exit code.
        CDBConnectionDlg reconnect(m_session.Connector(), CSignInStore(),
                                   CDBConnectionDlg::Form::Reconnect, this);
        if (reconnect.exec() != QDialog::Accepted)
            ExitAtOnce(reaction.exitCode);
        return;
    }
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Closing is refused while a worker runs or the unlock dialog shows, so the Exit item does
    // nothing at those times either.
    if (m_busy || m_lock->IsLocked()) {
        event->ignore();
        return;
    }
    m_view->SaveViewState();
    // A preference that cannot be saved is not worth a message at exit.
    if (m_session.Prefs())
        m_session.Prefs()->SetWindowPosText(PlacementText());
    event->accept();
}

} // namespace cofferly
