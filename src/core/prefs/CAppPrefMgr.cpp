/*
 * Holds the signed-in user's preferences in memory and moves them to and from the service.
 * LoadPreferences and LoadFont fetch one getAppPrefDetails reply through a lazily created
 * CAppPrefs and read members of its "appdetailsAry" object into fields. The Save methods and
 * saving setters store their values first, then build ordered name/value pairs and send them
 * through SavePreferencePairs. A TreeError caught in the loaders or in SavePreferencePairs
 * notifies the connector and gives false or 0. One process-wide manager is kept behind a mutex,
 * and the hint question and answer are wiped whenever they are replaced and on destruction.
 */
#include "core/prefs/CAppPrefMgr.h"

#include "core/crypto/Encodings.h"
#include "core/crypto/SecureWipe.h"
#include "core/model/CUserItem.h"
#include "core/platform/TextCodec.h"
#include "core/platform/XdgPaths.h"
#include "core/prefs/CAppPrefs.h"
#include "core/service/CReplyTree.h"
#include "core/service/ServiceEndpoints.h"

#include <boost/property_tree/exceptions.hpp>

#include <limits>
#include <mutex>

namespace cofferly {

namespace {

// Guards g_instance only; the manager's own members have no lock.
std::mutex g_instanceMutex;
std::shared_ptr<CAppPrefMgr> g_instance;

// An unsigned 32-bit member. The server keeps these words in 64-bit columns and may hand back
// a word with the top bit set as a negative number; that is taken as the same 32 bits.
// The members of the reply's "appdetailsAry" object.
struct AppDetails {
    // Borrowed reference: an AppDetails must not outlive the reply tree it reads, so each one is
    // built on the stack beside its tree.
    const CReplyTree& tree;

    std::string GetText(const std::string& key) const {
        return tree.GetText("appdetailsAry." + key);
    }
    int GetInt(const std::string& key) const { return tree.GetInt("appdetailsAry." + key); }
};

// Plain text such as "4294967295" parses directly. Otherwise a leading minus is taken as two's
// complement, so "-1" gives 0u - 1 = 4294967295 and "-2147483648" gives 0x80000000. "-2147483649",
// a lone "-" or any other text raises ptree_bad_data.
std::uint32_t GetUInt32(const AppDetails& details, const std::string& key) {
    const std::string text = details.GetText(key);
    if (const std::optional<std::uint32_t> value = ParseUnsigned32(text)) {
        return *value;
    }
    if (text.size() > 1 && text[0] == '-') {
        const std::optional<std::uint32_t> magnitude = ParseUnsigned32(text.substr(1));
        if (magnitude && *magnitude <= 0x80000000u) {
            return 0u - *magnitude;
        }
    }
    throw boost::property_tree::ptree_bad_data("reply member is not an unsigned 32-bit number",
                                               text);
}

// Turns Base64 field text into raw bytes carried in a std::string, so the hint keeps whatever
// bytes were stored.
std::string DecodeBytes(const std::string& base64) {
    const std::vector<unsigned char> bytes = DecodeFieldBase64(base64);
    return std::string(bytes.begin(), bytes.end());
}

// Clears the old text's buffer before the assignment takes the string over, so a replaced hint
// does not linger in released memory.
void ReplaceSecret(std::string& stored, std::string replacement) {
    SecureWipe(stored);
    stored = std::move(replacement);
}

} // namespace

// A null connector falls back to the process-wide one. The folders are set in order: the backup
// folder is kept only if the data folder was made private. Both stay empty when no data home can
// be found, and GetUserDataFolder then returns empty.
CAppPrefMgr::CAppPrefMgr(std::shared_ptr<CDBConnector> connector, std::filesystem::path dataHome)
    : m_connector(connector ? std::move(connector) : CDBConnector::Instance()),
      m_currentType(CUID::Wildcard()), m_currentGroup(CUID::Wildcard()) {
    if (dataHome.empty()) {
        dataHome = DataHome();
    }
    if (dataHome.empty()) {
        return;
    }
    const std::filesystem::path company = dataHome / "Brindlecot";
    const std::filesystem::path data = company / "Cofferly";
    const std::filesystem::path backup = data / "Backup";
    std::error_code error;
    // The error is ignored here; EnsurePrivateDirectory below decides whether each folder is
    // usable.
    std::filesystem::create_directories(dataHome, error);
    if (EnsurePrivateDirectory(company) && EnsurePrivateDirectory(data)) {
        m_dataFolder = data;
        if (EnsurePrivateDirectory(backup)) {
            m_backupFolder = backup;
        }
    }
}

// Only the hint strings are wiped; the other preferences are left to normal destruction.
CAppPrefMgr::~CAppPrefMgr() {
    SecureWipe(m_hintAnswer);
    SecureWipe(m_hintQuestion);
}

// Creates the shared manager under the mutex, so concurrent first calls still yield one instance.
std::shared_ptr<CAppPrefMgr> CAppPrefMgr::Instance() {
    const std::lock_guard lock(g_instanceMutex);
    if (!g_instance) {
        g_instance = std::make_shared<CAppPrefMgr>();
    }
    return g_instance;
}

void CAppPrefMgr::SetInstance(std::shared_ptr<CAppPrefMgr> manager) {
    const std::lock_guard lock(g_instanceMutex);
    g_instance = std::move(manager);
}

// Created on the first request with the connector chosen in the constructor. There is no lock,
// because the class is used from one thread.
CAppPrefs& CAppPrefMgr::GetAppPrefs() {
    if (!m_appPrefs) {
        m_appPrefs = std::make_shared<CAppPrefs>(m_connector);
    }
    return *m_appPrefs;
}

// Returns false without any request when there is no user. A TreeError from the request or from
// reading stops at the first failing member, notifies the connector with kStatusServiceError and
// gives false. Members read before the failure keep their new values.
bool CAppPrefMgr::LoadPreferences(const CUserItem* user) {
    if (user == nullptr) {
        return false;
    }
    try {
        CReplyTree tree;
        GetAppPrefs().GetAppPrefDetails(tree);
        ReadPreferences(tree);
    } catch (const TreeError&) {
        m_connector->NotifyServiceError(kStatusServiceError);
        return false;
    }
    return true;
}

void CAppPrefMgr::ReadPreferences(const CReplyTree& tree) {
    // The value is discarded. The call only checks that the reply carries "auth", failing before
    // any field changes when it does not.
    tree.GetText("auth");
    const AppDetails details{tree};
    // Each pair binds a reply key to the field it may overwrite, so both identifiers go through
    // one validation path.
    for (const auto& [key, target] : {std::pair{"CURRENTTYPE", &m_currentType},
                                      std::pair{"CURRENTCATEGORY", &m_currentGroup}}) {
        const std::string text = details.GetText(key);
        bool valid = false;
        const CUID id = CUID::FromText(text, &valid);
        // A value that is not an identifier's text would name no item; the view keeps its own.
        if (!text.empty() && valid) {
            *target = id;
        }
    }
    m_windowPos = details.GetText("WINDOWPOS");

    // Starts from default columns on every load. When "colmnDetailsAry" is empty, every column is
    // reset rather than kept from an earlier load.
    CShowColumns columns;
    if (!tree.GetArray("colmnDetailsAry").empty()) {
        // Column ids run from 1 to kColumnCount - 1. Id 0 is neither read here nor saved by
        // ColumnSetPairs.
        for (int id = 1; id < CShowColumns::kColumnCount; ++id) {
            // A value that is not a 32-bit number leaves that column at its default.
            columns.SetFromStoredText(
                id, tree.GetText("colmnDetailsAry." + CShowColumns::StoredName(id)));
        }
    }
    m_columns = columns;

    m_sortInfo = GetUInt32(details, "SORTINFO");
    m_showDetailPane = details.GetInt("SHOWDETAILPANE");
    m_detailPaneWidth = details.GetInt("DETAILPANEWIDTH");
    m_autoLock = details.GetInt("AUTOLOCK");
    m_rowColor = GetUInt32(details, "ROWCOLOR");
    m_sleepMinutes = details.GetInt("SLEEPMINUTES");
    m_maxSleepMinutes = details.GetInt("MAXSLEEPMINUTES");
    m_pwdGenFlag = details.GetInt("PWDGENFLAG");
    m_caseSensitiveSearch = details.GetInt("CSAESENSITIVESEARCH");
    m_wholeWordSearch = details.GetInt("WHOLEWORDSEARCH");
    m_lastView = details.GetInt("LASTVIEW");
    m_autoSubmit = details.GetInt("AUTOSUBMIT");
    m_searchColumn = details.GetInt("SEARCHCOLUMN");
    m_clearClipboardOnExit = details.GetInt("CLEARCLIPBOARDONEXIT");

    // A stored count of minutes where zero or less means off. For 5, the timer becomes enabled
    // with 5 minutes. For 0 or -3, it becomes disabled with its minutes clamped to 1.
    const int timer = details.GetInt("CLEARCLIPBOARDTIMER");
    m_clearClipboardTimer = ClipboardTimer{timer > 0, timer >= 1 ? timer : 1};

    m_minimiseToSysTray = details.GetInt("MINIMISETOSYSTRAY");
    m_exportImportTip = GetUInt32(details, "EXPORTIMPORTTIP");
    m_backupRestoreTip = GetUInt32(details, "BACKUPRESTORETIP");
    m_loginAttemptCount = details.GetInt("LOGINATTEMPTCOUNT");

    const int charsetFlag = details.GetInt("PASSWDPOLICYCHARSETFLAG");
    const int minLength = details.GetInt("PASSWDPOLICYMINLENGTH");
    m_passwordPolicy = PolicyFromServer(charsetFlag, minLength);

    m_hintQuestionNumber = details.GetInt("HINTQNO");
    // Both hint strings arrive Base64-encoded; the old values are wiped before the decoded ones
    // take their place.
    ReplaceSecret(m_hintAnswer, DecodeBytes(details.GetText("HINTQANSWER")));
    ReplaceSecret(m_hintQuestion, DecodeBytes(details.GetText("HINTQUESTION")));
}

// The stored height is in points and is converted for pixelsPerInch. The eight byte-sized members
// are cast to uint8_t, so a stored 300 would become 44. On success, the whole copy replaces font
// and 1 is returned.
int CAppPrefMgr::LoadFont(const CUserItem* user, FontDescription& font, int pixelsPerInch,
                          const std::vector<std::string>& installedFonts) {
    if (user == nullptr || pixelsPerInch <= 0) {
        return 0;
    }
    // Filled on a copy, so a bad reply leaves the caller's font whole.
    FontDescription loaded = font;
    try {
        CReplyTree tree;
        GetAppPrefs().GetAppPrefDetails(tree);
        tree.GetText("auth");
        const AppDetails details{tree};
        loaded.height = PointsToFontHeight(details.GetInt("FONTHEIGHT"), pixelsPerInch);
        loaded.width = details.GetInt("FONTWIDTH");
        loaded.escapement = details.GetInt("FONTESCAPEMENT");
        loaded.orientation = details.GetInt("FONTORIENTATION");
        loaded.weight = details.GetInt("FONTWEIGHT");
        for (const auto& [key, field] : {std::pair{"FONTITALIC", &loaded.italic},
                                         std::pair{"FONTUNDERLINE", &loaded.underline},
                                         std::pair{"FONTSTRIKEOUT", &loaded.strikeOut},
                                         std::pair{"FONTCHARSET", &loaded.charSet},
                                         std::pair{"FONTOUTPRECISION", &loaded.outPrecision},
                                         std::pair{"FONTCLIPPRECISION", &loaded.clipPrecision},
                                         std::pair{"FONTQUALITY", &loaded.quality},
                                         std::pair{"FONTPITCHANDFAMILY", &loaded.pitchAndFamily}}) {
            *field = static_cast<std::uint8_t>(details.GetInt(key));
        }
        // The stored face name replaces the caller's only when a case-insensitive Windows-1252
        // match exists among installedFonts; otherwise the caller's face name stays. When a match
        // is found, the stored spelling is kept rather than the installed one.
        const std::string faceName = details.GetText("FONTNAME");
        const std::string wanted = Cp1252ToLower(faceName);
        for (const std::string& installed : installedFonts) {
            if (Cp1252ToLower(installed) == wanted) {
                loaded.faceName = faceName;
                break;
            }
        }
    } catch (const TreeError&) {
        m_connector->NotifyServiceError(kStatusServiceError);
        return 0;
    }
    font = loaded;
    return 1;
}

// Converts the height back to points using the font's internal leading, then saves every font
// field in one request.
int CAppPrefMgr::SaveFont(const CUserItem* user, const FontDescription& font, int pixelsPerInch,
                          int internalLeading) {
    if (user == nullptr || pixelsPerInch <= 0) {
        return 0;
    }
    const int points = FontHeightToPoints(font.height, pixelsPerInch, internalLeading);
    return SavePreferencePairs(FontPairs(font, points));
}

// Any TreeError from the save is caught here, so callers only see an int: the reply's "auth", or 0
// after the connector is notified.
int CAppPrefMgr::SavePreferencePairs(const ParameterPairs& pairs) {
    try {
        return GetAppPrefs().SaveAppPre(pairs);
    } catch (const TreeError&) {
        m_connector->NotifyServiceError(kStatusServiceError);
        return 0;
    }
}

// The "appPrefTable" marker leads the list. The uint8_t fields promote to int in std::to_string,
// so they are sent as decimal numbers, not as characters.
ParameterPairs CAppPrefMgr::FontPairs(const FontDescription& font, int points) {
    return {
        {"appPrefTable", "1"},
        {"FONTHEIGHT", std::to_string(points)},
        {"FONTWIDTH", std::to_string(font.width)},
        {"FONTESCAPEMENT", std::to_string(font.escapement)},
        {"FONTORIENTATION", std::to_string(font.orientation)},
        {"FONTWEIGHT", std::to_string(font.weight)},
        {"FONTITALIC", std::to_string(font.italic)},
        {"FONTUNDERLINE", std::to_string(font.underline)},
        {"FONTSTRIKEOUT", std::to_string(font.strikeOut)},
        {"FONTCHARSET", std::to_string(font.charSet)},
        {"FONTOUTPRECISION", std::to_string(font.outPrecision)},
        {"FONTCLIPPRECISION", std::to_string(font.clipPrecision)},
        {"FONTQUALITY", std::to_string(font.quality)},
        {"FONTPITCHANDFAMILY", std::to_string(font.pitchAndFamily)},
        {"FONTNAME", font.faceName},
    };
}

ParameterPairs CAppPrefMgr::ColumnSetPairs(const CShowColumns& columns) {
    // TYPEID is sent empty. Each column from id 1 up follows under its StoredName, the same names
    // ReadPreferences reads back.
    ParameterPairs pairs = {{"columnInfoTable", "1"}, {"TYPEID", ""}};
    for (int id = 1; id < CShowColumns::kColumnCount; ++id) {
        pairs.emplace_back(CShowColumns::StoredName(id), std::to_string(columns.StoredValue(id)));
    }
    return pairs;
}

ParameterPairs CAppPrefMgr::ViewStatePairs(std::uint32_t sortInfo, int showDetailPane,
                                           int detailPaneWidth, const CUID& currentType,
                                           const CUID& currentGroup) {
    // The identifiers go out as CUID::ToText, the form ReadPreferences accepts back through
    // CUID::FromText.
    return {
        {"SORTINFO", std::to_string(sortInfo)},
        {"SHOWDETAILPANE", std::to_string(showDetailPane)},
        {"DETAILPANEWIDTH", std::to_string(detailPaneWidth)},
        {"CURRENTTYPE", currentType.ToText()},
        {"CURRENTCATEGORY", currentGroup.ToText()},
    };
}

ParameterPairs CAppPrefMgr::OptionsSheetPairs(int autoLock, int sleepMinutes, int autoSubmit,
                                              int searchColumn) {
    return {
        {"AUTOLOCK", std::to_string(autoLock)},
        {"SLEEPMINUTES", std::to_string(sleepMinutes)},
        {"AUTOSUBMIT", std::to_string(autoSubmit)},
        {"SEARCHCOLUMN", std::to_string(searchColumn)},
    };
}

ParameterPairs CAppPrefMgr::SecurityPagePairs(bool minimiseToSysTray, bool clearClipboardOnExit,
                                              const ClipboardTimer& timer) {
    // A disabled timer is saved as "0", so its minutes are lost; ReadPreferences turns "0" back
    // into a disabled timer of 1 minute.
    return {
        {"MINIMISETOSYSTRAY", minimiseToSysTray ? "1" : "0"},
        {"CLEARCLIPBOARDONEXIT", clearClipboardOnExit ? "1" : "0"},
        {kClearClipboardTimerSaveName, timer.enabled ? std::to_string(timer.minutes) : "0"},
    };
}

// As in the other saving setters, the field is updated before the request. It keeps the new value
// even when the save fails and 0 is returned.
int CAppPrefMgr::SetWindowPosText(std::string text) {
    m_windowPos = std::move(text);
    return SavePreferencePairs({{"WINDOWPOS", m_windowPos}});
}

int CAppPrefMgr::SetRowColor(std::uint32_t color) {
    m_rowColor = color;
    return SavePreferencePairs({{"ROWCOLOR", std::to_string(color)}});
}

int CAppPrefMgr::SetPwdGenFlag(int flags) {
    m_pwdGenFlag = flags;
    return SavePreferencePairs({{"PWDGENFLAG", std::to_string(flags)}});
}

int CAppPrefMgr::SetLastView(int view) {
    m_lastView = view;
    return SavePreferencePairs({{"LASTVIEW", std::to_string(view)}});
}

int CAppPrefMgr::SetExportImportTip(std::uint32_t tips) {
    m_exportImportTip = tips;
    return SavePreferencePairs({{"EXPORTIMPORTTIP", std::to_string(tips)}});
}

int CAppPrefMgr::SetBackupRestoreTip(std::uint32_t tips) {
    m_backupRestoreTip = tips;
    return SavePreferencePairs({{"BACKUPRESTORETIP", std::to_string(tips)}});
}

// The count is always stored. Without a user, or above kMaxSavedLoginAttemptCount, nothing is sent
// and 1 is returned; for example, a count of 11 stays only in memory.
int CAppPrefMgr::SetLoginAttemptCount(const CUserItem* user, int count) {
    m_loginAttemptCount = count;
    if (user == nullptr || count > kMaxSavedLoginAttemptCount) {
        return 1;
    }
    return SavePreferencePairs({{"LOGINATTEMPTCOUNT", std::to_string(count)}});
}

// Stores all five values before the single request, so the getters reflect the new view state even
// if saving fails.
int CAppPrefMgr::SaveViewState(std::uint32_t sortInfo, int showDetailPane, int detailPaneWidth,
                               const CUID& currentType, const CUID& currentGroup) {
    m_sortInfo = sortInfo;
    m_showDetailPane = showDetailPane;
    m_detailPaneWidth = detailPaneWidth;
    m_currentType = currentType;
    m_currentGroup = currentGroup;
    return SavePreferencePairs(
        ViewStatePairs(sortInfo, showDetailPane, detailPaneWidth, currentType, currentGroup));
}

int CAppPrefMgr::SaveUserColumns(const CShowColumns& columns) {
    m_columns = columns;
    return SavePreferencePairs(ColumnSetPairs(columns));
}

int CAppPrefMgr::SaveOptionsSheet(int autoLock, int sleepMinutes, int autoSubmit,
                                  int searchColumn) {
    m_autoLock = autoLock;
    m_sleepMinutes = sleepMinutes;
    m_autoSubmit = autoSubmit;
    m_searchColumn = searchColumn;
    return SavePreferencePairs(OptionsSheetPairs(autoLock, sleepMinutes, autoSubmit, searchColumn));
}

int CAppPrefMgr::SaveSecurityPage(bool minimiseToSysTray, bool clearClipboardOnExit,
                                  const ClipboardTimer& timer) {
    // Kept as the ints 1 or 0, the same form ReadPreferences fills these fields with.
    m_minimiseToSysTray = minimiseToSysTray ? 1 : 0;
    m_clearClipboardOnExit = clearClipboardOnExit ? 1 : 0;
    m_clearClipboardTimer = timer;
    return SavePreferencePairs(SecurityPagePairs(minimiseToSysTray, clearClipboardOnExit, timer));
}

// Stores only and sends nothing; the old question and answer are wiped before being replaced.
void CAppPrefMgr::SetHint(int questionNumber, std::string question, std::string answer) {
    m_hintQuestionNumber = questionNumber;
    ReplaceSecret(m_hintQuestion, std::move(question));
    ReplaceSecret(m_hintAnswer, std::move(answer));
}

std::filesystem::path CAppPrefMgr::GetUserDataFolder(const std::string& userID) const {
    // The set of forbidden characters is built with an explicit length of 2, so the zero byte is
    // part of it. A plain "/\0" literal would stop at the slash.
    if (m_dataFolder.empty() || userID.empty() || userID == "." || userID == ".." ||
        userID.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        return {};
    }
    return m_dataFolder / userID;
}

} // namespace cofferly
