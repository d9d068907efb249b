/*
 * Compares Windows-1252 texts without regard to case by first lowering them with the code page's
 * own rules, then widening each byte to its Unicode character, and then handing the wide strings
 * to wcscoll_l with one locale object that every call shares. The locale is built on first use.
 * When neither the environment's locale nor the C locale can be built, plain wcscmp code-point
 * order is used instead.
 */
#include "core/platform/Collation.h"

#include "core/platform/TextCodec.h"

#include <cwchar>
#include <string>

#include <locale.h>

namespace cofferly {

namespace {

// Created once and never freed: collation may run on worker threads until the very end.
locale_t UserCollation() {
    // The static initializer runs once, even when several threads make their first call at the
    // same time, so all callers share one locale object.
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

std::wstring Widen(std::string_view text) {
    const std::string lower = Cp1252ToLower(text);
    std::wstring wide;
    wide.reserve(lower.size());
    for (const char byte : lower) {
        wide += static_cast<wchar_t>(Cp1252ToCodePoint(static_cast<unsigned char>(byte)));
    }
    return wide;
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

} // namespace

int CollateNoCase(std::string_view a, std::string_view b) {
    const std::wstring wideA = Widen(a);
    const std::wstring wideB = Widen(b);
    const locale_t locale = UserCollation();
    // wcscoll stops at a zero character, so texts holding one are compared piece by piece.
    std::size_t posA = 0;
    std::size_t posB = 0;
    while (true) {
        // The locale is null only when both newlocale calls failed.
        const int result = locale == static_cast<locale_t>(nullptr)
                               ? std::wcscmp(wideA.c_str() + posA, wideB.c_str() + posB)
                               : wcscoll_l(wideA.c_str() + posA, wideB.c_str() + posB, locale);
        if (result != 0) {
            return Sign(result);
        }
        const std::size_t endA = wideA.find(L'\0', posA);
        const std::size_t endB = wideB.find(L'\0', posB);
        if (endA == std::wstring::npos || endB == std::wstring::npos) {
            // Once either text has no zero character left, the pieces have tied and the text with
            // more pieces sorts last: "a\0b" against "a" gives endA found and endB npos, so 1 - 0
            // = 1.
            return (endA != std::wstring::npos) - (endB != std::wstring::npos);
        }
        posA = endA + 1;
        posB = endB + 1;
    }
}

} // namespace cofferly
