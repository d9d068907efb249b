/*
 * Implements the shared item state: field texts, mask bits, flags and the unnamed defaults that
 * named subclasses override. SetField wipes an old value before replacing it and then calls the
 * FieldChanged hook. Getters return references, using one static empty string for anything absent.
 */
#include "core/model/CBaseItem.h"

#include "core/crypto/SecureWipe.h"
#include "core/resources/StringTable.h"

#include <algorithm>

namespace cofferly {

namespace {
constexpr unsigned kFirstFieldNameString = 2101;
} // namespace

const std::string& DefaultFieldName(std::size_t index) {
    // Out-of-range indexes clamp to 9, so index 12 loads string 2110, like index 9.
    const std::size_t clamped = std::min(index, CBaseItem::kFieldCount - 1);
    return LoadString(kFirstFieldNameString + static_cast<unsigned>(clamped));
}

const std::string& CBaseItem::EmptyText() {
    // One static string, so the references returned stay valid for the whole run.
    static const std::string empty;
    return empty;
}

bool CBaseItem::IsEmpty() const {
    return std::all_of(m_fields.begin(), m_fields.end(),
                       [](const std::string& field) { return field.empty(); });
}

void CBaseItem::CopyFrom(const CBaseItem& other) {
    m_modified = other.m_modified;
    m_deleted = other.m_deleted;
    m_fields = other.m_fields;
    m_masks = other.m_masks;
    m_id = other.m_id;
    m_icon = other.m_icon;
}

const std::string& CBaseItem::GetName() const {
    return EmptyText();
}

// Base items have no name to write, so nothing is written and the cursor stays put.
std::size_t CBaseItem::PackName(char*& /*cursor*/, const char* /*end*/) const {
    return 0;
}

bool CBaseItem::UnpackName(const char*& /*cursor*/, const char* /*end*/) {
    // Reports success without moving the cursor, so a caller unpacking a list of items reads no
    // name bytes for unnamed ones.
    return true;
}

const std::string& CBaseItem::GetNote() const {
    return EmptyText();
}

bool CBaseItem::IsFieldMasked(std::size_t index) const {
    // Field index i is bit i of the masks: field 3 is bit value 8.
    return index < kFieldCount && (m_masks >> index & 1u) != 0;
}

void CBaseItem::SetFieldMasked(std::size_t index, bool masked) {
    if (index >= kFieldCount)
        return;
    const auto bit = static_cast<std::uint16_t>(1u << index);
    // The casts bring the int results of the bit operations back to 16 bits.
    m_masks = masked ? static_cast<std::uint16_t>(m_masks | bit)
                     : static_cast<std::uint16_t>(m_masks & ~bit);
}

const std::string& CBaseItem::GetField(std::size_t index) const {
    return index < kFieldCount ? m_fields[index] : EmptyText();
}

bool CBaseItem::SetField(std::size_t index, std::string text) {
    if (index >= kFieldCount)
        return false;
    // Record values are secrets; wipe the old text so a reallocation cannot leave it behind.
    SecureWipe(m_fields[index]);
    m_fields[index] = std::move(text);
    // Called only after the new value is stored, so the hook sees it.
    FieldChanged(index);
    return true;
}

} // namespace cofferly
