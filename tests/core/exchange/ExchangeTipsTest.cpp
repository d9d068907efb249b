/*
 * Checks how the exchange tips share one 32-bit preference word, each tip using one 16-bit half.
 * IsTipShown tests that half, and WithTipTurnedOff clears it while leaving the other half alone.
 */
#include "core/exchange/ExchangeTips.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

// One row: the tip, the stored preference, whether that tip should show, and the preference after
// turning it off.
struct TipCase {
    ExchangeTip tip;
    std::uint32_t preference;
    bool shown;
    std::uint32_t turnedOff;
};

// Each tip reads and clears only its own half; any non-zero bit of the half shows it.
TEST(ExchangeTipsTest, EachTipOwnsOneHalfOfItsPreference) {
    // From the first four rows, Export and Backup own the low half and Import and Restore the high
    // half, so 0x00010001 with Export off keeps 0x00010000. A tip whose half is zero, such as
    // Import on 0x0000FFFF, is hidden and gets the word back unchanged.
    const TipCase cases[] = {
        {ExchangeTip::Export, 0x00010001u, true, 0x00010000u},
        {ExchangeTip::Import, 0x00010001u, true, 0x00000001u},
        {ExchangeTip::Backup, 0x00010001u, true, 0x00010000u},
        {ExchangeTip::Restore, 0x00010001u, true, 0x00000001u},
        {ExchangeTip::Export, 0x80000000u, false, 0x80000000u},
        {ExchangeTip::Import, 0x80000000u, true, 0u},
        {ExchangeTip::Export, 0x00008000u, true, 0u},
        {ExchangeTip::Import, 0x0000FFFFu, false, 0x0000FFFFu},
        {ExchangeTip::Restore, 0u, false, 0u},
    };
    for (const TipCase& c : cases) {
        EXPECT_EQ(IsTipShown(c.tip, c.preference), c.shown)
            << static_cast<int>(c.tip) << " " << c.preference;
        EXPECT_EQ(WithTipTurnedOff(c.tip, c.preference), c.turnedOff)
            << static_cast<int>(c.tip) << " " << c.preference;
    }
    EXPECT_FALSE(IsBackupRestoreTip(ExchangeTip::Import));
    EXPECT_TRUE(IsBackupRestoreTip(ExchangeTip::Restore));
}

} // namespace
} // namespace cofferly
