#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cofferly {

// Column ids of the record list.
enum ColumnId : std::uint16_t {
    kColumnIcon = 0,
    kColumnType = 1,
    kColumnGroup = 2,
    kColumnField1 = 3, // fields 1 to 9 are columns 3 to 11
    kColumnDateModified = 12,
    kColumnNote = 13,
    kColumnAttachment = 14,
};

// One column of the record list.
struct ColumnEntry {
    std::uint16_t id = 0;
    std::uint16_t width = 0;
    std::uint8_t visible = 0;
    std::uint8_t fixedLayout = 0;

    friend bool operator==(const ColumnEntry&, const ColumnEntry&) = default;
};

// The columns of the record list with their widths and visibility: one set per record type
// (kept in memory) and the user's set for the views that are not a single type (kept with the
// user's preferences on the server as "COLUMN1" .. "COLUMN14").
class CShowColumns {
public:
    static constexpr int kColumnCount = 15;
    static constexpr std::uint16_t kMinWidth = 24;

    // The built-in set: every column visible at its default width.
    CShowColumns();

    static bool IsValidId(int id) { return id >= 0 && id < kColumnCount; }
    static std::uint16_t DefaultWidth(int id);

    int GetCount() const { return m_count; }
    const ColumnEntry& GetEntry(int id) const;

    // Unknown ids read as hidden with width 0 and are never changed (false).
    bool IsVisible(int id) const;
    bool SetVisible(int id, bool visible);
    std::uint16_t GetWidth(int id) const;
    // Widths below the minimum become the minimum, widths above 65535 become 65535.
    bool SetWidth(int id, long width);

    int CountVisible() const;
    // The id of the n-th (0-based) visible column in id order; -1 when there are fewer.
    int VisibleColumnId(int n) const;

    // "COLUMN%d" for ids 1 to 14; column 0 is never stored.
    static std::string StoredName(int id);
    // Width in the low 16 bits, visible flag shifted left by 16.
    std::uint32_t StoredValue(int id) const;
    // Takes a stored value: the width is its low 16 bits (raised to the minimum), and the
    // column is visible exactly when the value shifted right by 16 is 1.
    bool SetFromStoredValue(int id, std::uint32_t value);
    // As above from the decimal text of the reply. Text that is not a decimal number of at
    // most 32 bits changes nothing and gives false.
    bool SetFromStoredText(int id, std::string_view text);

    friend bool operator==(const CShowColumns&, const CShowColumns&) = default;

private:
    std::int32_t m_count = kColumnCount;
    std::array<ColumnEntry, kColumnCount> m_entries{};
};

// Decimal digits only, at most 32 bits; anything else gives nothing.
std::optional<std::uint32_t> ParseUnsigned32(std::string_view text);

} // namespace cofferly
