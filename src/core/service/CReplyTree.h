#pragma once

#include <boost/property_tree/exceptions.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

// Raised for a reply that is not a JSON document, a member that is missing and a value that
// does not convert. Every operation that issues a request catches it and reports a service
// error; it never travels further.
using TreeError = boost::property_tree::ptree_error;

// One node of a reply tree, read by member names with "." as the path separator; an empty path
// names the node itself (the way to read the elements of an array of plain values). Texts come
// back as Windows-1252 bytes; numbers, true, false and null read as their JSON text. A view:
// valid as long as its tree.
class CReplyNode {
public:
    std::string GetText(const std::string& path) const;
    // An optionally signed decimal number filling the whole value.
    int GetInt(const std::string& path) const;
    // Decimal digits filling the whole value, at most 65535.
    std::uint16_t GetUInt16(const std::string& path) const;
    // "1" or "true", "0" or "false".
    bool GetBool(const std::string& path) const;
    // The elements of the array at path in document order (the member values of an object);
    // an empty array, and an empty text, has none.
    std::vector<CReplyNode> GetArray(const std::string& path) const;

private:
    friend class CReplyTree;
    friend class CReplyMembers;

    // The parser's element handle, kept as bytes so that its large header stays out of every
    // file that reads replies.
    static constexpr std::size_t kHandleSize = 16;

    explicit CReplyNode(const void* handle);

    alignas(8) unsigned char m_handle[kHandleSize];
};

// Reads members of object nodes by name, finding all of a node's members in one pass over it
// instead of one search per read; for the many elements of a large array. A member the node
// lacks, or one that does not convert, raises TreeError when it is read, with the message
// CReplyNode gives. Like CReplyNode, it only reads the tree, so several threads may read one tree
// through readers of their own.
class CReplyMembers {
public:
    // The names are the members read, by their position here; they must outlive the reader.
    explicit CReplyMembers(std::span<const std::string> names);

    // Finds the named members of node; a node that is no object has none of them.
    void Select(const CReplyNode& node);

    std::string GetText(std::size_t index) const;
    // The text without a copy when it is a JSON text of ASCII characters; any other value is
    // read into scratch as GetText reads it. Valid as long as the tree and scratch are unchanged.
    std::string_view GetTextView(std::size_t index, std::string& scratch) const;
    int GetInt(std::size_t index) const;
    bool GetBool(std::size_t index) const;

private:
    const CReplyNode& Member(std::size_t index) const;

    std::span<const std::string> m_names;
    std::vector<std::optional<CReplyNode>> m_members;
};

// A parsed service reply.
class CReplyTree {
public:
    // Deeper nesting than any reply has is refused, so a hostile reply cannot exhaust memory or
    // the stack of a reader that walks the tree.
    static constexpr std::size_t kMaxDepth = 64;
    // Bytes the parser may read past the end of a text. A text whose std::string has this much
    // spare capacity is parsed where it is; any other is copied first.
    static constexpr std::size_t kReadPadding = 64;

    CReplyTree();
    ~CReplyTree();
    CReplyTree(CReplyTree&&) noexcept;
    CReplyTree& operator=(CReplyTree&&) noexcept;

    // Replaces the tree with the JSON document in text. The server writes every text byte above
    // 127 as the "\u" escape of its Windows-1252 character, and GetText turns it back into that
    // byte; a reply holding raw bytes above 127 (as older servers sent) is read as Windows-1252.
    // Raises TreeError when text is not one JSON document, an empty text included.
    void Parse(const std::string& text);

    CReplyNode Root() const;

    std::string GetText(const std::string& path) const { return Root().GetText(path); }
    int GetInt(const std::string& path) const { return Root().GetInt(path); }
    std::uint16_t GetUInt16(const std::string& path) const { return Root().GetUInt16(path); }
    bool GetBool(const std::string& path) const { return Root().GetBool(path); }
    std::vector<CReplyNode> GetArray(const std::string& path) const {
        return Root().GetArray(path);
    }

private:
    struct Document;

    std::unique_ptr<Document> m_document;
};

} // namespace cofferly
