// What the headless run prints: the items' lines as the result panel shows
// them (name, result text, grade, limit) and the score, from result records
// and from real runs on KiCad demo boards with a seeded fault.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTemporaryDir>

#include "auditcore/testsupport/KiCadBoardSets.h"
#include "deskshell/audititems/tests/log_test_support.h"
#include "deskshell/shell/ZrHeadlessRun.h"
#include "deskshell/shell/ZrHeadlessSummary.h"
#include "shell_test_support.h"

namespace {

// Fills the fields that the summary reads. Callers pass -1 as the value where the line should show
// no number from it.
ZrAnalysisItemSol Sol(const char* name, int state, const char* prefix, float value, const char* result = "") {
    ZrAnalysisItemSol sol;
    sol.name = QString::fromUtf8(name);
    sol.state = state;
    sol.valuePrefix = QString::fromUtf8(prefix);
    sol.value = value;
    sol.result = QString::fromUtf8(result);
    return sol;
}

// Text that does not parse gives an empty object rather than a failure, so a typo in a case would
// look like a rule without limits.
QJsonObject Rule(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

TEST(HeadlessSummary, LinesOfABoardWithAWarningAndAnError) {
    // This item carries its measurement as a number in result, flagged by isLength, and not in
    // value. It is printed with two decimals and no space, 0.1 mm / 0.0254 = 3.94mil, while the
    // 0.1 in the value of Min Spacing becomes 3.93701 mil.
    ZrAnalysisItemSol ring = Sol("RingHole", 3, "", -1.0f);
    ring.isLength = true;
    ring.result = 0.1;
    const std::vector<ZrHeadlessItemLine> items = {
        {Sol("Min Track", 1, ">", 0.2032f), QStringLiteral("8 mil")},
        {Sol("Min Spacing", 2, "", 0.1f), QStringLiteral("10 mil")},
        {ring, QStringLiteral("via 5.90551 mil, plug 7.87402 mil")},
        {Sol("IPC Net Check", 2, "Off: 1 Short: 0", -1.0f), QString()},
        {Sol("Hole In Pad", 0, "", -1.0f), QString()},
    };
    // Columns are as wide as their longest cell plus two spaces: 13 + 2 for the names, from IPC
    // Net Check, and 15 + 2 for the results. An empty result is still padded, so the grades line
    // up. One limit is introduced by "limit", several by "limits", and an item without one gets no
    // brackets.
    const QStringList expected = {
        "Min Track      >8 mil           normal (limit 8 mil)",
        "Min Spacing    3.93701 mil      warning (limit 10 mil)",
        "RingHole       3.94mil          error (limits via 5.90551 mil, plug 7.87402 mil)",
        "IPC Net Check  Off: 1 Short: 0  warning",
        "Hole In Pad                     not run",
        "score 87",
    };
    EXPECT_EQ(headlessSummaryLines(items, 87), expected);
    // Without items only the score line remains.
    EXPECT_EQ(headlessSummaryLines({}, 100), QStringList{"score 100"});
}

TEST(HeadlessSummary, GradeWords) {
    const struct {
        int state;
        const char* word;
    } cases[] = {{0, "not run"}, {1, "normal"}, {2, "warning"}, {3, "error"}, {4, "not analysed"}};
    for (const auto& c : cases) EXPECT_EQ(headlessGradeText(c.state), c.word) << c.state;
}

// Lengths are converted from millimetres, so 0.2032 / 0.0254 gives 8 mil. Keys ending in _gen are
// labelled with the part before it, and low and up values are left out. A limit given as text, or
// a rule for an unknown item, yields an empty string.
TEST(HeadlessSummary, LimitsAreTheRulesGeneralLimits) {
    const struct {
        const char* key;
        const char* rule;
        const char* limit;
    } cases[] = {
        {"MinLineWidth", R"({"action": 1, "gen": 0.2032, "low": 0.099, "up": 0.124})", "8 mil"},
        {"PadWidth", R"({"bga_gen": 0.9, "regular_gen": 0.508, "trip_gen": 0.254, "trip_low": 0.159})",
         "bga 35.4331 mil, regular 20 mil, trip 10 mil"},
        // A ratio is a plain number.
        {"Slot", R"({"minSlot_gen": 0.8, "slotRatio_gen": 2})", "minSlot 31.4961 mil, slotRatio 2"},
        {"IPCComparison", R"({"action": 1})", ""},
        {"MinLineWidth", R"({"action": 1, "gen": "0.2"})", ""},
        {"NoSuchItem", R"({"gen": 0.2})", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(headlessLimitText(QString::fromLatin1(c.key), Rule(c.rule)), c.limit) << c.key << " " << c.rule;
}

// The netlist item alone on KiCad boards: the line says what was found.
TEST(HeadlessSummary, RealRunsOnKiCadBoards) {
    if (!kicad_boards::Present()) GTEST_SKIP() << "the KiCad board sets are absent";
    LogFolder log;
    // Checked separately because the other boards can be present without this one.
    if (!std::filesystem::is_directory(kicad_boards::Root() / "microwave" / "clean"))
        GTEST_SKIP() << "the KiCad RF demo's set is absent";
    // A single open or short is a warning and takes 3 points off, 100 to 97. A netlist that cannot
    // be read is graded as an error but leaves the score at 100.
    const struct {
        const char* board;
        const char* variant;
        bool otherNetlist;
        const char* result;
        const char* grade;
        int score;
    } cases[] = {
        {"ecc83-pp", "clean", false, "Normal", "normal", 100},
        {"ecc83-pp", "cut", false, "Off: 1 Short: 0", "warning", 97},
        {"ecc83-pp", "bridge", false, "Off: 0 Short: 1", "warning", 97},
        {"ecc83-pp", "clean", true, "IPC file could not be read", "error", 100},
        // The RF demo's netlist is valid, but every record is N/C.
        {"microwave", "clean", false, "Nothing to compare: the IPC file names no net", "normal", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.board) + " " + c.variant + (c.otherNetlist ? " with another board's netlist" : ""));
        QTemporaryDir dir;
        const std::filesystem::path folder = dir.filePath(QStringLiteral("board")).toStdString();
        std::filesystem::create_directory(folder);
        ASSERT_TRUE(kicad_boards::Assemble(c.board, c.variant, folder));
        // The board's own netlist is removed so that the folder holds only the foreign one. The
        // removed name is fixed, so this flag works only for cases on ecc83-pp.
        if (c.otherNetlist) {
            std::filesystem::remove(folder / "ecc83-pp.d356");
            std::filesystem::copy_file(kicad_boards::Netlist("interf_u"), folder / "interf_u.d356");
        }
        const QString rules = dir.filePath(QStringLiteral("sys.json"));
        // One item is switched on, which gives the two summary lines expected below: the item and
        // the score.
        WriteBytes(rules, R"({"ZiviDuzor": {"1oz": [{"IPCComparison": {"action": 1}}]}})");
        ZrHeadlessRun run(QString::fromLatin1(c.board), QString::fromStdString(folder.string()), rules,
                          dir.filePath(QStringLiteral("extract")));
        ASSERT_GE(run.Run(), 0);
        const QStringList lines = run.SummaryLines();
        ASSERT_EQ(lines.size(), 2);
        // With a single item its result sets the column width, so exactly two spaces separate
        // result and grade.
        EXPECT_TRUE(lines[0].contains(QStringLiteral("  %1  %2").arg(c.result, c.grade))) << lines[0].toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("score %1").arg(c.score));
    }
}

}  // namespace
