/*
 * Reads and writes the remembered sign-in values in a registry key, either the user's own store or
 * a given store file. Load fills in only the fields whose stored value is non-empty (the user name
 * even when empty). It then decrypts the stored company key with an encrypter keyed from the
 * self-hosted host name in the fields. Save encrypts the company key the same way, so a stored key
 * can only be read back with the same self-hosted host name.
 */
#include "core/service/CSignInStore.h"

#include "core/crypto/CDBEncrypter.h"
#include "core/crypto/SecureWipe.h"
#include "core/crypto/ServiceCredentials.h"
#include "core/platform/CRegistry.h"

#include <memory>
#include <span>

namespace cofferly {

namespace {

// A set storeFile opens the key inside that file; otherwise the user's own store is used.
std::unique_ptr<CRegistry> OpenKey(const std::optional<std::filesystem::path>& storeFile) {
    if (storeFile)
        return std::make_unique<CRegistry>(*storeFile, CSignInStore::kKeyPath);
    return std::make_unique<CRegistry>(CSignInStore::kKeyPath);
}

// A port written by this client is a plain decimal number; anything else keeps the default.
bool ParsePort(const std::string& text, int& port) {
    // Texts that are empty or longer than five characters are refused before any digit is read.
    if (text.empty() || text.size() > 5)
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // For "8080" the value goes 8, 80, 808, 8080.
        value = value * 10 + (c - '0');
    }
    // The port is written only on success, so a non-digit text leaves the field's previous value.
    port = value;
    return true;
}

} // namespace

bool CSignInStore::Load(SignInFields& fields) const {
    const std::unique_ptr<CRegistry> key = OpenKey(m_storeFile);
    if (!key->Open())
        return false;
    std::string text;
    if (key->ReadString(kHostName, text) && !text.empty())
        fields.hostName = text;
    text.clear();
    if (key->ReadString(kHostNameSelfHosted, text) && !text.empty())
        fields.selfHostedHostName = text;
    text.clear();
    // Unlike the other texts, an empty stored user name still replaces the field.
    if (key->ReadString(kUserName, text))
        fields.userName = text;
    text.clear();
    if (key->ReadString(kPortNumber, text) && !text.empty())
        ParsePort(text, fields.port);
    text.clear();
    if (key->ReadString(kCaFile, text) && !text.empty())
        fields.caFile = text;

    std::string stored;
    // The self-hosted host name has already been loaded above, so its stored value selects the
    // decryption key. A value that is empty, starts with a zero byte or exceeds kMaxStoredKeyBytes
    // leaves the company key as it was.
    if (key->ReadBinary(kMasterPassword, stored) && !stored.empty() && stored[0] != '\0' &&
        stored.size() <= kMaxStoredKeyBytes) {
        // The key the value was stored under follows the self-hosted host name stored with it.
        CDBEncrypter encrypter(ServiceKeyText(fields.selfHostedHostName));
        const auto* bytes = reinterpret_cast<const unsigned char*>(stored.data());
        fields.masterPassword =
            encrypter.DecryptText(std::span<const unsigned char>(bytes, stored.size()));
    }
    // The encrypted bytes are wiped whether or not they were decrypted.
    SecureWipe(stored);
    key->Close();
    return true;
}

bool CSignInStore::Save(const SignInFields& fields) const {
    const std::unique_ptr<CRegistry> key = OpenKey(m_storeFile);
    if (!key->Create())
        return false;
    // Each later write is made before it is combined with ok, so every value is still written
    // after an earlier failure, and ok stays false once any write fails.
    bool ok = key->WriteString(kHostName, fields.hostName);
    ok = key->WriteString(kHostNameSelfHosted, fields.selfHostedHostName) && ok;
    ok = key->WriteString(kUserName, fields.userName) && ok;
    ok = key->WriteString(kPortNumber, std::to_string(fields.port)) && ok;
    ok = key->WriteString(kCaFile, fields.caFile) && ok;
    if (fields.masterPassword.empty()) {
        // Absent already is as good as deleted.
        key->DeleteValue(kMasterPassword);
    } else {
        CDBEncrypter encrypter(ServiceKeyText(fields.selfHostedHostName));
        std::vector<unsigned char> sealed = encrypter.EncryptText(fields.masterPassword);
        ok = key->WriteBinary(kMasterPassword, sealed.data(), sealed.size()) && ok;
        // The sealed bytes are wiped once written, whether or not the write succeeded.
        SecureWipe(sealed.data(), sealed.size());
    }
    key->Close();
    return ok;
}

} // namespace cofferly
