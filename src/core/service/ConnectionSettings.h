#pragma once

#include <string>

namespace cofferly {

// The port the sign-in dialog proposes; kept with the settings, though no request uses it.
inline constexpr int kDefaultConnectionPort = 3306;

// Where and as whom the client talks to the vault server. Replaced only as a whole record.
struct ConnectionSettings {
    // Host of the hosted service.
    std::string hostName;
    // Host of a company's own server; empty when the hosted service is used.
    std::string selfHostedHostName;
    // The sign-in name (an e-mail address).
    std::string userName;
    std::string password;
    // The company key; empty when the vault has none.
    std::string masterPassword;
    int port = 0;
    // A PEM file of authorities to trust besides the system's, for a self-hosted server
    // signed by the company's own authority. Empty: the system's authorities only.
    std::string caFile;

    // The host every request goes to: the self-hosted one when it is set.
    const std::string& EffectiveHost() const {
        return selfHostedHostName.empty() ? hostName : selfHostedHostName;
    }
};

} // namespace cofferly
