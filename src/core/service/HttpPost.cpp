/*
 * Sends each POST through a fresh CHttpConnection, which is destroyed when the call returns.
 */
#include "core/service/HttpPost.h"

#include "core/service/CHttpConnection.h"

namespace cofferly {

int HttpPost(const std::string& url, const std::string& body, std::string& reply,
             const std::string& headers, const HttpOptions& options) {
    CHttpConnection connection;
    return connection.Post(url, body, reply, headers, options);
}

} // namespace cofferly
