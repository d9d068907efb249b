#pragma once

#include <string>
#include <string_view>

namespace cofferly {

// A rectangle in screen coordinates; right and bottom lie just outside it.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The main window's normal rectangle and maximised state.
struct WindowPlacement {
    ScreenRect normal;
    bool maximised = false;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The WINDOWPOS preference: "left top right bottom maximised", each "%04d", and the rules that
// keep a restored or saved window on the screen.
class CWindowPlacement {
public:
    static constexpr int kMinimumWidth = 890;
    static constexpr int kMinimumHeight = 400;
    // The size of a window without a usable saved rectangle.
    static constexpr int kDefaultWidth = 1024;
    static constexpr int kDefaultHeight = 700;
    // What the "/rl" command line adds to each coordinate.
    static constexpr int kRelaunchOffset = 30;
    static constexpr std::string_view kRelaunchArgument = "/rl";

    // Five numbers separated by blanks, each read as its leading digits (with an optional sign;
    // 0 when there are none); missing numbers are 0. A maximised flag other than 1 is not
    // maximised.
    static WindowPlacement Parse(std::string_view text);
    static std::string Format(const WindowPlacement& placement);

    // Swaps left/right and top/bottom where they are reversed.
    static ScreenRect Normalise(ScreenRect rect);
    // Moves a rectangle that overlaps the work area without lying wholly inside it back in: right
    // by what sticks out on the left, then left by what sticks out on the right, then cuts the
    // left edge to the work area; the same vertically. Other rectangles stay as they are.
    static ScreenRect ClampToWorkArea(ScreenRect rect, const ScreenRect& workArea);
    // A default-sized window (never below the minimum size, never above the work area unless
    // the work area is below the minimum) centred in the work area.
    static ScreenRect CentredDefault(const ScreenRect& workArea);

    // The placement to apply at start: the stored text normalised and clamped, a rectangle
    // that misses the work area (or an empty text) replaced by the centred default, then
    // offset by kRelaunchOffset when relaunched ("/rl").
    static WindowPlacement ForRestore(std::string_view text, const ScreenRect& workArea,
                                      bool relaunched);
    // The text to store at close: the rectangle normalised and clamped like the restore.
    static std::string ForSave(WindowPlacement placement, const ScreenRect& workArea);
};

} // namespace cofferly
