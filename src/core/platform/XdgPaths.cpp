/*
 * Resolves the per-user configuration, data and runtime directories. ConfigHome and DataHome take
 * an absolute XDG variable, or else a path under the home directory, which comes from HOME or from
 * the password database. RuntimeDir accepts XDG_RUNTIME_DIR only when it is a private directory of
 * this user. Otherwise it uses /tmp/cofferly-<uid>, made private through EnsurePrivateDirectory.
 */
#include "core/platform/XdgPaths.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cofferly {

namespace {

std::filesystem::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // A relative value is treated like an unset one.
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    return std::filesystem::path(value);
}

std::filesystem::path HomeDirectory() {
    std::filesystem::path home = AbsoluteFromEnvironment("HOME");
    if (!home.empty()) {
        return home;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system names no limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr && result->pw_dir != nullptr && result->pw_dir[0] == '/') {
        return std::filesystem::path(result->pw_dir);
    }
    return {};
}

std::filesystem::path FromEnvironmentOrHome(const char* name, const char* relative) {
    std::filesystem::path fromEnvironment = AbsoluteFromEnvironment(name);
    if (!fromEnvironment.empty()) {
        return fromEnvironment;
    }
    const std::filesystem::path home = HomeDirectory();
    if (home.empty()) {
        return {};
    }
    return home / relative;
}

bool IsPrivateDirectory(const std::filesystem::path& directory) {
    struct stat status {};
    // stat follows links. The directory must belong to this user, grant group and others nothing
    // (mode & 0077 is zero) and be writable and searchable by the caller.
    return stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == getuid() && (status.st_mode & 0077) == 0 &&
           access(directory.c_str(), W_OK | X_OK) == 0;
}

} // namespace

std::filesystem::path ConfigHome() {
    return FromEnvironmentOrHome("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path DataHome() {
    return FromEnvironmentOrHome("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path RuntimeDir() {
    // Under sudo, ssh or in containers the variable often names a folder that does not exist or
    // belongs to another user; locks and sockets placed there would fail or be shared.
    std::filesystem::path fromEnvironment = AbsoluteFromEnvironment("XDG_RUNTIME_DIR");
    if (!fromEnvironment.empty() && IsPrivateDirectory(fromEnvironment)) {
        return fromEnvironment;
    }
    std::filesystem::path fallback =
        std::filesystem::path("/tmp") / ("cofferly-" + std::to_string(getuid()));
    if (!EnsurePrivateDirectory(fallback)) {
        return {};
    }
    return fallback;
}

bool EnsurePrivateDirectory(const std::filesystem::path& directory) {
    if (directory.empty()) {
        return false;
    }
    // An existing path is accepted here and checked below.
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat status {};
    // lstat does not follow a link, so a symbolic link at the path fails the directory test and is
    // refused.
    if (lstat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != getuid()) {
        return false;
    }
    // chmod runs only when the mode differs, so an existing 0755 directory of this user is
    // tightened to 0700.
    if ((status.st_mode & 07777) != 0700 && chmod(directory.c_str(), 0700) != 0) {
        return false;
    }
    return true;
}

} // namespace cofferly
