#pragma once

#include "core/service/ConnectionSettings.h"

#include <filesystem>
#include <optional>
#include <string>

namespace cofferly {

// What the sign-in dialog shows and remembers. The password is never stored.
struct SignInFields {
    std::string hostName;
    std::string selfHostedHostName;
    std::string userName;
    std::string password;
    std::string masterPassword;
    int port = kDefaultConnectionPort;
    // A PEM file of the authorities a self-hosted server's certificate comes from; empty: the
    // system's authorities.
    std::string caFile;
};

// The sign-in values remembered in the user's settings store: the hosts, the user name, the port,
// the authority file and the company key, the last encrypted with the service key of the
// self-hosted host name stored with it.
class CSignInStore {
public:
    static constexpr const char* kKeyPath = "software\\brindlecot\\Cofferly Teams Edition\\";
    static constexpr const char* kHostName = "Host Name";
    static constexpr const char* kHostNameSelfHosted = "HostNameSelfHosted";
    static constexpr const char* kUserName = "Username";
    static constexpr const char* kPortNumber = "PortNumber";
    static constexpr const char* kMasterPassword = "Master Password";
    static constexpr const char* kCaFile = "CertificateAuthorityFile";
    // The stored company key is read into an area of this size; a longer value is not ours.
    static constexpr std::size_t kMaxStoredKeyBytes = 4096;

    // The user's own store.
    CSignInStore() = default;
    // Another store file, for tests and tools.
    explicit CSignInStore(std::filesystem::path storeFile) : m_storeFile(std::move(storeFile)) {}

    // Overwrites the fields that are stored and not empty, leaving the rest (the defaults) as
    // they are. False, nothing changed, when the key cannot be opened.
    bool Load(SignInFields& fields) const;
    // Writes every stored value; an empty company key deletes the stored one. False when the key
    // cannot be created or a value not written.
    bool Save(const SignInFields& fields) const;

private:
    std::optional<std::filesystem::path> m_storeFile;
};

} // namespace cofferly
