// The BOM export template: its built-in order, the user's order and the
// save into the settings file, which keeps what else the file holds.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "deskshell/bom/BomTemplateConfig.h"

namespace {

// Column codes 0 to 10 in ascending order, which is what columns() must return as long as no
// non-empty list has been set.
const QVector<int> kBuiltInOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// A file that cannot be opened yields a marker text instead of empty bytes. The marker is neither
// valid JSON nor equal to any content written here, so a missing file fails the comparison that
// follows.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE returns from this helper only, so after a failed open the calling test still runs
// on. The file is closed when the helper returns, so the bytes are on disk before save reads them.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Builds the array expected under "bomtitle", one object per code in list order: {5, -1} becomes
// [{"code": 5}, {"code": -1}].
QJsonArray Titles(const QVector<int>& codes)
{
    QJsonArray titles;
    for (int code : codes)
        titles.append(QJsonObject{{"code", code}});
    return titles;
}

// Each test gets its own scratch folder, but the template is one object for the whole process.
// Columns and file path carry over from test to test, so the later tests set their columns first.
class BomTemplateConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

}  // namespace

// Runs first in its program: the process-wide template is still untouched.
TEST_F(BomTemplateConfigTest, StartsWithTheBuiltInOrderAndIgnoresAnEmptyList)
{
    BomTemplateConfig* config = BomTemplateConfig::instance();
    EXPECT_EQ(config, BomTemplateConfig::instance());
    EXPECT_EQ(config->columns(), kBuiltInOrder);
    config->setColumns({});
    EXPECT_EQ(config->columns(), kBuiltInOrder);
    // A negative code is accepted and keeps its place in the order.
    config->setColumns({5, -1, 0});
    EXPECT_EQ(config->columns(), QVector<int>({5, -1, 0}));
    // An empty list leaves the order set last in place; it does not bring back the built-in one.
    config->setColumns({});
    EXPECT_EQ(config->columns(), QVector<int>({5, -1, 0}));
    // The file lies in the per-user data folder of this process's home.
    EXPECT_EQ(config->filePath(),
              QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Pellora/bomtemplate.json"));
}

// What save makes of the file that is there before.
TEST_F(BomTemplateConfigTest, SaveKeepsTheOtherMembersOfAJsonObjectOnly)
{
    BomTemplateConfig* config = BomTemplateConfig::instance();
    config->setColumns({5, 4, 100, -1});
    // The old "bomtitle" differs from the columns being saved, so the case shows that this member
    // is replaced as a whole, not merged.
    const QJsonObject other{{"bomtitle", Titles({1, 2})}, {"language", "en"}, {"nested", QJsonObject{{"a", 1}}}};
    struct Case {
        const char* name;
        QByteArray before;  // empty: no file
        QJsonObject expected;
    } cases[] = {
        {"no file yet", QByteArray(), QJsonObject{{"bomtitle", Titles({5, 4, 100, -1})}}},
        {"a JSON object with other members", QJsonDocument(other).toJson(),
         QJsonObject{{"bomtitle", Titles({5, 4, 100, -1})}, {"language", "en"}, {"nested", QJsonObject{{"a", 1}}}}},
        {"text that is no JSON", "bomtitle = 1, 2\n", QJsonObject{{"bomtitle", Titles({5, 4, 100, -1})}}},
        {"a JSON array", "[1, 2, 3]", QJsonObject{{"bomtitle", Titles({5, 4, 100, -1})}}},
        {"an empty file", "\n", QJsonObject{{"bomtitle", Titles({5, 4, 100, -1})}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The running number gives each case a file of its own, template0.json to template4.json,
        // so no case sees the result of another.
        const QString file = path(QStringLiteral("template%1.json").arg(n++));
        if (!c.before.isEmpty())
            WriteAll(file, c.before);
        ASSERT_TRUE(config->save(file));
        QJsonParseError error{};
        const QJsonDocument written = QJsonDocument::fromJson(ReadAll(file), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        EXPECT_EQ(written.object(), c.expected);
        // Written indented, one member per line.
        EXPECT_TRUE(ReadAll(file).contains("\n    \"bomtitle\": ["));
    }
}

TEST_F(BomTemplateConfigTest, SaveWithoutAPathUsesTheSettingsFile)
{
    BomTemplateConfig* config = BomTemplateConfig::instance();
    const QString kept = config->filePath();
    config->setColumns({3, 9});

    // With neither an argument nor a settings path there is nowhere to write, so save must return
    // false.
    config->setFilePath(QString());
    EXPECT_FALSE(config->save(QString()));

    config->setFilePath(path("settings.json"));
    ASSERT_TRUE(config->save(QString()));
    EXPECT_EQ(QJsonDocument::fromJson(ReadAll(path("settings.json"))).object(),
              QJsonObject({{"bomtitle", Titles({3, 9})}}));

    // The default place: the data folder as the program provisions it.
    config->setFilePath(kept);
    // save does not create missing folders, so the data folder has to exist first; mkpath also
    // succeeds when it already does.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(kept).path()));
    ASSERT_TRUE(config->save(QString()));
    EXPECT_EQ(QJsonDocument::fromJson(ReadAll(kept)).object(), QJsonObject({{"bomtitle", Titles({3, 9})}}));
    QFile::remove(kept);
}

// A place that cannot be written: false, and what was there stays.
TEST_F(BomTemplateConfigTest, SaveFailsWithoutTouchingWhatIsThere)
{
    BomTemplateConfig* config = BomTemplateConfig::instance();
    config->setColumns({7});

    EXPECT_FALSE(config->save(path("missing/folder/template.json")));
    // The failed save must not leave a newly made parent folder behind.
    EXPECT_FALSE(QFileInfo::exists(path("missing")));

    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.json"));
    EXPECT_FALSE(config->save(path("folder.json")));
    EXPECT_TRUE(QFileInfo(path("folder.json")).isDir());
}

// The same for files that permissions keep from being read or replaced.
TEST_F(BomTemplateConfigTest, SaveFailsOnFilesItMayNotReadOrReplace)
{
    BomTemplateConfig* config = BomTemplateConfig::instance();
    config->setColumns({7});
    const QByteArray before = "{\n    \"keep\": true\n}\n";
    const QString locked = path("locked/template.json");
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    WriteAll(locked, before);
    // Only the folder loses its write permission: its entries can still be reached and read, but
    // none can be created or replaced.
    ASSERT_TRUE(QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    if (QFile(path("locked/probe")).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "the file system ignores permissions here (running as root?)";
    EXPECT_FALSE(config->save(locked));
    EXPECT_EQ(ReadAll(locked), before);
    // Write permission has to come back so that the scratch folder can be removed with its
    // contents.
    ASSERT_TRUE(QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));

    const QString unreadable = path("unreadable.json");
    WriteAll(unreadable, before);
    // This file could be written but not read. Saving would lose the "keep" member, so save has to
    // refuse.
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
    EXPECT_FALSE(config->save(unreadable));
    // ReadAll needs the read permission again, or it would return its marker instead of the
    // content.
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(ReadAll(unreadable), before);
}
