/*
 * Tests CReplyTree: it parses reply text and reads values by dotted path, where each typed getter
 * either converts the value or throws TreeError. A text that is not exactly one well-formed
 * document throws from Parse. Texts come back as Windows-1252 bytes, whether they arrive raw or
 * escaped. Nesting is bounded by kMaxDepth. Read and the case table check many kinds of value in
 * one loop, with any TreeError shown as "!".
 */
#include "core/service/CReplyTree.h"

#include "core/platform/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

#include <string>
#include <vector>

namespace cofferly {
namespace {

// Parse throws on bad text, so this helper is used only for replies expected to parse.
CReplyTree Parsed(const std::string& text) {
    CReplyTree tree;
    tree.Parse(text);
    return tree;
}

TEST(CReplyTreeTest, ReadsMembersArraysAndPaths) {
    const CReplyTree tree = Parsed(R"({"auth":"1","count":-42,"icon":65535,"flag":"true",)"
                                   R"("off":0,"user":{"name":"Ann"},)"
                                   R"("recordsAry":[{"RECORDID":"A1"},{"RECORDID":"B2"}],)"
                                   R"("recordIdAry":["X","Y","Z"],"emptyAry":[]})");
    // Strings and numbers both convert, so "1" reads as 1, "true" as true and the number 0 as
    // false.
    EXPECT_EQ(tree.GetInt("auth"), 1);
    EXPECT_EQ(tree.GetInt("count"), -42);
    EXPECT_EQ(tree.GetUInt16("icon"), 65535);
    EXPECT_TRUE(tree.GetBool("flag"));
    EXPECT_FALSE(tree.GetBool("off"));
    // Each dot steps into a nested object.
    EXPECT_EQ(tree.GetText("user.name"), "Ann");

    std::vector<std::string> ids;
    for (const CReplyNode& record : tree.GetArray("recordsAry")) {
        ids.push_back(record.GetText("RECORDID"));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"A1", "B2"}));
    ids.clear();
    for (const CReplyNode& id : tree.GetArray("recordIdAry")) {
        // A plain value in an array is read with the empty path.
        ids.push_back(id.GetText(""));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_TRUE(tree.GetArray("emptyAry").empty());
}

TEST(CReplyTreeTest, MissingMembersAndUnconvertibleValuesRaiseTreeErrors) {
    const CReplyTree tree =
        Parsed(R"({"text":"abc","empty":"","fraction":"1.5","big":"2147483648",)"
               R"("small":"-2147483649","min":"-2147483648","negative":"-1",)"
               R"("wide":"65536","two":"2","yes":"yes","object":{"a":"1"}})");
    // Written as -2147483647 - 1 because 2147483648 does not fit in int; the int range is
    // accepted, and one step past either end throws.
    EXPECT_EQ(tree.GetInt("min"), -2147483647 - 1);
    EXPECT_THROW(tree.GetText("missing"), TreeError);
    EXPECT_THROW(tree.GetInt("user.missing"), TreeError);
    EXPECT_THROW(tree.GetArray("missingAry"), TreeError);
    // An empty text is not read as 0, and a fraction is refused.
    for (const char* path : {"text", "empty", "fraction", "big", "small"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(tree.GetInt(path), TreeError);
    }
    // GetUInt16 accepts 0 to 65535, so -1 and 65536 throw.
    for (const char* path : {"negative", "wide", "text"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(tree.GetUInt16(path), TreeError);
    }
    // "two" and "yes" are refused as bool, as is an empty text.
    for (const char* path : {"two", "yes", "empty"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(tree.GetBool(path), TreeError);
    }
    EXPECT_THROW(tree.GetText("object"), TreeError);
    EXPECT_THROW(tree.GetArray("text"), TreeError);
}

TEST(CReplyTreeTest, RepliesThatAreNotOneDocumentRaiseTreeErrors) {
    // Covers an empty reply, plain text, an unclosed object, trailing text and nesting far past
    // the bound.
    for (const std::string& text :
         {std::string(), std::string("Access denied"), std::string("{\"auth\":1"),
          std::string("{\"auth\":1} trailing"), std::string(100000, '[')}) {
        SCOPED_TRACE(text.substr(0, 20));
        CReplyTree tree;
        EXPECT_THROW(tree.Parse(text), TreeError);
    }
    // Nesting within the bound still parses; brackets inside texts do not count.
    const std::string nested = std::string(CReplyTree::kMaxDepth - 1, '[') + "{\"a\":\"[[[[\"}" +
                               std::string(CReplyTree::kMaxDepth - 1, ']');
    CReplyTree tree;
    // The same tree is parsed again after this, so each Parse replaces the earlier content.
    EXPECT_NO_THROW(tree.Parse("{\"x\":\"" + std::string(200, '{') + "\",\"auth\":1}"));
    EXPECT_EQ(tree.GetInt("auth"), 1);
    EXPECT_NO_THROW(tree.Parse(nested));
}

TEST(CReplyTreeTest, TextsComeBackAsCodePageBytes) {
    // Vault bytes passed through as they are, and the same characters as escapes.
    const CReplyTree raw = Parsed("{\"NAME\":\"Caf\xe9 \x80 5\"}");
    EXPECT_EQ(raw.GetText("NAME"), "Caf\xe9 \x80 5");
    const CReplyTree escaped = Parsed(R"({"NAME":"Caf\u00e9 \u20ac 5"})");
    EXPECT_EQ(escaped.GetText("NAME"), "Caf\xe9 \x80 5");
    // The bytes the code page leaves undefined travel as the control characters of the same
    // number; a character the code page cannot hold becomes '?'.
    const CReplyTree undefined =
        Parsed(R"({"NAME":"\u0081\u008d\u008f\u0090\u009d","OTHER":"\u0416\ud83d\ude00"})");
    EXPECT_EQ(undefined.GetText("NAME"), "\x81\x8d\x8f\x90\x9d");
    EXPECT_EQ(undefined.GetText("OTHER"), "??");
}

// What one reading of one reply gives: the text read, or "!" for a tree error (a failed parse
// included).
struct ReadingCase {
    std::string reply;
    const char* reading;
    const char* path;
    std::string expected;
};

// Any reading other than the named four iterates the path as an array, joining element texts with
// ";". Parse errors are caught too and read as "!".
std::string Read(const ReadingCase& c) {
    try {
        CReplyTree tree;
        tree.Parse(c.reply);
        const std::string_view reading(c.reading);
        if (reading == "text")
            return tree.GetText(c.path);
        if (reading == "int")
            return std::to_string(tree.GetInt(c.path));
        if (reading == "uint16")
            return std::to_string(tree.GetUInt16(c.path));
        if (reading == "bool")
            return tree.GetBool(c.path) ? "1" : "0";
        std::string texts;
        for (const CReplyNode& element : tree.GetArray(c.path))
            texts += element.GetText("") + ";";
        return texts;
    } catch (const TreeError&) {
        return "!";
    }
}

TEST(CReplyTreeTest, ValuesOfEveryKindReadAsBefore) {
    // Among these cases: a number read as text gives its source text, null as text gives "null",
    // [] and {} as text give "", an empty string reads as an empty array, an object read as an
    // array yields its values in order, and the first of two duplicate keys wins.
    const ReadingCase cases[] = {
        {R"({"n":12})", "text", "n", "12"},
        {R"({"n":-7})", "int", "n", "-7"},
        {R"({"n":1.5})", "text", "n", "1.5"},
        {R"({"n":1.5})", "int", "n", "!"},
        {R"({"n":65535})", "uint16", "n", "65535"},
        {R"({"n":18446744073709551615})", "text", "n", "18446744073709551615"},
        {R"({"n":123456789012345678901234567890})", "int", "n", "!"},
        {R"({"b":true})", "text", "b", "true"},
        {R"({"b":false})", "bool", "b", "0"},
        {R"({"b":true})", "int", "b", "!"},
        {R"({"z":null})", "text", "z", "null"},
        {R"({"z":null})", "array", "z", "!"},
        {R"({"e":[]})", "text", "e", ""},
        {R"({"e":{}})", "text", "e", ""},
        {R"({"e":""})", "array", "e", ""},
        {R"({"e":"x"})", "array", "e", "!"},
        {R"({"e":0})", "array", "e", "!"},
        {R"({"o":{"a":"1","b":2}})", "array", "o", "1;2;"},
        {R"({"o":{"a":[1]}})", "text", "o", "!"},
        {R"({"a":[1,"x",true]})", "array", "a", "1;x;true;"},
        {R"({"a":[[1]]})", "array", "a", "!"},
        {R"({"a":[{"b":"1"}]})", "text", "a.b", "!"},
        {R"({"a":{"b":{"c":"deep"}}})", "text", "a.b.c", "deep"},
        {R"({"a":"1","a":"2"})", "text", "a", "1"},
        {R"({"k\u0041":"v"})", "text", "kA", "v"},
        {R"({"s":"\"\\\/\b\f\n\r\t"})", "text", "s", "\"\\/\b\f\n\r\t"},
        {R"({"s":"a\u0000b"})", "text", "s", std::string("a\0b", 3)},
        {R"({"s":"\u00ff\u0152\u20ac\u0080"})", "text", "s", "\xff\x8c\x80?"},
        {R"({"s":"\ud800"})", "text", "s", "!"},
        {R"({"s":"\udc00x"})", "text", "s", "!"},
        {R"({"s":"\x"})", "text", "s", "!"},
        {"{\"s\":\"a\tb\"}", "text", "s", "!"},
        {R"({"n":01})", "text", "n", "!"},
        {R"({"n":+1})", "text", "n", "!"},
        {R"({"n":1e3})", "int", "n", "!"},
        {R"("abc")", "text", "", "abc"},
        {R"(["a","b"])", "array", "", "a;b;"},
        {" \r\n{\"a\":\"1\"}\n ", "text", "a", "1"},
        {"{\"a\":\"1\"}\x1a", "text", "a", "!"},
        {R"({"a":"1",})", "text", "a", "!"},
        {R"({'a':"1"})", "text", "a", "!"},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.reply + " " + c.reading + " " + c.path);
        EXPECT_EQ(Read(c), c.expected);
    }
}

TEST(CReplyTreeTest, EveryByteValueSurvivesRawOrEscaped) {
    // Raw: the printable ASCII and every byte above 127, read as Windows-1252 text.
    std::string raw;
    std::string escaped;
    // Raw leaves out control bytes, the quote and the backslash, which JSON does not allow
    // unescaped; escaped covers every byte from 1 to 255 through its code point, and byte 0 is
    // skipped in both.
    for (int byte = 1; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        if (byte >= 0x20 && c != '"' && c != '\\')
            raw += c;
        char unit[8];
        std::snprintf(unit, sizeof unit, "\\u%04x",
                      static_cast<unsigned>(Cp1252ToCodePoint(static_cast<unsigned char>(byte))));
        escaped += unit;
    }
    EXPECT_EQ(Parsed("{\"t\":\"" + raw + "\"}").GetText("t"), raw);
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    EXPECT_EQ(Parsed("{\"t\":\"" + escaped + "\"}").GetText("t"), all);
}

TEST(CReplyTreeTest, EveryTruncationOfAReplyIsRefused) {
    // The escaped "\"}" inside the last string makes sure a closing-looking sequence inside a text
    // is not taken as the end of the document.
    const std::string reply = R"({"auth":1,"recordsAry":[{"A":"x\u00e9","B":-12,"C":true},)"
                              R"({"D":null,"E":[],"F":{"G":1.5}}],"end":"\"}"})";
    ASSERT_EQ(Parsed(reply).GetText("end"), "\"}");
    // Every proper prefix must throw, including cuts inside strings, escapes and numbers.
    for (std::size_t length = 0; length < reply.size(); ++length) {
        SCOPED_TRACE(length);
        CReplyTree tree;
        EXPECT_THROW(tree.Parse(reply.substr(0, length)), TreeError);
    }
}

TEST(CReplyTreeTest, NestingIsBoundedAtTheLimit) {
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + "1" + std::string(depth, ']');
    };
    CReplyTree tree;
    // Exactly kMaxDepth levels parse, one more throws, and a very deep input is refused as well.
    EXPECT_NO_THROW(tree.Parse(nested(CReplyTree::kMaxDepth)));
    EXPECT_THROW(tree.Parse(nested(CReplyTree::kMaxDepth + 1)), TreeError);
    EXPECT_THROW(tree.Parse(nested(100000)), TreeError);
}

} // namespace
} // namespace cofferly
