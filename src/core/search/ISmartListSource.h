#pragma once

#include "core/model/CUID.h"

#include <vector>

namespace cofferly {

// The server side of the smart lists, as the vault reader offers it: the per-user lists and the
// view counter. The service layer implements it; the smart-types manager never calls it while
// holding its lock, so an implementation may block or send a synchronous notice.
class ISmartListSource {
public:
    enum class Status {
        Ok,
        // The reply was missing or could not be read.
        ServiceError,
    };

    virtual ~ISmartListSource() = default;

    // The record ids of the list of that kind (0 recently added, 1 recently modified,
    // 2 recently viewed, 3 most viewed), appended in the server's order.
    virtual Status GetSmartList(int kind, std::vector<CUID>& recordIDs) = 0;
    // Has the server count one view of the record ("updateViewCount.php").
    virtual Status RecordViewed(const CUID& recordID) = 0;
    // Sends the service notice (4444 for an unreadable reply) to the main window.
    virtual void NotifyServiceError(int code) = 0;
};

} // namespace cofferly
