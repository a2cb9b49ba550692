/*
 * Pins down the rules the updater relies on when it reads update lists, picks the entries to
 * fetch, vets their paths and names its working copy. Most cases sit in tables whose failure
 * messages name the case, and need neither a server nor a window. A change to one of these rules
 * also changes what run downloads and where Install puts it.
 */
#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

#include "programs/updater/UpdateList.h"
#include "programs/updater/UpdateStart.h"

namespace {

ZRUpdateEntry Entry(const char* path, const char* ver, int type = 0) {
    ZRUpdateEntry entry;
    entry.path = QString::fromUtf8(path);
    entry.ver = QString::fromUtf8(ver);
    entry.type = type;
    return entry;
}

// Turns a list into texts such as "a@2", so that one comparison covers content and order; type and
// digest are left out.
QStringList Paths(const ZRUpdateList& list) {
    QStringList paths;
    for (const ZRUpdateEntry& entry : list) paths.append(entry.path + "@" + entry.ver);
    return paths;
}

}  // namespace

TEST(UpdateList, UnusableTextsReadAsEmpty) {
    // The last text has three entries, lacking a path, lacking a version and with an empty path.
    // None is usable, so the list counts as unreadable although its XML is well-formed.
    const char* texts[] = {
        "",
        "<update><files>",                                   // not well-formed
        "<update><other><file path=\"a\" ver=\"1\"/></other></update>",  // no "files"
        "<update><files/></update>",
        "<update><files><file ver=\"1\"/><file path=\"a\"/><file path=\"\" ver=\"1\"/></files></update>",
    };
    for (const char* text : texts) {
        // The stale entry shows that a failed parse empties the caller's list instead of leaving
        // old content in it.
        ZRUpdateList list{Entry("stale", "1")};
        EXPECT_FALSE(update_list::ParseText(QByteArray(text), list)) << text;
        EXPECT_TRUE(list.isEmpty()) << text;
    }
    ZRUpdateList list{Entry("stale", "1")};
    EXPECT_FALSE(update_list::Parse(QStringLiteral("/nonexistent/updata.xml"), list));
    EXPECT_TRUE(list.isEmpty());
}

TEST(UpdateList, ReadsEntriesOfTheFirstFilesElementInOrder) {
    // Two of the four entries are expected: "c" has no version and "ignored" is in a second
    // "files" element. The names of the root and of the entry elements do not matter, as "anyroot"
    // and "item" show.
    const QByteArray text =
        "<anyroot><files>"
        "<file path=\"b.bin\" ver=\"2\" md5=\"AB\" type=\"1\"/>"
        "<item path=\"lib/a.so\" ver=\"1\" type=\"x\"/>"
        "<file path=\"c\" md5=\"cc\"/>"
        "</files><files><file path=\"ignored\" ver=\"1\"/></files></anyroot>";
    ZRUpdateList list;
    ASSERT_TRUE(update_list::ParseText(text, list));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].path, "b.bin");
    EXPECT_EQ(list[0].ver, "2");
    EXPECT_EQ(list[0].md5, "AB");
    EXPECT_EQ(list[0].type, 1);
    EXPECT_EQ(list[1].path, "lib/a.so");
    EXPECT_EQ(list[1].type, 0);  // "x" is no number
    EXPECT_TRUE(list[1].md5.isEmpty());
}

TEST(UpdateList, CompareFindsNewAndChangedEntriesInNewListOrder) {
    struct Case {
        const char* name;
        ZRUpdateList oldList;
        ZRUpdateList newList;
        QStringList needed;
    } cases[] = {
        {"old list empty: all", {}, {Entry("b", "1"), Entry("a", "1")}, {"b@1", "a@1"}},
        {"same path and ver", {Entry("a", "1")}, {Entry("a", "1")}, {}},
        {"same path, other ver", {Entry("a", "1")}, {Entry("a", "2")}, {"a@2"}},
        {"ver compared case-sensitively", {Entry("a", "v1")}, {Entry("a", "V1")}, {"a@V1"}},
        {"only in the old list", {Entry("a", "1"), Entry("gone", "1")}, {Entry("a", "1")}, {}},
        {"type not compared", {Entry("a", "1", 0)}, {Entry("a", "1", 1)}, {}},
        {"new list empty", {Entry("a", "1")}, {}, {}},
        {"order kept", {Entry("b", "1")}, {Entry("c", "1"), Entry("b", "1"), Entry("a", "1")}, {"c@1", "a@1"}},
    };
    for (const Case& c : cases) {
        ZRUpdateList needed{Entry("stale", "0")};
        // Compare returns whether anything is needed, so the expected result follows from the
        // expected list. In "order kept", b@1 is already installed and drops out, leaving c@1
        // before a@1.
        EXPECT_EQ(update_list::Compare(c.oldList, c.newList, needed), !c.needed.isEmpty()) << c.name;
        EXPECT_EQ(Paths(needed), c.needed) << c.name;
    }
}

TEST(UpdateList, EntryPathsThatLeaveTheFolderAreRefused) {
    const struct {
        const char* path;
        const char* safe;  // "" refused
    } cases[] = {
        {"Pellora", "Pellora"},
        {"lib/a.so", "lib/a.so"},
        {"lib\\sub\\b.txt", "lib/sub/b.txt"},
        {"../evil", ""},
        {"/etc/x", ""},
        {"a\\..\\..\\b", ""},
        {"a/./b", ""},
        {"a//b", ""},
        {"C:\\x", ""},
        {"c:x", ""},
        {"\\\\server\\share", ""},
        {"lib/", ""},
        {"", ""},
    };
    // Backslashes count as separators, so "a\..\..\b" is refused like its slash form. "a/./b" and
    // "a//b" would stay inside the folder but are refused as well, since the path must consist of
    // plain names.
    for (const auto& c : cases) EXPECT_EQ(update_list::SafeRelativePath(QString::fromUtf8(c.path)), c.safe) << c.path;
}

TEST(UpdateList, ZipArchivesAreRecognisedBySuffixInAnyCase) {
    EXPECT_TRUE(update_list::IsZipPath("lib/pack.ZIP"));
    EXPECT_TRUE(update_list::IsZipPath("a.zip"));
    EXPECT_TRUE(update_list::IsZipPath("a.Zip"));
    EXPECT_FALSE(update_list::IsZipPath("a.zip.txt"));
    EXPECT_FALSE(update_list::IsZipPath("zipper"));
    // The end of the whole path decides, not a folder's name; Install uses this answer to choose
    // between unpacking and copying.
    EXPECT_FALSE(update_list::IsZipPath("lib.zip/readme"));
}

TEST(UpdateStart, WorkingCopyNameGetsOldBeforeTheExtension) {
    EXPECT_EQ(update_start::WorkingCopyPath("/opt/p/Update"), "/opt/p/Update_Old");
    EXPECT_EQ(update_start::WorkingCopyPath("/opt/p/Update.exe"), "/opt/p/Update_Old.exe");
    // The last dot of the file name marks the extension; the dot in the folder "p.d" is not
    // considered. A leading dot, as in ".hidden", starts no extension, so the suffix goes to the
    // end.
    EXPECT_EQ(update_start::WorkingCopyPath("/opt/p.d/Up.date.bin"), "/opt/p.d/Up.date_Old.bin");
    EXPECT_EQ(update_start::WorkingCopyPath("/opt/p/.hidden"), "/opt/p/.hidden_Old");
}
