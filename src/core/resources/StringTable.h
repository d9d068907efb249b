#pragma once

#include <string>

namespace cofferly {

// The application's string resources, by resource number. Unknown numbers give an empty text.
const std::string& LoadString(unsigned id);

} // namespace cofferly
