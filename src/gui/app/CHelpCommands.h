#pragma once

#include <QObject>
#include <QString>

#include <string>

class QMenu;
class QWidget;

namespace cofferly {

class CEditorCommands;

// The Help menu: the user guide, the product's web pages, Reset Password and the about box.
class CHelpCommands : public QObject {
    Q_OBJECT
public:
    // Names of the settings values under HelpKeyPath() that replace the built-in addresses.
    static constexpr const char* kFaqValue = "FAQ";
    static constexpr const char* kSupportValue = "Support";
    static constexpr const char* kDownloadsValue = "Downloads";

    static constexpr const char* kDefaultFaq = "https://www.cofferly.example/teams/faq";
    static constexpr const char* kDefaultSupport = "https://www.cofferly.example/teams/support";
    static constexpr const char* kDefaultDownloads = "https://www.cofferly.example/teams/downloads";

    // window parents the about box; editors runs Reset Password.
    CHelpCommands(CEditorCommands& editors, QWidget* window);

    void AddMenu(QMenu* help);

    static std::string HelpKeyPath();
    // The address stored under `value` in the user's settings, else `fallback`.
    static std::string Address(const char* value, const char* fallback);
    // The installed guide (<prefix>/share/doc/cofferly beside <prefix>/bin), else the one in the
    // source tree for a run from the build tree; empty when neither exists.
    static QString UserGuideFile();

    void OpenUserGuide();
    void ShowAbout();

private:
    CEditorCommands& m_editors;
    QWidget* m_window;
};

} // namespace cofferly
