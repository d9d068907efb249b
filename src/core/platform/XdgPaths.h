#pragma once

#include <filesystem>

namespace cofferly {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; empty when the user
// has no home directory.
std::filesystem::path ConfigHome();

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; empty when the user
// has no home directory.
std::filesystem::path DataHome();

// $XDG_RUNTIME_DIR when it names an existing directory of this user that no one else may
// enter, else /tmp/cofferly-<uid>, created private to the user. Empty when no private
// directory can be had.
std::filesystem::path RuntimeDir();

// Makes `directory` exist as a real directory owned by this user and readable by no one
// else (mode 0700). A path that is a symbolic link, not a directory, or owned by someone
// else is refused, so another user cannot plant files where locks are taken.
bool EnsurePrivateDirectory(const std::filesystem::path& directory);

} // namespace cofferly
