#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cofferly {

// A reply document. Every leaf is written as a JSON string, numbers included,
// because the client reads every leaf as text and converts it itself. Texts are
// Windows-1252 bytes; the document is ASCII, every byte above 127 written as the
// "\u" escape of its Windows-1252 character.
class CJsonValue {
public:
    enum class Kind { String, Object, Array, Written };

    CJsonValue() : m_kind(Kind::Object) {}
    static CJsonValue String(std::string_view text);
    static CJsonValue Number(long long number);
    static CJsonValue Object() { return CJsonValue(Kind::Object); }
    static CJsonValue Array() { return CJsonValue(Kind::Array); }
    // A value already written as JSON (with AppendJsonString for its texts), taken as it is:
    // the way to build a large reply without a tree of a million small values.
    static CJsonValue Written(std::string json);

    // Object members keep the order they were added in.
    CJsonValue& Set(std::string_view name, CJsonValue value);
    CJsonValue& Set(std::string_view name, std::string_view text);
    CJsonValue& Append(CJsonValue value);

    std::string Serialize() const&;
    // A reply written whole (Written) hands its text over instead of copying it.
    std::string Serialize() &&;

private:
    explicit CJsonValue(Kind kind) : m_kind(kind) {}
    void SerializeTo(std::string& out) const;

    Kind m_kind;
    std::string m_text;
    std::vector<std::pair<std::string, CJsonValue>> m_members;
    std::vector<CJsonValue> m_items;
};

// Appends text as a JSON string, quotes included, in the form the class comment describes.
void AppendJsonString(std::string& out, std::string_view text);

} // namespace cofferly
