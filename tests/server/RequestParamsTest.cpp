/*
 * Tests CRequestParams, which turns a request body into an ordered list of name/value pairs, read
 * either from an ampersand-separated form body by ParseForm or from a multipart body split on a
 * boundary by ParseMultipart. Both report a ParseResult. The tests expect values kept byte for
 * byte, and any result other than Ok to leave the list empty. BoundaryFromContentType supplies the
 * boundary that ParseMultipart needs, taken from the request's Content-Type.
 */
#include "server/CRequestParams.h"

#include <gtest/gtest.h>

#include <string>

namespace cofferly {
namespace {

using Result = CRequestParams::ParseResult;

// The boundary shared by every multipart body below. BoundaryFromContentType must return it
// unchanged.
constexpr const char* kB = "_____________0xKbdsKBkUBIbYBYUbyBbBhTmLbOuNdArY";

// One boundary line as the parser expects it: CRLF, two dashes, the boundary, then CRLF. A body
// must start with one and, as the prefix loop below requires, end with one.
std::string Delim() {
    return std::string("\r\n--") + kB + "\r\n";
}

// The value follows the blank line directly and has no line ending of its own, so only the next
// Delim() marks where it stops.
std::string Part(const std::string& name, const std::string& value) {
    return "Content-Disposition: form-data; name=\"" + name + "\"\n\n" + value;
}

TEST(RequestParamsTest, FormKeepsValuesVerbatimAndInOrder) {
    CRequestParams params;
    ASSERT_EQ(params.ParseForm(
                  "user_name=AB01&pwd=&masterpwd=CD&PASSWORD=0x1f2e&RECORDID=0123456789ABCDEF"),
              Result::Ok);
    ASSERT_EQ(params.All().size(), 5u);
    EXPECT_EQ(params.All()[0].first, "user_name");
    EXPECT_EQ(params.Get("user_name"), "AB01");
    // pwd was sent with an empty value, so Has reports it as present even though Get returns the
    // same empty string it gives for a missing name.
    EXPECT_TRUE(params.Has("pwd"));
    EXPECT_EQ(params.Get("pwd"), "");
    // Nothing is URL-decoded: the client never encodes.
    ASSERT_EQ(params.ParseForm("a=%41+b"), Result::Ok);
    EXPECT_EQ(params.Get("a"), "%41+b");
    EXPECT_FALSE(params.Has("missing"));
    EXPECT_EQ(params.Get("missing"), "");
}

TEST(RequestParamsTest, FormRejectsBrokenPieces) {
    const struct {
        const char* body;
        Result expected;
    } cases[] = {
        {"", Result::Ok},
        {"a=1&&b=2&", Result::Ok},
        {"a=1&novalue", Result::Malformed},
        {"=1", Result::Malformed},
        {"a=1&a=2", Result::DuplicateName},
    };
    // Empty pieces between ampersands are skipped. A piece without '=' or with an empty name is
    // Malformed. A repeated name gives DuplicateName instead of overwriting the first value.
    for (const auto& c : cases) {
        CRequestParams params;
        EXPECT_EQ(params.ParseForm(c.body), c.expected) << c.body;
        if (c.expected != Result::Ok) {
            EXPECT_TRUE(params.All().empty()) << c.body;
        }
    }
    std::string many;
    // Indices 0 through kMaxParams inclusive give kMaxParams + 1 pairs, one more than allowed,
    // which must yield TooManyParts.
    for (std::size_t i = 0; i <= CRequestParams::kMaxParams; ++i) {
        many += "p" + std::to_string(i) + "=1&";
    }
    CRequestParams params;
    EXPECT_EQ(params.ParseForm(many), Result::TooManyParts);
}

TEST(RequestParamsTest, MultipartReadsTheClientsExactBytes) {
    // Part headers end with LF LF and the body ends with a bare boundary line.
    const std::string body = Delim() + Part("user_name", "0A1B") + Delim() + Part("pwd", "") +
                             Delim() + Part("NOTE", "line1\r\nline2\n\nline3") + Delim() +
                             Part("DATA", std::string("\x00\xff", 2)) + Delim();
    CRequestParams params;
    ASSERT_EQ(params.ParseMultipart(body, kB), Result::Ok);
    ASSERT_EQ(params.All().size(), 4u);
    EXPECT_EQ(params.Get("user_name"), "0A1B");
    EXPECT_EQ(params.Get("pwd"), "");
    // The value holds CRLF and a blank LF LF line, yet it comes back whole, so a value ends only
    // at a full boundary line.
    EXPECT_EQ(params.Get("NOTE"), "line1\r\nline2\n\nline3");
    EXPECT_EQ(params.Get("DATA"), std::string("\x00\xff", 2));

    CRequestParams empty;
    // A body made of one boundary line is a complete request with no parameters.
    EXPECT_EQ(empty.ParseMultipart(Delim(), kB), Result::Ok);
    EXPECT_TRUE(empty.All().empty());
}

TEST(RequestParamsTest, MultipartToleratesStandardHeadersAndClosingLine) {
    // CRLF-ended headers with an extra Content-Type are accepted as well as LF LF, and so is a
    // closing boundary with two trailing dashes after the last part.
    const std::string body = Delim() +
                             "Content-Disposition: form-data; name=\"A\"\r\n"
                             "Content-Type: text/plain\r\n\r\n1" +
                             Delim() + Part("B", "2") + "\r\n--" + kB + "--\r\n";
    CRequestParams params;
    ASSERT_EQ(params.ParseMultipart(body, kB), Result::Ok);
    EXPECT_EQ(params.Get("A"), "1");
    EXPECT_EQ(params.Get("B"), "2");
}

TEST(RequestParamsTest, MultipartRefusesMalformedAndTruncatedBodies) {
    const std::string good = Delim() + Part("A", "1") + Delim() + Part("B", "22") + Delim();
    const struct {
        std::string name;
        std::string body;
        Result expected;
    } cases[] = {
        {"cut inside the last value", good.substr(0, good.size() - Delim().size() - 1),
         Result::Truncated},
        {"cut inside the last boundary line", good.substr(0, good.size() - 3), Result::Truncated},
        {"cut inside the first boundary line", Delim().substr(0, 10), Result::Truncated},
        {"empty body", "", Result::Truncated},
        {"no leading boundary", Part("A", "1") + Delim(), Result::Malformed},
        {"wrong boundary", "\r\n--other\r\n" + Part("A", "1") + "\r\n--other\r\n",
         Result::Malformed},
        {"part without header end",
         Delim() + "Content-Disposition: form-data; name=\"A\"" + Delim(), Result::Malformed},
        {"part without a name", Delim() + "Content-Disposition: form-data\n\nx" + Delim(),
         Result::Malformed},
        {"unterminated quoted name",
         Delim() + "Content-Disposition: form-data; name=\"A\n\nx" + Delim(), Result::Malformed},
        {"name sent twice", Delim() + Part("A", "1") + Delim() + Part("A", "2") + Delim(),
         Result::DuplicateName},
    };
    // Truncated, for a body that stops before a boundary line ends, is kept apart from Malformed,
    // for a wrong structure. Each failure must leave no pairs behind.
    for (const auto& c : cases) {
        CRequestParams params;
        EXPECT_EQ(params.ParseMultipart(c.body, kB), c.expected) << c.name;
        EXPECT_TRUE(params.All().empty()) << c.name;
    }
    // Every prefix of a good body is refused cleanly unless it ends on a boundary line.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        const std::string prefix = good.substr(0, cut);
        // A prefix counts as complete only when its last Delim().size() bytes are a boundary line.
        // For cut 0 the prefix is empty and shorter than Delim(), so it must not parse as Ok.
        const bool complete =
            prefix.size() >= Delim().size() &&
            prefix.compare(prefix.size() - Delim().size(), Delim().size(), Delim()) == 0;
        CRequestParams params;
        EXPECT_EQ(params.ParseMultipart(prefix, kB) == Result::Ok, complete) << cut;
    }
}

TEST(RequestParamsTest, BoundaryComesFromTheContentType) {
    EXPECT_EQ(
        CRequestParams::BoundaryFromContentType(std::string("multipart/form-data; boundary=") + kB),
        std::string(kB));
    // The parameter name matches without regard to case, and the quotes around the value are
    // removed.
    EXPECT_EQ(CRequestParams::BoundaryFromContentType("multipart/form-data; Boundary=\"abc\""),
              std::string("abc"));
    // A missing boundary, an empty one, or one of 71 characters gives a result that tests false.
    EXPECT_FALSE(CRequestParams::BoundaryFromContentType("multipart/form-data"));
    EXPECT_FALSE(CRequestParams::BoundaryFromContentType("multipart/form-data; boundary="));
    EXPECT_FALSE(CRequestParams::BoundaryFromContentType("multipart/form-data; boundary=" +
                                                         std::string(71, 'x')));
}

} // namespace
} // namespace cofferly
