// The Qt SQL driver "SQLITECIPHER", the package loader, the shipped package
// database and the facade's download, check and installation of a newer
// database. Fixture databases are written through the driver and read back
// by Debian's sqlcipher command as an independent check.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "PackageDbWriter.h"
#include "auditcore/bomsmt/SmtPackageInfo.h"
#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/SqlCipherDriver.h"
#include "deskshell/net/tests/facade_test_support.h"
#include "deskshell/net/zrPackageLoad.h"
#include "deskshell/testsupport/EventWaits.h"

namespace {

// Fixtures are written under this key unless a test passes another. zrPackageLoad takes nothing
// but a path, so its own key must equal this one for the fixture databases to load.
const QString kPassword = QStringLiteral("vlorq8364");

// Alias and regex are derived from the name, so a test can foretell them: "D-PITCH1" gives
// "D-PITCH1-alias" and "d-pitch1". The numbers are passed as text, which lets a row hold an empty
// height or a fractional pin count.
PackageDbPackage Pkg(int type, const QString& name, const QString& sort, const QString& pitch,
                     const QString& pins = "2") {
    PackageDbPackage p;
    p.typeId = type;
    p.name = name;
    p.alias = name + "-alias";
    p.regex = name.toLower();
    // length, lengthrange, height, heightrange, width, widthrange, pins, pitch, pinspace, sort
    p.numbers = QStringList{"1.6", "0.1", "", "0.1", "0.8", "0.1", pins, pitch, "0.8", sort};
    return p;
}

// Types "cap" (two packages out of order, one equal-sort pair), "bare"
// without packages and "diode".
PackageDbContent SampleContent() {
    // A type is given as id, name and polarity. The last package points to type 9, which is not in
    // the list: it counts as a row of the package table, five in all, but must not turn up in a
    // loaded table. The pin count "3.9" is there to show how a fraction is read.
    PackageDbContent c;
    c.types = {{1, "cap", 0}, {2, "bare", 1}, {3, "diode", 1}};
    c.packages = {Pkg(1, "C-SORT2", "2", "0"), Pkg(1, "C-SORT1", "1", "0"), Pkg(3, "D-PITCH2", "1", "2"),
                  Pkg(3, "D-PITCH1", "1", "1", "3.9"), Pkg(9, "ORPHAN", "1", "0")};
    return c;
}

// Creates the parent folder first, since the installed database's folder may not exist yet. A
// failed write is recorded with EXPECT and the path is returned all the same, because ASSERT
// cannot be used in a function that returns a value.
QString WriteDb(const QString& path, const PackageDbContent& content, const QString& password = kPassword) {
    QString error;
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(WritePackageDb(path, password, content, error)) << error.toStdString();
    return path;
}

// The parser is a single instance for the whole process, so a table set by one test is still there
// in the next. Tests therefore put a known table in place before they load.
SmtPackageTable CurrentTable() {
    SmtPackageTable table;
    SmtPackageInfoParser::GetInstance()->GetAllPackageInfo(table);
    return table;
}

// A table the tests recognise as "not replaced".
void PutMarkerTable() {
    // No fixture has a type called "marker", so its presence after a load means that
    // SetPackageInfo was not called again with loaded rows.
    SmtPackageTable marker;
    marker["marker"].subTypes.push_back(SmtPackageSubComptype());
    SmtPackageInfoParser::GetInstance()->SetPackageInfo(marker);
}

// A missing tool and a failed run both give false. Callers that need to tell them apart ask
// FindTool first and skip the test.
bool SqlcipherReads(const QString& path, const QString& password, QByteArray& output) {
    const QString tool = FindTool("sqlcipher");
    if (tool.isEmpty()) return false;
    // The key has to come before the first statement that reads, because SQLCipher needs it to
    // decrypt the first page.
    const QByteArray script = "PRAGMA key='" + password.toUtf8() + "';\nSELECT count(*) FROM tbl_sub_comptype;\n";
    return RunTool(tool, {path}, script, output);
}

// Starts each test without an installed database or service folder and with the marker table set,
// so whatever is found afterwards was produced by that test. Net() is used after the base SetUp
// and before the base TearDown.
class PackageTest : public FacadeFixture {
protected:
    void SetUp() override {
        FacadeFixture::SetUp();
        QDir(Net()->GetAppDataPath() + "/service").removeRecursively();
        QFile::remove(Net()->InstalledPackagePath());
        PutMarkerTable();
    }
    void TearDown() override {
        QFile::remove(Net()->InstalledPackagePath());
        FacadeFixture::TearDown();
    }
    // A folder that does not exist gives an empty list too, so an empty result means no file was
    // left behind, not that the folder was made.
    QStringList ServiceFiles() const { return QDir(Net()->GetAppDataPath() + "/service").entryList(QDir::Files); }
    // One login whose reply names the database address.
    void LogInWithDbUrl(const QString& url) {
        // The address reaches the facade through the login reply, the way UpdatePackageFile later
        // finds it. An ASSERT that fails here ends this helper but not the calling test, which
        // goes on with its next line.
        Json::Value data(Json::objectValue);
        data["dburl"] = url.toStdString();
        ASSERT_EQ(LogInUser(data), 0);
        ASSERT_EQ(Net()->GetPackageDbUrl(), url);
    }
};

}  // namespace

TEST(SqlCipherDriver, OpensWithTheKeyAndReadsTextAndNumbersByIndexAndName) {
    QTemporaryDir dir;
    const QString path = WriteDb(dir.path() + "/sample.db", SampleContent());
    {
        // The inner scope ends the database and query objects before removeDatabase is called. Qt
        // warns that the connection is still in use, and its queries stop working, if one of them
        // is alive at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase("SQLITECIPHER", "driver-test");
        db.setDatabaseName(path);
        db.setPassword(kPassword);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The constant 2.5 gives a floating point column, which the table itself need not have.
        // Ordered by id, the rows are cap, bare and diode, so the fourth next() must report the
        // end.
        ASSERT_TRUE(q.exec("SELECT name, polarity, 2.5 AS half FROM tbl_comptype ORDER BY id"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "cap");
        EXPECT_EQ(q.value("polarity").toInt(), 0);
        EXPECT_DOUBLE_EQ(q.value("half").toDouble(), 2.5);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value("name").toString(), "bare");
        EXPECT_EQ(q.value(1).toInt(), 1);
        EXPECT_TRUE(q.next());
        EXPECT_FALSE(q.next());
        EXPECT_FALSE(q.exec("SELECT nothing FROM no_table"));
        db.close();
        EXPECT_FALSE(db.isOpen());
    }
    QSqlDatabase::removeDatabase("driver-test");

    QByteArray output;
    // The skip returns from the test, so it stands after the driver's own checks, which then run
    // on machines without the command as well.
    if (FindTool("sqlcipher").isEmpty()) GTEST_SKIP() << "sqlcipher command not installed";
    ASSERT_TRUE(SqlcipherReads(path, kPassword, output));
    // Five rows, the package of the unknown type included, because this query counts the table
    // without joining it to the types.
    EXPECT_EQ(output.trimmed(), "5");
    output.clear();
    // The result of the run is ignored: whatever exit code the command gives for a wrong key, it
    // must not print the right count.
    SqlcipherReads(path, "wrong-key", output);
    EXPECT_NE(output.trimmed(), "5");
}

// SQLCipher accepts a wrong key without complaint until a page is read, so open() has to read from
// the file to refuse the first two cases.
TEST(SqlCipherDriver, AWrongKeyAFileOfAnotherKindOrAMissingFileDoNotOpen) {
    QTemporaryDir dir;
    const QString path = WriteDb(dir.path() + "/sample.db", SampleContent());
    WriteFileBytes(dir.path() + "/text.db", QByteArray(4096, 'x'));
    const struct {
        QString path;
        QString password;
    } cases[] = {{path, "wrong"}, {dir.path() + "/text.db", kPassword}, {dir.path() + "/missing.db", kPassword}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("SQLITECIPHER", "refused");
            db.setDatabaseName(c.path);
            db.setPassword(c.password);
            EXPECT_FALSE(db.open());
        }
        QSqlDatabase::removeDatabase("refused");
    }
    // SQLite by default creates a file that is missing. A refused open must not leave an empty
    // database where none was.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/missing.db"));
}

TEST(PackageLoad, RowsBecomeTypesInTheOrderOfSortThenPitch) {
    QTemporaryDir dir;
    const QString path = WriteDb(dir.path() + "/sample.db", SampleContent());
    PutMarkerTable();
    // The marker set just before must be gone afterwards: a successful load replaces the whole
    // table instead of adding to it.
    ASSERT_TRUE(zrPackageLoad().Load(path));
    const SmtPackageTable table = CurrentTable();
    // Of three types in the file two remain. "bare" has no packages and drops out, and the package
    // of type 9 brings no type of its own.
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.count("bare"), 0u);
    EXPECT_EQ(table.count("marker"), 0u);
    const SmtPackageComptype& cap = table.at("cap");
    EXPECT_EQ(cap.polarity, 0);
    ASSERT_EQ(cap.subTypes.size(), 2u);
    // C-SORT2 was written first, so this order comes from the sort column and not from the order
    // of insertion.
    EXPECT_EQ(cap.subTypes[0].name, "C-SORT1");
    EXPECT_EQ(cap.subTypes[1].name, "C-SORT2");
    const SmtPackageComptype& diode = table.at("diode");
    EXPECT_EQ(diode.polarity, 1);
    ASSERT_EQ(diode.subTypes.size(), 2u);
    const SmtPackageSubComptype& first = diode.subTypes[0];
    // Both diode packages have sort 1, so pitch decides: 1 comes before 2, although the row with
    // pitch 2 was written first.
    EXPECT_EQ(first.name, "D-PITCH1");
    // Written as "3.9": the fraction is cut off, not rounded, which would give 4.
    EXPECT_EQ(first.pins, 3);
    EXPECT_EQ(first.alias, "D-PITCH1-alias");
    EXPECT_EQ(first.regex, "d-pitch1");
    EXPECT_DOUBLE_EQ(first.length, 1.6);
    EXPECT_DOUBLE_EQ(first.width, 0.8);
    EXPECT_DOUBLE_EQ(first.height, 0.0);  // an empty value
    EXPECT_DOUBLE_EQ(first.pitch, 1.0);
    EXPECT_EQ(diode.subTypes[1].name, "D-PITCH2");
}

TEST(PackageLoad, NothingLoadedLeavesTheTableAsItWas) {
    QTemporaryDir dir;
    PackageDbContent noRows;
    // A type without packages makes a readable database that yields no rows. Load counts this as a
    // failure, just like a file it cannot open.
    noRows.types = {{1, "cap", 0}};
    const QString empty = WriteDb(dir.path() + "/empty.db", noRows);
    const QString wrongKey = WriteDb(dir.path() + "/other.db", SampleContent(), "another-key");
    WriteFileBytes(dir.path() + "/junk.db", "SQLite format 3 but not really");
    for (const QString& path : {empty, wrongKey, dir.path() + "/junk.db", dir.path() + "/missing.db"}) {
        SCOPED_TRACE(path.toStdString());
        // Set again in each round, so that a table replaced by one case could not hide behind the
        // check of another.
        PutMarkerTable();
        EXPECT_FALSE(zrPackageLoad().Load(path));
        EXPECT_EQ(CurrentTable().count("marker"), 1u);
    }
}

TEST(PackageLoad, TheShippedDatabaseLoadsAndTheSqlcipherCommandReadsIt) {
    const QString shipped = QString::fromUtf8(PELLORA_PROGRAM_DIR) + "/dfmbominfo.db";
    ASSERT_TRUE(QFileInfo::exists(shipped));
    PutMarkerTable();
    ASSERT_TRUE(zrPackageLoad().Load(shipped));
    const SmtPackageTable table = CurrentTable();
    ASSERT_TRUE(table.count("standard"));
    EXPECT_EQ(table.at("standard").subTypes.front().name, "0201");
    std::string name;
    // The parser finds the package name inside a part description, using the table just loaded.
    EXPECT_TRUE(SmtPackageInfoParser::GetInstance()->GetPackageInfo("RES 10K 0603 1%", name));
    EXPECT_EQ(name, "0603");

    QByteArray output;
    if (FindTool("sqlcipher").isEmpty()) GTEST_SKIP() << "sqlcipher command not installed";
    ASSERT_TRUE(SqlcipherReads(shipped, net_facade_settings::PackageDbPassword(), output));
    // toInt() gives 0 for text that is not a number, so an error message in the output fails this
    // check as well.
    EXPECT_GT(output.trimmed().toInt(), 10);
}

TEST(PackageFiles, AFailedCopyLeavesTheDestinationAsItWas) {
    QTemporaryDir dir;
    WriteFileBytes(dir.path() + "/new.db", "new");
    WriteFileBytes(dir.path() + "/installed.db", "old");
    // The last argument allows an existing destination to be replaced. With true the missing
    // source must fail before the old file is touched; with false the existing file alone is
    // reason enough to refuse.
    EXPECT_FALSE(ZrNetConnect::CopyFileToPath(dir.path() + "/missing.db", dir.path() + "/installed.db", true));
    EXPECT_FALSE(ZrNetConnect::CopyFileToPath(dir.path() + "/new.db", dir.path() + "/installed.db", false));
    EXPECT_EQ(ReadFileBytes(dir.path() + "/installed.db"), "old");
    // A folder that cannot take the partial copy: the copy fails, nothing moves.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The result is kept instead of expected, because a user such as root may write in spite of
    // the permissions. In that case the copy succeeds and the old content is not looked for.
    const bool copied = ZrNetConnect::CopyFileToPath(dir.path() + "/new.db", dir.path() + "/installed.db", true);
    // Write permission comes back before the next checks, which copy into this folder, and before
    // QTemporaryDir has to delete it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!copied) {
        EXPECT_EQ(ReadFileBytes(dir.path() + "/installed.db"), "old");
    }
    EXPECT_TRUE(ZrNetConnect::CopyFileToPath(dir.path() + "/new.db", dir.path() + "/deeper/installed.db", true));
    EXPECT_TRUE(ZrNetConnect::CopyFileToPath(dir.path() + "/new.db", dir.path() + "/installed.db", true));
    EXPECT_EQ(ReadFileBytes(dir.path() + "/installed.db"), "new");
    // The two files are new.db and installed.db; the folder "deeper" is not counted. A partial
    // copy left behind would make three.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(PackageTest, WithoutAnAddressTheInstalledDatabaseLoadsFromTheEventLoop) {
    // Installed before the login, so it is already in place when the update finds no address to
    // download from.
    WriteDb(Net()->InstalledPackagePath(), SampleContent());
    LogInWithDbUrl("");
    Net()->UpdatePackageFile();
    EXPECT_EQ(CurrentTable().count("marker"), 1u);  // not at once
    ASSERT_TRUE(QTest::qWaitFor([] { return CurrentTable().count("cap") == 1; }, eventwaits::kHangMs));
}

TEST_F(PackageTest, ADownloadedDatabaseThatLoadsIsInstalledAndDeleted) {
    const QString served = Path("served");
    WriteDb(served + "/new.db", SampleContent());
    m_http.ServeFolder("/db", served);
    PackageDbContent old;
    // The installed database has a type that the served one lacks, so waiting for "cap" cannot be
    // satisfied by loading the old file.
    old.types = {{1, "oldtype", 0}};
    old.packages = {Pkg(1, "OLD", "1", "0")};
    WriteDb(Net()->InstalledPackagePath(), old);
    LogInWithDbUrl(m_http.BaseUrl() + "/db/new.db");
    Net()->UpdatePackageFile();
    // The candidate's check, installation and deletion come in the one
    // handler that loads the table.
    ASSERT_TRUE(QTest::qWaitFor([] { return CurrentTable().count("cap") == 1; }, eventwaits::kHangMs));
    // Equal sums show that the installed file is the downloaded one byte for byte, not merely that
    // its rows reached the table.
    EXPECT_EQ(ZrNetConnect::GetFileMd5(Net()->InstalledPackagePath()), ZrNetConnect::GetFileMd5(served + "/new.db"));
    EXPECT_TRUE(ServiceFiles().isEmpty());
}

TEST_F(PackageTest, ACandidateWithoutRowsIsDeletedAndTheInstalledOneLoadedAgain) {
    const QString served = Path("served");
    PackageDbContent noRows;
    noRows.types = {{1, "cap", 0}};
    WriteDb(served + "/empty.db", noRows);
    m_http.ServeFolder("/db", served);
    WriteDb(Net()->InstalledPackagePath(), SampleContent());
    // Taken before the update starts, to prove afterwards that the refused candidate did not
    // overwrite the installed file.
    const QString installedMd5 = ZrNetConnect::GetFileMd5(Net()->InstalledPackagePath());
    LogInWithDbUrl(m_http.BaseUrl() + "/db/empty.db");
    Net()->UpdatePackageFile();
    // The refused candidate goes in the handler that loads the installed table.
    ASSERT_TRUE(QTest::qWaitFor([] { return CurrentTable().count("diode") == 1; }, eventwaits::kHangMs));
    EXPECT_EQ(ZrNetConnect::GetFileMd5(Net()->InstalledPackagePath()), installedMd5);
    EXPECT_TRUE(ServiceFiles().isEmpty());
}

TEST_F(PackageTest, AFailedDownloadLoadsTheInstalledDatabase) {
    WriteDb(Net()->InstalledPackagePath(), SampleContent());
    // No folder is served in this test, so the request cannot deliver a database.
    LogInWithDbUrl(m_http.BaseUrl() + "/db/not-there.db");
    Net()->UpdatePackageFile();
    // The failed candidate goes in the handler that loads the installed table.
    ASSERT_TRUE(QTest::qWaitFor([] { return CurrentTable().count("cap") == 1; }, eventwaits::kHangMs));
    EXPECT_TRUE(QFileInfo::exists(Net()->InstalledPackagePath()));
    EXPECT_TRUE(ServiceFiles().isEmpty());
}

TEST_F(PackageTest, FileDownNamesEachFileApartAndReportsIt) {
    m_http.ServeFolder("/files", Path("files"));
    WriteFileBytes(Path("files/a.png"), "png-bytes");
    QSignalSpy finished(Net(), &ZrNetConnect::FileDownFinish);
    // An empty address still makes the service folder. The wait below expects two reports, one for
    // each real download.
    Net()->FileDown("");
    EXPECT_TRUE(QFileInfo(Net()->GetAppDataPath() + "/service").isDir());
    Net()->FileDown(m_http.BaseUrl() + "/files/a.png");
    Net()->FileDown(m_http.BaseUrl() + "/files/a.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, eventwaits::kHangMs));
    // The signal's first argument is the path of the saved file. The same address asked for twice
    // must give two paths, or the second download would write over the first.
    EXPECT_NE(finished[0][0].toString(), finished[1][0].toString());
    for (const auto& args : finished) EXPECT_EQ(ReadFileBytes(args[0].toString()), "png-bytes");
}
