#pragma once

#include "core/service/TestCertificates.h"

#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cofferly::test {

// What the server saw of one request, body byte for byte.
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;
    int remotePort = 0;
};

// A TLS server on 127.0.0.1 with an ephemeral port, answering every POST through a responder
// (by default with {"auth":"1"}) and recording what it received.
class CTestTlsServer {
public:
    using Responder = std::function<void(const ReceivedRequest&, httplib::Response&)>;

    explicit CTestTlsServer(const TestCertificate& identity);
    // For servers that need their own TLS set-up (asking for client certificates).
    explicit CTestTlsServer(const std::function<bool(SSL_CTX&)>& setUp);
    ~CTestTlsServer();
    CTestTlsServer(const CTestTlsServer&) = delete;
    CTestTlsServer& operator=(const CTestTlsServer&) = delete;

    // Binds and starts serving; false if the server is not accepting within five seconds.
    bool Start();
    int Port() const { return m_port; }
    // "https://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path) const;
    // "127.0.0.1:<port>", a host name for the connection settings.
    std::string Host() const;

    void SetResponder(Responder responder);
    std::vector<ReceivedRequest> Requests() const;

private:
    void Install();

    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = -1;
    mutable std::mutex m_mutex;
    Responder m_responder;
    std::vector<ReceivedRequest> m_requests;
};

} // namespace cofferly::test
