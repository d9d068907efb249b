#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cofferly {

// A reply document. Every leaf is written as a JSON string, numbers included,
// because the client reads every leaf as text and converts it itself; bytes
// above 127 pass through untouched since vault texts are 8-bit code-page text.
class CJsonValue {
public:
    enum class Kind { String, Object, Array };

    CJsonValue() : m_kind(Kind::Object) {}
    static CJsonValue String(std::string_view text);
    static CJsonValue Number(long long number);
    static CJsonValue Object() { return CJsonValue(Kind::Object); }
    static CJsonValue Array() { return CJsonValue(Kind::Array); }

    // Object members keep the order they were added in.
    CJsonValue& Set(std::string_view name, CJsonValue value);
    CJsonValue& Set(std::string_view name, std::string_view text);
    CJsonValue& Append(CJsonValue value);

    std::string Serialize() const;

private:
    explicit CJsonValue(Kind kind) : m_kind(kind) {}
    void SerializeTo(std::string& out) const;

    Kind m_kind;
    std::string m_text;
    std::vector<std::pair<std::string, CJsonValue>> m_members;
    std::vector<CJsonValue> m_items;
};

} // namespace cofferly
