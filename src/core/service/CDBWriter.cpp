/*
 * Sends vault changes to the server: it turns types, records and groups into ordered parameter
 * pairs, posts them through the connector's RequestMultipart or RequestJson, and returns 1 only
 * when the reply's "auth" is 1, else 0. Protected values go through EncodeValue, which encrypts
 * them with the connector's shared encrypter when the vault is encrypted and passes them unchanged
 * otherwise. Saves of new items copy the server-assigned id into the item, and only on success.
 * The plain save and delete methods let TreeError reach their caller, while SaveCustomIcon,
 * UploadAttachment, RemoveAttachment and CopyAttachment catch it, send kStatusServiceError to the
 * connector and return 0.
 */
#include "core/service/CDBWriter.h"

#include "core/crypto/AttachmentCipher.h"
#include "core/crypto/CDBEncrypter.h"
#include "core/crypto/Encodings.h"
#include "core/model/CCategoryItem.h"
#include "core/model/CRecord.h"
#include "core/model/CTypesList.h"
#include "core/model/DateField.h"
#include "core/service/CDBConnector.h"
#include "core/service/CReplyTree.h"
#include "core/service/ServiceEndpoints.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace cofferly {

namespace {

constexpr int kAuthOk = 1;
// Zero-based index of field 10, the date field; RecordPairs converts only this field with
// DateForServer.
constexpr std::size_t kDateFieldIndex = 9;

// The server's keys count from one, so ("FIELD", 0) gives "FIELD1" and ("FIELD", 9) gives
// "FIELD10".
std::string Numbered(const char* prefix, std::size_t index) {
    return prefix + std::to_string(index + 1);
}

std::string Flag(bool value) {
    return value ? "1" : "0";
}

// {"a", "b", "c"} becomes "a,b,c"; an empty list gives an empty text, which is still sent as a
// pair.
std::string Joined(const std::vector<std::string>& ids) {
    std::string text;
    for (const std::string& id : ids) {
        if (!text.empty())
            text += ',';
        text += id;
    }
    return text;
}

// Field 10 goes to the server as "2012-03-05 00:00:00 +0000". A text that is no date of the
// long form is sent as it is, so it is kept rather than replaced by numbers that mean nothing.
std::string DateForServer(const std::string& longText) {
    if (longText.empty() || !IsValidDate(ParseLongDate(longText)))
        return longText;
    return LongDateToServer(longText);
}

// Any "auth" other than 1, such as a refusal code, counts as failure.
bool AuthOk(const CReplyTree& tree) {
    return tree.GetInt("auth") == kAuthOk;
}

// Takes the id the server assigned to a new item; an empty one leaves the item's own.
void TakeServerID(const CReplyTree& tree, const char* member, CBaseItem& item) {
    const std::string text = tree.GetText(member);
    if (!text.empty())
        item.SetID(CUID::FromText(text));
}

} // namespace

// Encrypted output is passed through Hex0xLower; with encryption off, the text goes to the server
// as it is.
std::string CDBWriter::EncodeValue(std::string_view text) const {
    if (!m_encrypted)
        return std::string(text);
    return Hex0xLower(m_connector.GetEncrypter()->EncryptText(text));
}

namespace {

ParameterPairs TypePairs(const CDBWriter& writer, const CTypeItem& type, bool edited) {
    ParameterPairs pairs;
    // Only an edit names the type, because a new type has no server id until the reply's "UID"
    // supplies one.
    if (edited)
        pairs.emplace_back("UID", type.GetID().ToText());
    pairs.emplace_back("NAME", writer.EncodeValue(type.GetName()));
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i)
        pairs.emplace_back(Numbered("FIELD", i), writer.EncodeValue(type.GetFieldName(i)));
    pairs.emplace_back("ICONID", std::to_string(type.GetIcon()));
    pairs.emplace_back("MASKS", std::to_string(type.GetMasks()));
    return pairs;
}

ParameterPairs RecordPairs(const CDBWriter& writer, const CRecord& record, const CTypesList& types,
                           bool edited) {
    ParameterPairs pairs;
    if (edited)
        pairs.emplace_back("RECORDID", record.GetID().ToText());
    pairs.emplace_back("TYPEUID", record.GetTypeID().ToText());
    pairs.emplace_back("GROUPUID", record.GetGroupID().ToText());
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
        const std::string& value = record.GetField(i);
        // The date is converted before it is encoded, so in an encrypted vault the cipher text
        // holds the server date form rather than the long form.
        pairs.emplace_back(Numbered("FIELD", i),
                           writer.EncodeValue(i == kDateFieldIndex ? DateForServer(value) : value));
    }
    pairs.emplace_back("NOTE", writer.EncodeValue(record.GetNote()));
    // Only edits report whether an attachment exists, and they take it from a non-empty attachment
    // name; attachment contents travel separately through SaveAttachment.
    if (edited)
        pairs.emplace_back("HASATTACHMENT", Flag(!record.GetAttachmentName().empty()));
    pairs.emplace_back("HASCUSTOMFIELD", Flag(record.HasCustomFields()));
    // The server keeps a signed 32-bit count.
    pairs.emplace_back("VIEWCOUNT", std::to_string(static_cast<std::int32_t>(
                                        static_cast<std::uint32_t>(record.GetViewCount()))));
    // Titles, icon and masks are sent only for a customised record. An empty title is filled with
    // its type's field name, or with DefaultFieldName when the type id is null or not found, so
    // every title pair carries a name.
    if (record.HasCustomFields()) {
        const CTypeItem* type =
            record.GetTypeID().IsNull() ? nullptr : types.FindType(record.GetTypeID());
        for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
            std::string title = record.GetCustomTitle(i);
            if (title.empty())
                title = type != nullptr ? type->GetField(i) : DefaultFieldName(i);
            pairs.emplace_back(Numbered("FIELDTITLE", i), writer.EncodeValue(title));
        }
        pairs.emplace_back("ICONID", std::to_string(record.GetIcon()));
        pairs.emplace_back("MASKS", std::to_string(record.GetMasks()));
    }
    return pairs;
}

ParameterPairs GroupPairs(const CDBWriter& writer, const CCategoryItem& group, bool edited) {
    ParameterPairs pairs;
    if (edited)
        pairs.emplace_back("UID", group.GetID().ToText());
    pairs.emplace_back("NAME", writer.EncodeValue(group.GetName()));
    pairs.emplace_back("RECORDPERMISSION", std::to_string(group.GetRecordPermission()));
    pairs.emplace_back("GROUPPERMISSIONPREVAILS", Flag(group.GetGroupPermissionPrevails()));
    // Member and sub-group ids each go as one comma-joined value.
    pairs.emplace_back("userIdAry", Joined(group.GetMemberIDs()));
    pairs.emplace_back("subGroupIdAry", Joined(group.GetSubGroupIDs()));
    return pairs;
}

} // namespace

// On failure the type keeps the id it already had, because TakeServerID runs only after a good
// "auth".
int CDBWriter::SaveNewType(CTypeItem& type) const {
    CReplyTree tree;
    m_connector.RequestMultipart(endpoint::kSaveNewType, TypePairs(*this, type, false), tree);
    if (!AuthOk(tree))
        return 0;
    TakeServerID(tree, "UID", type);
    return 1;
}

int CDBWriter::SaveEditedType(const CTypeItem& type) const {
    CReplyTree tree;
    m_connector.RequestMultipart(endpoint::kSaveEditedType, TypePairs(*this, type, true), tree);
    return AuthOk(tree) ? 1 : 0;
}

int CDBWriter::DeleteType(const CTypeItem& type) const {
    CReplyTree tree;
    // A delete sends only the id as a form parameter; a TreeError from the request or from AuthOk
    // reaches the caller.
    m_connector.RequestJson(endpoint::kDeleteType, "&UID=" + type.GetID().ToText(), tree);
    return AuthOk(tree) ? 1 : 0;
}

int CDBWriter::SaveNewRecord(CRecord& record, const CTypesList& types) const {
    CReplyTree tree;
    m_connector.RequestMultipart(endpoint::kSaveNewRecord, RecordPairs(*this, record, types, false),
                                 tree);
    // A refusal carries no id, so the id is read only from an accepted save.
    if (!AuthOk(tree))
        return 0;
    TakeServerID(tree, "RECORDID", record);
    return 1;
}

int CDBWriter::SaveEditedRecord(const CRecord& record, const CTypesList& types) const {
    CReplyTree tree;
    m_connector.RequestMultipart(endpoint::kSaveEditedRecord,
                                 RecordPairs(*this, record, types, true), tree);
    return AuthOk(tree) ? 1 : 0;
}

int CDBWriter::DeleteRecord(const CRecord& record) const {
    CReplyTree tree;
    m_connector.RequestJson(endpoint::kDeleteRecord, "&RECORDID=" + record.GetID().ToText(), tree);
    return AuthOk(tree) ? 1 : 0;
}

int CDBWriter::SaveNewGroup(CCategoryItem& group) const {
    CReplyTree tree;
    m_connector.RequestMultipart(endpoint::kSaveNewGroup, GroupPairs(*this, group, false), tree);
    if (!AuthOk(tree))
        return 0;
    TakeServerID(tree, "GROUPID", group);
    return 1;
}

int CDBWriter::SaveEditedGroup(const CCategoryItem& group) const {
    CReplyTree tree;
    m_connector.RequestMultipart(endpoint::kSaveEditedGroup, GroupPairs(*this, group, true), tree);
    return AuthOk(tree) ? 1 : 0;
}

int CDBWriter::DeleteGroup(const CCategoryItem& group) const {
    CReplyTree tree;
    m_connector.RequestJson(endpoint::kDeleteGroup, "&UID=" + group.GetID().ToText(), tree);
    return AuthOk(tree) ? 1 : 0;
}

// encoded is the already encrypted file contents in text form. The name and key are read from the
// record, so UploadAttachment must set them before calling this, and they are encoded like any
// other vault value.
int CDBWriter::SaveAttachment(const CRecord& record, const std::string& encoded) const {
    const ParameterPairs pairs = {
        {"RECORDID", record.GetID().ToText()},
        {"ATTACHMENTNAME", EncodeValue(record.GetAttachmentName())},
        {"ENCRYPTIONKEY", EncodeValue(record.GetAttachmentKey())},
        {"DATA", encoded},
    };
    CReplyTree tree;
    m_connector.RequestMultipart(endpoint::kSaveAttachment, pairs, tree);
    return AuthOk(tree) ? 1 : 0;
}

int CDBWriter::CopyAttachmentRequest(const CUID& sourceRecordID, const CUID& targetRecordID) const {
    const ParameterPairs pairs = {
        {"srcRECORDID", sourceRecordID.ToText()},
        {"destRECORDID", targetRecordID.ToText()},
    };
    CReplyTree tree;
    m_connector.RequestMultipart(endpoint::kCopyAttachment, pairs, tree);
    return AuthOk(tree) ? 1 : 0;
}

int CDBWriter::RemoveAttachmentRequest(const std::string& recordIDText) const {
    CReplyTree tree;
    m_connector.RequestJson(endpoint::kRemoveAttachment, "&RECORDID=" + recordIDText, tree);
    return AuthOk(tree) ? 1 : 0;
}

// The picture is sent as "0x" followed by upper-case hex. iconNumber changes only when "auth" is 1
// and is then the reply's ICONINDEX.
int CDBWriter::SaveCustomIcon(std::string_view pictureBytes, std::uint16_t& iconNumber) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(pictureBytes.data());
    const ParameterPairs pairs = {
        {"DATA", "0x" + HexUpper(std::span<const unsigned char>(bytes, pictureBytes.size()))},
    };
    // The icon chooser calls this straight from the window, so an unreadable reply is reported
    // here instead of reaching it as an exception.
    try {
        CReplyTree tree;
        m_connector.RequestMultipart(endpoint::kSaveCustomIcon, pairs, tree);
        if (!AuthOk(tree))
            return 0;
        iconNumber = tree.GetUInt16("ICONINDEX");
        return 1;
    } catch (const TreeError&) {
        m_connector.NotifyServiceError(kStatusServiceError);
        return 0;
    }
}

int CDBWriter::UploadAttachment(CRecord& record, const std::filesystem::path& path,
                                const std::string& keyText) const {
    std::error_code error;
    // A file that cannot be measured, is empty or exceeds kMaxAttachmentSize is refused before any
    // reading.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0 || size > kMaxAttachmentSize)
        return 0;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    const std::vector<unsigned char> contents((std::istreambuf_iterator<char>(file)),
                                              std::istreambuf_iterator<char>());
    // The file can shrink between the size check and the read, so the contents are checked again.
    if (contents.empty())
        return 0;
    // EncryptAttachment uses keyText; an empty result counts as failure, and nothing is sent or
    // changed.
    const std::vector<unsigned char> encrypted = EncryptAttachment(keyText, contents);
    if (encrypted.empty())
        return 0;

    // The old name and key are kept so that a failed upload can put them back.
    std::string previousName = record.GetAttachmentName();
    std::string previousKey = record.GetAttachmentKey();
    // These are set before the request because SaveAttachment reads the name and key from the
    // record.
    record.SetAttachmentName(path.filename().string());
    record.SetAttachmentKey(keyText);
    int result = 0;
    try {
        result = SaveAttachment(record, Hex0xLower(encrypted));
    } catch (const TreeError&) {
        m_connector.NotifyServiceError(kStatusServiceError);
    }
    // The server does not hold the file, so the record must not claim it.
    if (result != 1) {
        record.SetAttachmentName(std::move(previousName));
        record.SetAttachmentKey(std::move(previousKey));
    }
    return result;
}

// The record's key and name are cleared only after the server confirms the removal; a refusal or
// TreeError leaves the record unchanged.
int CDBWriter::RemoveAttachment(CRecord& record) const {
    try {
        if (RemoveAttachmentRequest(record.GetID().ToText()) != 1)
            return 0;
    } catch (const TreeError&) {
        m_connector.NotifyServiceError(kStatusServiceError);
        return 0;
    }
    record.SetAttachmentKey(std::string());
    record.SetAttachmentName(std::string());
    return 1;
}

// Only the server is asked to copy; this method does not change any record in memory, so the
// caller must give the target its attachment name and key.
int CDBWriter::CopyAttachment(const CUID& sourceRecordID, const CUID& targetRecordID) const {
    try {
        return CopyAttachmentRequest(sourceRecordID, targetRecordID);
    } catch (const TreeError&) {
        m_connector.NotifyServiceError(kStatusServiceError);
        return 0;
    }
}

} // namespace cofferly
