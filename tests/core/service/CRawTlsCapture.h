#pragma once

#include "core/service/TestCertificates.h"

#include <openssl/ssl.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cofferly::test {

// A bare TLS server on 127.0.0.1 that records each request exactly as it arrived on the wire
// (request line, headers and body) and answers it with a fixed JSON text, one request per
// connection. For checking bytes a full HTTP server would parse away, as with multipart bodies.
class CRawTlsCapture {
public:
    CRawTlsCapture(const TestCertificate& identity, std::string reply);
    ~CRawTlsCapture();
    CRawTlsCapture(const CRawTlsCapture&) = delete;
    CRawTlsCapture& operator=(const CRawTlsCapture&) = delete;

    // Starts serving up to `connections` connections; false if it cannot listen.
    bool Start(std::size_t connections);
    std::string Host() const;
    std::vector<std::string> Requests() const;

private:
    struct ContextDeleter {
        void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
    };

    void Serve(std::size_t connections);
    void ServeOne(int client);

    std::unique_ptr<SSL_CTX, ContextDeleter> m_context;
    std::string m_reply;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

} // namespace cofferly::test
