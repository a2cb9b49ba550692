/*
 * Runs the zip password cipher on three 32-bit key words, seeded from the password and moved on by
 * every plain byte. The state depends on all bytes so far, so an entry's header and data must pass
 * through one object, in order.
 */
#include "deskshell/net/ZipCrypto.h"

#include <random>

#include <zlib.h>

namespace {

uint32_t CrcByte(uint32_t crc, uint8_t byte) {
    static const z_crc_t* const kTable = get_crc_table();
    return static_cast<uint32_t>(kTable[(crc ^ byte) & 0xFF]) ^ (crc >> 8);
}

}  // namespace

ZipCryptoKeys::ZipCryptoKeys(const std::string& password) : m_keys{0x12345678u, 0x23456789u, 0x34567890u} {
    for (char c : password) Update(static_cast<uint8_t>(c));
}

uint8_t ZipCryptoKeys::StreamByte() const {
    // Masking to 16 bits keeps the product below within 32 bits: at most 65535 * 65534 =
    // 4294770690.
    const uint32_t temp = (m_keys[2] | 2u) & 0xFFFFu;
    return static_cast<uint8_t>(((temp * (temp ^ 1u)) >> 8) & 0xFFu);
}

void ZipCryptoKeys::Update(uint8_t plain) {
    m_keys[0] = CrcByte(m_keys[0], plain);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFFu)) * 134775813u + 1u;
    m_keys[2] = CrcByte(m_keys[2], static_cast<uint8_t>(m_keys[1] >> 24));
}

uint8_t ZipCryptoKeys::Encrypt(uint8_t plain) {
    const uint8_t cipher = plain ^ StreamByte();
    Update(plain);
    return cipher;
}

uint8_t ZipCryptoKeys::Decrypt(uint8_t cipher) {
    const uint8_t plain = cipher ^ StreamByte();
    // Fed with the plain byte, as in Encrypt, so that both directions go through the same key
    // states.
    Update(plain);
    return plain;
}

std::string ZipCryptoHeader(ZipCryptoKeys& keys, uint8_t checkByte) {
    static thread_local std::mt19937 random{std::random_device{}()};
    std::string header(12, '\0');
    for (int i = 0; i < 11; ++i) header[i] = static_cast<char>(keys.Encrypt(static_cast<uint8_t>(random() & 0xFF)));
    header[11] = static_cast<char>(keys.Encrypt(checkByte));
    return header;
}
