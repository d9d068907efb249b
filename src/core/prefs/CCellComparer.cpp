#include "core/prefs/CCellComparer.h"

#include "core/model/DateField.h"
#include "core/platform/TextCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
#include <limits>

#include <locale.h>

namespace cofferly {

namespace {

// Digit runs are read saturating at this value, so any run of digits reads soundly; texts of
// more than 18 digits that agree up to the cap compare equal under the date rule.
constexpr std::int64_t kNumberCap = 1'000'000'000'000'000'000;
// Each part of a dotted number has at most this many digits, so the combined value of four
// parts never overflows 64 bits.
constexpr std::size_t kMaxDottedDigits = 9;
// Trailing characters beyond these fall below single precision anyway.
constexpr std::size_t kMaxTrailingCharacters = 8;
constexpr std::size_t kInitialTransformSize = 256;

// Lower case and code point of every Windows-1252 byte, as CollateNoCase widens texts.
struct WideningTable {
    std::array<unsigned char, 256> lower{};
    std::array<wchar_t, 256> wide{};

    WideningTable() {
        for (int byte = 0; byte < 256; ++byte) {
            const std::string lowered = Cp1252ToLower(std::string(1, static_cast<char>(byte)));
            const auto lowerByte = static_cast<unsigned char>(lowered.empty() ? byte : lowered[0]);
            lower[static_cast<std::size_t>(byte)] = lowerByte;
            wide[static_cast<std::size_t>(byte)] =
                static_cast<wchar_t>(Cp1252ToCodePoint(lowerByte));
        }
    }
};

const WideningTable& Widening() {
    static const WideningTable table;
    return table;
}

// The user's collation as CollateNoCase uses it; created once and never freed, since sorting
// may run on worker threads until the very end.
locale_t UserCollation() {
    static const locale_t collation = [] {
        const int categories = LC_COLLATE_MASK | LC_CTYPE_MASK;
        locale_t locale = newlocale(categories, "", static_cast<locale_t>(nullptr));
        if (locale == static_cast<locale_t>(nullptr)) {
            locale = newlocale(categories, "C", static_cast<locale_t>(nullptr));
        }
        return locale;
    }();
    return collation;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

template <typename T> int ThreeWay(T a, T b) {
    return (b < a) - (a < b);
}

std::int64_t AppendDigit(std::int64_t value, char digit) {
    if (value >= kNumberCap / 10) {
        return kNumberCap;
    }
    return value * 10 + (digit - '0');
}

bool IsDayAndMonth(std::int64_t day, std::int64_t month) {
    return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

// Digits with at most two date separators, every part holding at least one digit.
bool ReadDate(std::string_view text, const LocaleInfo& locale, CellKey& key) {
    std::array<std::int64_t, 3> parts{};
    std::size_t count = 0;
    std::int64_t value = 0;
    bool digitSeen = false;
    for (const char c : text) {
        if (c == locale.dateSeparator) {
            if (!digitSeen || count == 2) {
                return false;
            }
            parts[count++] = value;
            value = 0;
            digitSeen = false;
        } else if (IsDigit(c)) {
            value = AppendDigit(value, c);
            digitSeen = true;
        } else {
            return false;
        }
    }
    if (!digitSeen) {
        return false;
    }
    parts[count++] = value;

    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
    if (count == 1) {
        key.year = parts[0];
        key.month = 0;
        key.day = 0;
        return true;
    }
    if (count == 2) {
        if (parts[0] < 100 && parts[1] < 100) {
            const bool dayFirst = locale.dateOrder == 1;
            day = dayFirst ? parts[0] : parts[1];
            month = dayFirst ? parts[1] : parts[0];
        } else {
            const bool yearFirst = parts[0] >= 100;
            year = yearFirst ? parts[0] : parts[1];
            month = yearFirst ? parts[1] : parts[0];
            day = 1;
        }
    } else {
        switch (locale.dateOrder) {
        case 1:
            day = parts[0];
            month = parts[1];
            year = parts[2];
            break;
        case 2:
            year = parts[0];
            month = parts[1];
            day = parts[2];
            break;
        default:
            month = parts[0];
            day = parts[1];
            year = parts[2];
            break;
        }
        if (year < 40) {
            year += 2000;
        } else if (year < 100) {
            year += 1900;
        }
    }
    if (!IsDayAndMonth(day, month)) {
        return false;
    }
    key.year = year;
    key.month = static_cast<std::uint8_t>(month);
    key.day = static_cast<std::uint8_t>(day);
    return true;
}

// Exactly four dot-separated decimal numbers.
bool ReadDotted(std::string_view text, CellKey& key) {
    std::uint64_t combined = 0;
    std::uint64_t part = 0;
    std::size_t digits = 0;
    std::size_t dots = 0;
    for (const char c : text) {
        if (c == '.') {
            if (digits == 0 || dots == 3) {
                return false;
            }
            combined = combined * 256 + part;
            part = 0;
            digits = 0;
            ++dots;
        } else if (IsDigit(c) && digits < kMaxDottedDigits) {
            part = part * 10 + static_cast<std::uint64_t>(c - '0');
            ++digits;
        } else {
            return false;
        }
    }
    if (digits == 0 || dots != 3) {
        return false;
    }
    key.dotted = combined * 256 + part;
    return true;
}

// An optional minus sign, digits, at most one decimal separator and fraction digits; the
// characters after the number count as base-256 fractions below its last digit.
bool ReadNumber(std::string_view text, char decimalSeparator, CellKey& key) {
    const bool startsWithDigit = !text.empty() && IsDigit(text[0]);
    const bool startsWithSign =
        text.size() >= 2 && (text[0] == decimalSeparator || text[0] == '-') && IsDigit(text[1]);
    if (!startsWithDigit && !startsWithSign) {
        return false;
    }
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative) {
        ++i;
    }
    double value = 0.0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10.0 + (text[i] - '0');
    }
    double unit = 1.0;
    if (i < text.size() && text[i] == decimalSeparator) {
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            unit /= 10.0;
            value += (text[i] - '0') * unit;
        }
    }
    const WideningTable& widening = Widening();
    double scale = unit / 256.0;
    for (std::size_t n = 0; i < text.size() && n < kMaxTrailingCharacters; ++i, ++n) {
        value += widening.lower[static_cast<unsigned char>(text[i])] * scale;
        scale /= 256.0;
    }
    if (negative) {
        value = -value;
    }
    // Converting a finite double beyond the float range is undefined, so such values are
    // made infinite explicitly.
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    if (std::isfinite(value) && std::fabs(value) <= kFloatMax) {
        key.number = static_cast<float>(value);
    } else {
        constexpr float kInfinity = std::numeric_limits<float>::infinity();
        key.number = value < 0 ? -kInfinity : kInfinity;
    }
    return true;
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDateGap(char c) {
    return c == ' ' || c == ',';
}

// Reads digits at position i (at most nine, so the value fits); false when there are none.
bool ReadDigits(std::string_view text, std::size_t& i, int& value) {
    const std::size_t start = i;
    value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        if (i - start == 9) {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return i > start;
}

// The long form of field 10, "March 05, 2012": an English month name in any letter case,
// then the day and the year, separated by spaces and commas.
bool ReadModificationDate(std::string_view text, DateParts& date) {
    std::size_t i = 0;
    while (i < text.size() && IsAsciiLetter(text[i])) {
        ++i;
    }
    const std::string_view name = text.substr(0, i);
    static const std::array<std::string_view, 12> kMonthNames = [] {
        std::array<std::string_view, 12> names;
        for (int month = 1; month <= 12; ++month) {
            names[static_cast<std::size_t>(month - 1)] = EnglishMonthName(month);
        }
        return names;
    }();
    date.month = 0;
    for (std::size_t month = 0; month < kMonthNames.size() && date.month == 0; ++month) {
        const std::string_view candidate = kMonthNames[month];
        if (candidate.size() == name.size() &&
            std::equal(name.begin(), name.end(), candidate.begin(),
                       [](char a, char b) { return AsciiLower(a) == AsciiLower(b); })) {
            date.month = static_cast<int>(month) + 1;
        }
    }
    const auto skipGap = [&text, &i] {
        const std::size_t start = i;
        while (i < text.size() && IsDateGap(text[i])) {
            ++i;
        }
        return i > start;
    };
    if (date.month == 0 || !skipGap() || !ReadDigits(text, i, date.day) || !skipGap() ||
        !ReadDigits(text, i, date.year)) {
        return false;
    }
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    return i == text.size() && IsValidDate(date);
}

int CompareDates(const CellKey& a, const CellKey& b) {
    if (a.year != b.year) {
        return ThreeWay(a.year, b.year);
    }
    if (a.month != b.month) {
        return ThreeWay(a.month, b.month);
    }
    return ThreeWay(a.day, b.day);
}

} // namespace

CCellComparer::CCellComparer(const LocaleInfo& locale)
    : m_locale(locale), m_transformed(kInitialTransformSize) {}

CellKey CCellComparer::Build(std::string_view text) {
    CellKey key;
    if (ReadDate(text, m_locale, key)) {
        key.kinds |= CellKey::kDate;
    }
    if (ReadDotted(text, key)) {
        key.kinds |= CellKey::kDotted;
    }
    if (ReadNumber(text, m_locale.decimalSeparator, key)) {
        key.kinds |= CellKey::kNumber;
    }
    AppendCollationKey(text, key);
    if (key.kinds == 0) {
        SummariseText(key);
    }
    return key;
}

CellKey CCellComparer::BuildModificationDate(std::string_view text) {
    DateParts date;
    if (!ReadModificationDate(text, date)) {
        return Build(text);
    }
    CellKey key;
    key.kinds = CellKey::kModificationDate;
    key.year = date.year;
    key.month = static_cast<std::uint8_t>(date.month);
    key.day = static_cast<std::uint8_t>(date.day);
    key.summary = (static_cast<std::uint64_t>(date.year) << 16) |
                  (static_cast<std::uint64_t>(date.month) << 8) |
                  static_cast<std::uint64_t>(date.day);
    key.summaryKind = CellKey::kDateSummary;
    return key;
}

void CCellComparer::SummariseText(CellKey& key) const {
    // The key's first sixteen collation units when each fits in a byte, else its first eight
    // when each fits in 16 bits; the end of a short key is padded with zeros, so a shorter key
    // sorts first as in the full comparison.
    const wchar_t* units = m_pool.data() + key.collationOffset;
    const auto pack = [&key, units](int bits, std::uint64_t& head, std::uint64_t& tail) {
        const std::size_t perWord = 64 / static_cast<std::size_t>(bits);
        const wchar_t limit = static_cast<wchar_t>((1u << bits) - 1);
        head = 0;
        tail = 0;
        for (std::size_t n = 0; n < 2 * perWord; ++n) {
            const wchar_t unit = n < key.collationLength ? units[n] : L'\0';
            if (unit < 0 || unit > limit) {
                return false;
            }
            std::uint64_t& word = n < perWord ? head : tail;
            word = (word << bits) | static_cast<std::uint64_t>(unit);
        }
        return true;
    };
    if (pack(8, key.summary, key.summaryTail)) {
        key.summaryKind = CellKey::kShortTextSummary;
    } else if (pack(16, key.summary, key.summaryTail)) {
        key.summaryKind = CellKey::kTextSummary;
    } else {
        key.summary = 0;
        key.summaryTail = 0;
    }
}

void CCellComparer::AppendCollationKey(std::string_view text, CellKey& key) {
    const WideningTable& widening = Widening();
    m_wide.clear();
    for (const char c : text) {
        m_wide.push_back(widening.wide[static_cast<unsigned char>(c)]);
    }
    key.collationOffset = m_pool.size();
    const locale_t locale = UserCollation();
    // The transform stops at a zero character, so a text holding one is transformed piece by
    // piece with a zero between the pieces: the order CollateNoCase gives such texts.
    std::size_t start = 0;
    while (true) {
        std::size_t end = m_wide.find(L'\0', start);
        if (end == std::wstring::npos) {
            end = m_wide.size();
        }
        const wchar_t* piece = m_wide.c_str() + start;
        std::size_t length = static_cast<std::size_t>(-1);
        if (locale != static_cast<locale_t>(nullptr)) {
            length = wcsxfrm_l(m_transformed.data(), piece, m_transformed.size(), locale);
            if (length != static_cast<std::size_t>(-1) && length >= m_transformed.size()) {
                m_transformed.resize(length + 1);
                length = wcsxfrm_l(m_transformed.data(), piece, m_transformed.size(), locale);
            }
        }
        if (length == static_cast<std::size_t>(-1) || length >= m_transformed.size()) {
            m_pool.insert(m_pool.end(), piece, m_wide.c_str() + end);
        } else {
            m_pool.insert(m_pool.end(), m_transformed.data(), m_transformed.data() + length);
        }
        if (end == m_wide.size()) {
            break;
        }
        m_pool.push_back(L'\0');
        start = end + 1;
    }
    key.collationLength = m_pool.size() - key.collationOffset;
}

int CCellComparer::Compare(const CellKey& a, const CellKey& b) const {
    const bool modifiedA = (a.kinds & CellKey::kModificationDate) != 0;
    const bool modifiedB = (b.kinds & CellKey::kModificationDate) != 0;
    if (modifiedA || modifiedB) {
        if (modifiedA && modifiedB) {
            return CompareDates(a, b);
        }
        return modifiedA ? 1 : -1;
    }
    const unsigned both = a.kinds & b.kinds;
    if ((both & CellKey::kDate) != 0) {
        return CompareDates(a, b);
    }
    if ((both & CellKey::kDotted) != 0) {
        return ThreeWay(a.dotted, b.dotted);
    }
    if ((both & CellKey::kNumber) != 0) {
        return ThreeWay(a.number, b.number);
    }
    const std::size_t common = std::min(a.collationLength, b.collationLength);
    if (common > 0) {
        const int result = std::wmemcmp(m_pool.data() + a.collationOffset,
                                        m_pool.data() + b.collationOffset, common);
        if (result != 0) {
            return ThreeWay(result, 0);
        }
    }
    return ThreeWay(a.collationLength, b.collationLength);
}

void CCellComparer::Reserve(std::size_t characters) {
    m_pool.reserve(m_pool.size() + characters);
}

int CompareCells(std::string_view a, std::string_view b, const LocaleInfo& locale) {
    CCellComparer comparer(locale);
    const CellKey keyA = comparer.Build(a);
    const CellKey keyB = comparer.Build(b);
    return comparer.Compare(keyA, keyB);
}

} // namespace cofferly
