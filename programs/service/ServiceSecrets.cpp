/*
 * Wraps libsodium for passwords, tokens and the comparison of secrets; raw bytes leave as
 * hexadecimal text through Hex.
 */
#include "programs/service/ServiceSecrets.h"

#include <sodium.h>

#include <cctype>

namespace service_secrets {

namespace {

std::string Hex(const unsigned char* bytes, std::size_t count, bool upper) {
    static const char kLower[] = "0123456789abcdef";
    static const char kUpper[] = "0123456789ABCDEF";
    const char* digits = upper ? kUpper : kLower;
    std::string text;
    // High half first: 0x3F gives "3F", or "3f" in lower case.
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

}  // namespace

bool Init() {
    // sodium_init gives 1 when it was set up already, which is success too.
    return sodium_init() >= 0;
}

std::string HashPassword(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::string();
    }
    return hash;
}

bool PasswordMatches(const std::string& hash, const std::string& password) {
    // An empty hash, as HashPassword gives on failure, matches no password; a text too long for
    // the library's string form is refused before the call.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string NewToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return Hex(bytes, sizeof bytes, true);
}

std::string TokenDigest(const std::string& token) {
    unsigned char digest[32];
    // No key and no salt, so one token gives the same digest each time.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    return Hex(digest, sizeof digest, false);
}

bool SameSecret(const std::string& given, const std::string& secret) {
    // sodium_memcmp takes one length for both, so the sizes are compared first; without the empty
    // test an unset secret would equal an empty text.
    return !secret.empty() && given.size() == secret.size() &&
           sodium_memcmp(given.data(), secret.data(), secret.size()) == 0;
}

}  // namespace service_secrets
