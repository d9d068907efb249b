/*
 * Serves the catalogue requests of the vault service: listing, saving and deleting record types
 * and groups, and listing and adding custom icons. Each handler takes the request parameters and
 * the caller's session. It checks the caller's permission bits, or CAccessRules built from the
 * store and the session user, and validates its inputs before writing to m_store. New and edited
 * items of a kind share one save routine chosen by an isNew flag, and a new item's id comes from
 * the store. Text values pass through ReadVaultValue and WriteVaultValue, which take the session.
 */
#include "server/CVaultService.h"

#include "server/CAccessRules.h"
#include "server/ServiceFields.h"

#include <algorithm>

namespace cofferly {

using namespace service;

// Builds three parallel arrays with one entry per visible group, in the order the store lists
// them: the group's fields, its member ids and its visible subgroup ids. Index i of each array
// describes the same group, so a group that SeesGroup rejects is left out of all three.
CJsonValue CVaultService::GetAllCategory(const CRequestParams&, Session& session) {
    const CAccessRules rules(m_store, session.user);
    CJsonValue groups = CJsonValue::Array();
    CJsonValue members = CJsonValue::Array();
    CJsonValue subGroups = CJsonValue::Array();
    for (const GroupRow& group : m_store.ListGroups()) {
        if (!rules.SeesGroup(group.uid)) {
            continue;
        }
        CJsonValue item = CJsonValue::Object();
        item.Set("GROUPID", group.uid)
            .Set("NAME", WriteVaultValue(session, group.name))
            .Set("RECORDPERMISSION", CJsonValue::Number(group.recordPermission))
            .Set("GROUPPERMISSIONPREVAILS", group.prevails ? "1" : "0");
        groups.Append(std::move(item));
        CJsonValue userIds = CJsonValue::Array();
        for (const std::string& id : group.memberIds) {
            userIds.Append(CJsonValue::String(id));
        }
        members.Append(CJsonValue::Object().Set("USERID", std::move(userIds)));
        CJsonValue subGroupIds = CJsonValue::Array();
        for (const std::string& id : group.subGroupIds) {
            // Subgroups the caller cannot see are dropped from the list, while the member ids
            // above are copied without a visibility check.
            if (rules.SeesGroup(id)) {
                subGroupIds.Append(CJsonValue::String(id));
            }
        }
        subGroups.Append(CJsonValue::Object().Set("SUBGROUPID", std::move(subGroupIds)));
    }
    CJsonValue reply = AuthReply(kAuthOk);
    reply.Set("categoriesAry", std::move(groups));
    reply.Set("userIdAry", std::move(members));
    reply.Set("subGroupAry", std::move(subGroups));
    return reply;
}

// Each type carries its ten field labels as FIELD1 to FIELD10, and these go through the session's
// value encoding like the name.
CJsonValue CVaultService::GetAllType(const CRequestParams&, Session& session) {
    CJsonValue types = CJsonValue::Array();
    for (const TypeRow& type : m_store.ListTypes()) {
        CJsonValue item = CJsonValue::Object();
        item.Set("UID", type.uid)
            .Set("NAME", WriteVaultValue(session, type.name))
            .Set("ICONID", CJsonValue::Number(type.iconId))
            .Set("MASKS", CJsonValue::Number(type.masks));
        for (int i = 0; i < 10; ++i) {
            item.Set("FIELD" + std::to_string(i + 1), WriteVaultValue(session, type.fields[i]));
        }
        types.Append(std::move(item));
    }
    CJsonValue reply = AuthReply(kAuthOk);
    reply.Set("typesAry", std::move(types));
    return reply;
}

CJsonValue CVaultService::SaveType(const CRequestParams& params, Session& session, bool isNew) {
    // Bit 0 of typePermission grants adding and bit 1 grants editing. With typePermission 2
    // (binary 10), a new type is denied and an edit passes.
    const int bit = isNew ? 0 : 1;
    if (((session.user.typePermission >> bit) & 1) == 0) {
        return AuthReply(kAuthDenied);
    }
    TypeRow type;
    if (isNew) {
        type.uid = m_store.NewItemId();
    } else if (!IsIdText(params.Get("UID"))) {
        return AuthReply(kAuthBadRequest);
    } else {
        type.uid = params.Get("UID");
    }
    // Requests with an empty uid, an unreadable name, or an icon or mask value outside 0 to 65535
    // are all rejected the same way.
    if (type.uid.empty() || !ReadVaultValue(session, params.Get("NAME"), type.name) ||
        !ParseNumber(params.Get("ICONID"), 0, 65535, type.iconId) ||
        !ParseNumber(params.Get("MASKS"), 0, 65535, type.masks)) {
        return AuthReply(kAuthBadRequest);
    }
    // All ten field labels must decode; the first one that fails rejects the whole request before
    // the store is touched.
    for (int i = 0; i < 10; ++i) {
        if (!ReadVaultValue(session, params.Get("FIELD" + std::to_string(i + 1)), type.fields[i])) {
            return AuthReply(kAuthBadRequest);
        }
    }
    // AuthFor maps the store's result to a reply status; only a successful add echoes the new UID.
    const CVaultStore::Result result = isNew ? m_store.AddType(type) : m_store.UpdateType(type);
    CJsonValue reply = AuthReply(AuthFor(result));
    if (isNew && result == CVaultStore::Result::Ok) {
        reply.Set("UID", type.uid);
    }
    return reply;
}

CJsonValue CVaultService::SaveNewType(const CRequestParams& params, Session& session) {
    return SaveType(params, session, true);
}

CJsonValue CVaultService::SaveEditedType(const CRequestParams& params, Session& session) {
    return SaveType(params, session, false);
}

CJsonValue CVaultService::DeleteType(const CRequestParams& params, Session& session) {
    const CAccessRules rules(m_store, session.user);
    if (!rules.MayType(CAccessRules::kDelete)) {
        return AuthReply(kAuthDenied);
    }
    const std::string& uid = params.Get("UID");
    if (!IsIdText(uid)) {
        return AuthReply(kAuthBadRequest);
    }
    // Built-in types are what the clients' features rely on (autofill reads
    // the web-login type). Deleting a type deletes its records, so the type
    // stays while any of them is one the caller could not delete directly,
    // another user's personal records above all.
    if (CCompanyAdmin::IsBuiltInId(uid)) {
        return AuthReply(kAuthDenied);
    }
    // Every group holding records of this type must grant the caller record deletion; one refusal
    // keeps the type and all of its records.
    for (const std::string& group : m_store.GroupsUsingType(uid)) {
        if (!rules.MayRecord(CAccessRules::kDelete, group)) {
            return AuthReply(kAuthDenied);
        }
    }
    return AuthReply(AuthFor(m_store.DeleteType(uid)));
}

CJsonValue CVaultService::SaveGroup(const CRequestParams& params, Session& session, bool isNew) {
    // Uses the same bit layout as types: bit 0 of groupPermission for adding and bit 1 for
    // editing.
    const int bit = isNew ? 0 : 1;
    if (((session.user.groupPermission >> bit) & 1) == 0) {
        return AuthReply(kAuthDenied);
    }
    GroupRow group;
    if (isNew) {
        group.uid = m_store.NewItemId();
    } else if (!IsIdText(params.Get("UID"))) {
        return AuthReply(kAuthBadRequest);
    } else {
        group.uid = params.Get("UID");
    }
    const CAccessRules rules(m_store, session.user);
    if (!isNew) {
        // Personal groups belong to the server, which names them; another
        // user's is answered like a group that does not exist.
        if (group.uid == session.user.userId) {
            return AuthReply(kAuthDenied);
        }
        if (!rules.SeesGroup(group.uid)) {
            return AuthReply(kAuthNotFound);
        }
    }
    // Also rejects a group listed among its own subgroups. For example, editing group G with G in
    // subGroupIdAry fails here as a bad request.
    if (group.uid.empty() || !ReadVaultValue(session, params.Get("NAME"), group.name) ||
        !ParseNumber(params.Get("RECORDPERMISSION"), 0, 65535, group.recordPermission) ||
        !ParseFlag(params.Get("GROUPPERMISSIONPREVAILS"), group.prevails) ||
        !ParseIdList(params.Get("userIdAry"), group.memberIds) ||
        !ParseIdList(params.Get("subGroupIdAry"), group.subGroupIds) ||
        std::find(group.subGroupIds.begin(), group.subGroupIds.end(), group.uid) !=
            group.subGroupIds.end()) {
        return AuthReply(kAuthBadRequest);
    }
    // Naming a subgroup the caller cannot see answers not found, the same as an id that does not
    // exist.
    for (const std::string& subGroup : group.subGroupIds) {
        if (!rules.SeesGroup(subGroup)) {
            return AuthReply(kAuthNotFound);
        }
    }
    const CVaultStore::Result result = isNew ? m_store.AddGroup(group) : m_store.UpdateGroup(group);
    CJsonValue reply = AuthReply(AuthFor(result));
    if (isNew && result == CVaultStore::Result::Ok) {
        reply.Set("GROUPID", group.uid);
    }
    return reply;
}

CJsonValue CVaultService::SaveNewGroup(const CRequestParams& params, Session& session) {
    return SaveGroup(params, session, true);
}

CJsonValue CVaultService::SaveEditedGroup(const CRequestParams& params, Session& session) {
    return SaveGroup(params, session, false);
}

CJsonValue CVaultService::DeleteGroup(const CRequestParams& params, Session& session) {
    const CAccessRules rules(m_store, session.user);
    if (!rules.MayGroup(CAccessRules::kDelete)) {
        return AuthReply(kAuthDenied);
    }
    const std::string& uid = params.Get("UID");
    if (!IsIdText(uid)) {
        return AuthReply(kAuthBadRequest);
    }
    // The caller's own personal group, whose id equals the user id, cannot be deleted.
    if (uid == session.user.userId) {
        return AuthReply(kAuthDenied);
    }
    if (!rules.SeesGroup(uid)) {
        return AuthReply(kAuthNotFound);
    }
    return AuthReply(AuthFor(m_store.DeleteGroup(uid)));
}

// Returns every stored icon with its index and its bytes in Base64, with no permission check.
CJsonValue CVaultService::GetCustomIcon(const CRequestParams&, Session&) {
    CJsonValue icons = CJsonValue::Array();
    for (const CustomIconRow& icon : m_store.ListCustomIcons()) {
        CJsonValue item = CJsonValue::Object();
        item.Set("ICONINDEX", CJsonValue::Number(icon.iconIndex))
            .Set("DATA", Base64Encode(icon.data));
        icons.Append(std::move(item));
    }
    CJsonValue reply = AuthReply(kAuthOk);
    reply.Set("customIconAry", std::move(icons));
    return reply;
}

CJsonValue CVaultService::SaveCustomIcon(const CRequestParams& params, Session& session) {
    // Icons are chosen in the type and group editors.
    if ((session.user.typePermission & 3) == 0 && (session.user.groupPermission & 3) == 0) {
        return AuthReply(kAuthDenied);
    }
    std::string data;
    // DATA arrives as 0x-prefixed hexadecimal and must decode to at least one byte and at most
    // kMaxIconBytes.
    if (!Decode0xHex(params.Get("DATA"), data) || data.empty() || data.size() > kMaxIconBytes) {
        return AuthReply(kAuthBadRequest);
    }
    // The store picks the index; an empty result is reported as a general failure.
    const std::optional<int> index = m_store.AddCustomIcon(data);
    if (!index) {
        return AuthReply(kAuthFailed);
    }
    CJsonValue reply = AuthReply(kAuthOk);
    reply.Set("ICONINDEX", CJsonValue::Number(*index));
    return reply;
}

} // namespace cofferly
