/*
 * Checks how the per-user data folder is filled at start and how the application object uses it.
 * The first tests run Provision on a throwaway pair of folders and compare the results with files
 * placed beside the program or with the built-in resources. The last two go through the single
 * ZrApp instance and the user's real data location, so what they write outlives the test, and each
 * calls InitDataFolder before relying on the files.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStandardPaths>

#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/ZrDataFolder.h"
#include "shell_test_support.h"

namespace {

struct Folders {
    // Members are initialised in the order of declaration, so this must stay above the two paths
    // built from it.
    QTemporaryDir temp;
    QString program = temp.path() + QStringLiteral("/program");
    QString data = temp.path() + QStringLiteral("/data");
    // Only the program folder is created; the data folder is left for Provision to make.
    Folders() { QDir().mkpath(program); }
    QString Data(const char* name) const { return data + QLatin1Char('/') + QLatin1String(name); }
    QString Program(const char* name) const { return program + QLatin1Char('/') + QLatin1String(name); }
};

}  // namespace

TEST(DataFolder, FirstStartWithNothingBesideTheProgramUsesTheBuiltInFiles)
{
    Folders f;
    zrdata::Provision(f.program, f.data);
    const QJsonObject basic = ReadObject(f.Data("basic.json"));
    // The whole object is compared, so a surplus key fails as well as a missing one. The order of
    // insertion does not matter.
    QJsonObject expected;
    expected.insert(QStringLiteral("Cache_path"), QString());
    expected.insert(QStringLiteral("Cache_time"), 2);
    expected.insert(QStringLiteral("ShowDemo"), 0);
    expected.insert(QStringLiteral("UpdateState"), 0);
    expected.insert(QStringLiteral("FreeRegister"), 1);
    EXPECT_EQ(basic, expected);

    const QJsonObject parameters = ReadObject(f.Data("parameters.json"));
    EXPECT_EQ(parameters, ReadObject(QStringLiteral(":/data/parameters.json")));
    EXPECT_EQ(parameters.size(), 12);
    // The number is stored as text; toString gives an empty string for a JSON number, so this
    // checks the type too.
    EXPECT_EQ(parameters.value(QStringLiteral("Quantity")).toString(), QStringLiteral("10"));
    // These have no built-in version, so without a source they must stay absent.
    for (const char* absent : {"mm", "history", "dfmbominfo.db"}) EXPECT_FALSE(QFileInfo::exists(f.Data(absent))) << absent;

    const ZrBasicSettings settings(f.data);
    EXPECT_EQ(settings.GetCacheTime(), 2);
    // An empty Cache_path makes the settings fall back to the data folder itself.
    EXPECT_EQ(settings.GetCachePath(), f.data);
}

TEST(DataFolder, FilesBesideTheProgramAreCopiedOnTheFirstStartOnly)
{
    Folders f;
    // Holds just one of the usual keys, so the comparison below shows that a file is copied as it
    // is and not merged with the built-in one.
    WriteBytes(f.Program("basic.json"), "{\"Cache_time\": 30}");
    WriteBytes(f.Program("parameters.json"), "{\"Quantity\": \"7\"}");
    // The explicit length is needed because the first byte is zero and would otherwise end the
    // string at once.
    WriteBytes(f.Program("mm"), QByteArray("\x00\x01\x02", 3));
    WriteBytes(f.Program("history"), "h");
    zrdata::Provision(f.program, f.data);
    EXPECT_EQ(ReadBytes(f.Data("basic.json")), QByteArray("{\"Cache_time\": 30}"));
    EXPECT_EQ(ReadBytes(f.Data("parameters.json")), QByteArray("{\"Quantity\": \"7\"}"));
    EXPECT_EQ(ReadBytes(f.Data("mm")), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(ReadBytes(f.Data("history")), QByteArray("h"));
    EXPECT_FALSE(QFileInfo::exists(f.Data("dfmbominfo.db")));

    // Later starts keep the data folder's copies.
    WriteBytes(f.Program("basic.json"), "{\"Cache_time\": 99}");
    WriteBytes(f.Program("mm"), "changed");
    zrdata::Provision(f.program, f.data);
    EXPECT_EQ(ReadBytes(f.Data("basic.json")), QByteArray("{\"Cache_time\": 30}"));
    EXPECT_EQ(ReadBytes(f.Data("mm")), QByteArray("\x00\x01\x02", 3));
}

TEST(DataFolder, UnreadableSourceWritesNoEmptyTargetAndTheBuiltInFileIsUsed)
{
    Folders f;
    // Entries of those names that cannot be read as files.
    QDir().mkpath(f.Program("basic.json"));
    // Opening a directory as a file fails even for a user whom permission bits would not stop.
    QDir().mkpath(f.Program("parameters.json"));
    QDir().mkpath(f.Program("mm"));
    zrdata::Provision(f.program, f.data);
    EXPECT_EQ(ReadBytes(f.Data("basic.json")), ReadBytes(QStringLiteral(":/data/basic.json")));
    EXPECT_EQ(ReadBytes(f.Data("parameters.json")), ReadBytes(QStringLiteral(":/data/parameters.json")));
    // With no built-in copy to fall back on, a failed copy must leave nothing, not an empty file.
    EXPECT_FALSE(QFileInfo::exists(f.Data("mm")));

    EXPECT_FALSE(zrdata::CopyWhole(f.Program("missing"), f.Data("target")));
    EXPECT_FALSE(QFileInfo::exists(f.Data("target")));
}

TEST(DataFolder, ApplicationObjectUsesTheUserDataHome)
{
    ZrApp* app = ZrApp::GetInstance();
    EXPECT_EQ(app, ZrApp::GetInstance());
    EXPECT_TRUE(app->GetAppStatus());
    app->InitDataFolder();
    // The generic location does not depend on the application's name, so the test program and the
    // real one resolve to the same parent folder.
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Pellora");
    EXPECT_EQ(app->GetDataPath(), expected);
    EXPECT_TRUE(QFileInfo(expected + QStringLiteral("/basic.json")).isFile());
    EXPECT_TRUE(QFileInfo(expected + QStringLiteral("/parameters.json")).isFile());
}

TEST(DataFolder, HistoryPathIsWrittenWhenItDiffersEvenOnlyInLetterCase)
{
    ZrApp* app = ZrApp::GetInstance();
    app->InitDataFolder();
    const QString file = app->GetDataPath() + QStringLiteral("/basic.json");
    app->SetHistoryPath(QStringLiteral("/boards/Alpha"));
    // Read straight after the call, so the setter must have written the file before returning.
    EXPECT_EQ(ReadObject(file).value(QStringLiteral("history_path")).toString(), QStringLiteral("/boards/Alpha"));

    // Folder names may differ only in case on a case-sensitive file system, so the comparison must
    // respect case.
    app->SetHistoryPath(QStringLiteral("/boards/ALPHA"));
    EXPECT_EQ(ReadObject(file).value(QStringLiteral("history_path")).toString(), QStringLiteral("/boards/ALPHA"));
    EXPECT_EQ(app->GetHistoryPath(), QStringLiteral("/boards/ALPHA"));

    // An equal path writes nothing: a change made behind its back stays.
    QJsonObject o = ReadObject(file);
    o.insert(QStringLiteral("history_path"), QStringLiteral("elsewhere"));
    WriteObject(file, o);
    // The new path is compared with the one held in memory, which is still "/boards/ALPHA", and
    // not with the edited file.
    app->SetHistoryPath(QStringLiteral("/boards/ALPHA"));
    EXPECT_EQ(ReadObject(file).value(QStringLiteral("history_path")).toString(), QStringLiteral("elsewhere"));
    // Loading is what brings the file's value into memory.
    app->LoadHistoryPath();
    EXPECT_EQ(app->GetHistoryPath(), QStringLiteral("elsewhere"));
}
