/*
 * Keeps the company's custom icon pictures and decodes them through one decoder shared by the
 * whole process. The decoder sits in a lazily built static slot behind a mutex: SetDecoder
 * replaces it, and each LoadFromBytes works on its own copy. An icon loads at most once, and
 * CCustomIconResList owns icons in the order they were added and looks them up by number among
 * loaded icons only.
 */
#include "core/model/CCustomIconRes.h"

#include <mutex>

namespace cofferly {

namespace {

struct DecoderSlot {
    std::mutex mutex;
    PictureDecoder decoder;
};

DecoderSlot& Slot() {
    static DecoderSlot slot;
    return slot;
}

// Returns a copy so decoding runs outside the lock and a SetDecoder call during a load cannot swap
// the function mid-call.
PictureDecoder CurrentDecoder() {
    DecoderSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    return slot.decoder;
}

} // namespace

void CCustomIconRes::SetDecoder(PictureDecoder decoder) {
    DecoderSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    slot.decoder = std::move(decoder);
}

bool CCustomIconRes::LoadFromBytes(std::string bytes, std::uint16_t iconNumber) {
    if (m_loaded)
        return true;
    if (bytes.empty())
        return false;
    const PictureDecoder decoder = CurrentDecoder();
    std::unique_ptr<CPicture> picture;
    if (decoder) {
        picture = decoder(bytes);
        if (!picture)
            return false;
    }
    // Reached only after decoding succeeded, so a failed load leaves every member untouched.
    m_bytes = std::move(bytes);
    m_picture = std::move(picture);
    m_iconNumber = iconNumber;
    m_loaded = true;
    return true;
}

CCustomIconRes* CCustomIconResList::Add(std::unique_ptr<CCustomIconRes> icon) {
    if (!icon)
        return nullptr;
    m_icons.push_back(std::move(icon));
    return m_icons.back().get();
}

CCustomIconRes* CCustomIconResList::GetAt(std::size_t position) const {
    return position < m_icons.size() ? m_icons[position].get() : nullptr;
}

CCustomIconRes* CCustomIconResList::FindByIconNumber(std::uint16_t iconNumber) const {
    const int index = IndexOfIcon(iconNumber);
    return index < 0 ? nullptr : m_icons[static_cast<std::size_t>(index)].get();
}

int CCustomIconResList::IndexOfIcon(std::uint16_t iconNumber) const {
    for (std::size_t i = 0; i < m_icons.size(); ++i) {
        if (m_icons[i]->IsLoaded() && m_icons[i]->GetIconNumber() == iconNumber)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace cofferly
