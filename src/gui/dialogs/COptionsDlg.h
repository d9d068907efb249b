#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace cofferly {

class CCofferlyDesktopView;
class CSession;

// "Options": the "Security", "Format" and "Show Column" pages. Apply (or OK) of Security saves
// MINIMISETOSYSTRAY, CLEARCLIPBOARDONEXIT and the clipboard timer and writes or removes the
// autostart entry; OK saves AUTOLOCK, SLEEPMINUTES, AUTOSUBMIT and SEARCHCOLUMN as well. The
// font and the row colour are saved and applied as soon as their dialogs close. Show Column
// stores the current view's column set when it changed. Everything applies to the view at once.
class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Options";

    COptionsDlg(CCofferlyDesktopView& view, CSession& session, QWidget* parent = nullptr);

    QTabWidget* Pages() const { return m_pages; }

    void accept() override;

private:
    QWidget* BuildSecurityPage();
    QWidget* BuildFormatPage();
    QWidget* BuildShowColumnPage();
    void LoadSecurityPage();
    void ApplySecurityPage();
    void ApplyShowColumnPage();
    void ChooseFont();
    void ChooseRowColor();
    void ShowFormat();
    void EnableApply();

    CCofferlyDesktopView& m_view;
    CSession& m_session;
    bool m_runAtStartupWas = false;

    QTabWidget* m_pages = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QCheckBox* m_clearOnExit = nullptr;
    QCheckBox* m_clearAfter = nullptr;
    QSpinBox* m_clearMinutes = nullptr;
    QRadioButton* m_searchField1 = nullptr;
    QRadioButton* m_searchAll = nullptr;
    QRadioButton* m_minimiseTray = nullptr;
    QRadioButton* m_minimiseTaskBar = nullptr;
    QCheckBox* m_autoSubmit = nullptr;
    QCheckBox* m_runAtStartup = nullptr;
    QCheckBox* m_autoLock = nullptr;
    QSpinBox* m_autoLockMinutes = nullptr;
    QLabel* m_autoLockLabel = nullptr;
    QLabel* m_fontLabel = nullptr;
    QLabel* m_rowColorSwatch = nullptr;
    std::array<QCheckBox*, 14> m_columnBoxes = {};
};

} // namespace cofferly
