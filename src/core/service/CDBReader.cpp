#include "core/service/CDBReader.h"

#include "core/crypto/AttachmentCipher.h"
#include "core/crypto/CDBEncrypter.h"
#include "core/crypto/Encodings.h"
#include "core/crypto/SecureWipe.h"
#include "core/model/CCategoryList.h"
#include "core/model/CCustomIconRes.h"
#include "core/model/CRecordList.h"
#include "core/model/CTypesList.h"
#include "core/model/DateField.h"
#include "core/service/CDBConnector.h"
#include "core/service/CReplyTree.h"
#include "core/service/ServiceEndpoints.h"

#include <algorithm>
#include <array>
#include <exception>
#include <fstream>
#include <functional>
#include <system_error>
#include <thread>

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

// Elements of a large array are decoded on a few threads, each taking a contiguous slice of at
// least this many; below it a thread costs more than it saves.
constexpr std::size_t kMinSliceElements = 4000;
// Customisations are decoded this many at a time, so the decoded titles waiting to be applied in
// order stay few.
constexpr std::size_t kCustomisationChunk = 8192;

// The members of a record element, in the order they are read; the position of each names it
// below.
enum RecordMember : std::size_t {
    kRecordID,
    kTypeUID,
    kGroupUID,
    kFirstField,
    kNote = kFirstField + CBaseItem::kFieldCount,
    kHasAttachment,
    kAttachmentName,
    kEncryptionKey,
    kHasCustomField,
    kViewCount,
};

// The members of a customisation element, in the order they are read.
enum CustomisationMember : std::size_t {
    kIconID,
    kMasks,
    kFirstTitle,
};

const std::vector<std::string>& RecordMemberNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"RECORDID", "TYPEUID", "GROUPUID"};
        for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i)
            list.push_back(FieldKey(i));
        list.insert(list.end(), {"NOTE", "HASATTACHMENT", "ATTACHMENTNAME", "ENCRYPTIONKEY",
                                 "HASCUSTOMFIELD", "VIEWCOUNT"});
        return list;
    }();
    return names;
}

const std::vector<std::string>& CustomisationMemberNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"ICONID", "MASKS"};
        for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i)
            list.push_back(FieldKey(i));
        return list;
    }();
    return names;
}

// Turns received values into texts as CDBReader::DecodeValue does, through buffers kept across
// values, so that a value costs one allocation: its text. One per thread.
class ValueDecoder {
public:
    // Values are decrypted with encrypter, or kept as received without one.
    explicit ValueDecoder(const CDBEncrypter* encrypter) : m_encrypter(encrypter) {}
    ValueDecoder(const ValueDecoder&) = delete;
    ValueDecoder& operator=(const ValueDecoder&) = delete;
    ~ValueDecoder() { SecureWipe(m_scratch); }

    std::string Decode(const CReplyMembers& members, std::size_t index) {
        const std::string_view received = members.GetTextView(index, m_scratch);
        std::string text;
        if (m_encrypter == nullptr) {
            text.assign(received);
        } else if (!received.empty()) {
            DecodeFieldBase64(received, m_cipher);
            text = m_encrypter->DecryptText(m_cipher, m_plain);
        }
        // The scratch text holds a value only when it needed converting; in a vault without a
        // company key that value is a secret.
        if (!m_scratch.empty())
            SecureWipe(m_scratch);
        return text;
    }

private:
    const CDBEncrypter* m_encrypter;
    std::vector<unsigned char> m_cipher;
    SecureBytes m_plain;
    std::string m_scratch;
};

void DecodeRecord(const CReplyMembers& members, ValueDecoder& values, const CTypesList& types,
                  CRecord& record) {
    std::string scratch;
    const CUID recordID = CUID::FromText(members.GetTextView(kRecordID, scratch));
    const CUID typeID = CUID::FromText(members.GetTextView(kTypeUID, scratch));
    const CUID groupID = CUID::FromText(members.GetTextView(kGroupUID, scratch));
    record.SetID(recordID);
    record.SetTypeID(typeID);
    record.SetGroupID(groupID);
    record.SetType(typeID.IsNull() ? nullptr : types.FindType(typeID));
    std::array<std::string, CBaseItem::kFieldCount> fields;
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i)
        fields[i] = values.Decode(members, kFirstField + i);
    fields[kDateFieldIndex] = DateFromServer(fields[kDateFieldIndex]);
    record.SetValues(std::move(fields), values.Decode(members, kNote));
    if (members.GetBool(kHasAttachment)) {
        record.SetAttachmentName(values.Decode(members, kAttachmentName));
        record.SetAttachmentKey(values.Decode(members, kEncryptionKey));
    }
    record.SetHasCustomFields(members.GetBool(kHasCustomField));
    // The writer sends the low 32 bits as a signed number; read them back the same way.
    record.SetViewCount(static_cast<std::uint32_t>(members.GetInt(kViewCount)));
}

struct Customisation {
    std::uint16_t icon = 0;
    std::uint16_t masks = 0;
    std::array<std::string, CBaseItem::kFieldCount> titles;
};

// A contiguous part of an array's elements and how far its decoding got: the elements before
// begin + done were decoded; error is what stopped the one after them.
struct Slice {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t done = 0;
    std::exception_ptr error;
};

std::vector<Slice> SplitIntoSlices(std::size_t begin, std::size_t end) {
    const std::size_t count = end - begin;
    const std::size_t threads = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t slices = std::clamp<std::size_t>(count / kMinSliceElements, 1, threads);
    std::vector<Slice> result(slices);
    for (std::size_t s = 0; s < slices; ++s) {
        result[s].begin = begin + count * s / slices;
        result[s].end = begin + count * (s + 1) / slices;
    }
    return result;
}

// Runs decode(slice) for every slice, each other than the first on a thread of its own (on the
// calling thread when no thread can be had), and waits for all. What a slice's decoding throws is
// kept in the slice.
template <typename Decode> void DecodeSlices(std::vector<Slice>& slices, const Decode& decode) {
    const auto run = [&decode](Slice& slice) {
        try {
            decode(slice);
        } catch (...) {
            slice.error = std::current_exception();
        }
    };
    std::vector<std::jthread> threads;
    threads.reserve(slices.size());
    std::vector<Slice*> left;
    for (std::size_t s = 1; s < slices.size(); ++s) {
        try {
            threads.emplace_back(run, std::ref(slices[s]));
        } catch (const std::system_error&) {
            left.push_back(&slices[s]);
        }
    }
    run(slices[0]);
    for (Slice* slice : left)
        run(*slice);
}

// Runs step(k) for the slice's elements in order, counting those done.
template <typename Step> void RunSlice(Slice& slice, const Step& step) {
    for (std::size_t k = slice.begin; k < slice.end; ++k) {
        step(k);
        ++slice.done;
    }
}

// Adds the records of the elements that have a value and returns them in the order received,
// null for one dropped as empty: the customisations run parallel to them, and looking each up by
// id would make a load quadratic and give a repeated id's customisation to the first record with
// that id. The records before an element that does not read stay in the list, as when they are
// read one at a time.
std::vector<CRecord*> AddRecords(const std::vector<CReplyNode>& elements,
                                 const CDBEncrypter* encrypter, const CTypesList& types,
                                 CRecordList& records) {
    // Made here in the order received, so that each record's in-memory key is the one a load
    // one record at a time gives it.
    std::vector<std::unique_ptr<CRecord>> decoded(elements.size());
    for (auto& record : decoded)
        record = CRecordList::CreateItem();
    std::vector<Slice> slices = SplitIntoSlices(0, elements.size());
    DecodeSlices(slices, [&](Slice& slice) {
        CReplyMembers members(RecordMemberNames());
        ValueDecoder values(encrypter);
        RunSlice(slice, [&](std::size_t k) {
            members.Select(elements[k]);
            DecodeRecord(members, values, types, *decoded[k]);
        });
    });
    std::vector<CRecord*> received;
    received.reserve(elements.size());
    for (const Slice& slice : slices) {
        for (std::size_t k = slice.begin; k < slice.begin + slice.done; ++k) {
            CRecord* added = nullptr;
            if (!decoded[k]->IsEmpty())
                added = static_cast<CRecord*>(records.Add(std::move(decoded[k])));
            received.push_back(added);
        }
        if (slice.error)
            std::rethrow_exception(slice.error);
    }
    return received;
}

// Customisations run parallel to the records as received; an element beyond them, or one whose
// record was dropped as empty, has no record to change and is not read. They are decoded a chunk
// at a time and applied in order, so an element that does not read leaves every one before it
// applied and none after it.
void ApplyCustomisations(const std::vector<CReplyNode>& elements, const CDBEncrypter* encrypter,
                         const std::vector<CRecord*>& received) {
    const std::size_t count = std::min(elements.size(), received.size());
    std::vector<Customisation> pending(std::min(count, kCustomisationChunk));
    for (std::size_t chunk = 0; chunk < count; chunk += kCustomisationChunk) {
        std::vector<Slice> slices =
            SplitIntoSlices(chunk, std::min(count, chunk + kCustomisationChunk));
        DecodeSlices(slices, [&](Slice& slice) {
            CReplyMembers members(CustomisationMemberNames());
            ValueDecoder values(encrypter);
            RunSlice(slice, [&](std::size_t k) {
                if (received[k] == nullptr)
                    return;
                members.Select(elements[k]);
                Customisation& into = pending[k - chunk];
                into.icon = static_cast<std::uint16_t>(members.GetInt(kIconID));
                into.masks = static_cast<std::uint16_t>(members.GetInt(kMasks));
                for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i)
                    into.titles[i] = values.Decode(members, kFirstTitle + i);
            });
        });
        for (const Slice& slice : slices) {
            for (std::size_t k = slice.begin; k < slice.begin + slice.done; ++k) {
                CRecord* record = received[k];
                if (record == nullptr)
                    continue;
                Customisation& from = pending[k - chunk];
                record->SetIcon(from.icon);
                record->SetMasks(from.masks);
                for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i)
                    record->SetCustomTitle(i, std::move(from.titles[i]));
            }
            if (slice.error)
                std::rethrow_exception(slice.error);
        }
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
    // ECB decryption only reads the key schedule, so the slices share the encrypter.
    const std::shared_ptr<CDBEncrypter> encrypter =
        m_encrypted ? m_connector.GetEncrypter() : nullptr;
    const std::vector<CRecord*> received =
        AddRecords(tree.GetArray("recordsAry"), encrypter.get(), types, records);
    ApplyCustomisations(tree.GetArray("fieldAry"), encrypter.get(), received);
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
