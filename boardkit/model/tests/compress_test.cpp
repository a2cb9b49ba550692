/*
 * Packs and unpacks data through ZrCompress, first in memory and then through files, and checks
 * the results against the header fields and the CRCs. The tests read a packed file as six
 * little-endian 32-bit words followed by the stream: tag at 0, header size at 4, packed size at 8,
 * packed CRC at 12, unpacked size at 16, unpacked CRC at 20. Damage tests start from a good packed
 * file, edit a copy and expect -1. An edit meant to reach the unpacker must settle the stream and
 * its size first and the packed CRC last.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "boardkit/model/ZrCompress.h"
#include "platform/Aplib.h"
#include "platform/testsupport/TestTempDir.h"

namespace {

using Bytes = std::string;

// Folds the bytes from the highest offset down, so 1C 00 00 00 reads as 28. The cast to unsigned
// char keeps a byte above 0x7F from sign-extending into the upper bits. The caller must make sure
// that four bytes exist at the offset.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
    return v;
}

// The inverse of Get32: it overwrites four existing bytes and never grows the buffer, so the rest
// of the file keeps its offsets.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

// Both header CRCs are checked with this one function, over the stream for the word at 12 and over
// the original data for the word at 20.
std::uint32_t Crc(const char* p, std::size_t n) {
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n)));
}

// The packed file of data, or "" on failure.
Bytes Pack(const Bytes& data) {
    // Starts null because CompressMemory frees the buffer it is handed. Deleting a null pointer
    // does nothing, so the failure path needs no branch of its own.
    char* out = nullptr;
    const int n = ZrCompress().CompressMemory(data.data(), static_cast<int>(data.size()), out);
    Bytes packed = n > 0 ? Bytes(out, static_cast<std::size_t>(n)) : Bytes();
    delete[] out;
    return packed;
}

// The result of DecompressMemory; the unpacked bytes go to unpacked.
int Unpack(const Bytes& packed, Bytes* unpacked = nullptr) {
    // A buffer from an earlier call is freed first.
    char* out = new char[16];
    const int n = ZrCompress().DecompressMemory(packed.data(), static_cast<int>(packed.size()), out);
    // A failed call must leave the pointer null; a dangling one would be freed a second time by
    // the delete below. Tests that go through this helper check that rule as well.
    if (n < 0) {
        EXPECT_EQ(out, nullptr);
    } else if (unpacked) {
        // The length comes from the result, not from a terminator, since unpacked data may contain
        // zero bytes.
        unpacked->assign(out, static_cast<std::size_t>(n));
    }
    delete[] out;
    return n;
}

// Sets the packed CRC to match the stream, so that a changed stream reaches
// the unpacker.
void FixPackedCrc(Bytes& packed) {
    // The CRC runs from offset 24 to the end of the buffer, so this fits packed files with a
    // 24-byte header and no trailing bytes. Call it after any resize or stream edit, as a later
    // one would make the CRC stale again.
    Put32(packed, 12, Crc(packed.data() + 24, packed.size() - 24));
}

// The same seed gives the same bytes on each run, so a failure can be repeated.
Bytes RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n, '\0');
    for (auto& c : b) c = static_cast<char>(rng());
    return b;
}

// Repeats the same keys with slowly varying values, which gives the packer long matches. Record 1,
// for example, has layer L1, value 0.137000 and x 13.
Bytes JsonText(int records) {
    Bytes s = "{\"results\":[\n";
    for (int i = 0; i < records; ++i)
        s += "  {\"item\":\"spacing\",\"layer\":\"L" + std::to_string(i % 6) +
             "\",\"value\":" + std::to_string(0.1 + (i * 37 % 100) / 1000.0) +
             ",\"x\":" + std::to_string(i * 13 % 977) + "},\n";
    return s + "]}\n";
}

TEST(ZrCompressTest, RoundTripsWithMatchingHeader) {
    // The samples range from a single byte through text and noise to one long run of zeros.
    const Bytes samples[] = {"1", "123456789", JsonText(2000), RandomBytes(100000, 1), Bytes(300000, '\0')};
    for (const Bytes& data : samples) {
        const Bytes packed = Pack(data);
        // Stops the test here if packing failed, because the header reads below index into the
        // buffer unchecked.
        ASSERT_GE(packed.size(), 24u + 1u);
        EXPECT_EQ(packed.substr(0, 4), "AP32");
        EXPECT_EQ(Get32(packed, 0), kZrPackTag);
        EXPECT_EQ(Get32(packed, 4), 24u);
        EXPECT_EQ(Get32(packed, 8), packed.size() - 24);
        EXPECT_EQ(Get32(packed, 12), Crc(packed.data() + 24, packed.size() - 24));
        EXPECT_EQ(Get32(packed, 16), data.size());
        EXPECT_EQ(Get32(packed, 20), Crc(data.data(), data.size()));
        Bytes unpacked;
        ASSERT_EQ(Unpack(packed, &unpacked), static_cast<int>(data.size()));
        // Compares inside EXPECT_TRUE so that a mismatch prints the size and not hundreds of
        // kilobytes of data.
        EXPECT_TRUE(unpacked == data) << data.size() << " bytes";
    }
    // The check value of the common CRC-32.
    EXPECT_EQ(Get32(Pack("123456789"), 20), 0xCBF43926u);
    // Text packs well.
    EXPECT_LT(Pack(JsonText(2000)).size() * 4, JsonText(2000).size());
}

TEST(ZrCompressTest, PackingNothingFailsAndFreesTheOutput) {
    ZrCompress zc;
    char* out = new char[8];
    EXPECT_EQ(zc.CompressMemory("abc", 0, out), -1);
    EXPECT_EQ(out, nullptr);
    out = new char[8];
    EXPECT_EQ(zc.CompressMemory(nullptr, 3, out), -1);
    EXPECT_EQ(out, nullptr);
    // The pointer is already null from the call before, so this also covers a failure with nothing
    // to free.
    EXPECT_EQ(zc.CompressMemory("abc", -5, out), -1);
    EXPECT_EQ(zc.DecompressMemory(nullptr, 100, out), -1);
    EXPECT_EQ(out, nullptr);
}

TEST(ZrCompressTest, IncompressibleDataStaysWithinTheWorstCase) {
    for (std::size_t n : {1u, 15u, 4096u, 65536u + 7u, 300000u}) {
        const Bytes packed = Pack(RandomBytes(n, static_cast<unsigned>(n)));
        ASSERT_FALSE(packed.empty());
        // The allowance is the header, the data, an eighth of it and 64 bytes: for n = 300000 that
        // is 337588 bytes.
        EXPECT_LE(packed.size(), 24 + n + n / 8 + 64) << n;
    }
}

TEST(ZrCompressTest, RejectsBadHeadersAndDamagedData) {
    const Bytes data = JsonText(300);
    const Bytes good = Pack(data);
    // The unedited file must unpack, otherwise the -1 results below would prove nothing about the
    // edits.
    ASSERT_EQ(Unpack(good), static_cast<int>(data.size()));

    struct Case {
        const char* what;
        Bytes packed;
    };
    std::vector<Case> cases;
    // Each edit works on a fresh copy of the good file, so a case carries one kind of damage and
    // the cases do not depend on their order.
    auto edited = [&](const char* what, auto edit) {
        Bytes b = good;
        edit(b);
        cases.push_back({what, b});
    };
    for (std::size_t n : {0u, 1u, 23u}) cases.push_back({"shorter than the header", good.substr(0, n)});
    edited("one packed byte changed", [](Bytes& b) { b[30] = static_cast<char>(b[30] ^ 0x10); });
    edited("last packed byte changed", [](Bytes& b) { b.back() = static_cast<char>(b.back() ^ 1); });
    edited("wrong tag", [](Bytes& b) { b[3] = '3'; });
    edited("header size 23", [](Bytes& b) { Put32(b, 4, 23); });
    edited("header size 0", [](Bytes& b) { Put32(b, 4, 0); });
    edited("packed size past the buffer", [](Bytes& b) { Put32(b, 8, Get32(b, 8) + 1); });
    // In 32 bits, 24 + 0xFFFFFFF0 wraps round to 8, so a bounds check on a 32-bit sum would accept
    // this size.
    edited("packed size near 4 GiB", [](Bytes& b) { Put32(b, 8, 0xFFFFFFF0u); });
    edited("header size near 4 GiB", [](Bytes& b) { Put32(b, 4, 0xFFFFFFF0u); });
    edited("cut stream", [](Bytes& b) { b.pop_back(); });
    // The stream and its packed CRC still agree here, so the mismatch can show only after the data
    // has been unpacked.
    edited("unpacked CRC mismatch", [](Bytes& b) { Put32(b, 20, Get32(b, 20) ^ 0x80); });
    edited("unpacked size one more", [](Bytes& b) { Put32(b, 16, Get32(b, 16) + 1); });
    edited("unpacked size one less", [](Bytes& b) { Put32(b, 16, Get32(b, 16) - 1); });
    edited("unpacked size 0", [](Bytes& b) { Put32(b, 16, 0); });
    edited("4 GiB unpacked", [](Bytes& b) { Put32(b, 16, 0xFFFFFFFFu); });
    // One more than the largest int, so this size could not be returned as a positive result.
    edited("2 GiB unpacked", [](Bytes& b) { Put32(b, 16, 0x80000000u); });
    // Damaged streams whose packed CRC has been made to match, so that only
    // the unpacker stands between them and the output.
    edited("stream cut, CRC fixed", [](Bytes& b) {
        // The size field and the buffer shrink by the same three bytes, so the header stays
        // consistent and the size check has nothing to object to.
        Put32(b, 8, Get32(b, 8) - 3);
        b.resize(b.size() - 3);
        FixPackedCrc(b);
    });
    edited("stream byte changed, CRC fixed", [](Bytes& b) {
        b[40] = static_cast<char>(b[40] ^ 0x5A);
        FixPackedCrc(b);
    });
    for (const Case& c : cases) EXPECT_EQ(Unpack(c.packed), -1) << c.what;
}

TEST(ZrCompressTest, HugeClaimWithATinyStreamFailsWithoutCrashing) {
    // A valid one-byte stream claiming 256 MiB: the buffer is had, the stream
    // ends after one byte, and the size check fails.
    Bytes packed = Pack("x");
    // The packed CRC covers the stream and not the header, so changing the claimed size needs no
    // CRC fix.
    Put32(packed, 16, 256u << 20);
    EXPECT_EQ(Unpack(packed), -1);
    Put32(packed, 16, 0xFFFFFFFFu);
    EXPECT_EQ(Unpack(packed), -1);
}

TEST(ZrCompressTest, ReadsAnyHeaderSizeFromTwentyFourOn) {
    const Bytes data = JsonText(50);
    Bytes packed = Pack(data);
    // The filler sits between header and stream. Packed size and packed CRC stay right because the
    // stream itself is unchanged; the header size of 28 tells where it now starts.
    packed.insert(24, "PAD!");
    Put32(packed, 4, 28);
    Bytes unpacked;
    EXPECT_EQ(Unpack(packed, &unpacked), static_cast<int>(data.size()));
    EXPECT_TRUE(unpacked == data);
    // Trailing bytes after the stream do not matter.
    EXPECT_EQ(Unpack(packed + "tail"), static_cast<int>(data.size()));
}

// Packed files with changed, cut and extended streams, their packed CRC
// fixed: every result is -1 or the data whose CRC the header names.
TEST(ZrCompressTest, SurvivesMutatedPackedFiles) {
    const Bytes data = JsonText(400);
    const Bytes good = Pack(data);
    std::mt19937 rng(99);
    for (int round = 0; round < 400; ++round) {
        Bytes b = good;
        const std::size_t streamSize = b.size() - 24;
        const int edits = 1 + static_cast<int>(rng() % 3);
        // A random write may hit the same offset twice or store the byte already there, so a round
        // can leave the data intact and a successful result is allowed.
        for (int k = 0; k < edits; ++k) b[24 + rng() % streamSize] = static_cast<char>(rng());
        if (rng() % 3 == 0) {
            // Keeps between 0 and streamSize - 1 stream bytes, so the header survives whole and an
            // empty stream is possible.
            b.resize(24 + rng() % streamSize);
            Put32(b, 8, static_cast<std::uint32_t>(b.size() - 24));
        }
        if (rng() % 4 == 0) Put32(b, 16, rng() % (1u << 20));
        FixPackedCrc(b);
        Bytes unpacked;
        const int n = Unpack(b, &unpacked);
        if (n >= 0) {
            EXPECT_EQ(Crc(unpacked.data(), unpacked.size()), Get32(b, 20));
        }
    }
}

class ZrCompressFileTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // The temporary stream closes at the end of the statement, so the data is in the file before
    // the next call opens it.
    static void Write(const std::string& path, const Bytes& data) { std::ofstream(path, std::ios::binary) << data; }
    static bool Exists(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0;
    }
    // A file that cannot be opened reads as empty.
    static Bytes Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Must stay declared before dir_, which is initialized from it.
    platform::testing::TestTempDir folder_{"zrcompress"};
    std::string dir_ = folder_.Path();
    ZrCompress zc_;
};

TEST_F(ZrCompressFileTest, PacksAndUnpacksFilesWithEitherSlash) {
    const Bytes data = JsonText(1000);
    Write(Path("result.json"), data);
    std::string backslashed = Path("result.pack");
    for (auto& c : backslashed) c = (c == '/') ? '\\' : c;
    ASSERT_EQ(zc_.CompressFile(Path("result.json").c_str(), backslashed.c_str()), 0);
    const Bytes packed = Read(Path("result.pack"));
    // File and memory packing must give identical bytes, so nothing such as a file name or time
    // may enter the packed file.
    EXPECT_EQ(packed, Pack(data));

    char* out = new char[4];
    ASSERT_EQ(zc_.DecompressFileToMemory(Path("result.pack").c_str(), out), static_cast<int>(data.size()));
    EXPECT_EQ(Bytes(out, data.size()), data);
    delete[] out;

    ASSERT_EQ(zc_.DecompressFile(backslashed.c_str(), Path("back.json").c_str()), 0);
    EXPECT_EQ(Read(Path("back.json")), data);
    // The target is replaced.
    Write(Path("old.json"), Bytes(5 * data.size(), 'z'));
    // The old content is five times as long as the new, so a target that was overwritten without
    // being truncated would show a leftover tail.
    ASSERT_EQ(zc_.DecompressFile(Path("result.pack").c_str(), Path("old.json").c_str()), 0);
    EXPECT_EQ(Read(Path("old.json")), data);
}

TEST_F(ZrCompressFileTest, FailuresWriteNoTarget) {
    Write(Path("empty.json"), "");
    EXPECT_EQ(zc_.CompressFile(Path("empty.json").c_str(), Path("empty.pack").c_str()), -1);
    EXPECT_FALSE(Exists(Path("empty.pack")));
    EXPECT_EQ(zc_.CompressFile(Path("missing.json").c_str(), Path("missing.pack").c_str()), -1);
    EXPECT_FALSE(Exists(Path("missing.pack")));
    EXPECT_EQ(zc_.CompressFile(dir_.c_str(), Path("dir.pack").c_str()), -1);
    EXPECT_EQ(zc_.CompressFile(nullptr, Path("null.pack").c_str()), -1);

    Write(Path("a.json"), "{\"a\":1}");
    EXPECT_EQ(zc_.CompressFile(Path("a.json").c_str(), Path("no/such/folder/a.pack").c_str()), -1);

    Bytes damaged = Pack(JsonText(20));
    damaged[damaged.size() / 2] ^= 1;
    Write(Path("damaged.pack"), damaged);
    EXPECT_EQ(zc_.DecompressFile(Path("damaged.pack").c_str(), Path("damaged.json").c_str()), -1);
    EXPECT_FALSE(Exists(Path("damaged.json")));
    EXPECT_EQ(zc_.DecompressFile(Path("missing.pack").c_str(), Path("missing.json").c_str()), -1);
    EXPECT_FALSE(Exists(Path("missing.json")));

    char* out = new char[4];
    EXPECT_EQ(zc_.DecompressFileToMemory(Path("damaged.pack").c_str(), out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(zc_.DecompressFileToMemory(Path("missing.pack").c_str(), out), -1);
    EXPECT_EQ(zc_.DecompressFileToMemory(dir_.c_str(), out), -1);
    EXPECT_EQ(out, nullptr);

    // The packed file is valid, so the failure can come only from the target folder that does not
    // exist.
    Write(Path("good.pack"), Pack("{}"));
    EXPECT_EQ(zc_.DecompressFile(Path("good.pack").c_str(), Path("no/such/folder/x.json").c_str()), -1);
}

// Contents over 2 GiB go through the file operations, whose sizes are
// 64-bit; the in-memory ones, whose result is an int, refuse them. The run
// needs about 2.2 GB of disk and 5 GB of memory, so it is made only when
// PELLORA_LARGE_FILE_TESTS is set.
TEST_F(ZrCompressFileTest, FilesOverTwoGibibytesPackAndUnpack) {
    if (!std::getenv("PELLORA_LARGE_FILE_TESTS")) GTEST_SKIP() << "set PELLORA_LARGE_FILE_TESTS to run";
    // This is 2147487744 bytes, 4097 more than the largest int.
    const std::uint64_t size = (std::uint64_t{1} << 31) + 4096;
    {
        // A sparse file of zeros with a mark at its end.
        std::FILE* f = std::fopen(Path("large.bin").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Seeking to the last position and writing one byte sets the exact length; the skipped
        // range reads back as zeros.
        ASSERT_EQ(fseeko(f, static_cast<off_t>(size - 1), SEEK_SET), 0);
        ASSERT_EQ(std::fputc('!', f), '!');
        ASSERT_EQ(std::fclose(f), 0);
    }
    ASSERT_EQ(zc_.CompressFile(Path("large.bin").c_str(), Path("large.pack").c_str()), 0);
    std::remove(Path("large.bin").c_str());
    char* out = nullptr;
    EXPECT_EQ(zc_.DecompressFileToMemory(Path("large.pack").c_str(), out), -1);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(zc_.DecompressFile(Path("large.pack").c_str(), Path("large.back").c_str()), 0);
    struct stat st {};
    ASSERT_EQ(stat(Path("large.back").c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), size);
    std::FILE* back = std::fopen(Path("large.back").c_str(), "rb");
    ASSERT_NE(back, nullptr);
    // Reading the last two bytes, a zero and then the mark, checks that the end landed at the
    // right offset without loading the whole file.
    ASSERT_EQ(fseeko(back, static_cast<off_t>(size - 2), SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(back), 0);
    EXPECT_EQ(std::fgetc(back), '!');
    std::fclose(back);
    std::remove(Path("large.back").c_str());
    std::remove(Path("large.pack").c_str());
}

}  // namespace
