/*
 * Turns one request body into an ordered list of name and value pairs, either from a form of
 * name=value pieces joined by '&' or from the multipart shape the header describes.
 * BoundaryFromContentType supplies the boundary that the multipart reader needs. Both readers
 * clear the list first and pass every pair through Add, which refuses empty names, repeated names
 * and more than kMaxParams pairs. Any result other than Ok leaves the list empty, so Get then
 * returns the empty text for every name.
 */
#include "server/CRequestParams.h"

#include <algorithm>
#include <cctype>

namespace cofferly {

namespace {

// The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values, which
// it does not accept.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

// Header lines are split at LF, so a CR LF line still ends in CR, and only the end is stripped of
// it.
std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Finds name="..." in a Content-Disposition value; the quoted form is what the
// client writes, an unquoted token is accepted as well.
std::optional<std::string_view> DispositionName(std::string_view disposition) {
    // Each item must itself start with name=, so filename="x" is never taken for the name. A
    // quoted value with no closing quote gives nothing. A bare name= gives an empty name, which
    // Add refuses.
    std::size_t pos = 0;
    while (pos < disposition.size()) {
        std::size_t semicolon = disposition.find(';', pos);
        if (semicolon == std::string_view::npos) {
            semicolon = disposition.size();
        }
        std::string_view item = TrimSpaces(disposition.substr(pos, semicolon - pos));
        if (StartsWithNoCase(item, "name=")) {
            std::string_view value = item.substr(5);
            if (!value.empty() && value.front() == '"') {
                const std::size_t close = value.find('"', 1);
                if (close == std::string_view::npos) {
                    return std::nullopt;
                }
                return value.substr(1, close - 1);
            }
            return value;
        }
        pos = semicolon + 1;
    }
    return std::nullopt;
}

} // namespace

// The duplicate check comes before the count, so a repeated name in a full list reports
// DuplicateName.
CRequestParams::ParseResult CRequestParams::Add(std::string_view name, std::string_view value) {
    if (name.empty()) {
        return ParseResult::Malformed;
    }
    if (Has(name)) {
        return ParseResult::DuplicateName;
    }
    if (m_params.size() >= kMaxParams) {
        return ParseResult::TooManyParts;
    }
    m_params.emplace_back(std::string(name), std::string(value));
    return ParseResult::Ok;
}

CRequestParams::ParseResult CRequestParams::ParseForm(std::string_view body) {
    m_params.clear();
    std::size_t pos = 0;
    // The test is <= so that the piece after the last '&' is read. Empty pieces, as in "a=1&&b=2",
    // are skipped. A piece splits at its first '=', so "a=b=c" gives a with the value "b=c".
    while (pos <= body.size()) {
        std::size_t amp = body.find('&', pos);
        if (amp == std::string_view::npos) {
            amp = body.size();
        }
        const std::string_view piece = body.substr(pos, amp - pos);
        if (!piece.empty()) {
            const std::size_t eq = piece.find('=');
            if (eq == std::string_view::npos) {
                m_params.clear();
                return ParseResult::Malformed;
            }
            const ParseResult added = Add(piece.substr(0, eq), piece.substr(eq + 1));
            if (added != ParseResult::Ok) {
                m_params.clear();
                return added;
            }
        }
        pos = amp + 1;
    }
    return ParseResult::Ok;
}

CRequestParams::ParseResult CRequestParams::ParseMultipart(std::string_view body,
                                                           std::string_view boundary) {
    m_params.clear();
    if (boundary.empty()) {
        return ParseResult::Malformed;
    }
    const std::string delimiter = "\r\n--" + std::string(boundary) + "\r\n";
    const std::string closing = "\r\n--" + std::string(boundary) + "--";
    // A body shorter than the delimiter that matches its start, including the empty body, may
    // still be arriving, so it is Truncated; any other bad start is Malformed.
    if (body.substr(0, delimiter.size()) != delimiter) {
        return body.size() < delimiter.size() &&
                       std::string_view(delimiter).substr(0, body.size()) == body
                   ? ParseResult::Truncated
                   : ParseResult::Malformed;
    }
    std::size_t pos = delimiter.size();
    ParseResult result = ParseResult::Ok;
    // Found once rather than for every part, which would read the whole rest of a large body
    // again for each of its parts.
    std::size_t close = body.find(closing, pos);
    while (pos < body.size()) {
        const std::size_t next = body.find(delimiter, pos);
        // close is searched again only once pos has moved past it, so the body is not reread for
        // every part.
        if (close != std::string_view::npos && close < pos) {
            close = body.find(closing, pos);
        }
        // A standard closing line after a value is tolerated as the end of the body.
        std::size_t end = next;
        bool last = false;
        // Whichever comes first, the next delimiter or a closing line, ends this part. With
        // neither, the part never ended and the body is Truncated.
        if (close != std::string_view::npos && (next == std::string_view::npos || close < next)) {
            end = close;
            last = true;
        }
        if (end == std::string_view::npos) {
            result = ParseResult::Truncated;
            break;
        }
        const std::string_view part = body.substr(pos, end - pos);
        // Headers end at the earlier of LF LF and CR LF CR LF, and the value starts after those 2
        // or 4 bytes. For example, "Content-Disposition: form-data; name="pwd"\n\nsecret" gives
        // the value "secret".
        std::size_t headerEnd = part.find("\n\n");
        std::size_t valueStart = headerEnd == std::string_view::npos ? 0 : headerEnd + 2;
        const std::size_t crlfEnd = part.find("\r\n\r\n");
        if (crlfEnd != std::string_view::npos &&
            (headerEnd == std::string_view::npos || crlfEnd < headerEnd)) {
            headerEnd = crlfEnd;
            valueStart = crlfEnd + 4;
        }
        if (headerEnd == std::string_view::npos) {
            result = ParseResult::Malformed;
            break;
        }
        std::optional<std::string_view> name;
        std::string_view headers = part.substr(0, headerEnd);
        while (!headers.empty()) {
            std::size_t lineEnd = headers.find('\n');
            if (lineEnd == std::string_view::npos) {
                lineEnd = headers.size();
            }
            const std::string_view line = TrimSpaces(headers.substr(0, lineEnd));
            // 20 is the length of "Content-Disposition:". If several such lines appear, the last
            // one gives the name.
            if (StartsWithNoCase(line, "Content-Disposition:")) {
                name = DispositionName(line.substr(20));
            }
            headers.remove_prefix(std::min(headers.size(), lineEnd + 1));
        }
        if (!name) {
            result = ParseResult::Malformed;
            break;
        }
        result = Add(*name, part.substr(valueStart));
        if (result != ParseResult::Ok || last) {
            break;
        }
        // In the client's shape the last part is followed by a plain delimiter, so this step lands
        // exactly on body.size() and the loop ends with Ok.
        pos = end + delimiter.size();
    }
    if (result != ParseResult::Ok) {
        m_params.clear();
    }
    return result;
}

std::optional<std::string> CRequestParams::BoundaryFromContentType(std::string_view contentType) {
    std::size_t pos = 0;
    while (pos < contentType.size()) {
        std::size_t semicolon = contentType.find(';', pos);
        if (semicolon == std::string_view::npos) {
            semicolon = contentType.size();
        }
        const std::string_view item = TrimSpaces(contentType.substr(pos, semicolon - pos));
        if (StartsWithNoCase(item, "boundary=")) {
            std::string_view value = item.substr(9);
            // Quotes are removed only when they wrap the whole value; an unbalanced quote stays in
            // the boundary.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            // RFC 2046 caps boundaries at 70 characters; nothing longer is legitimate.
            if (value.empty() || value.size() > 70) {
                return std::nullopt;
            }
            return std::string(value);
        }
        pos = semicolon + 1;
    }
    return std::nullopt;
}

bool CRequestParams::Has(std::string_view name) const {
    return std::any_of(m_params.begin(), m_params.end(),
                       [&](const auto& param) { return param.first == name; });
}

const std::string& CRequestParams::Get(std::string_view name) const {
    static const std::string kEmpty;
    for (const auto& param : m_params) {
        if (param.first == name) {
            return param.second;
        }
    }
    return kEmpty;
}

const char* ParseResultText(CRequestParams::ParseResult result) {
    switch (result) {
    case CRequestParams::ParseResult::Ok:
        return "ok";
    case CRequestParams::ParseResult::Malformed:
        return "malformed request body";
    case CRequestParams::ParseResult::Truncated:
        return "truncated request body";
    case CRequestParams::ParseResult::TooManyParts:
        return "too many request parameters";
    case CRequestParams::ParseResult::DuplicateName:
        return "parameter sent twice";
    }
    // Reached only for a value outside the enumerators, which is reported like a malformed body.
    return "malformed request body";
}

} // namespace cofferly
