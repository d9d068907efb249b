/*
 * Provides helpers and a gtest fixture that runs a connector against a local TLS server. Suite
 * setup makes one authority and one server identity, then writes the authority to a PEM file in a
 * temporary directory named per process. Each test starts a fresh CTestTlsServer with that
 * identity and builds a connector whose settings point at it and at that CA file. The server
 * answers from a shared map of canned JSON keyed by endpoint name. The connector's transport
 * records each posted URL and body before doing the real HttpPost, so tests set replies with
 * Answer and read what was sent with BodiesFor. The free functions make and open values encrypted
 * with a company key and split multipart bodies.
 */
#include "core/service/VaultServiceFixture.h"

#include "core/crypto/CDBEncrypter.h"

#include <unistd.h>

namespace cofferly::test {

namespace {

const std::string kBoundaryLine = "\r\n--_____________0xKbdsKBkUBIbYBYUbyBbBhTmLbOuNdArY\r\n";
// Endpoint names in answers and in BodiesFor are written without this prefix.
constexpr const char* kServicePrefix = "/teams/webservice/";

// Takes either letter case and gives -1 for any other character, which OpenSent treats as
// malformed.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string EncodeBase64(const std::string& bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    std::size_t i = 0;
    // Each full 3-byte group becomes four characters, six bits each from the top; for example
    // "Man" is 0x4D616E, giving indexes 19, 22, 5 and 46, which spell "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned value = (static_cast<unsigned char>(bytes[i]) << 16) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                               static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            text += kAlphabet[(value >> shift) & 63];
    }
    // Handles the one or two bytes left over: one byte gives two characters plus "==", so "M"
    // becomes "TQ==", and two bytes give three characters plus "=".
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        text += kAlphabet[(value >> 18) & 63];
        text += kAlphabet[(value >> 12) & 63];
        text += rest == 2 ? kAlphabet[(value >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::string SealForReply(const std::string& companyKey, const std::string& value) {
    CDBEncrypter encrypter(companyKey);
    // Encrypts with the company key and Base64-encodes the raw bytes, so the result can go
    // straight into a canned answer.
    const std::vector<unsigned char> sealed = encrypter.EncryptText(value);
    return EncodeBase64(std::string(sealed.begin(), sealed.end()));
}

std::string OpenSent(const std::string& companyKey, const std::string& sent) {
    // A missing "0x" prefix or an odd length returns marker text instead of a value. Text that is
    // just "0x" passes this check and sends no bytes to DecryptText.
    if (sent.rfind("0x", 0) != 0 || sent.size() % 2 != 0)
        return "<not 0x hex>";
    std::vector<unsigned char> bytes;
    for (std::size_t i = 2; i + 1 < sent.size(); i += 2) {
        const int high = HexDigit(sent[i]);
        const int low = HexDigit(sent[i + 1]);
        if (high < 0 || low < 0)
            return "<not 0x hex>";
        // Two digits make one byte; for example "4f" gives 4*16+15 = 79.
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    CDBEncrypter encrypter(companyKey);
    return encrypter.DecryptText(bytes);
}

std::vector<std::pair<std::string, std::string>> MultipartPairs(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // A part is the text between one boundary line and the next. Text after the last boundary is
    // never read, because a part needs a boundary after it.
    std::size_t position = body.find(kBoundaryLine);
    while (position != std::string::npos) {
        const std::size_t start = position + kBoundaryLine.size();
        const std::size_t next = body.find(kBoundaryLine, start);
        if (next == std::string::npos)
            break;
        const std::string part = body.substr(start, next - start);
        // For a part such as name="title" followed by two newlines and then Hello, +6 skips the
        // six characters of name=" to reach the name. +3 skips the closing quote and both newlines
        // to reach the value, giving ("title", "Hello").
        const std::size_t nameStart = part.find("name=\"");
        const std::size_t nameEnd = part.find("\"\n\n");
        if (nameStart != std::string::npos && nameEnd != std::string::npos)
            pairs.emplace_back(part.substr(nameStart + 6, nameEnd - nameStart - 6),
                               part.substr(nameEnd + 3));
        position = next;
    }
    // Removes the first three named pairs found; a body with fewer than three pairs is returned
    // unchanged.
    if (pairs.size() >= 3)
        pairs.erase(pairs.begin(), pairs.begin() + 3);
    return pairs;
}

std::string PartValue(const std::vector<std::pair<std::string, std::string>>& pairs,
                      const std::string& name) {
    // When a name appears more than once, the first pair with that name wins.
    for (const auto& [key, value] : pairs) {
        if (key == name)
            return value;
    }
    return "<absent>";
}

void VaultServiceFixture::SetUpTestSuite() {
    s_directory =
        std::filesystem::temp_directory_path() / ("cofferly-vaultio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(s_directory);
    s_caFile = s_directory / "authority.pem";
    s_authority = MakeAuthority("Cofferly test authority");
    s_identity = MakeServerCertificate(s_authority, "IP:127.0.0.1");
    ASSERT_TRUE(WritePem(s_caFile, s_authority.certificate.get()));
}

void VaultServiceFixture::TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(s_directory, ignored);
}

void VaultServiceFixture::SetUp() {
    // The map and the record are reached through shared_ptr copies captured by the lambdas, so
    // server and transport callbacks share them with the fixture without capturing this.
    m_answers = std::make_shared<std::map<std::string, std::string>>();
    m_server = std::make_unique<CTestTlsServer>(s_identity);
    auto answers = m_answers;
    m_server->SetResponder([answers](const ReceivedRequest& request, httplib::Response& response) {
        std::string name = request.path;
        // The prefix is stripped only when the path starts with it; any other path is looked up as
        // it stands.
        if (name.rfind(kServicePrefix, 0) == 0)
            name.erase(0, std::string(kServicePrefix).size());
        const auto found = answers->find(name);
        // An endpoint with no answer set gets {"auth":1}.
        response.set_content(found != answers->end() ? found->second : "{\"auth\":1}",
                             "application/json");
    });
    // The server is started before its Host() goes into the settings below.
    ASSERT_TRUE(m_server->Start());
    m_connector = std::make_shared<CDBConnector>();
    m_posted = std::make_shared<Posted>();
    auto posted = m_posted;
    m_connector->SetTransport([posted](const std::string& url, const std::string& body,
                                       std::string& reply, const std::string& headers,
                                       const HttpOptions& options) {
        {
            // The lock covers only the recording and is released before the real post, so
            // BodiesFor does not wait on a network round trip.
            const std::lock_guard lock(posted->mutex);
            posted->urlsAndBodies.emplace_back(url, body);
        }
        // The request still goes over TLS to the test server; only the recording is added.
        return HttpPost(url, body, reply, headers, options);
    });
    ConnectionSettings settings;
    settings.hostName = "vault.example.com";
    // selfHostedHostName carries the local server's host, which the connector is pointed at.
    settings.selfHostedHostName = m_server->Host();
    settings.userName = "ann@example.com";
    settings.password = "secret";
    settings.port = kDefaultConnectionPort;
    settings.caFile = s_caFile.string();
    m_connector->SetSettings(settings);
    // Each service error code the connector reports is appended to m_notices in arrival order.
    m_connector->SetServiceErrorHandler([this](std::uint16_t code) { m_notices.push_back(code); });
}

void VaultServiceFixture::TearDown() {
    // The connector closes its kept-alive connections before the server stops.
    m_connector.reset();
    m_server.reset();
}

// Overwrites any earlier answer for the same endpoint; the responder sees the change because it
// shares the map.
void VaultServiceFixture::Answer(const std::string& endpoint, const std::string& json) {
    (*m_answers)[endpoint] = json;
}

std::vector<std::string> VaultServiceFixture::BodiesFor(const std::string& endpoint) const {
    std::vector<std::string> bodies;
    const std::lock_guard lock(m_posted->mutex);
    for (const auto& [url, body] : m_posted->urlsAndBodies) {
        // Matching on the URL's ending ignores scheme and host; bodies come back in the order they
        // were posted.
        if (url.ends_with(kServicePrefix + endpoint))
            bodies.push_back(body);
    }
    return bodies;
}

void VaultServiceFixture::SetCompanyKey(const std::string& key) {
    // Only masterPassword changes; the rest of the settings made in SetUp are written back as they
    // were.
    ConnectionSettings settings = m_connector->GetSettings();
    settings.masterPassword = key;
    m_connector->SetSettings(settings);
}

} // namespace cofferly::test
