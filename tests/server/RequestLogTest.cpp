/*
 * Checks that CHttpsServer::RequestLogLine turns one request into a single log line: peer, method,
 * path, status, an auth value read from the reply, and the request and reply sizes in bytes, with
 * neither body copied in.
 */
#include "server/CHttpsServer.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

TEST(RequestLogTest, OneLineWithStatusAndSizesButNoBodies) {
    const struct {
        const char* name;
        std::string path;
        std::string reply;
        std::string expected;
    } cases[] = {
        {"sign-in", "/teams/webservice/loginauth.php", "{\"auth\":\"1\"}",
         "127.0.0.1 POST /teams/webservice/loginauth.php 200 auth=1 in=300 out=12"},
        {"reply without auth", "/teams/webservice/x.php", "Not found",
         "127.0.0.1 POST /teams/webservice/x.php 200 auth=- in=300 out=9"},
        {"control characters in the path", "/a\r\nb c", "{\"auth\":\"6\"}",
         "127.0.0.1 POST /a??b?c 200 auth=6 in=300 out=12"},
        {"an auth value that is no status", "/p", "{\"auth\":\"123456789\"}",
         "127.0.0.1 POST /p 200 auth=- in=300 out=20"},
    };
    for (const auto& c : cases) {
        const std::string line =
            CHttpsServer::RequestLogLine("127.0.0.1", "POST", c.path, 200, 300, c.reply);
        // The expected lines show that CR, LF and space in the path each become '?', and that a
        // reply without auth, or with an auth that is not a short status, logs auth=-. The out
        // value counts reply bytes, for example 12 for {"auth":"1"} and 9 for Not found.
        EXPECT_EQ(line, c.expected) << c.name;
        EXPECT_EQ(line.find('\n'), std::string::npos) << c.name;
    }
    // A 1000-character path must still give a line under 200 characters, so the logged path is cut
    // short.
    const std::string longPath(1000, 'a');
    EXPECT_LT(CHttpsServer::RequestLogLine("p", "POST", longPath, 200, 0, "").size(), 200u);
}

} // namespace
} // namespace cofferly
