/*
 * Runs the row rules on small stack-ups built in code, with results worked out by hand. The usual
 * path starts with stack-up layers, takes the copper names from them, combines both with a copper
 * rate into a height context, and asks for heights, reference side or trace thickness of a row.
 * The layers must carry their names before the list is made, since rows are matched by name. Other
 * tests check the record's defaults and texts, the numbering of structures and the etch allowance
 * on their own.
 */
#include <gtest/gtest.h>

#include "deskshell/impedance/ImpedanceConfig.h"
#include "deskshell/impedance/ImpedanceParameters.h"
#include "deskshell/impedance/ImpedanceStructures.h"
#include "deskshell/impedance/StackUpHeights.h"
#include "deskshell/impedance/StackUpRules.h"

// The rules behind the impedance rows, without a window: the layer name
// list, the record and its texts, the structures, the etch allowance and
// the heights and thickness derived from the stack-up.

namespace {

// A stack-up layer keeps its numbers as text, so the rules under test also have to parse them. The
// values used have few enough digits to survive the trip through text.
StackUpTemplate HrLayer(int type, const QString& name, double top, double bot, double dielectric)
{
    StackUpTemplate layer;
    layer.layer_name = name;
    layer.material_type = QString::number(type);
    layer.top_conductor_thick = QString::number(top);
    layer.bot_conductor_thick = QString::number(bot);
    layer.dielectric_thick = QString::number(dielectric);
    return layer;
}

// L1 foil 0.035; pp 0.1; core L2/L3 0.035/0.035 dielectric 0.5; pp 0.1; L4 foil 0.035.
QVector<StackUpTemplate> HrFourLayers()
{
    return {HrLayer(kMaterialCopper, "L1", 0.035, 0, 0), HrLayer(kMaterialPp, "", 0, 0, 0.1),
            HrLayer(kMaterialCore, "L2/L3", 0.035, 0.035, 0.5), HrLayer(kMaterialPp, "", 0, 0, 0.1),
            HrLayer(kMaterialCopper, "L4", 0.035, 0, 0)};
}

ZrLayerNameList HrNames(const QVector<StackUpTemplate>& layers)
{
    // Taking the names from the same layers keeps list and stack-up in step. One core supplies two
    // names: "L2/L3" gives L2 and L3.
    ZrLayerNameList names;
    names.SetLayerNames(stackup::CopperLayerNames(layers));
    return names;
}

// A "/" as upper or lower stands for a side without a reference, as for L1 at the top and L4 at
// the bottom.
impedance::RowLayers HrRow(const QString& test, const QString& upper, const QString& lower)
{
    impedance::RowLayers row;
    row.test = test;
    row.upper = upper;
    row.lower = lower;
    return row;
}

}  // namespace

TEST(LayerNameList, LayersBelowAndAbove)
{
    ZrLayerNameList names;
    // The old entry shows that a failed query empties the list as well as returning false.
    QStringList out{"stale"};
    EXPECT_FALSE(names.GetLayersBelow("L2", out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(names.GetLayersAbove("L2", out));
    names.SetLayerNames({"L1", "L2", "L3", "L4"});
    EXPECT_TRUE(names.GetLayersBelow("L2", out));
    EXPECT_EQ(out, QStringList({"L3", "L4"}));
    EXPECT_TRUE(names.GetLayersAbove("L2", out));
    EXPECT_EQ(out, QStringList({"L1"}));
    // An unknown name is no failure once names are set: the walk from the top never meets it, so
    // all four layers count as above it and none as below. Callers cannot detect a wrong name from
    // the return value.
    EXPECT_TRUE(names.GetLayersAbove("L9", out));
    EXPECT_EQ(out, QStringList({"L1", "L2", "L3", "L4"}));
    EXPECT_TRUE(names.GetLayersBelow("L9", out));
    EXPECT_TRUE(out.isEmpty());
    // Letter case counts in the lists, not in the outer-layer test.
    EXPECT_TRUE(names.GetLayersBelow("l2", out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(impedance::IsOuterLayer(names, "l4"));
    EXPECT_TRUE(impedance::IsOuterLayer(names, "L1"));
    EXPECT_FALSE(impedance::IsOuterLayer(names, "L2"));
    // Without names there is no first or last layer, so nothing is outer.
    EXPECT_FALSE(impedance::IsOuterLayer(ZrLayerNameList(), "L1"));
}

TEST(ImpedanceRecord, DefaultsLayoutAndVariant)
{
    const ImpedanceParameters record;
    // 18 doubles and two 32-bit integers make 144 + 8 = 152 bytes with no padding. Adding,
    // removing or resizing a field changes the layout and trips this check.
    EXPECT_EQ(sizeof(ImpedanceParameters), 18 * sizeof(double) + 2 * sizeof(int32_t));
    EXPECT_DOUBLE_EQ(record.Er1, 4.2);
    EXPECT_DOUBLE_EQ(record.Er2, 4.2);
    EXPECT_DOUBLE_EQ(record.C1, 0.0203);
    EXPECT_DOUBLE_EQ(record.C2, 0.0152);
    EXPECT_DOUBLE_EQ(record.C3, 0.0203);
    EXPECT_DOUBLE_EQ(record.CEr, 3.5);
    EXPECT_EQ(record.structureCode, 1);
    // One sum stands for several fields that must all start at zero.
    EXPECT_EQ(record.W1 + record.H1 + record.impedance + record.demand + record.reserved1, 0.0);

    ImpedanceParameters changed;
    changed.W1 = 0.1524;
    changed.structureCode = 4;
    const QVariant carried = changed.toVariant();
    EXPECT_EQ(QMetaType::type("ImpedanceParameters"), qMetaTypeId<ImpedanceParameters>());
    EXPECT_EQ(ImpedanceParameters::fromVariant(carried), changed);
    // The two variants are made separately, so they are equal only if their contents are compared,
    // not their addresses.
    EXPECT_TRUE(carried == changed.toVariant());
    EXPECT_FALSE(carried == record.toVariant());
    // Anything else reads as the default record.
    EXPECT_EQ(ImpedanceParameters::fromVariant(QVariant(42)), record);
    EXPECT_EQ(ImpedanceParameters::fromVariant(QVariant()), record);
}

TEST(ImpedanceRecord, TextFormatsPerUnit)
{
    ImpedanceParameters r;
    r.W1 = 0.1524;
    r.H1 = 0.1;
    r.T1 = 0;
    // A zero dielectric constant still prints 0.0000, whereas a zero length such as T1 prints
    // nothing.
    r.Er1 = 0;
    r.S1 = 0.0001;  // reads 0.00 in mm
    r.demand = 50;
    // Rounds to 0.00 at two decimals, so it prints blank like a zero. The rounded text decides,
    // not the stored value.
    r.impedance = 0.004;
    struct Case {
        QString text;
        const char* expected;
    };
    // Unit 0 is mil and unit 1 millimetres. W1 gives 0.1524 / 0.0254 = 6.00 and H1 gives 0.1 /
    // 0.0254 = 3.9370; widths and separations use two decimals, heights, thickness and coating
    // values four.
    const Case cases[] = {
        {r.textW1(0), "6.00"},      {r.textW1(1), "0.15"},   {r.textH1(0), "3.9370"}, {r.textH1(1), "0.1000"},
        {r.textT1(0), ""},          {r.textT1(1), ""},       {r.textEr1(), "0.0000"}, {r.textEr2(), "4.2000"},
        {r.textCEr(), "3.5000"},    {r.textS1(1), ""},       {r.textS1(0), ""},       {r.textC2(1), "0.0152"},
        {r.textC1(0), "0.7992"},    {r.textDemand(), "50.00"}, {r.textImpedance(), ""}, {r.textW2(5), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, QLatin1String(c.expected));
    // Only unit 0 converts, 6 x 0.0254 = 0.1524; in unit 1 the number is already in millimetres
    // and passes through.
    EXPECT_DOUBLE_EQ(impedance::ToMillimetres(6.0, 0), 0.1524);
    EXPECT_DOUBLE_EQ(impedance::ToMillimetres(6.0, 1), 6.0);
    EXPECT_DOUBLE_EQ(impedance::ReadNumber("abc"), 0.0);
    EXPECT_DOUBLE_EQ(impedance::ReadNumber(" 5 "), 5.0);
}

TEST(ImpedanceStructures, ModesNamesAndCodes)
{
    // Position is the mode, value the structure index. The coplanar modes 2 and 3 break the
    // alternating order: outer ones take 4 and 5, inner ones 6 and 7, so the index cannot be
    // computed as twice the mode.
    const int outer[] = {0, 2, 4, 5};
    const int inner[] = {1, 3, 6, 7};
    for (int mode = 0; mode < impedance::kModeCount; ++mode) {
        EXPECT_EQ(impedance::StructureForMode(mode, true), outer[mode]);
        EXPECT_EQ(impedance::StructureForMode(mode, false), inner[mode]);
    }
    EXPECT_EQ(impedance::StructureForMode(4, true), -1);
    EXPECT_EQ(impedance::StructureForMode(-1, false), -1);
    EXPECT_STREQ(impedance::StructureName(0), "Outer Single");
    EXPECT_STREQ(impedance::StructureName(6), "Inner Copper Single");
    EXPECT_EQ(impedance::StructureName(8), nullptr);
    EXPECT_STREQ(impedance::ModeName(3), "Copper Diff");
    // The code is the index plus one, which leaves 0 free to mean no structure.
    EXPECT_EQ(impedance::StructureCode(7), 8);
    EXPECT_EQ(impedance::StructureCode(-1), 0);
    EXPECT_EQ(impedance::StructureCode(8), 0);

    const ZrLayerNameList names = HrNames(HrFourLayers());
    // L1 is outer, so mode 1 gives 2; L3 is inner, so mode 3 gives 7. A text that is no layer
    // name, or no layer at all, gives -1, which the lookups by index accept.
    EXPECT_EQ(impedance::StructureIndex(names, QString("L1"), 1), 2);
    EXPECT_EQ(impedance::StructureIndex(names, QString("L3"), 3), 7);
    EXPECT_EQ(impedance::StructureIndex(names, QString("New"), 0), -1);
    EXPECT_EQ(impedance::StructureIndex(names, std::nullopt, 0), -1);
    for (int s : {2, 3, 5, 7}) EXPECT_TRUE(impedance::HasSpacing(s)) << s;
    for (int s : {4, 5, 6, 7}) EXPECT_TRUE(impedance::HasGroundCopper(s)) << s;
    for (int s : {0, 1, 4, 6, -1}) EXPECT_FALSE(impedance::HasSpacing(s)) << s;
    for (int s : {1, 3, 6, 7}) EXPECT_TRUE(impedance::IsInnerStructure(s)) << s;
}

TEST(ImpedanceStructures, EtchAllowanceConstantsAndMatch)
{
    QVector<StackUpTemplate> layers = HrFourLayers();
    const ZrLayerNameList names = HrNames(layers);
    // Copper of 0.035 takes 1 mil (0.0254) off the width. A row whose layer is unknown or not set
    // gets half a mil (0.0127).
    EXPECT_DOUBLE_EQ(impedance::EtchAllowance(layers, names, QString("L2")), 0.0254);
    EXPECT_DOUBLE_EQ(impedance::EtchAllowance(layers, names, QString("L1")), 0.0254);
    EXPECT_DOUBLE_EQ(impedance::EtchAllowance(layers, names, QString("New")), 0.0127);
    EXPECT_DOUBLE_EQ(impedance::EtchAllowance(layers, names, QString("L7")), 0.0127);
    EXPECT_DOUBLE_EQ(impedance::EtchAllowance(layers, names, std::nullopt), 0.0127);
    // L2 is the upper name of the core, so its copper is the top value. Thinning it to 0.0175
    // brings the smaller allowance; the name list stays valid because no name changed.
    layers[2].top_conductor_thick = "0.0175";
    EXPECT_DOUBLE_EQ(impedance::EtchAllowance(layers, names, QString("L2")), 0.0127);

    ImpedanceConfig config;
    config.Er1 = 4.4;
    config.C3 = 0.03;
    ImpedanceParameters record;
    record.W2 = 0.3;
    impedance::ApplySolverConstants(record, config, 0.0254);
    EXPECT_DOUBLE_EQ(record.W2, 0.3);  // W1 = 0: the upper width stays
    EXPECT_DOUBLE_EQ(record.Er1, 4.4);
    EXPECT_DOUBLE_EQ(record.C3, 0.03);
    record.W1 = 0.2;
    impedance::ApplySolverConstants(record, config, 0.0254);
    // Once a lower width exists the upper one is derived from it, 0.2 - 0.0254 = 0.1746, and
    // replaces the 0.3 set before.
    EXPECT_DOUBLE_EQ(record.W2, 0.2 - 0.0254);

    // For a demand of 50, a result 1.05 away still matches and one 1.15 away does not, in line
    // with the cases on either side.
    const std::pair<double, bool> results[] = {{50.9, true}, {51.2, false}, {49.0, true}, {51.05, true},
                                               {48.85, false}, {50.0, true}};
    for (const auto& [result, matched] : results)
        EXPECT_EQ(impedance::IsImpedanceMatched(result, 50), matched) << result;
}

TEST(StackUpHeights, HeightsOfTheFourLayerRows)
{
    const QVector<StackUpTemplate> layers = HrFourLayers();
    const ZrLayerNameList names = HrNames(layers);
    const stackup::HeightContext stack{layers, names, 70.0};
    struct Case {
        int structure;
        impedance::RowLayers row;
        int side;
        double h1, h2;
    };
    // Between L1 and L2 the prepreg of 0.1 loses 70 % of one 0.035 copper layer: 0.1 - 0.0245 =
    // 0.0755. For an inner row H1 is the distance through its own core, 0.5, and H2 the one
    // through the prepreg. Side 0 means H1 runs to the lower reference, side 1 to the upper, so L2
    // and L3 differ although their heights agree.
    const Case cases[] = {
        {0, HrRow("L1", "/", "L2"), 0, 0.0755, -1},
        {1, HrRow("L2", "L1", "L3"), 0, 0.5, 0.0755},
        {1, HrRow("L3", "L2", "L4"), 1, 0.5, 0.0755},
        {0, HrRow("L4", "L3", "/"), 1, 0.0755, -1},
    };
    for (const Case& c : cases) {
        ImpedanceParameters record;
        // The marker of -1 has to survive for outer structures, which have one reference and must
        // not touch H2.
        record.H2 = -1;
        stackup::UpdateDielectricHeights(stack, c.structure, c.row, record);
        EXPECT_NEAR(record.H1, c.h1, 1e-9) << c.row.test->toStdString();
        EXPECT_NEAR(record.H2, c.h2, 1e-9) << c.row.test->toStdString();
        EXPECT_EQ(stackup::ReferenceSide(stack, *c.row.test, c.row), c.side) << c.row.test->toStdString();
    }
    EXPECT_NEAR(stackup::TraceThickness(layers, HrRow("L2", "L1", "L3"), false, true), 0.035, 1e-12);
    EXPECT_NEAR(stackup::TraceThickness(layers, HrRow("L1", "/", "L2"), true, true), 0.035, 1e-12);

    // At a residual copper rate of 50 % less copper sinks into the prepreg.
    const stackup::HeightContext half{layers, names, 50.0};
    ImpedanceParameters record;
    // Half of the 0.035 copper sinks in: 0.1 - 0.0175 = 0.0825.
    stackup::UpdateDielectricHeights(half, 0, HrRow("L1", "/", "L2"), record);
    EXPECT_NEAR(record.H1, 0.0825, 1e-9);

    // A row without a layer keeps its values.
    ImpedanceParameters kept;
    kept.H1 = 1;
    kept.H2 = 2;
    stackup::UpdateDielectricHeights(stack, 1, HrRow("New", "L1", "L3"), kept);
    EXPECT_EQ(kept.H1, 1.0);
    EXPECT_EQ(kept.H2, 2.0);
}

TEST(StackUpHeights, NameTestsOrderingAndCopperChoice)
{
    QVector<StackUpTemplate> layers = HrFourLayers();
    const ZrLayerNameList names = HrNames(layers);
    const stackup::HeightContext stack{layers, names, 70.0};
    // Whole names count here, in any letter case: "l3" is found in "L2/L3", but a fragment or an
    // empty text is not.
    EXPECT_TRUE(stackup::LayerHoldsName(layers[2], "l3"));
    EXPECT_FALSE(stackup::LayerHoldsName(layers[2], "L"));
    EXPECT_FALSE(stackup::LayerHoldsName(layers[2], ""));
    // The position is a character offset into "L2/L3", where L3 starts at 3. Unlike the test above
    // it respects letter case, so "l2" gives -1.
    EXPECT_EQ(stackup::NamePosition(layers[2], "L3"), 3);
    EXPECT_EQ(stackup::NamePosition(layers[2], "l2"), -1);
    QString upper, lower;
    // The names are given bottom first and come back in stack order, L1 as upper and L3 as lower.
    // An unknown or empty name makes the call fail.
    EXPECT_TRUE(stackup::OrderLayers(stack, "L3", "L1", upper, lower));
    EXPECT_EQ(upper + lower, "L1L3");
    EXPECT_FALSE(stackup::OrderLayers(stack, "L8", "L9", upper, lower));
    EXPECT_FALSE(stackup::OrderLayers(stack, "", "L1", upper, lower));

    // A core named in another letter case does not decide the side.
    layers[2].layer_name = "l2/L3";
    // The context was built before the rename yet sees it, so it refers to these layers and does
    // not hold a copy. They must outlive the context.
    EXPECT_EQ(stackup::ReferenceSide(stack, "L2", HrRow("L2", "L1", "L3")), -1);
    // L3 kept its letter case in the renamed core, so its side is still found.
    EXPECT_EQ(stackup::ReferenceSide(stack, "L3", HrRow("L3", "L2", "L4")), 1);

    // The copper choice stands in for a layer the stack-up does not hold.
    EXPECT_DOUBLE_EQ(stackup::TraceThickness(layers, HrRow("L7", "/", "/"), false, true), 0.0175);
    // The last argument matters only when the layer is not found: true gives 0.0175, false 0.035.
    EXPECT_DOUBLE_EQ(stackup::TraceThickness(layers, HrRow("L7", "/", "/"), false, false), 0.035);
    // L3 is the lower name of the core, so its thickness is the bottom copper; the top copper of
    // 0.035 belongs to L2.
    layers[2].bot_conductor_thick = "0.018";
    EXPECT_DOUBLE_EQ(stackup::TraceThickness(layers, HrRow("L3", "L2", "L4"), false, true), 0.018);
    // A foil without an upper copper text gives its lower copper.
    layers[4].top_conductor_thick.clear();
    layers[4].bot_conductor_thick = "0.07";
    EXPECT_DOUBLE_EQ(stackup::TraceThickness(layers, HrRow("L4", "L3", "/"), false, true), 0.07);
}

TEST(StackUpHeights, TwelveLayersMatchWholeNamesOnly)
{
    // L1 foil, pp 0.1, cores L2/L3 ... L8/L9 (0.035 copper, 0.5) between pp
    // 0.2, core L10/L11 (0.07 copper, 0.3), pp 0.2, foil L12.
    QVector<StackUpTemplate> layers = {HrLayer(kMaterialCopper, "", 0.035, 0, 0), HrLayer(kMaterialPp, "", 0, 0, 0.1)};
    // Each pass adds a core and the prepreg below it, placing cores at indexes 2, 4, 6 and 8. The
    // thicker core then lands at 10 and the last foil at 12, as the checks below rely on.
    for (int core = 0; core < 4; ++core)
        layers << HrLayer(kMaterialCore, "", 0.035, 0.035, 0.5) << HrLayer(kMaterialPp, "", 0, 0, 0.2);
    layers << HrLayer(kMaterialCore, "", 0.07, 0.07, 0.3) << HrLayer(kMaterialPp, "", 0, 0, 0.2)
           << HrLayer(kMaterialCopper, "", 0.035, 0, 0);
    // The layers were built without names. Naming has to come before the name list is made, or the
    // rows would find nothing.
    stackup::NameLayers(layers);
    ASSERT_EQ(layers[10].layer_name, "L10/L11");
    ASSERT_EQ(layers[12].layer_name, "L12");
    const ZrLayerNameList names = HrNames(layers);
    const stackup::HeightContext stack{layers, names, 70.0};

    ImpedanceParameters record;
    stackup::UpdateDielectricHeights(stack, 0, HrRow("L1", "/", "L2"), record);
    EXPECT_NEAR(record.H1, 0.1 - 0.035 * 0.7, 1e-9);
    // "L1" is part of "L10/L11" as text, but that core holds L10 and L11
    // only: the distance to L11 runs through the whole stack above it.
    stackup::UpdateDielectricHeights(stack, 0, HrRow("L1", "/", "L11"), record);
    // Full distance from L1 to L11: the first prepreg, four cores of 0.035 + 0.5 + 0.035 = 0.57
    // each with 0.2 of prepreg, then L10's copper and the last dielectric, 3.55 in all. The copper
    // of L1 and L11 themselves is not part of it.
    const double through = 0.1 + 4 * (0.57 + 0.2) + 0.07 + 0.3;
    // Copper of L2 to L9 (4 x 0.07) and of L10 (0.07) sinks in at 70 %: 0.7 x 0.35 = 0.245,
    // leaving H1 = 3.305.
    const double pressed = 0.7 * (4 * 0.07 + 0.07);
    EXPECT_NEAR(record.H1, through - pressed, 1e-9);
    StackUpTemplate found;
    EXPECT_FALSE(stackup::FindStackLayer(layers, "L13", found));
    // The search ignores letter case and returns the whole core, so a caller still has to pick the
    // top or bottom copper.
    ASSERT_TRUE(stackup::FindStackLayer(layers, "l11", found));
    EXPECT_EQ(found.layer_name, "L10/L11");
    EXPECT_DOUBLE_EQ(stackup::TraceThickness(layers, HrRow("L11", "L10", "L12"), false, true), 0.07);
    // Copper of 0.07 gets the same allowance as the 0.035 of L3 below; it does not grow with the
    // thickness.
    EXPECT_DOUBLE_EQ(impedance::EtchAllowance(layers, names, QString("L11")), 0.0254);
    EXPECT_DOUBLE_EQ(impedance::EtchAllowance(layers, names, QString("L3")), 0.0254);
    // L10 and L11 share a core, so each has the other as its H1 reference: downward for L10,
    // upward for L11.
    EXPECT_EQ(stackup::ReferenceSide(stack, "L10", HrRow("L10", "L9", "L11")), 0);
    EXPECT_EQ(stackup::ReferenceSide(stack, "L11", HrRow("L11", "L10", "L12")), 1);
}
