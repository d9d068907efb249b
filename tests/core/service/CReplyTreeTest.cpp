#include "core/service/CReplyTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cofferly {
namespace {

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
    EXPECT_EQ(tree.GetInt("auth"), 1);
    EXPECT_EQ(tree.GetInt("count"), -42);
    EXPECT_EQ(tree.GetUInt16("icon"), 65535);
    EXPECT_TRUE(tree.GetBool("flag"));
    EXPECT_FALSE(tree.GetBool("off"));
    EXPECT_EQ(tree.GetText("user.name"), "Ann");

    std::vector<std::string> ids;
    for (const CReplyNode& record : tree.GetArray("recordsAry")) {
        ids.push_back(record.GetText("RECORDID"));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"A1", "B2"}));
    ids.clear();
    for (const CReplyNode& id : tree.GetArray("recordIdAry")) {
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
    EXPECT_EQ(tree.GetInt("min"), -2147483647 - 1);
    EXPECT_THROW(tree.GetText("missing"), TreeError);
    EXPECT_THROW(tree.GetInt("user.missing"), TreeError);
    EXPECT_THROW(tree.GetArray("missingAry"), TreeError);
    for (const char* path : {"text", "empty", "fraction", "big", "small"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(tree.GetInt(path), TreeError);
    }
    for (const char* path : {"negative", "wide", "text"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(tree.GetUInt16(path), TreeError);
    }
    for (const char* path : {"two", "yes", "empty"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(tree.GetBool(path), TreeError);
    }
    EXPECT_THROW(tree.GetText("object"), TreeError);
    EXPECT_THROW(tree.GetArray("text"), TreeError);
}

TEST(CReplyTreeTest, RepliesThatAreNotOneDocumentRaiseTreeErrors) {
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

} // namespace
} // namespace cofferly
