#pragma once

#include <filesystem>

namespace cofferly {

// Packs the cvx folder P/N.cvx into P/N.cvx.zip for e-mailing, replacing an older archive. The
// entries are, in this order: the folder entry "Files/", every plain file of P/N.cvx/Files as
// "Files/<name>" (sorted by name), and the exchange file as "N.cvx". Returns the archive's
// path, or an empty path (and no archive) when it could not be made.
std::filesystem::path PackExportFolder(const std::filesystem::path& folder);

} // namespace cofferly
