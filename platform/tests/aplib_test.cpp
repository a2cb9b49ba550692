#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/Aplib.h"

namespace {

namespace ap = platform::aplib;
using Bytes = std::vector<unsigned char>;

// Lays out hand-written codes the way the stream carries them: tag bits go
// into tag bytes, each placed where its first bit is needed, and plain bytes
// go where the code reads them.
class StreamBuilder {
public:
    explicit StreamBuilder(unsigned char first) { bytes_.push_back(first); }

    StreamBuilder& Bits(const char* bits) {
        for (const char* p = bits; *p; ++p) {
            if (*p == ' ') continue;
            if (left_ == 0) {
                tag_ = bytes_.size();
                bytes_.push_back(0);
                left_ = 8;
            }
            --left_;
            if (*p == '1') bytes_[tag_] = static_cast<unsigned char>(bytes_[tag_] | (1u << left_));
        }
        return *this;
    }
    StreamBuilder& Byte(unsigned v) {
        bytes_.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    // Gamma number: the bits below the leading one, each followed by 1 when
    // more follow and 0 after the last.
    StreamBuilder& Gamma(std::uint32_t v) {
        int top = 31;
        while (!((v >> top) & 1u)) --top;
        for (int i = top - 1; i >= 0; --i) {
            Bits(((v >> i) & 1u) ? "1" : "0");
            Bits(i > 0 ? "1" : "0");
        }
        return *this;
    }
    StreamBuilder& Literal(char c) { return Bits("0").Byte(static_cast<unsigned char>(c)); }
    StreamBuilder& End() { return Bits("110").Byte(0); }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    std::size_t tag_ = 0;
    unsigned left_ = 0;
};

Bytes FromString(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Unpacks into a buffer of the given capacity followed by guard bytes, and
// checks that the guard is untouched whatever the result.
std::size_t DepackGuarded(const Bytes& stream, std::size_t capacity, Bytes* out = nullptr) {
    constexpr std::size_t kGuard = 64;
    Bytes buffer(capacity + kGuard, 0xCC);
    const std::size_t n = ap::Depack(stream.data(), stream.size(), buffer.data(), capacity);
    EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<long>(capacity), buffer.end(), [](unsigned char b) {
        return b == 0xCC;
    })) << "write past the capacity";
    if (n != ap::kError) {
        EXPECT_LE(n, capacity);
        if (out) out->assign(buffer.begin(), buffer.begin() + static_cast<long>(n));
    }
    return n;
}

std::string Depacked(const Bytes& stream, std::size_t capacity = 1 << 16) {
    Bytes out;
    if (DepackGuarded(stream, capacity, &out) == ap::kError) return "<error>";
    return std::string(out.begin(), out.end());
}

TEST(AplibDepackTest, HandWrittenStreamsInTagByteLayout) {
    // "AB": first byte, literal, end code. Tag bits 0 110 -> 0x60.
    EXPECT_EQ(Depacked({0x41, 0x60, 0x42, 0x00}), "AB");
    // "ABABA": literal B, then 110 + byte 2<<1|1 (offset 2, length 3).
    EXPECT_EQ(Depacked({0x41, 0x6C, 0x42, 0x05, 0x00}), "ABABA");
    // Literal C after a match, then 10 + gamma 2 + gamma 3: the previous
    // offset (2) again for three bytes, overlapping its own output. The
    // second tag byte sits after 'C', where its first bit is needed.
    EXPECT_EQ(Depacked({0x41, 0x64, 0x42, 0x04, 0x43, 0x58, 0x00}), "ABABCBCB");
    // Right after a match, 10 + gamma 2 is an ordinary match with high part
    // 0 (low byte 2, length gamma 2 + 2), not the previous offset.
    EXPECT_EQ(Depacked({0x41, 0x68, 0x42, 0x04, 0x02, 0x30, 0x00}), "ABABABAB");
    // One-byte codes: 111 0001 copies the byte before, 111 0000 writes a zero.
    EXPECT_EQ(Depacked({0x41, 0xE3, 0xC3, 0x00, 0x00}), std::string("AA\0", 3));

    // The builder lays out the same bytes as the hand-written ones.
    EXPECT_EQ(StreamBuilder('A').Literal('B').Bits("110").Byte(0x04).Literal('C').Bits("10 00 10").End().bytes(),
              Bytes({0x41, 0x64, 0x42, 0x04, 0x43, 0x58, 0x00}));
}

TEST(AplibDepackTest, OrdinaryMatchesWithGammaCodedOffsets) {
    // "XY", a zero, then offset 1 for 300 bytes (below 128: length gamma + 2).
    StreamBuilder s('X');
    s.Literal('Y').Bits("111 0000");
    s.Bits("10").Gamma(0 + 3).Byte(0x01).Gamma(300 - 2);
    // After a match the high part is gamma - 2: offset 303 = 1 << 8 | 0x2F
    // reaches the 'X'; from 128 to 1279 the length is the gamma itself.
    s.Bits("10").Gamma(1 + 2).Byte(0x2F).Gamma(4);
    // After a literal it is gamma - 3: offset 308 = 1 << 8 | 0x34.
    s.Literal('Z').Bits("10").Gamma(1 + 3).Byte(0x34).Gamma(5);
    s.End();
    std::string want = "XY" + std::string(301, '\0') + std::string("XY\0\0", 4);
    want += "Z" + want.substr(0, 5);
    EXPECT_EQ(Depacked(s.bytes()), want);

    // Offsets from 1280 and from 32000 on each add one to the length.
    StreamBuilder far('X');
    far.Literal('Y').Bits("111 0000").Bits("10").Gamma(3).Byte(0x01).Gamma(1500 - 2).Literal('Z');
    // Offset 1504 = 5 << 8 | 0xE0 back to the 'X', after a literal: gamma 2 + 1.
    far.Bits("10").Gamma(5 + 3).Byte(0xE0).Gamma(2);
    // 31000 more zeros (after a match, gamma 2 means no high bits), then 'W'.
    far.Bits("10").Gamma(2).Byte(0x01).Gamma(31000 - 2).Literal('W');
    // Offset 32508 = 126 << 8 | 0xFC back to the 'X': gamma 2 + 2.
    far.Bits("10").Gamma(126 + 3).Byte(0xFC).Gamma(2);
    far.End();
    const std::string zy = std::string("XY\0\0", 4);
    EXPECT_EQ(Depacked(far.bytes(), 1 << 17),
              "XY" + std::string(1501, '\0') + "Z" + zy.substr(0, 3) + std::string(31000, '\0') + "W" + zy);
}

TEST(AplibDepackTest, RejectsDamagedStreams) {
    struct Case {
        const char* what;
        Bytes stream;
    };
    const Case cases[] = {
        {"empty", {}},
        {"no end code", StreamBuilder('A').Literal('B').bytes()},
        {"end code without its byte", StreamBuilder('A').Bits("110").bytes()},
        {"short match before the output", StreamBuilder('A').Bits("110").Byte(2 << 1).End().bytes()},
        {"one-byte code before the output", StreamBuilder('A').Bits("111 0010").End().bytes()},
        {"previous offset before any match", StreamBuilder('A').Bits("10").Gamma(2).Gamma(2).End().bytes()},
        {"ordinary match with offset 0",
         StreamBuilder('A').Literal('B').Bits("10").Gamma(3).Byte(0).Gamma(2).End().bytes()},
        {"ordinary match before the output", StreamBuilder('A').Bits("10").Gamma(3).Byte(5).Gamma(2).End().bytes()},
        {"huge offset", StreamBuilder('A').Bits("10").Gamma(0x7FFFFFF0u).Byte(1).Gamma(2).End().bytes()},
        {"gamma beyond 32 bits", StreamBuilder('A')
                                     .Bits("10 11111111111111111111111111111111111111111111111111111111111111111111")
                                     .Byte(1)
                                     .Gamma(2)
                                     .End()
                                     .bytes()},
        {"length beyond the capacity",
         StreamBuilder('A').Literal('B').Bits("10").Gamma(3).Byte(1).Gamma(1u << 30).End().bytes()},
    };
    for (const Case& c : cases) EXPECT_EQ(DepackGuarded(c.stream, 4096), ap::kError) << c.what;

    EXPECT_EQ(ap::Depack(nullptr, 4, nullptr, 4), ap::kError);
    unsigned char one = 0;
    const Bytes ab = {0x41, 0x60, 0x42, 0x00};
    EXPECT_EQ(ap::Depack(ab.data(), ab.size(), &one, 0), ap::kError);
    // Bytes after the end code are ignored.
    EXPECT_EQ(Depacked({0x41, 0x60, 0x42, 0x00, 0x99, 0x99}), "AB");
}

// Test data of several kinds, chosen so that the packer needs every code.
std::vector<Bytes> Samples() {
    std::mt19937 rng(13);
    std::vector<Bytes> samples;
    samples.push_back({0x42});
    samples.push_back({0, 0});
    samples.push_back(FromString("abcabcabcabc"));
    Bytes random(70000);
    for (auto& b : random) b = static_cast<unsigned char>(rng());
    samples.push_back(random);
    // Repeats far back (offsets above 32000 and above 1280) in noise.
    Bytes far(random.begin(), random.begin() + 40000);
    far.insert(far.end(), random.begin() + 100, random.begin() + 5000);
    far.insert(far.end(), random.begin() + 38000, random.begin() + 39900);
    samples.push_back(far);
    samples.push_back(Bytes(200000, 0));
    // Records that repeat with small changes: short matches, the previous
    // offset after a changed byte, and nearby single bytes.
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "{\"id\":" + std::to_string(i) + ",\"layer\":\"top\",\"x\":" + std::to_string(rng() % 1000) +
                ".5,\"ok\":" + (rng() % 2 ? "true" : "false") + "},\n";
    samples.push_back(FromString(text));
    Bytes sparse(50000);
    for (auto& b : sparse) b = (rng() % 8 == 0) ? static_cast<unsigned char>(rng() % 4) : 0;
    samples.push_back(sparse);
    return samples;
}

TEST(AplibPackTest, RoundTripsWithinTheWorstCaseSize) {
    for (const Bytes& data : Samples()) {
        Bytes packed(ap::MaxPackedSize(data.size()));
        const std::size_t size = ap::Pack(data.data(), data.size(), packed.data(), packed.size());
        ASSERT_NE(size, ap::kError) << data.size();
        packed.resize(size);
        Bytes out;
        ASSERT_EQ(DepackGuarded(packed, data.size(), &out), data.size());
        EXPECT_TRUE(out == data) << "sample of " << data.size() << " bytes";
        // A truncated stream never decodes.
        for (std::size_t cut : {std::size_t{0}, size / 2, size - 1}) {
            Bytes part(packed.begin(), packed.begin() + static_cast<long>(cut));
            EXPECT_EQ(DepackGuarded(part, data.size()), ap::kError) << cut;
        }
        // Nor does it fit one byte less.
        if (data.size() > 1) {
            EXPECT_EQ(DepackGuarded(packed, data.size() - 1), ap::kError);
        }
    }
}

TEST(AplibPackTest, CompressesRepeatsAndBoundsIncompressibleData) {
    const Bytes zeros(200000, 0);
    Bytes packed(ap::MaxPackedSize(zeros.size()));
    EXPECT_LT(ap::Pack(zeros.data(), zeros.size(), packed.data(), packed.size()), 100u);

    std::mt19937 rng(7);
    for (std::size_t n : {1u, 2u, 7u, 8u, 9u, 1000u, 65539u}) {
        Bytes data(n);
        for (auto& b : data) b = static_cast<unsigned char>(rng());
        Bytes out(ap::MaxPackedSize(n) + 16, 0xCC);
        const std::size_t size = ap::Pack(data.data(), n, out.data(), ap::MaxPackedSize(n));
        ASSERT_NE(size, ap::kError);
        EXPECT_LE(size, n + n / 8 + 64);
        EXPECT_TRUE(std::all_of(out.end() - 16, out.end(), [](unsigned char b) { return b == 0xCC; }));
        // Too small an output fails without writing past it.
        Bytes small(n / 2 + 16, 0xCC);
        EXPECT_EQ(ap::Pack(data.data(), n, small.data(), n / 2), ap::kError);
        EXPECT_TRUE(std::all_of(small.end() - 16, small.end(), [](unsigned char b) { return b == 0xCC; }));
    }
    unsigned char byte = 1, dst[80];
    EXPECT_EQ(ap::Pack(&byte, 0, dst, sizeof dst), ap::kError);
    EXPECT_EQ(ap::Pack(nullptr, 1, dst, sizeof dst), ap::kError);
}

// Random and mutated streams never read or write out of bounds (the guard
// and the sanitizer build watch) and never loop without end.
TEST(AplibDepackTest, SurvivesRandomAndMutatedStreams) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 3000; ++round) {
        Bytes stream(1 + rng() % 64);
        for (auto& b : stream) b = static_cast<unsigned char>(rng());
        DepackGuarded(stream, 1 + rng() % 512);
    }
    std::vector<Bytes> packedSamples;
    for (const Bytes& data : Samples()) {
        if (data.size() > 80000) continue;
        Bytes packed(ap::MaxPackedSize(data.size()));
        packed.resize(ap::Pack(data.data(), data.size(), packed.data(), packed.size()));
        packedSamples.push_back(packed);
    }
    for (int round = 0; round < 600; ++round) {
        Bytes stream = packedSamples[rng() % packedSamples.size()];
        switch (rng() % 4) {
            case 0:  // a few bytes changed
                for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k)
                    stream[rng() % stream.size()] = static_cast<unsigned char>(rng());
                break;
            case 1:  // one bit flipped
                stream[rng() % stream.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
                break;
            case 2:  // cut
                stream.resize(rng() % stream.size());
                break;
            default:  // bytes inserted
                stream.insert(stream.begin() + static_cast<long>(rng() % stream.size()), rng() % 8,
                              static_cast<unsigned char>(rng()));
                break;
        }
        DepackGuarded(stream, 1 + rng() % 90000);
    }
}

}  // namespace
