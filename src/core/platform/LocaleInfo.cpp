/*
 * Derives the short-date order, the date separator and the decimal separator from a locale.
 * CaptureLocaleNamed builds a private locale object, reads its D_FMT, RADIXCHAR and CODESET
 * strings, and passes them to LocaleInfoFromFormats. That function tokenizes the date format and
 * looks at where the day, month and year fields first appear. Separators are reduced to one
 * Windows-1252 byte, with the C locale's values as fallback. CaptureLocale returns
 * kDefaultLocaleInfo when the environment's locale cannot be built.
 */
#include "core/platform/LocaleInfo.h"

#include "core/platform/TextCodec.h"

#include <cstring>
#include <string_view>
#include <vector>

#include <langinfo.h>
#include <locale.h>

namespace cofferly {

namespace {

enum class Part { Day, Month, Year, OtherDirective, Literal };

struct Token {
    Part part;
    std::string literal;
};

// Splits a strftime format into date parts and literal runs; %D and %F are spelled out
// because some locales use them as their whole short-date format.
void Tokenize(std::string_view format, std::vector<Token>& tokens, int depth = 0) {
    std::size_t pos = 0;
    while (pos < format.size()) {
        if (format[pos] != '%') {
            const std::size_t next = format.find('%', pos);
            const std::size_t end = next == std::string_view::npos ? format.size() : next;
            tokens.push_back({Part::Literal, std::string(format.substr(pos, end - pos))});
            pos = end;
            continue;
        }
        ++pos;
        // Flags, field width and the E/O modifiers are skipped, so "%-d", "%02m" or "%Ey" are
        // classified by their conversion letter alone.
        while (pos < format.size() && std::strchr("_-0^#", format[pos]) != nullptr) {
            ++pos;
        }
        while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
            ++pos;
        }
        if (pos < format.size() && (format[pos] == 'E' || format[pos] == 'O')) {
            ++pos;
        }
        // A '%' at the very end, or a directive cut off after its flags, ends tokenizing without
        // adding a token.
        if (pos >= format.size()) {
            break;
        }
        const char conversion = format[pos++];
        switch (conversion) {
        case 'd':
        case 'e':
            tokens.push_back({Part::Day, {}});
            break;
        case 'm':
        case 'b':
        case 'B':
        case 'h':
            tokens.push_back({Part::Month, {}});
            break;
        case 'y':
        case 'Y':
        case 'C':
        case 'G':
        case 'g':
            tokens.push_back({Part::Year, {}});
            break;
        case 'D':
            // Only expanded at the top level, so an expansion is never expanded again.
            if (depth == 0) {
                Tokenize("%m/%d/%y", tokens, depth + 1);
            }
            break;
        case 'F':
            if (depth == 0) {
                Tokenize("%Y-%m-%d", tokens, depth + 1);
            }
            break;
        case '%':
            tokens.push_back({Part::Literal, "%"});
            break;
        default:
            tokens.push_back({Part::OtherDirective, {}});
            break;
        }
    }
}

// The first character of a locale text as a Windows-1252 byte; the fallback when the
// character has no place in that code page.
char FirstCharacter(std::string_view text, bool utf8, char fallback) {
    if (text.empty()) {
        return fallback;
    }
    const auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x80) {
        return text[0];
    }
    // A non-ASCII first byte in a non-UTF-8 code set is not converted here, so the fallback is
    // used.
    if (!utf8) {
        return fallback;
    }
    const std::string converted = Utf8ToCp1252(text);
    // Utf8ToCp1252 writes '?' for characters the code page lacks, so a '?' here means failure; a
    // real ASCII '?' has already been returned above.
    return converted.empty() || converted[0] == '?' ? fallback : converted[0];
}

} // namespace

LocaleInfo LocaleInfoFromFormats(const std::string& dateFormat, const std::string& radix,
                                 bool utf8) {
    std::vector<Token> tokens;
    Tokenize(dateFormat, tokens);

    constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
    std::size_t day = kAbsent;
    std::size_t month = kAbsent;
    std::size_t year = kAbsent;
    std::size_t firstField = kAbsent;
    // Only the first occurrence of each field is kept, and firstField is the earliest of them.
    // Example: "%d.%m.%Y" yields Day, ".", Month, ".", Year, so day 0, month 2, year 4, firstField
    // 0.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        std::size_t* slot = tokens[i].part == Part::Day     ? &day
                            : tokens[i].part == Part::Month ? &month
                            : tokens[i].part == Part::Year  ? &year
                                                            : nullptr;
        if (slot != nullptr && *slot == kAbsent) {
            *slot = i;
            if (firstField == kAbsent) {
                firstField = i;
            }
        }
    }

    LocaleInfo info = kDefaultLocaleInfo;
    // Year first gives 2; otherwise day before month gives 1; anything else keeps 0, including a
    // format lacking a day or a month. For "%d.%m.%Y", year 4 is not firstField 0 and day 0 <
    // month 2, so the order is 1.
    if (year != kAbsent && year == firstField) {
        info.dateOrder = 2;
    } else if (day != kAbsent && month != kAbsent && day < month) {
        info.dateOrder = 1;
    }
    // The separator is the literal right after the first field, so "%d.%m.%Y" gives '.'. When a
    // directive or nothing follows the first field, '/' is kept.
    if (firstField != kAbsent && firstField + 1 < tokens.size() &&
        tokens[firstField + 1].part == Part::Literal) {
        info.dateSeparator =
            FirstCharacter(tokens[firstField + 1].literal, utf8, kDefaultLocaleInfo.dateSeparator);
    }
    info.decimalSeparator = FirstCharacter(radix, utf8, kDefaultLocaleInfo.decimalSeparator);
    return info;
}

std::optional<LocaleInfo> CaptureLocaleNamed(const std::string& localeName) {
    // A locale object of our own, so neither the global locale nor other threads see it.
    const locale_t locale = newlocale(LC_CTYPE_MASK | LC_TIME_MASK | LC_NUMERIC_MASK,
                                      localeName.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
        return std::nullopt;
    }
    const std::string dateFormat = nl_langinfo_l(D_FMT, locale);
    const std::string radix = nl_langinfo_l(RADIXCHAR, locale);
    const std::string codeset = nl_langinfo_l(CODESET, locale);
    // The strings are copied before freelocale, because nl_langinfo_l's results may belong to the
    // locale object.
    freelocale(locale);
    return LocaleInfoFromFormats(dateFormat, radix, codeset == "UTF-8");
}

LocaleInfo CaptureLocale() {
    if (const auto info = CaptureLocaleNamed("")) {
        return *info;
    }
    return kDefaultLocaleInfo;
}

} // namespace cofferly
