/*
 * Tests the text form of a saved window placement and the rules that keep a restored or saved
 * window on screen. The text holds four corner coordinates and a maximised flag, and it is parsed
 * by leading digits. ClampToWorkArea shifts overlapping rectangles into the work area. ForRestore
 * combines parsing, corner ordering, clamping, a centred fallback and an offset for relaunch, and
 * ForSave clamps and then formats.
 */
#include "core/app/CWindowPlacement.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

// A 1920 by 1040 work area, used as the screen in most cases.
const ScreenRect kWork{0, 0, 1920, 1040};

TEST(CWindowPlacementTest, ParsesLeadingDigitsAndFormatsWithFourDigitsAndSign) {
    struct Case {
        const char* text;
        WindowPlacement expected;
    };
    // Each field keeps only its leading digits, and a field with none reads as 0, as in "abc".
    // Only a flag of 1 means maximised, and an oversized number stops at the largest int.
    const Case cases[] = {
        {"0100 0100 0900 0700 0001", {{100, 100, 900, 700}, true}},
        {"100 100 900 700 0", {{100, 100, 900, 700}, false}},
        {"-008 0010 0900 0700 0000", {{-8, 10, 900, 700}, false}},
        {"12px 7x8 abc 50", {{12, 7, 0, 50}, false}},
        {"100 100", {{100, 100, 0, 0}, false}},
        {"1 2 3 4 2", {{1, 2, 3, 4}, false}},
        {"99999999999 0 0 0 1", {{2147483647, 0, 0, 0}, true}},
        {"", {{0, 0, 0, 0}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CWindowPlacement::Parse(c.text), c.expected);
    }
    EXPECT_EQ(CWindowPlacement::Format({{100, 100, 900, 700}, true}), "0100 0100 0900 0700 0001");
    // Fields are padded to four characters with the sign kept, so -5 becomes "-005", while 12345
    // keeps all five digits.
    EXPECT_EQ(CWindowPlacement::Format({{-5, -120, 12345, 7}, false}), "-005 -120 12345 0007 0000");
    const WindowPlacement negative{{-5, -120, 885, 280}, false};
    EXPECT_EQ(CWindowPlacement::Parse(CWindowPlacement::Format(negative)), negative);
}

TEST(CWindowPlacementTest, ClampMovesOverlappingRectanglesBackIntoTheWorkArea) {
    struct Case {
        const char* what;
        ScreenRect rect;
        ScreenRect expected;
    };
    // Overlapping rectangles move without resizing unless they are larger than the area. For
    // example, 1220..2120 runs 200 past 1920, so it shifts left 200 and keeps its width of 900. A
    // rectangle that misses the area entirely is left as it is.
    const Case cases[] = {
        {"inside stays", {100, 100, 900, 700}, {100, 100, 900, 700}},
        {"200 past the right edge", {1220, 100, 2120, 600}, {1020, 100, 1920, 600}},
        {"past the left edge", {-300, 50, 600, 450}, {0, 50, 900, 450}},
        {"past the top and bottom", {10, -50, 910, 350}, {10, 0, 910, 400}},
        {"below the bottom", {10, 900, 910, 1300}, {10, 640, 910, 1040}},
        {"wider than the work area", {-100, 0, 2100, 500}, {0, 0, 1920, 500}},
        {"taller than the work area", {0, -10, 900, 1200}, {0, 0, 900, 1040}},
        {"misses the work area", {3000, 100, 3900, 500}, {3000, 100, 3900, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CWindowPlacement::ClampToWorkArea(c.rect, kWork), c.expected);
    }
    const ScreenRect offset{100, 50, 1700, 1000};
    EXPECT_EQ(CWindowPlacement::ClampToWorkArea({1600, 0, 1800, 500}, offset),
              (ScreenRect{1500, 50, 1700, 550}));
}

TEST(CWindowPlacementTest, RestoreNormalisesClampsFallsBackAndOffsetsForRelaunch) {
    struct Case {
        const char* what;
        const char* text;
        bool relaunched;
        WindowPlacement expected;
    };
    // Centred default for kWork, 1024 by 700: (1920 - 1024) / 2 = 448 and (1040 - 700) / 2 = 170.
    const ScreenRect centred{448, 170, 1472, 870};
    // The relaunch offset of 30 is added after the clamp, so the result may again run past the
    // edge, reaching 1950.
    const Case cases[] = {
        {"maximised keeps its normal rectangle",
         "0100 0100 0900 0700 0001",
         false,
         {{100, 100, 900, 700}, true}},
        {"reversed corners", "0900 0700 0100 0100 0000", false, {{100, 100, 900, 700}, false}},
        {"half off the right edge",
         "1520 0100 2420 0600 0000",
         false,
         {{1020, 100, 1920, 600}, false}},
        {"empty text", "", false, {centred, false}},
        {"no overlap", "5000 5000 5900 5400 0000", false, {centred, false}},
        {"garbage", "abc", false, {centred, false}},
        {"maximised without overlap stays maximised",
         "-3000 0 -2000 500 1",
         false,
         {centred, true}},
        {"relaunched", "0100 0100 0900 0700 0000", true, {{130, 130, 930, 730}, false}},
        {"relaunched after the clamp",
         "1520 0100 2420 0600 0000",
         true,
         {{1050, 130, 1950, 630}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CWindowPlacement::ForRestore(c.text, kWork, c.relaunched), c.expected);
    }
}

TEST(CWindowPlacementTest, DefaultWindowIsCentredAndNeverBelowTheMinimum) {
    // An 800 by 300 area is below the 890 by 400 minimum, so the minimum is centred on it and runs
    // past its edges. A 1000 by 600 area is used whole, and a larger area gets 1024 by 700
    // centred, as 100 + 488 = 588 shows.
    EXPECT_EQ(CWindowPlacement::CentredDefault({0, 0, 800, 300}), (ScreenRect{-45, -50, 845, 350}));
    EXPECT_EQ(CWindowPlacement::CentredDefault({100, 0, 1100, 600}),
              (ScreenRect{100, 0, 1100, 600}));
    EXPECT_EQ(CWindowPlacement::CentredDefault({100, 200, 2100, 1400}),
              (ScreenRect{588, 450, 1612, 1150}));
    EXPECT_EQ(CWindowPlacement::CentredDefault({0, 0, 900, 700}).Width(), 900);
}

TEST(CWindowPlacementTest, SaveClampsLikeTheRestore) {
    // Saving also puts reversed corners in order, the same as the restore does.
    EXPECT_EQ(CWindowPlacement::ForSave({{1520, 100, 2420, 600}, false}, kWork),
              "1020 0100 1920 0600 0000");
    EXPECT_EQ(CWindowPlacement::ForSave({{900, 700, 100, 100}, true}, kWork),
              "0100 0100 0900 0700 0001");
}

} // namespace
} // namespace cofferly
