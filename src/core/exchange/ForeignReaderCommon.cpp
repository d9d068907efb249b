/*
 * Dispatches record reading to the reader of each foreign export kind and holds the line and value
 * helpers those readers share. ReadForeignTextLine and SkipForeignBreak walk the text line by
 * line. CollectForeignValue builds a multi-line value through AppendForeignValue, which caps its
 * length, and then TrimForeignValue. PadToNote and CutForeignTypeName shape the values list
 * afterwards.
 */
#include "core/exchange/ForeignReaderCommon.h"

#include "core/exchange/CryptInfoReader.h"
#include "core/exchange/EWalletReader.h"
#include "core/exchange/MobileSafeReader.h"
#include "core/exchange/TopSecretReader.h"
#include "core/exchange/YapsReader.h"

#include <algorithm>

namespace cofferly {

namespace {

bool IsBreak(char c) {
    return c == '\r' || c == '\n';
}

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\x0B' || c == '\f';
}

} // namespace

std::size_t ReadForeignLine(ExchangeKind kind, std::string_view text, std::size_t pos,
                            ExchangeLine& out) {
    switch (kind) {
    case ExchangeKind::CryptInfo:
        return ReadCryptInfoLine(text, pos, out);
    case ExchangeKind::TopSecret:
        return ReadTopSecretLine(text, pos, out);
    case ExchangeKind::Yaps:
        return ReadYapsLine(text, pos, out);
    case ExchangeKind::MobileSafe:
        return ReadMobileSafeLine(text, pos, out);
    case ExchangeKind::EWallet:
        return ReadEWalletLine(text, pos, out);
    // Unknown kinds reset out and leave pos unchanged, so the caller sees an empty values list.
    default:
        out = ExchangeLine();
        return pos;
    }
}

std::size_t SkipForeignBreak(std::string_view text, std::size_t pos) {
    const auto at = [&](std::size_t i, char c) { return i < text.size() && text[i] == c; };
    if (at(pos, '\r')) {
        // For example, "\r\r\n" is one break (pos + 3), but "\r\rX" only consumes the first CR,
        // leaving the second CR for the next call.
        if (at(pos + 1, '\r') && at(pos + 2, '\n')) {
            return pos + 3;
        }
        return at(pos + 1, '\n') ? pos + 2 : pos + 1;
    }
    if (at(pos, '\n')) {
        return at(pos + 1, '\n') ? pos + 2 : pos + 1;
    }
    return pos;
}

std::size_t SkipForeignBreaks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsBreak(text[pos])) {
        ++pos;
    }
    return std::min(pos, text.size());
}

bool AtForeignBlankLine(std::string_view text, std::size_t pos) {
    return pos >= text.size() || IsBreak(text[pos]);
}

bool ReadForeignTextLine(std::string_view text, std::size_t& pos, std::string_view& line) {
    pos = std::min(pos, text.size());
    // Each pass consumes one line and its break; empty lines (end equal to start) are passed over
    // until a line with text appears.
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::size_t start = pos;
        pos = SkipForeignBreak(text, end);
        if (end > start) {
            // pos is already past the whole line, so characters beyond kMaxForeignLine are
            // dropped, not read as a new line.
            line = text.substr(start, std::min(end - start, kMaxForeignLine));
            return true;
        }
    }
    line = {};
    return false;
}

std::string CollectForeignValue(std::string_view text, std::size_t& pos, std::string_view line) {
    std::string value;
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
        AppendForeignValue(value, SkipLeadingBlanks(line.substr(colon + 1)));
    }
    for (;;) {
        // The lookahead uses a copy of pos, so a line with a colon is left unread for the next
        // value line.
        std::size_t next = pos;
        std::string_view continuation;
        if (!ReadForeignTextLine(text, next, continuation) ||
            continuation.find(':') != std::string_view::npos) {
            break;
        }
        // Appended in pieces so that the length cap also applies to the joining CR LF.
        AppendForeignValue(value, "\r\n");
        AppendForeignValue(value, continuation);
        pos = next;
    }
    TrimForeignValue(value);
    return value;
}

void AppendForeignValue(std::string& value, std::string_view piece) {
    // Appends only what still fits: with 4090 characters held, a 10-character piece adds 5.
    if (value.size() < kMaxForeignValue) {
        value.append(piece.substr(0, kMaxForeignValue - value.size()));
    }
}

std::string_view SkipLeadingBlanks(std::string_view piece) {
    piece.remove_prefix(std::min(piece.find_first_not_of(" \t"), piece.size()));
    return piece;
}

void TrimForeignValue(std::string& value) {
    // When the value is all spaces and tabs, find_first_not_of gives npos, which clamps to the
    // size and yields an empty result.
    const std::size_t begin = std::min(value.find_first_not_of(" \t"), value.size());
    std::size_t end = value.size();
    while (end > begin && IsWhite(value[end - 1])) {
        --end;
    }
    value = value.substr(begin, end - begin);
}

void PadToNote(std::vector<std::string>& values) {
    // Never shrinks; a list already holding note parts is left as it is.
    if (values.size() < ExchangeLine::kFieldCount + 1) {
        values.resize(ExchangeLine::kFieldCount + 1);
    }
}

void CutForeignTypeName(std::vector<std::string>& values) {
    if (!values.empty() && values.front().size() > kMaxForeignTypeName) {
        values.front().resize(kMaxForeignTypeName);
    }
}

} // namespace cofferly
