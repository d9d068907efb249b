#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

// A decoded picture; the user interface derives its own image type from it.
class CPicture {
public:
    virtual ~CPicture() = default;
};

// Turns the bytes of a picture file into a picture; null when they cannot be decoded.
using PictureDecoder = std::function<std::unique_ptr<CPicture>(std::string_view bytes)>;

// A picture the company added as an icon, with its icon number.
class CCustomIconRes {
public:
    // Installs the decoder every later load uses; an empty function removes it. Without a
    // decoder, any non-empty bytes are accepted and kept undecoded.
    static void SetDecoder(PictureDecoder decoder);

    // Keeps the picture and, on success, the icon number. Succeeds at once when a picture is
    // already loaded; bytes that cannot be decoded fail and leave the icon number unset.
    bool LoadFromBytes(std::string bytes, std::uint16_t iconNumber);

    bool IsLoaded() const { return m_loaded; }
    std::uint16_t GetIconNumber() const { return m_iconNumber; }
    const std::string& GetBytes() const { return m_bytes; }
    // The decoded picture; null when no decoder was installed at load time.
    const CPicture* GetPicture() const { return m_picture.get(); }

private:
    std::string m_bytes;
    std::unique_ptr<CPicture> m_picture;
    std::uint16_t m_iconNumber = 0;
    bool m_loaded = false;
};

// The company's custom icons, in server order; owns them.
class CCustomIconResList {
public:
    CCustomIconRes* Add(std::unique_ptr<CCustomIconRes> icon);
    void RemoveAll() { m_icons.clear(); }
    std::size_t GetCount() const { return m_icons.size(); }
    // Null for a position past the end.
    CCustomIconRes* GetAt(std::size_t position) const;
    // The first icon with that number, null when none.
    CCustomIconRes* FindByIconNumber(std::uint16_t iconNumber) const;
    // Position of the first icon with that number, -1 when none.
    int IndexOfIcon(std::uint16_t iconNumber) const;

private:
    std::vector<std::unique_ptr<CCustomIconRes>> m_icons;
};

} // namespace cofferly
