/*
 * Implements the vault record. Its secret strings are wiped before being replaced or freed, and
 * every change to a value or the note is mirrored into the search text. Field titles, masked
 * display and the custom-field flag are worked out against a CTypeItem, or against the defaults
 * when none is given.
 */
#include "core/model/CRecord.h"

#include "core/crypto/SecureWipe.h"
#include "core/model/CTypeItem.h"

#include <algorithm>

namespace cofferly {

CRecord::CRecord() : m_key(CUID::Generate()) {}

CRecord::~CRecord() {
    for (std::string& field : m_fields)
        SecureWipe(field);
    SecureWipe(m_note);
    SecureWipe(m_attachmentKey);
}

void CRecord::SetNote(std::string note) {
    // The old note is wiped before the move so its plaintext is not left in released memory.
    SecureWipe(m_note);
    m_note = std::move(note);
    m_searchText.Set(CSearchText::kNoteSegment, m_note);
}

void CRecord::SetValues(std::array<std::string, kFieldCount> values, std::string note) {
    std::array<std::string_view, CSearchText::kSegmentCount> segments;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        SecureWipe(m_fields[i]);
        m_fields[i] = std::move(values[i]);
        // The views point at the stored strings after the move, so SetAll reads the final values.
        segments[i] = m_fields[i];
    }
    SecureWipe(m_note);
    m_note = std::move(note);
    segments[CSearchText::kNoteSegment] = m_note;
    m_searchText.SetAll(segments);
}

void CRecord::FieldChanged(std::size_t index) {
    m_searchText.Set(index, m_fields[index]);
}

void CRecord::CopyFrom(const CBaseItem& other) {
    CBaseItem::CopyFrom(other);
    const auto* record = dynamic_cast<const CRecord*>(&other);
    if (record == nullptr) {
        // Only base state was copied, so the field segments are rebuilt from whatever the fields
        // now hold; the note segment is left alone.
        for (std::size_t i = 0; i < kFieldCount; ++i)
            m_searchText.Set(i, m_fields[i]);
        return;
    }
    m_note = record->m_note;
    m_groupID = record->m_groupID;
    m_attachmentName = record->m_attachmentName;
    m_attachmentKey = record->m_attachmentKey;
    m_customTitles = record->m_customTitles;
    m_key = record->m_key;
    m_searchText = record->m_searchText;
}

const std::string& CRecord::GetCustomTitle(std::size_t index) const {
    return index < kFieldCount ? m_customTitles[index] : EmptyText();
}

bool CRecord::SetCustomTitle(std::size_t index, std::string title) {
    if (index >= kFieldCount)
        return false;
    m_customTitles[index] = std::move(title);
    return true;
}

bool CRecord::HasCustomTitles() const {
    return std::any_of(m_customTitles.begin(), m_customTitles.end(),
                       [](const std::string& title) { return !title.empty(); });
}

std::string CRecord::GetAttachmentFileName() const {
    // Named after the record id, not the key, so copies sharing a key but holding different ids
    // get different files.
    return m_recordID.ToText() + ".cfa";
}

void CRecord::SetType(const CTypeItem* type) {
    if (type != nullptr) {
        m_id = type->GetID();
        m_icon = type->GetIcon();
        m_masks = type->GetMasks();
    } else {
        m_id = CUID();
        m_icon = kDefaultIcon;
        m_masks = 0;
    }
    // Titles are cleared so they fall back to the new type's names.
    m_customTitles.fill(std::string());
}

std::string CRecord::GetFieldTitle(std::size_t index, const CTypeItem* type, bool addColon) const {
    if (index >= kFieldCount)
        return {};
    std::string title = m_customTitles[index];
    if (title.empty())
        title = type != nullptr ? type->GetField(index) : DefaultFieldName(index);
    // For example "User" becomes "User:", while "Pin:" is left as it is.
    if (addColon && !title.empty() && title.back() != ':')
        title += ':';
    return title;
}

std::string CRecord::GetDisplayValue(std::size_t index, bool applyMasks) const {
    const std::string& value = GetField(index);
    // An empty masked value comes back empty, so blank fields are not shown as "****".
    if (applyMasks && !value.empty() && IsFieldMasked(index))
        return kMaskedText;
    return value;
}

void CRecord::UpdateCustomFlag(const CTypeItem* type) {
    m_hasCustomFields = false;
    const std::uint16_t typeIcon = type != nullptr ? type->GetIcon() : kDefaultIcon;
    const std::uint16_t typeMasks = type != nullptr ? type->GetMasks() : 0;
    // A differing icon or mask set, e.g. record icon 5 against a type icon of 31, sets the flag at
    // once.
    if (m_icon != typeIcon || m_masks != typeMasks) {
        m_hasCustomFields = true;
        return;
    }
    // An empty title means the type's name applies, so only a set title can differ.
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (m_customTitles[i].empty())
            continue;
        const std::string& shown = type != nullptr ? type->GetFieldName(i) : DefaultFieldName(i);
        // A title equal to the type's name, such as "Login" against "Login", leaves the flag
        // clear.
        if (m_customTitles[i] != shown) {
            m_hasCustomFields = true;
            return;
        }
    }
}

} // namespace cofferly
