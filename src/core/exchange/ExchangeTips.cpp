/*
 * Shows or turns off an exchange tip by testing or clearing one 16-bit half of its preference
 * value. Export and Backup use the low half, and Import and Restore use the high half.
 */
#include "core/exchange/ExchangeTips.h"

namespace cofferly {

namespace {

constexpr std::uint32_t kLowHalf = 0x0000FFFFu;
constexpr std::uint32_t kHighHalf = 0xFFFF0000u;

std::uint32_t HalfOf(ExchangeTip tip) {
    return tip == ExchangeTip::Export || tip == ExchangeTip::Backup ? kLowHalf : kHighHalf;
}

} // namespace

bool IsTipShown(ExchangeTip tip, std::uint32_t preference) {
    return (preference & HalfOf(tip)) != 0;
}

std::uint32_t WithTipTurnedOff(ExchangeTip tip, std::uint32_t preference) {
    return preference & ~HalfOf(tip);
}

} // namespace cofferly
