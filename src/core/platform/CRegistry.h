#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace cofferly {

// One key of the current user's settings store, in the manner of a registry key: a
// backslash-separated key path holding named string and binary values. The store is an
// INI file ($XDG_CONFIG_HOME/cofferly/registry.ini by default); every write replaces it
// atomically, and a missing or damaged file reads as a store without keys. Key paths and
// value names match without regard to ASCII letter case, as registry names do.
class CRegistry {
public:
    explicit CRegistry(std::string subKey);
    // Uses `storeFile` as the user's store (the root of the key).
    CRegistry(std::filesystem::path storeFile, std::string subKey);
    virtual ~CRegistry();

    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    static std::filesystem::path DefaultStoreFile();

    // Opens the key when it exists; the keys on the path to a stored key exist as well.
    bool Open();
    // Opens the key, creating it when missing.
    bool Create();
    bool Close();
    bool IsOpen() const { return m_open; }

    // Each of these fails, changing nothing, while the key is not open.

    // Leaves `text` alone when there is no string value of that name.
    bool ReadString(const std::string& name, std::string& text) const;
    // `size` holds the buffer's capacity on entry and the value's length on return. A
    // value longer than the buffer fails, leaves the buffer alone and reports the length
    // needed; a null buffer only asks for the length.
    bool ReadBinary(const std::string& name, unsigned char* buffer, std::size_t& size) const;
    bool ReadBinary(const std::string& name, std::string& bytes) const;
    bool WriteString(const std::string& name, const std::string& text);
    bool WriteBinary(const std::string& name, const unsigned char* bytes, std::size_t length);
    // Fails when there is no value of that name.
    bool DeleteValue(const std::string& name);

private:
    bool ReadValue(const std::string& name, bool binary, std::string& data) const;
    bool WriteValue(const std::string& name, bool binary, std::string data);

    std::filesystem::path m_storeFile;
    std::string m_subKey;
    bool m_open = false;
};

} // namespace cofferly
