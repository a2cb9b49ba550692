/*
 * Checks what audit items inherit from ZrAuditItem, using a probe item that does no analysis. A
 * test builds the probe, sets its key and reads values back: the key selects the texts, picture
 * paths, input validators and built-in limits. A JSON rule object can replace those limits, while
 * the context supplies the kinds list and the copper factor. Tests that need neither pass a null
 * context. The translation test changes the application's translators, so it has to undo that
 * before it ends.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QTranslator>
#include <vector>

#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"

namespace {

// An item whose class is not in the item table: it takes its table entry
// from its key.
class ProbeItem : public ZrAuditItem {
public:
    using ZrAuditItem::ZrAuditItem;
    // Left empty, and not called by these tests: the values they read come from the constructor,
    // the setters and the key.
    void Run() override {}
    double Limit(const char* field) const { return ReadLimit(field); }
    int IntLimit(const char* field) const { return ReadIntLimit(field); }
    // An empty prefix reads the plain fields such as "gen" and "up"; adjust selects whether the
    // copper allowance is added to them.
    GradeLimits Limits(const char* prefix, bool adjust) const { return ReadGradeLimits(prefix, adjust); }
};

TEST(AuditItemBaseTest, ConstructionDefaults) {
    ZrAuditContext context;
    ProbeItem item(&context);
    EXPECT_EQ(item.context, &context);
    EXPECT_EQ(item.GetState(), 0);
    // The number starts at -1, so an item without a measurement can be told from one that measured
    // 0.
    EXPECT_EQ(item.resultNumber, -1.0f);
    EXPECT_FALSE(item.isLength);
    EXPECT_EQ(item.GetWorstKind(), 0);
    EXPECT_EQ(item.GetScore(), 0);
    EXPECT_TRUE(item.compareText.isEmpty());
    EXPECT_TRUE(item.GetExtraMessages().isEmpty());
    // Preset to true so that the false below can only have been written by GetResult, which clears
    // the flag even when the result itself is invalid.
    bool length = true;
    EXPECT_FALSE(item.GetResult(&length).isValid());
    EXPECT_FALSE(length);
    item.compareText = ">";
    item.resultNumber = 0.2032f;
    EXPECT_EQ(item.GetResultValue(), qMakePair(QString(">"), 0.2032f));
}

TEST(AuditItemBaseTest, StateIcons) {
    ProbeItem item(nullptr);
    item.SetKey("MinLineWidth");
    struct Case {
        int state;
        const char* icon;
    };
    // State 0 has a .gif and states 1 to 3 have a .png, while values outside that range give an
    // empty path instead of a file name that does not exist.
    for (const Case& c : std::vector<Case>{{0, ":/icon/img/MinLineWidth0.gif"},
                                           {1, ":/icon/img/MinLineWidth1.png"},
                                           {2, ":/icon/img/MinLineWidth2.png"},
                                           {3, ":/icon/img/MinLineWidth3.png"},
                                           {4, ""},
                                           {5, ""},
                                           {-1, ""}}) {
        int state = c.state;
        EXPECT_EQ(item.GetStateIcon(state), QString::fromLatin1(c.icon)) << c.state;
    }
}

TEST(AuditItemBaseTest, PicturesAndHelpLinksFollowTheKinds) {
    ZrAuditContext context;
    ProbeItem item(&context);
    item.SetKey("MinLineSpace");
    item.SetLanguage("en");
    const QString name = item.GetName();
    // Asserted, not just expected, because the name is the key into context.kinds for the rest of
    // the test. The kinds are filed under "Min Spacing", not under the item key "MinLineSpace".
    ASSERT_EQ(name, "Min Spacing");

    EXPECT_TRUE(item.GetPictures().isEmpty());
    EXPECT_TRUE(context.kinds.contains(name));  // the lookup inserted an empty list
    EXPECT_TRUE(item.GetHelpLinks().isEmpty());

    // Only the number of kinds and their positions matter for the pictures: three entries give the
    // endings _en0, _en1 and _en2, and the kinds' own texts do not appear in the paths. The help
    // links follow the same count, one for each kind.
    context.kinds[name] = QStringList{"track", "pad to track", "pad"};
    EXPECT_EQ(item.GetPictures(), (QStringList{":/icon/img/MinLineSpace_en0.png", ":/icon/img/MinLineSpace_en1.png",
                                               ":/icon/img/MinLineSpace_en2.png"}));
    EXPECT_EQ(item.GetKindPictures(), item.GetPictures());
    QStringList links = item.GetHelpLinks();
    EXPECT_EQ(links, (QStringList{auditHelpAddress(), auditHelpAddress(), auditHelpAddress()}));
    EXPECT_EQ(item.GetHelpLinks(), links);  // not doubled by a second call
}

// The rows cover the fallbacks too: SpecialHole shows its key as its name and has an empty
// description, TypesDevices has an empty category, and RoutCheck uses its key for the category as
// well.
TEST(AuditItemBaseTest, TableTextsPerKey) {
    struct Case {
        const char* key;
        const char* category;
        const char* name;
        const char* description;
        int view;
    };
    const std::vector<Case> cases = {
        {"RingHole", "Signal Check", "RingHole", "Ring Hole", 0},
        {"MinLineWidth", "Signal Check", "Min Track", "Minimum wire width", 0},
        {"DrlDensity", "Drill Check", "Hole Density", "Hole density per square meter", 1},
        {"SpecialHole", "Other Check", "SpecialHole", "", 0},
        {"IPCComparison", "Other Check", "IPC Net Check", "IPC off/short", 2},
        {"TypesDevices", "", "TypesDevices", "", 2},
        {"RoutCheck", "RoutCheck", "RoutCheck", "", 1},
    };
    for (const Case& c : cases) {
        ProbeItem item(nullptr);
        item.SetKey(c.key);
        EXPECT_EQ(item.GetCategory(), c.category) << c.key;
        EXPECT_EQ(item.GetName(), c.name) << c.key;
        EXPECT_EQ(item.GetDisplayName(), c.name) << c.key;
        EXPECT_EQ(item.GetDescription(), c.description) << c.key;
        EXPECT_EQ(item.GetResultViewKind(), c.view) << c.key;
        EXPECT_EQ(item.GetResultKind(), c.view) << c.key;
    }
    // No key is set here, so name and description are both empty and the view kind is 0.
    ProbeItem unknown(nullptr);
    EXPECT_EQ(unknown.GetName(), "");
    EXPECT_EQ(unknown.GetDescription(), unknown.GetName());
    EXPECT_EQ(unknown.GetResultViewKind(), 0);
}

TEST(AuditItemBaseTest, EnglishTranslationRenamesItems) {
    QTranslator translator;
    // Asserted before the translator is installed, so a failed load ends the test with nothing
    // left to remove.
    ASSERT_TRUE(translator.load(":/translate/deskshell_en"));
    QCoreApplication::installTranslator(&translator);
    struct Case {
        const char* key;
        const char* name;
    };
    // Without the translator, MinLineWidth is named "Min Track", as the table test expects; with
    // it the same key gives "Min. Track Width".
    const std::vector<Case> cases = {
        {"MinLineWidth", "Min. Track Width"}, {"PadToPadDistance", "SMDs' Spacing"},
        {"HoleToLine", "Hole/Track Spacing"}, {"TestPoint", "Qty. of Tested Pads"},
        {"Slot", "Slot"},                     {"BreakageLine", "Electrical Signal"},
    };
    for (const Case& c : cases) {
        ProbeItem item(nullptr);
        item.SetKey(c.key);
        EXPECT_EQ(item.GetName(), QString::fromUtf8(c.name)) << c.key;
    }
    // The translator applies to the whole application. If it stayed installed, tests that expect
    // the untranslated names would depend on the order they run in.
    QCoreApplication::removeTranslator(&translator);
}

TEST(AuditItemBaseTest, InputValidators) {
    struct Case {
        const char* key;
        // Tells whether GetInputValidator is expected to write to its outputs. MaskCheck sets only
        // the editable flag and leaves pattern and hint alone; RingHole and StandardsCheck leave
        // all three as they were.
        bool written;
        bool editable;
        const char* pattern;
        const char* hint;
    };
    const std::vector<Case> cases = {
        {"MinLineWidth", true, true, "^([0-9.]+)(mil|mm)", "Input example: 8mil Or 0.2mm"},
        {"CopperToEdge", true, true, "^([0-9.]+)(mil|mm)", "Input example: 8mil Or 0.2mm"},
        {"Slot", true, true, "^([0-9.]+)(mil|mm)", "Input example: 20mil Or 0.5mm"},
        {"GoldAreaRatio", true, true, "^([0-9.]+)%", "Input example: 30%"},
        {"TestPoint", true, true, "^[1-9][0-9]*|0$", "Input example: 5000"},
        {"DrlDensity", true, true, "[0-9]+;?[0-9]+.?[0-9]+Ten thousand per square meter",
         "Input example: 11 Ten thousand per square meter"},
        {"MaskCheck", true, false, "unchanged", "unchanged"},
        {"RingHole", false, false, "unchanged", "unchanged"},
        {"StandardsCheck", false, false, "unchanged", "unchanged"},
    };
    for (const Case& c : cases) {
        ProbeItem item(nullptr);
        item.SetKey(c.key);
        // For an editable item the flag starts false, so the true expected afterwards must come
        // from the call. For RingHole it starts true and has to stay true.
        bool editable = !c.written;  // a value nothing should overwrite when not written
        bool before = editable;
        QString pattern = "unchanged";
        QString hint = "unchanged";
        item.GetInputValidator(&editable, &pattern, &hint);
        EXPECT_EQ(editable, c.written ? c.editable : before) << c.key;
        EXPECT_EQ(pattern, c.pattern) << c.key;
        EXPECT_EQ(hint, c.hint) << c.key;
    }
}

TEST(AuditItemBaseTest, LimitsFallBackToTheBuiltInDefaults) {
    ZrAuditContext context;
    context.copperFactor = 2.0;
    ProbeItem item(&context);
    item.SetKey("MinLineWidth");
    // Three situations in one rule: gen is a number and is used, up is a string and is ignored in
    // favour of the default, and low is missing and takes its default.
    item.SetJsonObject(QJsonObject{{"action", 1}, {"gen", 0.3}, {"up", "0.2"}});
    EXPECT_EQ(item.Limit("gen"), 0.3);
    EXPECT_EQ(item.Limit("up"), 0.124);        // not a number
    EXPECT_EQ(item.Limit("low"), 0.0990001);   // absent
    EXPECT_EQ(item.Limit("nosuchfield"), 0.0);  // no default either

    // With a copper factor of 2.0 both limits rise by 0.1016: the rule's 0.3 becomes 0.4016 and
    // the default 0.124 becomes 0.2256. The allowance is thus added after the fallback, to
    // defaults as well as to rule values.
    GradeLimits raised = item.Limits("", true);
    EXPECT_NEAR(raised.gen, 0.4016, 1e-12);
    EXPECT_NEAR(raised.up, 0.2256, 1e-12);
    GradeLimits plain = item.Limits("", false);
    EXPECT_EQ(plain.up, 0.124);

    ProbeItem density(&context);
    density.SetKey("DrlDensity");
    // No rule object is set yet, so this is the built-in default. The fraction below behaves
    // differently: 1.5 gives neither 1 nor the default 120000, but 0.
    EXPECT_EQ(density.IntLimit("density"), 120000);
    density.SetJsonObject(QJsonObject{{"density", 1.5}});
    EXPECT_EQ(density.IntLimit("density"), 0);  // a number with a fraction reads 0
    density.SetJsonObject(QJsonObject{{"density", 90000}});
    EXPECT_EQ(density.IntLimit("density"), 90000);
}

TEST(AuditItemBaseTest, TimingAndSetters) {
    ProbeItem item(nullptr);
    std::uint32_t before = auditTickCount();
    item.StartTiming();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // is 0x20. A start one tick too early would give 0xFFFFFFFF and fail.
    EXPECT_LT(item.startTick - before, 0x80000000u);  // not earlier, across a wrap too
    item.SetState(3);
    item.SetFilePath("/tmp/job");
    item.resultText = "text";
    // The empty first entry checks that the advice list matches the messages entry by entry,
    // blanks included.
    item.messages = QStringList{"", "warn"};
    EXPECT_EQ(item.GetState(), 3);
    EXPECT_EQ(item.filePath, "/tmp/job");
    EXPECT_EQ(item.GetResultText(), "text");
    EXPECT_EQ(item.GetKindAdvice(), item.GetMessages());
}

}  // namespace
