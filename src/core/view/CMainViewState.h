#pragma once

#include "core/model/CUID.h"

#include <cstdint>

namespace cofferly {

class CAppPrefMgr;
class CCategoryList;
class CTypesList;

// The main view's state as it opens from the preferences and is stored again when it closes.
// The unmasked flag always starts false and is never stored.
struct CMainViewState {
    enum Mode : int { kPanel = 0, kList = 1, kTree = 2 };

    int mode = kList;
    CUID currentGroup = CUID::Wildcard();
    CUID currentType = CUID::Wildcard();
    std::uint32_t sortKey = 0;
    bool showDetailPane = true;
    int detailPaneWidth = 250;
    bool unmasked = false;

    // 0 panel, 2 tree, any other stored value list.
    static int ModeFromStored(int lastView);
    static CMainViewState FromPreferences(const CAppPrefMgr& prefs);
    // A current type or group that names no item, or one marked deleted, becomes the wildcard.
    void CheckIDs(const CTypesList& types, const CCategoryList& groups);
    // SORTINFO, SHOWDETAILPANE, DETAILPANEWIDTH, CURRENTTYPE and CURRENTCATEGORY in one request;
    // the reply's "auth".
    int Save(CAppPrefMgr& prefs) const;
};

} // namespace cofferly
