/*
 * Builds the password generator window as a view over a CPasswordGenChoices object holding the
 * character sets, the length and the pronounceable option. Each widget change first updates
 * m_choices, then ShowChoices copies the whole state back into every checkbox, the spin box and
 * the strength meter, with signals blocked so the writes do not loop. Generate asks m_choices for
 * candidates through the dialog's generator and fills the sorted list, and OK or a double-click
 * takes the selected one. The flag word is read from the session's preferences at construction and
 * written back after a successful generate and on OK.
 */
#include "gui/dialogs/CGeneratePasswordDlg.h"

#include "core/app/CSession.h"
#include "core/password/PasswordCharsets.h"
#include "core/prefs/CAppPrefMgr.h"
#include "gui/dialogs/CStrengthMeter.h"
#include "gui/dialogs/QtText.h"
#include "gui/platform/CQtPrompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <iterator>

namespace cofferly {

namespace {

// Starts from default prefs and replaces only pwdGenFlag, and only when the session has a
// preference manager; otherwise the defaults stand.
PasswordGenPrefs StoredChoice(const CSession& session) {
    PasswordGenPrefs prefs;
    if (session.Prefs())
        prefs.pwdGenFlag = session.Prefs()->GetPwdGenFlag();
    return prefs;
}

QCheckBox* SetBox(QWidget* parent, const QString& text, const char* name) {
    // Parented to the dialog so Qt deletes it with the dialog. The object name gives each box a
    // fixed name to be found by.
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

// The presets in the order the list shows them.
constexpr StrengthPreset kPresets[] = {StrengthPreset::High, StrengthPreset::Medium,
                                       StrengthPreset::Low};

} // namespace

CGeneratePasswordDlg::CGeneratePasswordDlg(CSession& session, const QString& initialText,
                                           QWidget* parent)
    : QDialog(parent), m_session(session), m_choices(StoredChoice(session)),
      m_initialText(initialText), m_password(initialText), m_lower(SetBox(this, "a-z", "lowerBox")),
      m_upper(SetBox(this, "A-Z", "upperBox")), m_digits(SetBox(this, "0-9", "digitBox")),
      m_symbols(SetBox(this, "!@#$", "symbolBox")),
      m_extended(SetBox(this, QString::fromUtf8("äî©"), "extendedBox")),
      m_pronounceable(SetBox(this, "Pronounceable", "pronounceableBox")),
      m_length(new QSpinBox(this)), m_preset(new QComboBox(this)),
      m_candidates(new QListWidget(this)), m_meter(new CStrengthMeter(this)) {
    setObjectName("generatePasswordDialog");
    setWindowTitle("Generate Password");

    auto* sets = new QGroupBox("Include", this);
    auto* setGrid = new QGridLayout(sets);
    setGrid->addWidget(m_lower, 0, 0);
    setGrid->addWidget(m_upper, 0, 1);
    setGrid->addWidget(m_digits, 0, 2);
    setGrid->addWidget(m_symbols, 1, 0);
    setGrid->addWidget(m_extended, 1, 1);
    setGrid->addWidget(m_pronounceable, 1, 2);

    m_length->setObjectName("lengthSpin");
    // The spin range comes from the choices' own length limits, so the widget never sends a length
    // outside them.
    m_length->setRange(static_cast<int>(CPasswordGenChoices::kMinLength),
                       static_cast<int>(CPasswordGenChoices::kMaxLength));
    m_preset->setObjectName("presetBox");
    m_preset->addItems({"High", "Medium", "Low"});
    m_preset->setPlaceholderText("Choose...");
    // Index -1 with a placeholder shows no preset at first; a preset is applied only when the user
    // activates one.
    m_preset->setCurrentIndex(-1);

    auto* settings = new QGridLayout;
    settings->addWidget(new QLabel("Length:", this), 0, 0);
    settings->addWidget(m_length, 0, 1, Qt::AlignLeft);
    settings->addWidget(new QLabel("Strength:", this), 1, 0);
    settings->addWidget(m_preset, 1, 1);
    settings->addWidget(m_meter, 1, 2);
    settings->setColumnStretch(2, 1);

    m_candidates->setObjectName("candidateList");
    // With sorting on, candidates are listed in sorted order rather than the order
    // GenerateCandidates returned them.
    m_candidates->setSortingEnabled(true);
    m_candidates->setSelectionMode(QAbstractItemView::SingleSelection);
    m_candidates->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tall enough for kCandidateCount rows in the fixed-width font, plus a 12-pixel margin.
    m_candidates->setMinimumHeight(
        CPasswordGenChoices::kCandidateCount * m_candidates->fontMetrics().height() + 12);

    auto* generate = new QPushButton("Generate", this);
    generate->setObjectName("generateButton");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(sets);
    layout->addLayout(settings);
    layout->addWidget(new QLabel("Passwords:", this));
    layout->addWidget(m_candidates, 1);
    layout->addSpacing(4);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(generate);
    buttonRow->addStretch(1);
    buttonRow->addWidget(buttons);
    layout->addLayout(buttonRow);
    setMinimumWidth(460);

    // toggled rather than clicked, so a change made from code follows the same rules.
    const auto follow = [this](QCheckBox* box, auto change) {
        connect(box, &QCheckBox::toggled, this, [this, change](bool checked) {
            change(checked);
            // ShowChoices rewrites every control from m_choices, so the boxes show whatever the
            // setter actually stored, including a change it refused or made elsewhere.
            ShowChoices();
        });
    };
    follow(m_lower, [this](bool checked) { m_choices.SetLower(checked); });
    follow(m_upper, [this](bool checked) { m_choices.SetUpper(checked); });
    follow(m_digits, [this](bool checked) { m_choices.SetDigits(checked); });
    follow(m_pronounceable, [this](bool checked) { m_choices.SetPronounceable(checked); });
    follow(m_symbols, [this](bool checked) {
        // Symbols and extended offer only a toggle, so the call is made only when the box and the
        // stored flag differ. An unconditional toggle would flip a flag that already matches.
        if (checked != m_choices.IsChecked(kGenSymbols))
            m_choices.ToggleSymbols();
    });
    follow(m_extended, [this](bool checked) {
        if (checked != m_choices.IsChecked(kGenExtended))
            m_choices.ToggleExtended();
    });
    connect(m_length, &QSpinBox::valueChanged, this, [this](int length) {
        m_choices.SetLength(static_cast<unsigned>(length));
        ShowChoices();
    });
    // activated fires only on a user choice, not on the setCurrentIndex(-1) above. The bound check
    // turns away any index outside the three presets.
    connect(m_preset, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(std::size(kPresets)))
            return;
        m_choices.ApplyPreset(kPresets[index]);
        ShowChoices();
    });
    connect(generate, &QPushButton::clicked, this, &CGeneratePasswordDlg::OnGenerate);
    // A double-click goes the same way as OK, which reads the current selection.
    connect(m_candidates, &QListWidget::itemDoubleClicked, this, &CGeneratePasswordDlg::OnOk);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGeneratePasswordDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Syncs once so the widgets show the stored flags and the meter rates them before any user
    // change.
    ShowChoices();
}

QString CGeneratePasswordDlg::Password() const {
    return m_password;
}

void CGeneratePasswordDlg::ShowChoices() {
    const auto show = [this](QCheckBox* box, unsigned flag) {
        // Blocking signals stops setChecked from firing toggled, which would call back into
        // m_choices and ShowChoices again.
        const QSignalBlocker blocker(box);
        box->setChecked(m_choices.IsChecked(flag));
    };
    show(m_lower, kGenLower);
    show(m_upper, kGenUpper);
    show(m_digits, kGenDigits);
    show(m_symbols, kGenSymbols);
    show(m_extended, kGenExtended);
    show(m_pronounceable, kGenPronounceable);
    // m_choices decides whether pronounceable can be chosen, and the box is greyed out when it
    // can't.
    m_pronounceable->setEnabled(m_choices.IsPronounceableEnabled());
    {
        // Blocked for the same reason: a valueChanged here would call SetLength and re-enter
        // ShowChoices.
        const QSignalBlocker blocker(m_length);
        m_length->setValue(static_cast<int>(m_choices.Length()));
    }
    m_meter->RateSettings(m_choices.StrengthInput());
}

void CGeneratePasswordDlg::OnGenerate() {
    const std::optional<std::vector<std::string>> candidates =
        m_choices.GenerateCandidates(m_generator);
    // An empty optional means no character set is active; the list and the stored flags are left
    // as they were.
    if (!candidates) {
        AppPrompt().ShowMessage(std::string(CPasswordGenChoices::kNoCharsetMessage),
                                MessageIcon::Exclamation);
        return;
    }
    // Flags are saved only after a successful generate, so a refused attempt saves nothing.
    StoreFlags();
    m_candidates->clear();
    for (const std::string& candidate : *candidates)
        m_candidates->addItem(ToQt(candidate));
}

void CGeneratePasswordDlg::OnOk() {
    StoreFlags();
    const QList<QListWidgetItem*> selected = m_candidates->selectedItems();
    // With no selection the initial text comes back unchanged, so OK without a pick keeps the
    // password the caller passed in.
    m_password = selected.isEmpty() ? m_initialText : selected.front()->text();
    accept();
}

void CGeneratePasswordDlg::StoreFlags() {
    // Without a preference manager the flags live only in this dialog.
    if (m_session.Prefs())
        m_session.Prefs()->SetPwdGenFlag(static_cast<int>(m_choices.Flags()));
}

} // namespace cofferly
