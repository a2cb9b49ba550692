/*
 * Checks the recent-file list through its three visible results: the paths announced by
 * UpdateFileList, the entries stored on disk, and the record kept per job number. Opening a design
 * puts its entry at the front, saves the list and fills the job's record; conversions go through a
 * second call that also keeps the converted paths. The fixture empties the list before each test
 * but takes the object from GetInstance, so the first test relies on running before any
 * conversion. Files are really created or removed on disk, because the list looks at what exists.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "deskshell/shell/tests/recent_files_fixture.h"
#include "deskshell/shell/tests/shell_test_support.h"

// First in the program: no conversion has been reported yet.
TEST_F(RecentFiles, RecordsOfUnknownJobsAndPathsBeforeAConversion)
{
    EXPECT_FALSE(recent->IsPCBFile());
    EXPECT_EQ(recent->GetFirstPCBPath(), QString());
    EXPECT_EQ(recent->GetSecondPCBPath(), QString());
    EXPECT_EQ(recent->GetLatestFilePath(), QString());

    // No other test here uses this job number, so the record cannot be a leftover. An unknown job
    // yields a record marked invalid with empty fields.
    const ZrJobFileInfo unknown = recent->GetJobFileInfo(90001);
    EXPECT_FALSE(unknown.valid);
    EXPECT_TRUE(unknown.path.isEmpty() && unknown.folder.isEmpty() && unknown.setInfo.isEmpty());
    EXPECT_TRUE(unknown.urls.isEmpty() && unknown.convertedPaths.isEmpty());
    EXPECT_FALSE(recent->SetJobSetInfo(90001, QStringLiteral("2x3")));
    EXPECT_FALSE(recent->GetJobFileInfo(90001).valid) << "no record was created";
}

TEST_F(RecentFiles, SameDesignMovesToTheFrontAndOneFileMoreIsANewEntry)
{
    QSignalSpy announced(recent, &ZrRecentlyFile::UpdateFileList);
    const QList<QUrl> a = Files({"a/top.gbr", "a/bottom.gbr"});
    const QList<QUrl> b = Files({"b/top.gbr"});
    recent->OnUpdateFileList(1, a);
    recent->OnUpdateFileList(2, b);
    EXPECT_EQ(LastAnnounced(announced), QStringList({Folder("b"), Folder("a")}));

    // The same files in another order: the entry moves, nothing is added.
    recent->OnUpdateFileList(3, {a[1], a[0]});
    EXPECT_EQ(LastAnnounced(announced), QStringList({Folder("a"), Folder("b")}));
    // A job that only moved an entry still gets a record with path and folder, but its URL list
    // stays empty. The URLs are filled in only when a new entry is added.
    const ZrJobFileInfo moved = recent->GetJobFileInfo(3);
    EXPECT_EQ(moved.path, Folder("a"));
    EXPECT_TRUE(moved.urls.isEmpty());
    EXPECT_EQ(moved.folder, Folder("a"));

    // One file more: a second entry of the same folder.
    QList<QUrl> more = a;
    more += Files({"a/drill.drl"});
    recent->OnUpdateFileList(4, more);
    // The folder appears twice because an entry is identified by its set of files, not by the path
    // shown for it.
    EXPECT_EQ(LastAnnounced(announced), QStringList({Folder("a"), Folder("a"), Folder("b")}));
    const ZrJobFileInfo added = recent->GetJobFileInfo(4);
    EXPECT_TRUE(added.valid);
    EXPECT_EQ(added.path, Folder("a"));
    EXPECT_EQ(added.urls, more);
    EXPECT_EQ(added.optType, 6u);
    EXPECT_FALSE(added.converted);
    EXPECT_EQ(recent->GetLatestFilePath(), Folder("a"));
    EXPECT_EQ(recent->GetCurrentFilePath(), Folder("a"));

    // Every change is saved at once.
    const QList<ZrRecentEntry> stored = Stored();
    EXPECT_EQ(PathsOf(stored), LastAnnounced(announced));
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].urls, more);
    // The second opening passed these files in reverse order, yet the stored entry has the first
    // order: moving an entry does not rewrite its URLs.
    EXPECT_EQ(stored[1].urls, a);

    // An empty list changes nothing.
    const int before = announced.count();
    recent->OnUpdateFileList(5, {});
    EXPECT_EQ(announced.count(), before);
    EXPECT_FALSE(recent->GetJobFileInfo(5).valid);
}

TEST_F(RecentFiles, EleventhDesignPushesTheOldestOutOfListAndFile)
{
    QSignalSpy announced(recent, &ZrRecentlyFile::UpdateFileList);
    for (int i = 0; i < 11; ++i)
        recent->OnUpdateFileList(100 + i, Files({QStringLiteral("set%1/top.gbr").arg(i)}));
    QStringList expected;
    // The list holds ten entries, newest first. Of set0 to set10 the first one opened, set0, is
    // gone, leaving set10 down to set1.
    for (int i = 10; i >= 1; --i) expected.append(Folder(QStringLiteral("set%1").arg(i)));
    EXPECT_EQ(LastAnnounced(announced), expected);
    EXPECT_EQ(PathsOf(Stored()), expected);
}

TEST_F(RecentFiles, ArchivesAreListedByTheirPathFileSetsByTheirFolder)
{
    // Only the last suffix counts, in any letter case: "board.v2.TGZ" is an archive, while
    // "board.tar.gz" ends in "gz" and is listed by its folder. In the last case the .GTL file
    // comes first, so the .tgz after it does not matter.
    const struct {
        QStringList files;  // the first existing one decides
        const char* entry;  // relative to the designs folder
    } cases[] = {
        {{"odb/board.tgz"}, "odb/board.tgz"},
        {{"odb/board.v2.TGZ"}, "odb/board.v2.TGZ"},
        {{"odb/BOARD.TGZ"}, "odb/BOARD.TGZ"},
        {{"odb/board.tar.gz"}, "odb"},
        {{"gerber/board.GTL", "gerber/board.tgz"}, "gerber"},
    };
    for (const auto& c : cases) {
        // The job number is the same in each round, so the folder check below also shows that a
        // later opening replaces the job's record.
        recent->OnUpdateFileList(200, Files(c.files));
        EXPECT_EQ(recent->GetLatestFilePath(), QDir(designs.filePath(QLatin1String(c.entry))).absolutePath())
            << c.entry;
        EXPECT_EQ(recent->GetCurrentFilePath(), recent->GetLatestFilePath()) << c.entry;
        EXPECT_EQ(recent->GetJobFileInfo(200).folder, recent->GetCurrentFilePath()) << c.entry;
    }
    // A URL that names no existing file is listed by its own path.
    const QString gone = designs.filePath(QStringLiteral("gone/top.gbr"));
    // Neither the file nor its folder was created. The entry is still added, with the full file
    // path instead of the folder.
    recent->OnUpdateFileList(201, {QUrl::fromLocalFile(gone)});
    EXPECT_EQ(recent->GetLatestFilePath(), gone);
    EXPECT_EQ(recent->GetCurrentFilePath(), gone);
}

TEST_F(RecentFiles, ConvertedDesignKeepsItsPathsAndRecord)
{
    const QList<QUrl> design = Files({"native/board.PcbDoc"});
    // These are plain strings; nothing is created at these paths, and they are still expected back
    // unchanged.
    const QStringList converted{Folder("native/gerber"), Folder("native/bom.xlsx"), Folder("native/xy.txt")};
    recent->OnUpdatePCBFileList(300, designs.filePath(QStringLiteral("native/board.PcbDoc")), design, converted, 21);

    EXPECT_TRUE(recent->IsPCBFile());
    EXPECT_EQ(recent->GetFirstPCBPath(), converted[0]);
    EXPECT_EQ(recent->GetSecondPCBPath(), converted[1]);
    // For a conversion the two paths differ: the current one is the design's folder, the latest
    // one is the design file itself. For a plain set they are the same.
    EXPECT_EQ(recent->GetCurrentFilePath(), Folder("native"));
    EXPECT_EQ(recent->GetLatestFilePath(), designs.filePath(QStringLiteral("native/board.PcbDoc")));
    ZrJobFileInfo record = recent->GetJobFileInfo(300);
    EXPECT_TRUE(record.valid && record.converted);
    EXPECT_EQ(record.convertedPaths, converted);
    // The type is the value handed in by the caller, unlike a plain set, whose record gets 6.
    EXPECT_EQ(record.optType, 21u);
    EXPECT_EQ(record.urls, design);
    EXPECT_EQ(record.folder, Folder("native"));

    EXPECT_TRUE(recent->SetJobSetInfo(300, QStringLiteral("2x3")));
    EXPECT_EQ(recent->GetJobFileInfo(300).setInfo, QStringLiteral("2x3"));

    // The same design again: the entry moves, and the fresh record has no
    // URLs and no panel information.
    recent->OnUpdatePCBFileList(300, designs.filePath(QStringLiteral("native/board.PcbDoc")), design, converted, 21);
    record = recent->GetJobFileInfo(300);
    EXPECT_TRUE(record.urls.isEmpty());
    EXPECT_TRUE(record.setInfo.isEmpty());
    EXPECT_EQ(PathsOf(Stored()).size(), 1);

    // A plain set opened afterwards is no conversion; an empty list no job.
    recent->OnUpdateFileList(301, Files({"plain/top.gbr"}));
    EXPECT_FALSE(recent->IsPCBFile());
    // The converted paths are filled here, so the empty URL list alone is what makes the call have
    // no effect.
    recent->OnUpdatePCBFileList(302, QStringLiteral("x.PcbDoc"), {}, converted, 21);
    EXPECT_FALSE(recent->GetJobFileInfo(302).valid);
    EXPECT_FALSE(recent->IsPCBFile());
}

TEST_F(RecentFiles, VanishedEntryIsDroppedAtLoadButStaysInTheFileUntilTheNextSave)
{
    // One job number serves three designs and still gives three entries: the list goes by files,
    // and the job number only selects the record.
    for (const char* name : {"one", "two", "three"})
        recent->OnUpdateFileList(400, Files({QStringLiteral("%1/top.gbr").arg(QLatin1String(name))}));
    ASSERT_EQ(PathsOf(Stored()), QStringList({Folder("three"), Folder("two"), Folder("one")}));
    ASSERT_TRUE(QDir(Folder("two")).removeRecursively());
    // The raw bytes are kept so that a rewrite during loading would show, even one that changed
    // only the encoding.
    const QByteArray before = ReadBytes(history);

    QSignalSpy announced(recent, &ZrRecentlyFile::UpdateFileList);
    recent->LoadHistory();
    EXPECT_EQ(LastAnnounced(announced), QStringList({Folder("three"), Folder("one")}));
    EXPECT_EQ(ReadBytes(history), before);

    recent->OnUpdateFileList(401, Files({"four/top.gbr"}));
    EXPECT_EQ(PathsOf(Stored()), QStringList({Folder("four"), Folder("three"), Folder("one")}));
}

TEST_F(RecentFiles, ReopeningAnEntryOpensItsFilesOrReportsItsLoss)
{
    const QList<QUrl> kept = Files({"kept/top.gbr", "kept/drill.drl"});
    recent->OnUpdateFileList(500, kept);
    recent->OnUpdateFileList(501, Files({"lost/top.gbr"}));
    QSignalSpy opened(recent, &ZrRecentlyFile::OpenFileList);
    QSignalSpy announced(recent, &ZrRecentlyFile::UpdateFileList);

    // The design opened last is at index 0, so "lost" is 0 and "kept" is 1. Opening an entry emits
    // its files in their stored order and neither moves the entry nor announces the list.
    recent->OpenRecentFile(1);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<QList<QUrl>>(), kept);
    recent->OpenRecentFile(2);
    recent->OpenRecentFile(-1);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(announced.count(), 0) << "an index without an entry changes nothing";

    ASSERT_TRUE(QDir(Folder("lost")).removeRecursively());
    QString shownText;
    QTimer answer;
    // Reopening the lost entry blocks in a modal box, so a repeating timer answers it from the
    // box's own event loop. It skips widgets that are not a visible message box and tries again 10
    // ms later. The text is read before the click, since the click ends the box.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            shownText = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(10);
    recent->OpenRecentFile(0);
    answer.stop();

    EXPECT_EQ(shownText, QStringLiteral("\r\nThe file does not exist !"));
    EXPECT_EQ(opened.count(), 1);
    // Unlike loading, which leaves the file alone, this loss is announced and saved at once.
    EXPECT_EQ(LastAnnounced(announced), QStringList({Folder("kept")}));
    EXPECT_EQ(PathsOf(Stored()), QStringList({Folder("kept")}));
}

TEST_F(RecentFiles, UnwritableHistoryIsReportedAndTheListStillChanges)
{
    // A folder at this path makes opening the file for writing fail. The fixture has already
    // removed the history file, so the folder can be created.
    ASSERT_TRUE(QDir().mkpath(history)) << "a folder where the file should be";
    LogCapture log;
    recent->OnUpdateFileList(600, Files({"a/top.gbr"}));
    EXPECT_EQ(recent->GetLatestFilePath(), Folder("a"));
    EXPECT_EQ(log.Count("WARN", "recent-file list"), 1);
    // The fixture's QFile::remove does not delete a folder, so one left here would keep later
    // tests from storing their list.
    ASSERT_TRUE(QDir(history).removeRecursively());
}
