#include "core/service/CTestTlsServer.h"

#include <chrono>

namespace cofferly::test {

CTestTlsServer::CTestTlsServer(const TestCertificate& identity)
    : m_server(
          std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get())) {
    Install();
}

CTestTlsServer::CTestTlsServer(const std::function<bool(SSL_CTX&)>& setUp)
    : m_server(std::make_unique<httplib::SSLServer>(setUp)) {
    Install();
}

CTestTlsServer::~CTestTlsServer() {
    // stop comes first because it makes listen_after_bind return; without it the join below would
    // block forever.
    m_server->stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CTestTlsServer::Install() {
    m_responder = [](const ReceivedRequest&, httplib::Response& response) {
        response.set_content("{\"auth\":\"1\"}", "application/json");
    };
    // Idle kept-alive connections hold a worker; a short timeout keeps shutdown quick.
    m_server->set_keep_alive_timeout(2);
    m_server->set_read_timeout(5);
    m_server->Post(".*", [this](const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader& reader) {
        ReceivedRequest received;
        received.method = request.method;
        received.path = request.path;
        received.headers = request.headers;
        received.remotePort = request.remote_port;
        reader([&](const char* data, std::size_t length) {
            received.body.append(data, length);
            return true;
        });
        // The responder is copied under the lock but called outside it, so a slow responder blocks
        // neither other handlers nor SetResponder and Requests. The request is recorded before any
        // answer is built.
        Responder responder;
        {
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(received);
            responder = m_responder;
        }
        responder(received, response);
    });
}

bool CTestTlsServer::Start() {
    if (!m_server->is_valid()) {
        return false;
    }
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        return false;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls in 5 ms steps for up to five seconds. On timeout the thread stays joinable, and the
    // destructor joins it.
    while (!m_server->is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string CTestTlsServer::Url(const std::string& path) const {
    return "https://" + Host() + path;
}

std::string CTestTlsServer::Host() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

void CTestTlsServer::SetResponder(Responder responder) {
    const std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

std::vector<ReceivedRequest> CTestTlsServer::Requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

} // namespace cofferly::test
