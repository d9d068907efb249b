/*
 * Integer scaling helpers that convert between logical font heights and point sizes. MulDiv does
 * the rounded 64-bit scaling, and both conversions call it with 72 points per inch, negating so
 * that a character height and a point size carry opposite signs.
 */
#include "core/prefs/FontDescription.h"

#include <cstdint>
#include <limits>

namespace cofferly {

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) {
        return -1;
    }
    // Both factors fit in 32 bits, so their 64-bit product cannot overflow. Rounding works on the
    // magnitude and the sign is restored afterwards: MulDiv(-13, 72, 96) gives magnitude 936, then
    // (936 + 48) / 96 = 10, then -10.
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const std::int64_t magnitude = (product < 0 ? -product : product);
    const std::int64_t divisor = denominator < 0 ? -static_cast<std::int64_t>(denominator)
                                                 : static_cast<std::int64_t>(denominator);
    std::int64_t quotient = (magnitude + divisor / 2) / divisor;
    if ((product < 0) != (denominator < 0)) {
        quotient = -quotient;
    }
    if (quotient > std::numeric_limits<int>::max() || quotient <= std::numeric_limits<int>::min()) {
        return -1;
    }
    return static_cast<int>(quotient);
}

int FontHeightToPoints(int height, int pixelsPerInch, int internalLeading) {
    // A negative height is already a character height, so it scales straight to points: -13 at 96
    // pixels per inch gives 10.
    if (height < 0) {
        return -MulDiv(height, 72, pixelsPerInch);
    }
    // A cell height includes the internal leading, which is taken off first; the 64-bit difference
    // gets the same range check as MulDiv's result.
    const std::int64_t cell = static_cast<std::int64_t>(height) - internalLeading;
    if (cell > std::numeric_limits<int>::max() || cell <= std::numeric_limits<int>::min()) {
        return -1;
    }
    return MulDiv(static_cast<int>(cell), 72, pixelsPerInch);
}

int PointsToFontHeight(int points, int pixelsPerInch) {
    // The result is negated so that the stored value is a character height: 10 points at 96 pixels
    // per inch gives (960 + 36) / 72 = 13, returned as -13.
    return -MulDiv(points, pixelsPerInch, 72);
}

} // namespace cofferly
