/*
 * Checks how rule entries become audit items and how the global registry is filled. The builder
 * tests parse a small JSON rule text, hand it to createAuditItems or createHeadlessAuditItems, and
 * compare the items and the status that come back. They share auditItemRegistry, so the fixture
 * copies it before adding its own creators and puts the copy back at the end. Items come back as
 * raw pointers which the tests must delete. The last test works on the descriptor table and
 * registerAuditItems instead, and saves the registry by itself.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <memory>
#include <set>
#include <vector>

#include "deskshell/audititems/AuditItemBuilder.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"

namespace {

class BuiltItem : public ZrAuditItem {
public:
    using ZrAuditItem::ZrAuditItem;
    void Run() override {}
};

ZrAuditItem* createBuilt(ZrAuditContext* context) { return new BuiltItem(context); }
// Stands for a creator that yields no item, so a test can show that the builder leaves the null
// out of its list and goes on with the next rule.
ZrAuditItem* createNothing(ZrAuditContext*) { return nullptr; }

// Registers test creators for the duration of a test and restores the
// registry afterwards.
class AuditItemBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The copy has to come before the inserts, because QMap::insert replaces the value of a
        // key that is already there.
        saved = auditItemRegistry;
        // SquareHole, Dosage_check and Material_code get a working creator on purpose: when they
        // yield no item, a lack of registration cannot be the reason.
        for (const char* key : {"MinLineWidth", "PadWidth", "SquareHole", "Dosage_check", "Material_code"})
            auditItemRegistry.insert(key, &createBuilt);
        auditItemRegistry.insert("MinLineSpace", &createNothing);
    }
    void TearDown() override {
        // Frees whatever the last build left in the list; a test that deletes items itself must
        // clear or reassign built first, or they would be deleted twice.
        for (ZrAuditItem* item : built.items) delete item;
        auditItemRegistry = saved;
    }
    AuditRuleList Rules(const char* entries) {
        // Starting from a QByteArray makes + join text, as two plain char pointers cannot be
        // added. The entries are the comma-separated elements of the "1oz" array.
        return parseAuditRules(QByteArray("{\"ZiviDuzor\": {\"1oz\": [") + entries + "]}}");
    }
    QStringList Keys() const {
        QStringList keys;
        for (ZrAuditItem* item : built.items) keys.append(item->GetKey());
        return keys;
    }

    QMap<QString, AuditItemCreator> saved;
    ZrAuditContext context;
    AuditItemList built;
};

TEST_F(AuditItemBuilderTest, EnabledRegisteredEntriesInRuleOrder) {
    struct Case {
        const char* what;
        const char* entries;
        QStringList keys;
    };
    // QJsonObject orders its members by key, which decides the two-member cases: "Aa" sorts before
    // "MinLineWidth" and comes first, giving no item, while "zz" sorts after it and changes
    // nothing. Only the number 1 enables a rule; 0, 2, 1.5, a missing action and the string "1" do
    // not.
    const std::vector<Case> cases = {
        {"one enabled rule", R"({"MinLineWidth": {"action": 1}})", {"MinLineWidth"}},
        {"same key twice", R"({"MinLineWidth": {"action": 1}}, {"MinLineWidth": {"action": 1}})",
         {"MinLineWidth", "MinLineWidth"}},
        {"rule order, not registry order", R"({"PadWidth": {"action": 1}}, {"MinLineWidth": {"action": 1}})",
         {"PadWidth", "MinLineWidth"}},
        {"disabled in every form",
         R"({"MinLineWidth": {"action": 0}}, {"MinLineWidth": {}}, {"MinLineWidth": {"action": 2}},
            {"MinLineWidth": {"action": 1.5}}, {"MinLineWidth": {"action": "1"}})",
         {}},
        {"second member sorting before the key", R"({"MinLineWidth": {"action": 1}, "Aa": {"action": 1}})", {}},
        {"second member sorting after the key", R"({"MinLineWidth": {"action": 1}, "zz": {"action": 1}})",
         {"MinLineWidth"}},
        {"square hole and BOM switches", R"({"SquareHole": {"action": 1}}, {"Dosage_check": {"action": 1}},
            {"Material_code": {"action": 1}}, {"tag_number": {"action": 1}})",
         {}},
        {"unregistered key", R"({"NoSuchCheck": {"action": 1}})", {}},
        {"creator without memory", R"({"MinLineSpace": {"action": 1}}, {"MinLineWidth": {"action": 1}})",
         {"MinLineWidth"}},
    };
    for (const Case& c : cases) {
        built = createAuditItems(Rules(c.entries), &context, "en");
        EXPECT_EQ(built.status, AuditRuleStatus::Read) << c.what;
        EXPECT_EQ(Keys(), c.keys) << c.what;
        for (ZrAuditItem* item : built.items) delete item;
        // Drops the dangling pointers, which TearDown would otherwise delete again after the last
        // case.
        built.items.clear();
    }
}

TEST_F(AuditItemBuilderTest, WindowAndHeadlessSetUp) {
    AuditRuleList rules = Rules(R"({"MinLineWidth": {"action": 1, "up": 0.3}})");
    built = createAuditItems(rules, &context, "zh");
    ASSERT_EQ(built.items.size(), 1u);
    ZrAuditItem* item = built.items.front();
    EXPECT_EQ(item->context, &context);
    EXPECT_EQ(item->language, "zh");
    EXPECT_EQ(item->key, "MinLineWidth");
    EXPECT_EQ(item->rule.value("up").toDouble(), 0.3);
    EXPECT_TRUE(item->filePath.isEmpty());
    delete item;

    // The same rules now go through the headless path, which sets the file path and leaves key and
    // language empty, the reverse of the window path above.
    built = createHeadlessAuditItems(rules, &context, "/data/job");
    ASSERT_EQ(built.items.size(), 1u);
    item = built.items.front();
    EXPECT_EQ(item->filePath, "/data/job");
    EXPECT_EQ(item->rule.value("up").toDouble(), 0.3);
    EXPECT_TRUE(item->key.isEmpty());
    EXPECT_TRUE(item->language.isEmpty());
}

TEST_F(AuditItemBuilderTest, RuleFileStatusIsPassedOn) {
    AuditRuleList missing;
    built = createHeadlessAuditItems(missing, &context, "/data/job");
    EXPECT_EQ(built.status, AuditRuleStatus::Missing);
    EXPECT_TRUE(built.items.empty());
    // Valid JSON whose root is an array, so the status differs from that of the
    // default-constructed list above.
    built = createAuditItems(parseAuditRules("[]"), &context, "en");
    EXPECT_EQ(built.status, AuditRuleStatus::NotRuleFile);
    EXPECT_TRUE(built.items.empty());
}

TEST(AuditItemRegistryTest, TableAndRegistration) {
    int count = 0;
    const AuditItemDescriptor* table = auditItemTable(&count);
    std::set<std::string> keys;
    std::set<std::string> classes;
    int holeItems = 0;
    for (int i = 0; i < count; ++i) {
        keys.insert(table[i].key);
        classes.insert(table[i].className);
        holeItems += table[i].holeItem;
        // Comparing addresses also catches duplicates: with two entries of one key, the lookup
        // could match only one of them.
        EXPECT_EQ(findAuditItemByKey(table[i].key), &table[i]);
        EXPECT_EQ(findAuditItemByClass(table[i].className), &table[i]);
        EXPECT_FALSE(isNonItemRuleKey(table[i].key)) << table[i].key;
    }
    EXPECT_EQ(keys.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(classes.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(holeItems, 8);
    EXPECT_EQ(findAuditItemByKey("minlinewidth"), nullptr);  // keys are case-sensitive
    EXPECT_EQ(findAuditItemByKey("SquareHole"), nullptr);

    QMap<QString, AuditItemCreator> saved = auditItemRegistry;
    auditItemRegistry.clear();
    registerAuditItems();
    QMap<QString, AuditItemCreator> once = auditItemRegistry;
    registerAuditItems();
    // QMap equality covers keys and creators, so a second registration must neither add nor change
    // an entry.
    EXPECT_EQ(auditItemRegistry, once);
    // Every key of the table enters its class; the rule keys without an item
    // stay out.
    EXPECT_EQ(count, 24);
    EXPECT_EQ(auditItemRegistry.size(), 24);
    for (int i = 0; i < count; ++i) {
        EXPECT_NE(table[i].create, nullptr) << table[i].key;
        EXPECT_EQ(auditItemRegistry.value(table[i].key, nullptr), table[i].create) << table[i].key;
        ZrAuditContext context;
        // Declared after context, so the item is destroyed first, while the context it was given
        // still exists.
        std::unique_ptr<ZrAuditItem> item(table[i].create(&context));
        ASSERT_NE(item, nullptr) << table[i].key;
        EXPECT_STREQ(item->metaObject()->className(), table[i].className);
    }
    for (const char* key : {"SquareHole", "Specification", "tag_number", "Package_inspection", "Dosage_check",
                            "Material_code"})
        EXPECT_FALSE(auditItemRegistry.contains(key)) << key;
    auditItemRegistry = saved;
}

}  // namespace
