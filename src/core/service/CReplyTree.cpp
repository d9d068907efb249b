#include "core/service/CReplyTree.h"

#include "core/platform/TextCodec.h"

// The JSON reader pulls in boost/bind.hpp, which otherwise announces its deprecated global
// placeholders on every build.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>

#include <algorithm>
#include <limits>
#include <sstream>

namespace cofferly {

namespace {

using boost::property_tree::ptree;

bool IsAscii(const std::string& text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The deepest nesting of objects and arrays in text, strings skipped.
std::size_t NestingDepth(const std::string& text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

bool IsDigits(const std::string& text, std::size_t from) {
    return from < text.size() &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

[[noreturn]] void BadData(const char* what, const std::string& value) {
    throw boost::property_tree::ptree_bad_data(what, value);
}

} // namespace

const ptree& CReplyNode::Leaf(const std::string& path) const {
    const ptree& node = m_node->get_child(path);
    if (!node.empty()) {
        BadData("reply member is not a plain value", path);
    }
    return node;
}

std::string CReplyNode::GetText(const std::string& path) const {
    const std::string& value = Leaf(path).data();
    return IsAscii(value) ? value : Utf8ToCp1252(value);
}

int CReplyNode::GetInt(const std::string& path) const {
    const std::string& value = Leaf(path).data();
    const bool hasSign = !value.empty() && (value[0] == '-' || value[0] == '+');
    if (!IsDigits(value, hasSign ? 1 : 0)) {
        BadData("reply member is not a decimal number", value);
    }
    long long number = 0;
    for (std::size_t i = hasSign ? 1 : 0; i < value.size(); ++i) {
        number = number * 10 + (value[i] - '0');
        if (number > std::numeric_limits<int>::max() + 1LL) {
            BadData("reply member is out of range", value);
        }
    }
    if (value[0] == '-') {
        number = -number;
    }
    if (number > std::numeric_limits<int>::max() || number < std::numeric_limits<int>::min()) {
        BadData("reply member is out of range", value);
    }
    return static_cast<int>(number);
}

std::uint16_t CReplyNode::GetUInt16(const std::string& path) const {
    const std::string& value = Leaf(path).data();
    if (!IsDigits(value, 0)) {
        BadData("reply member is not an unsigned number", value);
    }
    unsigned long number = 0;
    for (char c : value) {
        number = number * 10 + static_cast<unsigned long>(c - '0');
        if (number > std::numeric_limits<std::uint16_t>::max()) {
            BadData("reply member is out of range", value);
        }
    }
    return static_cast<std::uint16_t>(number);
}

bool CReplyNode::GetBool(const std::string& path) const {
    const std::string& value = Leaf(path).data();
    if (value == "1" || value == "true") {
        return true;
    }
    if (value == "0" || value == "false") {
        return false;
    }
    BadData("reply member is not a truth value", value);
}

std::vector<CReplyNode> CReplyNode::GetArray(const std::string& path) const {
    const ptree& array = m_node->get_child(path);
    if (array.empty() && !array.data().empty()) {
        BadData("reply member is not an array", path);
    }
    std::vector<CReplyNode> elements;
    elements.reserve(array.size());
    for (const auto& element : array) {
        elements.emplace_back(element.second);
    }
    return elements;
}

void CReplyTree::Parse(const std::string& text) {
    m_tree.clear();
    if (NestingDepth(text) > kMaxDepth) {
        throw boost::property_tree::json_parser_error("reply nested too deeply", "", 0);
    }
    std::istringstream in(IsAscii(text) ? text : Cp1252ToUtf8(text));
    ptree parsed;
    boost::property_tree::read_json(in, parsed);
    m_tree.swap(parsed);
}

} // namespace cofferly
