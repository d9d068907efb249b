/*
 * Tests CCustomIconRes and its list. An icon loads from raw bytes under an icon number. Without a
 * decoder, any non-empty bytes load and no picture is made. With a decoder set through the static
 * SetDecoder, the decoder's non-null picture decides success. A failed load leaves the number at
 * 0, and a second load on a loaded icon returns true but changes nothing. The list finds loaded
 * icons by number.
 */
#include "core/model/CCustomIconRes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cofferly {
namespace {

// Keeps only the byte count, so a test can check that the decoder received all of the bytes.
struct FakePicture : CPicture {
    explicit FakePicture(std::string_view bytes) : size(bytes.size()) {}
    std::size_t size;
};

class CustomIconTest : public ::testing::Test {
protected:
    // The decoder is static and shared, so it is reset after every test to keep one test's decoder
    // out of the next.
    void TearDown() override { CCustomIconRes::SetDecoder({}); }
};

TEST_F(CustomIconTest, LoadWithoutDecoderKeepsBytes) {
    CCustomIconRes icon;
    EXPECT_FALSE(icon.LoadFromBytes("", 70));
    EXPECT_FALSE(icon.IsLoaded());
    EXPECT_EQ(icon.GetIconNumber(), 0);
    EXPECT_TRUE(icon.LoadFromBytes("\x89PNG", 70));
    EXPECT_EQ(icon.GetIconNumber(), 70);
    EXPECT_EQ(icon.GetBytes(), "\x89PNG");
    EXPECT_EQ(icon.GetPicture(), nullptr);
    // A loaded icon succeeds at once and keeps what it has.
    EXPECT_TRUE(icon.LoadFromBytes("other", 71));
    EXPECT_EQ(icon.GetIconNumber(), 70);
}

TEST_F(CustomIconTest, DecoderDecidesWhatLoads) {
    CCustomIconRes::SetDecoder([](std::string_view bytes) -> std::unique_ptr<CPicture> {
        if (bytes.substr(0, 3) != "PIC")
            return nullptr;
        return std::make_unique<FakePicture>(bytes);
    });
    CCustomIconRes bad;
    EXPECT_FALSE(bad.LoadFromBytes("junk", 80));
    EXPECT_EQ(bad.GetIconNumber(), 0);
    CCustomIconRes good;
    EXPECT_TRUE(good.LoadFromBytes("PIC123", 81));
    ASSERT_NE(good.GetPicture(), nullptr);
    EXPECT_EQ(static_cast<const FakePicture*>(good.GetPicture())->size, 6u);
}

TEST_F(CustomIconTest, ListLookups) {
    CCustomIconResList list;
    auto failed = std::make_unique<CCustomIconRes>();
    failed->LoadFromBytes("", 0);
    list.Add(std::move(failed));
    for (std::uint16_t number : {65, 66, 65}) {
        auto icon = std::make_unique<CCustomIconRes>();
        icon->LoadFromBytes("data", number);
        list.Add(std::move(icon));
    }
    EXPECT_EQ(list.GetCount(), 4u);
    // Lookup returns the first loaded icon with the number, so the duplicate 65 at index 3 is
    // never found.
    EXPECT_EQ(list.IndexOfIcon(65), 1);
    EXPECT_EQ(list.IndexOfIcon(66), 2);
    // The icon that did not load keeps number 0 but is not found under it.
    EXPECT_EQ(list.IndexOfIcon(0), -1);
    EXPECT_EQ(list.FindByIconNumber(65), list.GetAt(1));
    EXPECT_EQ(list.FindByIconNumber(99), nullptr);
    // An index past the end gives null rather than failing.
    EXPECT_EQ(list.GetAt(4), nullptr);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0u);
}

} // namespace
} // namespace cofferly
