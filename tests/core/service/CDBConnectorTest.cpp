/*
 * Checks CDBConnector, which sends form, JSON and multipart POST requests to service endpoints
 * with encrypted credentials first, and maps the reply's auth value to a sign-in status. Most
 * tests replace the HTTP transport with RecordingTransport, which keeps the last URL, body and
 * headers and returns a set result and reply. The server tests run the connector against a local
 * TLS server whose certificate is signed by a test authority, and they compare the exact bytes
 * that arrive. Also covered are service-error notices and swapping the process-wide instance.
 */
#include "core/service/CDBConnector.h"

#include "core/crypto/CDBEncrypter.h"
#include "core/crypto/ServiceCredentials.h"
#include "core/service/CRawTlsCapture.h"
#include "core/service/CTestTlsServer.h"
#include "core/service/ServiceEndpoints.h"
#include "core/service/TestCertificates.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cofferly {
namespace {

using test::CTestTlsServer;
using test::ReceivedRequest;
using test::TestCertificate;

// The multipart boundary the connector must send; the server test compares received headers and
// bodies against it.
const std::string kBoundary = "_____________0xKbdsKBkUBIbYBYUbyBbBhTmLbOuNdArY";

ConnectionSettings SomeSettings() {
    ConnectionSettings settings;
    settings.hostName = "vault.example.com";
    settings.userName = "ann@example.com";
    settings.password = "secret";
    settings.masterPassword = "company key";
    settings.port = kDefaultConnectionPort;
    return settings;
}

// The credentials are encrypted with the self-hosted host name, as the connector does, so expected
// bodies match only when the settings match.
EncryptedCredentials CredentialsFor(const ConnectionSettings& settings) {
    return EncryptCredentials(settings.selfHostedHostName, settings.userName, settings.password,
                              settings.masterPassword);
}

// A transport that records the last post and answers with a fixed result and reply.
struct RecordingTransport {
    int result = kHttpSuccess;
    std::string answer = "{\"auth\":\"1\"}";
    std::string url;
    std::string body;
    std::string headers;

    HttpTransport Bind() {
        // The lambda captures this, so the RecordingTransport must outlive every request made
        // through it. The answer is appended to reply, not assigned.
        return [this](const std::string& postUrl, const std::string& postBody, std::string& reply,
                      const std::string& postHeaders, const HttpOptions&) {
            url = postUrl;
            body = postBody;
            headers = postHeaders;
            reply += answer;
            return result;
        };
    }
};

TEST(CDBConnectorTest, FormRequestGoesToTheEffectiveHostWithCredentialsFirst) {
    CDBConnector connector;
    RecordingTransport transport;
    connector.SetTransport(transport.Bind());
    ConnectionSettings settings = SomeSettings();

    // An empty self-hosted name sends requests to hostName; a non-empty one replaces it, port
    // included.
    for (const std::string& selfHosted : {std::string(), std::string("vault.corp.local:8443")}) {
        SCOPED_TRACE(selfHosted);
        settings.selfHostedHostName = selfHosted;
        connector.SetSettings(settings);
        std::string reply;
        EXPECT_EQ(
            connector.RequestText(endpoint::kDeleteRecord, "&RECORDID=00000000000000AB", reply),
            kHttpSuccess);
        EXPECT_EQ(reply, "{\"auth\":\"1\"}");
        const std::string host = selfHosted.empty() ? "vault.example.com" : selfHosted;
        EXPECT_EQ(transport.url, "https://" + host + "/teams/webservice/deleteRecord.php");
        // The service key follows the self-hosted name, so the credential hex differs.
        EXPECT_EQ(transport.body,
                  CredentialsText(CredentialsFor(settings)) + "&RECORDID=00000000000000AB");
        EXPECT_EQ(transport.headers, "Content-Type: application/x-www-form-urlencoded");
    }
    // 15-, 6- and 11-character values each fill one 16-byte block: 32 hex digits apiece.
    EXPECT_EQ(transport.body.find("user_name="), 0u);
    // The labels plus three 32-digit values plus the record parameter: 26 + 96 + 26 characters.
    EXPECT_EQ(transport.body.size(), std::string("user_name=&pwd=&masterpwd=").size() + 3 * 32 +
                                         std::string("&RECORDID=00000000000000AB").size());
}

TEST(CDBConnectorTest, EmptyCredentialsGiveEmptyHex) {
    CDBConnector connector;
    RecordingTransport transport;
    connector.SetTransport(transport.Bind());
    CReplyTree tree;
    EXPECT_EQ(connector.RequestJson(endpoint::kGetAllType, "", tree), kHttpSuccess);
    EXPECT_EQ(transport.body, "user_name=&pwd=&masterpwd=");
    // With no settings the host is empty, which gives the triple slash, and each credential
    // encrypts to empty hex.
    EXPECT_EQ(transport.url, "https:///teams/webservice/getAllType.php");
    EXPECT_EQ(tree.GetInt("auth"), 1);
}

TEST(CDBConnectorTest, JsonRequestsParseWhateverTheTransportSaid) {
    CDBConnector connector;
    connector.SetSettings(SomeSettings());
    RecordingTransport transport;
    connector.SetTransport(transport.Bind());
    transport.result = kHttpFailure;
    transport.answer = "";
    CReplyTree tree;
    // A failed transport with an empty reply still gets parsed, and both JSON and multipart throw
    // TreeError.
    EXPECT_THROW(connector.RequestJson(endpoint::kGetAllRecords, "", tree), TreeError);
    EXPECT_THROW(connector.RequestMultipart(endpoint::kSaveCustomIcon, {{"DATA", "0x00"}}, tree),
                 TreeError);

    transport.result = kHttpFailure;
    transport.answer = "{\"status\":\"ok\"}";
    // A parsable reply fills the tree, and the transport's failure code is returned as it is.
    EXPECT_EQ(connector.RequestJson(endpoint::kGetAllRecords, "", tree), kHttpFailure);
    EXPECT_EQ(tree.GetText("status"), "ok");
}

TEST(CDBConnectorTest, SignInStatusFollowsTheAuthValue) {
    struct Case {
        int transportResult;
        std::string reply;
        int expected;
    };
    const Case cases[] = {
        {kHttpSuccess, R"({"auth":"1"})", kStatusSuccess},
        {kHttpSuccess, R"({"auth":1})", kStatusSuccess},
        {kHttpSuccess, R"({"auth": 1})", kStatusSuccess},
        {kHttpSuccess, R"({"auth":"0"})", kStatusWrongCompanyKey},
        {kHttpSuccess, R"({"auth":"2"})", kStatusWrongUserOrPassword},
        {kHttpSuccess, R"({"auth": 3})", kStatusAccountDisabled},
        {kHttpSuccess, R"({"auth":"4"})", kStatusBlankCredentials},
        {kHttpSuccess, R"({"auth":"9"})", kStatusServiceError},
        {kHttpSuccess, R"({"auth":12})", kStatusServiceError},
        {kHttpSuccess, R"({"auth":"x"})", kStatusServiceError},
        {kHttpSuccess, R"({"auth":"1")", kStatusServiceError},
        {kHttpSuccess, R"({"user":"a:b"})", kStatusServiceError},
        // No colon at all: the transport's own result stands.
        {kHttpSuccess, R"({"auth"})", kHttpSuccess},
        {kHttpFailure, "", kStatusServerNotReachable},
        {kHttpRefused, "Access denied", kStatusServerNotReachable},
    };
    CDBConnector connector;
    connector.SetSettings(SomeSettings());
    RecordingTransport transport;
    connector.SetTransport(transport.Bind());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        transport.result = c.transportResult;
        transport.answer = c.reply;
        EXPECT_EQ(connector.LoginAuth(), c.expected);
        EXPECT_EQ(transport.url, "https://vault.example.com/teams/webservice/loginauth.php");
        // Sign-in sends the credentials alone, with no extra parameters.
        EXPECT_EQ(transport.body, CredentialsText(CredentialsFor(SomeSettings())));
    }
}

TEST(CDBConnectorTest, ServiceErrorsReachTheRegisteredHandler) {
    CDBConnector connector;
    connector.SetSettings(SomeSettings());
    RecordingTransport transport;
    transport.answer = "{\"recordsAry\":[]}";
    connector.SetTransport(transport.Bind());

    // Without a handler (no main window yet) a notice goes nowhere.
    connector.NotifyServiceError(kStatusServiceError);

    std::vector<std::uint16_t> notices;
    connector.SetServiceErrorHandler([&](std::uint16_t code) { notices.push_back(code); });
    // The way every request operation treats a reply lacking a member it needs.
    const auto operation = [&] {
        try {
            CReplyTree tree;
            connector.RequestJson(endpoint::kGetAllRecords, "", tree);
            return tree.GetInt("auth") == 1 ? kStatusSuccess : kStatusServiceError;
        } catch (const TreeError&) {
            connector.NotifyServiceError(kStatusServiceError);
            return kStatusServiceError;
        }
    };
    EXPECT_EQ(operation(), kStatusServiceError);
    // The handler receives kStatusServiceError, which the expectation pins to 4444.
    EXPECT_EQ(notices, (std::vector<std::uint16_t>{4444}));

    // The code travels in 16 bits, as it always did.
    connector.NotifyServiceError(0x12345);
    // 0x12345 keeps only its low 16 bits, 0x2345.
    EXPECT_EQ(notices.back(), 0x2345);
}

TEST(CDBConnectorTest, ProcessWideInstanceCanBeReplaced) {
    const std::shared_ptr<CDBConnector> first = CDBConnector::Instance();
    EXPECT_EQ(CDBConnector::Instance(), first);
    // The encrypter is shared, not built anew on each call.
    EXPECT_EQ(first->GetEncrypter(), first->GetEncrypter());

    const auto replacement = std::make_shared<CDBConnector>();
    CDBConnector::SetInstance(replacement);
    EXPECT_EQ(CDBConnector::Instance(), replacement);
    // Clearing the instance makes the next Instance build a new connector instead of returning
    // nullptr.
    CDBConnector::SetInstance(nullptr);
    const std::shared_ptr<CDBConnector> fresh = CDBConnector::Instance();
    EXPECT_NE(fresh, replacement);
    EXPECT_NE(fresh, nullptr);
}

// The connector against a real TLS server signed by a company authority.
class CDBConnectorServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process ID keeps parallel test runs from sharing a directory.
        s_directory = std::filesystem::temp_directory_path() /
                      ("cofferly-connector-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_directory);
        s_caFile = s_directory / "authority.pem";
        s_authority = test::MakeAuthority("Cofferly company authority");
        s_server = test::MakeServerCertificate(s_authority, "IP:127.0.0.1");
        ASSERT_TRUE(test::WritePem(s_caFile, s_authority.certificate.get()));
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        std::filesystem::remove_all(s_directory, ignored);
    }

    void SetUp() override {
        // Each test gets a new server, with the connector pointed at it and trusting the
        // authority's PEM file.
        m_server = std::make_unique<CTestTlsServer>(s_server);
        ASSERT_TRUE(m_server->Start());
        ConnectionSettings settings = SomeSettings();
        settings.selfHostedHostName = m_server->Host();
        settings.caFile = s_caFile.string();
        m_connector.SetSettings(settings);
    }

    static inline std::filesystem::path s_directory;
    static inline std::filesystem::path s_caFile;
    static inline TestCertificate s_authority;
    static inline TestCertificate s_server;
    // Declared first so it is stopped last, after the connector has closed its connections.
    std::unique_ptr<CTestTlsServer> m_server;
    CDBConnector m_connector;
};

TEST_F(CDBConnectorServerTest, MultipartRequestArrivesByteForByte) {
    // The capture answers each of two requests with a line before the JSON, and the reply parse
    // must still find RECORDID.
    test::CRawTlsCapture capture(s_server,
                                 "Notice: x\n{\"auth\":\"1\",\"RECORDID\":\"00000000000000CD\"}");
    ASSERT_TRUE(capture.Start(2));
    ConnectionSettings settings = m_connector.GetSettings();
    settings.selfHostedHostName = capture.Host();
    m_connector.SetSettings(settings);

    const EncryptedCredentials credentials = CredentialsFor(settings);
    // Each part ends with CRLF, "--", the boundary and CRLF. A part's header ends with two bare
    // newlines, and the body opens with one boundary line.
    const std::string line = "\r\n--" + kBoundary + "\r\n";
    const auto part = [&](const std::string& name, const std::string& value) {
        return "Content-Disposition: form-data; name=\"" + name + "\"\n\n" + value + line;
    };
    const std::string credentialParts = line + part("user_name", credentials.userName) +
                                        part("pwd", credentials.password) +
                                        part("masterpwd", credentials.masterPassword);
    // With no parameters the body holds only the three credential parts.
    const ParameterPairs requests[] = {
        {},
        {{"RECORDID", "00000000000000AB"}, {"NOTE", "line 1\r\nline 2 \xe9"}, {"FIELD1", ""}},
    };
    const std::string bodies[] = {
        credentialParts,
        credentialParts + part("RECORDID", "00000000000000AB") +
            part("NOTE", "line 1\r\nline 2 \xe9") + part("FIELD1", ""),
    };
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CReplyTree tree;
        EXPECT_EQ(m_connector.RequestMultipart(endpoint::kSaveEditedRecord, requests[i], tree),
                  kHttpSuccess);
        EXPECT_EQ(tree.GetText("RECORDID"), "00000000000000CD");
    }

    const std::vector<std::string> received = capture.Requests();
    ASSERT_EQ(received.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::size_t headEnd = received[i].find("\r\n\r\n");
        ASSERT_NE(headEnd, std::string::npos);
        // headEnd + 2 keeps the last header's CRLF, so each header search below can require a full
        // line.
        const std::string head = received[i].substr(0, headEnd + 2);
        EXPECT_EQ(head.rfind("POST /teams/webservice/saveEditedRecord.php HTTP/1.1\r\n", 0), 0u);
        // The connector writes these headers with no space after the colon.
        EXPECT_NE(head.find("\r\nContent-Type:multipart/form-data; boundary=" + kBoundary + "\r\n"),
                  std::string::npos);
        EXPECT_NE(head.find("\r\nContent-Length:" + std::to_string(bodies[i].size()) + "\r\n"),
                  std::string::npos);
        // The body after the blank line must equal the expected body byte for byte, including the
        // raw 0xE9 and the embedded CRLF.
        EXPECT_EQ(received[i].substr(headEnd + 4), bodies[i]);
    }
}

TEST_F(CDBConnectorServerTest, FormRequestAndSignInOverTls) {
    m_server->SetResponder([](const ReceivedRequest& request, httplib::Response& response) {
        // Sign-in gets a numeric auth and other paths get a string one, so both forms are covered
        // over TLS.
        response.set_content(request.path.ends_with("loginauth.php")
                                 ? "{\"auth\":1}"
                                 : "{\"auth\":\"1\",\"n\":\"7\"}",
                             "application/json");
    });
    EXPECT_EQ(m_connector.LoginAuth(), kStatusSuccess);

    CReplyTree tree;
    EXPECT_EQ(
        m_connector.RequestJson(endpoint::kUpdateViewCount, "&RECORDID=00000000000000AB", tree),
        kHttpSuccess);
    EXPECT_EQ(tree.GetInt("n"), 7);
    const std::vector<ReceivedRequest> received = m_server->Requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].path, "/teams/webservice/updateViewCount.php");
    EXPECT_EQ(received[1].body, CredentialsText(CredentialsFor(m_connector.GetSettings())) +
                                    "&RECORDID=00000000000000AB");
    // Both requests travelled over one kept connection.
    EXPECT_EQ(received[0].remotePort, received[1].remotePort);

    // Without the company authority the server is not trusted: sign-in cannot reach it.
    ConnectionSettings untrusted = m_connector.GetSettings();
    // With no caFile the test authority is not trusted, and the TLS handshake fails before any
    // request is sent, which is why the server's count stays at 2.
    untrusted.caFile.clear();
    m_connector.SetSettings(untrusted);
    EXPECT_EQ(m_connector.LoginAuth(), kStatusServerNotReachable);
    EXPECT_EQ(m_server->Requests().size(), 2u);
}

} // namespace
} // namespace cofferly
