#pragma once

#include <cstdint>
#include <string>

namespace cofferly {

// The record lists' font as the preferences keep it: the fields of a logical-font record. A
// negative height is the character height in pixels, a positive one the cell height.
struct FontDescription {
    static constexpr std::size_t kMaxFaceNameLength = 31;

    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    std::string faceName;

    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

// number × numerator ÷ denominator with the product taken in 64 bits and the quotient rounded
// to the nearest whole number (halves away from zero); -1 for a zero denominator or a result
// outside the int range (its lowest value included, so the result can always be negated).
int MulDiv(int number, int numerator, int denominator);

// The size in points FONTHEIGHT stores for a font shown at pixelsPerInch; internalLeading is
// that of the font a positive (cell) height belongs to.
int FontHeightToPoints(int height, int pixelsPerInch, int internalLeading);
// The character height (negative) of a size in points shown at pixelsPerInch.
int PointsToFontHeight(int points, int pixelsPerInch);

} // namespace cofferly
