/*
 * Holds the application's texts in a fixed array keyed by resource number and serves them through
 * LoadString. On the first lookup the array is copied into a hash map held in a function-local
 * static. C++ builds such a static exactly once, even when several threads call at the same
 * moment, and keeps it until the program exits. That is why the references LoadString returns stay
 * valid. Numbers not in the table get a shared empty string rather than an error.
 */
#include "core/resources/StringTable.h"

#include <string_view>
#include <unordered_map>

namespace cofferly {

namespace {

// The text is a view of a string literal, so an entry owns no storage.
struct StringEntry {
    unsigned id;
    std::string_view text;
};

// One entry per resource number, in ascending order.
constexpr StringEntry kStrings[] = {
    {127, "Select the folder which conatins the cvx file and attached files"},
    {137, "Your new password doesn't match the confirm password."},
    {155, "Passwords must be at least 2 characters and have at least two unique characters."},
    {158, "%s doesn't recognize that file type."},
    {161, "Do you want to import the file %s?"},
    {180,
     "The file specified is a future Cofferly cvx and can't be read by this version of Cofferly."},
    {200, "Choose download location"},
    {204, "Filename already exists. Do you want to replace it? "},
    {211, "Operation failed. Please reload the database first."},
    {402, "Export File"},
    {403, "Import File"},
    {404, "cvx Files (*.cvx)|*.cvx||"},
    {405, "cvx Files (*.cvx)|*.cvx||"},
    {600, "The file export process was completed successfully."},
    {602, "There was an error creating the export file."},
    {603, "There was an error writing to the export file. Make sure you have enough disk space "
          "and/or you didn't specify a read-only location."},
    {605, "There was an error reading the import file."},
    {606, "%s doesn't recognize that type of file."},
    {608, "That is not the correct password for this import file."},
    {2101, "Field 1"},
    {2102, "Field 2"},
    {2103, "Field 3"},
    {2104, "Field 4"},
    {2105, "Field 5"},
    {2106, "Field 6"},
    {2107, "Field 7"},
    {2108, "Field 8"},
    {2109, "Field 9"},
    {2110, "Date Mod"},
    {2111, "Unfiled"},
    {7101, "Cofferly"},
    {7106, "The backup was successful."},
    {7107, "This operation will destroy the current contents of the database and restore the "
           "selected database. Are you sure you want to do this?"},
    {7108, "Restore Database"},
    {8110, "What city were you born in?"},
    {8111, "What is your mother's maiden name?"},
    {8112, "What is your father's middle name?"},
    {8113, "What is your favorite color?"},
    {8114, "What is your pet's name?"},
    {8115, "What's the name of your first car?"},
    {8116, "Select hint question"},
    {8117, "Select the hint question and answer"},
    {8118, "Hint Challenge Answer is incorrect."},
};

// Built once so callers can hold references for the life of the process.
const std::unordered_map<unsigned, std::string>& Table() {
    // The lambda runs only once, when the static is initialised; the map keeps its own copy of
    // each text.
    static const std::unordered_map<unsigned, std::string> table = [] {
        std::unordered_map<unsigned, std::string> map;
        // emplace keeps the first entry for a given number, so if a number were listed twice the
        // later text could never be returned.
        for (const StringEntry& entry : kStrings)
            map.emplace(entry.id, std::string(entry.text));
        return map;
    }();
    return table;
}

} // namespace

const std::string& LoadString(unsigned id) {
    // Every unknown number returns a reference to this one static, so callers never need to check
    // for null.
    static const std::string empty;
    const auto& table = Table();
    // find does not insert anything, so looking up an unknown number leaves the map unchanged.
    const auto it = table.find(id);
    return it == table.end() ? empty : it->second;
}

} // namespace cofferly
