#include "core/service/CHttpConnection.h"

#include "core/service/CReplyTree.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace cofferly {

struct CHttpConnection::Handle {
    CURL* m_easy = nullptr;
    // The extra authorities its connections were verified with; a handle is only reused by a
    // call that trusts the same ones, so no connection outlives a change of trust.
    std::string m_trustKey;
};

void CHttpConnection::HandleDeleter::operator()(Handle* handle) const {
    if (handle->m_easy != nullptr) {
        curl_easy_cleanup(handle->m_easy);
    }
    delete handle;
}

namespace {

// The reply was historically read in stretches of this size, each cut at its first zero byte;
// replies are still cut the same way so a stray zero drops the same bytes as it always did.
constexpr std::size_t kReadStretch = 1024;

void PrepareCurl() {
    static std::once_flag once;
    std::call_once(once, [] { static_cast<void>(curl_global_init(CURL_GLOBAL_DEFAULT)); });
}

struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

bool AppendHeader(HeaderList& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) {
        return false;
    }
    static_cast<void>(list.release());
    list.reset(grown);
    return true;
}

// The caller's header lines (CR LF separated), plus what every request carries: no cached
// answer may be used, and curl's own defaults for Accept and Expect are not sent.
bool BuildHeaderList(const std::string& headers, HeaderList& list) {
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = headers.find("\r\n", start);
        if (end == std::string::npos) {
            end = headers.size();
        }
        if (end > start && !AppendHeader(list, headers.substr(start, end - start))) {
            return false;
        }
        start = end + 2;
    }
    for (const char* line : {"Pragma: no-cache", "Cache-Control: no-cache", "Accept:", "Expect:"}) {
        if (!AppendHeader(list, line)) {
            return false;
        }
    }
    return true;
}

// The exchange always uses TLS: an URL with another scheme keeps its host, path and the port
// that scheme implies, and is sent as https. Returns an empty text for an unusable URL.
std::string SecureUrl(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> parts(curl_url());
    if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
                      CURLUE_OK) {
        return {};
    }
    char* scheme = nullptr;
    if (curl_url_get(parts.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
        return {};
    }
    const CurlText schemeText(scheme);
    if (std::strcmp(schemeText.get(), "https") != 0) {
        char* port = nullptr;
        if (curl_url_get(parts.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) != CURLUE_OK) {
            return {};
        }
        const CurlText portText(port);
        if (curl_url_set(parts.get(), CURLUPART_SCHEME, "https", 0) != CURLUE_OK ||
            curl_url_set(parts.get(), CURLUPART_PORT, portText.get(), 0) != CURLUE_OK) {
            return {};
        }
    }
    char* full = nullptr;
    if (curl_url_get(parts.get(), CURLUPART_URL, &full, 0) != CURLUE_OK) {
        return {};
    }
    const CurlText fullText(full);
    return fullText.get();
}

std::vector<std::string> TrustedFiles(const HttpOptions& options) {
    std::vector<std::string> files;
    if (!options.caFile.empty()) {
        files.push_back(options.caFile);
    }
    const char* fromEnvironment = std::getenv(kHttpCaFileVariable);
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
        files.emplace_back(fromEnvironment);
    }
    return files;
}

std::string TrustKey(const std::vector<std::string>& files) {
    std::string key;
    for (const std::string& file : files) {
        key += file;
        key += '\n';
    }
    return key;
}

int RefuseClientCertificate(SSL*, void*) {
    // No client certificate is ever offered; a server that asks for one gets a failed
    // handshake instead of a request sent without it.
    return 0;
}

// Runs on every new TLS connection, after curl has loaded the system's authorities: the extra
// authority files are added on top of them, never in their place.
CURLcode SetUpTls(CURL*, void* sslContext, void* userData) {
    auto* context = static_cast<SSL_CTX*>(sslContext);
    const auto* files = static_cast<const std::vector<std::string>*>(userData);
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    for (const std::string& file : *files) {
        if (store == nullptr || X509_STORE_load_file(store, file.c_str()) != 1) {
            return CURLE_SSL_CACERT_BADFILE;
        }
    }
    SSL_CTX_set_cert_cb(context, RefuseClientCertificate, nullptr);
    return CURLE_OK;
}

struct TransferState {
    CURL* m_easy = nullptr;
    std::string* m_reply = nullptr;
    // Set once the reply's room was reserved from its announced length.
    bool m_sized = false;
    std::size_t m_limit = 0;
    std::size_t m_received = 0;
    bool m_cutStretch = false;
    bool m_overflow = false;
    // Set once a connection stood and the request was about to go out.
    bool m_connected = false;
};

int NoteConnected(void* userData, char*, char*, int, int) {
    static_cast<TransferState*>(userData)->m_connected = true;
    return CURL_PREREQFUNC_OK;
}

std::size_t ReceiveReply(char* data, std::size_t size, std::size_t count, void* userData) {
    auto* sink = static_cast<TransferState*>(userData);
    const std::size_t length = size * count;
    if (length > sink->m_limit - sink->m_received) {
        sink->m_overflow = true;
        return 0;
    }
    if (!sink->m_sized) {
        // One allocation for the whole reply, with the room the reply parser reads past its
        // end, so a large reply is neither copied while it grows nor before it is parsed.
        sink->m_sized = true;
        curl_off_t announced = -1;
        if (curl_easy_getinfo(sink->m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
                CURLE_OK &&
            announced > 0) {
            const std::size_t expected =
                std::min(static_cast<std::size_t>(announced), sink->m_limit);
            sink->m_reply->reserve(sink->m_reply->size() + expected + CReplyTree::kReadPadding);
        }
    }
    std::size_t position = 0;
    while (position < length) {
        const std::size_t offset = (sink->m_received + position) % kReadStretch;
        const std::size_t span = std::min(kReadStretch - offset, length - position);
        if (offset == 0) {
            sink->m_cutStretch = false;
        }
        if (!sink->m_cutStretch) {
            const char* begin = data + position;
            const void* zero = std::memchr(begin, 0, span);
            const std::size_t kept =
                zero == nullptr ? span
                                : static_cast<std::size_t>(static_cast<const char*>(zero) - begin);
            sink->m_reply->append(begin, kept);
            sink->m_cutStretch = zero != nullptr;
        }
        position += span;
    }
    sink->m_received += length;
    return length;
}

// No connection to the server could be made at all: refused, unreachable, or the connect
// attempt timed out before any connection existed. (curl's connect timers are not reliable
// after a time-out, so the transfer's own record of a standing connection decides.)
bool IsConnectFailure(CURL* easy, CURLcode code, const TransferState& state) {
    if (code == CURLE_COULDNT_CONNECT) {
        return true;
    }
    long connects = 0;
    return code == CURLE_OPERATION_TIMEDOUT && !state.m_connected &&
           curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK && connects == 0;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(),
                      [](char a, char b) { return AsciiLower(a) == b; });
}

// Whether text holds "access denied" in any mix of cases. The reply is searched where it is,
// since it may be tens of megabytes, from space to space: replies are mostly Base64 values,
// which hold none.
bool SaysAccessDenied(const std::string& text) {
    static constexpr std::string_view kAccess = "access";
    static constexpr std::string_view kDenied = "denied";
    const std::string_view view(text);
    for (std::size_t space = view.find(' '); space != std::string_view::npos;
         space = view.find(' ', space + 1)) {
        if (space >= kAccess.size() &&
            EqualsNoCase(view.substr(space - kAccess.size(), kAccess.size()), kAccess) &&
            EqualsNoCase(view.substr(space + 1, kDenied.size()), kDenied)) {
            return true;
        }
    }
    return false;
}

// The reply's own verdict on a completed exchange.
int ClassifyReply(std::string& reply) {
    const bool denied = SaysAccessDenied(reply);
    const std::size_t brace = reply.find('{');
    if (brace != std::string::npos) {
        reply.erase(0, brace);
    }
    if (denied) {
        return kHttpRefused;
    }
    if (reply.find(kHttpReplyMarker) != std::string::npos) {
        return kHttpSuccess;
    }
    return kHttpFailure;
}

long Milliseconds(std::chrono::milliseconds duration) {
    return static_cast<long>(std::clamp<std::chrono::milliseconds::rep>(
        duration.count(), 1, std::numeric_limits<long>::max()));
}

long WholeSeconds(std::chrono::milliseconds duration) {
    return static_cast<long>(
        std::max<std::chrono::milliseconds::rep>((duration.count() + 999) / 1000, 1));
}

int Exchange(CURL* easy, const std::string& url, const std::string& body, std::string& reply,
             const std::string& headers, const HttpOptions& options,
             std::vector<std::string>& trustedFiles) {
    const std::string target = SecureUrl(url);
    HeaderList headerList;
    if (target.empty() || !BuildHeaderList(headers, headerList)) {
        return kHttpFailure;
    }
    const std::size_t replyStart = reply.size();
    TransferState state;
    state.m_easy = easy;
    state.m_reply = &reply;
    state.m_limit = options.maxReplyBytes;

    curl_easy_reset(easy);
    bool ready = true;
    const auto set = [&](CURLoption option, auto value) {
        ready = ready && curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, target.c_str());
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDS, body.c_str());
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    set(CURLOPT_HTTPHEADER, headerList.get());
    set(CURLOPT_USERAGENT, "Cofferly");
    set(CURLOPT_PROXY, "");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    set(CURLOPT_SSL_CTX_FUNCTION, &SetUpTls);
    set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(&trustedFiles));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(options.connectTimeout));
    set(CURLOPT_TIMEOUT_MS, Milliseconds(options.totalTimeout));
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, WholeSeconds(options.stallTimeout));
    set(CURLOPT_MAXFILESIZE_LARGE,
        static_cast<curl_off_t>(
            std::min<std::size_t>(options.maxReplyBytes, std::numeric_limits<curl_off_t>::max())));
    set(CURLOPT_WRITEFUNCTION, &ReceiveReply);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&state));
    set(CURLOPT_PREREQFUNCTION, &NoteConnected);
    set(CURLOPT_PREREQDATA, static_cast<void*>(&state));
    if (!ready) {
        return kHttpFailure;
    }

    const CURLcode code = curl_easy_perform(easy);
    if (code != CURLE_OK) {
        // A reply cut short is no reply: it is dropped rather than judged by what arrived.
        reply.resize(replyStart);
        if (state.m_overflow || code == CURLE_FILESIZE_EXCEEDED) {
            return kHttpFailure;
        }
        return IsConnectFailure(easy, code, state) ? kHttpRefused : kHttpFailure;
    }
    return ClassifyReply(reply);
}

} // namespace

CHttpConnection::CHttpConnection() = default;

CHttpConnection::~CHttpConnection() = default;

int CHttpConnection::Post(const std::string& url, const std::string& body, std::string& reply,
                          const std::string& headers, const HttpOptions& options) {
    std::vector<std::string> trustedFiles = TrustedFiles(options);
    HandlePtr handle = Borrow(TrustKey(trustedFiles));
    if (!handle) {
        return kHttpFailure;
    }
    const int result = Exchange(handle->m_easy, url, body, reply, headers, options, trustedFiles);
    GiveBack(std::move(handle));
    return result;
}

CHttpConnection::HandlePtr CHttpConnection::Borrow(const std::string& trustKey) {
    {
        const std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_idle.rbegin(), m_idle.rend(), [&](const HandlePtr& idle) {
            return idle->m_trustKey == trustKey;
        });
        if (found != m_idle.rend()) {
            HandlePtr handle = std::move(*found);
            m_idle.erase(std::next(found).base());
            return handle;
        }
    }
    PrepareCurl();
    HandlePtr handle(new Handle);
    handle->m_easy = curl_easy_init();
    handle->m_trustKey = trustKey;
    if (handle->m_easy == nullptr) {
        return nullptr;
    }
    return handle;
}

void CHttpConnection::GiveBack(HandlePtr handle) {
    HandlePtr surplus;
    {
        const std::lock_guard lock(m_mutex);
        // The oldest handle makes room, so the pool follows the trust now in use.
        if (m_idle.size() >= kMaxIdleHandles) {
            surplus = std::move(m_idle.front());
            m_idle.erase(m_idle.begin());
        }
        m_idle.push_back(std::move(handle));
    }
}

} // namespace cofferly
