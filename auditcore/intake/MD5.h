#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

// MD5 message digests (RFC 1321) over memory, strings, streams and files,
// written as 32 lower-case hexadecimal digits.
//
// A digest covers every byte fed since construction or the last reset:
// digest and toString finalise a copy of the running state, so they may be
// called at any time, repeatedly, and feeding may go on afterwards.
class MD5 {
public:
    MD5();
    MD5(const void* data, std::size_t length);
    explicit MD5(const std::string& text);
    explicit MD5(std::ifstream& in);

    void update(const void* data, std::size_t length);
    // The string's bytes, zero bytes included.
    void update(const std::string& text);
    // Nothing when the stream is already failed or bad; otherwise reads it in
    // blocks of 1024 bytes to its end, then closes it.
    void update(std::ifstream& in);

    // The 16 digest bytes; the pointer stays valid until the next call.
    const std::uint8_t* digest();
    std::string toString();
    void reset();

    // The digest of the text.
    std::string ToMD5(const std::string& text);
    // The digest of the file's bytes. The path is UTF-8 bytes, used as they
    // stand. An empty path gives ""; a file that cannot be opened is
    // digested as no bytes.
    std::string FileToMD5(const std::string& path);

private:
    struct State {
        std::uint32_t words[4];
        std::uint32_t count[2];  // bits fed, low word first
        std::uint8_t buffer[64];
    };

    void update(const std::uint8_t* input, std::size_t length);
    static void final(State& state, std::uint8_t out[16]);
    static void transform(std::uint32_t words[4], const std::uint8_t block[64]);
    static void encode(std::uint8_t* out, const std::uint32_t* in, std::size_t length);
    static void decode(std::uint32_t* out, const std::uint8_t* in, std::size_t length);
    static std::string bytesToHexString(const std::uint8_t* bytes, std::size_t length);

    State m_state;
    std::uint8_t m_digest[16];
};
