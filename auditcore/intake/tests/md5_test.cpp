/*
 * Checks MD5 digests of text, raw bytes, streams and files against known values and against the
 * md5sum program of the system. Repeatable input bytes are written to a temporary folder, md5sum
 * is run on the file in a child process, and its answer is compared with what the class gives for
 * the same bytes by each way of feeding it. Tests that need md5sum, a data file or a certain
 * locale are skipped when it is not there.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "auditcore/intake/MD5.h"
#include "auditcore/testsupport/TestLocale.h"
#include "platform/testsupport/TestTempDir.h"

// POSIX leaves this declaration to the program. It is passed on to posix_spawn so that the child
// gets the same environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The factor 131 is odd, so 256 consecutive bytes take each value once, zero and those above 0x7F
// included. The sequence begins 7, 138, 13, the last from 269 & 0xFF.
std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return s;
}

// Binary mode keeps line ends as they are. The stream is closed on return, so the data is in the
// file before another process reads it.
void WriteFile(const fs::path& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// The digest that coreutils' md5sum prints for the file, or "" when it cannot
// be run.
std::string Md5sum(const fs::path& file, const fs::path& scratch) {
    const std::string outPath = (scratch / "md5sum.out").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 of the child is its standard output. Truncating the file keeps a digest from an
    // earlier call from being read again.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = "/usr/bin/md5sum";
    std::string arg = file.string();
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. On failure there is no child, so waiting for
    // one has to be left out.
    if (rc != 0) return std::string();
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit code means something only after a normal exit, so WIFEXITED is tested first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::string();
    std::ifstream in(outPath);
    // md5sum prints the digest, blanks and the file name. Extraction into a string stops at the
    // first blank and so takes the digest alone.
    std::string digest;
    in >> digest;
    return digest;
}

TEST(MD5Test, ReferenceVectors) {
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // One object serves all the ToMD5 calls, so each call has to start afresh and not add to the
    // text before it.
    MD5 md5;
    for (const Case& c : cases) {
        EXPECT_EQ(md5.ToMD5(c.text), c.digest) << c.text;
        EXPECT_EQ(MD5(std::string(c.text)).toString(), c.digest) << c.text;
    }
}

TEST(MD5Test, StringKeepsZeroBytes) {
    // The length is given explicitly, because a string built from the bare literal would end at
    // its zero byte and equal "a".
    const std::string withZero("a\0b", 3);
    MD5 md5;
    EXPECT_NE(md5.ToMD5(withZero), md5.ToMD5("a"));
    EXPECT_EQ(MD5(withZero.data(), withZero.size()).toString(), md5.ToMD5(withZero));
}

// Padding boundaries and a large input, fed at once and in uneven pieces,
// against md5sum over the same bytes.
TEST(MD5Test, LengthsAroundTheBlockAgainstMd5sum) {
    const platform::testing::TestTempDir dir("pellora-md5");
    // Padding adds one byte and an 8-byte length to 64-byte blocks: 55 + 1 + 8 = 64 still fits one
    // block, while 56 needs a second. The other lengths sit around one and two full blocks, and
    // the last is 1 MiB.
    for (std::size_t n : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 127u, 128u, 1u << 20}) {
        const std::string data = Bytes(n);
        const fs::path file = dir.path() / ("in" + std::to_string(n));
        WriteFile(file, data);
        const std::string expected = Md5sum(file, dir.path());
        if (expected.empty()) GTEST_SKIP() << "md5sum could not be run";

        MD5 whole(data.data(), data.size());
        EXPECT_EQ(whole.toString(), expected) << n;

        MD5 pieces;
        std::size_t at = 0, step = 1;
        while (at < n) {
            const std::size_t len = std::min(step, n - at);
            pieces.update(data.data() + at, len);
            at += len;
            // Pieces grow as 1, 4, 13, 40, 121, so they end at 1, 5, 18, 58 and 179 and cross
            // block borders at uneven places. The last piece is cut to what is left.
            step = step * 3 + 1;
        }
        EXPECT_EQ(pieces.toString(), expected) << n;

        MD5 files;
        EXPECT_EQ(files.FileToMD5(file.string()), expected) << n;
    }
}

// A digest may be taken at any time: it always covers every byte fed since
// the last reset, also when feeding goes on after a digest.
TEST(MD5Test, DigestMidwayThenMoreInput) {
    MD5 md5;
    md5.update(std::string("abc"));
    EXPECT_EQ(md5.toString(), "900150983cd24fb0d6963f7d28e17f72");
    // Asking twice gives the same answer, so finishing a digest must work without changing the
    // running state that the next update continues from.
    EXPECT_EQ(md5.toString(), "900150983cd24fb0d6963f7d28e17f72");
    md5.update(std::string("defghijklmnopqrstuvwxyz"));
    EXPECT_EQ(md5.toString(), "c3fcd3d76192e4007dfb496cca67e13b");
    // The raw form holds 16 bytes. The first and the last match the ends of the hex text, c3 and
    // 3b.
    const std::uint8_t* raw = md5.digest();
    EXPECT_EQ(raw[0], 0xc3);
    EXPECT_EQ(raw[15], 0x3b);
    md5.reset();
    EXPECT_EQ(md5.toString(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(MD5Test, FilePaths) {
    const platform::testing::TestTempDir dir("pellora-md5");
    MD5 md5;
    // An empty path gives an empty string, but a file that cannot be opened gives the digest of no
    // bytes. A caller cannot tell a missing file from an empty one by the result.
    EXPECT_EQ(md5.FileToMD5(""), "");
    EXPECT_EQ(md5.FileToMD5((dir.path() / "missing.bin").string()), "d41d8cd98f00b204e9800998ecf8427e");

    // A name in Chinese characters, as UTF-8 bytes.
    const fs::path named = dir.path() / u8"\u9876\u5c42\u7ebf\u8def.gtl";
    WriteFile(named, "abc");
    EXPECT_EQ(md5.FileToMD5(named.string()), "900150983cd24fb0d6963f7d28e17f72");

    // A stream already failed is fed as nothing.
    std::ifstream failed((dir.path() / "missing.bin").string(), std::ios::binary);
    MD5 fromFailed(failed);
    EXPECT_EQ(fromFailed.toString(), "d41d8cd98f00b204e9800998ecf8427e");

    std::ifstream good(named.string(), std::ios::binary);
    // The constructor reads the stream to its end and closes it, so the caller cannot go on
    // reading from it.
    MD5 fromStream(good);
    EXPECT_FALSE(good.is_open());
    EXPECT_EQ(fromStream.toString(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Test, RealGerberAgainstMd5sum) {
    const fs::path file = fs::path(PELLORA_TESTDATA_DIR) / "gerbv/example/protel-pnp/SE_SG_IF_V2.GTL";
    if (!fs::exists(file)) GTEST_SKIP() << "test data not present: " << file;
    const platform::testing::TestTempDir dir("pellora-md5");
    const std::string expected = Md5sum(file, dir.path());
    if (expected.empty()) GTEST_SKIP() << "md5sum could not be run";
    MD5 md5;
    EXPECT_EQ(md5.FileToMD5(file.string()), expected);
}

// Neither a comma-decimal nor a Turkish locale changes a digest, and the
// digest leaves the process locale alone.
TEST(MD5Test, SameUnderOtherLocales) {
    const platform::testing::TestTempDir dir("pellora-md5");
    const fs::path named = dir.path() / u8"\u8def\u5f84.bin";
    WriteFile(named, Bytes(1000));
    MD5 md5;
    // Both expected values are taken before any locale is switched.
    const std::string expected = md5.FileToMD5(named.string());
    const std::string text = md5.ToMD5("Iiİı 0.254");

    // The helper runs the callback once for each locale it could set and returns how many there
    // were; with 0 nothing was checked. The text holds dotted and dotless i, whose case mapping
    // differs in Turkish, and a decimal point.
    const int tried = ForEachTestLocale(PELLORA_TEST_LOCALE_DIR, [&](const char* name) {
        EXPECT_EQ(md5.FileToMD5(named.string()), expected) << name;
        EXPECT_EQ(md5.ToMD5("Iiİı 0.254"), text) << name;
        // With a null second argument setlocale only reports the current locale, so this shows
        // that hashing did not switch it.
        EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), name);
    });
    if (tried == 0) GTEST_SKIP() << "neither de_DE.UTF-8 nor tr_TR.UTF-8 is available";
}

}  // namespace
