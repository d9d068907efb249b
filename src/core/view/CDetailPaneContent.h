#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cofferly {

class CCategoryList;
class CRecord;
class CTypesList;

// The lines the detail pane draws for one record, top to bottom: a header with the record's
// icon and field 1, "Group:", the non-empty fields 2 to 10 under their resolved titles,
// "Attachment:" and "Note:". Texts are Windows-1252 copies, so the pane can keep them while a
// worker replaces the vault's lists.
struct CDetailPaneContent {
    enum class LineKind { Group, Field, Attachment, Note };

    struct Line {
        LineKind kind;
        std::string title;
        std::string value;
        int fieldIndex = -1; // 1..9 (fields 2 to 10) for field lines
    };

    std::uint16_t icon = 0;
    std::string header;
    std::vector<Line> lines;

    // While masked (unmasked false), a masked non-empty value reads "****", field 1 included.
    static CDetailPaneContent Build(const CRecord& record, const CTypesList& types,
                                    const CCategoryList& groups, bool unmasked);
};

} // namespace cofferly
