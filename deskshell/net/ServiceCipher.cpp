/*
 * Enciphers, deciphers and digests the service client's data in three layers. The byte-level AES
 * functions check their arguments and hand a keying step to one shared template, which pads, runs
 * the cipher and turns exceptions into result codes. The text-level functions size the buffers,
 * call that layer and wrap the bytes as hexadecimal or Base64, reporting a failure as empty text.
 * The outermost ones fetch the key from ServiceState on each call, so a changed key applies from
 * the next call on. The MD5 functions stand apart and use no key.
 */
#include "deskshell/net/ServiceCipher.h"

#include <algorithm>
#include <vector>

#include <QCryptographicHash>
#include <QFile>

#include <crypto++/aes.h>
#include <crypto++/base64.h>
#include <crypto++/filters.h>
#include <crypto++/modes.h>

#include "auditcore/intake/MD5.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ServiceText.h"

namespace {

// 16 bytes. The text-level functions also pass it as the key length, which is what selects AES-128
// there.
constexpr std::size_t kBlock = CryptoPP::AES::BLOCKSIZE;

// A capacity of zero in *outLength counts as missing, so callers have to set it before the call.
bool ArgumentsMissing(const unsigned char* in, std::size_t inLength, const unsigned char* out,
                      const std::size_t* outLength, const unsigned char* key, std::size_t keyLength) {
    return !in || inLength == 0 || !out || !outLength || *outLength == 0 || !key || keyLength == 0;
}

// Runs a block-aligned cipher over the zero-filled input. Every cipher error
// (Crypto++ reports them as exceptions) becomes -2.
template <typename Cipher, typename Keying>
int RunZeroFilled(const unsigned char* in, std::size_t inLength, unsigned char* out, std::size_t* outLength,
                  Keying keying) {
    // Rounds up to whole blocks: 20 bytes give (20 + 15) / 16 * 16 = 32, while 16 bytes stay 16.
    const std::size_t produced = (inLength + kBlock - 1) / kBlock * kBlock;
    if (*outLength < produced) return -2;
    // The cipher reads whole blocks, so a partial last block has to be completed in a copy;
    // reading the caller's buffer directly would run past its end.
    std::vector<unsigned char> block(produced, 0);
    std::copy(in, in + inLength, block.begin());
    try {
        Cipher cipher;
        // Keying happens inside the try because Crypto++ throws on a key length other than 16, 24
        // or 32 bytes. On failure *outLength keeps the caller's capacity, since it is written only
        // after success.
        keying(cipher);
        cipher.ProcessData(out, block.data(), produced);
    } catch (const std::exception&) {
        return -2;
    }
    *outLength = produced;
    return 0;
}

std::string Bytes(const std::vector<unsigned char>& buffer, std::size_t count) {
    return std::string(reinterpret_cast<const char*>(buffer.data()), count);
}

const unsigned char* Raw(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

int AesEcbEncrypt(const unsigned char* in, std::size_t inLength, unsigned char* out, std::size_t* outLength,
                  const unsigned char* key, std::size_t keyLength) {
    if (ArgumentsMissing(in, inLength, out, outLength, key, keyLength)) return -1;
    return RunZeroFilled<CryptoPP::ECB_Mode<CryptoPP::AES>::Encryption>(
        in, inLength, out, outLength, [&](auto& cipher) { cipher.SetKey(key, keyLength); });
}

int AesEcbDecrypt(const unsigned char* in, std::size_t inLength, unsigned char* out, std::size_t* outLength,
                  const unsigned char* key, std::size_t keyLength) {
    if (ArgumentsMissing(in, inLength, out, outLength, key, keyLength)) return -1;
    // Without this check the shared template would fill up a broken ciphertext with zeros and
    // decipher it to garbage instead of failing.
    if (inLength % kBlock != 0) return -2;
    return RunZeroFilled<CryptoPP::ECB_Mode<CryptoPP::AES>::Decryption>(
        in, inLength, out, outLength, [&](auto& cipher) { cipher.SetKey(key, keyLength); });
}

int AesCbcEncrypt(const unsigned char* in, std::size_t inLength, unsigned char* out, std::size_t* outLength,
                  const unsigned char* key, std::size_t keyLength, const unsigned char* iv, std::size_t ivLength) {
    if (ArgumentsMissing(in, inLength, out, outLength, key, keyLength) || !iv || ivLength == 0) return -1;
    // The keying step below reads exactly 16 bytes from each pointer, so shorter buffers must be
    // turned away first.
    if (keyLength < kBlock || ivLength < kBlock) return -2;
    return RunZeroFilled<CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption>(
        in, inLength, out, outLength, [&](auto& cipher) { cipher.SetKeyWithIV(key, kBlock, iv, kBlock); });
}

std::string BytesToHexUpper(const void* bytes, std::size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    // Unsigned bytes keep the shift below from giving a negative index for values of 0x80 and
    // above.
    const auto* data = static_cast<const unsigned char*>(bytes);
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(kDigits[data[i] >> 4]);
        text.push_back(kDigits[data[i] & 0x0F]);
    }
    return text;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The digit value -1 is raised to 0 before the halves are joined. "4G7" gives 0x40 and 0x70: the G
// counts as 0, and the lone 7 becomes a high half.
std::string HexToBytes(const std::string& text) {
    std::string bytes;
    bytes.reserve((text.size() + 1) / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = std::max(HexDigitValue(text[i]), 0);
        const int low = i + 1 < text.size() ? std::max(HexDigitValue(text[i + 1]), 0) : 0;
        bytes.push_back(static_cast<char>(high << 4 | low));
    }
    return bytes;
}

std::string Base64Encode(const void* bytes, std::size_t count) {
    std::string text;
    if (count == 0) return text;
    // The source pumps all its input during construction, so text is complete when the statement
    // ends. The encoder and the sink are owned and deleted by the filter chain; the last argument
    // turns line breaks off.
    CryptoPP::StringSource(static_cast<const CryptoPP::byte*>(bytes), count, true,
                           new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false));
    return text;
}

std::string AesEcbEncryptHex(const std::string& text, const std::string& key) {
    if (text.empty() || key.size() < kBlock) return std::string();
    // Room for at least the padded length: 20 bytes get 32, and 16 bytes also get 32 although only
    // 16 are produced. The hexadecimal text is therefore built from produced, not from the
    // buffer's size.
    std::vector<unsigned char> out((text.size() / kBlock + 1) * kBlock, 0);
    std::size_t produced = out.size();
    if (AesEcbEncrypt(Raw(text), text.size(), out.data(), &produced, Raw(key), kBlock) != 0) return std::string();
    return BytesToHexUpper(out.data(), produced);
}

std::string AesEcbDecryptHex(const std::string& hex, const std::string& key) {
    if (key.size() < kBlock) return std::string();
    // Halving the digit count drops the byte an odd last digit would make: "ABC" converts to AB
    // C0, and only AB is kept.
    const std::string bytes = HexToBytes(hex).substr(0, hex.size() / 2);
    if (bytes.empty()) return std::string();
    std::vector<unsigned char> out(bytes.size(), 0);
    std::size_t produced = out.size();
    if (AesEcbDecrypt(Raw(bytes), bytes.size(), out.data(), &produced, Raw(key), kBlock) != 0) return std::string();
    const std::string plain = Bytes(out, produced);
    // Cuts off the zero fill. Without a zero byte find gives npos and the whole text stays; a
    // plaintext with a zero byte of its own comes back only up to that byte.
    return plain.substr(0, plain.find('\0'));
}

std::string AesCbcEncryptBase64(const std::string& text) {
    if (text.empty()) return std::string();
    const std::string key = ServiceState::Instance().ServiceKey();
    std::vector<unsigned char> out((text.size() / kBlock + 1) * kBlock, 0);
    std::size_t produced = out.size();
    if (AesCbcEncrypt(Raw(text), text.size(), out.data(), &produced, Raw(key), key.size(), Raw(key), key.size()) != 0)
        return std::string();
    return Base64Encode(out.data(), produced);
}

// The text is enciphered in its narrow form, and DecodeSrcData converts back the same way, so the
// two must keep using the same conversion. An empty result stands for empty input as well as for a
// failure.
QString EncodeSrcData(const QString& text) {
    return AnsiStringToQString(AesEcbEncryptHex(QStringToAnsi(text), ServiceState::Instance().ServiceKey()));
}

QString DecodeSrcData(const QString& text) {
    return AnsiStringToQString(AesEcbDecryptHex(QStringToAnsi(text), ServiceState::Instance().ServiceKey()));
}

std::string StringMd5Hex(const std::string& text) {
    MD5 digest;
    digest.update(text);
    return digest.toString();
}

bool FileMd5Hex(const QString& path, QString& digest) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash hash(QCryptographicHash::Md5);
    // The size is taken once, so bytes appended during the reading are not hashed. An empty file
    // skips the loop and yields the MD5 of no data.
    const qint64 size = file.size();
    qint64 done = 0;
    while (done < size) {
        const QByteArray chunk = file.read(qMin<qint64>(4096, size - done));
        // An empty read would leave done unchanged and the loop would never end.
        if (chunk.isEmpty()) break;
        hash.addData(chunk);
        done += chunk.size();
    }
    file.close();
    digest = QString::fromLatin1(hash.result().toHex());
    return true;
}
