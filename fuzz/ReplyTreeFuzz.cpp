// Service replies: any text may come back from the server or from something posing as it.
#include "core/service/CReplyTree.h"
#include "fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Reads a node's members by name in one pass, as the vault reader reads records, every reading
// allowed to fail with TreeError.
void VisitMembers(const cofferly::CReplyNode& node) {
    static const std::string kNames[] = {"STATUS", "a", "RECORDS", "", "0"};
    cofferly::CReplyMembers members(kNames);
    members.Select(node);
    std::string scratch;
    for (std::size_t index = 0; index < std::size(kNames); ++index) {
        try {
            (void)members.GetTextView(index, scratch);
        } catch (const cofferly::TreeError&) {
        }
        try {
            (void)members.GetInt(index);
        } catch (const cofferly::TreeError&) {
        }
        try {
            (void)members.GetBool(index);
        } catch (const cofferly::TreeError&) {
        }
    }
}

// Reads a node the way the vault reader does, every reading allowed to fail with TreeError.
void Visit(const cofferly::CReplyNode& node, int depth) {
    VisitMembers(node);
    static const char* const kPaths[] = {"", "STATUS", "RECORDS", "a", "a.b", "0"};
    for (const char* path : kPaths) {
        try {
            (void)node.GetText(path);
        } catch (const cofferly::TreeError&) {
        }
        try {
            (void)node.GetInt(path);
        } catch (const cofferly::TreeError&) {
        }
        try {
            (void)node.GetUInt16(path);
        } catch (const cofferly::TreeError&) {
        }
        try {
            (void)node.GetBool(path);
        } catch (const cofferly::TreeError&) {
        }
        const std::string_view step(path);
        if (depth < 4 && (step.empty() || step == "RECORDS")) {
            try {
                for (const cofferly::CReplyNode& element : node.GetArray(path)) {
                    Visit(element, depth + 1);
                }
            } catch (const cofferly::TreeError&) {
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cofferly;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CReplyTree tree;
    try {
        tree.Parse(text);
    } catch (const TreeError&) {
        // The one failure a reply may give; anything else escapes and counts as a crash.
        return 0;
    }
    Visit(tree.Root(), 0);
    return 0;
}
