/*
 * Checks how audit rule files are parsed, completed from the built-in defaults, written and
 * located. JSON texts go straight into parseAuditRules() or through files in a QTemporaryDir, and
 * the outcome is judged by the status and the ordered list of keys and rules. RulesText() supplies
 * the frame a file needs, a "1oz" array inside a "ZiviDuzor" object. The built-in resource is read
 * through the same functions and compared with a table of expected values and with the copy in the
 * program folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "deskshell/auditrules/AuditRuleFile.h"

namespace {

QByteArray RulesText(const QByteArray& entries) {
    return "{\"ZiviDuzor\": {\"1oz\": [" + entries + "]}}";
}

QStringList Keys(const AuditRuleList& list) {
    QStringList keys;
    for (const AuditRuleEntry& entry : list.entries) keys.append(entry.key);
    return keys;
}

// An entry's key is its first member in QJsonObject's sorted order, not in file order: beside
// "MinLineWidth", "Aa" becomes the key, while "zz" sorts later and is passed over. Repeated keys
// stay separate entries, and an empty array still counts as Read.
TEST(AuditRuleFileTest, EntriesInFileOrderWithTheirKeys) {
    struct Case {
        const char* what;
        QByteArray entries;
        QStringList keys;
    };
    const std::vector<Case> cases = {
        {"one rule", R"({"MinLineWidth": {"action": 1, "up": 0.124}})", {"MinLineWidth"}},
        {"same key twice, file order kept",
         R"({"MinLineWidth": {"action": 1}}, {"Slot": {}}, {"MinLineWidth": {"action": 0}})",
         {"MinLineWidth", "Slot", "MinLineWidth"}},
        {"second member sorting after", R"({"MinLineWidth": {"action": 1}, "zz": 1})", {"MinLineWidth"}},
        {"second member sorting before", R"({"MinLineWidth": {"action": 1}, "Aa": 1})", {"Aa"}},
        {"non-objects and empty objects skipped", R"(1, "MinLineWidth", [], {}, null, {"Slot": {}})", {"Slot"}},
        {"empty array", "", {}},
    };
    for (const Case& c : cases) {
        AuditRuleList list = parseAuditRules(RulesText(c.entries));
        EXPECT_EQ(list.status, AuditRuleStatus::Read) << c.what;
        EXPECT_EQ(Keys(list), c.keys) << c.what;
    }
}

TEST(AuditRuleFileTest, RuleObjectIsTheMemberValue) {
    AuditRuleList list =
        parseAuditRules(RulesText(R"({"MinLineWidth": {"action": 1, "up": 0.124}}, {"Slot": "not an object"})"));
    ASSERT_EQ(list.entries.size(), 2);
    EXPECT_DOUBLE_EQ(list.entries[0].rule.value("up").toDouble(), 0.124);
    // An entry whose value is not an object keeps its key and place with an empty rule, unlike
    // array elements that are not objects themselves, which are dropped.
    EXPECT_TRUE(list.entries[1].rule.isEmpty());
}

// The root object, the "ZiviDuzor" object and the "1oz" array must each be present with the right
// type. One miss gives NotRuleFile and no entries, and "2oz" does not stand in for "1oz".
TEST(AuditRuleFileTest, BrokenFilesAreNotRuleFiles) {
    struct Case {
        const char* what;
        QByteArray text;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{\"ZiviDuzor\": "},
        {"empty text", ""},
        {"root an array", "[{\"ZiviDuzor\": {\"1oz\": []}}]"},
        {"ZiviDuzor missing", "{\"Other\": {\"1oz\": []}}"},
        {"ZiviDuzor an array", "{\"ZiviDuzor\": []}"},
        {"1oz missing, 2oz present", "{\"ZiviDuzor\": {\"2oz\": [{\"Slot\": {}}]}}"},
        {"1oz an object", "{\"ZiviDuzor\": {\"1oz\": {\"MinLineWidth\": {\"action\": 1}}}}"},
    };
    for (const Case& c : cases) {
        AuditRuleList list = parseAuditRules(c.text);
        EXPECT_EQ(list.status, AuditRuleStatus::NotRuleFile) << c.what;
        EXPECT_TRUE(list.entries.isEmpty()) << c.what;
    }
}

TEST(AuditRuleFileTest, OtherCopperArraysAreIgnored) {
    AuditRuleList list = parseAuditRules(
        R"({"ZiviDuzor": {"2oz": [{"Slot": {"action": 1}}], "1oz": [{"MinLineWidth": {"action": 1}}]}})");
    EXPECT_EQ(list.status, AuditRuleStatus::Read);
    EXPECT_EQ(Keys(list), QStringList{"MinLineWidth"});
}

// 1 and 1.0 are the same JSON number. 1.5 is not truncated to 1, and neither the string "1" nor
// true is converted.
TEST(AuditRuleFileTest, OnlyAnIntegralOneEnables) {
    struct Case {
        const char* rule;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {R"({"action": 1})", true},   {R"({"action": 1.0})", true}, {R"({"action": 0})", false},
        {R"({})", false},             {R"({"action": 2})", false},  {R"({"action": 1.5})", false},
        {R"({"action": "1"})", false}, {R"({"action": true})", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(auditRuleEnabled(QJsonDocument::fromJson(c.rule).object()), c.enabled) << c.rule;
}

// A path that cannot be read as a file gives Missing, which is distinct from NotRuleFile for text
// that was read but has the wrong shape.
TEST(AuditRuleFileTest, MissingAndUnreadableFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(readAuditRules(dir.filePath("sys.json")).status, AuditRuleStatus::Missing);
    EXPECT_EQ(readAuditRules(dir.path()).status, AuditRuleStatus::Missing);  // a folder

    QFile file(dir.filePath("sys.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(RulesText(R"({"MinLineWidth": {"action": 1}})"));
    file.close();
    AuditRuleList list = readAuditRules(file.fileName());
    EXPECT_EQ(list.status, AuditRuleStatus::Read);
    EXPECT_EQ(Keys(list), QStringList{"MinLineWidth"});
}

// The defaults of every rule, in the order the rule file keeps them.
const std::vector<std::pair<const char*, std::vector<std::pair<const char*, double>>>> kDefaults = {
#include "rule_defaults.inc"
};

TEST(AuditRuleFileTest, BuiltInDefaultsHoldEveryRuleInOrder) {
    AuditRuleList list = readAuditRules(auditRuleResourcePath());
    ASSERT_EQ(list.status, AuditRuleStatus::Read);
    ASSERT_EQ(list.entries.size(), static_cast<int>(kDefaults.size()));
    for (int i = 0; i < list.entries.size(); ++i) {
        const AuditRuleEntry& entry = list.entries[i];
        EXPECT_EQ(entry.key, QString::fromLatin1(kDefaults[i].first)) << i;
        // The table's fields are merged onto an action of 1 and whole objects are compared, so a
        // missing, extra or altered field in the resource fails.
        QJsonObject expected{{"action", 1}};
        for (const auto& field : kDefaults[i].second) expected.insert(field.first, field.second);
        EXPECT_EQ(entry.rule, expected) << kDefaults[i].first;
    }
    QJsonObject width = builtinAuditRule("MinLineWidth");
    EXPECT_EQ(width.value("gen").toDouble(), 0.2032);
    EXPECT_EQ(width.value("up").toDouble(), 0.124);
    EXPECT_EQ(width.value("low").toDouble(), 0.0990001);
    EXPECT_EQ(builtinAuditRule("DrlDensity").value("density").toInt(0), 120000);
    EXPECT_TRUE(builtinAuditRule("NoSuchRule").isEmpty());
}

TEST(AuditRuleFileTest, BuiltInDefaultsAreInTheWritersLayout) {
    QFile resource(auditRuleResourcePath());
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    QByteArray text = resource.readAll();
    // Parsing and writing again has to reproduce each byte, so an edit of the resource must keep
    // Qt's indentation, sorted member order and number format.
    EXPECT_EQ(QJsonDocument::fromJson(text).toJson(QJsonDocument::Indented), text);
}

TEST(AuditRuleFileTest, ProgramFolderCopyEqualsTheDefaults) {
    QFile resource(auditRuleResourcePath());
    QFile copy(QString::fromUtf8(PELLORA_PROGRAM_DIR) + QStringLiteral("/sys.json"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), resource.readAll());
}

// The writer puts the entries in order under "ZiviDuzor"/"1oz" and replaces
// an old file only when the new one is complete.
TEST(AuditRuleFileTest, WriterReplacesTheFileWhole) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.path() + "/sys.json";
    // PCBSize stands first although it sorts after MinLineWidth, so finding MinLineWidth at index
    // 1 shows that the writer keeps the given order.
    const QVector<AuditRuleEntry> entries = {{"PCBSize", QJsonObject{{"action", 1}}},
                                             {"MinLineWidth", QJsonObject{{"action", 0}, {"low", 0.0990001}}}};
    QString error;
    ASSERT_TRUE(writeAuditRules(path, entries, &error)) << qPrintable(error);
    AuditRuleList read = readAuditRules(path);
    ASSERT_EQ(read.status, AuditRuleStatus::Read);
    ASSERT_EQ(read.entries.size(), 2);
    EXPECT_EQ(read.entries[1].key, "MinLineWidth");
    EXPECT_EQ(read.entries[1].rule.value("low").toDouble(), 0.0990001);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    EXPECT_TRUE(text.startsWith("{\n    \"ZiviDuzor\": {\n        \"1oz\": [\n"));
    // Hidden files are listed too, so a temporary file left by the writer would show up.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sys.json"});

    // A path that cannot be written: false with a reason, nothing left behind.
    error.clear();
    // The writer does not create the absent folder, so a caller has to provide it. The next call
    // names a folder as the target, which fails as well.
    EXPECT_FALSE(writeAuditRules(folder.path() + "/missing/sys.json", entries, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(writeAuditRules(folder.path(), entries, &error));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sys.json"});
}

}  // namespace

namespace {

// Missing parent folders are created first, and the file's destructor closes it, which flushes the
// bytes before the caller reads them. ASSERT_TRUE leaves this helper only; the calling test goes
// on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The pointer leads into the list, so the list must outlive it and stay unchanged. The first match
// wins for a repeated key, and null means the key is absent.
const AuditRuleEntry* EntryOf(const AuditRuleList& list, const QString& key) {
    for (const AuditRuleEntry& entry : list.entries)
        if (entry.key == key) return &entry;
    return nullptr;
}

}  // namespace

TEST(AuditRuleFileTest, ADamagedFileIsReadAsFarAsItIsSoundAndTheRestComesFromTheDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sys.json");
    const AuditRuleList defaults = readAuditRules(auditRuleResourcePath());
    ASSERT_GE(defaults.entries.size(), 3);
    const QString first = defaults.entries[0].key;
    const QString second = defaults.entries[1].key;
    // The file was cut inside its third entry; the first two were changed.
    const QByteArray whole = RulesText("{\"" + first.toUtf8() + "\": {\"action\": 0, \"gen\": 7.5}},\n" + "{\"" +
                                       second.toUtf8() + "\": {\"action\": 0}},\n{\"Extra\": {\"act");
    // RulesText() still adds its closing brackets to the first text, but they land inside the open
    // string "act, so it stays broken. The second text ends right after the first "},\n", with one
    // whole entry and no closing brackets. The third is given a length because it begins with a
    // NUL byte, where a plain C string would end.
    const struct {
        const char* what;
        QByteArray text;
        int kept;  // how many of the two changed entries survive
    } cases[] = {
        {"cut inside an entry", whole, 2},
        {"cut after the first entry", whole.left(whole.indexOf("},\n") + 3), 1},
        {"not JSON at all", QByteArray("\x00\x01 garbage", 11), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.text);
        bool damaged = false;
        const AuditRuleList list = readAuditRulesOrDefaults(path, &damaged);
        EXPECT_TRUE(damaged);
        EXPECT_EQ(list.status, AuditRuleStatus::Read);
        // Every built-in rule is there, in the built-in order.
        ASSERT_EQ(list.entries.size(), defaults.entries.size());
        for (int i = 0; i < defaults.entries.size(); ++i) EXPECT_EQ(list.entries[i].key, defaults.entries[i].key);
        const QJsonObject firstRule = EntryOf(list, first)->rule;
        // With kept = 1 the first rule has action 0 and gen 7.5 from the file and its other fields
        // from the defaults, while the second still has its default action. With kept = 2 the
        // second has action 0 as well.
        if (c.kept >= 1) {
            EXPECT_EQ(firstRule.value("action").toInt(), 0);
            EXPECT_EQ(firstRule.value("gen").toDouble(), 7.5);
            // A field the entry lacks comes from the defaults.
            for (auto it = defaults.entries[0].rule.constBegin(); it != defaults.entries[0].rule.constEnd(); ++it)
                EXPECT_TRUE(firstRule.contains(it.key())) << it.key().toStdString();
        } else {
            EXPECT_EQ(firstRule, defaults.entries[0].rule);
        }
        EXPECT_EQ(EntryOf(list, second)->rule.value("action").toInt(),
                  c.kept >= 2 ? 0 : defaults.entries[1].rule.value("action").toInt());
        EXPECT_EQ(EntryOf(list, "Extra"), nullptr);
    }

    // A sound file is read as it is, a missing one is missing.
    WriteFile(path, RulesText(R"({"MinLineWidth": {"action": 1}})"));
    // Starts as true, so the call has to clear it.
    bool damaged = true;
    const AuditRuleList sound = readAuditRulesOrDefaults(path, &damaged);
    EXPECT_FALSE(damaged);
    // A sound file is not topped up from the defaults: its single rule stays the only one.
    EXPECT_EQ(Keys(sound), QStringList{"MinLineWidth"});
    // A missing file yields neither the defaults nor the damage flag, so a caller has to handle
    // Missing itself.
    EXPECT_EQ(readAuditRulesOrDefaults(dir.filePath("none.json"), &damaged).status, AuditRuleStatus::Missing);
    EXPECT_FALSE(damaged);

    // Told about once per file.
    EXPECT_TRUE(firstWordOnDamagedRules(path));
    EXPECT_FALSE(firstWordOnDamagedRules(path));
    EXPECT_TRUE(firstWordOnDamagedRules(dir.filePath("other.json")));
}

TEST(AuditRuleFileTest, TheUsersOwnRulesAreReadFirstAndSavedWhereTheyCanBeWritten) {
    QTemporaryDir dir;
    const QString program = dir.filePath("program");
    const QString data = dir.filePath("data");
    QDir().mkpath(program);
    WriteFile(program + "/sys.json", RulesText(R"({"MinLineWidth": {"action": 1}})"));
    // Without a file of the user's the program folder's is read and saved.
    EXPECT_EQ(auditRuleReadPath(program, data), program + "/sys.json");
    EXPECT_EQ(auditRuleSavePath(program, data), program + "/sys.json");

    // A program folder nobody may write (a system-wide install): saved to
    // the user's data folder, which is read from then on. Where the test
    // runs with rights that write anything, a program folder that cannot
    // hold files (a plain file) stands for it.
    QFile::setPermissions(program + "/sys.json", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // The folder loses its write right but keeps the execute right, without which sys.json could
    // not be looked up in it.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(program + "/sys.json").isWritable()) {
        // Write access has to return before the folder's contents can be removed. WriteFile() then
        // creates a plain file named program, under which no sys.json can exist.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(program).removeRecursively();
        WriteFile(program, "not a folder");
    }
    const QString saved = auditRuleSavePath(program, data);
    EXPECT_EQ(saved, data + "/sys.json");
    QString error;
    // The write succeeds although the test never creates the data folder and writeAuditRules()
    // refuses an absent one, so the folder must be there once auditRuleSavePath() has returned.
    ASSERT_TRUE(writeAuditRules(saved, {{"MinLineSpace", QJsonObject{{"action", 1}}}}, &error)) << error.toStdString();
    EXPECT_EQ(auditRuleReadPath(program, data), data + "/sys.json");
    // The keys tell the two files apart: MinLineSpace was saved to data, MinLineWidth was in the
    // program folder.
    EXPECT_EQ(Keys(readAuditRules(auditRuleReadPath(program, data))), QStringList{"MinLineSpace"});
    EXPECT_EQ(auditRuleSavePath(program, data), data + "/sys.json");
    // The folder has to be writable again for QTemporaryDir to remove its contents at the end of
    // the test.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
