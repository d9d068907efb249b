#include "core/exchange/CvxLineReader.h"

#include "core/exchange/CvxValueCoding.h"

namespace cofferly {

namespace {

// The cvx versions before 3.0 carried six fields per record.
constexpr std::size_t kOldFieldCount = 6;

// Empties out as a fresh ExchangeLine would be while keeping the storage it already holds, so
// that a caller reading line after line into one ExchangeLine does not allocate again.
void ResetLine(ExchangeLine& out) {
    out.values.clear();
    out.isType = false;
    out.icon = 0;
    out.masks = 0;
    out.titles.resize(ExchangeLine::kFieldCount);
    for (std::string& title : out.titles) {
        title.clear();
    }
    out.groupName.clear();
    out.attachmentName.clear();
    out.attachmentKey.clear();
    out.attachmentID.clear();
}

} // namespace

std::size_t ReadCvxLine(std::string_view text, std::size_t pos, ExchangeKind kind,
                        const CBlowfish* key, ExchangeLine& out) {
    ResetLine(out);
    if (!IsCvxKind(kind)) {
        return pos;
    }
    if (pos == 0 && text.starts_with(kCvxMagic)) {
        pos = SkipLine(text, SkipLine(text, pos));
    }
    pos = SkipBlank(text, pos);
    if (pos >= text.size()) {
        return pos;
    }

    auto nextText = [&]() {
        return AtLineEnd(text, pos) ? std::string() : ReadValue(text, pos, key);
    };
    auto nextNumber = [&]() { return AtLineEnd(text, pos) ? 0u : ReadNumber(text, pos); };

    const bool oldLayout = kind == ExchangeKind::CvxV1 || kind == ExchangeKind::CvxV2;
    const bool hasMasks = kind != ExchangeKind::CvxV1;
    const std::size_t fieldCount = oldLayout ? kOldFieldCount : ExchangeLine::kFieldCount;

    // A type line holds one value more than a record line: the type name in front.
    out.values.reserve(ExchangeLine::kFieldCount + 1);
    out.isType = ReadRawValue(text, pos).starts_with('T');
    out.icon = nextNumber();
    if (out.isType) {
        out.values.push_back(nextText());
        for (std::size_t i = 0; i < ExchangeLine::kFieldCount; ++i) {
            out.values.push_back(i < fieldCount ? nextText() : std::string());
        }
        if (hasMasks) {
            out.masks = static_cast<std::uint16_t>(nextNumber());
        }
        return SkipRemainingValues(text, pos);
    }

    for (std::size_t i = 0; i < ExchangeLine::kFieldCount; ++i) {
        out.values.push_back(i < fieldCount ? nextText() : std::string());
    }
    if (kind == ExchangeKind::CvxV4) {
        out.attachmentName = nextText();
        out.attachmentKey = nextText();
        out.attachmentID = nextText();
    }
    if (hasMasks) {
        out.masks = static_cast<std::uint16_t>(nextNumber());
        for (std::size_t i = 0; i < fieldCount; ++i) {
            out.titles[i] = nextText();
        }
        out.groupName = nextText();
    }
    out.values.push_back(nextText());
    return SkipRemainingValues(text, pos);
}

} // namespace cofferly
