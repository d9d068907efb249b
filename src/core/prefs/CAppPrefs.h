#pragma once

#include "core/service/CDBConnector.h"

#include <memory>

namespace cofferly {

class CReplyTree;

// The preference requests of the service. Holds nothing but the connection it posts through.
class CAppPrefs {
public:
    explicit CAppPrefs(std::shared_ptr<CDBConnector> connector);

    // getAppPrefDetails.php with no parameters; raises TreeError when the reply is not JSON.
    void GetAppPrefDetails(CReplyTree& tree) const;
    // One saveAppPre.php request carrying the pairs in order; returns the reply's "auth".
    // Raises TreeError when the reply is not JSON or has no number in "auth".
    int SaveAppPre(const ParameterPairs& pairs) const;

    CDBConnector& GetConnector() const { return *m_connector; }

private:
    std::shared_ptr<CDBConnector> m_connector;
};

} // namespace cofferly
