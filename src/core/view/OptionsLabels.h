#pragma once

#include "core/model/CUID.h"

#include <array>
#include <string>

namespace cofferly {

class CTypesList;

// The texts of the Options sheet that depend on the user's choices.
struct OptionsLabels {
    // The check boxes of the "Show Column" page, for column ids 1 to 14 (index 0 is id 1).
    using ColumnLabels = std::array<std::string, 14>;

    // "<face> - N pt size".
    static std::string FontLabel(const std::string& faceName, int points);
    // "Show Type Column", "Show Group Column", "Show Column 1" .. "Show Column 9", "Date Mod",
    // "Show Note Column", "Show Attachment Column"; for a real type the ten field boxes read
    // "Show <field name>", except for fields without a name.
    static ColumnLabels ShowColumnLabels(const CUID& currentType, const CTypesList& types);
};

} // namespace cofferly
