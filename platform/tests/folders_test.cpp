/*
 * Exercises the folder helpers on real files in temporary folders: sorted listing, emptying a
 * folder, copying a file and finding the program's own folder. Symbolic links run through most of
 * these tests, because a helper that followed one would read or destroy something outside the
 * folder it was given. Where that could happen, a file behind the link is checked afterwards.
 */
#include "platform/Folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace platform;

// The listing order decides record order and folder numbers downstream:
// case-insensitive first, ordinal between names that differ only in case.
TEST(Folders, ListDirSortsCaseInsensitivelyThenOrdinal) {
    TempDir dir;
    for (const char* name : {"b", "a", "B", "_x", "c10", "C2", "A"}) WriteAll(dir.Path(name), "");
    fs::create_directory(dir.Path("sub"));
    fs::create_directory_symlink(dir.Path("sub"), dir.Path("link"));
    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDir(dir.path(), entries));
    std::vector<std::string> names;
    for (const DirEntry& e : entries) names.push_back(e.name);
    // "_x" comes last because the underscore (0x5F) lies after the upper-case letters and before
    // the lower-case ones, so the order matches folding to upper case. Digits compare as
    // characters, which puts "c10" before "C2".
    EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "B", "b", "c10", "C2", "link", "sub", "_x"}));
    const auto find = [&](const std::string& n) {
        for (const DirEntry& e : entries)
            if (e.name == n) return e;
        return DirEntry();
    };
    EXPECT_TRUE(find("sub").isDir);
    EXPECT_TRUE(find("link").isSymlink);
    // A link to a folder counts as a link and not as a folder, so code that descends on isDir does
    // not walk through it.
    EXPECT_FALSE(find("link").isDir);
    EXPECT_TRUE(find("a").isFile);
    EXPECT_FALSE(ListDir(dir.Path("missing"), entries));
    EXPECT_FALSE(ListDir(dir.Path("a"), entries));
}

TEST(Folders, ClearDirRefusesDangerousTargets) {
    TempDir dir;
    WriteAll(dir.Path("file"), "x");
    fs::create_directory(dir.Path("real"));
    WriteAll(dir.Path("real/keep"), "x");
    fs::create_directory_symlink(dir.Path("real"), dir.Path("linked"));
    const char* home = std::getenv("HOME");
    // "//" is the root in another spelling. Emptying "linked" would delete real/keep, which is
    // checked below.
    for (const std::string& target : {std::string(), std::string("/"), std::string("//"), dir.Path("file"),
                                      dir.Path("linked"), dir.Path("missing")})
        EXPECT_FALSE(ClearDir(target)) << target;
    if (home && *home) {
        EXPECT_FALSE(ClearDir(home));
    }
    EXPECT_TRUE(fs::exists(dir.Path("real/keep")));
    EXPECT_TRUE(fs::exists(dir.Path("file")));
}

TEST(Folders, ClearDirEmptiesWithoutFollowingLinks) {
    // The second folder stands for data elsewhere on the disk, reached from inside "w" by a folder
    // link and by a file link.
    TempDir outside, dir;
    WriteAll(outside.Path("precious"), "keep me");
    fs::create_directories(dir.Path("w/a/b"));
    WriteAll(dir.Path("w/a/b/f"), "x");
    WriteAll(dir.Path("w/top"), "x");
    fs::create_directory_symlink(outside.path(), dir.Path("w/a/out"));
    fs::create_symlink(outside.Path("precious"), dir.Path("w/p"));
    // On POSIX systems, removing a file needs write permission on its folder, not on the file, so
    // a read-only file must not stop the clearing.
    fs::permissions(dir.Path("w/a/b/f"), fs::perms::owner_read);
    ASSERT_TRUE(ClearDir(dir.Path("w")));
    std::vector<DirEntry> left;
    // A successful listing shows that "w" itself survives and only its contents are gone.
    ASSERT_TRUE(ListDir(dir.Path("w"), left));
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(ReadAll(outside.Path("precious")), "keep me");
}

TEST(Folders, CopyFileHonoursOverwrite) {
    TempDir dir;
    WriteAll(dir.Path("src"), "new");
    WriteAll(dir.Path("dst"), "old");
    EXPECT_FALSE(CopyFile(dir.Path("src"), dir.Path("dst"), false));
    EXPECT_EQ(ReadAll(dir.Path("dst")), "old");
    EXPECT_TRUE(CopyFile(dir.Path("src"), dir.Path("dst"), true));
    EXPECT_EQ(ReadAll(dir.Path("dst")), "new");
    EXPECT_TRUE(CopyFile(dir.Path("src"), dir.Path("fresh"), false));
    EXPECT_EQ(ReadAll(dir.Path("fresh")), "new");
    EXPECT_FALSE(CopyFile(dir.Path("missing"), dir.Path("x"), true));
    // A link as source is refused; a link as target is replaced, not written through.
    TempDir outside;
    WriteAll(outside.Path("victim"), "safe");
    fs::create_symlink(outside.Path("victim"), dir.Path("srclink"));
    EXPECT_FALSE(CopyFile(dir.Path("srclink"), dir.Path("y"), true));
    fs::create_symlink(outside.Path("victim"), dir.Path("dstlink"));
    // Without overwrite, a link already counts as an existing target.
    EXPECT_FALSE(CopyFile(dir.Path("src"), dir.Path("dstlink"), false));
    EXPECT_TRUE(CopyFile(dir.Path("src"), dir.Path("dstlink"), true));
    EXPECT_EQ(ReadAll(outside.Path("victim")), "safe");
    // The link's place is now taken by an ordinary file, while the file it pointed to keeps its
    // text.
    EXPECT_FALSE(fs::is_symlink(dir.Path("dstlink")));
}

TEST(Folders, ProgramDirHoldsTheRunningProgram) {
    const std::string dir = ProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    // Depends on the test executable being named platform_test; renaming that target means
    // changing this line.
    EXPECT_TRUE(fs::exists(dir + "/platform_test"));
}
