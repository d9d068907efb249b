/*
 * Parses a server reply into a simdjson document and reads it back by dotted path or by a fixed
 * list of member names, raising boost property_tree exceptions for any missing or ill-typed
 * member. Non-ASCII reply text is converted from Windows-1252 to UTF-8 before parsing, and string
 * leaves are converted back when read. CReplyNode holds a simdjson element copied in as raw bytes;
 * it points into the tree's document, so it is only usable while that document lives.
 * CReplyMembers takes one object node at a time and fills one slot per wanted name, so the
 * elements of a long array are read without a search by name for each member.
 */
#include "core/service/CReplyTree.h"

#include "core/platform/TextCodec.h"

#include <boost/property_tree/json_parser/error.hpp>
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <type_traits>

namespace cofferly {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// The room callers reserve past a reply's end must equal what simdjson reads past it, or a reply
// judged padded could be read beyond its allocation.
static_assert(CReplyTree::kReadPadding == simdjson::SIMDJSON_PADDING);

// True only for a non-empty run of ASCII digits from `from` to the end; "-" checked from 1 is
// false.
bool IsDigits(const std::string& text, std::size_t from) {
    return from < text.size() &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

[[noreturn]] void BadData(const char* what, const std::string& value) {
    throw boost::property_tree::ptree_bad_data(what, value);
}

[[noreturn]] void BadPath(const std::string& path) {
    throw boost::property_tree::ptree_bad_data("reply member is missing", path);
}

// The shortest text of a number written with a fraction or an exponent. It keeps a mark of
// either, so it never reads as a whole number, as its literal never did.
std::string NumberText(double number) {
    // Large enough for the shortest round-trip text of any double.
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    std::string text(buffer, result.ptr);
    // For example 3.0 prints as "3" and becomes "3.0"; 1e20 prints as "1e+20" and is kept.
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

bool IsEmptyContainer(element value) {
    simdjson::dom::array array;
    if (value.get(array) == simdjson::SUCCESS) {
        return array.begin() == array.end();
    }
    simdjson::dom::object object;
    return value.get(object) == simdjson::SUCCESS && object.begin() == object.end();
}

// The text of a plain value, texts as Windows-1252 bytes. An empty array or object reads as an
// empty text; one with elements is no plain value.
std::string LeafText(element value, const std::string& path) {
    // Only arrays and objects leave the switch; every other type returns its text.
    switch (value.type()) {
    case element_type::STRING: {
        const std::string_view text = value.get_string().value_unsafe();
        // ASCII text is copied as it stands, skipping the conversion.
        return IsAscii(text) ? std::string(text) : Utf8ToCp1252(text);
    }
    case element_type::INT64:
        return std::to_string(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return std::to_string(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return NumberText(value.get_double().value_unsafe());
    case element_type::BOOL:
        return value.get_bool().value_unsafe() ? "true" : "false";
    case element_type::NULL_VALUE:
        return "null";
    case element_type::ARRAY:
    case element_type::OBJECT:
        break;
    }
    if (!IsEmptyContainer(value)) {
        BadData("reply member is not a plain value", path);
    }
    return std::string();
}

// Reading an unparsed tree finds no member, so every path lookup throws a missing-member error
// instead of touching a null document.
element EmptyRoot() {
    // Built once: what an unparsed tree, or one whose text was refused, reads as.
    static simdjson::dom::parser parser;
    // The parser is static because the returned element points into its document and must stay
    // valid for the whole run.
    static const element root = parser.parse(simdjson::padded_string("{}", 2)).value_unsafe();
    return root;
}

} // namespace

struct CReplyTree::Document {
    simdjson::dom::document m_document;
    element m_root;
};

namespace {

// A node stores the element's bytes, and element is trivially copyable (asserted in CReplyNode's
// constructor), so a copy of those bytes is the same element.
element ElementOf(const unsigned char* handle) {
    element value;
    std::memcpy(static_cast<void*>(&value), handle, sizeof value);
    return value;
}

// Walks the path one dot-separated key at a time: "data.items" looks up "data", then "items"
// inside it. An empty path returns the node itself. A missing key or a non-object step throws,
// naming the whole path.
element Find(element node, const std::string& path) {
    std::size_t start = 0;
    while (!path.empty()) {
        const std::size_t dot = std::min(path.find('.', start), path.size());
        simdjson::dom::object object;
        if (node.get(object) != simdjson::SUCCESS ||
            object.at_key(std::string_view(path).substr(start, dot - start)).get(node) !=
                simdjson::SUCCESS) {
            BadPath(path);
        }
        if (dot == path.size()) {
            break;
        }
        start = dot + 1;
    }
    return node;
}

// Accepts an optional sign and then digits only. The loop allows up to INT_MAX + 1 so that
// "-2147483648" fits; "2147483648" passes the loop but fails the final range check. value[0] is
// safe because IsDigits has proved value non-empty.
int IntFromText(const std::string& value) {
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

// A JSON true or false reaches here as "true" or "false" through LeafText, and a number as its
// digits.
bool BoolFromText(const std::string& value) {
    if (value == "1" || value == "true") {
        return true;
    }
    if (value == "0" || value == "false") {
        return false;
    }
    BadData("reply member is not a truth value", value);
}

} // namespace

CReplyNode::CReplyNode(const void* handle) {
    static_assert(sizeof(element) == kHandleSize && alignof(element) <= alignof(CReplyNode) &&
                      std::is_trivially_copyable_v<element>,
                  "the element handle no longer fits in a reply node");
    std::memcpy(m_handle, handle, kHandleSize);
}

std::string CReplyNode::GetText(const std::string& path) const {
    return LeafText(Find(ElementOf(m_handle), path), path);
}

int CReplyNode::GetInt(const std::string& path) const {
    return IntFromText(GetText(path));
}

// Digits only, with no sign. The bound is checked after each digit, so "65536" throws on its last
// digit before any overflow.
std::uint16_t CReplyNode::GetUInt16(const std::string& path) const {
    const std::string value = GetText(path);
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
    return BoolFromText(GetText(path));
}

// An array gives its elements in order, an object gives its member values in member order, and an
// empty text gives no elements; any other value throws.
std::vector<CReplyNode> CReplyNode::GetArray(const std::string& path) const {
    const element found = Find(ElementOf(m_handle), path);
    std::vector<CReplyNode> elements;
    simdjson::dom::array array;
    simdjson::dom::object object;
    std::string_view text;
    if (found.get(array) == simdjson::SUCCESS) {
        elements.reserve(array.size());
        for (const element value : array) {
            elements.push_back(CReplyNode(&value));
        }
        return elements;
    }
    if (found.get(object) == simdjson::SUCCESS) {
        for (const simdjson::dom::key_value_pair member : object) {
            elements.push_back(CReplyNode(&member.value));
        }
        return elements;
    }
    if (found.get(text) == simdjson::SUCCESS && text.empty()) {
        return elements;
    }
    BadData("reply member is not an array", path);
}

// m_names is a span, so the caller's names must outlive this object; each name gets one optional
// slot.
CReplyMembers::CReplyMembers(std::span<const std::string> names)
    : m_names(names), m_members(names.size()) {}

void CReplyMembers::Select(const CReplyNode& node) {
    // Slots are cleared first so that a member missing from this node throws in Member instead of
    // returning the previous node's value.
    std::fill(m_members.begin(), m_members.end(), std::nullopt);
    simdjson::dom::object object;
    if (ElementOf(node.m_handle).get(object) != simdjson::SUCCESS) {
        return;
    }
    // Elements of one array list their members in the same order, so the name after the last
    // one found is tried first. Only an empty slot is filled: with a name repeated, the first
    // member of that name counts, as a search by name finds it.
    std::size_t next = 0;
    for (const simdjson::dom::key_value_pair member : object) {
        std::size_t index = next;
        // With names {id, name, value} and members in that order, each guess matches and std::find
        // is never called.
        if (index >= m_names.size() || m_names[index] != member.key) {
            index = static_cast<std::size_t>(std::find(m_names.begin(), m_names.end(), member.key) -
                                             m_names.begin());
        }
        // Members the caller did not ask for are skipped, and they leave the guess unchanged.
        if (index == m_names.size()) {
            continue;
        }
        if (!m_members[index]) {
            m_members[index] = CReplyNode(&member.value);
        }
        next = index + 1;
    }
}

// The exception names the missing member as its path.
const CReplyNode& CReplyMembers::Member(std::size_t index) const {
    if (!m_members[index]) {
        BadPath(m_names[index]);
    }
    return *m_members[index];
}

std::string CReplyMembers::GetText(std::size_t index) const {
    return LeafText(ElementOf(Member(index).m_handle), m_names[index]);
}

// An ASCII string comes back as a view into the document, with no copy. Anything else is converted
// into scratch, so the result lives only as long as scratch or the document it views.
std::string_view CReplyMembers::GetTextView(std::size_t index, std::string& scratch) const {
    const element value = ElementOf(Member(index).m_handle);
    std::string_view text;
    if (value.get(text) == simdjson::SUCCESS && IsAscii(text)) {
        return text;
    }
    scratch = LeafText(value, m_names[index]);
    return scratch;
}

int CReplyMembers::GetInt(std::size_t index) const {
    return IntFromText(GetText(index));
}

bool CReplyMembers::GetBool(std::size_t index) const {
    return BoolFromText(GetText(index));
}

CReplyTree::CReplyTree() = default;

CReplyTree::~CReplyTree() = default;

CReplyTree::CReplyTree(CReplyTree&&) noexcept = default;

CReplyTree& CReplyTree::operator=(CReplyTree&&) noexcept = default;

// Before any Parse, or after a failed one, the root is EmptyRoot's empty object.
CReplyNode CReplyTree::Root() const {
    const element root = m_document ? m_document->m_root : EmptyRoot();
    return CReplyNode(&root);
}

void CReplyTree::Parse(const std::string& text) {
    // Reset first, so a failed parse leaves the tree reading as empty rather than as the previous
    // reply.
    m_document.reset();
    std::string converted;
    const std::string* utf8 = &text;
    // The parser needs UTF-8; an all-ASCII reply is parsed from the caller's text without a copy.
    if (!IsAscii(text)) {
        converted = Cp1252ToUtf8(text);
        utf8 = &converted;
    }
    auto document = std::make_unique<Document>();
    // A parser of its own, dropped once the document stands: its index of the text is as large
    // as the text and is not needed for reading.
    simdjson::dom::parser parser;
    // Spare capacity past the end lets simdjson read the text in place; otherwise the last
    // argument asks it to copy into a padded buffer.
    const bool padded = utf8->capacity() - utf8->size() >= kReadPadding;
    // The parser counts the level inside a container that has elements, so the bound is one
    // more than the deepest nesting of brackets allowed.
    if (parser.allocate(
            std::max<std::size_t>(utf8->size(), simdjson::dom::MINIMAL_DOCUMENT_CAPACITY),
            kMaxDepth + 1) != simdjson::SUCCESS ||
        parser.parse_into_document(document->m_document, utf8->data(), utf8->size(), !padded)
                .get(document->m_root) != simdjson::SUCCESS) {
        // A failed allocation, invalid JSON and nesting deeper than the bound all raise this same
        // error.
        throw boost::property_tree::json_parser::json_parser_error("reply is not one JSON document",
                                                                   "", 0);
    }
    m_document = std::move(document);
}

} // namespace cofferly
