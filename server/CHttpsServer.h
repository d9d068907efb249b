#pragma once

#include "server/CVaultService.h"

#include <functional>
#include <memory>
#include <string>

namespace httplib {
class SSLServer;
}

namespace cofferly {

// HTTPS front of the vault service: POST "/teams/webservice/<name>.php".
class CHttpsServer {
public:
    // Requests claiming a larger body are refused with 413 before any of it is read; a body
    // sent without a length (chunked or until the connection closes) is refused with 411.
    static constexpr std::size_t kMaxRequestBytes = 8 * 1024 * 1024;
    // Connections served at once; beyond this, new connections wait for a free worker.
    static constexpr std::size_t kMaxWorkers = 128;
    // How long a connection may stay silent in the TLS handshake or in a request.
    static constexpr int kReadTimeoutSeconds = 10;
    // Requests on one kept connection before it is closed; a client pays for one TLS
    // handshake per this many requests.
    static constexpr std::size_t kMaxRequestsPerConnection = 1000;

    explicit CHttpsServer(CVaultService& service);
    ~CHttpsServer();
    CHttpsServer(const CHttpsServer&) = delete;
    CHttpsServer& operator=(const CHttpsServer&) = delete;

    // Loads the certificate and key and binds; port 0 picks a free port. Refuses a key file
    // that every user of the machine may read. TLS is limited to 1.2 with forward-secret AEAD
    // suites, and 1.3.
    bool Bind(const std::string& certFile, const std::string& keyFile, const std::string& address,
              int port, std::string& error);
    int Port() const { return m_port; }
    // Serves until Stop(); returns false when the server could not run.
    bool Run();
    void Stop();
    // Receives one line per request: peer, endpoint, HTTP status, the reply's "auth" value and
    // the sizes. Bodies are never logged, since every request carries the credentials.
    // Set before Bind().
    void SetRequestLog(std::function<void(const std::string&)> log) { m_log = std::move(log); }
    // One request's log line, as SetRequestLog receives it.
    static std::string RequestLogLine(const std::string& peer, const std::string& method,
                                      const std::string& path, int status, std::size_t requestBytes,
                                      const std::string& replyBody);
    // Blocks until Run() is serving, at most the given milliseconds.
    bool WaitUntilRunning(int milliseconds) const;

private:
    CVaultService& m_service;
    std::unique_ptr<httplib::SSLServer> m_server;
    int m_port = 0;
    std::function<void(const std::string&)> m_log;
};

} // namespace cofferly
