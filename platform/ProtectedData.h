#pragma once

#include <string>

// Protected storage of secrets (stored passwords and credentials) for the
// current user. A secret is enciphered with AES-256-GCM under a random
// 32-byte key kept in a key file of the user's (mode 0600, in a folder of
// mode 0700 that lies beside the program's data folder, not inside it), so
// copying the data folder elsewhere does not carry the secrets along, and no
// key is built into the program.
//
// A protected value is the Base64 text of "ZRP1", a 12-byte random nonce,
// the ciphertext and the 16-byte tag. Unprotecting fails on a wrong magic, a
// bad tag or a missing key: callers use that to tell a plain value written
// before protection was used.
namespace platform {

class ProtectedData {
public:
    // Uses (and, when protecting, creates) the key file at `keyFile`.
    explicit ProtectedData(std::string keyFile);
    // The per-user key file: "<user data home>/Pellora-keys/protect.key",
    // where the user data home is $XDG_DATA_HOME (when absolute) or
    // "$HOME/.local/share".
    static std::string DefaultKeyFile();

    // Enciphers `plain`; creates the key on first use. False (and `blob`
    // untouched) when the key cannot be made or read.
    bool Protect(const std::string& plain, std::string& blob) const;
    // Deciphers a value made by Protect. False when it is not such a value,
    // it was changed, or the key is missing or different.
    bool Unprotect(const std::string& blob, std::string& plain) const;

    // Whether the text has the form of a value made by Protect (whatever the
    // key): such a value that does not unprotect is a lost secret, never a
    // plain one.
    static bool IsProtected(const std::string& blob);

    const std::string& KeyFile() const { return m_keyFile; }

private:
    bool LoadKey(std::string& key, bool create) const;

    std::string m_keyFile;
};

}  // namespace platform
