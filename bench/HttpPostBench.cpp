// A run of service requests over one kept connection against a fresh connection (TCP and TLS
// handshakes) per request, to a local TLS server.

#include "core/service/CHttpConnection.h"
#include "core/service/HttpPost.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

// Both benchmarks read these, and main sets them before any benchmark runs: the URL carries the
// port the server was bound to, and the options name the authority file the client checks the
// server against.
std::string g_url;
cofferly::HttpOptions g_options;
// Every request in both benchmarks carries the same body and header, so the two runs differ only
// in how their connections are made.
const std::string kBody = "user_name=4A6F62&pwd=5061737377&masterpwd=&RECORDID=00000000000000AB";
const std::string kHeaders = "Content-Type: application/x-www-form-urlencoded";

void AddExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is both issuer and subject of its own extensions, as a self-signed
    // certificate needs.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    // X509_add_ext appends a copy at the end of the list (index -1), so the local extension is
    // freed right after.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A self-signed certificate for 127.0.0.1 that is its own authority.
void MakeIdentity(std::unique_ptr<EVP_PKEY, KeyDeleter>& key,
                  std::unique_ptr<X509, CertificateDeleter>& certificate) {
    key.reset(EVP_EC_gen("P-256"));
    certificate.reset(X509_new());
    X509* cert = certificate.get();
    // X509 versions count from zero, so 2 makes a version 3 certificate, the version that can
    // carry extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The certificate is valid from an hour before now until a day ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key.get());
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("bench"), -1, -1, 0);
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1");
    X509_sign(cert, key.get(), EVP_sha256());
}

void FreshConnectionPerCall(benchmark::State& state) {
    for (auto _ : state) {
        std::string reply;
        if (cofferly::HttpPost(g_url, kBody, reply, kHeaders, g_options) !=
            cofferly::kHttpSuccess) {
            // After one failed request the loop stops, so failures are not timed as if they were
            // requests.
            state.SkipWithError("request failed");
            break;
        }
    }
}
BENCHMARK(FreshConnectionPerCall)->Unit(benchmark::kMillisecond);

void KeptConnection(benchmark::State& state) {
    // The connection outlives every iteration, so each Post after the first can reuse it.
    cofferly::CHttpConnection connection;
    for (auto _ : state) {
        std::string reply;
        if (connection.Post(g_url, kBody, reply, kHeaders, g_options) != cofferly::kHttpSuccess) {
            state.SkipWithError("request failed");
            break;
        }
    }
}
BENCHMARK(KeptConnection)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Initialize runs first so that it removes the benchmark flags from argc and argv.
    benchmark::Initialize(&argc, argv);
    std::unique_ptr<EVP_PKEY, KeyDeleter> key;
    std::unique_ptr<X509, CertificateDeleter> certificate;
    MakeIdentity(key, certificate);
    const std::filesystem::path caFile =
        std::filesystem::temp_directory_path() / "cofferly-bench-authority.pem";
    FILE* file = std::fopen(caFile.c_str(), "w");
    if (file == nullptr) {
        return 1;
    }
    // Only the certificate is written, not the key: the client needs it as its authority, and the
    // server keeps the key in memory.
    PEM_write_X509(file, certificate.get());
    std::fclose(file);
    g_options.caFile = caFile.string();

    httplib::SSLServer server(certificate.get(), key.get());
    // Accepted sockets inherit this from the listener: answers go out at once, as a production
    // web server sends them, instead of waiting on the client's delayed acknowledgement.
    server.set_socket_options([](int socket) {
        httplib::default_socket_options(socket);
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    });
    // Let one connection carry the whole run, as a web server's keep-alive would.
    server.set_keep_alive_max_count(1000000);
    server.set_keep_alive_timeout(60);
    // Every POST to any path gets the same fixed JSON answer, so the time spent is mostly
    // transport and not request handling.
    server.Post(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{\"auth\":\"1\",\"recordIdAry\":[\"00000000000000AB\"]}",
                             "application/json");
    });
    // Any port lets the system choose a free one on the loopback address; a result of zero or less
    // means the bind failed.
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        return 1;
    }
    g_url = "https://127.0.0.1:" + std::to_string(port) + "/teams/webservice/getMostViewed.php";
    // listen_after_bind blocks, so the server runs on its own thread until stop is called.
    std::thread serving([&] { server.listen_after_bind(); });

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // stop ends the listen loop so the thread can be joined before the authority file is removed.
    server.stop();
    serving.join();
    std::filesystem::remove(caFile);
    return 0;
}
