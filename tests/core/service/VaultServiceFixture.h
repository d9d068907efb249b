#pragma once

#include "core/service/CDBConnector.h"
#include "core/service/CTestTlsServer.h"
#include "core/service/TestCertificates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace cofferly::test {

// Standard Base64 with padding, as the server sends vault values.
std::string EncodeBase64(const std::string& bytes);
// The value as the server sends it for a vault encrypted with companyKey.
std::string SealForReply(const std::string& companyKey, const std::string& value);
// The text of a value the writer sent encrypted ("0x" and lower-case hex).
std::string OpenSent(const std::string& companyKey, const std::string& sent);

// The (name, value) parts of a multipart body after the three credential parts.
std::vector<std::pair<std::string, std::string>> MultipartPairs(const std::string& body);
// The value of one part; "<absent>" when there is none.
std::string PartValue(const std::vector<std::pair<std::string, std::string>>& pairs,
                      const std::string& name);

// A connector pointed at a TLS server on the loopback address that answers each endpoint with a
// canned JSON text ({"auth":1} unless told otherwise) and records the requests and the service
// notices.
class VaultServiceFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The reply to every later request for endpoint (such as "getAllType.php").
    void Answer(const std::string& endpoint, const std::string& json);
    std::vector<ReceivedRequest> Requests() const { return m_server->Requests(); }
    // The bodies of the requests for endpoint, in order, as the connector posted them (the
    // server's own parser would take multipart bodies apart).
    std::vector<std::string> BodiesFor(const std::string& endpoint) const;
    // Replaces the settings' company key (empty: a vault without one).
    void SetCompanyKey(const std::string& key);

    static inline std::filesystem::path s_directory;
    static inline std::filesystem::path s_caFile;
    static inline TestCertificate s_authority;
    static inline TestCertificate s_identity;

    std::unique_ptr<CTestTlsServer> m_server;
    std::shared_ptr<CDBConnector> m_connector;
    std::vector<std::uint16_t> m_notices;

private:
    struct Posted {
        std::mutex mutex;
        std::vector<std::pair<std::string, std::string>> urlsAndBodies;
    };

    std::shared_ptr<std::map<std::string, std::string>> m_answers;
    std::shared_ptr<Posted> m_posted;
};

} // namespace cofferly::test
