/*
 * Checks how the impedance constants are read from JSON and merged back into a settings file that
 * also holds other keys. Reading replaces only the constants it finds in usable form and leaves
 * the rest as they were; its result tells whether the text could be parsed, not whether a value
 * was taken. Saving rewrites its own section as fixed-decimal strings, keeps the other keys and
 * sets a damaged file aside under the suffix .bad. One table of member pointers lets the tests go
 * through the constants in a loop.
 */
#include <gtest/gtest.h>

#include "deskshell/impedance/ImpedanceConfig.h"
#include "impedance_test_support.h"

namespace {

// The eight constants in file order, for table checks.
struct ConstantRef {
    const char* key;
    // A pointer to member, read as config.*k.member, so one loop can reach any of the constants.
    double ImpedanceConfig::*member;
    double defaultValue;
    const char* defaultText;
};

// The texts are the stored form: four decimals, but two for copper_rate. A new constant needs a
// row here, and the section size of 8 checked in the tests changes with it.
const ConstantRef kConstants[] = {
    {"etch_factor", &ImpedanceConfig::etch_factor, 0.0127, "0.0127"},
    {"Er1", &ImpedanceConfig::Er1, 4.2, "4.2000"},
    {"Er2", &ImpedanceConfig::Er2, 4.2, "4.2000"},
    {"CEr", &ImpedanceConfig::CEr, 3.5, "3.5000"},
    {"C1", &ImpedanceConfig::C1, 0.0203, "0.0203"},
    {"C2", &ImpedanceConfig::C2, 0.0152, "0.0152"},
    {"C3", &ImpedanceConfig::C3, 0.0203, "0.0203"},
    {"copper_rate", &ImpedanceConfig::copper_rate, 70.0, "70.00"},
};

// Each instance has a folder of its own, deleted with it, so the tests share no files.
struct SettingsDir {
    QTemporaryDir temp;
    QString Basic() const { return temp.path() + QStringLiteral("/basic.json"); }
};

}  // namespace

TEST(ImpedanceConfig, DefaultsAtConstruction)
{
    const ImpedanceConfig c;
    for (const ConstantRef& k : kConstants) EXPECT_DOUBLE_EQ(c.*k.member, k.defaultValue) << k.key;
}

TEST(ImpedanceConfig, ReadingTakesStringsAndNumbersAndKeepsTheRest)
{
    // `result` is false only for the unclosed brace. Text that parses but lacks a usable Er1 still
    // gives true and leaves the old value. "nan" has a row because Qt's number parsing accepts it,
    // so it takes a separate check to refuse it.
    const struct {
        const char* what;
        const char* json;
        bool result;
        double er1;  // Er1 afterwards; it was 5 before
    } cases[] = {
        {"string", "{\"impedance_config\": {\"Er1\": \"3.8\"}}", true, 3.8},
        {"number", "{\"impedance_config\": {\"Er1\": 3.8}}", true, 3.8},
        {"padded string", "{\"impedance_config\": {\"Er1\": \" 3.8000 \"}}", true, 3.8},
        {"letters", "{\"impedance_config\": {\"Er1\": \"abc\"}}", true, 5},
        {"comma decimal", "{\"impedance_config\": {\"Er1\": \"3,8\"}}", true, 5},
        {"empty string", "{\"impedance_config\": {\"Er1\": \"\"}}", true, 5},
        {"not finite", "{\"impedance_config\": {\"Er1\": \"nan\"}}", true, 5},
        {"bool", "{\"impedance_config\": {\"Er1\": true}}", true, 5},
        {"null", "{\"impedance_config\": {\"Er1\": null}}", true, 5},
        {"section not an object", "{\"impedance_config\": \"Er1\"}", true, 5},
        {"no section", "{\"Language\": \"en\"}", true, 5},
        {"array", "[{\"impedance_config\": {\"Er1\": \"3.8\"}}]", true, 5},
        {"syntax error", "{\"impedance_config\": {\"Er1\": \"3.8\"}", false, 5},
    };
    for (const auto& c : cases) {
        ImpedanceConfig config;
        // 5 is neither the default 4.2 nor the 3.8 in the JSON, so a value left alone can be told
        // from one reset or read.
        config.Er1 = 5;
        EXPECT_EQ(config.fromJson(QString::fromUtf8(c.json)), c.result) << c.what;
        EXPECT_DOUBLE_EQ(config.Er1, c.er1) << c.what;
        for (const ConstantRef& k : kConstants) {
            if (k.member == &ImpedanceConfig::Er1) continue;
            EXPECT_DOUBLE_EQ(config.*k.member, k.defaultValue) << c.what;
        }
    }
}

TEST(ImpedanceConfig, LoadFileReadsTheSettingsFile)
{
    SettingsDir d;
    ImpedanceConfig config;
    // The file below never names C2, so this value must survive both failed loads and the partial
    // one.
    config.C2 = 0.5;
    EXPECT_FALSE(config.loadFile(d.Basic()));  // missing
    WriteBytes(d.Basic(), "");
    EXPECT_FALSE(config.loadFile(d.Basic()));  // empty
    // Windows line ends are accepted as well.
    WriteBytes(d.Basic(), "{\r\n \"impedance_config\": {\"C1\": \"0.0300\", \"copper_rate\": \"55.50\"}\r\n}\r\n");
    EXPECT_TRUE(config.loadFile(d.Basic()));
    EXPECT_DOUBLE_EQ(config.C1, 0.03);
    EXPECT_DOUBLE_EQ(config.copper_rate, 55.5);
    EXPECT_DOUBLE_EQ(config.C2, 0.5);
}

TEST(ImpedanceConfig, SavingWithoutAFileWritesTheSectionAloneAsDecimalStrings)
{
    SettingsDir d;
    ASSERT_TRUE(ImpedanceConfig().saveFile(d.Basic()));
    const QJsonObject o = ReadObject(d.Basic());
    EXPECT_EQ(o.keys(), QStringList{QStringLiteral("impedance_config")});
    EXPECT_EQ(o.value(QStringLiteral("impedance_config")).toObject().size(), 8);
    for (const ConstantRef& k : kConstants)
        EXPECT_EQ(ImpStoredConstant(d.Basic(), k.key), QString::fromLatin1(k.defaultText)) << k.key;
    // Pins the layout: four-space indentation, and keys in sorted order, which puts C1 first
    // rather than etch_factor.
    EXPECT_TRUE(ReadBytes(d.Basic()).contains("\n    \"impedance_config\": {\n        \"C1\": \"0.0203\""));
}

TEST(ImpedanceConfig, SavingKeepsEveryOtherKeyAndReplacesTheSection)
{
    SettingsDir d;
    // The key "old" inside the section shows that the section is replaced as a whole, while keys
    // outside it are kept, nested ones included.
    WriteBytes(d.Basic(), "{\"Cache_path\": \"/tmp/x\", \"Language\": \"zh\", \"x\": [1, {\"y\": 2}], "
                             "\"impedance_config\": {\"Er1\": \"9.0000\", \"old\": \"1\"}}");
    ImpedanceConfig c;
    c.Er1 = 3.85;
    c.C1 = 0.02034;      // four decimals are stored
    // 62.125 lies exactly halfway between two decimals, so the check below accepts both 62.12 and
    // 62.13.
    c.copper_rate = 62.125;
    ASSERT_TRUE(c.saveFile(d.Basic()));
    const QJsonObject o = ReadObject(d.Basic());
    EXPECT_EQ(o.value(QStringLiteral("Cache_path")).toString(), QStringLiteral("/tmp/x"));
    EXPECT_EQ(o.value(QStringLiteral("Language")).toString(), QStringLiteral("zh"));
    EXPECT_EQ(o.value(QStringLiteral("x")).toArray().at(1).toObject().value(QStringLiteral("y")).toInt(), 2);
    const QJsonObject section = o.value(QStringLiteral("impedance_config")).toObject();
    EXPECT_FALSE(section.contains(QStringLiteral("old")));
    EXPECT_EQ(section.value(QStringLiteral("Er1")).toString(), QStringLiteral("3.8500"));
    EXPECT_EQ(section.value(QStringLiteral("C1")).toString(), QStringLiteral("0.0203"));
    EXPECT_EQ(section.value(QStringLiteral("copper_rate")).toString().left(4), QStringLiteral("62.1"));

    ImpedanceConfig back;
    ASSERT_TRUE(back.loadFile(d.Basic()));
    EXPECT_DOUBLE_EQ(back.Er1, 3.85);
    // Precision beyond four decimals is lost in the file: 0.02034 comes back as 0.0203.
    EXPECT_DOUBLE_EQ(back.C1, 0.0203);
    // A sound file is updated without leaving a .bad copy.
    EXPECT_FALSE(QFileInfo::exists(d.Basic() + QStringLiteral(".bad")));
}

TEST(ImpedanceConfig, SavingOverADamagedFileKeepsItsBytesAsBad)
{
    // What was sound before the damage is kept beside the saved section.
    const std::pair<QByteArray, QStringList> cases[] = {
        {"{\"Language\": \"zh\",", {QStringLiteral("Language"), QStringLiteral("impedance_config")}},
        {"[1, 2]", {QStringLiteral("impedance_config")}},
    };
    // The cut-off object still yields its Language key. The array is valid JSON but has no keys to
    // keep, and it counts as damaged too.
    for (const auto& [damaged, keys] : cases) {
        SettingsDir d;
        WriteBytes(d.Basic(), damaged);
        ASSERT_TRUE(ImpedanceConfig().saveFile(d.Basic())) << damaged.constData();
        EXPECT_EQ(ReadObject(d.Basic()).keys(), keys);
        // The copy holds the exact bytes from before the save, so nothing the user had is lost.
        EXPECT_EQ(ReadBytes(d.Basic() + QStringLiteral(".bad")), damaged);
    }
}

TEST(ImpedanceConfig, SavingToAnyFileNameAndFailures)
{
    SettingsDir d;
    // The path is the file written, whatever its name.
    const QString other = d.temp.path() + QStringLiteral("/other.json");
    ASSERT_TRUE(ImpedanceConfig().saveFile(other));
    EXPECT_EQ(ImpStoredConstant(other, "CEr"), QStringLiteral("3.5000"));
    EXPECT_FALSE(QFileInfo::exists(d.Basic()));
    // No folder, or a folder in the file's place: false, nothing made.
    EXPECT_FALSE(ImpedanceConfig().saveFile(d.temp.path() + QStringLiteral("/none/basic.json")));
    EXPECT_FALSE(QFileInfo::exists(d.temp.path() + QStringLiteral("/none")));
    QDir().mkpath(d.Basic());
    EXPECT_FALSE(ImpedanceConfig().saveFile(d.Basic()));
    // The folder in the file's place is left there, neither removed nor replaced.
    EXPECT_TRUE(QFileInfo(d.Basic()).isDir());
}
