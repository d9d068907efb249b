#include "server/CJsonValue.h"

#include "core/service/CReplyTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace cofferly {
namespace {

// Every vault byte leaves the server as valid JSON and comes back from the client's reader as
// the same byte, the five bytes Windows-1252 leaves undefined included.
TEST(JsonReplyCodePageTest, EveryByteSurvivesTheServersWriterAndTheClientsReader) {
    std::string everyByte;
    for (int byte = 0x01; byte <= 0xFF; ++byte) {
        everyByte.push_back(static_cast<char>(byte));
    }
    CJsonValue reply = CJsonValue::Object();
    reply.Set("auth", CJsonValue::Number(1));
    reply.Set("NAME", everyByte);
    reply.Set("listAry", CJsonValue::Array().Append(CJsonValue::String(everyByte)));
    const std::string json = reply.Serialize();

    EXPECT_TRUE(std::all_of(json.begin(), json.end(), [](char c) {
        return c >= 0x20 && static_cast<unsigned char>(c) < 0x80;
    })) << "the reply must be plain ASCII";
    CReplyTree tree;
    ASSERT_NO_THROW(tree.Parse(json));
    EXPECT_EQ(tree.GetText("NAME"), everyByte);
    ASSERT_EQ(tree.GetArray("listAry").size(), 1u);
    EXPECT_EQ(tree.GetArray("listAry")[0].GetText(""), everyByte);
}

TEST(JsonReplyCodePageTest, CodePageBytesBecomeTheirCharactersEscapes) {
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"Caf\xe9", R"("Caf\u00e9")"},
        {"\x80 5", R"("\u20ac 5")"},
        {"\x81\x8d\x8f\x90\x9d", R"("\u0081\u008d\u008f\u0090\u009d")"},
        {"\x9f\xff", R"("\u0178\u00ff")"},
        {"a\"\\\n\x01\x7f", R"("a\"\\\n\u0001)"
                            "\x7f\""},
        // Clients take "access denied" anywhere in a reply as a refused connection.
        {"Access Denied \xe0 la porte", R"("Access\u0020Denied \u00e0 la porte")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CJsonValue::String(c.text).Serialize(), c.json);
    }
}

} // namespace
} // namespace cofferly
