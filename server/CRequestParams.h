#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cofferly {

// The named values of one service request, in the order the client sent them.
// Clients post either a form ("user_name=..&pwd=..") whose values are never
// URL-encoded, or the client's own multipart shape: every part is introduced by
// CR LF "--" boundary CR LF, part headers end with LF LF, and the body ends with
// one more such boundary line instead of a closing "--" boundary "--".
class CRequestParams {
public:
    enum class ParseResult { Ok, Malformed, Truncated, TooManyParts, DuplicateName };

    static constexpr std::size_t kMaxParams = 128;

    ParseResult ParseForm(std::string_view body);
    ParseResult ParseMultipart(std::string_view body, std::string_view boundary);

    // The boundary named by a multipart Content-Type header value, or nothing
    // when the header has none or an unusable one.
    static std::optional<std::string> BoundaryFromContentType(std::string_view contentType);

    bool Has(std::string_view name) const;
    // The value of name, or an empty text when it was not sent.
    const std::string& Get(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& All() const { return m_params; }

private:
    ParseResult Add(std::string_view name, std::string_view value);

    std::vector<std::pair<std::string, std::string>> m_params;
};

const char* ParseResultText(CRequestParams::ParseResult result);

} // namespace cofferly
