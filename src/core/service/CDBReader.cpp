#include "core/service/CDBReader.h"

#include "core/crypto/AttachmentCipher.h"
#include "core/crypto/CDBEncrypter.h"
#include "core/crypto/Encodings.h"
#include "core/model/CCategoryList.h"
#include "core/model/CCustomIconRes.h"
#include "core/model/CRecordList.h"
#include "core/model/CTypesList.h"
#include "core/model/DateField.h"
#include "core/service/CDBConnector.h"
#include "core/service/CReplyTree.h"
#include "core/service/ServiceEndpoints.h"

#include <fstream>

namespace cofferly {

namespace {

constexpr int kAuthOk = 1;
// Field 10 of a record holds its modification date.
constexpr std::size_t kDateFieldIndex = 9;

std::string FieldKey(std::size_t index) {
    return "FIELD" + std::to_string(index + 1);
}

// Field 10 arrives as "2012-03-05 14:22:10" and is kept as "March 05, 2012". A text that is no
// date of the server form is kept as it is rather than turned into numbers that mean nothing.
std::string DateFromServer(const std::string& serverText) {
    if (serverText.empty() || !IsValidDate(ParseServerDate(serverText)))
        return serverText;
    return ServerDateToLong(serverText);
}

std::vector<std::string> TextArray(const CReplyNode& node, const std::string& path) {
    std::vector<std::string> texts;
    for (const CReplyNode& element : node.GetArray(path))
        texts.push_back(element.GetText(""));
    return texts;
}

std::string_view SmartListEndpoint(int kind) {
    switch (kind) {
    case kSmartRecentlyAdded:
        return endpoint::kGetRecentlyAdded;
    case kSmartRecentlyModified:
        return endpoint::kGetRecentlyModified;
    case kSmartRecentlyViewed:
        return endpoint::kGetRecentlyViewed;
    case kSmartMostViewed:
        return endpoint::kGetMostViewed;
    default:
        return {};
    }
}

} // namespace

std::string CDBReader::DecodeValue(std::string_view received) const {
    if (!m_encrypted)
        return std::string(received);
    const std::vector<unsigned char> bytes = DecodeFieldBase64(received);
    return m_connector.GetEncrypter()->DecryptText(bytes);
}

void CDBReader::LoadTypes(CTypesList& types) const {
    CReplyTree tree;
    m_connector.RequestJson(endpoint::kGetAllType, std::string(), tree);
    tree.GetInt("auth");
    for (const CReplyNode& element : tree.GetArray("typesAry")) {
        auto type = CTypesList::CreateItem();
        type->SetID(CUID::FromText(element.GetText("UID")));
        type->SetName(DecodeValue(element.GetText("NAME")));
        type->SetIcon(static_cast<std::uint16_t>(element.GetInt("ICONID")));
        type->SetMasks(element.GetUInt16("MASKS"));
        for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i)
            type->SetField(i, DecodeValue(element.GetText(FieldKey(i))));
        types.Insert(std::move(type));
    }
}

void CDBReader::LoadGroups(CCategoryList& groups) const {
    CReplyTree tree;
    m_connector.RequestJson(endpoint::kGetAllCategory, std::string(), tree);
    tree.GetInt("auth");
    // The member and sub-group arrays run parallel to the groups as the server sent them; the
    // list itself is in name order, so its positions cannot be used to pair them.
    std::vector<CCategoryItem*> received;
    for (const CReplyNode& element : tree.GetArray("categoriesAry")) {
        auto group = CCategoryList::CreateItem();
        group->SetID(CUID::FromText(element.GetText("GROUPID")));
        group->SetName(DecodeValue(element.GetText("NAME")));
        group->SetRecordPermission(static_cast<std::uint16_t>(element.GetInt("RECORDPERMISSION")));
        group->SetGroupPermissionPrevails(element.GetInt("GROUPPERMISSIONPREVAILS") != 0);
        received.push_back(static_cast<CCategoryItem*>(groups.Insert(std::move(group))));
    }
    // Elements beyond the received groups have no group to belong to and are ignored.
    const std::vector<CReplyNode> members = tree.GetArray("userIdAry");
    for (std::size_t k = 0; k < members.size() && k < received.size(); ++k) {
        if (received[k] != nullptr)
            received[k]->SetMemberIDs(TextArray(members[k], "USERID"));
    }
    const std::vector<CReplyNode> subGroups = tree.GetArray("subGroupAry");
    for (std::size_t k = 0; k < subGroups.size() && k < received.size(); ++k) {
        if (received[k] != nullptr)
            received[k]->SetSubGroupIDs(TextArray(subGroups[k], "SUBGROUPID"));
    }
}

void CDBReader::LoadRecords(CRecordList& records, const CTypesList& types) const {
    CReplyTree tree;
    m_connector.RequestJson(endpoint::kGetAllRecords, std::string(), tree);
    tree.GetInt("auth");
    // The records in the order received (null for one dropped as empty): the customisations
    // below run parallel to them, and looking each up by id would make a load quadratic and
    // give a repeated id's customisation to the first record with that id.
    std::vector<CRecord*> received;
    for (const CReplyNode& element : tree.GetArray("recordsAry")) {
        auto record = CRecordList::CreateItem();
        const CUID recordID = CUID::FromText(element.GetText("RECORDID"));
        const CUID typeID = CUID::FromText(element.GetText("TYPEUID"));
        const CUID groupID = CUID::FromText(element.GetText("GROUPUID"));
        record->SetID(recordID);
        record->SetTypeID(typeID);
        record->SetGroupID(groupID);
        record->SetType(typeID.IsNull() ? nullptr : types.FindType(typeID));
        for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
            std::string value = DecodeValue(element.GetText(FieldKey(i)));
            if (i == kDateFieldIndex)
                value = DateFromServer(value);
            record->SetField(i, std::move(value));
        }
        record->SetNote(DecodeValue(element.GetText("NOTE")));
        if (element.GetBool("HASATTACHMENT")) {
            record->SetAttachmentName(DecodeValue(element.GetText("ATTACHMENTNAME")));
            record->SetAttachmentKey(DecodeValue(element.GetText("ENCRYPTIONKEY")));
        }
        record->SetHasCustomFields(element.GetBool("HASCUSTOMFIELD"));
        // The writer sends the low 32 bits as a signed number; read them back the same way.
        record->SetViewCount(static_cast<std::uint32_t>(element.GetInt("VIEWCOUNT")));
        CRecord* added = nullptr;
        if (!record->IsEmpty())
            added = static_cast<CRecord*>(records.Add(std::move(record)));
        received.push_back(added);
    }
    // Customisations run parallel to the records as received; an element beyond them, or one
    // whose record was dropped as empty, has no record to change.
    const std::vector<CReplyNode> customised = tree.GetArray("fieldAry");
    for (std::size_t k = 0; k < customised.size() && k < received.size(); ++k) {
        CRecord* record = received[k];
        if (record == nullptr)
            continue;
        const CReplyNode& element = customised[k];
        record->SetIcon(static_cast<std::uint16_t>(element.GetInt("ICONID")));
        record->SetMasks(static_cast<std::uint16_t>(element.GetInt("MASKS")));
        for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i)
            record->SetCustomTitle(i, DecodeValue(element.GetText(FieldKey(i))));
    }
}

bool CDBReader::GetAttachment(const CUID& recordID, std::string& data) const {
    CReplyTree tree;
    m_connector.RequestJson(endpoint::kGetAttachment, "&RECORDID=" + recordID.ToText(), tree);
    if (tree.GetInt("auth") != kAuthOk)
        return false;
    data = tree.GetText("DATA");
    const std::size_t end = data.find('\0');
    if (end != std::string::npos)
        data.resize(end);
    return true;
}

int CDBReader::DownloadAttachment(const CRecord& record, const std::filesystem::path& path) const {
    std::string data;
    try {
        if (!GetAttachment(record.GetID(), data))
            return 0;
    } catch (const TreeError&) {
        m_connector.NotifyServiceError(kStatusServiceError);
        return 0;
    }
    const std::vector<unsigned char> encrypted = DecodeAttachmentBase64(data);
    // Contents that are not whole cipher blocks are damaged; no half-decrypted file is written.
    const std::optional<SecureBytes> contents =
        DecryptAttachment(record.GetAttachmentKey(), encrypted);
    if (!contents)
        return 0;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return 0;
    file.write(reinterpret_cast<const char*>(contents->data()),
               static_cast<std::streamsize>(contents->size()));
    file.close();
    return file ? 1 : 0;
}

bool CDBReader::LoadCustomIcons(CCustomIconResList& icons) const {
    try {
        CReplyTree tree;
        m_connector.RequestJson(endpoint::kGetCustomIcon, std::string(), tree);
        tree.GetInt("auth");
        for (const CReplyNode& element : tree.GetArray("customIconAry")) {
            auto icon = std::make_unique<CCustomIconRes>();
            const std::uint16_t iconNumber = element.GetUInt16("ICONINDEX");
            const std::vector<unsigned char> bytes = DecodeFieldBase64(element.GetText("DATA"));
            // A picture that does not load keeps icon number 0 but stays in the list.
            icon->LoadFromBytes(std::string(bytes.begin(), bytes.end()), iconNumber);
            icons.Add(std::move(icon));
        }
    } catch (const TreeError&) {
        m_connector.NotifyServiceError(kStatusServiceError);
        return false;
    }
    return true;
}

void CDBReader::GetSmartList(int kind, std::vector<CUID>& recordIDs) const {
    const std::string_view name = SmartListEndpoint(kind);
    if (name.empty())
        return;
    CReplyTree tree;
    m_connector.RequestJson(name, std::string(), tree);
    tree.GetInt("auth");
    for (const std::string& text : TextArray(tree.Root(), "recordIdAry")) {
        bool ok = false;
        const CUID id = CUID::FromText(text, &ok);
        // Empty texts and texts that name no identifier are skipped.
        if (ok && !id.IsNull())
            recordIDs.push_back(id);
    }
}

void CDBReader::RecordViewed(int kind, const CUID& recordID) const {
    if (kind != kSmartRecentlyViewed)
        return;
    CReplyTree tree;
    m_connector.RequestJson(endpoint::kUpdateViewCount, "&RECORDID=" + recordID.ToText(), tree);
    tree.GetInt("auth");
}

} // namespace cofferly
