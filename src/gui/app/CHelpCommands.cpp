/*
 * Builds the Help menu and carries out its entries. The user guide is looked up on disk and opened
 * as a local file address, while the FAQ, support, downloads and update entries open a web address
 * read from the user's settings at each click, falling back to a built-in one. Reset Password is
 * passed on to the editor commands, and About shows a modal dialog parented to the main window.
 */
#include "gui/app/CHelpCommands.h"

#include "core/platform/CRegistry.h"
#include "core/service/CSignInStore.h"
#include "gui/app/CEditorCommands.h"
#include "gui/dialogs/CAboutDlg.h"
#include "gui/platform/ShellOpen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

namespace cofferly {

namespace {

constexpr const char* kGuideName = "user-guide.html";

} // namespace

CHelpCommands::CHelpCommands(CEditorCommands& editors, QWidget* window)
    : QObject(window), m_editors(editors), m_window(window) {}

std::string CHelpCommands::HelpKeyPath() {
    // The settings key is the sign-in store's key path with "Help" appended directly, so no
    // separator is added here.
    return std::string(CSignInStore::kKeyPath) + "Help";
}

std::string CHelpCommands::Address(const char* value, const char* fallback) {
    std::string address = fallback;
    CRegistry key(HelpKeyPath());
    // If the key cannot be opened or the value cannot be read, the fallback passed in is returned
    // unchanged.
    if (key.Open()) {
        std::string stored;
        // A blank value would leave the entry opening nothing, so it keeps the built-in one.
        if (key.ReadString(value, stored) && !stored.empty())
            address = stored;
    }
    return address;
}

QString CHelpCommands::UserGuideFile() {
    const QDir binDir(QCoreApplication::applicationDirPath());
    // The path is relative to the running binary, so
    // <prefix>/bin/../share/doc/cofferly/user-guide.html is tried first.
    const QString installed = binDir.filePath("../share/doc/cofferly/" + QString(kGuideName));
    if (QFileInfo::exists(installed))
        return QFileInfo(installed).canonicalFilePath();
    const QString inSource =
        QDir(QStringLiteral(COFFERLY_SOURCE_DIR)).filePath("packaging/" + QString(kGuideName));
    if (QFileInfo::exists(inSource))
        return QFileInfo(inSource).canonicalFilePath();
    return {};
}

void CHelpCommands::OpenUserGuide() {
    const QString guide = UserGuideFile();
    // When neither file exists, the entry does nothing and shows no message.
    if (!guide.isEmpty())
        ShellOpen(QUrl::fromLocalFile(guide).toString().toStdString());
}

void CHelpCommands::ShowAbout() {
    CAboutDlg about(m_window);
    about.exec();
}

void CHelpCommands::AddMenu(QMenu* help) {
    QAction* guide = help->addAction("Cofferly &User Guide");
    guide->setObjectName("userGuideAction");
    connect(guide, &QAction::triggered, this, &CHelpCommands::OpenUserGuide);

    const auto addPage = [this, help](const char* text, const char* name, const char* value,
                                      const char* fallback) {
        // The lambda keeps only the pointers it was given, which all refer to string literals that
        // live as long as the program.
        QAction* action = help->addAction(text);
        action->setObjectName(name);
        // Read at each use so that an edited settings file takes effect without a restart.
        connect(action, &QAction::triggered, this,
                [value, fallback] { ShellOpen(Address(value, fallback)); });
    };
    addPage("&Frequently Asked Questions", "faqAction", kFaqValue, kDefaultFaq);
    addPage("Technical &Support", "supportAction", kSupportValue, kDefaultSupport);
    addPage("&Downloads", "downloadsAction", kDownloadsValue, kDefaultDownloads);

    QAction* reset = help->addAction("R&eset Password...");
    reset->setObjectName("resetPasswordAction");
    connect(reset, &QAction::triggered, &m_editors, &CEditorCommands::ResetPassword);
    // There is no updater on this platform: the check is the downloads page.
    addPage("Check f&or Updates... ", "checkUpdatesAction", kDownloadsValue, kDefaultDownloads);
    help->addSeparator();
    QAction* about = help->addAction("&About Cofferly...");
    about->setObjectName("aboutAction");
    connect(about, &QAction::triggered, this, &CHelpCommands::ShowAbout);
}

} // namespace cofferly
