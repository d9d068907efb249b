/*
 * Builds texts for the Options sheet: the font line, and the check box labels of the Show Column
 * page. The labels start from fixed texts and, for a type that is found, take the type's field
 * names.
 */
#include "core/view/OptionsLabels.h"

#include "core/model/CTypesList.h"

namespace cofferly {

std::string OptionsLabels::FontLabel(const std::string& faceName, int points) {
    return faceName + " - " + std::to_string(points) + " pt size";
}

OptionsLabels::ColumnLabels OptionsLabels::ShowColumnLabels(const CUID& currentType,
                                                            const CTypesList& types) {
    ColumnLabels labels;
    labels[0] = "Show Type Column";
    labels[1] = "Show Group Column";
    // Fields 1 to 9 fill indices 2 to 10; index 11 ("Date Mod") is column id 12.
    for (int field = 1; field <= 9; ++field)
        labels[static_cast<std::size_t>(field + 1)] = "Show Column " + std::to_string(field);
    labels[11] = "Date Mod";
    labels[12] = "Show Note Column";
    labels[13] = "Show Attachment Column";
    const CTypeItem* type = types.FindType(currentType);
    // An unknown type, including the user's set, keeps the fixed texts.
    if (type == nullptr)
        return labels;
    // Field index f lands on label index f + 2. A named tenth field (f = 9) therefore replaces the
    // "Date Mod" text at index 11.
    for (std::size_t field = 0; field < 10; ++field) {
        const std::string& name = type->GetField(field);
        if (!name.empty())
            labels[field + 2] = "Show " + name;
    }
    return labels;
}

} // namespace cofferly
