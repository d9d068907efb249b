/*
 * Exercises the preference manager against a fake transport: each test sets the reply text, calls
 * a load or save method, then inspects the recorded requests, the service-error codes and the
 * getters. Loads post form-encoded credentials to getAppPrefDetails and parse a JSON reply. That
 * reply's details hold quoted values, and its column object packs visibility and width into one
 * number. Saves post a multipart body to saveAppPre, with the three credentials first and then the
 * changed pairs in order. A malformed reply raises code 4444 through the service-error handler,
 * and the fixture gives the manager a private temporary data home whose folders are also checked.
 */
#include "core/prefs/CAppPrefMgr.h"

#include "core/model/CUserItem.h"
#include "core/platform/ScopedTempDir.h"
#include "core/service/ServiceEndpoints.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cofferly {
namespace {

// Must match the boundary the connector writes, since ParametersOf splits the body on it.
const std::string kBoundary = "_____________0xKbdsKBkUBIbYBYUbyBbBhTmLbOuNdArY";

// One captured transport call; SavedPairs searches the headers for the multipart content type.
struct Request {
    std::string url;
    std::string body;
    std::string headers;
};

// The named values of a multipart body after the three credentials.
ParameterPairs ParametersOf(const std::string& body) {
    // The body must begin with the separator and end with one after the last part, and each part
    // is the name header, the name, a quote and two newlines, then the value. For example
    // ...name="pwd" followed by two newlines, secret and a separator gives {"pwd", "secret"}. A
    // part lacking the header or the quote-newline mark, or a body with no final separator, fails
    // the test and returns the pairs parsed so far.
    const std::string separator = "\r\n--" + kBoundary + "\r\n";
    const std::string head = "Content-Disposition: form-data; name=\"";
    ParameterPairs pairs;
    std::size_t position = separator.size();
    while (position < body.size()) {
        const std::size_t end = body.find(separator, position);
        const std::string part = body.substr(position, end - position);
        const std::size_t nameEnd = part.find("\"\n\n");
        if (part.compare(0, head.size(), head) != 0 || nameEnd == std::string::npos ||
            end == std::string::npos) {
            ADD_FAILURE() << "malformed part: " << part;
            return pairs;
        }
        pairs.emplace_back(part.substr(head.size(), nameEnd - head.size()),
                           part.substr(nameEnd + 3));
        position = end + separator.size();
    }
    // The three leading pairs are dropped only after checking that they are the credential names
    // in this order.
    if (pairs.size() < 3 || pairs[0].first != "user_name" || pairs[1].first != "pwd" ||
        pairs[2].first != "masterpwd") {
        ADD_FAILURE() << "credentials do not lead the body";
        return pairs;
    }
    return ParameterPairs(pairs.begin() + 3, pairs.end());
}

// A reply holding every preference; values can be replaced or removed by key.
class PreferenceReply {
public:
    // Holds every key a load needs, in a fixed order, with raw JSON values (quotes included), so a
    // test can swap in a number, an object or an empty string.
    PreferenceReply() {
        m_details = {
            {"CURRENTTYPE", "\"00000000000000AB\""},
            {"CURRENTCATEGORY", "\"12345678ABCDEF01\""},
            {"WINDOWPOS", "\"0,1,-1,-1,10,20,800,600\""},
            {"SORTINFO", "\"65548\""},
            {"SHOWDETAILPANE", "\"0\""},
            {"DETAILPANEWIDTH", "\"300\""},
            {"AUTOLOCK", "\"1\""},
            {"ROWCOLOR", "\"15663086\""},
            {"SLEEPMINUTES", "\"15\""},
            {"MAXSLEEPMINUTES", "\"30\""},
            {"PWDGENFLAG", "\"23\""},
            {"CSAESENSITIVESEARCH", "\"1\""},
            {"WHOLEWORDSEARCH", "\"1\""},
            {"LASTVIEW", "\"0\""},
            {"AUTOSUBMIT", "\"1\""},
            {"SEARCHCOLUMN", "\"-1\""},
            {"CLEARCLIPBOARDONEXIT", "\"1\""},
            {"CLEARCLIPBOARDTIMER", "\"15\""},
            {"MINIMISETOSYSTRAY", "\"1\""},
            {"EXPORTIMPORTTIP", "\"4294967295\""},
            {"BACKUPRESTORETIP", "\"-2147483648\""},
            {"LOGINATTEMPTCOUNT", "\"3\""},
            {"PASSWDPOLICYCHARSETFLAG", "\"5\""},
            {"PASSWDPOLICYMINLENGTH", "\"8\""},
            {"HINTQNO", "\"2\""},
            {"HINTQANSWER", "\"Ymx1ZQ==\""},
            {"HINTQUESTION", "\"Q29sb3VyPw==\""},
        };
        // Covers the three forms the loader meets: a quoted 65621 = 65536 + 85 (bit 16 for
        // visible, the low bits for width), a bare JSON number 85, and non-numeric text. Columns 4
        // to 14 each get 65536 + 100.
        m_columns = "{\"COLUMN1\":\"65621\",\"COLUMN2\":85,\"COLUMN3\":\"garbage\"";
        for (int id = 4; id <= 14; ++id) {
            m_columns +=
                ",\"COLUMN" + std::to_string(id) + "\":\"" + std::to_string(65536 + 100) + "\"";
        }
        m_columns += "}";
    }

    // Replaces the value of every entry with that key and does nothing for an absent key, so Set
    // never adds a key.
    PreferenceReply& Set(const std::string& key, const std::string& json) {
        for (auto& [name, value] : m_details) {
            if (name == key) {
                value = json;
            }
        }
        return *this;
    }
    // A removed key is missing from the reply, which makes the load fail.
    PreferenceReply& Remove(const std::string& key) {
        std::erase_if(m_details, [&key](const auto& entry) { return entry.first == key; });
        return *this;
    }
    PreferenceReply& Columns(const std::string& json) {
        m_columns = json;
        return *this;
    }

    // Produces auth "1", then the details object in insertion order, then the column JSON
    // unchanged under colmnDetailsAry.
    std::string Text() const {
        std::string text = "{\"auth\":\"1\",\"appdetailsAry\":{";
        for (std::size_t i = 0; i < m_details.size(); ++i) {
            text += (i == 0 ? "\"" : ",\"") + m_details[i].first + "\":" + m_details[i].second;
        }
        return text + "},\"colmnDetailsAry\":" + m_columns + "}";
    }

private:
    std::vector<std::pair<std::string, std::string>> m_details;
    std::string m_columns;
};

class CAppPrefMgrTest : public ::testing::Test {
protected:
    CAppPrefMgrTest() {
        // Records each call, appends the chosen reply to the output and always reports HTTP
        // success, so any failure comes from the reply text alone.
        m_connector->SetTransport([this](const std::string& url, const std::string& body,
                                         std::string& reply, const std::string& headers,
                                         const HttpOptions&) {
            m_requests.push_back({url, body, headers});
            reply += m_answer;
            return kHttpSuccess;
        });
        // Collects the codes the connector reports, so tests can expect exactly one 4444 after a
        // bad reply and none after a good one.
        m_connector->SetServiceErrorHandler(
            [this](std::uint16_t code) { m_notices.push_back(code); });
        // Built after the transport and handler are in place, with the temporary folder as its
        // data home.
        m_manager = std::make_unique<CAppPrefMgr>(m_connector, m_dataHome.Path());
    }

    // The parameters of the only request so far, which must have gone to saveAppPre.
    ParameterPairs SavedPairs() {
        // Exactly one request must have been made; otherwise the test fails and an empty list is
        // returned.
        if (m_requests.size() != 1) {
            ADD_FAILURE() << m_requests.size() << " requests";
            return {};
        }
        EXPECT_EQ(m_requests[0].url, "https:///teams/webservice/saveAppPre.php");
        EXPECT_NE(m_requests[0].headers.find("multipart/form-data"), std::string::npos);
        return ParametersOf(m_requests[0].body);
    }

    testing::ScopedTempDir m_dataHome;
    std::shared_ptr<CDBConnector> m_connector = std::make_shared<CDBConnector>();
    std::unique_ptr<CAppPrefMgr> m_manager;
    std::vector<Request> m_requests;
    std::vector<std::uint16_t> m_notices;
    // An authorised answer with no data, enough for any save to succeed.
    std::string m_answer = "{\"auth\":\"1\"}";
    // A default user, whose empty credentials appear in every request.
    CUserItem m_user;
};

// Before any load the getters give defaults, and constructing the manager sends nothing.
TEST_F(CAppPrefMgrTest, DefaultsHoldUntilTheLoad) {
    const CAppPrefMgr& prefs = *m_manager;
    // 000000000000FFFF is the text of CUID::Wildcard, as the view-state save case shows.
    EXPECT_EQ(prefs.GetCurrentType().ToText(), "000000000000FFFF");
    EXPECT_EQ(prefs.GetCurrentGroup().ToText(), "000000000000FFFF");
    EXPECT_EQ(prefs.GetWindowPosText(), "");
    EXPECT_EQ(prefs.GetUserColumns(), CShowColumns());
    EXPECT_EQ(prefs.GetSortInfo(), 0u);
    EXPECT_EQ(prefs.GetShowDetailPane(), 1);
    EXPECT_EQ(prefs.GetDetailPaneWidth(), 250);
    EXPECT_EQ(prefs.GetAutoLock(), 0);
    EXPECT_EQ(prefs.GetRowColor(), 0xFFFFFFu);
    EXPECT_EQ(prefs.GetSleepMinutes(), 60);
    EXPECT_EQ(prefs.GetMaxSleepMinutes(), 60);
    EXPECT_EQ(prefs.GetLastView(), 1);
    // The default has the flag off and the number zero, unlike the {false, 1} that a loaded value
    // of zero or below gives.
    EXPECT_EQ(prefs.GetClearClipboardTimer(), (ClipboardTimer{false, 0}));
    EXPECT_EQ(prefs.GetPasswordPolicy().minLength, 4);
    EXPECT_FALSE(prefs.GetPasswordPolicy().lettersRequired);
    EXPECT_FALSE(prefs.GetPasswordPolicy().digitsRequired);
    EXPECT_EQ(prefs.GetHintAnswer(), "");
    EXPECT_TRUE(m_requests.empty());
}

TEST_F(CAppPrefMgrTest, LoadReadsEveryValue) {
    m_answer = PreferenceReply().Text();
    ASSERT_TRUE(m_manager->LoadPreferences(&m_user));
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].url, "https:///teams/webservice/getAppPrefDetails.php");
    // The load request is form-encoded, not multipart, and carries only the three empty
    // credentials.
    EXPECT_EQ(m_requests[0].body, "user_name=&pwd=&masterpwd=");
    EXPECT_TRUE(m_notices.empty());

    const CAppPrefMgr& prefs = *m_manager;
    EXPECT_EQ(prefs.GetCurrentType().ToText(), "00000000000000AB");
    EXPECT_EQ(prefs.GetCurrentGroup().ToText(), "12345678ABCDEF01");
    EXPECT_EQ(prefs.GetWindowPosText(), "0,1,-1,-1,10,20,800,600");
    // The reply's 65548 is 0x1000C, that is 65536 + 12.
    EXPECT_EQ(prefs.GetSortInfo(), 0x1000Cu);
    EXPECT_EQ(prefs.GetShowDetailPane(), 0);
    EXPECT_EQ(prefs.GetDetailPaneWidth(), 300);
    EXPECT_EQ(prefs.GetAutoLock(), 1);
    EXPECT_EQ(prefs.GetRowColor(), 15663086u);
    EXPECT_EQ(prefs.GetSleepMinutes(), 15);
    EXPECT_EQ(prefs.GetMaxSleepMinutes(), 30);
    EXPECT_EQ(prefs.GetPwdGenFlag(), 23);
    EXPECT_EQ(prefs.GetCaseSensitiveSearch(), 1);
    EXPECT_EQ(prefs.GetWholeWordSearch(), 1);
    EXPECT_EQ(prefs.GetLastView(), 0);
    EXPECT_EQ(prefs.GetAutoSubmit(), 1);
    EXPECT_EQ(prefs.GetSearchColumn(), -1);
    EXPECT_EQ(prefs.GetClearClipboardOnExit(), 1);
    EXPECT_EQ(prefs.GetClearClipboardTimer(), (ClipboardTimer{true, 15}));
    EXPECT_EQ(prefs.GetMinimiseToSysTray(), 1);
    EXPECT_EQ(prefs.GetExportImportTip(), 0xFFFFFFFFu);
    // A word with its top bit set, handed back as a negative number, keeps its 32 bits.
    EXPECT_EQ(prefs.GetBackupRestoreTip(), 0x80000000u);
    EXPECT_EQ(prefs.GetLoginAttemptCount(), 3);
    EXPECT_EQ(prefs.GetPasswordPolicy().minLength, 8);
    EXPECT_TRUE(prefs.GetPasswordPolicy().lettersRequired);
    EXPECT_TRUE(prefs.GetPasswordPolicy().digitsRequired);
    EXPECT_EQ(prefs.GetHintQuestionNumber(), 2);
    EXPECT_EQ(prefs.GetHintAnswer(), "blue");
    EXPECT_EQ(prefs.GetHintQuestion(), "Colour?");

    const CShowColumns& columns = prefs.GetUserColumns();
    EXPECT_TRUE(columns.IsVisible(1));
    // 65621 gives visible, with width 85 taken from the low bits.
    EXPECT_EQ(columns.GetWidth(1), 85);
    EXPECT_FALSE(columns.IsVisible(2)); // 85 alone: hidden
    EXPECT_EQ(columns.GetWidth(2), 85);
    EXPECT_TRUE(columns.IsVisible(3)); // garbage: the default
    EXPECT_EQ(columns.GetWidth(3), 85);
    EXPECT_EQ(columns.GetWidth(14), 100);
    // Column 0 is not in the reply and keeps its default: visible, width 27.
    EXPECT_TRUE(columns.IsVisible(0));
    EXPECT_EQ(columns.GetWidth(0), 27);
}

TEST_F(CAppPrefMgrTest, ClipboardTimerValueGivesFlagAndNumber) {
    struct Case {
        std::string stored;
        ClipboardTimer timer;
    };
    const Case cases[] = {
        {"0", {false, 1}}, {"15", {true, 15}}, {"1", {true, 1}}, {"-3", {false, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Only the timer value differs from the full reply, so each load succeeds and just that
        // field varies.
        m_answer = PreferenceReply().Set("CLEARCLIPBOARDTIMER", "\"" + c.stored + "\"").Text();
        ASSERT_TRUE(m_manager->LoadPreferences(&m_user));
        EXPECT_EQ(m_manager->GetClearClipboardTimer(), c.timer);
    }
}

TEST_F(CAppPrefMgrTest, IdentifiersAndColumnsReplaceOnlyWhatTheyShould) {
    // Set locally first so the load can show which of them it keeps.
    m_manager->SetCurrentGroup(CUID::FromText("0000000000000042"));
    CShowColumns narrowed;
    narrowed.SetWidth(5, 30);
    m_manager->SetUserColumns(narrowed);

    // An empty type keeps the all-types identifier, text that is no identifier keeps the
    // group, and an empty column object brings back the default columns.
    m_answer = PreferenceReply()
                   .Set("CURRENTTYPE", "\"\"")
                   .Set("CURRENTCATEGORY", "\"not an id\"")
                   .Columns("{}")
                   .Text();
    ASSERT_TRUE(m_manager->LoadPreferences(&m_user));
    EXPECT_EQ(m_manager->GetCurrentType(), CUID::Wildcard());
    EXPECT_EQ(m_manager->GetCurrentGroup().ToText(), "0000000000000042");
    EXPECT_EQ(m_manager->GetUserColumns(), CShowColumns());
}

TEST_F(CAppPrefMgrTest, AMissingKeyStopsTheLoadAndNotifies) {
    m_answer = PreferenceReply().Remove("AUTOLOCK").Text();
    EXPECT_FALSE(m_manager->LoadPreferences(&m_user));
    // One failed load raises one notice.
    EXPECT_EQ(m_notices, (std::vector<std::uint16_t>{4444}));
    // Read before the gap.
    EXPECT_EQ(m_manager->GetWindowPosText(), "0,1,-1,-1,10,20,800,600");
    EXPECT_EQ(m_manager->GetDetailPaneWidth(), 300);
    // The columns count as read before the gap, although the reply text lists them after the
    // details.
    EXPECT_EQ(m_manager->GetUserColumns().GetWidth(14), 100);
    // Defaults after it.
    EXPECT_EQ(m_manager->GetAutoLock(), 0);
    EXPECT_EQ(m_manager->GetRowColor(), 0xFFFFFFu);
    EXPECT_EQ(m_manager->GetHintAnswer(), "");

    // Each bad reply fails the same way. The cases are: empty or non-JSON text; a missing key near
    // the end; ROWCOLOR at 2^32, one past the largest unsigned 32-bit word; SORTINFO one below the
    // smallest signed 32-bit value; columns that are not an object; and a detail that is an
    // object.
    for (const std::string& bad :
         {std::string(), std::string("<html>"), PreferenceReply().Remove("HINTQUESTION").Text(),
          PreferenceReply().Set("ROWCOLOR", "\"4294967296\"").Text(),
          PreferenceReply().Set("SORTINFO", "\"-2147483649\"").Text(),
          PreferenceReply().Columns("\"none\"").Text(),
          PreferenceReply().Set("SLEEPMINUTES", "{\"a\":1}").Text()}) {
        SCOPED_TRACE(bad);
        m_notices.clear();
        EXPECT_FALSE(m_manager->LoadPreferences(&m_user));
        EXPECT_EQ(m_notices, (std::vector<std::uint16_t>{4444}));
    }
}

TEST_F(CAppPrefMgrTest, NoUserNoRequest) {
    FontDescription font;
    // A null user, or a DPI of zero or below, gives failure before any request is built.
    EXPECT_FALSE(m_manager->LoadPreferences(nullptr));
    EXPECT_EQ(m_manager->LoadFont(nullptr, font, 96, {}), 0);
    EXPECT_EQ(m_manager->SaveFont(nullptr, font, 96, 0), 0);
    EXPECT_EQ(m_manager->LoadFont(&m_user, font, 0, {}), 0);
    EXPECT_EQ(m_manager->SaveFont(&m_user, font, -96, 0), 0);
    EXPECT_TRUE(m_requests.empty());
    EXPECT_TRUE(m_notices.empty());
}

// Each saver must return 1, send exactly its own pairs in the listed order after the credentials,
// and update what its getter returns.
TEST_F(CAppPrefMgrTest, EachSaverSendsItsPairsInOrder) {
    const CUID type = CUID::FromText("00000000000000AB");
    ClipboardTimer timer{true, 5};
    struct Case {
        std::string name;
        std::function<int(CAppPrefMgr&, const CUserItem*)> save;
        ParameterPairs pairs;
        std::function<bool(const CAppPrefMgr&)> stored;
    };
    const Case cases[] = {
        {"window",
         [](CAppPrefMgr& m, auto) { return m.SetWindowPosText("0,1,2"); },
         {{"WINDOWPOS", "0,1,2"}},
         [](auto& m) { return m.GetWindowPosText() == "0,1,2"; }},
        {"row colour",
         [](CAppPrefMgr& m, auto) { return m.SetRowColor(0xFFEEDD); },
         {{"ROWCOLOR", "16772829"}},
         [](auto& m) { return m.GetRowColor() == 0xFFEEDD; }},
        {"generator",
         [](CAppPrefMgr& m, auto) { return m.SetPwdGenFlag(-7); },
         {{"PWDGENFLAG", "-7"}},
         [](auto& m) { return m.GetPwdGenFlag() == -7; }},
        {"view",
         [](CAppPrefMgr& m, auto) { return m.SetLastView(0); },
         {{"LASTVIEW", "0"}},
         [](auto& m) { return m.GetLastView() == 0; }},
        // Tip words with the top bit set are written unsigned, as they are read back.
        {"export tips",
         [](CAppPrefMgr& m, auto) { return m.SetExportImportTip(0x80000001); },
         {{"EXPORTIMPORTTIP", "2147483649"}},
         [](auto& m) { return m.GetExportImportTip() == 0x80000001; }},
        {"backup tips",
         [](CAppPrefMgr& m, auto) { return m.SetBackupRestoreTip(6); },
         {{"BACKUPRESTORETIP", "6"}},
         [](auto& m) { return m.GetBackupRestoreTip() == 6; }},
        {"attempts",
         [](CAppPrefMgr& m, auto user) { return m.SetLoginAttemptCount(user, 10); },
         {{"LOGINATTEMPTCOUNT", "10"}},
         [](auto& m) { return m.GetLoginAttemptCount() == 10; }},
        {"view state",
         [type](CAppPrefMgr& m, auto) {
             // 0x1000C is sent as 65548 and the wildcard group as its identifier text.
             return m.SaveViewState(0x1000C, 0, 321, type, CUID::Wildcard());
         },
         {{"SORTINFO", "65548"},
          {"SHOWDETAILPANE", "0"},
          {"DETAILPANEWIDTH", "321"},
          {"CURRENTTYPE", "00000000000000AB"},
          {"CURRENTCATEGORY", "000000000000FFFF"}},
         [type](auto& m) { return m.GetSortInfo() == 0x1000C && m.GetCurrentType() == type; }},
        {"options",
         [](CAppPrefMgr& m, auto) { return m.SaveOptionsSheet(1, 20, 0, -1); },
         {{"AUTOLOCK", "1"}, {"SLEEPMINUTES", "20"}, {"AUTOSUBMIT", "0"}, {"SEARCHCOLUMN", "-1"}},
         [](auto& m) { return m.GetSearchColumn() == -1 && m.GetSleepMinutes() == 20; }},
        {"security",
         [timer](CAppPrefMgr& m, auto) { return m.SaveSecurityPage(true, false, timer); },
         {{"MINIMISETOSYSTRAY", "1"}, {"CLEARCLIPBOARDONEXIT", "0"}, {"CLEARCLIPBOARDTIMER ", "5"}},
         [timer](auto& m) { return m.GetClearClipboardTimer() == timer; }},
        {"security, no timer",
         [](CAppPrefMgr& m, auto) {
             // With the flag off, the number 9 is not sent and 0 goes out instead.
             return m.SaveSecurityPage(false, true, {false, 9});
         },
         {{"MINIMISETOSYSTRAY", "0"}, {"CLEARCLIPBOARDONEXIT", "1"}, {"CLEARCLIPBOARDTIMER ", "0"}},
         [](auto& m) { return m.GetClearClipboardOnExit() == 1; }},
        {"pairs",
         [](CAppPrefMgr& m, auto) {
             // Raw pairs pass through unchanged, so no getter is checked.
             return m.SavePreferencePairs({{"HINTQNO", "3"}});
         },
         {{"HINTQNO", "3"}},
         [](auto&) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so SavedPairs sees only this saver's request.
        m_requests.clear();
        EXPECT_EQ(c.save(*m_manager, &m_user), 1);
        EXPECT_EQ(SavedPairs(), c.pairs);
        EXPECT_TRUE(c.stored(*m_manager));
    }
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(CAppPrefMgrTest, TheColumnSetIsSavedUnderTheEmptyTypeId) {
    CShowColumns columns;
    columns.SetVisible(2, false);
    columns.SetWidth(12, 10);
    // The column set goes in one request: a columnInfoTable marker, an empty TYPEID, then columns
    // 1 to 14, each packed as in the reply.
    m_manager->SaveUserColumns(columns);
    ParameterPairs expected = {{"columnInfoTable", "1"}, {"TYPEID", ""}};
    for (int id = 1; id <= 14; ++id) {
        // The widths are the defaults: 140 for columns 1 and 2, 24 from column 12 on and 85
        // otherwise; column 12 is expected at 24 though 10 was set on it. Hidden column 2 gets no
        // 65536 bit.
        const int width = id <= 2 ? 140 : id == 12 ? 24 : id >= 13 ? 24 : 85;
        expected.emplace_back("COLUMN" + std::to_string(id),
                              std::to_string((id == 2 ? 0 : 65536) + width));
    }
    EXPECT_EQ(SavedPairs(), expected);
    EXPECT_EQ(m_manager->GetUserColumns(), columns);
}

TEST_F(CAppPrefMgrTest, LoginAttemptCountAboveTenIsOnlyKeptLocally) {
    // Values above ten, and any value set with no user, are stored but not sent; the setter still
    // returns 1.
    EXPECT_EQ(m_manager->SetLoginAttemptCount(&m_user, 11), 1);
    EXPECT_EQ(m_manager->GetLoginAttemptCount(), 11);
    EXPECT_EQ(m_manager->SetLoginAttemptCount(nullptr, 2), 1);
    EXPECT_EQ(m_manager->GetLoginAttemptCount(), 2);
    EXPECT_TRUE(m_requests.empty());
}

TEST_F(CAppPrefMgrTest, AFailedSaveNotifiesAndKeepsTheLocalValue) {
    // An empty reply and a JSON reply without auth both fail the save with a notice, yet the new
    // value stays in the manager.
    for (const std::string& answer : {std::string(), std::string("{\"status\":\"ok\"}")}) {
        SCOPED_TRACE(answer);
        m_answer = answer;
        m_notices.clear();
        EXPECT_EQ(m_manager->SetLastView(7), 0);
        EXPECT_EQ(m_manager->GetLastView(), 7);
        EXPECT_EQ(m_notices, (std::vector<std::uint16_t>{4444}));
    }
    // A reply with auth "0" also fails the save, but raises no notice.
    m_answer = "{\"auth\":\"0\"}";
    m_notices.clear();
    EXPECT_EQ(m_manager->SetLastView(8), 0);
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(CAppPrefMgrTest, FontSizesTravelInPoints) {
    FontDescription font;
    font.height = -16;
    font.width = 0;
    font.weight = 700;
    font.italic = 1;
    font.underline = 0;
    font.strikeOut = 1;
    font.charSet = 238;
    font.quality = 5;
    font.pitchAndFamily = 34;
    font.faceName = "DejaVu Sans";
    // 96 is the DPI and 3 the internal leading; with a negative height the leading is unused, and
    // 16 pixels give 16 * 72 / 96 = 12 points.
    EXPECT_EQ(m_manager->SaveFont(&m_user, font, 96, 3), 1);
    const ParameterPairs expected = {
        {"appPrefTable", "1"},   {"FONTHEIGHT", "12"},         {"FONTWIDTH", "0"},
        {"FONTESCAPEMENT", "0"}, {"FONTORIENTATION", "0"},     {"FONTWEIGHT", "700"},
        {"FONTITALIC", "1"},     {"FONTUNDERLINE", "0"},       {"FONTSTRIKEOUT", "1"},
        {"FONTCHARSET", "238"},  {"FONTOUTPRECISION", "0"},    {"FONTCLIPPRECISION", "0"},
        {"FONTQUALITY", "5"},    {"FONTPITCHANDFAMILY", "34"}, {"FONTNAME", "DejaVu Sans"},
    };
    EXPECT_EQ(SavedPairs(), expected);

    // A positive height is the cell height: the internal leading comes off first.
    m_requests.clear();
    font.height = 19;
    // 19 - 3 = 16 pixels, again 12 points.
    m_manager->SaveFont(&m_user, font, 96, 3);
    EXPECT_EQ(SavedPairs()[1], (std::pair<std::string, std::string>{"FONTHEIGHT", "12"}));

    std::string details = "{\"auth\":\"1\",\"appdetailsAry\":{\"FONTHEIGHT\":\"12\",\"FONTWIDTH\":"
                          "\"0\",\"FONTESCAPEMENT\":\"0\",\"FONTORIENTATION\":\"0\",\"FONTWEIGHT\":"
                          "\"400\",\"FONTITALIC\":\"0\",\"FONTUNDERLINE\":\"1\",\"FONTSTRIKEOUT\":"
                          "\"0\",\"FONTCHARSET\":\"0\",\"FONTOUTPRECISION\":\"3\","
                          "\"FONTCLIPPRECISION\":\"2\",\"FONTQUALITY\":\"1\","
                          "\"FONTPITCHANDFAMILY\":\"49\",\"FONTNAME\":\"liberation mono\"}}";
    m_answer = details;
    FontDescription loaded;
    loaded.faceName = "Sans";
    // 12 points at 96 DPI come back as a height of -16. The face counts as installed although its
    // case differs from the list entry.
    EXPECT_EQ(m_manager->LoadFont(&m_user, loaded, 96, {"DejaVu Sans", "Liberation Mono"}), 1);
    EXPECT_EQ(loaded.height, -16);
    EXPECT_EQ(loaded.weight, 400);
    EXPECT_EQ(loaded.underline, 1);
    EXPECT_EQ(loaded.outPrecision, 3);
    EXPECT_EQ(loaded.clipPrecision, 2);
    EXPECT_EQ(loaded.pitchAndFamily, 49);
    EXPECT_EQ(loaded.faceName, "liberation mono"); // as received

    // A face that is not installed leaves the name alone.
    loaded.faceName = "Sans";
    // At 120 DPI, 12 points become 12 * 120 / 72 = 20 pixels, stored as -20; the received face is
    // not in the list, so faceName stays.
    EXPECT_EQ(m_manager->LoadFont(&m_user, loaded, 120, {"DejaVu Sans"}), 1);
    EXPECT_EQ(loaded.faceName, "Sans");
    EXPECT_EQ(loaded.height, -20);

    // A bad reply notifies and leaves the font as it was.
    const FontDescription before = loaded;
    m_answer = "{\"auth\":\"1\",\"appdetailsAry\":{\"FONTHEIGHT\":\"9\"}}";
    // The reply lacks every field but FONTHEIGHT, so the load fails as a whole instead of applying
    // the one value.
    EXPECT_EQ(m_manager->LoadFont(&m_user, loaded, 96, {"Sans"}), 0);
    EXPECT_EQ(loaded, before);
    EXPECT_EQ(m_notices, (std::vector<std::uint16_t>{4444}));
}

// MulDiv computes number * numerator / denominator, rounding halves away from zero, and gives -1
// for a zero denominator or a result outside int.
TEST(FontDescriptionTest, MulDivRoundsToTheNearest) {
    struct Case {
        int number;
        int numerator;
        int denominator;
        int result;
    };
    // For example, 11 * 96 / 72 = 14.67 rounds to 15, and 5 * 7 / -2 = -17.5 rounds to -18.
    // 2147483647 * 2 overflows int and gives -1, while -2147483647 * 2 / 2 fits again and is
    // returned.
    const Case cases[] = {
        {12, 96, 72, 16},
        {-16, 72, 96, -12},
        {10, 96, 72, 13},
        {11, 96, 72, 15},
        {9, 120, 72, 15},
        {-9, 120, 72, -15},
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {3, 1, 0, -1},
        {0, 5, 7, 0},
        {5, 7, -2, -18},
        {2147483647, 2, 1, -1},
        {-2147483647, 2, 2, -2147483647},
        {-2147483647 - 1, 1, 1, -1}, // not negatable: refused
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " " << c.numerator << " " << c.denominator;
    }
    // A negative height drops its sign and a positive one loses the leading first, then pixels
    // become points; PointsToFontHeight goes back and returns a negative height.
    EXPECT_EQ(FontHeightToPoints(-16, 96, 0), 12);
    EXPECT_EQ(FontHeightToPoints(19, 96, 3), 12);
    EXPECT_EQ(PointsToFontHeight(12, 96), -16);
    // A height whose points do not fit is refused inside (-1), never negated past the range.
    EXPECT_EQ(FontHeightToPoints(-2147483647 - 1, 1, 0), 1);
    // Taking a leading of -5 from 2147483647 would pass the int range, so -1 comes back.
    EXPECT_EQ(FontHeightToPoints(2147483647, 96, -5), -1);
}

TEST_F(CAppPrefMgrTest, DataFoldersAreCreatedPrivateUnderTheDataHome) {
    const std::filesystem::path data = m_dataHome.Path() / "Brindlecot" / "Cofferly";
    EXPECT_EQ(m_manager->GetDataFolder(), data);
    EXPECT_EQ(m_manager->GetBackupFolder(), data / "Backup");
    // All three levels exist as directories with mode 0700 once the manager is built.
    for (const auto& folder : {data.parent_path(), data, data / "Backup"}) {
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_EQ(m_manager->GetUserDataFolder("42"), data / "42");
    // A user id is accepted only as one plain path component: empty, dot names, separators and an
    // embedded NUL (the three-byte string) all give an empty path.
    for (const std::string& id :
         {std::string(), std::string("."), std::string(".."), std::string("../x"),
          std::string("a/b"), std::string("a\0b", 3)}) {
        EXPECT_TRUE(m_manager->GetUserDataFolder(id).empty()) << id;
    }
    // A data home that cannot hold folders leaves them empty.
    const std::filesystem::path blocked = m_dataHome.Path() / "file";
    { std::ofstream(blocked) << "x"; }
    // With a regular file as the data home no folder can be made, so every folder getter returns
    // an empty path.
    const CAppPrefMgr blockedPrefs(m_connector, blocked);
    EXPECT_TRUE(blockedPrefs.GetDataFolder().empty());
    EXPECT_TRUE(blockedPrefs.GetBackupFolder().empty());
    EXPECT_TRUE(blockedPrefs.GetUserDataFolder("42").empty());
}

TEST(CAppPrefMgrInstanceTest, TheProcessWideManagerCanBeReplaced) {
    testing::ScopedTempDir home;
    // The replacement that Instance() builds takes its data home from this variable, as the check
    // on its data folder shows.
    const testing::ScopedEnv dataHome("XDG_DATA_HOME", home.Path().c_str());
    auto manager = std::make_shared<CAppPrefMgr>(std::make_shared<CDBConnector>(), home.Path());
    CAppPrefMgr::SetInstance(manager);
    EXPECT_EQ(CAppPrefMgr::Instance(), manager);
    // Null clears the shared manager, so the next Instance() builds a new one.
    CAppPrefMgr::SetInstance(nullptr);
    const std::shared_ptr<CAppPrefMgr> fresh = CAppPrefMgr::Instance();
    EXPECT_NE(fresh, manager);
    EXPECT_EQ(fresh->GetDataFolder(), home.Path() / "Brindlecot" / "Cofferly");
    // Cleared again so later tests in this process do not get this test's manager.
    CAppPrefMgr::SetInstance(nullptr);
}

} // namespace
} // namespace cofferly
