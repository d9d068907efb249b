/*
 * Carries the main view's state between the preferences and the window. FromPreferences reads it,
 * with an unknown stored mode turned into list mode. CheckIDs should run once the types and groups
 * are loaded, so that ids of vanished or deleted items fall back to the wildcard. Save writes
 * everything back except the mode and the unmasked flag.
 */
#include "core/view/CMainViewState.h"

#include "core/model/CCategoryList.h"
#include "core/model/CTypesList.h"
#include "core/prefs/CAppPrefMgr.h"

namespace cofferly {

namespace {

bool IsLive(const CBaseItem* item) {
    return item != nullptr && !item->IsDeleted();
}

} // namespace

int CMainViewState::ModeFromStored(int lastView) {
    // For example, a stored 5 or -1 gives kList.
    return lastView == kPanel || lastView == kTree ? lastView : kList;
}

CMainViewState CMainViewState::FromPreferences(const CAppPrefMgr& prefs) {
    CMainViewState state;
    state.mode = ModeFromStored(prefs.GetLastView());
    state.currentGroup = prefs.GetCurrentGroup();
    state.currentType = prefs.GetCurrentType();
    state.sortKey = prefs.GetSortInfo();
    state.showDetailPane = prefs.GetShowDetailPane() != 0;
    state.detailPaneWidth = prefs.GetDetailPaneWidth();
    return state;
}

void CMainViewState::CheckIDs(const CTypesList& types, const CCategoryList& groups) {
    const CUID wildcard = CUID::Wildcard();
    // The wildcard is skipped because it names no item. Both a missing and a deleted item count as
    // not live.
    if (currentType != wildcard && !IsLive(types.FindType(currentType)))
        currentType = wildcard;
    if (currentGroup != wildcard && !IsLive(groups.FindGroup(currentGroup)))
        currentGroup = wildcard;
}

int CMainViewState::Save(CAppPrefMgr& prefs) const {
    // The flag goes out as 1 or 0; the mode and unmasked are not part of this request.
    return prefs.SaveViewState(sortKey, showDetailPane ? 1 : 0, detailPaneWidth, currentType,
                               currentGroup);
}

} // namespace cofferly
