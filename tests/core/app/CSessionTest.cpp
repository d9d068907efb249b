/*
 * Drives CSession start-up and reload against a CDBConnector whose transport is replaced by a
 * lambda. That lambda answers each request from m_answers by the last path segment of its URL and
 * logs the segment in m_requested. The fixture fills answers for a two-user list, one type, one
 * group, the records and one custom icon. Each test may overwrite entries before it calls Start or
 * Reload, then checks the chosen user, the loaded counts, the order of requests, or the status,
 * message and icon flag of each failure. Preference data lives in a per-process temporary folder,
 * which the destructor removes.
 */
#include "core/app/CSession.h"

#include "core/model/CUserItem.h"
#include "core/prefs/CAppPrefMgr.h"
#include "core/search/CSmartTypesMgr.h"
#include "core/service/CDBConnector.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cofferly {
namespace {

// Builds one entry of the user-list JSON. The e-mail field repeats the name, and disabled sets
// ISACCOUNTDISABLED to 1.
std::string User(const std::string& id, const std::string& name, bool disabled = false) {
    return "{\"USERID\":\"" + id + "\",\"USERNAME\":\"" + name +
           "\",\"PLATFORMNAME\":\"Standalone Windows\",\"FULL_NAME\":\"F\",\"DESCRIPTION\":\"\","
           "\"EMAIL\":\"" +
           name +
           "\",\"CONTACT_INFORMATION\":\"\",\"GROUPPERMISSION\":7,\"TYPEPERMISSION\":7,"
           "\"RECORDPERMISSION\":7,\"DATAPERMISSION\":63,\"CANCHANGEPASSWORD\":1,"
           "\"ISACCOUNTDISABLED\":" +
           (disabled ? "1" : "0") + "}";
}

// FIELD1 gets the given text, and FIELD2 to FIELD10 are empty strings.
std::string Fields(const std::string& first) {
    std::string json = ",\"FIELD1\":\"" + first + "\"";
    for (int i = 2; i <= 10; ++i)
        json += ",\"FIELD" + std::to_string(i) + "\":\"\"";
    return json;
}

// Each record id ends in the record's 1-based position, so Records({"a", "b"}) yields ids ending
// in 1 and 2. Every record after the first is preceded by a comma, and all records share the
// fixture's one type and one group.
std::string Records(const std::vector<std::string>& firstFields) {
    std::string json = "{\"auth\":1,\"recordsAry\":[";
    for (std::size_t i = 0; i < firstFields.size(); ++i) {
        json += (i ? ",{" : "{") + std::string("\"RECORDID\":\"00C100000000000") +
                std::to_string(i + 1) +
                "\",\"TYPEUID\":\"00A1000000000001\",\"GROUPUID\":\"00B1000000000001\"" +
                Fields(firstFields[i]) +
                ",\"NOTE\":\"\",\"HASATTACHMENT\":0,\"HASCUSTOMFIELD\":0,\"VIEWCOUNT\":0}";
    }
    return json + "],\"fieldAry\":[]}";
}

// A connector whose requests are answered from a table by endpoint name, without a network, and
// a keyless vault with one type, one group and the records named.
class CSessionTest : public ::testing::Test {
protected:
    CSessionTest() {
        m_connector->SetTransport([this](const std::string& url, const std::string&,
                                         std::string& reply, const std::string&,
                                         const HttpOptions&) {
            // For a URL ending in "/getAllRecords.php", the endpoint is "getAllRecords.php".
            const std::string endpoint = url.substr(url.rfind('/') + 1);
            m_requested.push_back(endpoint);
            const auto it = m_answers.find(endpoint);
            // An endpoint with no table entry gets a bare authorised reply, so extra requests
            // still succeed.
            reply += it == m_answers.end() ? std::string("{\"auth\":1}") : it->second;
            return kHttpSuccess;
        });
        // Service error codes are collected in m_notices instead of reaching the application's
        // notice handling.
        m_connector->SetServiceErrorHandler(
            [this](std::uint16_t code) { m_notices.push_back(code); });
        ConnectionSettings settings;
        settings.selfHostedHostName = "vault.test";
        settings.userName = "Ann@Example.com";
        settings.password = "typed";
        m_connector->SetSettings(settings);
        // Two users are listed; the session must pick U2, the second one, by matching the e-mail
        // it is given.
        m_answers["getUserInfo.php"] = "{\"auth\":1,\"userListAry\":[" +
                                       User("U1", "zed@example.com") + "," +
                                       User("U2", "ann@example.com") + "]}";
        m_answers["editcategory.php"] = "{\"auth\":1,\"categoriesAry\":[]}";
        m_answers["getAllType.php"] = "{\"auth\":1,\"typesAry\":[{\"UID\":\"00A1000000000001\","
                                      "\"NAME\":\"Web Login\",\"ICONID\":1,\"MASKS\":0" +
                                      Fields("Site") + "}]}";
        m_answers["getAllCategory.php"] =
            "{\"auth\":1,\"categoriesAry\":[{\"GROUPID\":\"00B1000000000001\",\"NAME\":\"Shared\","
            "\"RECORDPERMISSION\":0,\"GROUPPERMISSIONPREVAILS\":0}],\"userIdAry\":[{\"USERID\":"
            "[\"U2\"]}],\"subGroupAry\":[{\"SUBGROUPID\":[]}]}";
        m_answers["getAllRecords.php"] = Records({"first"});
        m_answers["getCustomIcon.php"] =
            "{\"auth\":1,\"customIconAry\":[{\"ICONINDEX\":301,\"DATA\":\"UE5H\"}]}";
        // The preferences reply is unauthorised, and the first test shows that start-up still
        // succeeds with it.
        m_answers["getAppPrefDetails.php"] = "{\"auth\":0}";
    }
    ~CSessionTest() override { std::filesystem::remove_all(m_dataHome); }

    // Each session gets a fresh CAppPrefMgr over the shared connector, and a name that is unique
    // to the process.
    std::unique_ptr<CSession> MakeSession() {
        return std::make_unique<CSession>(m_connector,
                                          std::make_shared<CAppPrefMgr>(m_connector, m_dataHome),
                                          "cofferly-session-test-" + std::to_string(::getpid()));
    }

    // The process id in the folder name keeps parallel test processes from sharing a folder.
    std::filesystem::path m_dataHome =
        std::filesystem::temp_directory_path() / ("cofferly-session-" + std::to_string(::getpid()));
    std::shared_ptr<CDBConnector> m_connector = std::make_shared<CDBConnector>();
    std::map<std::string, std::string> m_answers;
    std::vector<std::string> m_requested;
    std::vector<std::uint16_t> m_notices;
};

TEST_F(CSessionTest, StartFindsTheUserIgnoringCaseAndLoadsVaultIconsAndSmartLists) {
    const auto session = MakeSession();
    // The typed e-mail differs in case from the stored one, which checks that the lookup ignores
    // case.
    const CSession::Result result = session->Start("ANN@example.COM", "typed");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.message, "");
    ASSERT_NE(session->CurrentUser(), nullptr);
    EXPECT_EQ(session->CurrentUser()->GetUserID(), "U2");
    // The user's password is the one passed to Start.
    EXPECT_EQ(session->CurrentUser()->GetPassword(), "typed");
    // The connector must hold the very same user object as the session.
    EXPECT_EQ(m_connector->GetCurrentUser(), session->CurrentUser());
    EXPECT_EQ(session->Database().GetRecords().GetCount(), 1u);
    ASSERT_EQ(session->CustomIcons().GetCount(), 1u);
    EXPECT_EQ(session->CustomIcons().GetAt(0)->GetIconNumber(), 301);
    EXPECT_NE(CSmartTypesMgr::Instance(), nullptr);
    // The order of start-up: users, vault, preferences, icons.
    const std::vector<std::string> order = {"getUserInfo.php",       "getAllType.php",
                                            "getAllCategory.php",    "getAllRecords.php",
                                            "getAppPrefDetails.php", "getCustomIcon.php"};
    // Keeps only the endpoints listed in order, so other requests such as editcategory.php do not
    // disturb the order check.
    std::vector<std::string> seen;
    for (const std::string& endpoint : m_requested) {
        if (std::find(order.begin(), order.end(), endpoint) != order.end())
            seen.push_back(endpoint);
    }
    EXPECT_EQ(seen, order);

    // ClearVault must leave the record list empty while the session lives on.
    session.get()->ClearVault();
    EXPECT_EQ(session->Database().GetRecords().GetCount(), 0u);
}

TEST_F(CSessionTest, StartFailuresGiveTheirMessages) {
    struct Case {
        const char* what;
        std::string users;
        std::string records;
        CSession::Result expected;
    };
    // Every start failure has status 1. The third member is the error-icon flag, which is true for
    // the two user-lookup failures and false for a disabled account or an unreadable vault.
    const Case cases[] = {
        {"unknown e-mail",
         "{\"auth\":1,\"userListAry\":[" + User("U1", "zed@example.com") + "]}",
         Records({}),
         {1, "Unexpected error. Please contact administrator.", true}},
        {"user list unreadable",
         "not json",
         Records({}),
         {1, "Unexpected error. Please contact administrator.", true}},
        {"disabled",
         "{\"auth\":1,\"userListAry\":[" + User("U2", "ann@example.com", true) + "]}",
         Records({}),
         {1, "Your account has been disabled. Please contact administrator.", false}},
        {"vault unreadable",
         m_answers["getUserInfo.php"],
         "{\"auth\":1}",
         {1, "Unable to load database. Please contact administrator.", false}},
    };
    // Answers are set before each new session, so no case sees the state left by an earlier one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_answers["getUserInfo.php"] = c.users;
        m_answers["getAllRecords.php"] = c.records;
        const auto session = MakeSession();
        const CSession::Result result = session->Start("ann@example.com", "typed");
        EXPECT_EQ(result.status, c.expected.status);
        EXPECT_EQ(result.message, c.expected.message);
        EXPECT_EQ(result.errorIcon, c.expected.errorIcon);
    }
}

TEST_F(CSessionTest, ReloadRefillsEverythingWithTheConnectionsPassword) {
    const auto session = MakeSession();
    ASSERT_EQ(session->Start("ann@example.com", "typed").status, 0);
    // Changes the password on the connection after start-up. Reload must then take the password
    // from there, not from the one given to Start.
    ConnectionSettings settings = m_connector->GetSettings();
    settings.password = "changed";
    m_connector->SetSettings(settings);
    m_answers["getAllRecords.php"] = Records({"first", "second"});
    m_answers["getCustomIcon.php"] = "{\"auth\":1,\"customIconAry\":[{\"ICONINDEX\":302,"
                                     "\"DATA\":\"UE5H\"},{\"ICONINDEX\":303,\"DATA\":\"UE5H\"}]}";
    // Kept so the test can check that Reload replaces the smart-lists manager with a new instance.
    const std::shared_ptr<CSmartTypesMgr> oldManager = CSmartTypesMgr::Instance();

    const CSession::Result result = session->Reload();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.message, "");
    ASSERT_NE(session->CurrentUser(), nullptr);
    EXPECT_EQ(session->CurrentUser()->GetUserID(), "U2");
    EXPECT_EQ(session->CurrentUser()->GetPassword(), "changed");
    EXPECT_EQ(m_connector->GetCurrentUser(), session->CurrentUser());
    EXPECT_EQ(session->Users().GetCount(), 2u);
    EXPECT_EQ(session->Database().GetRecords().GetCount(), 2u);
    EXPECT_EQ(session->CustomIcons().GetCount(), 2u);
    EXPECT_NE(CSmartTypesMgr::Instance(), oldManager);
}

TEST_F(CSessionTest, ReloadFailuresEndOrWarn) {
    struct Case {
        const char* what;
        std::string users;
        std::string records;
        CSession::Result expected;
    };
    // A lost or disabled user ends the session with status 1 and the error icon. An unreadable
    // vault only warns, with status 0 and no error icon.
    const Case cases[] = {
        {"user gone",
         "{\"auth\":1,\"userListAry\":[" + User("U1", "zed@example.com") + "]}",
         Records({"first"}),
         {1, "Cannot connect to database. So please quit it and try to connect again.", true}},
        {"disabled meanwhile",
         "{\"auth\":1,\"userListAry\":[" + User("U2", "ann@example.com", true) + "]}",
         Records({"first"}),
         {1, "Your account has been disabled. Please contact administrator.", true}},
        {"vault unreadable",
         m_answers["getUserInfo.php"],
         "{\"auth\":1}",
         {0, "Unable to load database. Please contact administrator.", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case first starts with a good user list and one record, so only Reload sees the
        // answers of that case.
        m_answers["getUserInfo.php"] =
            "{\"auth\":1,\"userListAry\":[" + User("U2", "ann@example.com") + "]}";
        m_answers["getAllRecords.php"] = Records({"first"});
        const auto session = MakeSession();
        ASSERT_EQ(session->Start("ann@example.com", "typed").status, 0);
        m_answers["getUserInfo.php"] = c.users;
        m_answers["getAllRecords.php"] = c.records;
        const CSession::Result result = session->Reload();
        EXPECT_EQ(result.status, c.expected.status);
        EXPECT_EQ(result.message, c.expected.message);
        EXPECT_EQ(result.errorIcon, c.expected.errorIcon);
    }
}

} // namespace
} // namespace cofferly
