#include "server/CHttpsServer.h"

#include "server/CWorkerPool.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <charconv>
#include <chrono>
#include <string_view>
#include <thread>

namespace cofferly {

namespace {

constexpr const char* kRawContentTypeHeader = "X-Cofferly-Content-Type";
constexpr const char* kReplyContentType = "application/json";

// TLS 1.2 suites with forward secrecy and authenticated encryption only; TLS 1.3 has nothing
// else.
constexpr const char* kTls12Ciphers = "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                      "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                      "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

bool RestrictTls(SSL_CTX* context) {
    if (context == nullptr || SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_cipher_list(context, kTls12Ciphers) != 1) {
        return false;
    }
    SSL_CTX_set_options(context, SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_RENEGOTIATION);
    return true;
}

// The key must not be readable by every user of the machine; a group (such as ssl-cert) may
// share it.
bool KeyFileIsPrivate(const std::string& keyFile, std::string& error) {
    struct stat status {};
    if (stat(keyFile.c_str(), &status) != 0) {
        error = "cannot read the key " + keyFile;
        return false;
    }
    if ((status.st_mode & (S_IROTH | S_IWOTH)) != 0) {
        error = "the key " + keyFile +
                " can be read by every user of this machine; make it private (chmod 600)";
        return false;
    }
    return true;
}

// The status a request is refused with before its body is read, or 0 when it may be read. The
// library would otherwise wait for a claimed body of any size (discarding it when too large),
// and read a chunked or unmeasured one without limit.
int EarlyRefusal(const httplib::Request& request) {
    if (request.has_header("Transfer-Encoding")) {
        return 411;
    }
    if (!request.has_header("Content-Length")) {
        const bool carriesBody =
            request.method != "GET" && request.method != "HEAD" && request.method != "OPTIONS";
        return carriesBody ? 411 : 0;
    }
    const std::string claimed = request.get_header_value("Content-Length");
    unsigned long long length = 0;
    const auto [end, failure] =
        std::from_chars(claimed.data(), claimed.data() + claimed.size(), length);
    if (failure != std::errc() || end != claimed.data() + claimed.size()) {
        return 400;
    }
    return length > CHttpsServer::kMaxRequestBytes ? 413 : 0;
}

void MarkClosing(const httplib::Request& request) {
    auto& mutableRequest = const_cast<httplib::Request&>(request);
    mutableRequest.headers.erase("Connection");
    mutableRequest.headers.emplace("Connection", "close");
}

// After a refusal the client may still be sending the body. Closing on unread bytes resets the
// connection, which can destroy the refusal before the client reads it, so what arrives is read
// and dropped for a short, bounded while first. Shutting the socket down then ends the
// connection, since the library would otherwise take the rest of the body for new requests.
void DrainAndClose(SSL* ssl) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kTotal = std::chrono::seconds(3);
    constexpr int kQuietMilliseconds = 500;
    constexpr std::size_t kMaxDrainBytes = 2 * CHttpsServer::kMaxRequestBytes;
    const int socket = SSL_get_fd(ssl);
    const auto deadline = Clock::now() + kTotal;
    std::size_t drained = 0;
    char buffer[16384];
    while (drained < kMaxDrainBytes && Clock::now() < deadline) {
        if (SSL_pending(ssl) == 0) {
            pollfd ready{socket, POLLIN, 0};
            if (poll(&ready, 1, kQuietMilliseconds) <= 0) {
                break;
            }
        }
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        drained += static_cast<std::size_t>(got);
    }
    shutdown(socket, SHUT_RDWR);
}

} // namespace

CHttpsServer::CHttpsServer(CVaultService& service) : m_service(service) {}

std::string CHttpsServer::RequestLogLine(const std::string& peer, const std::string& method,
                                         const std::string& path, int status,
                                         std::size_t requestBytes, const std::string& replyBody) {
    // Every reply starts {"auth":"N"; anything else is logged as "-".
    std::string auth = "-";
    static constexpr std::string_view kAuthStart = "{\"auth\":\"";
    if (replyBody.starts_with(kAuthStart)) {
        const std::size_t end = replyBody.find('"', kAuthStart.size());
        if (end != std::string::npos && end - kAuthStart.size() <= 4)
            auth = replyBody.substr(kAuthStart.size(), end - kAuthStart.size());
    }
    // The path is the client's text: keep it printable and short so a line stays one line.
    std::string shownPath;
    for (const char c : path.substr(0, 120))
        shownPath += (c >= 0x21 && c <= 0x7E) ? c : '?';
    return peer + " " + method + " " + shownPath + " " + std::to_string(status) + " auth=" + auth +
           " in=" + std::to_string(requestBytes) + " out=" + std::to_string(replyBody.size());
}

CHttpsServer::~CHttpsServer() {
    Stop();
}

bool CHttpsServer::Bind(const std::string& certFile, const std::string& keyFile,
                        const std::string& address, int port, std::string& error) {
    if (!KeyFileIsPrivate(keyFile, error)) {
        return false;
    }
    m_server = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    if (!m_server->is_valid()) {
        error = "cannot load the certificate " + certFile + " or the key " + keyFile;
        m_server.reset();
        return false;
    }
    if (!RestrictTls(m_server->ssl_context())) {
        error = "cannot restrict TLS to forward-secret AEAD suites";
        m_server.reset();
        return false;
    }
    m_server->new_task_queue = [] { return new CWorkerPool(kMaxWorkers); };
    m_server->set_payload_max_length(kMaxRequestBytes);
    // Replies go out as a header record and a body record; without this the body waits for
    // the client's delayed acknowledgement, about 40 ms on every request.
    m_server->set_tcp_nodelay(true);
    // Also bounds the TLS handshake, so a connection that sends nothing is dropped after this.
    m_server->set_read_timeout(std::chrono::seconds(kReadTimeoutSeconds));
    m_server->set_write_timeout(std::chrono::seconds(30));
    m_server->set_keep_alive_max_count(kMaxRequestsPerConnection);

    m_server->set_expect_100_continue_handler(
        [](const httplib::Request& request, httplib::Response& response) {
            const int refusal = EarlyRefusal(request);
            if (refusal == 0) {
                return 100;
            }
            MarkClosing(request);
            response.status = refusal;
            return refusal;
        });
    // The client's multipart body has no closing boundary and LF-only part
    // headers, which the library's own multipart reader rejects before any
    // handler runs. Renaming the content type makes the library hand the body
    // over untouched; the service parses it with its own reader.
    m_server->set_pre_routing_handler(
        [](const httplib::Request& request, httplib::Response& response) {
            const int refusal = EarlyRefusal(request);
            if (refusal != 0) {
                MarkClosing(request);
                response.status = refusal;
                return httplib::Server::HandlerResponse::Handled;
            }
            auto& mutableRequest = const_cast<httplib::Request&>(request);
            const auto header = mutableRequest.headers.find("Content-Type");
            if (header != mutableRequest.headers.end()) {
                const std::string original = header->second;
                mutableRequest.headers.erase(header);
                mutableRequest.headers.emplace(kRawContentTypeHeader, original);
                mutableRequest.headers.emplace("Content-Type", "application/octet-stream");
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    m_server->Post(R"(/teams/webservice/([A-Za-z]+\.php))",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       CVaultService::Reply reply =
                           m_service.Handle(request.matches[1].str(),
                                            request.get_header_value(kRawContentTypeHeader),
                                            request.body, request.remote_addr);
                       response.status = reply.httpStatus;
                       // Moved rather than copied: a records reply is tens of megabytes.
                       response.body = std::move(reply.body);
                       response.set_header("Content-Type", kReplyContentType);
                   });
    // The logger runs once the reply is written, the one moment to end a refused connection.
    m_server->set_logger(
        [this](const httplib::Request& request, const httplib::Response& response) {
            if (m_log) {
                m_log(RequestLogLine(request.remote_addr, request.method, request.path,
                                     response.status, request.body.size(), response.body));
            }
            if (request.ssl != nullptr && request.body.empty() && EarlyRefusal(request) != 0) {
                DrainAndClose(const_cast<SSL*>(request.ssl));
            }
        });
    m_server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        response.set_content("{\"auth\":\"6\"}", kReplyContentType);
    });

    m_port = port == 0 ? m_server->bind_to_any_port(address)
                       : (m_server->bind_to_port(address, port) ? port : -1);
    if (m_port <= 0) {
        error = "cannot listen on " + address + ":" + std::to_string(port);
        m_server.reset();
        m_port = 0;
        return false;
    }
    return true;
}

bool CHttpsServer::Run() {
    return m_server != nullptr && m_server->listen_after_bind();
}

void CHttpsServer::Stop() {
    if (m_server != nullptr) {
        m_server->stop();
    }
}

bool CHttpsServer::WaitUntilRunning(int milliseconds) const {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (m_server != nullptr && !m_server->is_running()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return m_server != nullptr;
}

} // namespace cofferly
