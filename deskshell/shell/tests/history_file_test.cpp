/*
 * Checks the recent-files history at two levels. Encode and Decode are compared with byte strings
 * built by hand from U32, Utf16 and Latin, including damaged and truncated ones. The RecentFiles
 * fixture tests then go through the history file itself, with ZrRecentlyFile on one side and a
 * separate Python codec on the other, so that a mistake made alike in the program's reader and
 * writer would still show.
 */
#include <gtest/gtest.h>

#include <QDataStream>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "deskshell/shell/tests/recent_files_fixture.h"
#include "deskshell/shell/tests/shell_test_support.h"

namespace {

// Big-endian pieces of a hand-made history file.
QByteArray U32(quint32 v)
{
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly);
    out << v;
    return b;
}
// The length prefix counts bytes, not characters, and each unit has its high byte first: "/b"
// becomes 00000004 002F 0062. A null string is stored differently, as the bare length 0xFFFFFFFF,
// which this helper does not produce.
QByteArray Utf16(const QString& text)
{
    QByteArray b = U32(quint32(text.size() * 2));
    for (QChar c : text) b += char(c.unicode() >> 8), b += char(c.unicode() & 0xFF);
    return b;
}
// Byte length and then the bytes, the form in which a URL's encoded text is stored.
QByteArray Latin(const char* text)
{
    return U32(quint32(qstrlen(text))) + QByteArray(text);
}

// The entries hold 1, 1 and 2 URLs; the second URL of the last one lets a test cut inside a list
// and still find a URL before the cut.
QList<ZrRecentEntry> SampleEntries()
{
    return {{QStringLiteral("/boards/first"), {QUrl::fromLocalFile(QStringLiteral("/boards/first/top.gbr"))}},
            {QStringLiteral("/boards/second.tgz"), {QUrl::fromLocalFile(QStringLiteral("/boards/second.tgz"))}},
            {QStringLiteral("/boards/third"),
             {QUrl::fromLocalFile(QStringLiteral("/boards/third/a.gbr")),
              QUrl::fromLocalFile(QStringLiteral("/boards/third/b.gbr"))}}};
}

const char* kPython = "/usr/bin/python3";

QString CodecScript()
{
    return QString::fromUtf8(PELLORA_SOURCE_DIR) + QStringLiteral("/deskshell/shell/tests/history_codec.py");
}

// Runs the independent codec; its standard output, or a failure.
::testing::AssertionResult RunCodec(const QStringList& args, QByteArray* output = nullptr)
{
    QProcess codec;
    codec.start(QString::fromLatin1(kPython), QStringList{CodecScript()} + args);
    if (!codec.waitForFinished(60000)) return ::testing::AssertionFailure() << "the codec did not finish";
    // The exit status is looked at first because an exit code means something only after a normal
    // exit. The codec's error output becomes the failure text.
    if (codec.exitStatus() != QProcess::NormalExit || codec.exitCode() != 0)
        return ::testing::AssertionFailure() << codec.readAllStandardError().toStdString();
    if (output) *output = codec.readAllStandardOutput();
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(HistoryFileTest, LayoutIsTheBigEndianStreamOfCountPathAndUrlList)
{
    const QList<ZrRecentEntry> entries = {
        {QStringLiteral("/b"), {QUrl(QStringLiteral("file:///b/x.gbr")), QUrl()}},
        {QString(), {}},
    };
    // An invalid URL and a null path are both written as the length 0xFFFFFFFF without bytes,
    // whereas an empty URL list is a count of 0.
    const QByteArray expected = U32(2) + Utf16(QStringLiteral("/b")) + U32(2) + Latin("file:///b/x.gbr") +
                                U32(0xffffffff) + U32(0xffffffff) + U32(0);
    EXPECT_EQ(zrhistory::Encode(entries).toHex().toStdString(), expected.toHex().toStdString());

    const QList<ZrRecentEntry> back = zrhistory::Decode(expected);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].path, QStringLiteral("/b"));
    EXPECT_EQ(back[0].urls, entries[0].urls);
    EXPECT_TRUE(back[1].path.isNull());
    EXPECT_TRUE(back[1].urls.isEmpty());
}

TEST(HistoryFileTest, DamagedFilesGiveTheEntriesReadBeforeTheDamage)
{
    const QByteArray whole = zrhistory::Encode(SampleEntries());
    const QByteArray firstEntry = Utf16(QStringLiteral("/boards/first")) + U32(1) +
                                  Latin(QUrl::fromLocalFile(QStringLiteral("/boards/first/top.gbr")).toEncoded());
    const struct {
        const char* what;
        QByteArray bytes;
        int entries;      // read
        int lastUrls;     // URLs of the last entry read, -1 to skip
    } cases[] = {
        {"empty file", QByteArray(), 0, -1},
        {"half a count", QByteArray("\0\0", 2), 0, -1},
        {"negative count", U32(0xffffffff) + firstEntry, 0, -1},
        {"count beyond the bytes", U32(0x7fffffff) + firstEntry, 0, -1},
        {"count one more than present", U32(2) + firstEntry, 1, 1},
        {"cut inside the third path", whole.left(whole.indexOf(QByteArray("\0t\0h", 4)) + 3), 2, 1},
        {"cut inside the third URL list", whole.left(whole.size() - 6), 3, 1},
        {"URL length beyond the end", U32(1) + Utf16(QStringLiteral("/p")) + U32(1) + U32(1000) + "file", 1, 0},
        {"URL count beyond the end", U32(1) + Utf16(QStringLiteral("/p")) + U32(0x7fffffff) + U32(0), 1, 0},
        {"path length beyond the end", U32(1) + U32(0x7ffffffe) + QByteArray(16, 'x'), 0, -1},
        {"odd path length", U32(1) + U32(3) + QByteArray(12, 'x'), 0, -1},
        {"whole", whole, 3, 2},
    };
    for (const auto& c : cases) {
        const QList<ZrRecentEntry> read = zrhistory::Decode(c.bytes);
        EXPECT_EQ(read.size(), c.entries) << c.what;
        if (c.lastUrls >= 0 && !read.isEmpty()) {
            EXPECT_EQ(read.last().urls.size(), c.lastUrls) << c.what;
        }
        // Only inputs that begin with the sample's count and first path length can be compared
        // with the sample; the others are built differently.
        if (!c.bytes.startsWith(whole.left(8))) continue;
        for (int i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].path, SampleEntries()[i].path) << c.what;
    }
}

TEST(HistoryFileTest, EveryTruncationGivesTheLeadingEntries)
{
    const QList<ZrRecentEntry> sample = SampleEntries();
    const QByteArray whole = zrhistory::Encode(sample);
    int previous = 0;
    // The range includes the full size, so the last round decodes the undamaged file and leaves
    // previous at the full count.
    for (int n = 0; n <= whole.size(); ++n) {
        const QList<ZrRecentEntry> read = zrhistory::Decode(whole.left(n));
        ASSERT_LE(read.size(), sample.size()) << n;
        EXPECT_GE(read.size(), previous) << "a longer prefix never gives fewer entries: " << n;
        previous = read.size();
        for (int i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].path, sample[i].path) << n;
            EXPECT_LE(read[i].urls.size(), sample[i].urls.size()) << n;
            for (int u = 0; u < read[i].urls.size(); ++u) EXPECT_EQ(read[i].urls[u], sample[i].urls[u]) << n;
        }
    }
    EXPECT_EQ(previous, sample.size());
}

TEST_F(RecentFiles, CorruptHistoryLoadsWithoutAbort)
{
    const QList<QUrl> kept = Files({"kept/top.gbr"});
    const QByteArray entry = Utf16(Folder("kept")) + U32(1) + Latin(kept[0].toEncoded());
    // The damage lies in the entry count, in the path length of a second entry, and in a URL
    // count. In each case the list must still be announced exactly once, with at most the one
    // intact entry.
    for (const QByteArray& bytes : {U32(0x7fffffff) + entry, U32(3) + entry + U32(0xfffffff0),
                                    U32(1) + Utf16(Folder("kept")) + U32(0x40000000) + U32(5)}) {
        WriteBytes(history, bytes);
        QSignalSpy announced(recent, &ZrRecentlyFile::UpdateFileList);
        recent->LoadHistory();
        ASSERT_EQ(announced.count(), 1);
        EXPECT_LE(announced.at(0).at(0).toStringList().size(), 1);
    }
}

TEST_F(RecentFiles, IndependentDecoderReadsWhatTheProgramWrote)
{
    if (!QFileInfo(QString::fromLatin1(kPython)).isExecutable()) GTEST_SKIP() << kPython << " absent";
    // Paths outside Latin-1 and outside the basic plane, and a name that
    // needs percent-encoding in its URL.
    const QList<QUrl> first = Files({QStringLiteral("板 α/top layer.gbr"), QStringLiteral("板 α/drill.drl")});
    const QList<QUrl> second = Files({QStringLiteral("set \U0001F600/board.tgz")});
    recent->OnUpdateFileList(700, first);
    recent->OnUpdateFileList(701, second);

    QByteArray output;
    ASSERT_TRUE(RunCodec({QStringLiteral("decode"), history}, &output));
    const QJsonObject doc = QJsonDocument::fromJson(output).object();
    EXPECT_EQ(doc.value(QStringLiteral("count")).toInt(), 2);
    const QJsonArray entries = doc.value(QStringLiteral("entries")).toArray();
    ASSERT_EQ(entries.size(), 2);
    // The newest entry comes first. A lone archive is listed under its own path, a set of board
    // files under its folder.
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("path")).toString(),
              designs.filePath(QStringLiteral("set \U0001F600/board.tgz")));
    EXPECT_EQ(entries[1].toObject().value(QStringLiteral("path")).toString(), Folder(QStringLiteral("板 α")));
    const QJsonArray urls = entries[1].toObject().value(QStringLiteral("urls")).toArray();
    ASSERT_EQ(urls.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(urls[i].toString().toLatin1(), first[i].toEncoded());
        // Holds for both URLs, since the folder name already contains a space.
        EXPECT_TRUE(urls[i].toString().contains(QStringLiteral("%20"))) << "encoded form, not display form";
    }
}

TEST_F(RecentFiles, ProgramReadsWhatTheIndependentEncoderWrote)
{
    if (!QFileInfo(QString::fromLatin1(kPython)).isExecutable()) GTEST_SKIP() << kPython << " absent";
    const QList<QUrl> first = Files({QStringLiteral("ü \U0001F600/top.gbr")});
    const QList<QUrl> second = Files({QStringLiteral("plain/a.gbr"), QStringLiteral("plain/b.gbr")});
    QJsonArray entries;
    auto add = [&](const QString& path, const QJsonArray& urls) {
        QJsonObject e;
        e.insert(QStringLiteral("path"), path);
        e.insert(QStringLiteral("urls"), urls);
        entries.append(e);
    };
    add(Folder(QStringLiteral("ü \U0001F600")), {QString::fromLatin1(first[0].toEncoded())});
    // Nothing creates this path, and LoadHistory is expected to leave it out of the announced
    // list.
    add(designs.filePath(QStringLiteral("vanished")), {});
    // The null between the two URLs makes the codec write an invalid URL.
    add(Folder("plain"),
        {QString::fromLatin1(second[0].toEncoded()), QJsonValue(), QString::fromLatin1(second[1].toEncoded())});
    QJsonObject doc;
    doc.insert(QStringLiteral("entries"), entries);
    ASSERT_TRUE(RunCodec({QStringLiteral("encode"), history,
                          QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact))}));

    QSignalSpy announced(recent, &ZrRecentlyFile::UpdateFileList);
    recent->LoadHistory();
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).toStringList(),
              QStringList({Folder(QStringLiteral("ü \U0001F600")), Folder("plain")}));

    QSignalSpy opened(recent, &ZrRecentlyFile::OpenFileList);
    recent->OpenRecentFile(0);
    // Indexes refer to the announced list, so 1 is the plain folder although it was third in the
    // file.
    recent->OpenRecentFile(1);
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened.at(0).at(0).value<QList<QUrl>>(), first);
    const QList<QUrl> plain = opened.at(1).at(0).value<QList<QUrl>>();
    ASSERT_EQ(plain.size(), 3);
    EXPECT_EQ(plain[0], second[0]);
    EXPECT_FALSE(plain[1].isValid()) << "the invalid URL stays in its place";
    EXPECT_EQ(plain[2], second[1]);
}
