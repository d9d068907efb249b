/*
 * Checks three lookup tables of the app layer: the busy-dialog captions by mode number, the
 * reaction to each service notice code, and the dialog titles that a notice or a lock acts on.
 * Every check compares exact strings, so any change of wording must be made here as well.
 */
#include "core/app/BusyCaptions.h"
#include "core/app/LockRules.h"
#include "core/app/ServiceNotice.h"

#include <gtest/gtest.h>

#include <string>

namespace cofferly {
namespace {

TEST(BusyCaptionsTest, EveryModeHasItsTitleAndStatusAndOthersNone) {
    const std::pair<std::string, std::string> expected[] = {
        {"Import Records", "Import is in progress..."},
        {"Export Records", "Export is in progress..."},
        {"Reload Database", "Database reload is in progress..."},
        {"Delete Records", "Deleting records..."},
        {"Update User", "Updating user..."},
        {"Load Database", "Database load is in progress..."},
        {"Set Master password", "Encrypting database..."},
        {"Set Master password", "Decrypting database..."},
        {"Operation is in progress", "Please wait..."},
    };
    // Modes 0 to 8 map, in order, onto the rows of expected. The values -1 and 9, just outside
    // that range, must give no caption.
    for (int mode = 0; mode < 9; ++mode) {
        SCOPED_TRACE(mode);
        const auto caption = BusyCaptionFor(mode);
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->title, expected[mode].first);
        EXPECT_EQ(caption->status, expected[mode].second);
    }
    EXPECT_FALSE(BusyCaptionFor(-1));
    EXPECT_FALSE(BusyCaptionFor(9));
}

TEST(ServiceNoticeTest, EachCodeGetsItsReaction) {
    using Kind = NoticeReaction::Kind;
    const NoticeReaction serviceError = ReactToNotice(4444);
    EXPECT_EQ(serviceError.kind, Kind::Exit);
    EXPECT_EQ(serviceError.text,
              "Error ocucured while accessing web server. Please contact administrator.");
    EXPECT_EQ(serviceError.icon, MessageIcon::Error);
    EXPECT_EQ(serviceError.exitCode, 1);
    for (int code : {1142, 1143}) {
        // For the deleted-account codes, only the kind, the text and the exit code are checked.
        const NoticeReaction deleted = ReactToNotice(code);
        EXPECT_EQ(deleted.kind, Kind::Exit);
        EXPECT_EQ(deleted.text, "Your account has been deleted. Please contact administrator.");
        EXPECT_EQ(deleted.exitCode, 1);
    }
    const NoticeReaction lost = ReactToNotice(2013);
    EXPECT_EQ(lost.kind, Kind::Reconnect);
    EXPECT_EQ(lost.text, "Connection to the server has been lost.\nPlease connect again.");
    EXPECT_EQ(lost.caption, "Connection to server lost");
    EXPECT_EQ(lost.icon, MessageIcon::Exclamation);
    EXPECT_EQ(ReactToNotice(4).kind, Kind::QueryOpenDialogs);
    // Codes next to known ones, such as 4445 beside 4444, fall through to Ignore.
    for (int code : {0, 1, 256, 1045, 4445})
        EXPECT_EQ(ReactToNotice(code).kind, Kind::Ignore) << code;
}

TEST(ServiceNoticeTest, DialogTitleTablesMatchExactly) {
    EXPECT_TRUE(IsNoticeQueryDialog("Edit Categories"));
    EXPECT_FALSE(IsNoticeQueryDialog("Edit Groups"));
    for (const char* title : {"Detail View", "Options", "Event Viewer", "Cofferly Restore tip",
                              "Set Master Password", "Customize Record"})
        EXPECT_TRUE(IsClosedByLock(title)) << title;
    // Matching is exact: a change of case, or a trailing space as in "Options ", is not a match.
    for (const char* title : {"options", "Options ", "Edit Categories", "Hint Question", ""})
        EXPECT_FALSE(IsClosedByLock(title)) << title;
}

} // namespace
} // namespace cofferly
