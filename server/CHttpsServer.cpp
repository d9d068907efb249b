#include "server/CHttpsServer.h"

#include <httplib.h>

#include <chrono>
#include <string_view>
#include <thread>

namespace cofferly {

namespace {

constexpr const char* kRawContentTypeHeader = "X-Cofferly-Content-Type";
constexpr const char* kReplyContentType = "application/json";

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
    m_server = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    if (!m_server->is_valid()) {
        error = "cannot load the certificate " + certFile + " or the key " + keyFile;
        m_server.reset();
        return false;
    }
    m_server->set_payload_max_length(kMaxRequestBytes);
    // Replies go out as a header record and a body record; without this the body waits for
    // the client's delayed acknowledgement, about 40 ms on every request.
    m_server->set_tcp_nodelay(true);
    m_server->set_read_timeout(std::chrono::seconds(30));
    m_server->set_write_timeout(std::chrono::seconds(30));

    // The client's multipart body has no closing boundary and LF-only part
    // headers, which the library's own multipart reader rejects before any
    // handler runs. Renaming the content type makes the library hand the body
    // over untouched; the service parses it with its own reader.
    m_server->set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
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
    m_server->Post(R"(/teams/webservice/([A-Za-z]+\.php))", [this](const httplib::Request& request,
                                                                   httplib::Response& response) {
        const CVaultService::Reply reply =
            m_service.Handle(request.matches[1].str(),
                             request.get_header_value(kRawContentTypeHeader), request.body,
                             request.remote_addr);
        response.status = reply.httpStatus;
        response.set_content(reply.body, kReplyContentType);
    });
    if (m_log) {
        m_server->set_logger(
            [this](const httplib::Request& request, const httplib::Response& response) {
                m_log(RequestLogLine(request.remote_addr, request.method, request.path,
                                     response.status, request.body.size(), response.body));
            });
    }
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
