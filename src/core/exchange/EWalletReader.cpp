#include "core/exchange/EWalletReader.h"

#include "core/exchange/ForeignReaderCommon.h"

#include <algorithm>

namespace cofferly {

namespace {

constexpr std::string_view kCategoryLabel = "Category:";
constexpr std::string_view kCardNameLabel = "Card Name:";
constexpr std::string_view kCardTypeLabel = "Card Type:";
constexpr std::string_view kNoteLabels[] = {"Note:", "Notes:", "Card Notes:"};
// The type name is taken from this many characters after the label, before trimming.
constexpr std::size_t kCardTypeLength = 32;
constexpr std::size_t kMaxCardFields = 6;

bool StartsCard(std::string_view line) {
    return line.starts_with(kCategoryLabel) || line.starts_with(kCardNameLabel);
}

bool IsNoteLabel(std::string_view line) {
    return std::any_of(std::begin(kNoteLabels), std::end(kNoteLabels),
                       [line](std::string_view label) { return line.starts_with(label); });
}

// True when the next non-blank line begins another card, or nothing is left.
bool AtCardEnd(std::string_view text, std::size_t pos) {
    std::string_view line;
    return !ReadForeignTextLine(text, pos, line) || StartsCard(line);
}

// The note: the first line (after its label for a note line, whole otherwise) and every line
// after it up to the next card.
std::string CollectNote(std::string_view text, std::size_t& pos, std::string_view line) {
    std::string note;
    if (IsNoteLabel(line)) {
        line.remove_prefix(line.find(':') + 1);
    }
    AppendForeignValue(note, SkipLeadingBlanks(line));
    for (;;) {
        std::size_t next = pos;
        std::string_view following;
        if (!ReadForeignTextLine(text, next, following) || StartsCard(following)) {
            break;
        }
        AppendForeignValue(note, "\r\n");
        AppendForeignValue(note, following);
        pos = next;
    }
    TrimForeignValue(note);
    return note;
}

} // namespace

std::size_t ReadEWalletLine(std::string_view text, std::size_t pos, ExchangeLine& out) {
    out = ExchangeLine();
    pos = std::min(pos, text.size());
    for (;;) {
        pos = SkipForeignBreaks(text, pos);
        if (!text.substr(pos).starts_with(kCategoryLabel)) {
            break;
        }
        std::string_view category;
        ReadForeignTextLine(text, pos, category);
    }
    if (pos >= text.size()) {
        return pos;
    }
    out.values.emplace_back();
    std::string_view line;
    while (ReadForeignTextLine(text, pos, line)) {
        if (line.starts_with(kCardTypeLabel)) {
            std::string type(line.substr(kCardTypeLabel.size(), kCardTypeLength));
            TrimForeignValue(type);
            out.values.front() = std::move(type);
        } else if (IsNoteLabel(line) || out.values.size() > kMaxCardFields) {
            PadToNote(out.values);
            out.values.push_back(CollectNote(text, pos, line));
            break;
        } else if (!line.starts_with("Label") && line.find(':') != std::string_view::npos) {
            out.values.push_back(CollectForeignValue(text, pos, line));
        }
        // Checked after every line, not only after a value: a card whose last line names its
        // type or is a label would otherwise run on into the next card.
        if (AtCardEnd(text, pos)) {
            break;
        }
    }
    CutForeignTypeName(out.values);
    return pos;
}

} // namespace cofferly
