#pragma once

#include "core/model/CUID.h"
#include "core/password/PasswordPolicy.h"
#include "core/model/CShowColumns.h"
#include "core/prefs/FontDescription.h"
#include "core/service/CDBConnector.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cofferly {

class CAppPrefs;
class CReplyTree;
class CUserItem;

// Whether the clipboard is cleared a number of minutes after a copy.
struct ClipboardTimer {
    bool enabled = false;
    int minutes = 0;

    friend bool operator==(const ClipboardTimer&, const ClipboardTimer&) = default;
};

// The signed-in user's preferences: built-in defaults until LoadPreferences fills them from the
// server; the saving setters write their value back at once, the others leave saving to their
// caller (the Options sheet saves its pages as a whole). All calls come from the user-interface
// thread.
class CAppPrefMgr {
public:
    // The name the Security page saves the clipboard timer under; unlike the key read back it
    // ends with a space, and the server knows it by that name.
    static constexpr const char* kClearClipboardTimerSaveName = "CLEARCLIPBOARDTIMER ";
    static constexpr int kMaxSavedLoginAttemptCount = 10;

    // Posts through connector (the process-wide one when null) and keeps its data folders under
    // dataHome (the user's XDG data directory when empty): dataHome/Brindlecot/Cofferly and its
    // Backup folder, both created private to the user.
    explicit CAppPrefMgr(std::shared_ptr<CDBConnector> connector = nullptr,
                         std::filesystem::path dataHome = {});
    ~CAppPrefMgr();
    CAppPrefMgr(const CAppPrefMgr&) = delete;
    CAppPrefMgr& operator=(const CAppPrefMgr&) = delete;

    // The process-wide manager, created with its defaults on first use.
    static std::shared_ptr<CAppPrefMgr> Instance();
    // Makes another manager the process-wide one (tests); null lets the next Instance() call
    // create a fresh one.
    static void SetInstance(std::shared_ptr<CAppPrefMgr> manager);

    // The getAppPrefDetails request, read into every value. Does nothing without a user. A
    // reply that is not JSON or lacks a member stops the reading there (values read so far
    // stay, the rest keep their defaults or previous values), notifies 4444 and gives false.
    bool LoadPreferences(const CUserItem* user);
    // Fills the font from the stored preferences for a display of pixelsPerInch; the face name
    // is taken only when it names one of installedFonts (without regard to case). Returns 1,
    // or 0 after notifying 4444 on a bad reply; 0 without a request when there is no user or
    // pixelsPerInch is not positive.
    int LoadFont(const CUserItem* user, FontDescription& font, int pixelsPerInch,
                 const std::vector<std::string>& installedFonts);
    // Saves the font's size in points and its other fields in one request; internalLeading is
    // that of the font a positive (cell) height belongs to. Returns the reply's "auth", 0
    // without a request when there is no user or pixelsPerInch is not positive.
    int SaveFont(const CUserItem* user, const FontDescription& font, int pixelsPerInch,
                 int internalLeading);
    // One saveAppPre request with the pairs in order; returns the reply's "auth", or 0 after
    // notifying 4444 when the reply is not JSON or has no "auth".
    int SavePreferencePairs(const ParameterPairs& pairs);

    // The pairs each caller saves together, in the order the server expects.
    static ParameterPairs FontPairs(const FontDescription& font, int points);
    static ParameterPairs ColumnSetPairs(const CShowColumns& columns);
    static ParameterPairs ViewStatePairs(std::uint32_t sortInfo, int showDetailPane,
                                         int detailPaneWidth, const CUID& currentType,
                                         const CUID& currentGroup);
    static ParameterPairs OptionsSheetPairs(int autoLock, int sleepMinutes, int autoSubmit,
                                            int searchColumn);
    static ParameterPairs SecurityPagePairs(bool minimiseToSysTray, bool clearClipboardOnExit,
                                            const ClipboardTimer& timer);

    // Saving setters: store the value, then save it at once.
    int SetWindowPosText(std::string text);
    int SetRowColor(std::uint32_t color);
    int SetPwdGenFlag(int flags);
    int SetLastView(int view);
    int SetExportImportTip(std::uint32_t tips);
    int SetBackupRestoreTip(std::uint32_t tips);
    // Saved only with a user and a count of at most 10; returns the reply's "auth", or 1 when
    // nothing was sent.
    int SetLoginAttemptCount(const CUserItem* user, int count);
    // The view state of the closing main view: stored, then saved in one request.
    int SaveViewState(std::uint32_t sortInfo, int showDetailPane, int detailPaneWidth,
                      const CUID& currentType, const CUID& currentGroup);
    // The user's column set (the views that are not a single type): stored, then saved.
    int SaveUserColumns(const CShowColumns& columns);
    // The Options sheet's OK: stored, then saved in one request.
    int SaveOptionsSheet(int autoLock, int sleepMinutes, int autoSubmit, int searchColumn);
    // The Security page's Apply or OK: stored, then saved in one request.
    int SaveSecurityPage(bool minimiseToSysTray, bool clearClipboardOnExit,
                         const ClipboardTimer& timer);

    // Setters that only store.
    void SetAutoLock(int value) { m_autoLock = value; }
    void SetSleepMinutes(int minutes) { m_sleepMinutes = minutes; }
    void SetAutoSubmit(int value) { m_autoSubmit = value; }
    void SetSearchColumn(int column) { m_searchColumn = column; }
    void SetClearClipboardOnExit(int value) { m_clearClipboardOnExit = value; }
    void SetClearClipboardTimer(const ClipboardTimer& timer) { m_clearClipboardTimer = timer; }
    void SetMinimiseToSysTray(int value) { m_minimiseToSysTray = value; }
    void SetCurrentType(const CUID& id) { m_currentType = id; }
    void SetCurrentGroup(const CUID& id) { m_currentGroup = id; }
    void SetSortInfo(std::uint32_t key) { m_sortInfo = key; }
    void SetShowDetailPane(int value) { m_showDetailPane = value; }
    void SetDetailPaneWidth(int width) { m_detailPaneWidth = width; }
    void SetUserColumns(const CShowColumns& columns) { m_columns = columns; }
    // The hint after the lock screen saved it.
    void SetHint(int questionNumber, std::string question, std::string answer);

    CUID GetCurrentType() const { return m_currentType; }
    CUID GetCurrentGroup() const { return m_currentGroup; }
    const std::string& GetWindowPosText() const { return m_windowPos; }
    const CShowColumns& GetUserColumns() const { return m_columns; }
    std::uint32_t GetSortInfo() const { return m_sortInfo; }
    int GetShowDetailPane() const { return m_showDetailPane; }
    int GetDetailPaneWidth() const { return m_detailPaneWidth; }
    int GetAutoLock() const { return m_autoLock; }
    std::uint32_t GetRowColor() const { return m_rowColor; }
    int GetSleepMinutes() const { return m_sleepMinutes; }
    int GetMaxSleepMinutes() const { return m_maxSleepMinutes; }
    int GetPwdGenFlag() const { return m_pwdGenFlag; }
    int GetCaseSensitiveSearch() const { return m_caseSensitiveSearch; }
    int GetWholeWordSearch() const { return m_wholeWordSearch; }
    int GetLastView() const { return m_lastView; }
    int GetAutoSubmit() const { return m_autoSubmit; }
    int GetSearchColumn() const { return m_searchColumn; }
    int GetClearClipboardOnExit() const { return m_clearClipboardOnExit; }
    ClipboardTimer GetClearClipboardTimer() const { return m_clearClipboardTimer; }
    int GetMinimiseToSysTray() const { return m_minimiseToSysTray; }
    std::uint32_t GetExportImportTip() const { return m_exportImportTip; }
    std::uint32_t GetBackupRestoreTip() const { return m_backupRestoreTip; }
    int GetLoginAttemptCount() const { return m_loginAttemptCount; }
    const std::filesystem::path& GetDataFolder() const { return m_dataFolder; }
    const std::filesystem::path& GetBackupFolder() const { return m_backupFolder; }
    // The data folder joined with the user's id; empty when the id could leave the folder
    // (empty, ".", "..", or holding a slash or a zero byte) or there is no data folder.
    std::filesystem::path GetUserDataFolder(const std::string& userID) const;
    const PasswordPolicy& GetPasswordPolicy() const { return m_passwordPolicy; }
    int GetHintQuestionNumber() const { return m_hintQuestionNumber; }
    const std::string& GetHintAnswer() const { return m_hintAnswer; }
    const std::string& GetHintQuestion() const { return m_hintQuestion; }

private:
    CAppPrefs& GetAppPrefs();
    void ReadPreferences(const CReplyTree& tree);

    // The service object comes first: it is created on the first request.
    std::shared_ptr<CAppPrefs> m_appPrefs;
    std::shared_ptr<CDBConnector> m_connector;

    CUID m_currentType;
    CUID m_currentGroup;
    std::string m_windowPos;
    CShowColumns m_columns;
    std::uint32_t m_sortInfo = 0;
    int m_showDetailPane = 1;
    int m_detailPaneWidth = 250;
    int m_autoLock = 0;
    std::uint32_t m_rowColor = 0xFFFFFF;
    int m_sleepMinutes = 60;
    int m_maxSleepMinutes = 60;
    int m_pwdGenFlag = 0;
    int m_caseSensitiveSearch = 0;
    int m_wholeWordSearch = 0;
    int m_lastView = 1;
    int m_autoSubmit = 0;
    int m_searchColumn = 0;
    int m_clearClipboardOnExit = 0;
    ClipboardTimer m_clearClipboardTimer;
    int m_minimiseToSysTray = 0;
    std::uint32_t m_exportImportTip = 0;
    std::uint32_t m_backupRestoreTip = 0;
    int m_loginAttemptCount = 0;
    std::filesystem::path m_dataFolder;
    std::filesystem::path m_backupFolder;
    PasswordPolicy m_passwordPolicy;
    int m_hintQuestionNumber = 0;
    std::string m_hintAnswer;
    std::string m_hintQuestion;
};

} // namespace cofferly
