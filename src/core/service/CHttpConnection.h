#pragma once

#include "core/service/HttpPost.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cofferly {

// A POST client that keeps its connections (and TLS sessions) open between calls, so a run of
// requests to the same server pays for the TCP and TLS handshakes once. Every call follows
// exactly the request, result and reply rules of HttpPost; only the connection is shared.
//
// Calls may come from several threads at once: each call borrows an idle handle (or makes a
// new one) and gives it back afterwards, so concurrent calls never share a handle.
class CHttpConnection {
public:
    CHttpConnection();
    ~CHttpConnection();
    CHttpConnection(const CHttpConnection&) = delete;
    CHttpConnection& operator=(const CHttpConnection&) = delete;

    int Post(const std::string& url, const std::string& body, std::string& reply,
             const std::string& headers, const HttpOptions& options = HttpOptions());

private:
    struct Handle;
    struct HandleDeleter {
        void operator()(Handle* handle) const;
    };
    using HandlePtr = std::unique_ptr<Handle, HandleDeleter>;

    // Idle handles kept for reuse; beyond this the oldest is closed when one is given back.
    static constexpr std::size_t kMaxIdleHandles = 4;

    HandlePtr Borrow(const std::string& trustKey);
    void GiveBack(HandlePtr handle);

    std::mutex m_mutex;
    std::vector<HandlePtr> m_idle;
};

} // namespace cofferly
