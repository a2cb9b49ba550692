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
// Whether a text a request gave equals a secret (a sign), in a time that
// does not tell how much of it matched.
bool SameSecret(const std::string& given, const std::string& secret);

}  // namespace service_secrets
