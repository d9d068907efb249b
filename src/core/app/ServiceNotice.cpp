/*
 * Maps a numeric service notice to the main window's reaction. Each known code fills a
 * NoticeReaction, and an unknown code returns it untouched: Ignore, no text, no icon and exit code
 * 0. IsNoticeQueryDialog answers the QueryOpenDialogs case by matching exact titles.
 */
#include "core/app/ServiceNotice.h"

#include "core/service/ServiceEndpoints.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace cofferly {

namespace {

constexpr int kQueryOpenDialogs = 4;
constexpr int kAccountDeleted = 1142;
constexpr int kAccountDeletedToo = 1143;

} // namespace

NoticeReaction ReactToNotice(int code) {
    NoticeReaction reaction;
    switch (code) {
    case kQueryOpenDialogs:
        reaction.kind = NoticeReaction::Kind::QueryOpenDialogs;
        break;
    // Both account codes take the same exit path and message.
    case kAccountDeleted:
    case kAccountDeletedToo:
        reaction.kind = NoticeReaction::Kind::Exit;
        reaction.text = "Your account has been deleted. Please contact administrator.";
        reaction.icon = MessageIcon::Error;
        reaction.exitCode = 1;
        break;
    // These two codes come from the service endpoints header. As case labels they must be
    // constants distinct from 4, 1142 and 1143, or the switch does not compile.
    case kStatusServerNotReachable:
        reaction.kind = NoticeReaction::Kind::Reconnect;
        reaction.text = "Connection to the server has been lost.\nPlease connect again.";
        reaction.caption = "Connection to server lost";
        reaction.icon = MessageIcon::Exclamation;
        reaction.exitCode = 1;
        break;
    case kStatusServiceError:
        reaction.kind = NoticeReaction::Kind::Exit;
        reaction.text = "Error ocucured while accessing web server. Please contact administrator.";
        reaction.icon = MessageIcon::Error;
        reaction.exitCode = 1;
        break;
    default:
        break;
    }
    return reaction;
}

bool IsNoticeQueryDialog(const std::string& title) {
    // Matched whole and with case, like the lock list. The two lists differ, so a dialog can count
    // for one and not the other.
    static constexpr std::array<std::string_view, 5> kTitles = {
        "Detail View", "Define Category", "Define Type", "Edit Types", "Edit Categories"};
    return std::find(kTitles.begin(), kTitles.end(), title) != kTitles.end();
}

} // namespace cofferly
