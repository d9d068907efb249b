#pragma once

#include <cstdint>

namespace cofferly {

// The four tips shown before an exchange operation. Export and import share EXPORTIMPORTTIP,
// backup and restore BACKUPRESTORETIP; the first of each pair owns the preference's low 16 bits,
// the second its high 16 bits.
enum class ExchangeTip : int {
    Export = 0,
    Import = 1,
    Backup = 2,
    Restore = 3,
};

// True for the tips kept in BACKUPRESTORETIP.
constexpr bool IsBackupRestoreTip(ExchangeTip tip) {
    return tip == ExchangeTip::Backup || tip == ExchangeTip::Restore;
}

// Whether the tip is to be shown, given the value of the preference that holds it.
bool IsTipShown(ExchangeTip tip, std::uint32_t preference);

// The preference after "Don't show this again" on the tip: its half cleared, the other half
// kept.
std::uint32_t WithTipTurnedOff(ExchangeTip tip, std::uint32_t preference);

} // namespace cofferly
