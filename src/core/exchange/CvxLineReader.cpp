#include "core/exchange/CvxLineReader.h"

#include "core/exchange/CvxValueCoding.h"

namespace cofferly {

namespace {

// The cvx versions before 3.0 carried six fields per record.
constexpr std::size_t kOldFieldCount = 6;

// Empties out as a fresh ExchangeLine would be while keeping the storage it already holds, so
// that a caller reading line after line into one ExchangeLine does not allocate again. The
// values keep their strings too; the reader sizes them once it knows a line is there.
void ResetLine(ExchangeLine& out) {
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
        out.values.clear();
        return pos;
    }
    if (pos == 0 && text.starts_with(kCvxMagic)) {
        pos = SkipLine(text, SkipLine(text, pos));
    }
    pos = SkipBlank(text, pos);
    if (pos >= text.size()) {
        out.values.clear();
        return pos;
    }

    auto readText = [&](std::string& value) {
        if (AtLineEnd(text, pos)) {
            value.clear();
        } else {
            ReadValueInto(text, pos, key, value);
        }
    };
    auto nextNumber = [&]() { return AtLineEnd(text, pos) ? 0u : ReadNumber(text, pos); };

    const bool oldLayout = kind == ExchangeKind::CvxV1 || kind == ExchangeKind::CvxV2;
    const bool hasMasks = kind != ExchangeKind::CvxV1;
    const std::size_t fieldCount = oldLayout ? kOldFieldCount : ExchangeLine::kFieldCount;

    // A type line holds the type name and ten field names, a record line ten values and the
    // note: eleven values either way.
    out.values.resize(ExchangeLine::kFieldCount + 1);
    out.isType = ReadRawValue(text, pos).starts_with('T');
    out.icon = nextNumber();
    if (out.isType) {
        for (std::size_t i = 0; i <= ExchangeLine::kFieldCount; ++i) {
            if (i <= fieldCount) {
                readText(out.values[i]);
            } else {
                out.values[i].clear();
            }
        }
        if (hasMasks) {
            out.masks = static_cast<std::uint16_t>(nextNumber());
        }
        return SkipRemainingValues(text, pos);
    }

    for (std::size_t i = 0; i < ExchangeLine::kFieldCount; ++i) {
        if (i < fieldCount) {
            readText(out.values[i]);
        } else {
            out.values[i].clear();
        }
    }
    if (kind == ExchangeKind::CvxV4) {
        readText(out.attachmentName);
        readText(out.attachmentKey);
        readText(out.attachmentID);
    }
    if (hasMasks) {
        out.masks = static_cast<std::uint16_t>(nextNumber());
        for (std::size_t i = 0; i < fieldCount; ++i) {
            readText(out.titles[i]);
        }
        readText(out.groupName);
    }
    readText(out.values[ExchangeLine::kFieldCount]);
    return SkipRemainingValues(text, pos);
}

} // namespace cofferly
