/*
 * Computes MD5 digests from data fed in pieces of any size. The constructors and public updates
 * lead to the private update, which counts the bits, passes each full block of 64 bytes to
 * transform and keeps the rest in the state's buffer. To read a digest, final pads a copy of that
 * state, so the running one can still be fed. Encode and decode fix the byte order between words
 * and bytes, and bytesToHexString makes the text form. ToMD5 and FileToMD5 work on the same
 * running state and restart it.
 */
#include "auditcore/intake/MD5.h"

#include <cstring>

namespace {

// n must lie from 1 to 31, since a shift by 32 is undefined; the steps below use 4 to 23.
inline std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// F and G choose bit by bit: F takes y where x is 1 and z elsewhere, while G takes x where z is 1
// and y elsewhere.
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (~x & z); }
inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & z) | (y & ~z); }
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

// The result lands in the first variable named. The calls below rotate the names instead of moving
// values, so four steps in a row update a, d, c and b once each. Sums wrap at 32 bits, as the
// algorithm requires.
#define MD5_STEP(f, a, b, c, d, x, s, ac) \
    a = RotateLeft(a + f(b, c, d) + (x) + static_cast<std::uint32_t>(ac), s) + b

// The remaining 63 bytes are zero. The longest padding final asks for is 64 bytes, so the array is
// just long enough.
const std::uint8_t kPadding[64] = {0x80};

}  // namespace

MD5::MD5() { reset(); }

// Delegating to the default constructor runs reset first; the state has no other initial values.
MD5::MD5(const void* data, std::size_t length) : MD5() { update(data, length); }

MD5::MD5(const std::string& text) : MD5() { update(text); }

MD5::MD5(std::ifstream& in) : MD5() { update(in); }

// Clears the stored digest too, so a pointer obtained from digest reads zeros after this.
void MD5::reset() {
    m_state.words[0] = 0x67452301u;
    m_state.words[1] = 0xefcdab89u;
    m_state.words[2] = 0x98badcfeu;
    m_state.words[3] = 0x10325476u;
    m_state.count[0] = 0;
    m_state.count[1] = 0;
    std::memset(m_state.buffer, 0, sizeof m_state.buffer);
    std::memset(m_digest, 0, sizeof m_digest);
}

void MD5::update(const void* data, std::size_t length) { update(static_cast<const std::uint8_t*>(data), length); }

void MD5::update(const std::string& text) { update(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()); }

void MD5::update(std::ifstream& in) {
    if (!in.good()) return;
    char block[1024];
    while (in) {
        in.read(block, sizeof block);
        // The last short read sets the fail bit but still delivers bytes, so the count is used
        // before the loop tests the stream again. A file of 1500 bytes feeds 1024, then 476.
        const std::streamsize got = in.gcount();
        if (got > 0) update(reinterpret_cast<const std::uint8_t*>(block), static_cast<std::size_t>(got));
    }
    in.close();
}

void MD5::update(const std::uint8_t* input, std::size_t length) {
    // The fill of the buffer is derived from the bit count: after 70 bytes the count is 560, and
    // 560 >> 3 is 70, of which the low six bits give 6.
    std::size_t index = (m_state.count[0] >> 3) & 0x3F;
    const std::uint64_t bits = static_cast<std::uint64_t>(length) << 3;
    const std::uint32_t low = static_cast<std::uint32_t>(bits);
    m_state.count[0] += low;
    // A sum smaller than what was added means the low word wrapped, so one is carried into the
    // high word.
    if (m_state.count[0] < low) ++m_state.count[1];
    m_state.count[1] += static_cast<std::uint32_t>(bits >> 32);

    const std::size_t room = 64 - index;
    std::size_t i = 0;
    // With 6 bytes buffered and 200 coming in, 58 complete the first block, two blocks are taken
    // straight from the input, and 14 bytes remain for the buffer.
    if (length >= room) {
        std::memcpy(&m_state.buffer[index], input, room);
        transform(m_state.words, m_state.buffer);
        for (i = room; i + 63 < length; i += 64) transform(m_state.words, &input[i]);
        index = 0;
    }
    // Appends at index when no block was completed, or at 0 after one was. A length of zero copies
    // nothing, so input is not read then.
    if (length > i) std::memcpy(&m_state.buffer[index], &input[i], length - i);
}

// Pads a copy and leaves the state passed in unchanged.
void MD5::final(State& state, std::uint8_t out[16]) {
    std::uint8_t bits[8];
    // Taken from the original state, because the length must not include the padding that is fed
    // next.
    encode(bits, state.count, 8);
    MD5 pad;
    pad.m_state = state;
    const std::size_t index = (state.count[0] >> 3) & 0x3F;
    // Fills up to byte 56 of a block, leaving 8 for the length. Index 3 needs 53 bytes; index 60
    // is past that point and needs 60, which runs into a further block.
    const std::size_t padLen = index < 56 ? 56 - index : 120 - index;
    pad.update(kPadding, padLen);
    // These 8 bytes complete the block, so update transforms it and the words are final when they
    // are encoded.
    pad.update(bits, 8);
    encode(out, pad.m_state.words, 16);
}

const std::uint8_t* MD5::digest() {
    final(m_state, m_digest);
    return m_digest;
}

std::string MD5::toString() { return bytesToHexString(digest(), 16); }

// Drops whatever was fed before. The text stays in the state, so a later update continues after
// it.
std::string MD5::ToMD5(const std::string& text) {
    reset();
    update(text);
    return toString();
}

std::string MD5::FileToMD5(const std::string& path) {
    // Returns before the reset, so an empty path leaves the running digest as it was.
    if (path.empty()) return std::string();
    // Binary mode keeps line ends from being translated on platforms that do so, which would
    // change the digest.
    std::ifstream in(path, std::ios::in | std::ios::binary);
    reset();
    update(in);
    return toString();
}

// Mixes one block into the four words through 64 steps. Each step uses the result of the one
// before, so their order cannot change.
void MD5::transform(std::uint32_t words[4], const std::uint8_t block[64]) {
    std::uint32_t a = words[0], b = words[1], c = words[2], d = words[3];
    std::uint32_t x[16];
    decode(x, block, 64);

    MD5_STEP(F, a, b, c, d, x[0], 7, 0xd76aa478);
    MD5_STEP(F, d, a, b, c, x[1], 12, 0xe8c7b756);
    MD5_STEP(F, c, d, a, b, x[2], 17, 0x242070db);
    MD5_STEP(F, b, c, d, a, x[3], 22, 0xc1bdceee);
    MD5_STEP(F, a, b, c, d, x[4], 7, 0xf57c0faf);
    MD5_STEP(F, d, a, b, c, x[5], 12, 0x4787c62a);
    MD5_STEP(F, c, d, a, b, x[6], 17, 0xa8304613);
    MD5_STEP(F, b, c, d, a, x[7], 22, 0xfd469501);
    MD5_STEP(F, a, b, c, d, x[8], 7, 0x698098d8);
    MD5_STEP(F, d, a, b, c, x[9], 12, 0x8b44f7af);
    MD5_STEP(F, c, d, a, b, x[10], 17, 0xffff5bb1);
    MD5_STEP(F, b, c, d, a, x[11], 22, 0x895cd7be);
    MD5_STEP(F, a, b, c, d, x[12], 7, 0x6b901122);
    MD5_STEP(F, d, a, b, c, x[13], 12, 0xfd987193);
    MD5_STEP(F, c, d, a, b, x[14], 17, 0xa679438e);
    MD5_STEP(F, b, c, d, a, x[15], 22, 0x49b40821);

    // This round starts at word 1 and goes on by 5 modulo 16, so each word is used once.
    MD5_STEP(G, a, b, c, d, x[1], 5, 0xf61e2562);
    MD5_STEP(G, d, a, b, c, x[6], 9, 0xc040b340);
    MD5_STEP(G, c, d, a, b, x[11], 14, 0x265e5a51);
    MD5_STEP(G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
    MD5_STEP(G, a, b, c, d, x[5], 5, 0xd62f105d);
    MD5_STEP(G, d, a, b, c, x[10], 9, 0x02441453);
    MD5_STEP(G, c, d, a, b, x[15], 14, 0xd8a1e681);
    MD5_STEP(G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
    MD5_STEP(G, a, b, c, d, x[9], 5, 0x21e1cde6);
    MD5_STEP(G, d, a, b, c, x[14], 9, 0xc33707d6);
    MD5_STEP(G, c, d, a, b, x[3], 14, 0xf4d50d87);
    MD5_STEP(G, b, c, d, a, x[8], 20, 0x455a14ed);
    MD5_STEP(G, a, b, c, d, x[13], 5, 0xa9e3e905);
    MD5_STEP(G, d, a, b, c, x[2], 9, 0xfcefa3f8);
    MD5_STEP(G, c, d, a, b, x[7], 14, 0x676f02d9);
    MD5_STEP(G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // Starts at word 5 and goes on by 3 modulo 16.
    MD5_STEP(H, a, b, c, d, x[5], 4, 0xfffa3942);
    MD5_STEP(H, d, a, b, c, x[8], 11, 0x8771f681);
    MD5_STEP(H, c, d, a, b, x[11], 16, 0x6d9d6122);
    MD5_STEP(H, b, c, d, a, x[14], 23, 0xfde5380c);
    MD5_STEP(H, a, b, c, d, x[1], 4, 0xa4beea44);
    MD5_STEP(H, d, a, b, c, x[4], 11, 0x4bdecfa9);
    MD5_STEP(H, c, d, a, b, x[7], 16, 0xf6bb4b60);
    MD5_STEP(H, b, c, d, a, x[10], 23, 0xbebfbc70);
    MD5_STEP(H, a, b, c, d, x[13], 4, 0x289b7ec6);
    MD5_STEP(H, d, a, b, c, x[0], 11, 0xeaa127fa);
    MD5_STEP(H, c, d, a, b, x[3], 16, 0xd4ef3085);
    MD5_STEP(H, b, c, d, a, x[6], 23, 0x04881d05);
    MD5_STEP(H, a, b, c, d, x[9], 4, 0xd9d4d039);
    MD5_STEP(H, d, a, b, c, x[12], 11, 0xe6db99e5);
    MD5_STEP(H, c, d, a, b, x[15], 16, 0x1fa27cf8);
    MD5_STEP(H, b, c, d, a, x[2], 23, 0xc4ac5665);

    // Starts at word 0 and goes on by 7 modulo 16.
    MD5_STEP(I, a, b, c, d, x[0], 6, 0xf4292244);
    MD5_STEP(I, d, a, b, c, x[7], 10, 0x432aff97);
    MD5_STEP(I, c, d, a, b, x[14], 15, 0xab9423a7);
    MD5_STEP(I, b, c, d, a, x[5], 21, 0xfc93a039);
    MD5_STEP(I, a, b, c, d, x[12], 6, 0x655b59c3);
    MD5_STEP(I, d, a, b, c, x[3], 10, 0x8f0ccc92);
    MD5_STEP(I, c, d, a, b, x[10], 15, 0xffeff47d);
    MD5_STEP(I, b, c, d, a, x[1], 21, 0x85845dd1);
    MD5_STEP(I, a, b, c, d, x[8], 6, 0x6fa87e4f);
    MD5_STEP(I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
    MD5_STEP(I, c, d, a, b, x[6], 15, 0xa3014314);
    MD5_STEP(I, b, c, d, a, x[13], 21, 0x4e0811a1);
    MD5_STEP(I, a, b, c, d, x[4], 6, 0xf7537e82);
    MD5_STEP(I, d, a, b, c, x[11], 10, 0xbd3af235);
    MD5_STEP(I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
    MD5_STEP(I, b, c, d, a, x[9], 21, 0xeb86d391);

    // Added to the old words rather than replacing them, which chains each block to those before
    // it.
    words[0] += a;
    words[1] += b;
    words[2] += c;
    words[3] += d;
}

#undef MD5_STEP

// Writes the lowest byte first whatever the machine's byte order: 0x67452301 becomes 01 23 45 67.
// The length is in bytes and must be a multiple of 4.
void MD5::encode(std::uint8_t* out, const std::uint32_t* in, std::size_t length) {
    for (std::size_t i = 0, j = 0; j < length; ++i, j += 4) {
        out[j] = static_cast<std::uint8_t>(in[i] & 0xFF);
        out[j + 1] = static_cast<std::uint8_t>((in[i] >> 8) & 0xFF);
        out[j + 2] = static_cast<std::uint8_t>((in[i] >> 16) & 0xFF);
        out[j + 3] = static_cast<std::uint8_t>((in[i] >> 24) & 0xFF);
    }
}

// The reverse of encode, with the same rule for the length.
void MD5::decode(std::uint32_t* out, const std::uint8_t* in, std::size_t length) {
    for (std::size_t i = 0, j = 0; j < length; ++i, j += 4) {
        out[i] = static_cast<std::uint32_t>(in[j]) | (static_cast<std::uint32_t>(in[j + 1]) << 8) |
                 (static_cast<std::uint32_t>(in[j + 2]) << 16) | (static_cast<std::uint32_t>(in[j + 3]) << 24);
    }
}

// The high half of a byte comes first and leading zeros are kept, so 16 bytes give 32 digits.
std::string MD5::bytesToHexString(const std::uint8_t* bytes, std::size_t length) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0x0F]);
    }
    return text;
}
