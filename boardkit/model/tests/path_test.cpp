/*
 * Checks the path helpers, the tolerant point orders and the launch of the AutoRun helper. The
 * path and point tests compare return values directly. The launch test works through the file
 * system: it names a record file in an environment variable, starts the helper, waits for that
 * file and splits it into the arguments received. The chooser hook and the variable outlive a
 * single call, so the tests that set them also clear them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "boardkit/model/ZrPathUtil.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/testsupport/TestTempDir.h"

namespace {

TEST(ZrPathTest, SeparatorHelpers) {
    EXPECT_EQ(StandardPath("a/b\\c/"), "a\\b\\c\\");
    EXPECT_EQ(StandardPathPos("C:\\a/b\\c"), "C:/a/b/c");
    EXPECT_EQ(StandardPath(nullptr), "");
    EXPECT_EQ(StandardPathCString(L"a/b\\c"), L"a\\b\\c");
    // Narrow text goes in and wide text comes out, so the multi-byte character must arrive as one
    // wide character.
    EXPECT_EQ(StandardPathString("层/a\\b"), L"层\\a\\b");
    EXPECT_EQ(StandardPathStringPos("层\\a/b"), L"层/a/b");
}

TEST(ZrPathTest, DirFromPath) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    // The last separator and what follows it are dropped: "/x/y/" loses only its trailing slash,
    // while "\top" has nothing before its separator and gives an empty string, as does a name
    // without any separator.
    const Case cases[] = {
        {L"C:/a/b.txt", L"C:\\a"}, {L"b.txt", L""}, {L"", L""}, {L"/x/y/", L"\\x\\y"}, {L"\\top", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(std::wstring(GetDirFromPath(c.in)), c.out);
    EXPECT_EQ(std::wstring(GetDirFromPath(nullptr)), L"");

    // No fixed buffer: a long path comes back whole.
    std::wstring longDir;
    // The 200 pieces add up to 1890 characters.
    for (int i = 0; i < 200; ++i) longDir += L"/folder" + std::to_wstring(i);
    const std::wstring expected = StandardPathCString(longDir);
    EXPECT_EQ(std::wstring(GetDirFromPath((longDir + L"/f.gbr").c_str())), expected);
}

TEST(ZrPathTest, BuffersBelongToTheirThread) {
    // Keeps the raw pointer instead of a copy, so a buffer shared between threads would show the
    // worker's text here after the join.
    const wchar_t* mine = GetDirFromPath(L"main/thread/file");
    std::wstring other;
    std::thread t([&other] {
        // Copied at once, because the next call on this thread may reuse the buffer.
        other = GetDirFromPath(L"worker/file");
        GetDirFromPath(L"worker/again/file");
    });
    t.join();
    EXPECT_EQ(std::wstring(mine), L"main\\thread");
    EXPECT_EQ(other, L"worker");
}

TEST(ZrPathTest, ModuleDirIsTheTestProgramFolder) {
    const std::wstring dir = GetModuleDirW();
    // Must stop the test on failure, since front() and back() are undefined on an empty string.
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), L'/');
    EXPECT_EQ(dir.back(), L'/');
    struct stat st {};
    EXPECT_EQ(stat((ZrWStringToUTF8(dir.c_str()) + "boardkit_model_test").c_str(), &st), 0);
}

// Returns what it was given as the chosen folder, which lets the test read back the title and
// whether an owner arrived.
std::wstring RecordingChooser(void* owner, const wchar_t* title) {
    return std::wstring(title) + L"|" + (owner ? L"owned" : L"none");
}

TEST(ZrPathTest, FileSaveDirAsksTheInstalledChooser) {
    EXPECT_EQ(std::wstring(GetFileSaveDir(nullptr)), L"");
    int window = 0;
    SetFileSaveDirHook(RecordingChooser);
    EXPECT_EQ(std::wstring(GetFileSaveDir(&window)), L"选择目录|owned");
    SetFileSaveDirHook(nullptr);
    EXPECT_EQ(std::wstring(GetFileSaveDir(&window)), L"");
}

TEST(ZrPointOrderTest, RowsAndColumnsWithMargin) {
    struct Case {
        AcGePoint2d a, b;
        // Whether a comes strictly before b by row, then by column; equal points give false both
        // ways.
        bool yx, xy;
    };
    const Case cases[] = {
        {{0, 0}, {0, 1}, true, true},        {{5, 0}, {0, 1}, true, false},      // lower row first, whatever x
        {{0, 0}, {1, 0}, true, true},                                            // same row: by x
        {{1, 0}, {0, 0}, false, false},      {{0, 0.5e-8}, {1, 0}, true, true},  // y within the margin: same row
        {{0, 2e-8}, {1, 0}, false, true},                                        // y beyond the margin
        {{0, 0}, {0.5e-8, 0}, false, false},                                     // equal within the margin
        {{0, 0}, {0, 0}, false, false},      {{0, -2e-8}, {-1, 0}, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComparePointYX(c.a, c.b), c.yx) << c.a.x << "," << c.a.y << " vs " << c.b.x << "," << c.b.y;
        EXPECT_EQ(ComparePointXY(c.a, c.b), c.xy) << c.a.x << "," << c.a.y << " vs " << c.b.x << "," << c.b.y;
    }
}

// A NUL ends each argument, so an empty argument still counts and an empty file means no
// arguments. An unreadable file gives the same empty list, so callers wait for the file first.
std::vector<std::string> ReadRecord(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::string cur;
    for (char c : data) {
        if (c == '\0') {
            args.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return args;
}

// Waits for the helper's record (it appears whole, by a rename); false only
// when the helper hangs, after 60 s.
bool WaitForFile(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (access(path.c_str(), F_OK) != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(ZrAutoRunTest, HelperGetsLiteralArgumentsWithoutShell) {
    const std::string dir = ZrWStringToUTF8(GetModuleDirW());
    // Without the helper, the wait below would run its full 60 s.
    ASSERT_EQ(access((dir + "AutoRun/AutoRun").c_str(), X_OK), 0) << "the recording helper is not built";
    const platform::testing::TestTempDir scratch("autorun");
    const std::string record = scratch.Path("autorun-record");
    const std::string sentinel = scratch.Path("autorun-sentinel");
    // Set before the launch so that the helper can inherit it.
    setenv("PELLORA_AUTORUN_RECORD", record.c_str(), 1);

    // Covers the quoting rules: \" is a literal quote, "f\\" ends in one backslash, a"b"c joins to
    // abc, and a doubled quote inside quotes gives one. The sentinel path is appended unquoted, so
    // it must contain no spaces.
    const std::wstring params =
        LR"("a; rm -rf x" "b c" plain "" d\"e "f\\" a"b"c "q""q" $HOME * ; touch )" + ZrStringToWString(sentinel);
    AutoRunGenesis(params.c_str());
    ASSERT_TRUE(WaitForFile(record));
    const std::vector<std::string> expected = {"a; rm -rf x", "b c",   "plain", "",  "d\"e",  "f\\",   "abc",
                                               "q\"q",        "$HOME", "*",     ";", "touch", sentinel};
    EXPECT_EQ(ReadRecord(record), expected);
    EXPECT_NE(access(sentinel.c_str(), F_OK), 0);  // no shell ran the command after ";"
    // Removed so that the next wait sees the second launch's record and not this one.
    unlink(record.c_str());

    // No parameters: no arguments.
    AutoRunGenesis(nullptr);
    ASSERT_TRUE(WaitForFile(record));
    EXPECT_TRUE(ReadRecord(record).empty());
    unlink(record.c_str());
    unsetenv("PELLORA_AUTORUN_RECORD");
}

}  // namespace
