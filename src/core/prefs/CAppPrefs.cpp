/*
 * Wraps the two preference requests: fetching fills the caller's tree, while saving posts the
 * pairs as multipart and reads the reply's "auth" from a local tree.
 */
#include "core/prefs/CAppPrefs.h"

#include "core/service/CReplyTree.h"
#include "core/service/ServiceEndpoints.h"

namespace cofferly {

CAppPrefs::CAppPrefs(std::shared_ptr<CDBConnector> connector) : m_connector(std::move(connector)) {}

void CAppPrefs::GetAppPrefDetails(CReplyTree& tree) const {
    m_connector->RequestJson(endpoint::kGetAppPrefDetails, std::string(), tree);
}

int CAppPrefs::SaveAppPre(const ParameterPairs& pairs) const {
    CReplyTree tree;
    m_connector->RequestMultipart(endpoint::kSaveAppPre, pairs, tree);
    return tree.GetInt("auth");
}

} // namespace cofferly
