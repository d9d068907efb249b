/*
 * Runs a loopback TLS server for tests. The constructor loads the test certificate and key into a
 * server context, and Start binds an ephemeral port and runs Serve on its own thread. Serve
 * accepts connections one after another and hands each to ServeOne, which reads until the head
 * plus its Content-Length bytes have arrived. ServeOne then stores the raw text under the mutex
 * and writes the fixed reply with Connection: close. Requests can be read from the test thread
 * while serving runs; the destructor sets the stop flag and shuts the listener before joining.
 */
#include "core/service/CRawTlsCapture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace cofferly::test {

namespace {

// Caps the bytes kept per request, even when Content-Length asks for more; kWaitMilliseconds
// bounds both the wait for a connection and each read.
constexpr std::size_t kMaxRequest = 16 * 1024 * 1024;
constexpr int kWaitMilliseconds = 5000;

// The Content-Length of a request head, or 0 when it has none.
std::size_t ContentLength(const std::string& head) {
    // A lower-cased copy lets the header name match in any case; the leading CRLF in the search
    // skips the request line.
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) {
        return 0;
    }
    // 17 is the length of "\r\ncontent-length:"; strtoul skips the spaces after the colon and
    // gives 0 for a value that is not a number.
    return std::strtoul(lower.c_str() + at + 17, nullptr, 10);
}

} // namespace

CRawTlsCapture::CRawTlsCapture(const TestCertificate& identity, std::string reply)
    : m_context(SSL_CTX_new(TLS_server_method())), m_reply(std::move(reply)) {
    // If the context could not be made, Start later returns false instead of serving.
    if (m_context) {
        SSL_CTX_use_certificate(m_context.get(), identity.certificate.get());
        SSL_CTX_use_PrivateKey(m_context.get(), identity.key.get());
    }
}

CRawTlsCapture::~CRawTlsCapture() {
    m_stopping = true;
    // Shutting the listener ends the serving thread's wait before join; the close comes after join
    // so the thread never uses a closed descriptor.
    if (m_listener >= 0) {
        ::shutdown(m_listener, SHUT_RDWR);
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

bool CRawTlsCapture::Start(std::size_t connections) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port lets the system choose a free one, which getsockname reads back into
    // address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (!m_context || m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener, 8) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return false;
    }
    m_port = ntohs(address.sin_port);
    // The thread starts only after m_port is set, so Host is valid once Start returns true.
    m_thread = std::thread([this, connections] { Serve(connections); });
    return true;
}

std::string CRawTlsCapture::Host() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::vector<std::string> CRawTlsCapture::Requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

void CRawTlsCapture::Serve(std::size_t connections) {
    for (std::size_t served = 0; served < connections && !m_stopping; ++served) {
        pollfd waiting{m_listener, POLLIN, 0};
        // Serving ends after `connections` clients, on stop, or when no client connects within 5
        // seconds.
        if (::poll(&waiting, 1, kWaitMilliseconds) <= 0 || m_stopping) {
            return;
        }
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        // The receive timeout keeps a silent client from holding SSL_read longer than 5 seconds.
        timeval timeout{kWaitMilliseconds / 1000, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        ServeOne(client);
        ::close(client);
    }
}

void CRawTlsCapture::ServeOne(int client) {
    SSL* ssl = SSL_new(m_context.get());
    if (ssl == nullptr) {
        return;
    }
    SSL_set_fd(ssl, client);
    if (SSL_accept(ssl) == 1) {
        std::string request;
        char buffer[16384];
        // Until the head is complete the only bound is the cap. Example: a head ending at offset
        // 100 with Content-Length 20 gives wanted = 100 + 4 + 20 = 124.
        std::size_t wanted = kMaxRequest;
        while (request.size() < wanted) {
            const int got = SSL_read(ssl, buffer, sizeof(buffer));
            // A closed connection, a timeout or an error stops reading, and the partial request is
            // still stored.
            if (got <= 0) {
                break;
            }
            request.append(buffer, static_cast<std::size_t>(got));
            const std::size_t headEnd = request.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                wanted =
                    std::min(kMaxRequest, headEnd + 4 + ContentLength(request.substr(0, headEnd)));
            }
        }
        {
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        // Every connection gets the same reply text, and its Content-Length is computed from that
        // text.
        const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                     "Content-Length: " +
                                     std::to_string(m_reply.size()) +
                                     "\r\nConnection: close\r\n\r\n" + m_reply;
        SSL_write(ssl, response.data(), static_cast<int>(response.size()));
        SSL_shutdown(ssl);
    }
    // Freed whether or not the handshake succeeded.
    SSL_free(ssl);
}

} // namespace cofferly::test
