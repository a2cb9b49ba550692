#pragma once

#include <cstddef>
#include <string>

#include <QString>

// AES-128 with zero fill, hexadecimal and Base64 forms and MD5 digests of the
// service client. Zero fill: the last partial block of a plaintext is
// completed with zero bytes; a plaintext whose length is a multiple of 16
// gets no extra block. Deciphering removes nothing. No function keeps state
// or throws, so they run on any thread at the same time.

// Byte-level primitives. outLength gives the output's capacity on entry and
// the number of bytes produced on return. Results: 0 success; -1 input,
// input length, key, key length, output or outLength missing or zero; -2 the
// cipher failed (a key length AES does not take, a ciphertext that is not
// whole blocks, an output too small).
int AesEcbEncrypt(const unsigned char* in, std::size_t inLength, unsigned char* out, std::size_t* outLength,
                  const unsigned char* key, std::size_t keyLength);
int AesEcbDecrypt(const unsigned char* in, std::size_t inLength, unsigned char* out, std::size_t* outLength,
                  const unsigned char* key, std::size_t keyLength);
// CBC mode with the first 16 bytes of key and vector (shorter ones: -2).
int AesCbcEncrypt(const unsigned char* in, std::size_t inLength, unsigned char* out, std::size_t* outLength,
                  const unsigned char* key, std::size_t keyLength, const unsigned char* iv, std::size_t ivLength);

// Two digits 0-9 A-F per byte, high half first.
std::string BytesToHexUpper(const void* bytes, std::size_t count);
// The value of a hexadecimal digit (0-9, a-f, A-F), -1 for any other
// character.
int HexDigitValue(char c);
// Each pair of characters gives one byte; a character that is no hexadecimal
// digit counts as 0; an odd final character fills the high half of a last
// byte.
std::string HexToBytes(const std::string& text);
// Standard Base64 with "=" fill, one line without line breaks.
std::string Base64Encode(const void* bytes, std::size_t count);

// Text-level utilities over raw bytes; empty input or any failure gives empty
// text. The key's first 16 bytes are used; a shorter key fails.
std::string AesEcbEncryptHex(const std::string& text, const std::string& key);
// The deciphered bytes up to their first zero byte; an odd final digit is
// ignored.
std::string AesEcbDecryptHex(const std::string& hex, const std::string& key);
// CBC with the service key as key and vector, in Base64.
std::string AesCbcEncryptBase64(const std::string& text);

// The service client's data encoding: ECB under the service key, upper-case
// hexadecimal; and back.
QString EncodeSrcData(const QString& text);
QString DecodeSrcData(const QString& text);

// 32 lower-case hexadecimal digits.
std::string StringMd5Hex(const std::string& text);
// false, digest unchanged, when the file cannot be opened.
bool FileMd5Hex(const QString& path, QString& digest);
