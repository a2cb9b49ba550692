/*
 * Checks archive unpacking end to end: each test builds its archives in a temporary folder with
 * the testsupport writers, runs Extract on them and compares both the returned code and what is
 * then on disk. Archive content is given as ArchiveItem rows of name, text and link target; a name
 * ending in a slash is a folder, and a non-empty third field makes a link. The target folder must
 * exist before the call. Setup steps use ASSERT, because the checks after them mean nothing
 * without the archive.
 */
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/testsupport/TestArchives.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace platform;
using platform::testsupport::ArchiveItem;
using platform::testsupport::ArchiveKind;

namespace {

// Nested folders, a file two levels down and one at the root, so that a format which flattens or
// drops paths shows up. The tests that use it compare these texts exactly, and FailureCodes also
// relies on top.gtl being longer than its byte limits.
const std::vector<ArchiveItem> kBundle = {
    {"set/", "", ""},
    {"set/top.gtl", "G04 top*\nM02*\n", ""},
    {"set/drill/", "", ""},
    {"set/drill/board.drl", "M48\nT1C0.3\n%\nT1\nX1Y1\nM30\n", ""},
    {"readme.txt", "hello", ""},
};

}  // namespace

// Every bundle format unpacks with its folder structure.
TEST(ArchiveExtract, UnpacksEveryFormatWithFolders) {
    // When rar is true the archive comes from WriteStoredRar5 and kind is not used, so the Zip in
    // the a.rar row has no effect.
    struct Case {
        const char* name;
        ArchiveKind kind;
        bool rar;
        unsigned formats;
    };
    // The tgz row passes kFormatTar, since the formats argument decides which archive types a call
    // accepts; a type outside it fails with kArchiveCannotRead, as FailureCodes shows.
    const Case cases[] = {
        {"a.zip", ArchiveKind::Zip, false, kFormatBundles},
        {"a.7z", ArchiveKind::SevenZip, false, kFormatBundles},
        {"a.iso", ArchiveKind::Iso, false, kFormatBundles},
        {"a.rar", ArchiveKind::Zip, true, kFormatBundles},
        {"a.tgz", ArchiveKind::TarGz, false, kFormatTar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so files left by one format cannot satisfy the checks of the
        // next.
        TempDir dir;
        const std::string archive = dir.Path(c.name);
        ASSERT_TRUE(c.rar ? testsupport::WriteStoredRar5(archive, kBundle)
                          : testsupport::WriteArchive(archive, c.kind, kBundle));
        // Extract does not create its target: a missing one gives kArchiveCannotWrite.
        fs::create_directory(dir.Path("out"));
        std::string reason;
        ASSERT_EQ(Extract(archive, dir.Path("out"), kExtractDeadline, &reason, c.formats), kArchiveOk) << reason;
        EXPECT_EQ(ReadAll(dir.Path("out/set/top.gtl")), "G04 top*\nM02*\n");
        EXPECT_EQ(ReadAll(dir.Path("out/set/drill/board.drl")), "M48\nT1C0.3\n%\nT1\nX1Y1\nM30\n");
        EXPECT_EQ(ReadAll(dir.Path("out/readme.txt")), "hello");
    }
}

// An archive whose last entry is a zip is still read as what it is, not as
// that inner zip.
TEST(ArchiveExtract, TrailingZipEntryDoesNotHideTheArchive) {
    TempDir dir;
    const std::string inner = dir.Path("inner.zip");
    ASSERT_TRUE(testsupport::WriteArchive(inner, ArchiveKind::Zip, {{"inner.txt", "inside", ""}}));
    // The inner zip has to stay the last item. Zip readers look for the directory record at the
    // end of a file, so an inner zip near the tail of the outer archive could be taken for the
    // archive itself.
    const std::vector<testsupport::ArchiveItem> items = {{"set/", "", ""},
                                                         {"set/top.gtl", "G04 top*\nM02*\n", ""},
                                                         {"set/inner.zip", ReadAll(inner), ""}};
    for (const bool rar : {true, false}) {
        SCOPED_TRACE(rar ? "rar" : "7z");
        const std::string archive = dir.Path(rar ? "outer.rar" : "outer.7z");
        ASSERT_TRUE(rar ? testsupport::WriteStoredRar5(archive, items)
                        : testsupport::WriteArchive(archive, ArchiveKind::SevenZip, items));
        // Both rounds share one temporary folder, so each gets its own output folder.
        const std::string out = dir.Path(rar ? "out-rar" : "out-7z");
        fs::create_directory(out);
        std::string reason;
        ASSERT_EQ(Extract(archive, out, kExtractDeadline, &reason), kArchiveOk) << reason;
        EXPECT_EQ(ReadAll(out + "/set/top.gtl"), "G04 top*\nM02*\n");
        EXPECT_EQ(ReadAll(out + "/set/inner.zip"), ReadAll(inner));
        // inner.txt at the top of the output would mean that the inner zip had been unpacked in
        // place of the outer archive.
        EXPECT_FALSE(fs::exists(out + "/inner.txt"));
    }
}

TEST(ArchiveExtract, OverwritesExistingFiles) {
    TempDir dir;
    ASSERT_TRUE(testsupport::WriteArchive(dir.Path("a.zip"), ArchiveKind::Zip, {{"x.txt", "new", ""}}));
    fs::create_directory(dir.Path("out"));
    // The old text is longer than the new one on purpose: overwriting without truncating would
    // leave "new and longer".
    WriteAll(dir.Path("out/x.txt"), "old and longer");
    ASSERT_EQ(Extract(dir.Path("a.zip"), dir.Path("out")), kArchiveOk);
    EXPECT_EQ(ReadAll(dir.Path("out/x.txt")), "new");
}

// Hostile names and links never write outside the target folder.
TEST(ArchiveExtract, RefusesEntriesLeadingOut) {
    struct Case {
        const char* what;
        std::vector<ArchiveItem> items;
    };
    // Where an absolute name would land: a folder of the test's own.
    const TempDir outside;
    // The name is absolute, so it ignores the target folder. The TempDir it points into is
    // declared outside the loops and lives until every row has run.
    const std::string abs = outside.Path("escaped");
    // Seen from work/out, the relative rows aim at work/escaped: "a/../../escaped" goes down one
    // folder and up two, and the link a/l starts in work/out/a, so its "../.." is work. The
    // backslash row must be refused although a backslash is an ordinary name character on Linux.
    // The "absolute link" row writes no file, so only its code and reason tell.
    const Case cases[] = {
        {"dot-dot", {{"../escaped", "owned", ""}}},
        {"nested dot-dot", {{"a/../../escaped", "owned", ""}}},
        {"backslash dot-dot", {{"..\\escaped", "owned", ""}}},
        {"absolute", {{abs, "owned", ""}}},
        {"outward link", {{"l", "", "../"}, {"l/escaped", "owned", ""}}},
        {"absolute link", {{"l", "", "/tmp"}}},
        {"write through link", {{"a/", "", ""}, {"a/l", "", "../.."}, {"a/l/escaped", "owned", ""}}},
    };
    for (const Case& c : cases) {
        for (ArchiveKind kind : {ArchiveKind::Zip, ArchiveKind::TarGz}) {
            SCOPED_TRACE(std::string(c.what) + (kind == ArchiveKind::Zip ? " zip" : " tgz"));
            TempDir dir;
            // Both kinds use the same file name, so the extension gives no hint of the format.
            const std::string archive = dir.Path("a.arc");
            ASSERT_TRUE(testsupport::WriteArchive(archive, kind, c.items));
            // Two levels deep, so that a step up or two from the target still lands inside this
            // test's own folder, where the checks below can see it.
            fs::create_directories(dir.Path("work/out"));
            std::string reason;
            EXPECT_EQ(Extract(archive, dir.Path("work/out"), kExtractDeadline, &reason, kFormatZip | kFormatTar),
                      kArchiveUnsafeEntry);
            EXPECT_FALSE(reason.empty());
            EXPECT_FALSE(fs::exists(dir.Path("work/escaped")));
            EXPECT_FALSE(fs::exists(dir.Path("escaped")));
            EXPECT_FALSE(fs::exists(abs));
            std::error_code ec;
            // Removes a file that a failed row may have left, so the following rows are judged on
            // their own. The error code overload keeps a failed removal from throwing.
            fs::remove(abs, ec);
        }
    }
}

// Every link of the ladder passes the name check alone ("x1 -> x0/.." reads
// as "."), but on disk x0 is the target folder itself, so each further rung
// climbs one folder up until "x40/etc/passwd" is the system's file. No link
// may stay behind, in either archive kind.
TEST(ArchiveExtract, LinkLadderLeavesNoLinkLeadingOut) {
    // x0 points at the target folder itself. On disk x1, which is "x0/..", is then the parent of
    // the target, and x2, which is "x1/..", the folder above that.
    std::vector<ArchiveItem> ladder = {{"x0", "", "."}};
    for (int i = 1; i <= 40; ++i)
        ladder.push_back({"x" + std::to_string(i), "", "x" + std::to_string(i - 1) + "/.."});
    ladder.push_back({"passwd", "", "x40/etc/passwd"});
    // An ordinary file after all the links: it must still be unpacked although the call as a whole
    // reports an unsafe entry.
    ladder.push_back({"kept.txt", "text", ""});
    for (ArchiveKind kind : {ArchiveKind::Zip, ArchiveKind::TarGz}) {
        SCOPED_TRACE(kind == ArchiveKind::Zip ? "zip" : "tgz");
        TempDir dir;
        ASSERT_TRUE(testsupport::WriteArchive(dir.Path("a.arc"), kind, ladder));
        fs::create_directories(dir.Path("work/out"));
        std::string reason;
        EXPECT_EQ(Extract(dir.Path("a.arc"), dir.Path("work/out"), kExtractDeadline, &reason, kFormatZip | kFormatTar),
                  kArchiveUnsafeEntry);
        EXPECT_NE(reason.find("link"), std::string::npos) << reason;
        // The root is made canonical because the comparison below is by text: if the temporary
        // folder were itself reached through a link, the resolved paths would not start with its
        // plain name.
        const fs::path root = fs::canonical(dir.Path("work/out"));
        // The iterator lists links to folders but does not walk into them by default, so a link
        // left behind is reported without leaving the tree.
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            EXPECT_FALSE(e.is_symlink()) << e.path();
            // The weak form accepts a path whose last parts do not exist, so a dangling link gives
            // a failed check, not an exception.
            const fs::path real = fs::weakly_canonical(e.path());
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            EXPECT_EQ(real.string().rfind(root.string(), 0), 0u) << e.path();
        }
        EXPECT_EQ(ReadAll(dir.Path("work/out/kept.txt")), "text");
    }
}

// A bomb: a few hundred kilobytes of deflated zeros that would unpack to
// many megabytes stop at the ratio limit, well before the size limit, and
// an archive that unpacks at a normal ratio passes the same limit.
TEST(ArchiveExtract, BombStopsAtTheRatioLimit) {
    TempDir dir;
    // 48 MiB of one repeated character. The next check keeps the packed file under 1 MiB, so the
    // ratio is above 48 to 1.
    ASSERT_TRUE(testsupport::WriteArchive(dir.Path("bomb.zip"), ArchiveKind::Zip,
                                          {{"zeros.gtl", std::string(std::size_t(48) << 20, '0'), ""}}));
    ASSERT_LT(fs::file_size(dir.Path("bomb.zip")), std::uintmax_t(1) << 20);
    // The coordinates vary so that the text packs at an ordinary ratio; i = 1 gives
    // "X7919Y4729D01*". From i = 41011 the second product exceeds 32 bits and wraps, which is
    // defined for unsigned and only changes the digits.
    std::string text;
    for (unsigned i = 0; text.size() < (std::size_t(2) << 20); ++i)
        text += "X" + std::to_string(i * 7919u % 100000u) + "Y" + std::to_string(i * 104729u % 100000u) + "D01*\n";
    ASSERT_TRUE(testsupport::WriteArchive(dir.Path("plain.zip"), ArchiveKind::Zip, {{"top.gtl", text, ""}}));
    ArchiveLimits limits;
    // Both entries unpack to more than this 1 MiB, the plain one to at least 2 MiB, so the plain
    // archive does not pass merely by being small.
    limits.ratioFloorBytes = 1 << 20;
    struct Case {
        const char* archive;
        int code;
    };
    for (const Case& c : {Case{"bomb.zip", kArchiveTooLarge}, Case{"plain.zip", kArchiveOk}}) {
        SCOPED_TRACE(c.archive);
        const std::string out = dir.Path(std::string("out-") + c.archive);
        fs::create_directory(out);
        std::string reason;
        EXPECT_EQ(Extract(dir.Path(c.archive), out, kExtractDeadline, &reason, kFormatBundles, limits), c.code)
            << reason;
        if (c.code == kArchiveTooLarge) {
            EXPECT_NE(reason.find("times its packed size"), std::string::npos) << reason;
            // The writer may leave the entry at its declared size, but
            // sparse: the bytes really written stay far below it.
            struct stat st {};
            // st_blocks counts units of 512 bytes really allocated, while the file size would also
            // count holes. The bound is 16 MiB, a third of the 48 MiB declared.
            ASSERT_EQ(::stat((out + "/zeros.gtl").c_str(), &st), 0);
            EXPECT_LT(std::uintmax_t(st.st_blocks) * 512, std::uintmax_t(16) << 20);
        }
    }
}

TEST(ArchiveExtract, AcceptsLinkInsideTheFolder) {
    TempDir dir;
    // The link target is relative to the folder of the link, so "f.txt" means a/f.txt and stays
    // inside.
    ASSERT_TRUE(testsupport::WriteArchive(dir.Path("a.zip"), ArchiveKind::Zip,
                                          {{"a/", "", ""}, {"a/f.txt", "x", ""}, {"a/l", "", "f.txt"}}));
    fs::create_directory(dir.Path("out"));
    ASSERT_EQ(Extract(dir.Path("a.zip"), dir.Path("out")), kArchiveOk);
    // is_symlink looks at the entry without following it, so a copy of f.txt in its place would
    // fail.
    EXPECT_TRUE(fs::is_symlink(dir.Path("out/a/l")));
}

// Zips made on Chinese Windows carry GBK names without the UTF-8 flag.
TEST(ArchiveExtract, ReadsCodePage936Names) {
    TempDir dir;
    const std::string gbk = "\xD7\xEA\xBF\xD7.drl";  // "钻孔.drl" in code page 936
    ASSERT_TRUE(testsupport::WriteRawZip(dir.Path("a.zip"), {{gbk, "M48\n", ""}}));
    fs::create_directory(dir.Path("out"));
    std::string reason;
    ASSERT_EQ(Extract(dir.Path("a.zip"), dir.Path("out"), kExtractDeadline, &reason), kArchiveOk) << reason;
    // The name on disk is UTF-8: the two characters take four bytes in the archive and six here.
    EXPECT_EQ(ReadAll(dir.Path("out/\xE9\x92\xBB\xE5\xAD\x94.drl")), "M48\n");
}

TEST(ArchiveExtract, FailureCodes) {
    TempDir dir;
    WriteAll(dir.Path("junk.zip"), "this is not an archive at all");
    // The last argument makes the entry encrypted, which the "encrypted" row expects to be
    // reported with a code of its own.
    ASSERT_TRUE(testsupport::WriteRawZip(dir.Path("secret.zip"), {{"a.txt", "xxxxxxxxxxxx", ""}}, true));
    ASSERT_TRUE(testsupport::WriteArchive(dir.Path("good.zip"), ArchiveKind::Zip, kBundle));
    ASSERT_TRUE(testsupport::WriteArchive(dir.Path("many.zip"), ArchiveKind::Zip,
                                          {{"a", "1", ""}, {"b", "2", ""}, {"c", "3", ""}}));
    fs::create_directory(dir.Path("out"));
    ArchiveLimits twoEntries;
    twoEntries.maxEntries = 2;
    ArchiveLimits fewBytes;
    // top.gtl alone holds 14 bytes, so good.zip passes this total at its first file.
    fewBytes.maxTotalBytes = 10;
    ArchiveLimits smallEntries;
    smallEntries.maxEntryBytes = 1;  // each entry of many.zip holds one byte
    struct Case {
        const char* what;
        std::string archive, target;
        std::chrono::milliseconds deadline;
        unsigned formats;
        ArchiveLimits limits;
        int code;
    };
    // Each row changes one thing from a call that would succeed, so the code can be traced to that
    // cause. Empty braces mean the default limits. The last row shows that the entry bound is
    // inclusive: one-byte entries pass a limit of one byte.
    const Case cases[] = {
        {"garbage", dir.Path("junk.zip"), dir.Path("out"), kExtractDeadline, kFormatBundles, {}, kArchiveCannotRead},
        {"missing", dir.Path("none.zip"), dir.Path("out"), kExtractDeadline, kFormatBundles, {}, kArchiveCannotRead},
        {"encrypted", dir.Path("secret.zip"), dir.Path("out"), kExtractDeadline, kFormatBundles, {}, kArchiveEncrypted},
        {"no target", dir.Path("good.zip"), dir.Path("nowhere"), kExtractDeadline, kFormatBundles, {}, kArchiveCannotWrite},
        {"format not accepted", dir.Path("good.zip"), dir.Path("out"), kExtractDeadline, kFormatTar, {}, kArchiveCannotRead},
        {"deadline passed", dir.Path("good.zip"), dir.Path("out"), std::chrono::milliseconds(0), kFormatBundles, {}, kArchiveTimeout},
        {"too many entries", dir.Path("many.zip"), dir.Path("out"), kExtractDeadline, kFormatBundles, twoEntries, kArchiveTooLarge},
        {"too many bytes", dir.Path("good.zip"), dir.Path("out"), kExtractDeadline, kFormatBundles, fewBytes, kArchiveTooLarge},
        {"an entry too large", dir.Path("good.zip"), dir.Path("out"), kExtractDeadline, kFormatBundles, smallEntries, kArchiveTooLarge},
        {"entries within the entry bound", dir.Path("many.zip"), dir.Path("out"), kExtractDeadline, kFormatBundles, smallEntries, kArchiveOk},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(Extract(c.archive, c.target, c.deadline, &reason, c.formats, c.limits), c.code) << c.what;
        // Every failure must also explain itself in the reason; the row that succeeds is exempt.
        if (c.code != kArchiveOk) EXPECT_FALSE(reason.empty()) << c.what;
    }
    // a.txt is found only in secret.zip, so this shows that the encrypted entry left no file
    // behind. The rows share one output folder, and many.zip leaves a, b and c there.
    EXPECT_FALSE(fs::exists(dir.Path("out/a.txt")));
}
