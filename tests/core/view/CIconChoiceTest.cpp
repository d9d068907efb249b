/*
 * Tests how an icon is chosen: a size class from a rectangle's width and height, and whether an
 * icon number names a standard icon, a loaded custom icon, or none.
 */
#include "core/view/CIconChoice.h"
#include "core/model/CCustomIconRes.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

using Size = CIconChoice::Size;

TEST(CIconChoiceTest, SizeFollowsTheRectangleThresholds) {
    struct Case {
        int width, height;
        Size size;
    };
    // Width and height have separate limits, and a size needs both sides past its limits: 20x17 is
    // medium but 19 wide or 16 high is small, and 26x22 is large while 27x20 is still medium.
    const Case cases[] = {
        {19, 100, Size::Small},  {100, 16, Size::Small},  {20, 17, Size::Medium},
        {25, 300, Size::Medium}, {300, 21, Size::Medium}, {26, 22, Size::Large},
        {99, 500, Size::Large},  {500, 99, Size::Large},  {100, 100, Size::Largest},
        {0, 0, Size::Small},     {27, 20, Size::Medium},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CIconChoice::SizeFor(c.width, c.height), c.size) << c.width << "x" << c.height;
}

TEST(CIconChoiceTest, StandardCustomAndMissingNumbers) {
    CCustomIconResList custom;
    auto icon = std::make_unique<CCustomIconRes>();
    ASSERT_TRUE(icon->LoadFromBytes("picture bytes", 71));
    const CCustomIconRes* loaded = custom.Add(std::move(icon));

    // 63 is a standard icon, while 64 and 70 are none; 71 is custom only because an icon was
    // loaded under that number.
    const CIconChoice standard = CIconChoice::For(63, 32, 32, custom);
    EXPECT_EQ(standard.kind, CIconChoice::Kind::Standard);
    EXPECT_EQ(standard.size, Size::Large);

    const CIconChoice found = CIconChoice::For(71, 16, 16, custom);
    EXPECT_EQ(found.kind, CIconChoice::Kind::Custom);
    // For returns the same list entry that Add returned, not a copy.
    EXPECT_EQ(found.custom, loaded);

    for (const std::uint16_t missing : {64, 70, 65535})
        EXPECT_EQ(CIconChoice::For(missing, 32, 32, custom).kind, CIconChoice::Kind::None)
            << missing;
}

} // namespace
} // namespace cofferly
