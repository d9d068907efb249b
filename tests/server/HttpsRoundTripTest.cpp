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

#include <cstdio>
#include <memory>
#include <thread>

namespace cofferly {
namespace {

using namespace cofferly::testing;
using boost::property_tree::ptree;

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertPtr = std::unique_ptr<X509, CertDeleter>;

// A self-signed certificate for 127.0.0.1, made fresh for the test run.
bool MakeCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile,
                     KeyPtr& key, CertPtr& cert) {
    key.reset(EVP_EC_gen("P-256"));
    cert.reset(X509_new());
    if (!key || !cert) {
        return false;
    }
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        if (extension == nullptr) {
            return false;
        }
        X509_add_ext(cert.get(), extension, -1);
        X509_EXTENSION_free(extension);
    }
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        return false;
    }
    FILE* certOut = std::fopen(certFile.c_str(), "w");
    FILE* keyOut = std::fopen(keyFile.c_str(), "w");
    const bool written =
        certOut != nullptr && keyOut != nullptr && PEM_write_X509(certOut, cert.get()) == 1 &&
        PEM_write_PrivateKey(keyOut, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (certOut != nullptr) {
        std::fclose(certOut);
    }
    if (keyOut != nullptr) {
        std::fclose(keyOut);
    }
    return written;
}

class HttpsRoundTripTest : public CompanyFixture {
protected:
    void SetUp() override {
        CompanyFixture::SetUp();
        const auto certFile = m_dir.Path() / "server.pem";
        const auto keyFile = m_dir.Path() / "server.key";
        ASSERT_TRUE(MakeCertificate(certFile, keyFile, m_key, m_cert));
        std::string error;
        ASSERT_TRUE(m_server.Bind(certFile, keyFile, "127.0.0.1", 0, error)) << error;
        ASSERT_GT(m_server.Port(), 0);
        m_thread = std::thread([this] { m_server.Run(); });
        ASSERT_TRUE(m_server.WaitUntilRunning(5000));
    }

    void TearDown() override {
        m_server.Stop();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    std::unique_ptr<httplib::SSLClient> Client() {
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", m_server.Port());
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
        const std::string request =
            "POST /teams/webservice/" + endpoint +
            " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_server.Port()) +
            "\r\nContent-Type:multipart/form-data; boundary=" + kBoundary +
            "\r\nContent-Length:" + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
            body;
        const int sock = socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{10, 0};
        setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(m_server.Port()));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        std::string reply;
        SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        X509_STORE_add_cert(SSL_CTX_get_cert_store(context), m_cert.get());
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
        SSL* ssl = SSL_new(context);
        if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            SSL_set_fd(ssl, sock) == 1 && SSL_connect(ssl) == 1 &&
            SSL_write(ssl, request.data(), static_cast<int>(request.size())) ==
                static_cast<int>(request.size())) {
            char buffer[4096];
            for (int reads = 0; reads < 10000; ++reads) {
                const int got = SSL_read(ssl, buffer, sizeof buffer);
                if (got <= 0) {
                    break;
                }
                reply.append(buffer, static_cast<std::size_t>(got));
            }
        }
        SSL_free(ssl);
        SSL_CTX_free(context);
        close(sock);
        const std::size_t headerEnd = reply.find("\r\n\r\n");
        if (reply.rfind("HTTP/1.1 200", 0) != 0 || headerEnd == std::string::npos) {
            return std::string();
        }
        return reply.substr(headerEnd + 4);
    }

    KeyPtr m_key;
    CertPtr m_cert;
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
    ASSERT_EQ(types.get_child("typesAry").size(), 1u);
    const ptree& type = types.get_child("typesAry").begin()->second;
    EXPECT_EQ(type.get<std::string>("UID"), uid);
    EXPECT_EQ(Open(type.get<std::string>("NAME")), "Server Login");
    EXPECT_EQ(Open(type.get<std::string>("FIELD1")), "Host");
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
    EXPECT_EQ(RawMultipart("saveCustomIcon.php", body.substr(0, body.size() / 2)), "");
    const auto after = PostForm("loginauth.php", FormBody(Credentials(m_alice), ""));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->body, "{\"auth\":\"1\"}");
}

// The development certificates of scripts/make-dev-cert are accepted by a
// client that trusts only the script's CA and checks the host 127.0.0.1.
class DevelopmentCertificateTest : public CompanyFixture {};

TEST_F(DevelopmentCertificateTest, ServesAClientThatTrustsOnlyTheScriptsCa) {
    const auto certDir = m_dir.Path() / "cert";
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
    client.set_ca_cert_path((certDir / "ca.pem").c_str());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(std::chrono::seconds(5));
    client.set_read_timeout(std::chrono::seconds(10));
    const auto result = client.Post("/teams/webservice/loginauth.php",
                                    FormBody(Credentials(m_alice), ""), kFormContentType);
    server.Stop();
    thread.join();
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->body, "{\"auth\":\"1\"}");
}

} // namespace
} // namespace cofferly
