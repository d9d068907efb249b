/*
 * Holds the state of the password-generator dialog: the checked flag bits, whether "Pronounceable"
 * may be changed, and the password length. The setters and presets change this state. Flags and
 * StrengthInput turn it into the stored flag word and into the input for the strength rating.
 * GenerateCandidates passes that same flag word to the generator ten times. Turning on symbols or
 * extended characters turns "Pronounceable" off and locks it, both when the dialog opens and when
 * one of them is toggled.
 */
#include "core/password/CPasswordGenChoices.h"

#include "core/password/PasswordCharsets.h"

#include <algorithm>

namespace cofferly {

namespace {

constexpr unsigned kBlocksPronounceable = kGenSymbols | kGenExtended;

} // namespace

// Stored bits outside kGenAllFlagsMask are dropped, so Flags never reports a bit the dialog has no
// box for.
CPasswordGenChoices::CPasswordGenChoices(const PasswordGenPrefs& prefs, unsigned length)
    : m_checked(static_cast<unsigned>(prefs.pwdGenFlag & kGenAllFlagsMask)) {
    if (m_checked & kBlocksPronounceable) {
        m_checked &= ~unsigned{kGenPronounceable};
        m_pronounceableEnabled = false;
    }
    // Opening treats a short length differently from SetLength. For example, 3 becomes the default
    // 8 here, but SetLength(3) gives 4. A length of 25 becomes 20 in both.
    if (length < kMinLength) {
        m_length = kDefaultLength;
    } else {
        m_length = std::min(length, kMaxLength);
    }
}

void CPasswordGenChoices::SetChecked(unsigned flag, bool checked) {
    if (checked) {
        m_checked |= flag;
    } else {
        m_checked &= ~flag;
    }
}

void CPasswordGenChoices::SetPronounceable(bool checked) {
    if (m_pronounceableEnabled) {
        SetChecked(kGenPronounceable, checked);
    }
}

// Flips one of the two blocking sets. Pronounceable is then cleared and locked while either set is
// on. Once both are off, it is checked and unlocked again, whatever its state was before.
void CPasswordGenChoices::ToggleExclusiveSet(unsigned flag, unsigned other) {
    m_checked ^= flag;
    if (IsChecked(flag) || IsChecked(other)) {
        SetChecked(kGenPronounceable, false);
        m_pronounceableEnabled = false;
    } else {
        SetChecked(kGenPronounceable, true);
        m_pronounceableEnabled = true;
    }
}

void CPasswordGenChoices::SetLength(unsigned length) {
    m_length = std::clamp(length, kMinLength, kMaxLength);
}

void CPasswordGenChoices::ApplyPreset(StrengthPreset preset) {
    switch (preset) {
    case StrengthPreset::High:
        m_checked = kGenLower | kGenUpper | kGenDigits | kGenSymbols | kGenExtended;
        m_pronounceableEnabled = false;
        break;
    case StrengthPreset::Medium:
        m_checked = kGenLower | kGenDigits | kGenSymbols | kGenPronounceable;
        m_pronounceableEnabled = false;
        break;
    case StrengthPreset::Low:
        m_checked = kGenLower | kGenUpper | kGenDigits | kGenPronounceable;
        m_pronounceableEnabled = true;
        break;
    }
}

unsigned CPasswordGenChoices::Flags() const {
    return m_checked & kGenAllFlagsMask;
}

GeneratorStrengthSettings CPasswordGenChoices::StrengthInput() const {
    return {static_cast<int>(m_length), IsChecked(kGenLower),   IsChecked(kGenUpper),
            IsChecked(kGenDigits),      IsChecked(kGenSymbols), IsChecked(kGenExtended)};
}

std::optional<std::vector<std::string>>
CPasswordGenChoices::GenerateCandidates(CPasswordGenerator& generator) const {
    // Only the character-set bits count here; the pronounceable bit alone produces no candidates.
    if ((m_checked & kGenCharsetMask) == 0) {
        return std::nullopt;
    }
    std::vector<std::string> candidates;
    candidates.reserve(kCandidateCount);
    for (int i = 0; i < kCandidateCount; ++i) {
        candidates.push_back(generator.Generate(m_length, Flags()));
    }
    return candidates;
}

} // namespace cofferly
