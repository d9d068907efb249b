/*
 * Inline helpers that the service's handlers use to check request parameters and to build replies.
 * They accept flags, bounded numbers, item ids and comma-separated id lists, and map store results
 * to auth codes. ParseItemRef and WireId convert between the wire's null id and the empty id kept
 * in rows, so a reference survives a round trip unchanged.
 */
#pragma once

#include "server/CJsonValue.h"
#include "server/CVaultService.h"
#include "server/CVaultStore.h"
#include "server/WireCodec.h"

#include <cctype>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Reply and parameter helpers shared by the service's handler files.
namespace cofferly::service {

// Sixteen zeros pass IsIdText, so the null id parses like any other id before ParseItemRef turns
// it into an empty string.
inline constexpr std::string_view kNullId = "0000000000000000";
inline CJsonValue AuthReply(int auth) {
    CJsonValue reply = CJsonValue::Object();
    reply.Set("auth", CJsonValue::Number(auth));
    return reply;
}

// Only the exact texts "0" and "1" are accepted, so "01" or "true" fail and leave flag untouched.
inline bool ParseFlag(std::string_view text, bool& flag) {
    if (text == "0" || text == "1") {
        flag = text == "1";
        return true;
    }
    return false;
}

// The range is checked on the long long value before narrowing, so the cast is exact only when
// minimum and maximum both fit an int.
inline bool ParseNumber(std::string_view text, long long minimum, long long maximum, int& value) {
    long long parsed = 0;
    if (!ParseInteger(text, minimum, maximum, parsed)) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

// Type and group references may be the null id, kept as "no item".
inline bool ParseItemRef(std::string_view text, std::string& id) {
    if (!IsIdText(text)) {
        return false;
    }
    id = text == kNullId ? std::string() : std::string(text);
    return true;
}

// An empty id goes back out as kNullId, which reverses ParseItemRef.
inline std::string WireId(std::string_view id) {
    return id.empty() ? std::string(kNullId) : std::string(id);
}

// A comma-separated id list as the group editor sends it; empty text means none.
inline bool ParseIdList(std::string_view text, std::vector<std::string>& ids) {
    ids.clear();
    if (text.empty()) {
        return true;
    }
    std::size_t pos = 0;
    // The condition uses <= so that a trailing comma gives one more, empty, id that fails. For
    // example "A,B" yields "A" and "B" and stops at pos 4, while "A," ends with an empty id and
    // returns false.
    while (pos <= text.size()) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos) {
            comma = text.size();
        }
        const std::string_view id = text.substr(pos, comma - pos);
        // The count is checked before adding, so a list one id over kMaxIdsPerList fails as a
        // whole. On failure ids keeps what was parsed so far. These ids are up to 40 letters of
        // either case, digits, '-' or '_', not IsIdText's form.
        if (id.empty() || id.size() > 40 || ids.size() >= CVaultService::kMaxIdsPerList) {
            return false;
        }
        for (char c : id) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
                return false;
            }
        }
        ids.emplace_back(id);
        pos = comma + 1;
    }
    return true;
}

// The span views the string's own memory, so the text must outlive it.
inline std::span<const unsigned char> Bytes(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Conflict is reported like NotFound, and Error or any unlisted value falls through to
// kAuthFailed.
inline int AuthFor(CVaultStore::Result result) {
    switch (result) {
    case CVaultStore::Result::Ok:
        return CVaultService::kAuthOk;
    case CVaultStore::Result::NotFound:
    case CVaultStore::Result::Conflict:
        return CVaultService::kAuthNotFound;
    case CVaultStore::Result::Error:
        break;
    }
    return CVaultService::kAuthFailed;
}

} // namespace cofferly::service
