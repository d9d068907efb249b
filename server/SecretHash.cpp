#include "server/SecretHash.h"

#include <sodium.h>

namespace cofferly {

std::string HashSecret(std::string_view secret, HashStrength strength) {
    if (sodium_init() < 0) {
        return std::string();
    }
    char hash[crypto_pwhash_STRBYTES] = {};
    const bool minimal = strength == HashStrength::Minimal;
    if (crypto_pwhash_str(hash, secret.data(), secret.size(),
                          minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimal ? crypto_pwhash_MEMLIMIT_MIN
                                  : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return std::string();
    }
    return std::string(hash);
}

bool VerifySecret(std::string_view hash, std::string_view secret) {
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES || sodium_init() < 0) {
        return false;
    }
    // The library wants a zero-terminated hash.
    const std::string terminated(hash);
    return crypto_pwhash_str_verify(terminated.c_str(), secret.data(), secret.size()) == 0;
}

} // namespace cofferly
