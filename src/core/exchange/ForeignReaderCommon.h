#pragma once

#include "core/exchange/ExchangeKind.h"
#include "core/exchange/ExchangeLine.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

// The text exports of other password managers (CryptInfo, TopSecret, Yaps, MobileSafe and
// eWallet) are read record by record into the values list of an ExchangeLine: slot 0 the type
// name, slots 1 to 10 the fields, further slots note parts. Nothing else of the line is set.

// A collected value (a value line with its continuation lines, or an eWallet note) is cut at
// this length; the rest of its lines is still consumed.
inline constexpr std::size_t kMaxForeignValue = 4095;
// Characters of a line the readers look at; the rest of a longer line is passed over.
inline constexpr std::size_t kMaxForeignLine = 8191;
// The import keeps type names this short.
inline constexpr std::size_t kMaxForeignTypeName = 31;

// The kinds ReadForeignLine has a reader for.
constexpr bool IsForeignKind(ExchangeKind kind) {
    return kind == ExchangeKind::CryptInfo || kind == ExchangeKind::TopSecret ||
           kind == ExchangeKind::Yaps || kind == ExchangeKind::MobileSafe ||
           kind == ExchangeKind::EWallet;
}

// Reads the next record of another manager's export file of the kind from pos and returns the
// position after it. out.values is empty only when no record is left, or for a kind that is
// not one of the five; a record that yields nothing but the type slot still returns that slot
// (the import skips it and reads on).
std::size_t ReadForeignLine(ExchangeKind kind, std::string_view text, std::size_t pos,
                            ExchangeLine& out);

// Moves past the line break at pos. CR LF, LF, LF LF and CR CR LF each count as one break:
// these exports have often been through one text-mode conversion too many.
std::size_t SkipForeignBreak(std::string_view text, std::size_t pos);

// Moves past every CR and LF at pos.
std::size_t SkipForeignBreaks(std::string_view text, std::size_t pos);

// True at a CR, an LF or the end of the text.
bool AtForeignBlankLine(std::string_view text, std::size_t pos);

// Reads the next non-empty line from pos into line (at most kMaxForeignLine characters of it)
// and moves pos past its break. False, with pos at the end, when only line breaks are left.
bool ReadForeignTextLine(std::string_view text, std::size_t& pos, std::string_view& line);

// The value of a value line ("label: value"): the text after the first colon of line, then
// every following line without a colon on a line of its own (CR LF between them, blank lines
// passed over), trimmed. pos moves past the continuation lines and stops in front of the first
// line with a colon.
std::string CollectForeignValue(std::string_view text, std::size_t& pos, std::string_view line);

// Appends piece to value without letting value grow beyond kMaxForeignValue.
void AppendForeignValue(std::string& value, std::string_view piece);

// piece without its leading spaces and tabs; trimmed before collecting, so that leading blanks
// never use up the length limit.
std::string_view SkipLeadingBlanks(std::string_view piece);

// Drops spaces and tabs at the start and white space at the end.
void TrimForeignValue(std::string& value);

// Appends empty values until values holds the type slot and the ten fields, so that what is
// appended next becomes the note.
void PadToNote(std::vector<std::string>& values);

// Cuts the type name in slot 0 to kMaxForeignTypeName characters.
void CutForeignTypeName(std::vector<std::string>& values);

} // namespace cofferly
