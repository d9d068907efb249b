/*
 * Drives the password generator dialog and its strength meter through their widgets, which are
 * looked up by object name. Boxes holds the six character-set check boxes and clicks them into a
 * wanted state. Candidates and ExpectCandidates read the candidate list and check its size, its
 * order and each text against the Is* predicates. Each Generate and each OK is expected to store
 * the boxes as bit flags in the session's preferences, which the restart test reads back after
 * signing in again. The last test rates typed passwords and generator settings on a standalone
 * meter and samples pixels of the bar it draws.
 */
#include "RecordsFixture.h"

#include "core/password/PasswordStrength.h"
#include "gui/dialogs/CGeneratePasswordDlg.h"
#include "gui/dialogs/CStrengthMeter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QSpinBox>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace cofferly::guitest {
namespace {

// Lookups by object name that are done once per dialog. A pointer is null when no child has that
// name, which the first test asserts against before it uses any of them.
struct Boxes {
    QCheckBox* lower;
    QCheckBox* upper;
    QCheckBox* digits;
    QCheckBox* symbols;
    QCheckBox* extended;
    QCheckBox* pronounceable;

    explicit Boxes(QWidget* dialog)
        : lower(Child<QCheckBox>(dialog, "lowerBox")), upper(Child<QCheckBox>(dialog, "upperBox")),
          digits(Child<QCheckBox>(dialog, "digitBox")),
          symbols(Child<QCheckBox>(dialog, "symbolBox")),
          extended(Child<QCheckBox>(dialog, "extendedBox")),
          pronounceable(Child<QCheckBox>(dialog, "pronounceableBox")) {}

    // Clicks the set boxes into the wanted state, then "Pronounceable" when it can be clicked.
    void Choose(bool wantLower, bool wantUpper, bool wantDigits, bool wantSymbols,
                bool wantExtended, bool wantPronounceable) const {
        // Clicks only on a mismatch, so a box already in the wanted state is left alone. Its
        // clicked handlers then run just as they would for a user.
        const auto set = [](QCheckBox* box, bool want) {
            if (box->isChecked() != want)
                box->click();
        };
        set(lower, wantLower);
        set(upper, wantUpper);
        set(digits, wantDigits);
        set(symbols, wantSymbols);
        set(extended, wantExtended);
        // Set last, after the symbol and extended boxes, so that clearing those can enable this
        // box first. Otherwise a disabled box is left as it is.
        if (pronounceable->isEnabled())
            set(pronounceable, wantPronounceable);
    }
};

// Texts in row order, so the caller can compare them with a sorted copy.
QStringList Candidates(QWidget* dialog) {
    QStringList texts;
    const auto* list = Child<QListWidget>(dialog, "candidateList");
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Every candidate has the length and only characters that allowed accepts.
template <typename Allowed>
void ExpectCandidates(QWidget* dialog, int length, Allowed allowed, const char* what) {
    SCOPED_TRACE(what);
    const QStringList texts = Candidates(dialog);
    // An ASSERT here returns only from this helper, so the calling test goes on to its next step.
    ASSERT_EQ(texts.size(), 10);
    QStringList sorted = texts;
    sorted.sort();
    EXPECT_EQ(texts, sorted) << "the list keeps its candidates sorted";
    for (const QString& text : texts) {
        EXPECT_EQ(text.size(), length) << text.toStdString();
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), allowed)) << text.toStdString();
    }
}

bool IsLower(QChar c) {
    return c >= 'a' && c <= 'z';
}
bool IsUpper(QChar c) {
    return c >= 'A' && c <= 'Z';
}
bool IsDigit(QChar c) {
    return c >= '0' && c <= '9';
}
bool IsSymbol(QChar c) {
    // The code-point bound keeps the check to ASCII before the string is searched.
    return c.unicode() < 128 && QStringLiteral("`~!@#$%^&*()-_=+[{]}\\|'\";:,<.>/?").contains(c);
}
// The Windows-1252 letters 0xE0 to 0xFF without the division sign, as the widgets show them.
bool IsExtended(QChar c) {
    // That leaves 31 code points: the 32 from 0xE0 to 0xFF, less one.
    return c.unicode() >= 0xE0 && c.unicode() <= 0xFF && c.unicode() != 0xF7;
}

class GeneratorDlgTest : public RecordsFixture {};

TEST_F(GeneratorDlgTest, BoxesLengthAndPresetsShapeTheTenCandidatesAndOkReturnsTheChoice) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    CGeneratePasswordDlg dialog(Session(), "initial-pass", Frame());
    EXPECT_EQ(dialog.windowTitle(), "Generate Password");
    const Boxes boxes(&dialog);
    auto* length = Child<QSpinBox>(&dialog, "lengthSpin");
    auto* preset = Child<QComboBox>(&dialog, "presetBox");
    auto* meter = Child<CStrengthMeter>(&dialog, "strengthMeter");
    ASSERT_TRUE(boxes.lower && boxes.upper && boxes.digits && boxes.symbols && boxes.extended &&
                boxes.pronounceable && length && preset && meter);
    EXPECT_EQ(length->minimum(), 4);
    EXPECT_EQ(length->maximum(), 20);
    EXPECT_EQ(length->value(), 8);
    // Index -1 means that no preset is selected when the dialog opens.
    EXPECT_EQ(preset->currentIndex(), -1);

    // Random method, lower case and digits, 12 characters: the meter rates 12 * 1.2 + 20.
    boxes.Choose(true, false, true, false, false, false);
    length->setValue(12);
    EXPECT_EQ(meter->Score(), 34);
    EXPECT_EQ(meter->Label(), "Weak");
    Click(&dialog, "generateButton");
    ExpectCandidates(
        &dialog, 12, [](QChar c) { return IsLower(c) || IsDigit(c); }, "a-z 0-9");
    // One bit per box: lower 1, upper 2, digits 4, symbols 8, extended 16 and pronounceable 32.
    // Every expectation in these tests combines its flags this way.
    EXPECT_EQ(Session().Prefs()->GetPwdGenFlag(), 1 | 4);

    boxes.Choose(false, true, false, false, true, false);
    length->setValue(20);
    // 44 is what the rule above gives for twenty characters: 20 * 1.2 + 20.
    EXPECT_EQ(meter->Score(), 44);
    EXPECT_EQ(meter->Label(), "Weak");
    Click(&dialog, "generateButton");
    ExpectCandidates(
        &dialog, 20, [](QChar c) { return IsUpper(c) || IsExtended(c); },
        "A-Z and the extended set");
    EXPECT_EQ(Session().Prefs()->GetPwdGenFlag(), 2 | 16);

    // Either exclusive set keeps "Pronounceable" off; it comes back only when both are clear.
    EXPECT_FALSE(boxes.pronounceable->isEnabled());
    EXPECT_FALSE(boxes.pronounceable->isChecked());
    // Symbols on and extended off still leaves one exclusive set checked, so the box stays
    // disabled.
    boxes.symbols->click();
    boxes.extended->click();
    EXPECT_FALSE(boxes.pronounceable->isEnabled());
    EXPECT_FALSE(boxes.pronounceable->isChecked());
    boxes.symbols->click();
    EXPECT_FALSE(boxes.symbols->isChecked());
    EXPECT_FALSE(boxes.extended->isChecked());
    EXPECT_TRUE(boxes.pronounceable->isEnabled());
    // Enabling the box again also checks it. The Choose call below therefore leaves it checked.
    EXPECT_TRUE(boxes.pronounceable->isChecked());

    // Pronounceable with lower case and digits: syllables alternate, the length is exact.
    boxes.Choose(true, false, true, false, false, true);
    Click(&dialog, "generateButton");
    ExpectCandidates(
        &dialog, 20, [](QChar c) { return IsLower(c) || IsDigit(c); }, "pronounceable a-z 0-9");
    EXPECT_EQ(Session().Prefs()->GetPwdGenFlag(), 1 | 4 | 32);

    // "Medium" generates pronounceable passwords with symbols, although the user could not.
    preset->setCurrentIndex(1);
    // Setting the index does not emit activated, so the signal is raised by hand to run the
    // preset's handler.
    emit preset->activated(1);
    EXPECT_TRUE(boxes.lower->isChecked() && boxes.digits->isChecked() &&
                boxes.symbols->isChecked());
    EXPECT_FALSE(boxes.upper->isChecked() || boxes.extended->isChecked());
    EXPECT_TRUE(boxes.pronounceable->isChecked());
    // The preset checks symbols together with pronounceable, so the box shows as checked but
    // cannot be clicked.
    EXPECT_FALSE(boxes.pronounceable->isEnabled());
    length->setValue(16);
    Click(&dialog, "generateButton");
    ExpectCandidates(
        &dialog, 16, [](QChar c) { return IsLower(c) || IsDigit(c) || IsSymbol(c); }, "Medium");
    EXPECT_EQ(Session().Prefs()->GetPwdGenFlag(), 1 | 4 | 8 | 32);

    // No set: the message, and neither the list nor the stored flags change.
    const QStringList before = Candidates(&dialog);
    boxes.Choose(false, false, false, false, false, false);
    // The recorded prompts are cleared first, so only the message from this Generate is compared.
    m_prompt->Clear();
    Click(&dialog, "generateButton");
    EXPECT_EQ(m_prompt->Texts(),
              std::vector<std::string>{"You need to include at least one character set."});
    EXPECT_EQ(Candidates(&dialog), before);
    // The flags are still those of the "Medium" Generate, which shows that a refused Generate
    // stores nothing.
    EXPECT_EQ(Session().Prefs()->GetPwdGenFlag(), 1 | 4 | 8 | 32);

    // OK stores the boxes as they are and returns the selected candidate.
    preset->setCurrentIndex(2);
    emit preset->activated(2);
    auto* list = Child<QListWidget>(&dialog, "candidateList");
    // A row is made current and its text is read before OK, so the result can be compared
    // afterwards.
    list->setCurrentRow(4);
    const QString chosen = list->item(4)->text();
    Click(&dialog, "okButton");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Password(), chosen);
    // Preset 2 leaves lower, upper, digits and pronounceable checked, and OK stores them as they
    // stand.
    EXPECT_EQ(Session().Prefs()->GetPwdGenFlag(), 1 | 2 | 4 | 32);

    // OK without a selection and Cancel both give back the initial text; Cancel stores nothing.
    CGeneratePasswordDlg unselected(Session(), "initial-pass", Frame());
    Click(&unselected, "generateButton");
    // A list with candidates but no selection, so OK falls back to the initial text.
    Child<QListWidget>(&unselected, "candidateList")->clearSelection();
    Click(&unselected, "okButton");
    EXPECT_EQ(unselected.result(), QDialog::Accepted);
    EXPECT_EQ(unselected.Password(), "initial-pass");

    // A non-empty initial text given as UTF-8 bytes. Cancel is expected to return it unchanged
    // even though a row is current.
    CGeneratePasswordDlg cancelled(Session(), QString::fromUtf8("k\xC3\xA9\x65p"), Frame());
    Click(&cancelled, "generateButton");
    Child<QListWidget>(&cancelled, "candidateList")->setCurrentRow(0);
    Boxes(&cancelled).digits->click();
    Click(&cancelled, "cancelButton");
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.Password(), QString::fromUtf8("k\xC3\xA9\x65p"));
    // Still the value stored by the earlier OK. The digit click made before Cancel is not written.
    EXPECT_EQ(Session().Prefs()->GetPwdGenFlag(), 1 | 2 | 4 | 32);
}

TEST_F(GeneratorDlgTest, TheLastGeneratedChoiceIsCheckedAgainAfterARestart) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    {
        // An empty initial text. This dialog is destroyed at the end of the block, before the
        // restart.
        CGeneratePasswordDlg dialog(Session(), {}, Frame());
        Boxes(&dialog).Choose(true, true, false, true, false, false);
        Click(&dialog, "generateButton");
        // A change after the last Generate, abandoned with Cancel, is not kept.
        Boxes(&dialog).Choose(false, false, true, false, false, false);
        Click(&dialog, "cancelButton");
    }
    ASSERT_TRUE(RestartAs(e2e::kUser, e2e::kPassword));
    // The flags come from the Generate: lower, upper and symbols, that is 1 | 2 | 8.
    EXPECT_EQ(Session().Prefs()->GetPwdGenFlag(), 1 | 2 | 8);
    CGeneratePasswordDlg dialog(Session(), {}, Frame());
    const Boxes boxes(&dialog);
    EXPECT_TRUE(boxes.lower->isChecked());
    EXPECT_TRUE(boxes.upper->isChecked());
    EXPECT_FALSE(boxes.digits->isChecked());
    EXPECT_TRUE(boxes.symbols->isChecked());
    EXPECT_FALSE(boxes.extended->isChecked());
    EXPECT_FALSE(boxes.pronounceable->isChecked());
    // Symbols is checked, so the restored dialog opens with pronounceable disabled.
    EXPECT_FALSE(boxes.pronounceable->isEnabled());
}

// The meter of the set-password dialogs and of the generator: its word and score, and a bar
// as long as the score that runs red to green over the grey background.
TEST_F(GeneratorDlgTest, MeterRatesTypedPasswordsAndSettingsAndDrawsTheBarToScale) {
    // Each row gives a password together with the exact score and word the meter must show for it.
    struct TypedCase {
        std::string password;
        int score;
        const char* label;
    };
    // An empty password gets score 0 and an empty word. A 300-character password rates 60 while
    // thirty letters rate 100, so length alone does not raise the score.
    const TypedCase typed[] = {
        {"", 0, ""},
        {"abc", 19, "Short"},
        {"''''", 12, "Short"},
        {"Abc1", 42, "Weak"},
        {"Abc1!", 55, "Good"},
        {std::string(300, '7'), 60, "Good"},
        {std::string(30, 'a'), 100, "Strong"},
    };
    CStrengthMeter meter;
    // A fixed size, so the bar lengths sampled below fall inside a known width.
    meter.resize(300, 24);
    for (const TypedCase& row : typed) {
        meter.Rate(row.password);
        EXPECT_EQ(meter.Score(), row.score) << row.password;
        EXPECT_EQ(meter.Label(), row.label) << row.password;
    }

    struct SettingsCase {
        GeneratorStrengthSettings settings;
        int score;
        const char* label;
    };
    // 74 is labelled Good and 75 Strong, which pins the boundary between those words at 75. A
    // length of 0 gives the same empty result as an empty password.
    const SettingsCase settings[] = {
        {{8, true, true, false, false, false}, 29, "Weak"},
        {{20, true, true, true, true, true}, 74, "Good"},
        {{21, true, true, true, true, true}, 75, "Strong"},
        {{0, true, false, false, false, false}, 0, ""},
    };
    for (const SettingsCase& row : settings) {
        meter.RateSettings(row.settings);
        EXPECT_EQ(meter.Score(), row.score) << row.settings.length;
        EXPECT_EQ(meter.Label(), row.label) << row.settings.length;
    }

    const auto isGrey = [](QColor c) {
        // Grey means that all three channels lie within 8 of each other. The gradient background
        // passes this test, while the coloured bar does not.
        return std::abs(c.red() - c.green()) < 8 && std::abs(c.green() - c.blue()) < 8;
    };
    const std::pair<std::string, int> bars[] = {
        {"abc", 19}, {"Abc1!", 55}, {std::string(30, 'a'), 100}};
    for (const auto& [password, score] : bars) {
        SCOPED_TRACE(score);
        meter.Rate(password);
        const QImage image = meter.grab().toImage();
        // The bar's width in pixels for this score. The pixels on either side of it are sampled on
        // the bottom row.
        const int bar = StrengthBarLength(score);
        const int bottom = image.height() - 1;
        // The bar starts red at its left edge.
        const QColor start = image.pixelColor(1, bottom);
        EXPECT_GT(start.red(), 150);
        EXPECT_LT(start.green(), 100);
        EXPECT_FALSE(isGrey(image.pixelColor(bar - 2, bottom)));
        // Two pixels past the bar's end, held to the last column when the bar reaches close to the
        // right edge.
        EXPECT_TRUE(isGrey(image.pixelColor(std::min(bar + 2, image.width() - 1), bottom)));
    }
    // The background runs white at the top to mid grey at the bottom.
    const QImage image = meter.grab().toImage();
    EXPECT_GT(image.pixelColor(image.width() - 1, 0).red(), 240);
    EXPECT_NEAR(image.pixelColor(image.width() - 1, image.height() - 1).red(), 128, 8);
}

} // namespace
} // namespace cofferly::guitest
