#pragma once

#include "core/password/CPasswordGenerator.h"
#include "core/password/PasswordCharsets.h"
#include "core/password/PasswordGenPrefs.h"
#include "core/password/PasswordStrength.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

enum class StrengthPreset { High, Medium, Low };

// The choices of the "Generate Password" dialog and the rules that tie its check boxes
// together, kept apart from the window so the dialog only mirrors this state.
class CPasswordGenChoices {
public:
    static constexpr unsigned kMinLength = 4;
    static constexpr unsigned kMaxLength = 20;
    static constexpr unsigned kDefaultLength = 8;
    static constexpr int kCandidateCount = 10;
    static constexpr std::string_view kNoCharsetMessage =
        "You need to include at least one character set.";

    // Opening: the check boxes from the stored flags, the length clamped (below 4 becomes 8,
    // above 20 becomes 20). "Pronounceable" is available only while neither symbols nor
    // extended characters are chosen.
    explicit CPasswordGenChoices(const PasswordGenPrefs& prefs, unsigned length = kDefaultLength);

    bool IsChecked(unsigned flag) const { return (m_checked & flag) != 0; }
    bool IsPronounceableEnabled() const { return m_pronounceableEnabled; }
    unsigned Length() const { return m_length; }

    void SetLower(bool checked) { SetChecked(kGenLower, checked); }
    void SetUpper(bool checked) { SetChecked(kGenUpper, checked); }
    void SetDigits(bool checked) { SetChecked(kGenDigits, checked); }
    // Only honoured while "Pronounceable" is enabled.
    void SetPronounceable(bool checked);
    void ToggleSymbols() { ToggleExclusiveSet(kGenSymbols, kGenExtended); }
    void ToggleExtended() { ToggleExclusiveSet(kGenExtended, kGenSymbols); }
    // The spin control keeps the length within 4 to 20.
    void SetLength(unsigned length);
    void ApplyPreset(StrengthPreset preset);

    // The five set bits, plus bit 5 when "Pronounceable" is checked: the value to store in
    // PWDGENFLAG on "Generate" and on OK.
    unsigned Flags() const;
    GeneratorStrengthSettings StrengthInput() const;
    StrengthRating Strength() const { return RateGeneratorSettings(StrengthInput()); }

    // "Generate": ten candidates of the chosen length, or nothing when no character set is
    // chosen (the dialog then shows kNoCharsetMessage and keeps its list).
    std::optional<std::vector<std::string>> GenerateCandidates(CPasswordGenerator& generator) const;

private:
    void SetChecked(unsigned flag, bool checked);
    void ToggleExclusiveSet(unsigned flag, unsigned other);

    unsigned m_checked = 0;
    bool m_pronounceableEnabled = true;
    unsigned m_length = kDefaultLength;
};

} // namespace cofferly
