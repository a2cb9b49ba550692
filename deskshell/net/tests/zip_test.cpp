/*
 * Packs and unpacks archives in a temporary folder and checks entry names, contents, failures and
 * what is left on disk. Each test builds its input files, calls the zip tool with wide paths and
 * then looks at the archive or the unpacked tree. Archives that the tool would not write itself
 * come from the zip command or a short Python script, and those tests are skipped where the
 * program is missing. A recurring check is that neither a result nor a ".partial" file remains
 * after a failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "deskshell/net/ServiceText.h"
#include "deskshell/net/ZrZipUtil.h"
#include "deskshell/net/tests/files_test_support.h"

namespace fs = std::filesystem;

namespace {

class ZipToolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The Qt path is turned into UTF-8 and read back as UTF-8, so the result does not depend on
    // the locale.
    fs::path Root() const { return fs::u8path(m_dir.path().toStdString()); }
    // The zip tool takes wide strings, so each path goes through its UTF-8 form into one.
    static std::wstring Wide(const fs::path& path) { return AnsiToWide(path.u8string()); }
    // Takes the list by value, so the caller's own order is not disturbed.
    static std::vector<std::string> Sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir m_dir;
    ZrZipUtil m_zip;
};

}  // namespace

TEST_F(ZipToolTest, ZipFileStoresTheFileNameWhicheverSeparatorThePathUses) {
    WriteBytes(Root() / "src" / "board.pcb", "PCB 4.0 Binary File and more");
    const std::string slashed = (Root() / "src" / "board.pcb").u8string();
    std::string backslashed = slashed;
    // Turns every separator of the absolute path around, not just the last one. The file can then
    // be opened only if ZipFile converts the path itself.
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    for (const std::string& source : {slashed, backslashed}) {
        SCOPED_TRACE(source);
        // Both rounds use the same archive name, so the second also shows that an existing archive
        // is replaced and not extended.
        const fs::path archive = Root() / "out.zip";
        ASSERT_TRUE(m_zip.ZipFile(AnsiToWide(source), Wide(archive), ""));
        EXPECT_EQ(ArchiveNames(archive), std::vector<std::string>{"board.pcb"});
        EXPECT_FALSE(fs::exists(Root() / "out.zip.partial"));
        if (HasProgram("/usr/bin/zipinfo")) {
            // The option -1 prints bare names, one per line, which allows an exact comparison.
            const CommandResult listed = RunCommand("/usr/bin/zipinfo -1 " + ShellQuoted(archive.string()));
            EXPECT_EQ(listed.status, 0);
            EXPECT_EQ(listed.output, "board.pcb\n");
        }
    }
}

TEST_F(ZipToolTest, ZipFolderStoresFolderEntriesAndBackslashNamesThatUnzipAccepts) {
    WriteBytes(Root() / "job" / "a.gbr", "G04 top*\nM02*\n");
    WriteBytes(Root() / "job" / "drill" / "d.drl", "M48\nM30\n");
    const fs::path archive = Root() / "job.zip";
    ASSERT_TRUE(m_zip.ZipFolder(Wide(Root() / "job"), Wide(archive), ""));
    // A folder has an entry of its own without a final separator, and names below it are joined
    // with a backslash. Names are relative to the packed folder, so "job" does not appear.
    EXPECT_EQ(ArchiveNames(archive), (std::vector<std::string>{"a.gbr", "drill", "drill\\d.drl"}));
    if (!HasProgram("/usr/bin/unzip")) GTEST_SKIP() << "unzip is not installed";
    // The option -t reads and checks each entry without writing files.
    const CommandResult tested = RunCommand("/usr/bin/unzip -t " + ShellQuoted(archive.string()));
    EXPECT_EQ(tested.status, 0) << tested.output;
    EXPECT_NE(tested.output.find("No errors detected"), std::string::npos) << tested.output;

    // Unpacked again, the tree comes back with "/" between its folders.
    ASSERT_TRUE(m_zip.UnzipToFolder(Wide(archive), Wide(Root() / "back"), ""));
    EXPECT_EQ(ReadBytes(Root() / "back" / "a.gbr"), "G04 top*\nM02*\n");
    EXPECT_EQ(ReadBytes(Root() / "back" / "drill" / "d.drl"), "M48\nM30\n");
}

TEST_F(ZipToolTest, FolderOrderFollowsTheFolderListingAndLinksAreNotStored) {
    WriteBytes(Root() / "tree" / "b.txt", "b");
    WriteBytes(Root() / "tree" / "A.txt", "a");
    WriteBytes(Root() / "tree" / "c" / "x.txt", "x");
    // One link leads to a folder and one to a file. If the walk followed the first, it would pull
    // a system folder into the archive.
    fs::create_symlink("/etc", Root() / "tree" / "etc-link");
    fs::create_symlink(Root() / "tree" / "b.txt", Root() / "tree" / "file-link");
    const fs::path archive = Root() / "tree.zip";
    ASSERT_TRUE(m_zip.ZipFolder(Wide(Root() / "tree"), Wide(archive), ""));
    // The file written second comes first, so the order is not that of creation. The folder
    // follows the files, directly before its content.
    EXPECT_EQ(ArchiveNames(archive), (std::vector<std::string>{"A.txt", "b.txt", "c", "c\\x.txt"}));
}

TEST_F(ZipToolTest, AnEmptyFolderGivesAnEmptyArchive) {
    fs::create_directories(Root() / "empty");
    const fs::path archive = Root() / "empty.zip";
    ASSERT_TRUE(m_zip.ZipFolder(Wide(Root() / "empty"), Wide(archive), ""));
    ASSERT_TRUE(fs::exists(archive));
    // Packing an empty folder counts as success: the archive file exists but has no entries.
    EXPECT_TRUE(ArchiveNames(archive).empty());
    // An empty archive unpacks to nothing, successfully.
    EXPECT_TRUE(m_zip.UnzipToFolder(Wide(archive), Wide(Root() / "none"), ""));
}

TEST_F(ZipToolTest, FailuresLeaveNoArchiveBehind) {
    WriteBytes(Root() / "board.pcb", "x");
    EXPECT_FALSE(m_zip.ZipFile(L"", Wide(Root() / "a.zip"), ""));
    EXPECT_FALSE(m_zip.ZipFile(Wide(Root() / "board.pcb"), L"", ""));
    EXPECT_FALSE(m_zip.ZipFolder(L"", Wide(Root() / "a.zip"), ""));
    // A missing source: no archive, and no partial one either.
    EXPECT_FALSE(m_zip.ZipFile(Wide(Root() / "missing.pcb"), Wide(Root() / "a.zip"), ""));
    // A missing folder has to fail, unlike an empty one, which gives a valid archive.
    EXPECT_FALSE(m_zip.ZipFolder(Wide(Root() / "missing"), Wide(Root() / "b.zip"), ""));
    // An archive in a missing folder cannot be created.
    EXPECT_FALSE(m_zip.ZipFile(Wide(Root() / "board.pcb"), Wide(Root() / "no" / "c.zip"), ""));
    // An unreadable file inside a folder fails the walk; the old archive stays.
    WriteBytes(Root() / "d.zip", "old");
    WriteBytes(Root() / "locked" / "secret.txt", "s");
    fs::permissions(Root() / "locked" / "secret.txt", fs::perms::none);
    // An administrator can read the file in spite of its permissions. The attempt to open it
    // decides whether the failing case can be tried at all.
    const bool readable = static_cast<bool>(std::ifstream(Root() / "locked" / "secret.txt"));
    if (!readable) {
        EXPECT_FALSE(m_zip.ZipFolder(Wide(Root() / "locked"), Wide(Root() / "d.zip"), ""));
        // The old content survives because a failed run does not touch an existing archive of that
        // name.
        EXPECT_EQ(ReadBytes(Root() / "d.zip"), "old");
    }
    fs::permissions(Root() / "locked" / "secret.txt", fs::perms::owner_all);
    // Looks at the names directly in the root folder, where the archives above were to be written,
    // for a leftover of any failed run.
    for (const auto& entry : fs::directory_iterator(Root())) {
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
    }
    EXPECT_FALSE(fs::exists(Root() / "a.zip"));
    EXPECT_FALSE(fs::exists(Root() / "b.zip"));
}

TEST_F(ZipToolTest, PasswordArchivesRoundTripAndAWrongPasswordFails) {
    WriteBytes(Root() / "src" / "result.gbr", std::string(5000, 'g') + "M02*\n");
    const fs::path archive = Root() / "secret.zip";
    // The content is long and repetitive, so it goes through compression as well as encryption.
    ASSERT_TRUE(m_zip.ZipFile(Wide(Root() / "src" / "result.gbr"), Wide(archive), "key"));
    if (HasProgram("/usr/bin/unzip")) {
        EXPECT_EQ(RunCommand("/usr/bin/unzip -P key -t " + ShellQuoted(archive.string())).status, 0);
        // Error text is sent to standard output, so that it is captured with the rest instead of
        // appearing in the test log.
        EXPECT_NE(RunCommand("/usr/bin/unzip -P wrong -t " + ShellQuoted(archive.string()) + " 2>&1").status, 0);
    }
    ASSERT_TRUE(m_zip.UnzipToFolder(Wide(archive), Wide(Root() / "good"), "key"));
    EXPECT_EQ(ReadBytes(Root() / "good" / "result.gbr"), std::string(5000, 'g') + "M02*\n");

    EXPECT_FALSE(m_zip.UnzipToFolder(Wide(archive), Wide(Root() / "bad"), "wrong"));
    // An empty password means none, and an encrypted entry cannot be unpacked that way.
    EXPECT_FALSE(m_zip.UnzipToFolder(Wide(archive), Wide(Root() / "none"), ""));
    // Neither the final file nor the partial one may remain, or half-deciphered bytes could be
    // taken for a result.
    EXPECT_FALSE(fs::exists(Root() / "bad" / "result.gbr"));
    EXPECT_FALSE(fs::exists(Root() / "bad" / "result.gbr.partial"));
}

TEST_F(ZipToolTest, ArchivesOfTheZipCommandUnpackWithTheirPassword) {
    if (!HasProgram("/usr/bin/zip")) GTEST_SKIP() << "zip is not installed";
    WriteBytes(Root() / "pack" / "top.gbr", "top layer");
    WriteBytes(Root() / "pack" / "bom" / "bom.csv", "R1,10k");
    const fs::path archive = Root() / "made.zip";
    // Changing into the folder and packing "." keeps the names relative. The "&&" prevents zip
    // from packing some other folder if the change fails, and the archive lies outside the folder,
    // so it does not pack itself.
    const CommandResult made = RunCommand("cd " + ShellQuoted((Root() / "pack").string()) +
                                          " && /usr/bin/zip -q -r -P key " + ShellQuoted(archive.string()) + " .");
    ASSERT_EQ(made.status, 0);
    ASSERT_TRUE(m_zip.UnzipToFolder(Wide(archive), Wide(Root() / "out"), "key"));
    EXPECT_EQ(ReadBytes(Root() / "out" / "top.gbr"), "top layer");
    EXPECT_EQ(ReadBytes(Root() / "out" / "bom" / "bom.csv"), "R1,10k");
}

TEST_F(ZipToolTest, UnsafeEntriesStayInsideTheTargetAndLinksAreNotCreated) {
    if (!HasProgram("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
    const fs::path archive = Root() / "unsafe.zip";
    // The backslashes pass through two languages: four here are two in the Python source and one
    // in the entry name. The attribute value holds a Unix file mode in its upper 16 bits, and this
    // mode marks a symbolic link whose target is the entry's content.
    const std::string script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "z.writestr('../evil.txt', 'climb')\n"
        "z.writestr('../../far/evil2.txt', 'climb more')\n"
        "z.writestr('/abs.txt', 'absolute')\n"
        "z.writestr('C:\\\\drive.txt', 'drive')\n"
        "z.writestr('a\\\\b.txt', 'backslash')\n"
        "z.writestr('dir/./c.txt', 'dot')\n"
        "link = zipfile.ZipInfo('link')\n"
        "link.create_system = 3\n"
        "link.external_attr = 0o120777 << 16\n"
        "z.writestr(link, '/etc/passwd')\n"
        "z.close()\n";
    WriteBytes(Root() / "make.py", script);
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + ShellQuoted((Root() / "make.py").string()) + " " +
                         ShellQuoted(archive.string()))
                  .status,
              0);
    // Two levels deep, so that an entry climbing by one or two steps would still land inside the
    // root folder, where the scan below finds it.
    const fs::path target = Root() / "nest" / "target";
    ASSERT_TRUE(m_zip.UnzipToFolder(Wide(archive), Wide(target), ""));
    EXPECT_EQ(ReadBytes(target / "evil.txt"), "climb");
    // Steps upwards are dropped while the rest of the path is kept: "../../far/evil2.txt" ends up
    // as "far/evil2.txt". A leading separator or drive is removed in the same way.
    EXPECT_EQ(ReadBytes(target / "far" / "evil2.txt"), "climb more");
    EXPECT_EQ(ReadBytes(target / "abs.txt"), "absolute");
    EXPECT_EQ(ReadBytes(target / "drive.txt"), "drive");
    EXPECT_EQ(ReadBytes(target / "a" / "b.txt"), "backslash");
    EXPECT_EQ(ReadBytes(target / "dir" / "c.txt"), "dot");
    // symlink_status looks at the link itself. A plain exists() follows it and would miss a link
    // whose target does not exist.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target / "link")));
    // Nothing beside the target or above it.
    std::vector<std::string> outside;
    for (const auto& entry : fs::recursive_directory_iterator(Root())) {
        const std::string path = entry.path().string();
        // rfind with position 0 tests whether the path begins with the target's path. The parent
        // folder "nest" does not and is therefore expected in the list.
        if (path.rfind(target.string(), 0) != 0) outside.push_back(entry.path().filename().string());
    }
    // Sorted because the order of a directory listing is not specified.
    EXPECT_EQ(Sorted(outside), (std::vector<std::string>{"make.py", "nest", "unsafe.zip"}));
    // Compares the content as well, so an unrelated file of that name on the machine does not fail
    // the test.
    EXPECT_FALSE(fs::exists("/abs.txt") && ReadBytes("/abs.txt") == "absolute");
}

TEST_F(ZipToolTest, CorruptOrMissingArchivesFail) {
    WriteBytes(Root() / "src" / "f.txt", std::string(20000, 'f'));
    const fs::path good = Root() / "good.zip";
    ASSERT_TRUE(m_zip.ZipFile(Wide(Root() / "src" / "f.txt"), Wide(good), ""));
    // The compressed data damaged, the directory kept: the entry fails its check.
    std::string bytes = ReadBytes(good);
    // XOR with a non-zero value changes every byte it touches, so the damage cannot leave the data
    // as it was by chance. The size check covers a very short archive.
    for (size_t i = 60; i < 90 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    WriteBytes(Root() / "damaged.zip", bytes);
    EXPECT_FALSE(m_zip.UnzipToFolder(Wide(Root() / "damaged.zip"), Wide(Root() / "out1"), ""));
    EXPECT_FALSE(fs::exists(Root() / "out1" / "f.txt"));
    // Here there is no archive structure at all, so opening fails before any entry is reached.
    WriteBytes(Root() / "junk.zip", "this is not an archive at all");
    EXPECT_FALSE(m_zip.UnzipToFolder(Wide(Root() / "junk.zip"), Wide(Root() / "out2"), ""));
    EXPECT_FALSE(m_zip.UnzipToFolder(Wide(Root() / "missing.zip"), Wide(Root() / "out3"), ""));
    EXPECT_FALSE(m_zip.UnzipToFolder(L"", Wide(Root() / "out4"), ""));
    EXPECT_FALSE(m_zip.UnzipToFolder(Wide(good), L"", ""));
}

// Each limit refuses the archive that passes it: false, the reason names the
// limit, and the entry being written when it was passed is not left behind.
TEST_F(ZipToolTest, ArchivesPastALimitAreRefused) {
    // Makes one archive for each limit: five small files, one of 2 MiB, three of 256 * 2400 =
    // 614400 bytes, and 8 MiB of zeros that shrink to a tiny fraction.
    const std::string script =
        "import sys, zipfile\n"
        "d = sys.argv[1]\n"
        "def pack(name, files):\n"
        "    with zipfile.ZipFile(d + '/' + name, 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "        for n, data in files: z.writestr(n, data)\n"
        "pack('many.zip', [('f%d.txt' % i, 'x') for i in range(5)])\n"
        "pack('big.zip', [('big.txt', 'a' * (2 << 20))])\n"
        "pack('total.zip', [('t%d.txt' % i, bytes(range(256)) * 2400) for i in range(3)])\n"
        "pack('zeros.zip', [('zeros.bin', bytes(8 << 20))])\n";
    WriteBytes(Root() / "make.py", script);
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + ShellQuoted((Root() / "make.py").string()) + " " +
                         ShellQuoted(Root().string()))
                  .status,
              0);
    // Each case lowers one limit; the others keep their defaults.
    platform::ArchiveLimits entries = ZrZipUtil::UnzipLimits(), entryBytes = entries, total = entries,
                            ratio = entries;
    entries.maxEntries = 3;
    entryBytes.maxEntryBytes = 1 << 20;
    // The first file of 614400 bytes fits into 1048576, but the second brings the sum to 1228800.
    // That is why "t1.txt" is the entry checked for absence.
    total.maxTotalBytes = 1 << 20;
    ratio.maxRatio = 100;
    // The 8 MiB of zeros lie well above this floor, and deflate packs them far tighter than 100 to
    // 1.
    ratio.ratioFloorBytes = 1 << 20;
    struct Case {
        const char* archive;
        // A reference, so the four limit objects must outlive the table. They are locals declared
        // before it in the same function.
        const platform::ArchiveLimits& limits;
        const char* reason;  // a word of the refusal
        const char* absent;  // the entry that is not left behind
    } cases[] = {{"many.zip", entries, "entries", "f0.txt"},
                 {"big.zip", entryBytes, "announces", "big.txt"},
                 {"total.zip", total, "expands beyond", "t1.txt"},
                 {"zeros.zip", ratio, "times its size", "zeros.bin"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        const fs::path target = Root() / (std::string(c.archive) + ".out");
        std::string reason;
        EXPECT_FALSE(m_zip.UnzipToFolder(Wide(Root() / c.archive), Wide(target), "", c.limits, &reason));
        // Looks for a part of the message, which shows that the intended limit refused the archive
        // and not some other error.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_FALSE(fs::exists(target / c.absent));
        EXPECT_FALSE(fs::exists(target / (std::string(c.absent) + ".partial")));
        // Within the default limits every one of them unpacks.
        EXPECT_TRUE(m_zip.UnzipToFolder(Wide(Root() / c.archive), Wide(Root() / "whole"), ""));
    }
}
