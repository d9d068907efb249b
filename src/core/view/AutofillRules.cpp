/*
 * Applies the autofill rules. A record qualifies only when its type id equals the built-in
 * web-login id. ReadCredentials copies the record's second to fourth fields into a Credentials
 * object after zeroing whatever it held before. PageAddress turns a stored address into one the
 * browser may open, or refuses it. FirstMatching finds the first page element whose name is in one
 * of the header's name lists, ignoring letter case.
 */
#include "core/view/AutofillRules.h"

#include "core/model/CRecord.h"
#include "core/model/CUID.h"

#include <algorithm>

namespace cofferly::autofill {
namespace {

// Lowers ASCII 'A' to 'Z' only; every other byte, including any above 0x7F, is compared unchanged.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Checking the sizes first lets the three-iterator std::equal run without reading past the end
    // of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

bool IsSchemeCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

// Zeroes the characters up to the current size before clearing, so the old text is not left in the
// buffer that clear keeps.
void Wipe(std::string& text) {
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

} // namespace

bool IsAutofillRecord(const CRecord& record) {
    return record.GetTypeID() == CUID::FromText(kWebLoginTypeID);
}

Credentials::~Credentials() {
    Wipe(userName);
    Wipe(password);
}

// Wiping first means a record that does not qualify leaves all three strings empty instead of
// holding the last record's values. Indices 1, 2 and 3 are the fields the header calls 2, 3 and 4.
void ReadCredentials(const CRecord& record, Credentials& credentials) {
    Wipe(credentials.userName);
    Wipe(credentials.password);
    credentials.address.clear();
    if (!IsAutofillRecord(record))
        return;
    credentials.userName = record.GetField(1);
    credentials.password = record.GetField(2);
    credentials.address = record.GetField(3);
}

std::optional<std::string> PageAddress(std::string_view address) {
    const auto notSpace = [](char c) { return c != ' ' && c != '\t'; };
    const auto first = std::find_if(address.begin(), address.end(), notSpace);
    // base() of the reverse iterator points one past the last non-blank character. For "  a "
    // first is index 2 and last is index 3. For an all-blank or empty input, first is end and last
    // is begin, so the next test returns nothing.
    const auto last = std::find_if(address.rbegin(), address.rend(), notSpace).base();
    if (first >= last)
        return std::nullopt;
    std::string trimmed(first, last);
    // Checked after trimming, so a tab inside the address is refused. The cast to unsigned char
    // keeps bytes of 0x80 and above from reading as negative, so they are not rejected.
    if (std::any_of(trimmed.begin(), trimmed.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7f;
        }))
        return std::nullopt;

    // A scheme counts only before "://": "localhost:8080/login" is a host with a port, and
    // "javascript:..." becomes a web address that no page answers.
    const std::size_t separator = trimmed.find("://");
    const bool hasScheme =
        separator != std::string::npos && separator > 0 &&
        std::all_of(trimmed.begin(), trimmed.begin() + static_cast<std::ptrdiff_t>(separator),
                    IsSchemeCharacter);
    if (!hasScheme)
        return "http://" + trimmed;
    const std::string_view scheme(trimmed.data(), separator);
    if (!EqualsIgnoringCase(scheme, "http") && !EqualsIgnoringCase(scheme, "https"))
        return std::nullopt;
    if (trimmed.size() == separator + 3)
        return std::nullopt;
    return trimmed;
}

std::optional<std::size_t> FirstMatching(std::span<const std::string> names,
                                         std::span<const std::string_view> list) {
    // Names are the outer loop, so the lowest matching name position wins whichever list entry it
    // matches.
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::string_view entry : list) {
            if (EqualsIgnoringCase(names[i], entry))
                return i;
        }
    }
    return std::nullopt;
}

} // namespace cofferly::autofill
