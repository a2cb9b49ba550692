#pragma once

#include <string>

// Passwords and session tokens of the service's accounts (libsodium).
namespace service_secrets {

// Prepares libsodium once; false when it cannot run on this machine.
bool Init();
// Argon2id in libsodium's self-describing string form (salt and costs
// included); empty when hashing failed (out of memory).
std::string HashPassword(const std::string& password);
bool PasswordMatches(const std::string& hash, const std::string& password);
// 32 random bytes as 64 upper-case hexadecimal digits.
std::string NewToken();
// What the database keeps of a token: its BLAKE2b digest in hexadecimal, so
// that the file alone lets nobody act as a logged-in user.
std::string TokenDigest(const std::string& token);

}  // namespace service_secrets
