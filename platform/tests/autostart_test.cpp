/*
 * Checks the desktop entry that starts a program at login: its location, the quoting of the
 * program's path, and its writing and removal. The static functions are tested on plain strings,
 * with EntryText and ProgramOf expected to be inverses of each other. The later tests run Enable,
 * IsEnabledFor and Disable against a folder inside a TempDir, so the user's own autostart folder
 * is not written to. The location test changes XDG_CONFIG_HOME for the whole process and puts it
 * back at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "platform/AutoStart.h"
#include "temp_dir.h"

using platform::AutoStart;

namespace {

// Tells whether a file was touched between two moments. Replacing the file shows as a new inode
// and writing in place as a new modification time, even when the content stays the same.
struct FileStamp {
    bool exists = false;
    ino_t inode = 0;
    long long seconds = 0;
    long nanos = 0;
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && inode == o.inode && seconds == o.seconds && nanos == o.nanos;
    }
};

// A failed stat gives the default stamp, so a missing file reads as exists == false.
FileStamp StampOf(const std::string& path) {
    FileStamp s;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.inode = st.st_ino;
    s.seconds = st.st_mtim.tv_sec;
    s.nanos = st.st_mtim.tv_nsec;
    return s;
}

// The value of `key` in the text, or "-" when no line sets it.
std::string KeyValue(const std::string& text, const std::string& key) {
    // The newline put before both the key and the text ties the match to the start of a line, the
    // first line included.
    const std::string head = "\n" + key + "=";
    const std::size_t at = ("\n" + text).find(head);
    if (at == std::string::npos) return "-";
    // The offset is in the text with the extra newline, hence the minus one: for "Type=A" the
    // match is at 0, head has 6 characters, and the value starts at 5.
    const std::size_t start = at + head.size() - 1;
    // On a last line without a newline the count becomes huge, and substr stops at the end of the
    // text.
    return text.substr(start, text.find('\n', start) - start);
}

}  // namespace

TEST(AutoStart, TheFolderFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied because the setenv calls below may invalidate the pointer that getenv returned.
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg-x/", 1);
    // The slash at the end of the variable's value must not be doubled in the result.
    EXPECT_EQ(AutoStart::DefaultFolder(), "/tmp/cfg-x/autostart");
    EXPECT_EQ(AutoStart().EntryFile(), "/tmp/cfg-x/autostart/Pellora.desktop");
    // A relative value is ignored, as the base directory rules say.
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    const char* home = std::getenv("HOME");
    EXPECT_EQ(AutoStart::DefaultFolder(), std::string(home ? home : "") + "/.config/autostart");
    if (saved) ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

TEST(AutoStart, ExecQuotingRoundTrips) {
    // Two layers of escaping add up inside quotes: a double quote, dollar sign or backtick gets
    // two backslashes in the file, and a backslash becomes four. A percent sign is doubled and
    // needs no quotes by itself.
    const struct {
        const char* program;
        const char* execLine;  // as it stands in the file
    } cases[] = {
        {"/opt/pellora/bin/Pellora", "Exec=/opt/pellora/bin/Pellora"},
        {"/home/a b/Pellora", "Exec=\"/home/a b/Pellora\""},
        {"/x/it's \"q\"/P", "Exec=\"/x/it's \\\\\"q\\\\\"/P\""},
        {"/x/$HOME/`w`/P", "Exec=\"/x/\\\\$HOME/\\\\`w\\\\`/P\""},
        {"/x/back\\slash/P", "Exec=\"/x/back\\\\\\\\slash/P\""},
        {"/x/100%/P", "Exec=/x/100%%/P"},
        {"/x/new\nline/P", "Exec=\"/x/new\\nline/P\""},
        {"/x/tab\there/P", "Exec=\"/x/tab\\there/P\""},
    };
    for (const auto& c : cases) {
        const std::string text = AutoStart::EntryText(c.program);
        // The newlines on both sides make this a match of the whole line, so stray text after the
        // closing quote would fail.
        EXPECT_NE(text.find(std::string("\n") + c.execLine + "\n"), std::string::npos) << text;
        EXPECT_EQ(AutoStart::ProgramOf(text), c.program) << text;
        // Searching backwards from position 0 can match only at the very start.
        EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
        EXPECT_EQ(KeyValue(text, "Type"), "Application");
        EXPECT_EQ(KeyValue(text, "Name"), "Pellora");
    }
}

TEST(AutoStart, ProgramOfReadsEntriesWrittenByOthers) {
    // Covers spaces around the equals sign, arguments after the program, a localized key, a
    // foreign group and CRLF line ends. An unterminated quote yields no program rather than a
    // partial path.
    const struct {
        const char* text;
        const char* program;
    } cases[] = {
        {"[Desktop Entry]\nExec = /usr/bin/other --flag\n", "/usr/bin/other"},
        {"# note\n[Desktop Entry]\nName=X\nExec=\"/a b/c\" %U\n", "/a b/c"},
        {"[Desktop Entry]\nExec[de]=/wrong\nExec=/right\n", "/right"},
        {"[Other Group]\nExec=/wrong\n[Desktop Entry]\nType=Application\n", ""},
        {"[Desktop Entry]\nExec=\"/unterminated\n", ""},
        {"[Desktop Entry]\r\nExec=/crlf/P\r\n", "/crlf/P"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AutoStart::ProgramOf(c.text), c.program) << c.text;
}

TEST(AutoStart, EnableWritesOnceAndDisableRemoves) {
    TempDir dir;
    AutoStart entry(dir.Path("cfg/autostart"));
    const std::string me = "/opt/my programs/Pellora";
    EXPECT_FALSE(entry.IsEnabledFor(me));
    std::string error;
    ASSERT_TRUE(entry.Enable(me, &error)) << error;
    EXPECT_TRUE(entry.IsEnabledFor(me));
    EXPECT_FALSE(entry.IsEnabledFor("/opt/other/Pellora"));
    EXPECT_EQ(ReadAll(entry.EntryFile()), AutoStart::EntryText(me));
    struct stat st {};
    ASSERT_EQ(::stat(entry.EntryFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // Enabling again rewrites nothing.
    const FileStamp first = StampOf(entry.EntryFile());
    ASSERT_TRUE(entry.Enable(me, &error));
    // Comparing contents would not do here, since a needless rewrite would leave the same text.
    EXPECT_TRUE(StampOf(entry.EntryFile()) == first);

    // Another program's entry is replaced by one for this program.
    WriteAll(entry.EntryFile(), "[Desktop Entry]\nType=Application\nName=Pellora\nExec=/usr/bin/old\n");
    ASSERT_TRUE(entry.Enable(me, &error));
    EXPECT_TRUE(entry.IsEnabledFor(me));

    ASSERT_TRUE(entry.Disable(&error));
    EXPECT_FALSE(StampOf(entry.EntryFile()).exists);
    EXPECT_TRUE(entry.Disable(&error));  // nothing left to remove
    // is_empty throws for a missing folder, so this also requires that Disable leaves the folder
    // itself in place.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path("cfg/autostart")));  // no temporary file left
}

TEST(AutoStart, AFolderThatCannotBeMadeFailsWithTheReason) {
    TempDir dir;
    // A file where the configuration folder should be: no user, root
    // included, can make the autostart folder inside it.
    WriteAll(dir.Path("cfg"), "not a folder");
    AutoStart entry(dir.Path("cfg/autostart"));
    std::string error;
    EXPECT_FALSE(entry.Enable("/opt/Pellora", &error));
    EXPECT_NE(error.find(dir.Path("cfg/autostart")), std::string::npos) << error;
    EXPECT_FALSE(entry.IsEnabledFor("/opt/Pellora"));

    AutoStart good(dir.Path("ok"));
    // Here the folder is no obstacle: the program path itself is refused, because it is relative
    // or empty.
    EXPECT_FALSE(good.Enable("relative/Pellora", &error));
    EXPECT_FALSE(good.Enable("", &error));
}
