#pragma once

#include <filesystem>
#include <string>

namespace cofferly {

// Hands a file to the desktop's mail program as the attachment of a new message with the
// subject, through xdg-email. The program reads the file later, after this has returned, so the
// file must stay where it is. False when xdg-email could not be started.
bool ShellMail(const std::string& subject, const std::filesystem::path& attachment);

} // namespace cofferly
