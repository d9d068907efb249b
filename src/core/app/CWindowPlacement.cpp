/*
 * Reads and writes the stored window rectangle text and keeps the rectangle on the work area.
 * ForRestore parses the text, swaps reversed edges and checks for overlap with the work area. It
 * then clamps the rectangle, or falls back to the centred default when nothing overlaps, and
 * finally applies the relaunch offset. ForSave normalises and clamps the live rectangle and
 * formats it as five zero-padded numbers that Parse reads back. All functions are static and keep
 * no state.
 */
#include "core/app/CWindowPlacement.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <utility>

namespace cofferly {

namespace {

// Like atoi, but saturating instead of overflowing on a long run of digits.
int LeadingNumber(std::string_view piece) {
    // Reads an optional sign and then decimal digits, stopping at the first other character.
    // "0100" reads as 100 and "12ab" as 12, while "-" and "" give 0.
    std::size_t at = 0;
    bool negative = false;
    if (at < piece.size() && (piece[at] == '-' || piece[at] == '+')) {
        negative = piece[at] == '-';
        ++at;
    }
    long long value = 0;
    for (; at < piece.size() && piece[at] >= '0' && piece[at] <= '9'; ++at) {
        value = value * 10 + (piece[at] - '0');
        // Capping at every digit keeps value far from the range of long long. "99999999999" stops
        // at 2147483647, and a minus sign then gives -2147483647.
        value = std::min<long long>(value, std::numeric_limits<int>::max());
    }
    return static_cast<int>(negative ? -value : value);
}

// Strict comparisons with exclusive right and bottom edges: rectangles that only share an edge do
// not overlap.
bool Overlaps(const ScreenRect& a, const ScreenRect& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool Inside(const ScreenRect& rect, const ScreenRect& area) {
    return rect.left >= area.left && rect.top >= area.top && rect.right <= area.right &&
           rect.bottom <= area.bottom;
}

// One axis of the clamp: first, last are the rectangle's edges, low, high the area's.
void ClampAxis(int& first, int& last, int low, int high) {
    // Examples with an area of 0..1920: -100..900 moves to 0..1000, and 1500..2500 moves to
    // 920..1920. A wider -100..2100 becomes 0..2200, then -280..1920, and the last line cuts it to
    // 0..1920.
    if (first < low) {
        last += low - first;
        first = low;
    }
    if (last > high) {
        first -= last - high;
        last = high;
    }
    first = std::max(first, low);
}

} // namespace

WindowPlacement CWindowPlacement::Parse(std::string_view text) {
    std::array<int, 5> numbers{};
    std::size_t index = 0;
    std::size_t at = 0;
    // at may reach text.size(), so a trailing blank still yields one more, empty, piece, read as
    // 0. Two blanks in a row likewise give an empty piece that shifts the later numbers: "1  2"
    // reads as 1, 0, 2.
    while (index < numbers.size() && at <= text.size()) {
        // Past the last blank, find returns npos, and min turns that into the end of the text.
        const std::size_t blank = std::min(text.find(' ', at), text.size());
        numbers[index++] = LeadingNumber(text.substr(at, blank - at));
        at = blank + 1;
    }
    WindowPlacement placement;
    placement.normal = {numbers[0], numbers[1], numbers[2], numbers[3]};
    // Example: "0100 0050 1124 0750 0001" gives left 100, top 50, right 1124, bottom 750,
    // maximised.
    placement.maximised = numbers[4] == 1;
    return placement;
}

std::string CWindowPlacement::Format(const WindowPlacement& placement) {
    // Five ints of at most eleven characters plus four blanks and the terminator need 60 bytes,
    // within 80. A coordinate of -5 formats as "-005", which LeadingNumber reads back as -5.
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04d %04d %04d %04d %04d", placement.normal.left,
                  placement.normal.top, placement.normal.right, placement.normal.bottom,
                  placement.maximised ? 1 : 0);
    return buffer;
}

ScreenRect CWindowPlacement::Normalise(ScreenRect rect) {
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
    return rect;
}

ScreenRect CWindowPlacement::ClampToWorkArea(ScreenRect rect, const ScreenRect& workArea) {
    // A rectangle wholly off the area comes back unchanged. ForRestore replaces such a rectangle
    // before calling here, while ForSave stores it as it is.
    if (!Overlaps(rect, workArea) || Inside(rect, workArea))
        return rect;
    ClampAxis(rect.left, rect.right, workArea.left, workArea.right);
    ClampAxis(rect.top, rect.bottom, workArea.top, workArea.bottom);
    return rect;
}

ScreenRect CWindowPlacement::CentredDefault(const ScreenRect& workArea) {
    // Example with a work area of 0,0,1920,1040: a 1024 by 700 window at left 448, top 170. A work
    // area 800 wide still gets width 890, and left = 0 + (800 - 890) / 2 = -45.
    const int width = std::max(kMinimumWidth, std::min(kDefaultWidth, workArea.Width()));
    const int height = std::max(kMinimumHeight, std::min(kDefaultHeight, workArea.Height()));
    const int left = workArea.left + (workArea.Width() - width) / 2;
    const int top = workArea.top + (workArea.Height() - height) / 2;
    return {left, top, left + width, top + height};
}

WindowPlacement CWindowPlacement::ForRestore(std::string_view text, const ScreenRect& workArea,
                                             bool relaunched) {
    WindowPlacement placement;
    if (text.empty()) {
        placement.normal = CentredDefault(workArea);
    } else {
        placement = Parse(text);
        const ScreenRect rect = Normalise(placement.normal);
        // Overlap is tested on the normalised rectangle, so reversed stored edges do not make a
        // visible window count as lost.
        placement.normal =
            Overlaps(rect, workArea) ? ClampToWorkArea(rect, workArea) : CentredDefault(workArea);
    }
    // The offset is applied after the clamp and is not clamped itself, so a window flush with the
    // area's right edge ends kRelaunchOffset past it.
    if (relaunched) {
        placement.normal.left += kRelaunchOffset;
        placement.normal.top += kRelaunchOffset;
        placement.normal.right += kRelaunchOffset;
        placement.normal.bottom += kRelaunchOffset;
    }
    return placement;
}

std::string CWindowPlacement::ForSave(WindowPlacement placement, const ScreenRect& workArea) {
    // Unlike ForRestore there is no overlap test: a rectangle fully off the work area is stored
    // unchanged, and the next restore replaces it with the centred default.
    placement.normal = ClampToWorkArea(Normalise(placement.normal), workArea);
    return Format(placement);
}

} // namespace cofferly
