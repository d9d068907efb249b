#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace cofferly {

// Results of one POST. Everything above the transport treats a negative result as "the server
// was not usable"; -2 additionally means it could not be reached or refused us outright.
inline constexpr int kHttpSuccess = 1;
inline constexpr int kHttpFailure = -1;
inline constexpr int kHttpRefused = -2;

// The quoted key every service reply carries; a reply without it is not a service reply.
inline constexpr const char* kHttpReplyMarker = "\"auth\"";

// The largest reply accepted. A whole vault with its icons arrives in one reply, so the bound
// is generous; anything beyond it is refused rather than held in memory.
inline constexpr std::size_t kHttpDefaultMaxReply = std::size_t{256} * 1024 * 1024;

// Environment variable naming an extra trusted-authority file (PEM), used by test set-ups.
inline constexpr const char* kHttpCaFileVariable = "COFFERLY_CA_FILE";

struct HttpOptions {
    // A PEM file of authorities trusted in addition to the system's own, for servers that
    // are signed by a company's private authority. Empty: the system's authorities only.
    std::string caFile;
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(20)};
    // A transfer that moves no byte for this long is abandoned.
    std::chrono::milliseconds stallTimeout{std::chrono::minutes(2)};
    // The longest a whole exchange may take, however steadily the bytes trickle in.
    std::chrono::milliseconds totalTimeout{std::chrono::minutes(30)};
    std::size_t maxReplyBytes = kHttpDefaultMaxReply;
};

// Sends one POST over a connection of its own, opened and closed by this call.
//
// url is "https://" + host + path; whatever scheme it names, the exchange always uses TLS
// (an "http://" URL keeps its port 80 but still speaks TLS on it). body is sent byte for byte;
// headers holds extra request header lines separated by CR LF. The reply body is appended to
// reply, each 1024-byte stretch of it cut at its first zero byte, and then everything before
// its first "{" is removed.
//
// Returns kHttpRefused when no connection to the server was possible or the reply contains
// "access denied" in any letter case; kHttpSuccess when the reply contains kHttpReplyMarker;
// kHttpFailure otherwise (including TLS verification failures, a server asking for a client
// certificate, time-outs and replies beyond options.maxReplyBytes, which leave reply empty).
int HttpPost(const std::string& url, const std::string& body, std::string& reply,
             const std::string& headers, const HttpOptions& options = HttpOptions());

} // namespace cofferly
