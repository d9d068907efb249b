/*
 * Stores registry-style keys and values for CRegistry in one INI-like text file. A "[key]" line
 * opens a key, and "name=str:..." or "name=hex:..." lines hold its values, with names and texts
 * percent-escaped. Every read, write and delete loads and parses the whole file under one
 * process-wide mutex and edits the in-memory Store. Changes are written back through a temporary
 * file and a rename. Key paths and value names match regardless of ASCII case, and outer
 * backslashes in key paths are ignored. Open or Create must succeed first; until then value calls
 * return false.
 */
#include "core/platform/CRegistry.h"

#include "core/platform/XdgPaths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cofferly {

namespace {

// Far above anything the client stores; a larger file is not ours and is not read.
constexpr std::uintmax_t kMaxStoreSize = 1024 * 1024;

// Both tags have four characters, and the parser takes the tag length from kStringTag alone.
constexpr char kStringTag[] = "str:";
constexpr char kBinaryTag[] = "hex:";
constexpr char kHexDigits[] = "0123456789abcdef";

// binary decides which tag the value is written with and which Read call finds it; data holds the
// raw bytes either way.
struct Value {
    std::string name;
    bool binary = false;
    std::string data;
};

// name keeps the spelling it was first stored with, so its case and backslashes reach the file
// unchanged.
struct Key {
    std::string name;
    std::vector<Value> values;
};

using Store = std::vector<Key>;

// Serialises every read-modify-write of a store file within the process.
std::mutex& StoreMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// "Software\Brindlecot\" and "software\brindlecot" name the same key.
std::string KeyIdentity(std::string_view path) {
    // Drops leading and trailing backslashes and lowers ASCII letters, so "\Software\X\" gives
    // "software\x". A path of only backslashes gives the empty identity, the root.
    const std::size_t first = path.find_first_not_of('\\');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = path.find_last_not_of('\\');
    return LowerAscii(path.substr(first, last - first + 1));
}

Key* FindKey(Store& store, const std::string& path) {
    // Returns the first key with the same identity. The pointer is into the vector, so adding a
    // key may invalidate it.
    const std::string identity = KeyIdentity(path);
    for (Key& key : store) {
        if (KeyIdentity(key.name) == identity) {
            return &key;
        }
    }
    return nullptr;
}

// As in a registry, every key on the path to a stored key exists too.
bool KeyExists(const Store& store, const std::string& path) {
    const std::string identity = KeyIdentity(path);
    // The root always exists, even in an empty store.
    if (identity.empty()) {
        return true;
    }
    return std::any_of(store.begin(), store.end(), [&identity](const Key& key) {
        const std::string stored = KeyIdentity(key.name);
        // A stored "a\b\c" makes "a" and "a\b" exist but not "a\bc", because the character after
        // the prefix must be a backslash.
        return stored == identity || (stored.size() > identity.size() &&
                                      stored.compare(0, identity.size(), identity) == 0 &&
                                      stored[identity.size()] == '\\');
    });
}

std::vector<Value>::iterator FindValue(Key& key, const std::string& name) {
    // Value names compare lower-cased in ASCII only, so "Flag" and "FLAG" are one value.
    const std::string identity = LowerAscii(name);
    return std::find_if(key.values.begin(), key.values.end(),
                        [&](const Value& value) { return LowerAscii(value.name) == identity; });
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Percent-escapes whatever the line format gives a meaning to, so names and texts with
// line breaks, brackets, '=', non-ASCII bytes or edge spaces come back unchanged.
std::string Escape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool edgeSpace = byte == ' ' && (i == 0 || i + 1 == text.size());
        // Control bytes, bytes 0x7F and above, the format's markers and a space at either end
        // become %xx in lower-case hex, e.g. "a=b" becomes "a%3db". Edge spaces must be escaped
        // because the parser trims them.
        if (byte < 0x20 || byte >= 0x7F || std::strchr("%=[];#", byte) != nullptr || edgeSpace) {
            out += '%';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0x0F];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two hex digits after it; a trailing "%" or "%4" makes the whole text
        // invalid.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // Hex digits of either case are accepted.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string ToHex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 0x0F];
    }
    return out;
}

std::optional<std::string> FromHex(std::string_view hex) {
    // An odd digit count cannot form whole bytes and fails; an empty string gives empty data.
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

std::string_view Trim(std::string_view text) {
    // Strips spaces, tabs and carriage returns, so files with CRLF line ends parse too.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Any malformed line returns nullopt, so one bad line discards the whole store. After trimming,
// lines starting with ';' or '#' are comments.
std::optional<Store> ParseStore(const std::string& text) {
    Store store;
    Key* current = nullptr;
    std::istringstream lines(text);
    std::string rawLine;
    while (std::getline(lines, rawLine)) {
        const std::string_view line = Trim(rawLine);
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line.front() == '[') {
            if (line.size() < 2 || line.back() != ']') {
                return std::nullopt;
            }
            auto name = Unescape(Trim(line.substr(1, line.size() - 2)));
            if (!name) {
                return std::nullopt;
            }
            // A section that repeats an earlier key, in any case, continues that key rather than
            // adding a second one.
            current = FindKey(store, *name);
            if (current == nullptr) {
                current = &store.emplace_back(Key{std::move(*name), {}});
            }
            continue;
        }
        const std::size_t equals = line.find('=');
        // A value line before any section, or a line without '=', makes the file invalid.
        if (current == nullptr || equals == std::string_view::npos) {
            return std::nullopt;
        }
        auto name = Unescape(Trim(line.substr(0, equals)));
        const std::string_view data = Trim(line.substr(equals + 1));
        const std::size_t tagLength = sizeof kStringTag - 1;
        // The tag is case-sensitive and must be exactly "hex:" or "str:". Text after "str:" is
        // unescaped, and text after "hex:" is decoded two digits per byte.
        const bool binary = data.substr(0, tagLength) == kBinaryTag;
        if (!name || (!binary && data.substr(0, tagLength) != kStringTag)) {
            return std::nullopt;
        }
        auto decoded = binary ? FromHex(data.substr(tagLength)) : Unescape(data.substr(tagLength));
        if (!decoded) {
            return std::nullopt;
        }
        // A later line for the same name replaces the earlier value and moves it to the end, so
        // the last line wins.
        const auto existing = FindValue(*current, *name);
        if (existing != current->values.end()) {
            current->values.erase(existing);
        }
        current->values.push_back(Value{std::move(*name), binary, std::move(*decoded)});
    }
    return store;
}

std::string FormatStore(const Store& store) {
    // ParseStore skips this header comment, so each save writes it afresh.
    std::string text = "; Cofferly settings of this user. Values: str: escaped text, hex: bytes.\n";
    for (const Key& key : store) {
        // Keys and values are written in store order, so a load followed by a save keeps their
        // order.
        text += "\n[" + Escape(key.name) + "]\n";
        for (const Value& value : key.values) {
            text +=
                Escape(value.name) + '=' +
                (value.binary ? kBinaryTag + ToHex(value.data) : kStringTag + Escape(value.data)) +
                '\n';
        }
    }
    return text;
}

Store LoadStore(const std::filesystem::path& file) {
    std::error_code error;
    // A missing, unreadable or oversized file reads as an empty store, just like one that fails to
    // parse. A following write then saves a store built from nothing.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > kMaxStoreSize) {
        return {};
    }
    std::ifstream stream(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(stream)),
                           std::istreambuf_iterator<char>());
    if (stream.bad()) {
        return {};
    }
    return ParseStore(text).value_or(Store{});
}

bool WriteAll(int descriptor, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        // write may store fewer bytes than asked for; the loop continues from where it stopped and
        // retries on EINTR.
        const ssize_t result = write(descriptor, text.data() + written, text.size() - written);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(result);
    }
    return true;
}

// Writes a sibling temporary file and renames it over the store, so a crash or a full
// disk leaves either the old store or the new one, never half of one.
bool SaveStore(const std::filesystem::path& file, const Store& store) {
    const std::string text = FormatStore(store);
    // Uses the same limit as LoadStore, so a save never produces a file the next load would
    // ignore.
    if (text.size() > kMaxStoreSize) {
        return false;
    }
    const std::filesystem::path directory = file.parent_path();
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        return false;
    }
    // mkstemp replaces the six X's with a unique suffix and creates the file in the store's own
    // directory, so the rename stays within one file system.
    std::string temporary = file.string() + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        return false;
    }
    // The fsync before the rename makes the new contents durable before the name points at them.
    const bool written = WriteAll(descriptor, text) && fsync(descriptor) == 0;
    const bool closed = close(descriptor) == 0;
    // On any failure the temporary file is removed and the old store stays in place.
    if (!written || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    // Syncing the directory makes the rename itself durable; a failure here no longer changes the
    // result.
    const int directoryDescriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryDescriptor >= 0) {
        fsync(directoryDescriptor);
        close(directoryDescriptor);
    }
    return true;
}

} // namespace

CRegistry::CRegistry(std::string subKey) : CRegistry(DefaultStoreFile(), std::move(subKey)) {}

CRegistry::CRegistry(std::filesystem::path storeFile, std::string subKey)
    : m_storeFile(std::move(storeFile)), m_subKey(std::move(subKey)) {}

CRegistry::~CRegistry() {
    Close();
}

// Returns empty when ConfigHome gives no directory; Open and Create then fail, and every value
// call with them.
std::filesystem::path CRegistry::DefaultStoreFile() {
    const std::filesystem::path configHome = ConfigHome();
    if (configHome.empty()) {
        return {};
    }
    return configHome / "cofferly" / "registry.ini";
}

bool CRegistry::Open() {
    if (m_storeFile.empty()) {
        return false;
    }
    std::lock_guard lock(StoreMutex());
    // Only checks that the key exists, either stored itself or as an ancestor of a stored key.
    // Nothing is created, and a missing key leaves the object closed.
    m_open = KeyExists(LoadStore(m_storeFile), m_subKey);
    return m_open;
}

bool CRegistry::Create() {
    if (m_storeFile.empty()) {
        return false;
    }
    std::lock_guard lock(StoreMutex());
    Store store = LoadStore(m_storeFile);
    if (!KeyExists(store, m_subKey)) {
        // A key that exists only as an ancestor counts as existing and is not added here;
        // WriteValue adds it when a value is first written.
        store.push_back(Key{m_subKey, {}});
        if (!SaveStore(m_storeFile, store)) {
            return false;
        }
    }
    m_open = true;
    return true;
}

bool CRegistry::Close() {
    // Only clears the flag and writes nothing; the result says whether the object was open.
    const bool wasOpen = m_open;
    m_open = false;
    return wasOpen;
}

bool CRegistry::ReadValue(const std::string& name, bool binary, std::string& data) const {
    if (!m_open) {
        return false;
    }
    std::lock_guard lock(StoreMutex());
    Store store = LoadStore(m_storeFile);
    // The file is read afresh on every call, so changes by other objects or processes show at
    // once.
    Key* key = FindKey(store, m_subKey);
    if (key == nullptr) {
        return false;
    }
    const auto value = FindValue(*key, name);
    // A value stored under the other tag is not found: a binary value cannot be read as a string,
    // nor the reverse.
    if (value == key->values.end() || value->binary != binary) {
        return false;
    }
    data = std::move(value->data);
    return true;
}

bool CRegistry::WriteValue(const std::string& name, bool binary, std::string data) {
    if (!m_open) {
        return false;
    }
    std::lock_guard lock(StoreMutex());
    Store store = LoadStore(m_storeFile);
    Key* key = FindKey(store, m_subKey);
    if (key == nullptr) {
        // Adds a key that existed only as an ancestor, or that was removed from the file since
        // Open.
        key = &store.emplace_back(Key{m_subKey, {}});
    }
    const auto value = FindValue(*key, name);
    if (value == key->values.end()) {
        key->values.push_back(Value{name, binary, std::move(data)});
    } else {
        // Writing with the other type replaces both the data and the tag; the stored name keeps
        // its first spelling.
        value->binary = binary;
        value->data = std::move(data);
    }
    return SaveStore(m_storeFile, store);
}

bool CRegistry::ReadString(const std::string& name, std::string& text) const {
    return ReadValue(name, false, text);
}

bool CRegistry::ReadBinary(const std::string& name, unsigned char* buffer,
                           std::size_t& size) const {
    std::string data;
    if (!ReadValue(name, true, data)) {
        return false;
    }
    // A null buffer only asks for the size.
    if (buffer == nullptr) {
        size = data.size();
        return true;
    }
    // Nothing is copied into a buffer that is too small; size reports the length needed so the
    // caller can retry.
    if (data.size() > size) {
        size = data.size();
        return false;
    }
    std::copy(data.begin(), data.end(), buffer);
    size = data.size();
    return true;
}

bool CRegistry::ReadBinary(const std::string& name, std::string& bytes) const {
    return ReadValue(name, true, bytes);
}

bool CRegistry::WriteString(const std::string& name, const std::string& text) {
    return WriteValue(name, false, text);
}

bool CRegistry::WriteBinary(const std::string& name, const unsigned char* bytes,
                            std::size_t length) {
    // Null bytes are accepted only for an empty value.
    if (bytes == nullptr && length != 0) {
        return false;
    }
    std::string data;
    if (length != 0) {
        data.assign(reinterpret_cast<const char*>(bytes), length);
    }
    return WriteValue(name, true, std::move(data));
}

bool CRegistry::DeleteValue(const std::string& name) {
    if (!m_open) {
        return false;
    }
    std::lock_guard lock(StoreMutex());
    Store store = LoadStore(m_storeFile);
    Key* key = FindKey(store, m_subKey);
    if (key == nullptr) {
        return false;
    }
    const auto value = FindValue(*key, name);
    // Deleting a missing value fails and leaves the file untouched.
    if (value == key->values.end()) {
        return false;
    }
    key->values.erase(value);
    return SaveStore(m_storeFile, store);
}

} // namespace cofferly
