/*
 * Tests HttpPost and CHttpConnection against CTestTlsServer instances. Their certificates all come
 * from one private authority, made once per suite, whose PEM file Trusting() names as caFile. The
 * cases cover how replies are classified and trimmed, what goes on the wire, redirects, refused
 * and timed-out connections, certificate verification, reply size limits, total timeouts and
 * connection reuse. Most checks compare the return code with kHttpSuccess, kHttpRefused or
 * kHttpFailure, then read server.Requests() to see whether a request reached the handler at all.
 */
#include "core/service/HttpPost.h"
#include "core/service/CHttpConnection.h"
#include "core/service/CTestTlsServer.h"
#include "core/service/TestCertificates.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

namespace cofferly {
namespace {

using test::CTestTlsServer;
using test::ReceivedRequest;
using test::TestCertificate;

// A loopback port that is bound but never listens, so connecting to it is refused and no other
// process can take it while the test runs.
class CRefusingPort {
public:
    // Binding to port 0 lets the kernel pick a free loopback port, which getsockname then reads
    // back. If any step fails, m_port stays 0, and the test checks for that before using it.
    CRefusingPort() : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (m_socket >= 0 &&
            ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~CRefusingPort() {
        if (m_socket >= 0) {
            ::close(m_socket);
        }
    }
    int Port() const { return m_port; }

private:
    int m_socket;
    int m_port = 0;
};

// Sets an environment variable for one scope.
class CScopedEnvironment {
public:
    // Only the pointer to the name is kept, so the name must outlive this object. The destructor
    // removes the variable rather than restoring any earlier value.
    CScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
        ::setenv(name, value.c_str(), 1);
    }
    ~CScopedEnvironment() { ::unsetenv(m_name); }

private:
    const char* m_name;
};

class HttpPostTest : public ::testing::Test {
protected:
    // The CA variable is cleared first so that a value from the outer environment cannot make the
    // "unknown authority" case succeed. The directory name carries the process id so that parallel
    // runs do not share files.
    static void SetUpTestSuite() {
        ::unsetenv(kHttpCaFileVariable);
        s_directory = std::filesystem::temp_directory_path() /
                      ("cofferly-transport-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_directory);
        s_caFile = s_directory / "authority.pem";
        s_authority = test::MakeAuthority("Cofferly test authority");
        s_server = test::MakeServerCertificate(s_authority, "IP:127.0.0.1,DNS:localhost");
        s_expired = test::MakeServerCertificate(s_authority, "IP:127.0.0.1,DNS:localhost", -30, -1);
        // s_wrongName names only a DNS host, so it does not match a connection made to 127.0.0.1.
        s_wrongName = test::MakeServerCertificate(s_authority, "DNS:vault.example.org");
        ASSERT_TRUE(test::WritePem(s_caFile, s_authority.certificate.get()));
    }

    static void TearDownTestSuite() {
        std::error_code ignored;
        std::filesystem::remove_all(s_directory, ignored);
    }

    // Options whose caFile is the suite's authority, so the test servers' certificates verify.
    static HttpOptions Trusting() {
        HttpOptions options;
        options.caFile = s_caFile.string();
        return options;
    }

    static inline std::filesystem::path s_directory;
    static inline std::filesystem::path s_caFile;
    static inline TestCertificate s_authority;
    static inline TestCertificate s_server;
    static inline TestCertificate s_expired;
    static inline TestCertificate s_wrongName;
};

const std::string kFormHeader = "Content-Type: application/x-www-form-urlencoded";

TEST_F(HttpPostTest, ClassifiesRepliesAndTrimsTextBeforeTheDocument) {
    // The prefix is 15 characters, so with 985 'a's the zero lands at offset 1000. The expected
    // reply drops the zero and the 23 'b's up to offset 1023, and keeps the 7 'b's at offsets 1024
    // to 1030.
    const std::string padded = "{\"auth\":1,\"x\":\"" + std::string(985, 'a');
    struct Case {
        const char* name;
        std::string served;
        int expected;
        std::string reply;
    };
    // The expectations are these. Text before the first '{' is dropped. "access denied" in any
    // case, and anywhere in the reply (even past 5000 bytes), yields kHttpRefused while the
    // trimmed text is still returned. Two spaces between the words do not count. A reply succeeds
    // only with a quoted "auth" key.
    const Case cases[] = {
        {"document", "{\"auth\":\"1\"}", kHttpSuccess, "{\"auth\":\"1\"}"},
        {"warning first", "Warning: deprecated call\r\n{\"auth\":1}", kHttpSuccess, "{\"auth\":1}"},
        {"access denied alone", "ACCESS DENIED", kHttpRefused, "ACCESS DENIED"},
        {"access denied before a document", "Access Denied {\"auth\":1}", kHttpRefused,
         "{\"auth\":1}"},
        {"access denied deep in a large document",
         "{\"auth\":1,\"x\":\"" + std::string(5000, 'Q') + "xACCESS dEnied\"}", kHttpRefused,
         "{\"auth\":1,\"x\":\"" + std::string(5000, 'Q') + "xACCESS dEnied\"}"},
        {"access and denied apart", "{\"auth\":1,\"x\":\"access  denied, access\"}", kHttpSuccess,
         "{\"auth\":1,\"x\":\"access  denied, access\"}"},
        {"no status key", "{\"status\":1}", kHttpFailure, "{\"status\":1}"},
        {"unquoted key only", "{auth:1}", kHttpFailure, "{auth:1}"},
        {"plain text", "Internal error", kHttpFailure, "Internal error"},
        {"empty", "", kHttpFailure, ""},
        {"zero byte", std::string("{\"auth\":1}\0trailing", 19), kHttpSuccess, "{\"auth\":1}"},
        // The zero at offset 1000 drops the rest of the first 1024 bytes only.
        {"zero byte cuts its stretch", padded + '\0' + std::string(30, 'b') + "\"}", kHttpSuccess,
         padded + std::string(7, 'b') + "\"}"},
    };

    CTestTlsServer server(s_server);
    server.SetResponder([&](const ReceivedRequest& request, httplib::Response& response) {
        // The path is "/" plus the case index, so substr(1) gives the index; stoul would throw on
        // any other path.
        const std::size_t index = std::stoul(request.path.substr(1));
        response.set_content(cases[index].served, "text/plain");
    });
    ASSERT_TRUE(server.Start());

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::string reply;
        EXPECT_EQ(
            HttpPost(server.Url("/" + std::to_string(i)), "a=1", reply, kFormHeader, Trusting()),
            cases[i].expected);
        EXPECT_EQ(reply, cases[i].reply);
    }
}

TEST_F(HttpPostTest, SendsThePostOverTlsWhateverTheScheme) {
    CTestTlsServer server(s_server);
    ASSERT_TRUE(server.Start());
    // The body mixes a raw high byte, an empty value, '+' and a percent escape. The server's copy
    // must match byte for byte, so nothing may be encoded or decoded on the way.
    const std::string body = "user_name=41&pwd=&x=caf\xe9&y=a+b%20c";

    std::string reply;
    // The URL names plain http on the server's port; the exchange still speaks TLS.
    EXPECT_EQ(HttpPost("http://" + server.Host() + "/teams/webservice/getAllType.php", body, reply,
                       kFormHeader + "\r\nX-Extra: 7", Trusting()),
              kHttpSuccess);

    // The extra header text after "\r\n" must arrive as its own header. The checks below also pin
    // the headers HttpPost adds and the ones it must leave out.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const ReceivedRequest& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/teams/webservice/getAllType.php");
    EXPECT_EQ(request.body, body);
    const auto header = [&](const char* name) {
        const auto found = request.headers.find(name);
        return found == request.headers.end() ? std::string("<none>") : found->second;
    };
    EXPECT_EQ(header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(header("X-Extra"), "7");
    EXPECT_EQ(header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(header("Pragma"), "no-cache");
    EXPECT_EQ(header("User-Agent"), "Cofferly");
    EXPECT_EQ(header("Accept"), "<none>");
    EXPECT_EQ(header("Expect"), "<none>");
}

// The 302 body counts as the reply, and a single recorded request shows that the Location was
// never fetched.
TEST_F(HttpPostTest, DoesNotFollowRedirects) {
    CTestTlsServer server(s_server);
    server.SetResponder([&](const ReceivedRequest&, httplib::Response& response) {
        response.status = 302;
        response.set_header("Location", server.Url("/elsewhere"));
        response.set_content("{\"auth\":\"1\",\"moved\":\"1\"}", "application/json");
    });
    ASSERT_TRUE(server.Start());

    std::string reply;
    EXPECT_EQ(HttpPost(server.Url("/moved"), "", reply, kFormHeader, Trusting()), kHttpSuccess);
    EXPECT_EQ(reply, "{\"auth\":\"1\",\"moved\":\"1\"}");
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpPostTest, RefusedConnectionIsRefusal) {
    // The port is held by a bound socket that never listens, so the connect fails at once;
    // HttpPost must report kHttpRefused and leave the reply empty.
    const CRefusingPort port;
    ASSERT_NE(port.Port(), 0);
    std::string reply;
    EXPECT_EQ(HttpPost("https://127.0.0.1:" + std::to_string(port.Port()) + "/x", "a=1", reply,
                       kFormHeader, Trusting()),
              kHttpRefused);
    EXPECT_TRUE(reply.empty());
}

TEST_F(HttpPostTest, ConnectTimeoutIsRefusal) {
    // A listener whose queue is full drops further connection attempts, like a host that does
    // not answer at all.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // A backlog of 0 and three non-blocking connects fill the accept queue, and nothing ever calls
    // accept.
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }
    // Gives the filler connections time to land in the queue before the timed attempt.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    HttpOptions options = Trusting();
    // The 300 ms connectTimeout bounds the wait, and the outcome must be kHttpRefused, the same as
    // for a refused port.
    options.connectTimeout = std::chrono::milliseconds(300);
    std::string reply;
    EXPECT_EQ(HttpPost("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x", "",
                       reply, kFormHeader, options),
              kHttpRefused);
    for (int filler : fillers) {
        ::close(filler);
    }
    ::close(listener);
}

// Each case gets a fresh server, so Requests counts only that case's traffic.
TEST_F(HttpPostTest, VerifiesTheServerCertificate) {
    struct Case {
        const char* name;
        const TestCertificate* identity;
        std::string host;
        std::string caFile;
        bool caFromEnvironment;
        int expected;
    };
    // A path in the suite directory that is never written, for the "authority file missing" case,
    // which must fail.
    const std::string missing = (s_directory / "missing.pem").string();
    const Case cases[] = {
        {"unknown authority", &s_server, "127.0.0.1", "", false, kHttpFailure},
        {"authority file", &s_server, "127.0.0.1", s_caFile.string(), false, kHttpSuccess},
        {"authority file, host name", &s_server, "localhost", s_caFile.string(), false,
         kHttpSuccess},
        {"authority from environment", &s_server, "127.0.0.1", "", true, kHttpSuccess},
        {"authority file missing", &s_server, "127.0.0.1", missing, false, kHttpFailure},
        {"wrong host name", &s_wrongName, "127.0.0.1", s_caFile.string(), false, kHttpFailure},
        {"expired", &s_expired, "127.0.0.1", s_caFile.string(), false, kHttpFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestTlsServer server(*c.identity);
        ASSERT_TRUE(server.Start());
        // The variable is set only for the "authority from environment" case. It is unset when the
        // pointer goes out of scope at the end of the iteration, together with that case's server.
        std::unique_ptr<CScopedEnvironment> environment;
        if (c.caFromEnvironment) {
            environment =
                std::make_unique<CScopedEnvironment>(kHttpCaFileVariable, s_caFile.string());
        }
        HttpOptions options;
        options.caFile = c.caFile;
        std::string reply;
        EXPECT_EQ(HttpPost("https://" + c.host + ":" + std::to_string(server.Port()) + "/x", "a=1",
                           reply, kFormHeader, options),
                  c.expected);
        // A refused handshake must not let the request through.
        EXPECT_EQ(server.Requests().size(), c.expected == kHttpSuccess ? 1u : 0u);
    }
}

TEST_F(HttpPostTest, ServerAskingForAClientCertificateFails) {
    // The callback accepts any certificate, so the server would take whatever the client offers.
    // The expected kHttpFailure and the empty request list show that HttpPost gives up once a
    // client certificate is asked for.
    CTestTlsServer server([](SSL_CTX& context) {
        // The certificate is asked for but not required: the request would go through if the
        // client simply sent none.
        SSL_CTX_set_verify(&context, SSL_VERIFY_PEER, [](int, X509_STORE_CTX*) { return 1; });
        return SSL_CTX_use_certificate(&context, s_server.certificate.get()) == 1 &&
               SSL_CTX_use_PrivateKey(&context, s_server.key.get()) == 1;
    });
    ASSERT_TRUE(server.Start());
    std::string reply;
    EXPECT_EQ(HttpPost(server.Url("/x"), "a=1", reply, kFormHeader, Trusting()), kHttpFailure);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpPostTest, RefusesRepliesBeyondTheLimit) {
    HttpOptions options = Trusting();
    options.maxReplyBytes = 4096;
    // 17 is the 15-character prefix plus the closing quote and brace, so atLimit is exactly 4096
    // bytes and overLimit is 4097.
    const std::string atLimit = "{\"auth\":1,\"x\":\"" + std::string(4096 - 17, 'a') + "\"}";
    const std::string overLimit = "{\"auth\":1,\"x\":\"" + std::string(4097 - 17, 'a') + "\"}";
    ASSERT_EQ(atLimit.size(), 4096u);

    CTestTlsServer server(s_server);
    server.SetResponder([&](const ReceivedRequest& request, httplib::Response& response) {
        const std::string& content = request.path == "/at" ? atLimit : overLimit;
        // /at serves atLimit. Both /over and /chunked serve overLimit, but /chunked sends it
        // without a Content-Length.
        if (request.path == "/chunked") {
            // No length announced: the limit must hold while the bytes arrive.
            response.set_chunked_content_provider("text/plain",
                                                  [content](std::size_t, httplib::DataSink& sink) {
                                                      sink.write(content.data(), content.size());
                                                      sink.done();
                                                      return true;
                                                  });
        } else {
            response.set_content(content, "text/plain");
        }
    });
    ASSERT_TRUE(server.Start());

    std::string reply;
    EXPECT_EQ(HttpPost(server.Url("/at"), "", reply, kFormHeader, options), kHttpSuccess);
    EXPECT_EQ(reply, atLimit);
    // Both over-limit replies must fail with the reply left empty, not cut down to 4096 bytes.
    for (const char* path : {"/over", "/chunked"}) {
        SCOPED_TRACE(path);
        reply.clear();
        EXPECT_EQ(HttpPost(server.Url(path), "", reply, kFormHeader, options), kHttpFailure);
        EXPECT_TRUE(reply.empty());
    }
}

TEST_F(HttpPostTest, GivesUpOnAServerThatDoesNotAnswer) {
    CTestTlsServer server(s_server);
    server.SetResponder([](const ReceivedRequest&, httplib::Response& response) {
        // The responder sleeps 1500 ms against a 300 ms totalTimeout. The 1200 ms bound on elapsed
        // time stays below that sleep, so a pass shows HttpPost did not wait for the answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        response.set_content("{\"auth\":1}", "application/json");
    });
    ASSERT_TRUE(server.Start());
    HttpOptions options = Trusting();
    options.totalTimeout = std::chrono::milliseconds(300);

    const auto start = std::chrono::steady_clock::now();
    std::string reply;
    EXPECT_EQ(HttpPost(server.Url("/slow"), "", reply, kFormHeader, options), kHttpFailure);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
    EXPECT_TRUE(reply.empty());
}

TEST_F(HttpPostTest, KeptConnectionIsReusedAndFreshCallsAreNot) {
    CTestTlsServer server(s_server);
    ASSERT_TRUE(server.Start());
    {
        // The connection lives only in this block, so it is gone before the fresh calls. The
        // remote port tells connections apart: the three /kept requests must share one port, while
        // the two HttpPost calls must each have their own.
        CHttpConnection connection;
        for (int i = 0; i < 3; ++i) {
            std::string reply;
            EXPECT_EQ(connection.Post(server.Url("/kept"), "a=1", reply, kFormHeader, Trusting()),
                      kHttpSuccess);
            EXPECT_EQ(reply, "{\"auth\":\"1\"}");
        }
    }
    for (int i = 0; i < 2; ++i) {
        std::string reply;
        EXPECT_EQ(HttpPost(server.Url("/fresh"), "a=1", reply, kFormHeader, Trusting()),
                  kHttpSuccess);
    }
    std::set<int> keptPorts;
    std::set<int> freshPorts;
    for (const ReceivedRequest& request : server.Requests()) {
        (request.path == "/kept" ? keptPorts : freshPorts).insert(request.remotePort);
    }
    EXPECT_EQ(keptPorts.size(), 1u);
    EXPECT_EQ(freshPorts.size(), 2u);
}

TEST_F(HttpPostTest, KeptConnectionIsNotReusedUnderOtherTrust) {
    CTestTlsServer server(s_server);
    ASSERT_TRUE(server.Start());
    // The second call uses default options, with no caFile. It must fail, and the count of 1 shows
    // it must not reuse the connection verified under the first options.
    CHttpConnection connection;
    std::string reply;
    EXPECT_EQ(connection.Post(server.Url("/x"), "", reply, kFormHeader, Trusting()), kHttpSuccess);
    reply.clear();
    // Without the authority file the server is unknown, even though a connection verified
    // under that file is still open.
    EXPECT_EQ(connection.Post(server.Url("/x"), "", reply, kFormHeader, HttpOptions()),
              kHttpFailure);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpPostTest, ConcurrentCallsShareOneConnectionObject) {
    CTestTlsServer server(s_server);
    ASSERT_TRUE(server.Start());
    CHttpConnection connection;
    // Four threads each post five times through one CHttpConnection, so 20 successes and 20
    // recorded requests are expected. Each body names its thread and round.
    std::atomic<int> successes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                std::string reply;
                const std::string body = "t=" + std::to_string(t) + "&i=" + std::to_string(i);
                if (connection.Post(server.Url("/x"), body, reply, kFormHeader, Trusting()) ==
                        kHttpSuccess &&
                    reply == "{\"auth\":\"1\"}") {
                    ++successes;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(successes.load(), 20);
    EXPECT_EQ(server.Requests().size(), 20u);
}

} // namespace
} // namespace cofferly
