#pragma once

#include <cstdint>
#include <string>

// The zip format's traditional password encryption (PKWARE APPNOTE, section
// "Traditional PKWARE Encryption"). The zip tool does it itself: the
// encryption built into Debian's minizip reads zlib's 32-bit CRC table as a
// table of 64-bit values, so archives it writes with a password do not open
// elsewhere and archives of other tools do not open in it.
class ZipCryptoKeys {
public:
    explicit ZipCryptoKeys(const std::string& password);

    uint8_t Encrypt(uint8_t plain);
    uint8_t Decrypt(uint8_t cipher);

private:
    uint8_t StreamByte() const;
    void Update(uint8_t plain);

    uint32_t m_keys[3];
};

// The 12-byte encryption header of an entry: 11 random bytes and the check
// byte, encrypted with the keys (which then continue with the data).
std::string ZipCryptoHeader(ZipCryptoKeys& keys, uint8_t checkByte);
