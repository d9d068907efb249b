/*
 * Holds the fifteen column entries indexed by id, supplies default widths, and converts an entry
 * to and from a 32-bit stored value and its decimal text. Each setter rejects ids outside 0 to 14,
 * and each reader maps them to one shared hidden entry of width 0, so callers may pass any id.
 * Stored values go through SetWidth, so widths read back from storage are raised to the minimum.
 */
#include "core/model/CShowColumns.h"

#include <algorithm>
#include <charconv>

namespace cofferly {

namespace {

constexpr std::uint16_t kIconWidth = 27;
constexpr std::uint16_t kNameWidth = 140;
constexpr std::uint16_t kFieldWidth = 85;
constexpr std::uint16_t kIndicatorWidth = 24;

// One static default entry, hidden with width 0, returned by reference for every unknown id.
const ColumnEntry& UnknownEntry() {
    static const ColumnEntry entry{};
    return entry;
}

} // namespace

CShowColumns::CShowColumns() {
    for (int id = 0; id < kColumnCount; ++id) {
        ColumnEntry& entry = m_entries[static_cast<std::size_t>(id)];
        entry.id = static_cast<std::uint16_t>(id);
        entry.width = DefaultWidth(id);
        entry.visible = 1;
        // Only the icon, note and attachment columns get the fixed-layout flag.
        entry.fixedLayout =
            (id == kColumnIcon || id == kColumnNote || id == kColumnAttachment) ? 1 : 0;
    }
}

std::uint16_t CShowColumns::DefaultWidth(int id) {
    switch (id) {
    case kColumnIcon:
        return kIconWidth;
    case kColumnType:
    case kColumnGroup:
        return kNameWidth;
    case kColumnNote:
    case kColumnAttachment:
        return kIndicatorWidth;
    default:
        // The nine field columns and the date-modified column share the field width; ids out of
        // range get 0.
        return IsValidId(id) ? kFieldWidth : 0;
    }
}

const ColumnEntry& CShowColumns::GetEntry(int id) const {
    return IsValidId(id) ? m_entries[static_cast<std::size_t>(id)] : UnknownEntry();
}

bool CShowColumns::IsVisible(int id) const {
    return GetEntry(id).visible != 0;
}

bool CShowColumns::SetVisible(int id, bool visible) {
    if (!IsValidId(id)) {
        return false;
    }
    m_entries[static_cast<std::size_t>(id)].visible = visible ? 1 : 0;
    return true;
}

std::uint16_t CShowColumns::GetWidth(int id) const {
    return GetEntry(id).width;
}

bool CShowColumns::SetWidth(int id, long width) {
    if (!IsValidId(id)) {
        return false;
    }
    m_entries[static_cast<std::size_t>(id)].width =
        static_cast<std::uint16_t>(std::clamp<long>(width, kMinWidth, 0xFFFF));
    return true;
}

int CShowColumns::CountVisible() const {
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [](const ColumnEntry& e) { return e.visible != 0; }));
}

int CShowColumns::VisibleColumnId(int n) const {
    if (n < 0) {
        return -1;
    }
    for (const ColumnEntry& entry : m_entries) {
        // n counts down only on visible entries because && short-circuits: with ids 0, 3 and 5
        // visible, n = 1 gives 3.
        if (entry.visible != 0 && n-- == 0) {
            return entry.id;
        }
    }
    return -1;
}

std::string CShowColumns::StoredName(int id) {
    return "COLUMN" + std::to_string(id);
}

std::uint32_t CShowColumns::StoredValue(int id) const {
    const ColumnEntry& entry = GetEntry(id);
    // Example: width 85 and visible give 85 | 1 << 16 = 65621; hidden gives 85.
    return static_cast<std::uint32_t>(entry.width) |
           (static_cast<std::uint32_t>(entry.visible != 0 ? 1 : 0) << 16);
}

bool CShowColumns::SetFromStoredValue(int id, std::uint32_t value) {
    if (!IsValidId(id)) {
        return false;
    }
    // The width part passes through SetWidth, so a stored 16 reads back as 24.
    SetWidth(id, static_cast<long>(value & 0xFFFF));
    // Any high part other than 1 hides the column: 0x20050 gives width 80, hidden.
    m_entries[static_cast<std::size_t>(id)].visible = (value >> 16) == 1 ? 1 : 0;
    return true;
}

bool CShowColumns::SetFromStoredText(int id, std::string_view text) {
    const std::optional<std::uint32_t> value = ParseUnsigned32(text);
    // Parsing happens first, so text that fails leaves the entry untouched.
    return value && SetFromStoredValue(id, *value);
}

std::optional<std::uint32_t> ParseUnsigned32(std::string_view text) {
    // The first-character check turns away empty text, signs and spaces before from_chars runs.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // 4294967296 fails with an out-of-range error, and trailing characters leave end short of the
    // text's end.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace cofferly
