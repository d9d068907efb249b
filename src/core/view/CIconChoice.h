#pragma once

#include <cstdint>

namespace cofferly {

class CCustomIconRes;
class CCustomIconResList;

// Which picture the icon painter draws for an icon number into a rectangle: one of the 64
// standard pictures in the size that suits the rectangle, a custom icon of the company, or
// nothing.
struct CIconChoice {
    static constexpr std::uint16_t kStandardCount = 64;

    // The sizes of the standard pictures, smallest first.
    enum class Size { Small, Medium, Large, Largest };
    enum class Kind { None, Standard, Custom };

    Kind kind = Kind::None;
    Size size = Size::Small;
    const CCustomIconRes* custom = nullptr;

    // Narrower than 20 or lower than 17: small; narrower than 26 or lower than 22: medium;
    // narrower than 100 or lower than 100: large; else the largest.
    static Size SizeFor(int width, int height);
    // Numbers 0 to 63 are standard pictures; higher numbers are looked up in the custom list,
    // and a number without a custom icon gives nothing.
    static CIconChoice For(std::uint16_t icon, int width, int height,
                           const CCustomIconResList& customIcons);
};

} // namespace cofferly
