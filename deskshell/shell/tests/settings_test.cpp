/*
 * Exercises ZrBasicSettings on a real file in a temporary folder. Each case builds a fresh
 * SettingsFolder, usually plants raw bytes as the settings file, calls getters or setters, and
 * then checks the value read back or the bytes and JSON left on disk. The settings object exists
 * before its file does, and tests rewrite the file beneath it, so the getters have to answer from
 * the current file and not from a copy taken at construction. Log warnings are counted through
 * LogCapture, which must be alive before the call that logs.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>

#include "deskshell/shell/ZrBasicSettings.h"
#include "shell_test_support.h"

namespace {

// The member order matters: settings is built from temp.path(), so temp must be declared first.
// Destruction runs the other way, so the folder outlives the settings object.
struct SettingsFolder {
    QTemporaryDir temp;
    ZrBasicSettings settings{temp.path()};
    // The path is asked of the settings object, so Put writes the very file that the getters read.
    QString File() const { return settings.FilePath(); }
    void Put(const QByteArray& bytes) const { WriteBytes(File(), bytes); }
};

}  // namespace

TEST(BasicSettings, ReadersTakeTheirDefaultsAndLimits)
{
    // Both 0 and 1 come back as 2, and 30 comes back unchanged. A number held in a string, text
    // that is not JSON and a root that is an array also give 2, which is the default.
    const struct {
        const char* text;
        int cacheTime;
    } cases[] = {
        {"{\"Cache_time\": 0}", 2},  {"{\"Cache_time\": 1}", 2}, {"{\"Cache_time\": 30}", 30},
        {"{\"Cache_time\": \"9\"}", 2}, {"not json", 2},           {"[1, 2]", 2},
    };
    for (const auto& c : cases) {
        SettingsFolder f;
        f.Put(c.text);
        EXPECT_EQ(f.settings.GetCacheTime(), c.cacheTime) << c.text;
        // No row holds the keys behind the remaining getters, so these must give their defaults
        // whether the file is sound, unparsable or the wrong kind of JSON. The cache path falls
        // back to the settings folder itself.
        EXPECT_EQ(f.settings.GetCachePath(), f.temp.path()) << c.text;
        EXPECT_TRUE(f.settings.GetFreeRegister()) << c.text;
        EXPECT_FALSE(f.settings.GetCloseState()) << c.text;
        EXPECT_EQ(f.settings.GetHistoryPath(), QString()) << c.text;
        const ZrWindowGeometry g = f.settings.GetGeometry();
        EXPECT_TRUE(g.isMax) << c.text;
        EXPECT_EQ(g.width, 0) << c.text;
        const ZrProxySettings p = f.settings.GetProxy();
        EXPECT_FALSE(p.enable) << c.text;
        EXPECT_EQ(p.port, 0) << c.text;
    }
    // No file at all reads as defaults too.
    SettingsFolder none;
    EXPECT_EQ(none.settings.GetCacheTime(), 2);
    // The work folder is derived from the cache path, which here is the settings folder because no
    // key sets it.
    EXPECT_EQ(none.settings.GetTgzWorkDir(), none.temp.path() + QStringLiteral("/tgzWorkDir"));
}

TEST(BasicSettings, FolderKeysFallBackWhenTheFolderIsGone)
{
    SettingsFolder f;
    const QString cache = f.temp.path() + QStringLiteral("/cache");
    const QString stack = f.temp.path() + QStringLiteral("/mystack");
    QDir().mkpath(cache);
    QDir().mkpath(stack);
    // An empty object gives the setters a file to update. Without a file, a setter such as
    // SetShowDemo returns false.
    f.Put("{}");
    ASSERT_TRUE(f.settings.SetCachePath(cache));
    ASSERT_TRUE(f.settings.SetStackCachePath(stack));
    EXPECT_EQ(f.settings.GetCachePath(), cache);
    EXPECT_EQ(f.settings.GetStackCachePath(), stack);
    EXPECT_EQ(f.settings.GetTgzWorkDir(), cache + QStringLiteral("/tgzWorkDir"));

    // Only the folders go; the file still names them. The getters must therefore check the disk at
    // the time of the call and not trust the stored path.
    QDir(cache).removeRecursively();
    QDir(stack).removeRecursively();
    EXPECT_EQ(f.settings.GetCachePath(), f.temp.path());
    const QString fallback = f.temp.path() + QStringLiteral("/stack");
    EXPECT_EQ(f.settings.GetStackCachePath(), fallback);
    // The test never makes this folder, so the settings object must have created it by the time
    // its path is used.
    EXPECT_TRUE(QFileInfo(fallback).isDir());
}

TEST(BasicSettings, WritingKeepsOtherKeysAndFailsOnAFileThatCannotBeRead)
{
    SettingsFolder f;
    // No file: nothing is written, and the failure is told.
    {
        LogCapture log;
        EXPECT_FALSE(f.settings.SetShowDemo(0));
        EXPECT_FALSE(QFileInfo::exists(f.File()));
        EXPECT_EQ(log.Count("WARN", "basic.json"), 1);
    }
    // "custom" stands for a key the class has no accessor for here. Its nested array shows that a
    // whole subtree survives a write, not just plain values.
    f.Put("{\"Cache_time\": 30, \"custom\": {\"a\": [1, 2]}, \"Language\": \"zh\"}");
    ASSERT_TRUE(f.settings.SetLanguage(QStringLiteral("en")));
    // The values are x, y, width, height and isMax. Storing false for isMax is telling, because
    // the default is true.
    ASSERT_TRUE(f.settings.SetGeometry({10, 20, 800, 600, false}));
    const QJsonObject o = ReadObject(f.File());
    EXPECT_EQ(o.value(QStringLiteral("Cache_time")).toInt(), 30);
    EXPECT_EQ(o.value(QStringLiteral("custom")).toObject().value(QStringLiteral("a")).toArray().size(), 2);
    EXPECT_EQ(f.settings.GetLanguage(), QStringLiteral("en"));
    EXPECT_EQ(f.settings.GetLanguageSys(), 1);
    const ZrWindowGeometry g = f.settings.GetGeometry();
    EXPECT_EQ(g.x, 10);
    EXPECT_EQ(g.height, 600);
    EXPECT_FALSE(g.isMax);
    // Indented JSON, no temporary file left behind.
    EXPECT_TRUE(ReadBytes(f.File()).contains("\n    \"Cache_time\": 30"));
    // The exact list also proves that rewriting a sound file makes no ".bad" copy.
    EXPECT_EQ(QDir(f.temp.path()).entryList(QDir::Files), QStringList{QStringLiteral("basic.json")});
}

// A damaged file reads as far as it is sound: the settings before the damage
// are kept (read and written back), the others take their defaults, and the
// damaged bytes are kept once as ".bad" before the first write replaces the
// file whole.
TEST(BasicSettings, DamagedFileKeepsItsSoundSettingsAndIsKeptOnceAsBad)
{
    // In the first row the brace inside the string "}" must not close an object, and both members
    // before the final comma are whole, so both are kept. In the second, the 3 might be the start
    // of 30, so the unfinished member is dropped. In the third the colon is missing after
    // "Cache_time", and "Show_demo" is lost too although it is well formed, because reading stops
    // at the damage. The last two rows hold no object and keep nothing.
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList kept;  // the keys read from it
    } cases[] = {
        {"cut short after a member", "{\"Language\": \"zh\", \"custom\": {\"a\": [1, {\"b\": \"}\"}]},", {"Language", "custom"}},
        {"cut inside a value", "{\"Language\": \"zh\", \"Cache_time\": 3", {"Language"}},
        {"broken in the middle", "{\"Language\": \"zh\", \"Cache_time\" 30, \"Show_demo\": 1}", {"Language"}},
        {"no object", "[1, 2, 3]", {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsFolder f;
        f.Put(c.bytes);
        LogCapture log;
        EXPECT_EQ(f.settings.GetLanguage(), c.kept.contains("Language") ? QStringLiteral("zh") : QString());
        EXPECT_EQ(f.settings.GetCacheTime(), 2);  // the default: the damage took it
        ASSERT_TRUE(f.settings.SetCacheTime(5));
        EXPECT_EQ(ReadBytes(f.File() + QStringLiteral(".bad")), c.bytes);
        // QJsonObject::keys() returns sorted keys, so the expected list is sorted as well. The
        // first row gives Cache_time, Language, custom, with capitals before small letters.
        QStringList keys = c.kept;
        keys << QStringLiteral("Cache_time");
        keys.sort();
        EXPECT_EQ(ReadObject(f.File()).keys(), keys);
        // Two reads and one write have met the damaged file by now, yet it is reported once.
        EXPECT_EQ(log.Count("WARN", "is damaged"), 1);
        // The file is sound now: the next write keeps the key written before.
        ASSERT_TRUE(f.settings.SetShowDemo(1));
        // Show_demo adds exactly one key, even in the row whose damaged text contained it, since
        // that member was not carried over.
        EXPECT_EQ(ReadObject(f.File()).size(), keys.size() + 1);
        // The second write must not replace the ".bad" copy with the file that is now sound.
        EXPECT_EQ(ReadBytes(f.File() + QStringLiteral(".bad")), c.bytes);
        EXPECT_EQ(log.Count("WARN", "is damaged"), 1);
    }
}

TEST(BasicSettings, ProxyPasswordIsStoredOnlyProtected)
{
    SettingsFolder f;
    f.Put("{\"Cache_time\": 30, \"x\": 4}");
    ZrProxySettings p;
    p.enable = true;
    // The spaces and the tab must be gone in the stored JSON, not merely trimmed when read.
    p.ip = QStringLiteral("  127.0.0.1 \t");
    p.port = 8080;
    p.account = QStringLiteral("user");
    p.password = QStringLiteral("Sup3r-secret");
    ASSERT_TRUE(f.settings.SetProxy(p));

    // The raw bytes are searched, so the clear password would be found under whatever key it was
    // written.
    const QByteArray bytes = ReadBytes(f.File());
    EXPECT_FALSE(bytes.contains("Sup3r-secret"));
    const QJsonObject stored = ReadObject(f.File());
    EXPECT_EQ(stored.value(QStringLiteral("Cache_time")).toInt(), 30);
    EXPECT_EQ(stored.value(QStringLiteral("x")).toInt(), 4);
    const QJsonObject proxy = stored.value(QStringLiteral("proxy")).toObject();
    EXPECT_EQ(proxy.value(QStringLiteral("proxy_ip")).toString(), QStringLiteral("127.0.0.1"));
    // Without this check, a setter that simply dropped the password would pass the search above.
    EXPECT_FALSE(proxy.value(QStringLiteral("proxy_password")).toString().isEmpty());

    const ZrProxySettings back = f.settings.GetProxy();
    EXPECT_TRUE(back.enable);
    EXPECT_EQ(back.ip, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(back.port, 8080);
    EXPECT_EQ(back.account, QStringLiteral("user"));
    EXPECT_EQ(back.password, QStringLiteral("Sup3r-secret"));
}

TEST(BasicSettings, PlainLegacyProxyPasswordReadsBackAndIsProtectedAtTheNextWrite)
{
    SettingsFolder f;
    f.Put("{\"proxy\": {\"proxy_enable\": true, \"proxy_ip\": \" host \", \"proxy_port\": 3128, "
          "\"proxy_password\": \"legacy-plain\"}}");
    // The clear password is returned as it stands, and the address is trimmed on reading too.
    // Passing the same struct back changes nothing but the stored form of the password.
    ZrProxySettings p = f.settings.GetProxy();
    EXPECT_EQ(p.password, QStringLiteral("legacy-plain"));
    EXPECT_EQ(p.ip, QStringLiteral("host"));
    ASSERT_TRUE(f.settings.SetProxy(p));
    EXPECT_FALSE(ReadBytes(f.File()).contains("legacy-plain"));
    EXPECT_EQ(f.settings.GetProxy().password, QStringLiteral("legacy-plain"));
}

TEST(BasicSettings, ImpedanceConstantsAreDecimalStringsAndTheirWriterCreatesTheFile)
{
    SettingsFolder f;
    const ZrImpedanceConfig defaults = f.settings.GetImpedanceConfig();
    EXPECT_DOUBLE_EQ(defaults.etchFactor, 0.0127);
    EXPECT_DOUBLE_EQ(defaults.copperRate, 70.0);

    // Three fields are changed and the others keep the struct's own defaults. All the same,
    // etch_factor is written as "0.0127", so the setter stores untouched fields too.
    ZrImpedanceConfig c;
    c.er1 = 4.35;
    c.c1 = 0.02;
    c.copperRate = 65.5;
    ASSERT_TRUE(f.settings.SetImpedanceConfig(c));
    const QJsonObject o = ReadObject(f.File());
    EXPECT_EQ(o.size(), 1);
    const QJsonObject stored = o.value(QStringLiteral("impedance_config")).toObject();
    // The constants checked here have four decimals, except copper_rate, which has two: 4.35
    // becomes "4.3500" and 65.5 becomes "65.50".
    EXPECT_EQ(stored.value(QStringLiteral("Er1")).toString(), QStringLiteral("4.3500"));
    EXPECT_EQ(stored.value(QStringLiteral("C1")).toString(), QStringLiteral("0.0200"));
    EXPECT_EQ(stored.value(QStringLiteral("etch_factor")).toString(), QStringLiteral("0.0127"));
    EXPECT_EQ(stored.value(QStringLiteral("copper_rate")).toString(), QStringLiteral("65.50"));
    EXPECT_DOUBLE_EQ(f.settings.GetImpedanceConfig().er1, 4.35);

    // A JSON number counts as its value; a field missing or neither a number
    // nor a decimal string keeps its default.
    f.Put("{\"impedance_config\": {\"Er1\": 5, \"Er2\": \"x\", \"CEr\": \"3.9000\"}, \"keep\": 1}");
    const ZrImpedanceConfig mixed = f.settings.GetImpedanceConfig();
    EXPECT_DOUBLE_EQ(mixed.er1, 5.0);
    // "x" is no decimal string, so er2 stays at its default of 4.2, while the number 5 and the
    // string "3.9000" are both accepted.
    EXPECT_DOUBLE_EQ(mixed.er2, 4.2);
    EXPECT_DOUBLE_EQ(mixed.cer, 3.9);
    ASSERT_TRUE(f.settings.SetImpedanceConfig(mixed));
    EXPECT_EQ(ReadObject(f.File()).value(QStringLiteral("keep")).toInt(), 1);
}
