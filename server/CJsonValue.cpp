#include "server/CJsonValue.h"

#include "core/platform/TextCodec.h"

namespace cofferly {

namespace {

// Clients treat any reply containing "access denied" (in any letter case) as
// a refused connection, so a vault text holding those words must not spell
// them out literally: the space after "access" is written as an escape.
bool FollowsAccess(std::string_view text, std::size_t pos) {
    constexpr std::string_view kWord = "access";
    if (pos < kWord.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kWord.size(); ++i) {
        const char c = text[pos - kWord.size() + i];
        if ((c | 0x20) != kWord[i]) {
            return false;
        }
    }
    return true;
}

void AppendEscape(std::string& out, char32_t code) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out.push_back(kDigits[(code >> shift) & 0x0F]);
    }
}

// Bytes written as they are: printable ASCII other than the quote, the backslash and the
// space (which may need its escape after "access").
constexpr bool IsPlainByte(unsigned char byte) {
    return byte > 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
}

} // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        // Runs of plain bytes (all of a Base64 value) are copied in one piece.
        std::size_t run = pos;
        while (run < text.size() && IsPlainByte(static_cast<unsigned char>(text[run]))) {
            ++run;
        }
        if (run != pos) {
            out.append(text.substr(pos, run - pos));
            pos = run;
            if (pos == text.size()) {
                break;
            }
        }
        const char c = text[pos];
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ' && FollowsAccess(text, pos)) {
            out += "\\u0020";
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Bytes above 127 are Windows-1252 text, not UTF-8: each is written as the
            // escape of its character, which keeps the reply valid JSON in plain ASCII.
            if (byte < 0x20 || byte >= 0x80) {
                AppendEscape(out, Cp1252ToCodePoint(byte));
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

CJsonValue CJsonValue::Written(std::string json) {
    CJsonValue value(Kind::Written);
    value.m_text = std::move(json);
    return value;
}

CJsonValue CJsonValue::String(std::string_view text) {
    CJsonValue value(Kind::String);
    value.m_text = std::string(text);
    return value;
}

CJsonValue CJsonValue::Number(long long number) {
    return String(std::to_string(number));
}

CJsonValue& CJsonValue::Set(std::string_view name, CJsonValue value) {
    m_members.emplace_back(std::string(name), std::move(value));
    return *this;
}

CJsonValue& CJsonValue::Set(std::string_view name, std::string_view text) {
    return Set(name, String(text));
}

CJsonValue& CJsonValue::Append(CJsonValue value) {
    m_items.push_back(std::move(value));
    return *this;
}

std::string CJsonValue::Serialize() const& {
    std::string out;
    SerializeTo(out);
    return out;
}

std::string CJsonValue::Serialize() && {
    if (m_kind == Kind::Written) {
        return std::move(m_text);
    }
    return static_cast<const CJsonValue&>(*this).Serialize();
}

void CJsonValue::SerializeTo(std::string& out) const {
    switch (m_kind) {
    case Kind::String:
        AppendJsonString(out, m_text);
        break;
    case Kind::Written:
        out += m_text;
        break;
    case Kind::Object: {
        out.push_back('{');
        bool first = true;
        for (const auto& [name, value] : m_members) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            AppendJsonString(out, name);
            out.push_back(':');
            value.SerializeTo(out);
        }
        out.push_back('}');
        break;
    }
    case Kind::Array: {
        out.push_back('[');
        bool first = true;
        for (const auto& item : m_items) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            item.SerializeTo(out);
        }
        out.push_back(']');
        break;
    }
    }
}

} // namespace cofferly
