#pragma once

#include <string>
#include <string_view>

namespace cofferly {

// Passwords and the company key are kept only as libsodium Argon2id hashes.
// Minimal strength exists for tests, which hash many secrets.
enum class HashStrength { Interactive, Minimal };

// The encoded hash, or an empty text when hashing failed (out of memory).
std::string HashSecret(std::string_view secret, HashStrength strength);
bool VerifySecret(std::string_view hash, std::string_view secret);

} // namespace cofferly
