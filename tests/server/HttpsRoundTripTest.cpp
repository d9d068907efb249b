#include "server/CHttpsServer.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace cofferly {
namespace {

using namespace cofferly::testing;
using boost::property_tree::ptree;

// These deleters let unique_ptr release OpenSSL objects with OpenSSL's own free functions.
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertPtr = std::unique_ptr<X509, CertDeleter>;

// A self-signed certificate for 127.0.0.1 on the given key, made fresh for the test run; the
// key file is readable by its owner only.
bool MakeCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile,
                     KeyPtr& key, CertPtr& cert) {
    // The caller must have already filled key. A missing key or a failed certificate allocation
    // returns false before anything is written.
    cert.reset(X509_new());
    if (!key || !cert) {
        return false;
    }
    // The version field is zero-based, so 2 means X.509 v3, which the extensions added below
    // require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // The certificate is valid from a minute before now to an hour after, which tolerates small
    // clock differences within one run.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equals subject, which makes the certificate self-signed.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is both issuer and subject in the extension context, as a self-signed
    // certificate needs.
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        if (extension == nullptr) {
            return false;
        }
        X509_add_ext(cert.get(), extension, -1);
        // X509_add_ext stores its own copy, so the made extension is freed here on each pass.
        X509_EXTENSION_free(extension);
    }
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        return false;
    }
    FILE* certOut = std::fopen(certFile.c_str(), "w");
    FILE* keyOut = std::fopen(keyFile.c_str(), "w");
    // Both files are opened first. The result is true only if both opened and both PEM writes
    // returned 1, and either file is closed whatever happened.
    const bool written =
        certOut != nullptr && keyOut != nullptr && PEM_write_X509(certOut, cert.get()) == 1 &&
        PEM_write_PrivateKey(keyOut, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (certOut != nullptr) {
        std::fclose(certOut);
    }
    if (keyOut != nullptr) {
        std::fclose(keyOut);
    }
    // Owner-only permissions are set even when writing failed. RefusesAKeyFileEveryUserCanRead
    // changes them per case from here.
    std::filesystem::permissions(keyFile, std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_write);
    return written;
}

struct SslCtxDeleter {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslDeleter {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// One TLS connection to the test server, spoken to byte for byte. Every read is bounded by a
// ten-second socket timeout and a count, so a server that never answers fails the test.
class RawTls {
public:
    // limit, when given, restricts what the client offers (versions, suites).
    RawTls(int port, X509* trusted, const std::function<void(SSL_CTX*)>& limit = nullptr)
        : m_context(SSL_CTX_new(TLS_client_method())) {
        // A failed connect leaves m_socket at -1. The constructor still builds the SSL object but
        // reports not connected.
        m_socket = ConnectTcp(port);
        X509_STORE_add_cert(SSL_CTX_get_cert_store(m_context.get()), trusted);
        // Only the given certificate is trusted. With SSL_VERIFY_PEER, the handshake fails on any
        // other server certificate.
        SSL_CTX_set_verify(m_context.get(), SSL_VERIFY_PEER, nullptr);
        // The limit runs on the context before SSL_new, so the SSL object is created with the
        // restricted versions and suites.
        if (limit) {
            limit(m_context.get());
        }
        m_ssl.reset(SSL_new(m_context.get()));
        // The && short-circuits, so no fd is set and no handshake is tried when the TCP connect
        // failed.
        m_connected = m_socket >= 0 && SSL_set_fd(m_ssl.get(), m_socket) == 1 &&
                      SSL_connect(m_ssl.get()) == 1;
    }
    ~RawTls() {
        // The SSL object is freed before its socket is closed.
        m_ssl.reset();
        if (m_socket >= 0) {
            close(m_socket);
        }
    }
    RawTls(const RawTls&) = delete;
    RawTls& operator=(const RawTls&) = delete;

    // A plain TCP connection that has sent nothing (-1 on failure).
    static int ConnectTcp(int port) {
        const int sock = socket(AF_INET, SOCK_STREAM, 0);
        // The receive and send timeouts of 10 seconds bound every SSL_read and SSL_write on this
        // socket.
        timeval timeout{10, 0};
        setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        // The client always connects to the loopback address on the given port.
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(sock);
            return -1;
        }
        return sock;
    }

    bool Connected() const { return m_connected; }
    SSL* Ssl() const { return m_ssl.get(); }

    bool Send(const std::string& bytes) {
        // Only a write of every byte counts as sent; a short or failed write gives false.
        return m_connected &&
               SSL_write(m_ssl.get(), bytes.data(), static_cast<int>(bytes.size())) ==
                   static_cast<int>(bytes.size());
    }

    // One reply: status line and headers, then a body of its Content-Length. Empty when the
    // connection ended or broke first.
    std::string ReadReply() {
        std::size_t headerEnd = std::string::npos;
        // Reads accumulate until the blank line ending the headers. Bytes of a later reply stay in
        // m_pending for the next call.
        while ((headerEnd = m_pending.find("\r\n\r\n")) == std::string::npos) {
            if (!ReadMore()) {
                return std::string();
            }
        }
        std::size_t length = 0;
        const std::string headers = m_pending.substr(0, headerEnd);
        const std::size_t field = headers.find("Content-Length: ");
        if (field != std::string::npos) {
            // Adding 16 skips "Content-Length: ". The match is case-sensitive and needs exactly
            // one space, and stoul stops at the CR, so "Content-Length: 12\r\n" gives 12. Without
            // the header, the body length is 0.
            length = std::stoul(headers.substr(field + 16));
        }
        // For example, headers ending at 100 with a body length of 12 need 116 buffered bytes
        // before the reply is complete.
        while (m_pending.size() < headerEnd + 4 + length) {
            if (!ReadMore()) {
                return std::string();
            }
        }
        std::string reply = m_pending.substr(0, headerEnd + 4 + length);
        // Only this reply's bytes are removed, so back-to-back replies on one kept connection are
        // returned one per call.
        m_pending.erase(0, reply.size());
        return reply;
    }

    // Whether the server ends the connection, reading at most a few replies' worth first.
    bool ServerCloses() {
        // The loop allows at most 100 reads of up to 4096 bytes. A server still sending after that
        // counts as not closing.
        for (int reads = 0; reads < 100; ++reads) {
            if (!ReadMore()) {
                return m_closed;
            }
        }
        return false;
    }

private:
    bool ReadMore() {
        char buffer[4096];
        errno = 0;
        // When the connection was never made, the result is -1 and SSL_read is not called.
        const int got = m_connected ? SSL_read(m_ssl.get(), buffer, sizeof buffer) : -1;
        if (got <= 0) {
            // A socket timeout is the one failure that does not mean the server hung up;
            // OpenSSL reports a plain close without close_notify as a protocol error.
            const bool timedOut = SSL_get_error(m_ssl.get(), got) == SSL_ERROR_SYSCALL &&
                                  (errno == EAGAIN || errno == EWOULDBLOCK);
            // A reply never connected leaves m_closed false, so ServerCloses fails for a
            // connection that was never made.
            m_closed = m_connected && !timedOut;
            return false;
        }
        m_pending.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    std::unique_ptr<SSL_CTX, SslCtxDeleter> m_context;
    std::unique_ptr<SSL, SslDeleter> m_ssl;
    int m_socket = -1;
    bool m_connected = false;
    bool m_closed = false;
    std::string m_pending;
};

std::string StatusLine(const std::string& reply) {
    // The whole reply is returned when it holds no CRLF.
    return reply.substr(0, reply.find("\r\n"));
}

std::string Body(const std::string& reply) {
    const std::size_t end = reply.find("\r\n\r\n");
    // An empty string is returned when there is no header end.
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

class HttpsRoundTripTest : public CompanyFixture {
protected:
    // A P-256 EC key is used. The method is virtual so TlsPolicyTest can use an RSA key instead.
    virtual EVP_PKEY* MakeKey() { return EVP_EC_gen("P-256"); }

    void SetUp() override {
        CompanyFixture::SetUp();
        m_certFile = m_dir.Path() / "server.pem";
        m_keyFile = m_dir.Path() / "server.key";
        m_key.reset(MakeKey());
        ASSERT_TRUE(m_key);
        ASSERT_TRUE(MakeCertificate(m_certFile, m_keyFile, m_key, m_cert));
        std::string error;
        // Port 0 lets the system pick a free port, and Port() then reports the real one.
        ASSERT_TRUE(m_server.Bind(m_certFile, m_keyFile, "127.0.0.1", 0, error)) << error;
        ASSERT_GT(m_server.Port(), 0);
        // Run blocks, so it gets its own thread. Requests wait until WaitUntilRunning confirms the
        // server started.
        m_thread = std::thread([this] { m_server.Run(); });
        ASSERT_TRUE(m_server.WaitUntilRunning(5000));
    }

    void TearDown() override {
        // Stop comes before join, since join waits for Run to return on the server thread.
        m_server.Stop();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    std::unique_ptr<httplib::SSLClient> Client() {
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", m_server.Port());
        // The new store holds only the fixture's certificate, so verification succeeds only
        // against this server.
        X509_STORE* trusted = X509_STORE_new();
        X509_STORE_add_cert(trusted, m_cert.get());
        client->set_ca_cert_store(trusted);
        client->enable_server_certificate_verification(true);
        client->set_connection_timeout(std::chrono::seconds(5));
        client->set_read_timeout(std::chrono::seconds(10));
        client->set_write_timeout(std::chrono::seconds(10));
        return client;
    }

    httplib::Result PostForm(const std::string& endpoint, const std::string& body) {
        return Client()->Post(("/teams/webservice/" + endpoint).c_str(), body, kFormContentType);
    }

    // Sends the request with the client's own header lines byte for byte and
    // returns the reply body ("" when the exchange failed).
    std::string RawMultipart(const std::string& endpoint, const std::string& body) {
        // The header lines have no space after the colon. This is the byte layout the multipart
        // tests mean to send. Connection: close ends the exchange after one reply.
        const std::string request =
            "POST /teams/webservice/" + endpoint +
            " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_server.Port()) +
            "\r\nContent-Type:multipart/form-data; boundary=" + kBoundary +
            "\r\nContent-Length:" + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
            body;
        RawTls connection(m_server.Port(), m_cert.get());
        const std::string reply = connection.Send(request) ? connection.ReadReply() : "";
        // Only a reply whose status line starts with "HTTP/1.1 200" yields its body. Any other
        // status, a broken connection or a failed send gives "".
        return reply.rfind("HTTP/1.1 200", 0) == 0 ? Body(reply) : std::string();
    }

    std::string SignInRequest(const std::string& extraHeaders = "") {
        const std::string body = FormBody(Credentials(m_alice), "");
        // By default no Connection header is sent, so the server may keep the connection open.
        // extraHeaders must end in CRLF itself.
        return "POST /teams/webservice/loginauth.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
    }

    std::filesystem::path m_certFile;
    std::filesystem::path m_keyFile;
    KeyPtr m_key;
    CertPtr m_cert;
    // Members are initialised in declaration order. The service is built before the server that is
    // constructed on it.
    CVaultService m_service{m_store, HashStrength::Minimal};
    CHttpsServer m_server{m_service};
    std::thread m_thread;
};

TEST_F(HttpsRoundTripTest, SignInOverHttps) {
    const struct {
        const char* name;
        TestUser user;
        std::string companyKey;
        std::string expected;
    } cases[] = {
        {"signed in", m_alice, kCompanyKey, "{\"auth\":\"1\"}"},
        {"wrong company key", m_alice, "not the key", "{\"auth\":\"0\"}"},
        {"wrong password", {m_alice.email, "wrong", m_alice.id}, kCompanyKey, "{\"auth\":\"2\"}"},
        {"disabled account", m_carol, kCompanyKey, "{\"auth\":\"3\"}"},
    };
    // Each case uses a fresh client and checks that the HTTP status is 200 even for refused
    // credentials, with only the JSON body differing.
    for (const auto& c : cases) {
        const auto result =
            PostForm("loginauth.php", FormBody(Credentials(c.user, c.companyKey), ""));
        ASSERT_TRUE(result) << c.name << ": " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 200) << c.name;
        EXPECT_EQ(result->body, c.expected) << c.name;
    }
}

TEST_F(HttpsRoundTripTest, MultipartWriteThenFormRead) {
    Pairs pairs = {{"NAME", Seal("Server Login")}};
    // FIELD1 to FIELD10 are all sent, and only FIELD1 has a value.
    for (int i = 1; i <= 10; ++i) {
        pairs.emplace_back("FIELD" + std::to_string(i), Seal(i == 1 ? "Host" : ""));
    }
    pairs.emplace_back("ICONID", "5");
    pairs.emplace_back("MASKS", "0");
    const std::string written =
        RawMultipart("saveNewType.php", MultipartBody(Credentials(m_alice), pairs));
    ASSERT_FALSE(written.empty());
    const ptree saved = ParseJson(written);
    ASSERT_EQ(saved.get<std::string>("auth"), "1");
    const std::string uid = saved.get<std::string>("UID");

    const auto read = PostForm("getAllType.php", FormBody(Credentials(m_bob), ""));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 200);
    EXPECT_EQ(read->get_header_value("Content-Type"), "application/json");
    const ptree types = ParseJson(read->body);
    int found = 0;
    // The check counts matches by UID, so both a missing entry and a duplicate entry fail.
    for (const auto& [unused, type] : types.get_child("typesAry")) {
        if (type.get<std::string>("UID") == uid) {
            ++found;
            EXPECT_EQ(Open(type.get<std::string>("NAME")), "Server Login");
            EXPECT_EQ(Open(type.get<std::string>("FIELD1")), "Host");
        }
    }
    EXPECT_EQ(found, 1);
}

TEST_F(HttpsRoundTripTest, RefusesWhatIsNotAServiceRequest) {
    const auto unknown = PostForm("nothing.php", "");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    const auto outside = Client()->Post("/other/loginauth.php", "", kFormContentType);
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->status, 404);
    const auto huge =
        PostForm("loginauth.php", std::string(CHttpsServer::kMaxRequestBytes + 1, 'a'));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    // A broken multipart body gets a JSON refusal, and the server keeps serving.
    const std::string body = MultipartBody(Credentials(m_alice), {{"DATA", "0x00"}});
    // Half of a valid multipart body gives no 200 reply. The following sign-in shows the server
    // still answers.
    EXPECT_EQ(RawMultipart("saveCustomIcon.php", body.substr(0, body.size() / 2)), "");
    const auto after = PostForm("loginauth.php", FormBody(Credentials(m_alice), ""));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->body, "{\"auth\":\"1\"}");
}

TEST_F(HttpsRoundTripTest, ServesClientsWhileSilentConnectionsWait) {
    // More silent connections than a fixed pool of workers per core would have; each holds a
    // worker until the handshake times out.
    const unsigned silentCount = std::max(24u, std::thread::hardware_concurrency() + 8);
    std::vector<int> silent;
    for (unsigned i = 0; i < silentCount; ++i) {
        const int sock = RawTls::ConnectTcp(m_server.Port());
        ASSERT_GE(sock, 0);
        silent.push_back(sock);
    }
    // A full handshake must still succeed while every silent socket is held open.
    RawTls handshaken(m_server.Port(), m_cert.get());
    ASSERT_TRUE(handshaken.Connected());

    const auto result = PostForm("loginauth.php", FormBody(Credentials(m_alice), ""));
    // The silent sockets are closed before the assertions. A failing ASSERT returns early, so
    // closing after it would leave them open.
    for (const int sock : silent) {
        close(sock);
    }
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->body, "{\"auth\":\"1\"}");
}

TEST_F(HttpsRoundTripTest, RefusesUnmeasuredAndOversizedBodiesBeforeReadingThem) {
    const struct {
        const char* name;
        std::string headers;
        const char* status;
    } cases[] = {
        {"claim over the limit",
         "Content-Length: " + std::to_string(CHttpsServer::kMaxRequestBytes + 1) + "\r\n",
         "HTTP/1.1 413 Payload Too Large"},
        {"huge claim", "Content-Length: 1000000000000\r\n", "HTTP/1.1 413 Payload Too Large"},
        {"huge claim asking to continue",
         "Content-Length: 1000000000000\r\nExpect: 100-continue\r\n",
         "HTTP/1.1 413 Payload Too Large"},
        {"chunked body", "Transfer-Encoding: chunked\r\n", "HTTP/1.1 411 Length Required"},
        {"no length", "", "HTTP/1.1 411 Length Required"},
        {"length that is no number", "Content-Length: 12abc\r\n", "HTTP/1.1 400 Bad Request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a new connection, since the server must close it after the refusal.
        RawTls connection(m_server.Port(), m_cert.get());
        // The body never follows: the refusal must come without waiting for it.
        ASSERT_TRUE(connection.Send("POST /teams/webservice/loginauth.php HTTP/1.1\r\n"
                                    "Host: 127.0.0.1\r\n" +
                                    c.headers + "\r\n"));
        const std::string reply = connection.ReadReply();
        EXPECT_EQ(StatusLine(reply), c.status);
        // Each refusal announces Connection: close, carries the same JSON body, and is followed by
        // the server ending the connection.
        EXPECT_NE(reply.find("Connection: close"), std::string::npos);
        EXPECT_EQ(Body(reply), "{\"auth\":\"6\"}");
        EXPECT_TRUE(connection.ServerCloses());
    }
    // After all the refused requests, a normal sign-in still works.
    const auto after = PostForm("loginauth.php", FormBody(Credentials(m_alice), ""));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->body, "{\"auth\":\"1\"}");
}

TEST_F(HttpsRoundTripTest, KeepsAConnectionForManyRequests) {
    RawTls connection(m_server.Port(), m_cert.get());
    ASSERT_TRUE(connection.Connected());
    // All 20 requests share one connection, and no reply may ask to close it.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(connection.Send(SignInRequest()));
        const std::string reply = connection.ReadReply();
        ASSERT_EQ(StatusLine(reply), "HTTP/1.1 200 OK");
        EXPECT_EQ(reply.find("Connection: close"), std::string::npos);
        EXPECT_EQ(Body(reply), "{\"auth\":\"1\"}");
    }
}

TEST_F(HttpsRoundTripTest, RefusesAKeyFileEveryUserCanRead) {
    using std::filesystem::perms;
    const struct {
        perms mode;
        bool accepted;
    } cases[] = {
        {perms::owner_read | perms::owner_write, true},
        {perms::owner_read | perms::group_read, true},
        {perms::owner_read | perms::owner_write | perms::group_read | perms::others_read, false},
        {perms::owner_read | perms::others_write, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // A key readable by the owner and group is accepted. A key readable or writable by others
        // is refused, with an error naming the key file.
        std::filesystem::permissions(m_keyFile, c.mode);
        // A fresh server per case only binds. It is never run, so the fixture's server is
        // unaffected.
        CHttpsServer server(m_service);
        std::string error;
        EXPECT_EQ(server.Bind(m_certFile, m_keyFile, "127.0.0.1", 0, error), c.accepted);
        if (!c.accepted) {
            EXPECT_NE(error.find(m_keyFile.string()), std::string::npos) << error;
        }
    }
}

// The policy is checked with an RSA certificate, since suites without forward secrecy need one.
class TlsPolicyTest : public HttpsRoundTripTest {
protected:
    // A 2048-bit RSA key is used here.
    EVP_PKEY* MakeKey() override { return EVP_RSA_gen(2048); }
};

TEST_F(TlsPolicyTest, OffersOnlyForwardSecretAeadSuites) {
    const struct {
        const char* name;
        int maxVersion;
        const char* ciphers;
        bool accepted;
    } cases[] = {
        {"TLS 1.3", TLS1_3_VERSION, nullptr, true},
        {"ECDHE with AES-GCM", TLS1_2_VERSION, "ECDHE-RSA-AES128-GCM-SHA256", true},
        {"ECDHE with AES-256-GCM", TLS1_2_VERSION, "ECDHE-RSA-AES256-GCM-SHA384", true},
        {"ECDHE with ChaCha20", TLS1_2_VERSION, "ECDHE-RSA-CHACHA20-POLY1305", true},
        {"ECDHE with CBC", TLS1_2_VERSION, "ECDHE-RSA-AES128-SHA:ECDHE-RSA-AES256-SHA384", false},
        {"RSA key exchange with GCM", TLS1_2_VERSION, "AES128-GCM-SHA256:AES256-GCM-SHA384", false},
        {"RSA key exchange with CBC", TLS1_2_VERSION, "AES128-SHA:AES256-SHA256", false},
        {"finite-field DHE with GCM", TLS1_2_VERSION, "DHE-RSA-AES128-GCM-SHA256", false},
        {"TLS 1.1", TLS1_1_VERSION, "ECDHE-RSA-AES128-SHA:@SECLEVEL=0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawTls connection(m_server.Port(), m_cert.get(), [&c](SSL_CTX* context) {
            // A minimum of 0 lets the client offer any version the library allows. The maximum
            // picks the case's version.
            SSL_CTX_set_min_proto_version(context, 0);
            SSL_CTX_set_max_proto_version(context, c.maxVersion);
            if (c.ciphers != nullptr) {
                // The cipher list applies to TLS 1.2 and below, so the TLS 1.3 case keeps the
                // default suites. @SECLEVEL=0 lets the client itself offer the old suite.
                ASSERT_EQ(SSL_CTX_set_cipher_list(context, c.ciphers), 1);
            }
        });
        // The handshake must succeed exactly for the accepted cases. Those then must also complete
        // one sign-in over the negotiated suite.
        ASSERT_EQ(connection.Connected(), c.accepted);
        if (c.accepted) {
            ASSERT_TRUE(connection.Send(SignInRequest("Connection: close\r\n")));
            EXPECT_EQ(Body(connection.ReadReply()), "{\"auth\":\"1\"}");
        }
    }
}

// The development certificates of scripts/make-dev-cert are accepted by a
// client that trusts only the script's CA and checks the host 127.0.0.1.
class DevelopmentCertificateTest : public CompanyFixture {};

TEST_F(DevelopmentCertificateTest, ServesAClientThatTrustsOnlyTheScriptsCa) {
    const auto certDir = m_dir.Path() / "cert";
    // The script's run is bounded to 120 seconds with timeout. Its output is discarded and its
    // directory comes from the build's macro.
    const std::string command = std::string("timeout 120 ") + COFFERLY_SCRIPTS_DIR +
                                "/make-dev-cert '" + certDir.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CVaultService service(m_store, HashStrength::Minimal);
    CHttpsServer server(service);
    std::string error;
    ASSERT_TRUE(server.Bind((certDir / "server.pem").string(), (certDir / "server.key").string(),
                            "127.0.0.1", 0, error))
        << error;
    std::thread thread([&server] { server.Run(); });
    ASSERT_TRUE(server.WaitUntilRunning(5000));
    httplib::SSLClient client("127.0.0.1", server.Port());
    // The client trusts only the script's ca.pem and checks the server's certificate against it.
    client.set_ca_cert_path((certDir / "ca.pem").c_str());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(std::chrono::seconds(5));
    client.set_read_timeout(std::chrono::seconds(10));
    const auto result = client.Post("/teams/webservice/loginauth.php",
                                    FormBody(Credentials(m_alice), ""), kFormContentType);
    // The server is stopped and joined before the assertions. A failing ASSERT returns early, and
    // destroying a joinable std::thread terminates the program.
    server.Stop();
    thread.join();
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->body, "{\"auth\":\"1\"}");
}

} // namespace
} // namespace cofferly
