#pragma once

#include "core/service/CHttpConnection.h"
#include "core/service/CReplyTree.h"
#include "core/service/ConnectionSettings.h"
#include "core/service/HttpPost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cofferly {

class CDBEncrypter;
class CDBReader;
class CDBWriter;
class CUserItem;

// Named values of a multipart request, sent in list order.
using ParameterPairs = std::vector<std::pair<std::string, std::string>>;

// Receives service error codes (4444 and the like) for the main window. Called synchronously on
// the requesting thread, which waits until the window has dealt with the notice.
using ServiceErrorHandler = std::function<void(std::uint16_t code)>;

// Where the connector's posts go: HttpPost's contract. Replaceable so that tests can answer
// requests without a server.
using HttpTransport =
    std::function<int(const std::string& url, const std::string& body, std::string& reply,
                      const std::string& headers, const HttpOptions& options)>;

// The one connection to the vault server: holds the connection settings, issues the requests
// with the user's credentials in front, and owns the vault reader and writer and the shared
// encrypter. Requests may come from any thread; each works on its own copy of the settings and
// its own credential cipher.
class CDBConnector {
public:
    CDBConnector();
    virtual ~CDBConnector();
    CDBConnector(const CDBConnector&) = delete;
    CDBConnector& operator=(const CDBConnector&) = delete;

    // The process-wide connector, created on first use and kept until exit.
    static std::shared_ptr<CDBConnector> Instance();
    // Makes another connector the process-wide one (tests); null lets the next Instance() call
    // create a fresh one.
    static void SetInstance(std::shared_ptr<CDBConnector> connector);

    // The signed-in user on whose behalf requests are made; null until start-up sets it.
    CUserItem* GetCurrentUser() const;
    void SetCurrentUser(CUserItem* user);

    // The shared vault-value cipher, created un-keyed on first request.
    std::shared_ptr<CDBEncrypter> GetEncrypter();
    // The vault reader and writer working through this connector, each created on first
    // request; their encryption flag is set by whoever loads the vault.
    std::shared_ptr<CDBReader> GetReader();
    std::shared_ptr<CDBWriter> GetWriter();

    ConnectionSettings GetSettings() const;
    void SetSettings(ConnectionSettings settings);

    // Form request; reply receives the raw reply text. Returns the transport result
    // (kHttpSuccess, kHttpFailure or kHttpRefused).
    int RequestText(std::string_view endpoint, const std::string& parameters, std::string& reply);
    // Form request whose reply is parsed into tree, whatever the transport result; an empty or
    // non-JSON reply raises TreeError. parameters is fully formed, starting with "&".
    int RequestJson(std::string_view endpoint, const std::string& parameters, CReplyTree& tree);
    // Multipart request, otherwise as RequestJson.
    int RequestMultipart(std::string_view endpoint, const ParameterPairs& parameters,
                         CReplyTree& tree);

    // Asks the server whether the settings' credentials are valid; returns a client status code.
    int LoginAuth();

    // With no handler (before the main window exists) notices are dropped.
    void SetServiceErrorHandler(ServiceErrorHandler handler);
    void NotifyServiceError(int code);

    // Null restores the network.
    void SetTransport(HttpTransport transport);

    // "https://" + the settings' effective host + the service path + endpoint.
    static std::string ServiceUrl(const ConnectionSettings& settings, std::string_view endpoint);

private:
    int Post(const ConnectionSettings& settings, std::string_view endpoint, const std::string& body,
             std::string& reply, const std::string& headers);

    // Guards every member below; requests hold it only to copy what they need.
    mutable std::mutex m_mutex;

    // The reader and writer hold a reference to this connector, so they die with it.
    std::shared_ptr<CDBWriter> m_writer;
    std::shared_ptr<CDBReader> m_reader;
    CUserItem* m_currentUser = nullptr;
    std::shared_ptr<CDBEncrypter> m_encrypter;
    ConnectionSettings m_settings;

    ServiceErrorHandler m_errorHandler;
    HttpTransport m_transport;
    // Keeps connections to the server open between requests.
    CHttpConnection m_connection;
};

} // namespace cofferly
