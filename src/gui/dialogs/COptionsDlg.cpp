/*
 * Builds the three option pages, fills them from the preferences, the session user and the view,
 * and writes the changes back. The Apply button starts disabled. Any change signal from a Security
 * control or a column box enables it. Apply runs ApplySecurityPage and ApplyShowColumnPage. OK
 * runs both of those and then saves the auto-lock, auto-submit and search settings, which Apply
 * leaves alone. The font and row-colour buttons save and apply their result as soon as their own
 * dialog closes, so a later Cancel does not undo them.
 */
#include "gui/dialogs/COptionsDlg.h"

#include "core/app/CSession.h"
#include "core/model/CShowColumns.h"
#include "core/model/CTypesList.h"
#include "core/model/CUserItem.h"
#include "core/platform/TextCodec.h"
#include "core/prefs/CAppPrefMgr.h"
#include "core/prefs/CRunAtStartup.h"
#include "core/prefs/FontDescription.h"
#include "core/search/CSearchFilter.h"
#include "core/view/OptionsLabels.h"
#include "gui/app/CTrayIcon.h"
#include "gui/views/CClipboardKeeper.h"
#include "gui/views/CCofferlyDesktopView.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cofferly {

namespace {

constexpr int kMaxClipboardMinutes = 60;
constexpr int kSwatchSize = 24;
constexpr int kSwatchFrame = 3;

// Labels from the core are CP1252 bytes, so they are converted to UTF-8 before QString reads them.
QString FromCp1252(const std::string& text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// The stored colour is 0x00BBGGRR.
QColor FromStored(std::uint32_t stored) {
    // Example: a stored value of 0x00336699 gives red 0x99, green 0x66 and blue 0x33. ToStored
    // reverses this and drops alpha.
    return QColor(static_cast<int>(stored & 0xFF), static_cast<int>((stored >> 8) & 0xFF),
                  static_cast<int>((stored >> 16) & 0xFF));
}

std::uint32_t ToStored(const QColor& color) {
    return static_cast<std::uint32_t>(color.red()) |
           (static_cast<std::uint32_t>(color.green()) << 8) |
           (static_cast<std::uint32_t>(color.blue()) << 16);
}

// Uses the matched font's integer point size. When that is not positive, it rounds the fractional
// size instead, so 10.6 becomes 11.
int PointsOf(const QFont& font) {
    const QFontInfo info(font);
    return info.pointSize() > 0 ? info.pointSize() : qRound(info.pointSizeF());
}

// The object names let code find each control with findChild. The text is read as Latin-1.
QCheckBox* NamedCheck(const char* text, const char* name) {
    auto* box = new QCheckBox(QString::fromLatin1(text));
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QRadioButton* NamedRadio(const char* text, const char* name) {
    auto* radio = new QRadioButton(QString::fromLatin1(text));
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

} // namespace

// The pages must be built before LoadSecurityPage and ShowFormat, because those two methods write
// into the controls the build step creates.
COptionsDlg::COptionsDlg(CCofferlyDesktopView& view, CSession& session, QWidget* parent)
    : QDialog(parent), m_view(view), m_session(session) {
    setObjectName(QStringLiteral("optionsDialog"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowIcon(QApplication::windowIcon());

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("optionsPages"));
    m_pages->addTab(BuildSecurityPage(), QStringLiteral("Security"));
    m_pages->addTab(BuildFormatPage(), QStringLiteral("Format"));
    m_pages->addTab(BuildShowColumnPage(), QStringLiteral("Show Column"));

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                     QDialogButtonBox::Apply);
    m_buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    m_buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    QPushButton* apply = m_buttons->button(QDialogButtonBox::Apply);
    apply->setObjectName(QStringLiteral("applyButton"));
    // Apply starts disabled and is enabled only through EnableApply.
    apply->setEnabled(false);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &COptionsDlg::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &COptionsDlg::reject);
    // Apply leaves auto-lock, auto-submit and the search column unsaved. Only accept() stores
    // those.
    connect(apply, &QPushButton::clicked, this, [this, apply] {
        ApplySecurityPage();
        ApplyShowColumnPage();
        apply->setEnabled(false);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(m_buttons);
    LoadSecurityPage();
    ShowFormat();
    // Loading the pages set their controls; nothing has changed yet.
    apply->setEnabled(false);
}

QWidget* COptionsDlg::BuildSecurityPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("securityPage"));

    auto* clipboard = new QGroupBox(QStringLiteral("Clear clipboard"));
    m_clearOnExit = NamedCheck("On Exit", "clearOnExitCheck");
    m_clearAfter = NamedCheck("After", "clearAfterCheck");
    m_clearMinutes = new QSpinBox;
    m_clearMinutes->setObjectName(QStringLiteral("clearMinutesSpin"));
    // The clipboard delay allows 1 to 60 minutes, and LoadSecurityPage clamps the stored value to
    // at least 1.
    m_clearMinutes->setRange(1, kMaxClipboardMinutes);
    auto* clipboardRow = new QHBoxLayout(clipboard);
    clipboardRow->addWidget(m_clearOnExit);
    clipboardRow->addWidget(m_clearAfter);
    clipboardRow->addWidget(m_clearMinutes);
    clipboardRow->addWidget(new QLabel(QStringLiteral("Minutes")));
    clipboardRow->addStretch(1);

    auto* search = new QGroupBox(QStringLiteral("Search Options"));
    m_searchField1 = NamedRadio("Search in Field 1", "searchField1Radio");
    m_searchAll = NamedRadio("Search in All Fields", "searchAllRadio");
    auto* searchColumn = new QVBoxLayout(search);
    searchColumn->addWidget(m_searchField1);
    searchColumn->addWidget(m_searchAll);

    auto* minimise = new QGroupBox(QStringLiteral("Minimize Options"));
    m_minimiseTray = NamedRadio("Minimize to System Tray", "minimiseTrayRadio");
    m_minimiseTaskBar = NamedRadio("Minimize to Task Bar", "minimiseTaskBarRadio");
    auto* minimiseColumn = new QVBoxLayout(minimise);
    minimiseColumn->addWidget(m_minimiseTray);
    minimiseColumn->addWidget(m_minimiseTaskBar);

    auto* others = new QGroupBox(QStringLiteral("Others"));
    m_autoSubmit = NamedCheck("Auto-Submit Web Logins", "autoSubmitCheck");
    m_runAtStartup = NamedCheck("Run Cofferly on start up", "runAtStartupCheck");
    m_autoLock = NamedCheck("&Auto-lock the application if inactive for:", "autoLockCheck");
    m_autoLockMinutes = new QSpinBox;
    m_autoLockMinutes->setObjectName(QStringLiteral("autoLockMinutesSpin"));
    m_autoLockLabel = new QLabel(QStringLiteral("&Minutes"));
    // The buddy makes the label's &M mnemonic move focus to the minutes box.
    m_autoLockLabel->setBuddy(m_autoLockMinutes);
    auto* autoLockRow = new QHBoxLayout;
    autoLockRow->addWidget(m_autoLock);
    autoLockRow->addWidget(m_autoLockMinutes);
    autoLockRow->addWidget(m_autoLockLabel);
    autoLockRow->addStretch(1);
    auto* othersColumn = new QVBoxLayout(others);
    othersColumn->addWidget(m_autoSubmit);
    othersColumn->addWidget(m_runAtStartup);
    othersColumn->addLayout(autoLockRow);

    auto* grid = new QGridLayout(page);
    grid->addWidget(clipboard, 0, 0, 1, 2);
    grid->addWidget(search, 1, 0);
    grid->addWidget(minimise, 1, 1);
    grid->addWidget(others, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);

    // Connections are made after the controls exist. Because of this, the loading done later in
    // the constructor still fires them, which is why the constructor disables Apply again.
    for (QCheckBox* box : {m_clearOnExit, m_clearAfter, m_autoSubmit, m_runAtStartup, m_autoLock})
        connect(box, &QCheckBox::toggled, this, &COptionsDlg::EnableApply);
    for (QRadioButton* radio : {m_searchField1, m_searchAll, m_minimiseTray, m_minimiseTaskBar})
        connect(radio, &QRadioButton::toggled, this, &COptionsDlg::EnableApply);
    for (QSpinBox* spin : {m_clearMinutes, m_autoLockMinutes})
        connect(spin, &QSpinBox::valueChanged, this, &COptionsDlg::EnableApply);
    // The minutes box is enabled only while "After" is checked.
    connect(m_clearAfter, &QCheckBox::toggled, m_clearMinutes, &QWidget::setEnabled);
    return page;
}

void COptionsDlg::LoadSecurityPage() {
    const CAppPrefMgr& prefs = *m_session.Prefs();
    const CUserItem* user = m_session.CurrentUser();
    const bool hasPassword = user != nullptr && user->HasPassword();
    for (QWidget* control :
         {static_cast<QWidget*>(m_autoLock), static_cast<QWidget*>(m_autoLockMinutes),
          static_cast<QWidget*>(m_autoLockLabel)})
        control->setVisible(hasPassword);
    // The range is set before the value, so the value is clamped into it. Example: a maximum of 0
    // gives the range 1..1, and a stored value of 5 then shows as 1.
    m_autoLockMinutes->setRange(1, std::max(1, prefs.GetMaxSleepMinutes()));
    m_autoLockMinutes->setValue(prefs.GetSleepMinutes());
    m_autoLock->setChecked(prefs.GetAutoLock() == 1);
    m_autoSubmit->setChecked(prefs.GetAutoSubmit() == 1);
    // The checkbox is seeded from the real autostart state, not from a preference, and
    // ApplySecurityPage compares against this remembered state.
    m_runAtStartupWas = CRunAtStartup().IsSet();
    m_runAtStartup->setChecked(m_runAtStartupWas);
    m_clearOnExit->setChecked(prefs.GetClearClipboardOnExit() == 1);
    const ClipboardTimer timer = prefs.GetClearClipboardTimer();
    m_clearAfter->setChecked(timer.enabled);
    // This call is needed because setChecked(false) on an unchecked box emits no toggled signal,
    // so the connection alone would leave the minutes box enabled.
    m_clearMinutes->setEnabled(timer.enabled);
    // The spin box minimum is 1, so a stored 0 is shown as 1.
    m_clearMinutes->setValue(std::max(1, timer.minutes));
    (m_view.SearchColumns() == kSearchAllFields ? m_searchAll : m_searchField1)->setChecked(true);
    // Without a notification area minimising can only go to the task bar.
    const bool trayAvailable = CTrayIcon::IsAvailable();
    // The tray button is disabled when no tray is available, and the task-bar button is then
    // checked.
    m_minimiseTray->setEnabled(trayAvailable);
    (prefs.GetMinimiseToSysTray() == 1 && trayAvailable ? m_minimiseTray : m_minimiseTaskBar)
        ->setChecked(true);
}

// Writes the Security values to the preferences, to the live clipboard keeper and to persistent
// storage.
void COptionsDlg::ApplySecurityPage() {
    CAppPrefMgr& prefs = *m_session.Prefs();
    // Autostart is touched only when the checkbox differs from the remembered state. Re-reading
    // IsSet afterwards records the actual result, so a Set or Clear that did not take is attempted
    // again on the next Apply.
    if (m_runAtStartup->isChecked() != m_runAtStartupWas) {
        const CRunAtStartup runAtStartup;
        if (m_runAtStartup->isChecked())
            runAtStartup.Set();
        else
            runAtStartup.Clear();
        m_runAtStartupWas = runAtStartup.IsSet();
    }
    const bool toTray = m_minimiseTray->isChecked();
    const bool onExit = m_clearOnExit->isChecked();
    const ClipboardTimer timer{m_clearAfter->isChecked(), m_clearMinutes->value()};
    prefs.SetMinimiseToSysTray(toTray ? 1 : 0);
    prefs.SetClearClipboardOnExit(onExit ? 1 : 0);
    prefs.SetClearClipboardTimer(timer);
    // Pushes the timer to the running clipboard keeper so it takes effect without a restart.
    m_view.Clipboard().SetTimer(timer);
    prefs.SaveSecurityPage(toTray, onExit, timer);
}

// Runs the same steps as Apply first, then the OK-only settings. QDialog::accept() comes last and
// closes the dialog.
void COptionsDlg::accept() {
    ApplySecurityPage();
    ApplyShowColumnPage();
    CAppPrefMgr& prefs = *m_session.Prefs();
    // Hidden without a password, the box still holds the stored value.
    const int autoLock = m_autoLock->isChecked() ? 1 : 0;
    const std::uint32_t columns = m_searchAll->isChecked() ? kSearchAllFields : kSearchFirstField;
    // The view's column mask is converted into the stored preference form. The mask itself goes to
    // the view.
    const int searchColumn = SearchColumnPreference(columns);
    prefs.SetAutoLock(autoLock);
    prefs.SetSleepMinutes(m_autoLockMinutes->value());
    prefs.SetAutoSubmit(m_autoSubmit->isChecked() ? 1 : 0);
    prefs.SetSearchColumn(searchColumn);
    // Persists the same four values that were just set in memory.
    prefs.SaveOptionsSheet(autoLock, m_autoLockMinutes->value(), m_autoSubmit->isChecked() ? 1 : 0,
                           searchColumn);
    m_view.SetSearchColumns(columns);
    QDialog::accept();
}

QWidget* COptionsDlg::BuildFormatPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("formatPage"));
    m_fontLabel = new QLabel;
    m_fontLabel->setObjectName(QStringLiteral("fontLabel"));
    auto* fontButton = new QPushButton(QStringLiteral("..."));
    fontButton->setObjectName(QStringLiteral("fontButton"));
    connect(fontButton, &QPushButton::clicked, this, &COptionsDlg::ChooseFont);
    m_rowColorSwatch = new QLabel;
    m_rowColorSwatch->setObjectName(QStringLiteral("rowColorSwatch"));
    auto* colorButton = new QPushButton(QStringLiteral("..."));
    colorButton->setObjectName(QStringLiteral("rowColorButton"));
    connect(colorButton, &QPushButton::clicked, this, &COptionsDlg::ChooseRowColor);

    auto* form = new QFormLayout(page);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(m_fontLabel, 1);
    fontRow->addWidget(fontButton);
    form->addRow(QStringLiteral("Font:"), fontRow);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(m_rowColorSwatch);
    colorRow->addStretch(1);
    colorRow->addWidget(colorButton);
    form->addRow(QStringLiteral("Row Color:"), colorRow);
    return page;
}

// Shows the family of the font actually matched, from QFontInfo, rather than the one requested,
// passed through CP1252 to build the label.
void COptionsDlg::ShowFormat() {
    const QFont font = m_view.ListFont();
    m_fontLabel->setText(FromCp1252(OptionsLabels::FontLabel(
        Utf8ToCp1252(QFontInfo(font).family().toStdString()), PointsOf(font))));
    // The swatch is a 30 by 24 white pixmap, because 24 plus twice 3 gives 30. Insetting by 3 on
    // every side leaves a 24 by 18 area filled with the row colour.
    QPixmap swatch(kSwatchSize + 2 * kSwatchFrame, kSwatchSize);
    swatch.fill(Qt::white);
    {
        QPainter painter(&swatch);
        painter.fillRect(
            swatch.rect().adjusted(kSwatchFrame, kSwatchFrame, -kSwatchFrame, -kSwatchFrame),
            FromStored(m_session.Prefs()->GetRowColor()));
    }
    m_rowColorSwatch->setPixmap(swatch);
}

// A cancelled dialog changes nothing. A chosen font is saved for the current user and applied to
// the view at once.
void COptionsDlg::ChooseFont() {
    bool chosen = false;
    const QFont font =
        QFontDialog::getFont(&chosen, m_view.ListFont(), this, QStringLiteral("Font"));
    if (!chosen)
        return;
    const int pixelsPerInch = logicalDpiY();
    FontDescription description;
    // The stored height is derived from the point size and the dialog's vertical DPI. The applied
    // font takes the absolute value of that height as its pixel size, so the view uses exactly
    // what was saved.
    description.height = PointsToFontHeight(PointsOf(font), pixelsPerInch);
    description.weight = font.weight();
    description.italic = font.italic() ? 1 : 0;
    description.underline = font.underline() ? 1 : 0;
    description.strikeOut = font.strikeOut() ? 1 : 0;
    description.faceName = Utf8ToCp1252(font.family().toStdString());
    m_session.Prefs()->SaveFont(m_session.CurrentUser(), description, pixelsPerInch, 0);
    QFont applied = font;
    applied.setPixelSize(std::abs(description.height));
    m_view.SetListFont(applied);
    ShowFormat();
}

// QColorDialog returns an invalid colour when cancelled. A valid colour is stored and applied to
// the view immediately.
void COptionsDlg::ChooseRowColor() {
    const QColor color = QColorDialog::getColor(FromStored(m_session.Prefs()->GetRowColor()), this,
                                                QStringLiteral("Color"));
    if (!color.isValid())
        return;
    const std::uint32_t stored = ToStored(color);
    m_session.Prefs()->SetRowColor(stored);
    m_view.SetRowColor(stored);
    ShowFormat();
}

// The boxes are read from the current type's column set, or from the user's set when the view has
// no type.
QWidget* COptionsDlg::BuildShowColumnPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("showColumnPage"));
    const CDatabaseObj& database = m_session.Database();
    const OptionsLabels::ColumnLabels labels =
        OptionsLabels::ShowColumnLabels(m_view.GetCurrentTypeID(), database.GetTypes());
    const CTypeItem* type = database.GetTypes().FindType(m_view.GetCurrentTypeID());
    const CShowColumns& columns =
        type != nullptr ? type->GetColumns() : m_session.Prefs()->GetUserColumns();
    auto* grid = new QGridLayout(page);
    for (std::size_t i = 0; i < m_columnBoxes.size(); ++i) {
        auto* box = new QCheckBox(FromCp1252(labels[i]));
        box->setObjectName(QStringLiteral("columnCheck%1").arg(i + 1));
        // Columns are numbered from 1. Each box is checked before its signal is connected, so
        // loading does not enable Apply.
        box->setChecked(columns.IsVisible(static_cast<int>(i) + 1));
        connect(box, &QCheckBox::toggled, this, &COptionsDlg::EnableApply);
        // The grid has seven rows per column, filled top to bottom. For example, box index 8 goes
        // to row 1, column 1.
        grid->addWidget(box, static_cast<int>(i % 7), static_cast<int>(i / 7));
        m_columnBoxes[i] = box;
    }
    grid->setRowStretch(7, 1);
    return page;
}

// Starts from the stored set and overwrites columns 1 to 14 from the boxes. An unchanged set
// returns early, so the view is not refreshed.
void COptionsDlg::ApplyShowColumnPage() {
    CTypeItem* type = m_session.Database().GetTypes().FindType(m_view.GetCurrentTypeID());
    CAppPrefMgr& prefs = *m_session.Prefs();
    CShowColumns columns = type != nullptr ? type->GetColumns() : prefs.GetUserColumns();
    for (std::size_t i = 0; i < m_columnBoxes.size(); ++i)
        columns.SetVisible(static_cast<int>(i) + 1, m_columnBoxes[i]->isChecked());
    if (type != nullptr) {
        if (columns == type->GetColumns())
            return;
        // A type's set is written into the type through the reference that GetColumns returns. The
        // user set goes through SetUserColumns and SaveUserColumns.
        type->GetColumns() = columns;
    } else {
        if (columns == prefs.GetUserColumns())
            return;
        prefs.SetUserColumns(columns);
        prefs.SaveUserColumns(columns);
    }
    m_view.ApplyColumns();
}

void COptionsDlg::EnableApply() {
    m_buttons->button(QDialogButtonBox::Apply)->setEnabled(true);
}

} // namespace cofferly
