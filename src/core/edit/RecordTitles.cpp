/*
 * Resolves a record's field titles against its type, falling back to the default names when no
 * type is given, stores a title only when it differs from the type's, and trims one trailing colon
 * for the customize dialog.
 */
#include "core/edit/RecordTitles.h"

#include "core/model/CRecord.h"
#include "core/model/CTypeItem.h"

namespace cofferly {

namespace {

// A null type means the default names, so StoreFieldTitle then compares against those too.
const std::string& TypeFieldName(const CTypeItem* type, std::size_t index) {
    return type != nullptr ? type->GetFieldName(index) : DefaultFieldName(index);
}

} // namespace

std::string ResolvedFieldTitle(const CRecord& record, const CTypeItem* type, std::size_t index) {
    const std::string& own = record.GetCustomTitle(index);
    return own.empty() ? TypeFieldName(type, index) : own;
}

void StoreFieldTitle(CRecord& record, const CTypeItem* type, std::size_t index,
                     const std::string& title) {
    // Example: with the type naming a field "Login", storing "Login" clears the record's own
    // title.
    record.SetCustomTitle(index, title == TypeFieldName(type, index) ? std::string() : title);
}

std::string_view CustomDialogTitle(std::string_view title) {
    if (!title.empty() && title.back() == ':')
        title.remove_suffix(1);
    return title;
}

} // namespace cofferly
