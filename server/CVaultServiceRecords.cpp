/*
 * Serves the record requests: listing every visible record, counting views, saving and deleting
 * records, and saving, copying or removing attachments. Handlers build CAccessRules from the store
 * and the session user. They then use SeenRecord, so a record the caller may not see gets the same
 * answer as a missing one, before they check add, edit or delete rights on the record's group.
 * Every input is checked before the store is written, and each reply carries the status AuthFor
 * derives from the store's result. GetAllRecords builds its JSON text directly rather than a value
 * tree.
 */
#include "server/CVaultService.h"

#include "server/CAccessRules.h"
#include "server/ServiceFields.h"
#include "server/WireCodec.h"

#include <cstdint>

namespace cofferly {

using namespace service;

namespace {

// The record the id names when the caller may see it; an unseen record is
// reported exactly like a missing one.
std::optional<RecordRow> SeenRecord(CVaultStore& store, const CAccessRules& rules,
                                    const std::string& recordId) {
    std::optional<RecordRow> record = store.FindRecord(recordId);
    if (record && !rules.SeesRecord(*record)) {
        record.reset();
    }
    return record;
}

// A new record gets its attachment right after it was added, so adding
// counts as well as editing.
bool MayChangeAttachment(const CAccessRules& rules, const RecordRow& record) {
    return rules.MayRecord(CAccessRules::kAdd, record.groupUid) ||
           rules.MayRecord(CAccessRules::kEdit, record.groupUid);
}

} // namespace

CJsonValue CVaultService::GetAllRecords(const CRequestParams&, Session& session) {
    const CAccessRules rules(m_store, session.user);
    // The reply is written straight into its text: a vault of 100,000 records would otherwise
    // make a tree of millions of small values first, and copy its text once more. The
    // customisations run parallel to the records and are appended after them.
    std::string records = AuthReply(kAuthOk).Serialize();
    // Removes the closing brace of the serialized status object so the two arrays can follow as
    // further members; an object {"s":0} becomes {"s":0,"recordsAry":[ after the next line.
    records.pop_back();
    records += ",\"recordsAry\":[";
    // This is the length at which the first record would start. Once records has grown past it,
    // each later record and its customisation entry get a leading comma.
    const std::size_t firstRecord = records.size();
    std::string customizations = ",\"fieldAry\":[";
    // Writes one stored value as a JSON string: Base64 of the bytes for encrypted sessions, and
    // escaped text otherwise.
    const auto value = [&](std::string& out, std::string_view stored) {
        if (session.encrypted) {
            out += '"';
            AppendBase64(out, stored);
            out += '"';
        } else {
            AppendJsonString(out, stored);
        }
    };
    m_store.VisitRecords([&](const RecordRow& record) {
        // A record the caller cannot see is skipped in both arrays, so the two arrays stay the
        // same length.
        if (!rules.SeesRecord(record)) {
            return;
        }
        if (records.size() > firstRecord) {
            records += ',';
            customizations += ',';
        }
        records += "{\"RECORDID\":";
        AppendJsonString(records, record.recordId);
        records += ",\"TYPEUID\":";
        AppendJsonString(records, WireId(record.typeUid));
        records += ",\"GROUPUID\":";
        AppendJsonString(records, WireId(record.groupUid));
        for (int i = 0; i < 10; ++i) {
            records += ",\"FIELD";
            records += std::to_string(i + 1);
            records += "\":";
            value(records, record.fields[i]);
        }
        records += ",\"NOTE\":";
        value(records, record.note);
        records += record.hasAttachment ? ",\"HASATTACHMENT\":\"1\"" : ",\"HASATTACHMENT\":\"0\"";
        records += ",\"ATTACHMENTNAME\":";
        value(records, record.attachmentName);
        records += ",\"ENCRYPTIONKEY\":";
        value(records, record.encryptionKey);
        records +=
            record.hasCustomField ? ",\"HASCUSTOMFIELD\":\"1\"" : ",\"HASCUSTOMFIELD\":\"0\"";
        records += ",\"VIEWCOUNT\":\"";
        // The view count is sent as quoted decimal text, like the flags.
        records += std::to_string(record.viewCount);
        records += "\"}";

        // "fieldAry" runs parallel to "recordsAry", one entry per record; a
        // record without customisation gets its type's icon and masks and no
        // titles, which is what the client already holds for it.
        const bool custom = record.hasCustomField && record.hasCustomRow;
        customizations += "{\"ICONID\":\"";
        customizations += std::to_string(custom ? record.customIconId : record.typeIconId);
        customizations += "\",\"MASKS\":\"";
        customizations += std::to_string(custom ? record.customMasks : record.typeMasks);
        customizations += '"';
        for (int i = 0; i < 10; ++i) {
            customizations += ",\"FIELD";
            customizations += std::to_string(i + 1);
            customizations += "\":";
            if (custom) {
                value(customizations, record.customTitles[i]);
            } else {
                customizations += "\"\"";
            }
        }
        customizations += '}';
    });
    // Closes recordsAry, then fieldAry and the outer object. With no visible records the text ends
    // in "recordsAry":[],"fieldAry":[]}.
    records += ']';
    customizations += "]}";
    records += customizations;
    return CJsonValue::Written(std::move(records));
}

CJsonValue CVaultService::GetAttachment(const CRequestParams& params, Session& session) {
    const CAccessRules rules(m_store, session.user);
    const std::string& recordId = params.Get("RECORDID");
    std::optional<AttachmentRow> attachment;
    // The attachment is looked up only for a record the caller sees, so a hidden record and a
    // record with no attachment both answer not found with an empty DATA.
    if (SeenRecord(m_store, rules, recordId)) {
        attachment = m_store.GetAttachment(recordId);
    }
    CJsonValue reply = AuthReply(attachment ? kAuthOk : kAuthNotFound);
    reply.Set("DATA", attachment ? Base64Encode(attachment->data) : std::string());
    return reply;
}

CJsonValue CVaultService::UpdateViewCount(const CRequestParams& params, Session& session) {
    const std::string& recordId = params.Get("RECORDID");
    if (!IsIdText(recordId)) {
        return AuthReply(kAuthBadRequest);
    }
    const CAccessRules rules(m_store, session.user);
    if (!SeenRecord(m_store, rules, recordId)) {
        return AuthReply(kAuthNotFound);
    }
    // The count is raised before the smart lists; if counting fails, the lists are left unchanged.
    const CVaultStore::Result counted = m_store.AddView(recordId);
    if (counted != CVaultStore::Result::Ok) {
        return AuthReply(AuthFor(counted));
    }
    const CVaultStore::Result viewed =
        m_store.PushSmartList(SmartList::RecentlyViewed, session.user.userId, recordId);
    const CVaultStore::Result most =
        m_store.PushSmartList(SmartList::MostViewed, session.user.userId, recordId);
    // Both lists are pushed even when the first push fails. The reply reports a recently-viewed
    // failure first, and otherwise the most-viewed result.
    return AuthReply(AuthFor(viewed != CVaultStore::Result::Ok ? viewed : most));
}

CJsonValue CVaultService::SaveRecord(const CRequestParams& params, Session& session, bool isNew) {
    RecordRow record;
    if (isNew) {
        // New records take a fresh id, and any RECORDID sent is ignored.
        record.recordId = m_store.NewItemId();
    } else if (!IsIdText(params.Get("RECORDID"))) {
        return AuthReply(kAuthBadRequest);
    } else {
        record.recordId = params.Get("RECORDID");
    }
    int viewCount = 0;
    bool hasAttachment = false;
    // HASATTACHMENT must be a valid flag only when editing; for new records it is not read.
    if (record.recordId.empty() || !ParseItemRef(params.Get("TYPEUID"), record.typeUid) ||
        !ParseItemRef(params.Get("GROUPUID"), record.groupUid) ||
        !ReadVaultValue(session, params.Get("NOTE"), record.note) ||
        !ParseFlag(params.Get("HASCUSTOMFIELD"), record.hasCustomField) ||
        !ParseNumber(params.Get("VIEWCOUNT"), INT32_MIN, INT32_MAX, viewCount) ||
        (!isNew && !ParseFlag(params.Get("HASATTACHMENT"), hasAttachment))) {
        return AuthReply(kAuthBadRequest);
    }
    // The client sends the low 32 bits of its count as a signed number.
    record.viewCount = static_cast<std::uint32_t>(viewCount);
    for (int i = 0; i < 10; ++i) {
        if (!ReadVaultValue(session, params.Get("FIELD" + std::to_string(i + 1)),
                            record.fields[i])) {
            return AuthReply(kAuthBadRequest);
        }
    }
    // The icon, the masks and the ten field titles are read only for a record flagged as
    // customised; otherwise they keep their default values.
    if (record.hasCustomField) {
        if (!ParseNumber(params.Get("ICONID"), 0, 65535, record.customIconId) ||
            !ParseNumber(params.Get("MASKS"), 0, 65535, record.customMasks)) {
            return AuthReply(kAuthBadRequest);
        }
        for (int i = 0; i < 10; ++i) {
            if (!ReadVaultValue(session, params.Get("FIELDTITLE" + std::to_string(i + 1)),
                                record.customTitles[i])) {
                return AuthReply(kAuthBadRequest);
            }
        }
    }
    // A group the caller does not see is answered like a group that does not
    // exist; one the caller sees but may not write to is refused.
    const CAccessRules rules(m_store, session.user);
    if (!rules.SeesGroup(record.groupUid)) {
        return AuthReply(kAuthNotFound);
    }
    if (isNew) {
        if (!rules.MayRecord(CAccessRules::kAdd, record.groupUid)) {
            return AuthReply(kAuthDenied);
        }
    } else {
        // Moving a record needs the edit right where it is and where it goes.
        const std::optional<RecordRow> existing = SeenRecord(m_store, rules, record.recordId);
        if (!existing) {
            return AuthReply(kAuthNotFound);
        }
        // When a record stays in its group, both checks test the same group.
        if (!rules.MayRecord(CAccessRules::kEdit, existing->groupUid) ||
            !rules.MayRecord(CAccessRules::kEdit, record.groupUid)) {
            return AuthReply(kAuthDenied);
        }
    }
    const CVaultStore::Result result = m_store.SaveRecordListed(record, isNew, session.user.userId);
    CJsonValue reply = AuthReply(AuthFor(result));
    // On any failure the reply holds only the mapped status; the id is echoed only for a saved new
    // record.
    if (result != CVaultStore::Result::Ok) {
        return reply;
    }
    if (isNew) {
        reply.Set("RECORDID", record.recordId);
    }
    return reply;
}

CJsonValue CVaultService::SaveNewRecord(const CRequestParams& params, Session& session) {
    return SaveRecord(params, session, true);
}

CJsonValue CVaultService::SaveEditedRecord(const CRequestParams& params, Session& session) {
    return SaveRecord(params, session, false);
}

CJsonValue CVaultService::DeleteRecord(const CRequestParams& params, Session& session) {
    const std::string& recordId = params.Get("RECORDID");
    if (!IsIdText(recordId)) {
        return AuthReply(kAuthBadRequest);
    }
    const CAccessRules rules(m_store, session.user);
    const std::optional<RecordRow> record = SeenRecord(m_store, rules, recordId);
    if (!record) {
        return AuthReply(kAuthNotFound);
    }
    // The delete right is checked on the group the stored record is in, since this request names
    // no group.
    if (!rules.MayRecord(CAccessRules::kDelete, record->groupUid)) {
        return AuthReply(kAuthDenied);
    }
    return AuthReply(AuthFor(m_store.DeleteRecord(recordId)));
}

CJsonValue CVaultService::SaveAttachment(const CRequestParams& params, Session& session) {
    AttachmentRow attachment;
    attachment.recordId = params.Get("RECORDID");
    // DATA must decode from 0x-prefixed hexadecimal to between one byte and kMaxAttachmentBytes.
    // The name and the key go through the session's value encoding.
    if (!IsIdText(attachment.recordId) ||
        !ReadVaultValue(session, params.Get("ATTACHMENTNAME"), attachment.attachmentName) ||
        !ReadVaultValue(session, params.Get("ENCRYPTIONKEY"), attachment.encryptionKey) ||
        !Decode0xHex(params.Get("DATA"), attachment.data) || attachment.data.empty() ||
        attachment.data.size() > kMaxAttachmentBytes) {
        return AuthReply(kAuthBadRequest);
    }
    const CAccessRules rules(m_store, session.user);
    const std::optional<RecordRow> record = SeenRecord(m_store, rules, attachment.recordId);
    if (!record) {
        return AuthReply(kAuthNotFound);
    }
    if (!MayChangeAttachment(rules, *record)) {
        return AuthReply(kAuthDenied);
    }
    return AuthReply(AuthFor(m_store.SaveAttachment(attachment)));
}

CJsonValue CVaultService::CopyAttachment(const CRequestParams& params, Session& session) {
    const std::string& source = params.Get("srcRECORDID");
    const std::string& target = params.Get("destRECORDID");
    if (!IsIdText(source) || !IsIdText(target)) {
        return AuthReply(kAuthBadRequest);
    }
    const CAccessRules rules(m_store, session.user);
    // For a copy, only the target's group rights are checked. The source just has to be visible,
    // and if either record is unseen the reply is not found.
    const std::optional<RecordRow> record = SeenRecord(m_store, rules, target);
    if (!record || !SeenRecord(m_store, rules, source)) {
        return AuthReply(kAuthNotFound);
    }
    if (!MayChangeAttachment(rules, *record)) {
        return AuthReply(kAuthDenied);
    }
    return AuthReply(AuthFor(m_store.CopyAttachment(source, target)));
}

CJsonValue CVaultService::RemoveAttachment(const CRequestParams& params, Session& session) {
    const std::string& recordId = params.Get("RECORDID");
    if (!IsIdText(recordId)) {
        return AuthReply(kAuthBadRequest);
    }
    const CAccessRules rules(m_store, session.user);
    const std::optional<RecordRow> record = SeenRecord(m_store, rules, recordId);
    if (!record) {
        return AuthReply(kAuthNotFound);
    }
    // Removing an attachment uses the same add-or-edit rule as saving one.
    if (!MayChangeAttachment(rules, *record)) {
        return AuthReply(kAuthDenied);
    }
    return AuthReply(AuthFor(m_store.RemoveAttachment(recordId)));
}

} // namespace cofferly
