/*
 * Pins the exact strings, bytes and positions that the report functions return for fixed inputs.
 * Small builders supply layer names and records whose lengths are stored in millimetres; the tests
 * pass these or literal values straight to the functions and compare the results, so a changed
 * space, decimal or line break fails. The tests share no state and may run in any order. Only the
 * byte test touches the disk, in a temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "deskshell/impedance/ImpedanceReportTexts.h"

// The texts of the impedance reports without a window: bar-file names and
// lines, the bytes of the bar file, the diagram texts and the scaling of
// the report tables.

namespace {

ZrLayerNameList FourNames()
{
    ZrLayerNameList names;
    names.SetLayerNames({"L1", "L2", "L3", "L4"});
    return names;
}

// A record in mil: lower width, separation, ground strip, impedance.
ImpedanceParameters MilRecord(int code, double w1, double s1, double d1, double impedance)
{
    // Fields not set here keep their defaults, so W2, the heights and T1 stay zero unless a test
    // fills them in.
    ImpedanceParameters r;
    r.structureCode = code;
    // Records hold millimetres: 5 mil is stored as 0.127, and a text in mil has to convert it back
    // to 5.00.
    r.W1 = w1 * 0.0254;
    r.S1 = s1 * 0.0254;
    r.D1 = d1 * 0.0254;
    r.impedance = impedance;
    r.demand = 50;
    return r;
}

ZrLayerNameList SixNames()
{
    ZrLayerNameList names;
    names.SetLayerNames({"L1", "L2", "L3", "L4", "L5", "L6"});
    return names;
}

}  // namespace

TEST(ImpedanceBarFile, LayerNames)
{
    // With a single name the layer is both first and last. The first place must win, giving gtl
    // and not gbl.
    ZrLayerNameList one;
    one.SetLayerNames({"L1"});
    // The first and last names match in their exact letter case; other texts are lower-cased, so
    // "l1" stays l1 and does not become gtl. Without any layer names the text comes back
    // unchanged, capital included.
    const struct {
        ZrLayerNameList names;
        QString layer;
        QString expected;
    } cases[] = {
        {FourNames(), "L1", "gtl"},   {FourNames(), "L4", "gbl"},     {FourNames(), "L3", "l3"},
        {FourNames(), "", ""},        {FourNames(), "Inner", "inner"}, {FourNames(), "l1", "l1"},
        {one, "L1", "gtl"},           {ZrLayerNameList(), "L3", "L3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(impedance::BarLayerName(c.names, c.layer), c.expected) << c.layer.toStdString();
}

TEST(ImpedanceBarFile, LinePerStructureInMil)
{
    const impedance::ReportLayers inner{"L3", "L2", "L4"};
    // A zero length prints 0 and a missing reference prints no, but a zero impedance prints
    // nothing, which leaves two spaces in a row. Codes 5 to 8 give true for the ground strip. Code
    // 0 still yields a whole line, as Diff.
    const struct {
        ImpedanceParameters record;
        impedance::ReportLayers layers;
        const char* line;
    } cases[] = {
        {MilRecord(4, 5, 6, 0, 100), inner, "false Diff l3 l2 l4 false 0 100.00 +/-10% 5.00 6.00 0\n"},
        {MilRecord(1, 4.5, 0, 0, 50.126), {"L1", "", "L2"}, "false Single gtl no l2 false 0 50.13 +/-10% 4.50 0 0\n"},
        {MilRecord(2, 4, 0, 0, 0), {"L3", "L2", ""}, "false Single l3 l2 no false 0  +/-10% 4.00 0 0\n"},
        {MilRecord(5, 6, 0, 7.25, 48), {"L6", "L5", ""}, "false Single gbl l5 no true 7.25 48.00 +/-10% 6.00 0 0\n"},
        {MilRecord(6, 5, 5, 8, 90), {"L1", "", "L2"}, "false Diff gtl no l2 true 8.00 90.00 +/-10% 5.00 5.00 0\n"},
        {MilRecord(7, 5, 0, 8, 51), inner, "false Single l3 l2 l4 true 8.00 51.00 +/-10% 5.00 0 0\n"},
        {MilRecord(8, 0, 0, 0, 0), inner, "false Diff l3 l2 l4 true 0  +/-10% 0 0 0\n"},
        {MilRecord(0, 5, 0, 0, 0), {}, "false Diff  no no false 0  +/-10% 5.00 0 0\n"},
    };
    // Six names make L6 the last layer, hence gbl, while L5 is merely lower-cased. The impedance
    // is the record's own, rounded to two decimals (50.126 gives 50.13); the demand of 50 does not
    // appear.
    for (const auto& c : cases)
        EXPECT_EQ(impedance::BarFileLine(c.record, SixNames(), c.layers).toStdString(), c.line);
}

TEST(ImpedanceBarFile, BytesAreCodePage936WithCrLf)
{
    EXPECT_EQ(impedance::LocalTextBytes("a b\nc\n"), QByteArray("a b\r\nc\r\n"));
    // Each of the four Chinese characters becomes two bytes and the space stays one, whatever
    // encoding the source text had.
    EXPECT_EQ(impedance::LocalTextBytes(QString::fromUtf8("单端 差分\n")),
              QByteArray("\xb5\xa5\xb6\xcb \xb2\xee\xb7\xd6\r\n"));
    EXPECT_EQ(impedance::LocalTextBytes(QString()), QByteArray());

    QTemporaryDir dir;
    // Neither folder exists yet, so the write succeeds only if the missing folders are created
    // first.
    const QString nested = dir.path() + "/new/folder/bar.txt";
    ASSERT_TRUE(impedance::WriteLocalTextFile(nested, "x\n"));
    QFile file(nested);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("x\r\n"));
    // Closing matters here: the second open starts reading at the first byte again, and the writer
    // gets the file with no reader on it.
    file.close();
    // A shorter text replaces a longer file whole.
    ASSERT_TRUE(impedance::WriteLocalTextFile(nested, "\n"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\r\n"));
    // A folder in the file's place, or no name, cannot be written.
    EXPECT_FALSE(impedance::WriteLocalTextFile(dir.path() + "/new", "x\n"));
    EXPECT_FALSE(impedance::WriteLocalTextFile(QString(), "x\n"));
}

TEST(ImpedanceDiagramTexts, LineCountsAndPictures)
{
    // The count takes in the empty line at both ends. Inner single has 7 parameters, so its text
    // holds 8 line breaks and its count is 9.
    const int counts[] = {10, 9, 12, 10, 11, 13, 10, 11};
    const char* pictures[] = {"outsingle", "insingle", "outdiff", "indiff",
                              "outcoplanarsingle", "outcoplanardiff", "incoplanarsingle", "incoplanardiff"};
    for (int s = 0; s < 8; ++s) {
        const impedance::DiagramTexts t = impedance::BuildDiagramTexts(0, s, ImpedanceParameters(), {});
        EXPECT_EQ(t.lineCount, counts[s]) << s;
        EXPECT_EQ(t.picture, QStringLiteral(":/icon/img/impedance/mode/%1.png").arg(pictures[s])) << s;
        // An empty first line, then one line per parameter.
        EXPECT_EQ(t.parameters.count('\n'), counts[s] - 1) << s;
        EXPECT_TRUE(t.parameters.startsWith("\nW1 : ")) << s;
    }
    // Valid structures run from 0 to 7. Outside that range the texts are empty, yet the line count
    // is 1, not 0.
    for (int s : {-1, 8}) {
        const impedance::DiagramTexts t = impedance::BuildDiagramTexts(0, s, ImpedanceParameters(), {});
        EXPECT_EQ(t.lineCount, 1);
        EXPECT_TRUE(t.picture.isEmpty() && t.parameters.isEmpty() && t.information.isEmpty());
    }
}

TEST(ImpedanceDiagramTexts, OuterCopperDiffInMillimetres)
{
    ImpedanceParameters r = MilRecord(6, 5, 6, 8, 0);
    r.W1 = 0.127;
    r.W2 = 0.1016;
    r.H1 = 0.1;
    r.T1 = 0.035;
    r.demand = 100;
    // The structure argument is an index from zero while the record's code starts at one, so index
    // 5 and code 6 mean the same structure.
    const impedance::DiagramTexts t = impedance::BuildDiagramTexts(1, 5, r, {"L1", "", "L2"});
    // Widths and separations show two decimals, heights and constants four. S1 of 6 mil is 0.1524
    // mm and reads 0.15; D1 of 8 mil is 0.2032 mm and reads 0.20.
    EXPECT_EQ(t.parameters.toStdString(),
              "\nW1 : 0.13\nW2 : 0.10\nS1 : 0.15\nD1 : 0.20\nH1 : 0.1000\nEr1 : 4.2000\nT1 : 0.0350\n"
              "C1 : 0.0203\nC2 : 0.0152\nC3 : 0.0203\nCEr : 3.5000\n");
    // The empty upper reference leaves nothing before the ampersand, and the zero impedance leaves
    // two spaces before ohm.
    EXPECT_EQ(t.information.toStdString(),
              "Outer Copper Diff\nControl Layer: L1 Reference: &L2\nLower Trace Width:0.13mm\n"
              "Trace Separation:0.15mm\nGround Strip Separation:0.20mm\n"
              "Demand Impedance: 100.00 (+/-10%) ohm\nActual Impedance:  ohm\n");
}

TEST(ImpedanceDiagramTexts, InnerSingleInMilLeavesZeroLengthsBare)
{
    ImpedanceParameters r = MilRecord(2, 4, 0, 0, 49.5);
    r.H2 = 0.254;
    const impedance::DiagramTexts t = impedance::BuildDiagramTexts(0, 1, r, {"L2", "L1", "L3"});
    EXPECT_EQ(t.parameters.toStdString(),
              "\nW1 : 4.00\nW2 : \nH1 : \nH2 : 10.0000\nEr1 : 4.2000\nEr2 : 4.2000\nT1 : \n");
    // A single inner trace has no separation and no ground strip, so those lines are left out
    // altogether, not printed blank.
    EXPECT_EQ(t.information.toStdString(),
              "Inner Single\nControl Layer: L2 Reference: L1&L3\nLower Trace Width:4.00mil\n"
              "Demand Impedance: 50.00 (+/-10%) ohm\nActual Impedance: 49.50 ohm\n");
}

TEST(ImpedanceReportLayout, TablesScaleToThePrintableWidth)
{
    const QVector<int> list = {50, 160, 80, 90, 90, 110, 110, 110, 160, 158, 160};
    // Eleven column widths give twelve edges, starting with 0. The widths add up to 1278, so the
    // last edge lands exactly on the printable width.
    const QVector<int> edges = impedance::ScaledEdges(list, 1057);
    ASSERT_EQ(edges.size(), 12);
    EXPECT_EQ(edges.first(), 0);
    EXPECT_EQ(edges.last(), 1057);
    EXPECT_EQ(edges[1], 41);    // 50 x 1057 / 1278
    EXPECT_EQ(edges[10], 925);  // 1118 x 1057 / 1278
    // Edges are rounded from the running sum: 778 x 1057 / 1278 = 643.5, just under the half,
    // gives 643. Adding widths rounded one by one would give 313 + 331 + 414 = 1058 and overshoot
    // the page.
    EXPECT_EQ(impedance::ScaledEdges({378, 400, 500}, 1057), (QVector<int>{0, 313, 643, 1057}));
    EXPECT_EQ(impedance::ScaledX(1278, 1278), 1278);
    EXPECT_EQ(impedance::ScaledX(39, 1057), 32);
}

TEST(ImpedanceReportLayout, ThicknessInHundredthsIsRounded)
{
    // 1.15 and 0.29 times 100 fall just below 115 and 29 in binary floating point, so cutting off
    // the decimals would give 114 and 28. Blanks around the number are ignored, and text that is
    // no number counts as 0.
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"1.15", 115}, {"1.6", 160}, {"0.29", 29}, {"2.0", 200}, {" 1.0 ", 100}, {"", 0}, {"abc", 0}};
    for (const auto& c : cases) EXPECT_EQ(impedance::ThicknessHundredths(c.text), c.expected) << c.text;
}
