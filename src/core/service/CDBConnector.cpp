/*
 * Owns the HTTP path to the service. Each request takes a copy of the settings and encrypts the
 * credentials. It puts them either in front of the request's parameters as form text or into
 * multipart parts. It then posts through an injected transport or the built-in connection, and
 * wipes the credentials and body. One mutex guards the settings, current user, lazily built
 * encrypter, reader and writer, transport and error handler. Callbacks are copied out under it and
 * called after it is released. A separate global mutex guards the process-wide connector.
 */
#include "core/service/CDBConnector.h"

#include "core/crypto/CDBEncrypter.h"
#include "core/crypto/SecureWipe.h"
#include "core/crypto/ServiceCredentials.h"
#include "core/service/CDBReader.h"
#include "core/service/CDBWriter.h"
#include "core/service/ServiceEndpoints.h"

namespace cofferly {

namespace {

std::mutex g_instanceMutex;
std::shared_ptr<CDBConnector> g_instance;

// Returns fresh encrypted copies of the three secrets. The caller wipes them with WipeCredentials
// once the request is sent.
EncryptedCredentials CredentialsOf(const ConnectionSettings& settings) {
    return EncryptCredentials(settings.selfHostedHostName, settings.userName, settings.password,
                              settings.masterPassword);
}

void WipeCredentials(EncryptedCredentials& credentials) {
    SecureWipe(credentials.userName);
    SecureWipe(credentials.password);
    SecureWipe(credentials.masterPassword);
}

// Writes CR LF, two dashes, the boundary and CR LF. The same line opens the body and ends each
// part.
void AppendBoundaryLine(std::string& body) {
    body += "\r\n--";
    body += kMultipartBoundary;
    body += "\r\n";
}

// The part headers end with LF LF and the body with a plain boundary line, never a closing
// "--" line: the byte form the server has always accepted.
void AppendPart(std::string& body, const std::string& name, const std::string& value) {
    body += "Content-Disposition: form-data; name=\"";
    body += name;
    body += "\"\n\n";
    body += value;
    AppendBoundaryLine(body);
}

// The status word of a sign-in reply. The server writes it as a number or as a quoted digit,
// so it is read as the document's "auth" value, not as a character at a fixed position.
int SignInStatus(const std::string& reply) {
    CReplyTree tree;
    int word = 0;
    try {
        tree.Parse(reply);
        word = tree.GetInt("auth");
    } catch (const TreeError&) {
        return kStatusServiceError;
    }
    // A reply that fails to parse or lacks a readable "auth" already gave the service error. For
    // example, a word of 2 maps to wrong user or password, and an unlisted word such as 7 also
    // gives the service error.
    switch (word) {
    case 1:
        return kStatusSuccess;
    case 0:
        return kStatusWrongCompanyKey;
    case 2:
        return kStatusWrongUserOrPassword;
    case 3:
        return kStatusAccountDisabled;
    case 4:
        return kStatusBlankCredentials;
    default:
        return kStatusServiceError;
    }
}

} // namespace

CDBConnector::CDBConnector() = default;

CDBConnector::~CDBConnector() = default;

std::shared_ptr<CDBConnector> CDBConnector::Instance() {
    const std::lock_guard lock(g_instanceMutex);
    if (!g_instance) {
        // Created on the first call if no connector was set. SetInstance may replace it, and
        // holders of the old pointer keep that one alive.
        g_instance = std::make_shared<CDBConnector>();
    }
    return g_instance;
}

void CDBConnector::SetInstance(std::shared_ptr<CDBConnector> connector) {
    const std::lock_guard lock(g_instanceMutex);
    g_instance = std::move(connector);
}

CUserItem* CDBConnector::GetCurrentUser() const {
    const std::lock_guard lock(m_mutex);
    return m_currentUser;
}

void CDBConnector::SetCurrentUser(CUserItem* user) {
    const std::lock_guard lock(m_mutex);
    m_currentUser = user;
}

std::shared_ptr<CDBEncrypter> CDBConnector::GetEncrypter() {
    const std::lock_guard lock(m_mutex);
    if (!m_encrypter) {
        m_encrypter = std::make_shared<CDBEncrypter>();
    }
    return m_encrypter;
}

std::shared_ptr<CDBReader> CDBConnector::GetReader() {
    const std::lock_guard lock(m_mutex);
    if (!m_reader) {
        m_reader = std::make_shared<CDBReader>(*this);
    }
    return m_reader;
}

std::shared_ptr<CDBWriter> CDBConnector::GetWriter() {
    const std::lock_guard lock(m_mutex);
    if (!m_writer) {
        m_writer = std::make_shared<CDBWriter>(*this);
    }
    return m_writer;
}

ConnectionSettings CDBConnector::GetSettings() const {
    const std::lock_guard lock(m_mutex);
    return m_settings;
}

void CDBConnector::SetSettings(ConnectionSettings settings) {
    const std::lock_guard lock(m_mutex);
    m_settings = std::move(settings);
}

std::string CDBConnector::ServiceUrl(const ConnectionSettings& settings,
                                     std::string_view endpoint) {
    std::string url(kServiceScheme);
    url += settings.EffectiveHost();
    url += kServicePath;
    url += endpoint;
    return url;
}

int CDBConnector::Post(const ConnectionSettings& settings, std::string_view endpoint,
                       const std::string& body, std::string& reply, const std::string& headers) {
    HttpOptions options;
    options.caFile = settings.caFile;
    HttpTransport transport;
    {
        const std::lock_guard lock(m_mutex);
        // Copied under the lock and called without it, so a slow post never holds the mutex and
        // SetTransport can run meanwhile.
        transport = m_transport;
    }
    const std::string url = ServiceUrl(settings, endpoint);
    if (transport) {
        return transport(url, body, reply, headers, options);
    }
    return m_connection.Post(url, body, reply, headers, options);
}

int CDBConnector::RequestText(std::string_view endpoint, const std::string& parameters,
                              std::string& reply) {
    // One snapshot of the settings, so the credentials and the URL host agree even if SetSettings
    // runs during the request.
    const ConnectionSettings settings = GetSettings();
    EncryptedCredentials credentials = CredentialsOf(settings);
    std::string body = CredentialsText(credentials) + parameters;
    const int result = Post(settings, endpoint, body, reply, std::string(kFormContentTypeHeader));
    // The encrypted credentials and the body holding them are wiped once the post returns. The
    // reply is kept.
    WipeCredentials(credentials);
    SecureWipe(body);
    return result;
}

int CDBConnector::RequestJson(std::string_view endpoint, const std::string& parameters,
                              CReplyTree& tree) {
    std::string reply;
    const int result = RequestText(endpoint, parameters, reply);
    // Parse runs whatever the transport result, so any parse error reaches the caller as the tree
    // raises it.
    tree.Parse(reply);
    return result;
}

int CDBConnector::RequestMultipart(std::string_view endpoint, const ParameterPairs& parameters,
                                   CReplyTree& tree) {
    const ConnectionSettings settings = GetSettings();
    EncryptedCredentials credentials = CredentialsOf(settings);
    std::string body;
    AppendBoundaryLine(body);
    AppendPart(body, "user_name", credentials.userName);
    AppendPart(body, "pwd", credentials.password);
    AppendPart(body, "masterpwd", credentials.masterPassword);
    for (const auto& [name, value] : parameters) {
        AppendPart(body, name, value);
    }
    std::string headers = "Content-Type:multipart/form-data; boundary=";
    headers += kMultipartBoundary;
    // Content-Length is the size of the finished body, so the header is built only after every
    // part is appended.
    headers += "\r\nContent-Length:" + std::to_string(body.size()) + "\r\n";

    std::string reply;
    const int result = Post(settings, endpoint, body, reply, headers);
    WipeCredentials(credentials);
    SecureWipe(body);
    tree.Parse(reply);
    return result;
}

int CDBConnector::LoginAuth() {
    std::string reply;
    const int result = RequestText(endpoint::kLoginAuth, std::string(), reply);
    // A negative transport result maps to server not reachable before the reply is looked at.
    if (result < 0) {
        return kStatusServerNotReachable;
    }
    // A reply without a colon is not read as a document, and the transport result is returned
    // unchanged.
    if (reply.find(':') == std::string::npos) {
        return result;
    }
    return SignInStatus(reply);
}

void CDBConnector::SetServiceErrorHandler(ServiceErrorHandler handler) {
    const std::lock_guard lock(m_mutex);
    m_errorHandler = std::move(handler);
}

void CDBConnector::NotifyServiceError(int code) {
    ServiceErrorHandler handler;
    {
        const std::lock_guard lock(m_mutex);
        // Copied under the lock and called after it is released, so the handler can block or call
        // back into the connector without deadlock.
        handler = m_errorHandler;
    }
    if (handler) {
        // Only the low 16 bits are passed. 4444 fits and arrives unchanged.
        handler(static_cast<std::uint16_t>(code & 0xFFFF));
    }
}

void CDBConnector::SetTransport(HttpTransport transport) {
    const std::lock_guard lock(m_mutex);
    m_transport = std::move(transport);
}

} // namespace cofferly
