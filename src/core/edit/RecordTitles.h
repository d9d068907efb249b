#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cofferly {

class CRecord;
class CTypeItem;

// The title a record shows for field index: its own, else the type's field name, else the
// default name ("Field 1" .. "Date Mod") when there is no type.
std::string ResolvedFieldTitle(const CRecord& record, const CTypeItem* type, std::size_t index);

// Gives the record its own title for field index, or none when title is the type's own name, so
// that a title put back to the type's name follows later changes of the type again.
void StoreFieldTitle(CRecord& record, const CTypeItem* type, std::size_t index,
                     const std::string& title);

// "Customize Record" shows each title without one trailing ":", so that the labels, which add
// one, never show two.
std::string_view CustomDialogTitle(std::string_view title);

} // namespace cofferly
