/*
 * Serves the per-user preference requests and the smart lists of records. GetAppPrefDetails sends
 * the user's stored preferences in the order of kPreferenceColumns, together with the company
 * password-policy settings and the saved list-column layout. SaveAppPre either stores a column
 * layout or validates a set of named preferences and stores them. The four smart-list getters
 * share SmartListReply, which filters the stored record ids through CAccessRules at the time they
 * are read.
 */
#include "server/CVaultService.h"

#include "server/CAccessRules.h"
#include "server/ServiceFields.h"

#include <algorithm>

namespace cofferly {

using namespace service;

CJsonValue CVaultService::GetAppPrefDetails(const CRequestParams&, Session& session) {
    const std::vector<std::string> values = m_store.GetPreferences(session.user.userId);
    CJsonValue details = CJsonValue::Object();
    // Values are matched to kPreferenceColumns by position and the loop stops at the shorter of
    // the two, so missing trailing values just leave their names out. Binary columns are sent in
    // Base64.
    for (std::size_t i = 0; i < kPreferenceColumns.size() && i < values.size(); ++i) {
        const PreferenceColumn& column = kPreferenceColumns[i];
        details.Set(column.name, column.kind == PreferenceColumn::Kind::Binary
                                     ? Base64Encode(values[i])
                                     : values[i]);
    }
    // A policy value that is not in the store is sent as "0".
    details.Set(CCompanyAdmin::kPolicyCharsetFlag,
                m_store.GetInfo(CCompanyAdmin::kPolicyCharsetFlag).value_or("0"));
    details.Set(CCompanyAdmin::kPolicyMinLength,
                m_store.GetInfo(CCompanyAdmin::kPolicyMinLength).value_or("0"));
    CJsonValue columns = CJsonValue::Object();
    // Returns only the layout saved under an empty type id, which is what SaveAppPre stores when
    // TYPEID is empty. Without a saved layout the object stays empty.
    if (const auto saved = m_store.GetColumns(session.user.userId, "")) {
        for (int i = 0; i < kColumnCount; ++i) {
            columns.Set("COLUMN" + std::to_string(i + 1), CJsonValue::Number((*saved)[i]));
        }
    }
    CJsonValue reply = AuthReply(kAuthOk);
    reply.Set("appdetailsAry", std::move(details));
    reply.Set("colmnDetailsAry", std::move(columns));
    return reply;
}

CJsonValue CVaultService::SaveAppPre(const CRequestParams& params, Session& session) {
    // These login fields are removed so that the remaining pairs can be read as preferences.
    const std::vector<std::string> credentials = {"user_name", "pwd", "masterpwd"};
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& pair : params.All()) {
        if (std::find(credentials.begin(), credentials.end(), pair.first) == credentials.end()) {
            pairs.push_back(pair);
        }
    }
    // A request is a column layout only when columnInfoTable is the first pair left after the
    // login fields are removed, so the order of params.All() matters.
    if (!pairs.empty() && pairs.front().first == "columnInfoTable") {
        if (params.Get("columnInfoTable") != "1") {
            return AuthReply(kAuthBadRequest);
        }
        const std::string& typeId = params.Get("TYPEID");
        if (!typeId.empty() && !IsIdText(typeId)) {
            return AuthReply(kAuthBadRequest);
        }
        std::vector<long long> columns;
        for (int i = 1; i <= kColumnCount; ++i) {
            long long value = 0;
            // Each of the kColumnCount values may lie anywhere from INT32_MIN to UINT32_MAX, so a
            // 32-bit value is accepted in its signed or unsigned form.
            if (!ParseInteger(params.Get("COLUMN" + std::to_string(i)), INT32_MIN, UINT32_MAX,
                              value)) {
                return AuthReply(kAuthBadRequest);
            }
            columns.push_back(value);
        }
        return AuthReply(AuthFor(m_store.SaveColumns(session.user.userId, typeId, columns)));
    }

    std::vector<std::pair<const PreferenceColumn*, std::string>> values;
    for (const auto& [rawName, value] : pairs) {
        // The font save announces itself with a marker pair.
        if (rawName == "appPrefTable") {
            continue;
        }
        // The Security page sends "CLEARCLIPBOARDTIMER " with a trailing space.
        std::string_view name = rawName;
        while (!name.empty() && name.back() == ' ') {
            name.remove_suffix(1);
        }
        const auto column =
            std::find_if(kPreferenceColumns.begin(), kPreferenceColumns.end(),
                         [&](const PreferenceColumn& candidate) { return candidate.name == name; });
        // An unknown or read-only name fails the whole request. Nothing has been saved at that
        // point, because the values go to the store only after the loop.
        if (column == kPreferenceColumns.end() || column->readOnly) {
            return AuthReply(kAuthBadRequest);
        }
        std::string stored;
        long long number = 0;
        switch (column->kind) {
        case PreferenceColumn::Kind::Integer:
            if (!ParseInteger(value, INT32_MIN, UINT32_MAX, number)) {
                return AuthReply(kAuthBadRequest);
            }
            // The number is stored as the decimal text of the parsed value rather than the text
            // that was sent.
            stored = std::to_string(number);
            break;
        case PreferenceColumn::Kind::Identifier:
            if (!value.empty() && !IsIdText(value)) {
                return AuthReply(kAuthBadRequest);
            }
            stored = value;
            break;
        case PreferenceColumn::Kind::Text:
            if (value.size() > column->maxLength) {
                return AuthReply(kAuthBadRequest);
            }
            stored = value;
            break;
        case PreferenceColumn::Kind::Binary:
            // "0x" + hexadecimal; "0x" alone means no bytes.
            if (!Decode0xHex(value, stored) || stored.size() > kMaxPreferenceBinary) {
                return AuthReply(kAuthBadRequest);
            }
            break;
        }
        // Keeps a pointer into kPreferenceColumns so the store knows each value's column.
        values.emplace_back(&*column, std::move(stored));
    }
    return AuthReply(
        AuthFor(m_store.SavePreferences(session.user.userId, session.user.userName, values)));
}

CJsonValue CVaultService::SmartListReply(SmartList list, Session& session) {
    // The lists keep what the user once touched; a record whose group the user
    // no longer sees drops out here, when the list is read.
    const CAccessRules rules(m_store, session.user);
    CJsonValue ids = CJsonValue::Array();
    // Ids come back in the order the store keeps them; an id whose record no longer exists is
    // dropped as well.
    for (const std::string& id : m_store.GetSmartList(list, session.user.userId)) {
        const std::optional<RecordRow> record = m_store.FindRecord(id);
        if (record && rules.SeesRecord(*record)) {
            ids.Append(CJsonValue::String(id));
        }
    }
    CJsonValue reply = AuthReply(kAuthOk);
    reply.Set("recordIdAry", std::move(ids));
    return reply;
}

CJsonValue CVaultService::GetRecentlyAdded(const CRequestParams&, Session& session) {
    return SmartListReply(SmartList::RecentlyAdded, session);
}

CJsonValue CVaultService::GetRecentlyModified(const CRequestParams&, Session& session) {
    return SmartListReply(SmartList::RecentlyModified, session);
}

CJsonValue CVaultService::GetRecentlyViewed(const CRequestParams&, Session& session) {
    return SmartListReply(SmartList::RecentlyViewed, session);
}

CJsonValue CVaultService::GetMostViewed(const CRequestParams&, Session& session) {
    return SmartListReply(SmartList::MostViewed, session);
}

} // namespace cofferly
