#pragma once

#include "core/model/CBaseItem.h"
#include "core/model/CSearchText.h"

#include <array>
#include <cstdint>
#include <string>

namespace cofferly {

class CTypeItem;

// One vault entry. The base id is the record's type id; the record's own server id is the
// record id, and the key is an in-memory identity that copies keep.
class CRecord : public CBaseItem {
public:
    static constexpr const char* kMaskedText = "****";

    // Gets a fresh key and nothing else.
    CRecord();
    CRecord(const CRecord&) = default;
    CRecord& operator=(const CRecord&) = default;
    // Values, the note and the attachment key are decrypted secrets: zeroed before the memory
    // goes back to the heap.
    ~CRecord() override;

    int GetKind() const override { return kKindRecord; }
    CUID GetKey() const override { return m_key; }
    CUID GetID() const override { return m_recordID; }
    void SetID(const CUID& id) override { m_recordID = id; }
    // Base copy, then note, group id, attachment name and key, custom titles and key; the
    // record id, the custom-field flag and the view count stay.
    void CopyFrom(const CBaseItem& other) override;
    const std::string& GetNote() const override { return m_note; }

    void SetTypeID(const CUID& id) { m_id = id; }
    CUID GetTypeID() const { return m_id; }
    void SetKey(const CUID& key) { m_key = key; }

    void SetNote(std::string note);
    // Sets the ten values and the note together, building the search text once rather than
    // once per value.
    void SetValues(std::array<std::string, kFieldCount> values, std::string note);
    CUID GetGroupID() const { return m_groupID; }
    void SetGroupID(const CUID& id) { m_groupID = id; }

    const std::string& GetCustomTitle(std::size_t index) const;
    bool SetCustomTitle(std::size_t index, std::string title);
    bool HasCustomTitles() const;

    bool HasCustomFields() const { return m_hasCustomFields; }
    void SetHasCustomFields(bool has) { m_hasCustomFields = has; }
    std::uint64_t GetViewCount() const { return m_viewCount; }
    void SetViewCount(std::uint64_t count) { m_viewCount = count; }

    const std::string& GetAttachmentName() const { return m_attachmentName; }
    void SetAttachmentName(std::string name) { m_attachmentName = std::move(name); }
    const std::string& GetAttachmentKey() const { return m_attachmentKey; }
    void SetAttachmentKey(std::string key) { m_attachmentKey = std::move(key); }
    bool HasAttachment() const { return !m_attachmentName.empty(); }
    // The record id's text followed by ".cfa".
    std::string GetAttachmentFileName() const;

    // Takes the type's id, icon and masks (null id, 31 and 0 without a type) and clears the
    // custom titles; field values stay.
    void SetType(const CTypeItem* type);
    // The custom title, else the type's stored field name (possibly empty), else the default
    // name; with addColon a non-empty result ends in ":".
    std::string GetFieldTitle(std::size_t index, const CTypeItem* type, bool addColon) const;
    // The field value, or "****" for a non-empty masked value when applyMasks is on.
    std::string GetDisplayValue(std::size_t index, bool applyMasks) const;
    // Recomputes the has-custom-fields flag against the type (or the defaults without one).
    void UpdateCustomFlag(const CTypeItem* type);

    // The values and the note lower-cased for the search, always up to date.
    const CSearchText& GetSearchText() const { return m_searchText; }

private:
    void FieldChanged(std::size_t index) override;

    std::string m_note;
    CUID m_key;
    CUID m_recordID;
    CUID m_groupID;
    std::array<std::string, kFieldCount> m_customTitles;
    bool m_hasCustomFields = false;
    std::uint64_t m_viewCount = 0;
    std::string m_attachmentName;
    std::string m_attachmentKey;
    CSearchText m_searchText;
};

} // namespace cofferly
