// Component classification: BOM cells and columns, the side and kind of
// each netlist point, designators named twice, and the whole analysis on
// the hand-made board.

#include <gtest/gtest.h>

#include <memory>

#include "auditcore/bomsmt/SmtAnalyze.h"
#include "boardkit/camio/IPCParseDevice.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/shapes/ZrGeo.h"
#include "deskshell/tools/ZrTypesDevices.h"
#include "deskshell/tools/tests/tools_fixture.h"

using tools_fixture::DevicesBoard;
using tools_fixture::TempFolder;

namespace {

// The comma decides first: with one present, blanks are kept, so "R1, R2" gives "R1" and " R2"
// with its leading blank. Nothing is trimmed or dropped at this stage. ClassifyDevices copes with
// padded and empty pieces later, as DesignatorsAreTrimmedAndCountedOnce checks.
TEST(ZrTypesDevices, DesignatorCellsSplitAtCommasElseAtBlanks) {
    const struct {
        const char* cell;
        QStringList pieces;
    } cases[] = {
        {"R1,R2", {"R1", "R2"}},
        {"R1, R2", {"R1", " R2"}},
        {"R1 R2", {"R1", "R2"}},
        {"R1,,R2", {"R1", "", "R2"}},
        {"R7", {"R7"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitDesignators(QString::fromLatin1(c.cell)), c.pieces) << c.cell;
}

// A name is looked up by the code together with the standard, so a row needs both numbers, and a
// failing row prints them as code/standard.
TEST(ZrTypesDevices, ColumnNames) {
    const struct {
        int code, standard;
        const char* name;
    } cases[] = {
        {0, 0, "Value"},         {3, 1, "Footprint"}, {5, 0, "Designator"}, {10, 1, "Item"},
        {100, 0, "BLANK"},       {100, 1, ""},        {11, 0, ""},           {11, 1, ""},
        {-1, 0, ""},             {8, 0, "Material Type"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZrTypesDevices::GetColumnName(c.code, c.standard), QString::fromLatin1(c.name))
            << c.code << "/" << c.standard;
}

// Netlist points on hand-made shapes, each shape standing for one pad.
class ClassifyRig {
public:
    // Classify hands over only top and bottom as the outer sides. Points on inner or drill
    // therefore match a layer that is neither side, which is what the inner-layer and through-hole
    // cases rely on.
    ClassifyRig() {
        top = board.AddLayer(L"gtl", LAYER_SIGNAL);
        inner = board.AddLayer(L"l2", LAYER_SIGNAL);
        bottom = board.AddLayer(L"gbl", LAYER_SIGNAL);
        drill = board.AddDrill(L"drl");
    }
    // The rig owns the shapes, and the points only borrow them. This body runs before the members
    // are destroyed, so the shapes go while the board and its pads still exist.
    ~ClassifyRig() {
        for (ZrGeoShape* s : shapes) delete s;
    }
    // A copy would hold the same raw shape pointers and delete them a second time.
    ClassifyRig(const ClassifyRig&) = delete;
    ClassifyRig& operator=(const ClassifyRig&) = delete;

    // A point of the designator matched on the layer (null: unmatched).
    void Add(const char* designator, int kind, ZrLayerref* layer, int access = -1) {
        // A negative access stands for a record without an access code: hasAccess is then false,
        // and accessSide keeps the -1.
        IPC_POINT_INFORMATION_EX p;
        p.refDes = designator;
        p.recordKind = kind;
        p.hasAccess = access >= 0;
        p.accessSide = access;
        p.drillLayer = layer;
        if (layer) {
            shapes.push_back(new ZrGeoShape());
            // The push above has already raised shapes.size(), so the first pad lies at x = 1, the
            // second at x = 2 and so on. Each shape thus has a pad entity of its own.
            shapes.back()->SetSourceEntity(board.AddRoundPad(layer, {double(shapes.size()), 1.0}, 0.5));
            p.shape = shapes.back();
        }
        points[designator].push_back(p);
    }
    // Calls the classification directly on the hand-set points, with no netlist file or step. It
    // changes nothing in the rig, so one rig can serve several part lists.
    ZrDeviceStatistics Classify(const QVector<ZrBomPart>& parts) const {
        return ClassifyDevices(parts, points, top, bottom);
    }

    TestBoard board;
    ZrLayerref* top;
    ZrLayerref* inner;
    ZrLayerref* bottom;
    ZrLayerref* drill;
    std::vector<ZrGeoShape*> shapes;
    std::map<std::string, std::vector<IPC_POINT_INFORMATION_EX>> points;
};

// The twelve figures in the order of the dialog's fields.
std::vector<int> Figures(const ZrDeviceCounts& c) {
    return {c.topTypes,      c.topComponents,    c.topJoints, c.bottomTypes, c.bottomComponents, c.bottomJoints,
            c.allTypes,      c.allComponents,    c.allJoints, c.plugTypes,   c.plugComponents,   c.plugJoints};
}

// The cell goes through SplitDesignators as a BOM cell would, so a test can pass on padded or
// empty pieces. The key is footprint, semicolon, value; a part without a value keeps the
// semicolon, as in "HDR10;".
ZrBomPart Part(const char* cell, const char* key) {
    return ZrBomPart{SplitDesignators(QString::fromLatin1(cell)), QString::fromLatin1(key)};
}

// Each designator stands for one rule of the side and kind decision. U2 and P1 must appear in no
// group at all, though both are in the part list.
TEST(ZrTypesDevices, PointsCountBySideAndKind) {
    ClassifyRig rig;
    rig.Add("R1", 2, rig.top);
    rig.Add("R1", 2, rig.top);
    // Kind 1 with access 0 is the pair that makes a plug-in joint; P1 below has the kind but
    // access 1 and stays out.
    for (int i = 0; i < 10; ++i) rig.Add("J1", 1, rig.drill, 0);
    rig.Add("C1", 2, rig.bottom, 0);  // a surface-mount record with access 0
    rig.Add("C1", 2, rig.bottom, 2);
    rig.Add("U1", 2, rig.inner, 1);   // matched on an inner layer
    rig.Add("U1", 2, rig.top, 1);
    rig.Add("U2", 2, nullptr, 1);     // unmatched
    rig.Add("P1", 1, rig.drill, 1);   // a through-hole point reached from one side only
    const ZrDeviceStatistics s = rig.Classify({Part("R1", "0603;10k"), Part("J1", "HDR10;"), Part("C1", "0805;1u"),
                                               Part("U1", "SO8;"), Part("U2", "SO8;"), Part("P1", "TP;")});
    const ZrDeviceCounts c = CountDevices(s);
    EXPECT_EQ(s.topKeys, (QStringList{"0603;10k", "SO8;"}));
    EXPECT_EQ(s.bottomKeys, QStringList{"0805;1u"});
    EXPECT_EQ(s.topGroups.value("0603;10k").jointCount, 2);
    // Pads are kept per designator within the group, so a single component can be picked out of
    // its part type.
    EXPECT_EQ(s.topGroups.value("0603;10k").pads.value("R1").size(), 2u);
    // U1's inner-layer pad is on no side: one top joint only.
    EXPECT_EQ(s.topGroups.value("SO8;").jointCount, 1);
    EXPECT_FALSE(s.bottomGroups.contains("SO8;"));
    // C1's record with access 0 counts as SMT only.
    EXPECT_EQ(s.bottomGroups.value("0805;1u").jointCount, 2);
    // P1's key "TP;" is missing here, which shows that the through-hole kind alone does not make a
    // plug-in part.
    EXPECT_EQ(s.plugGroups.keys(), QStringList{"HDR10;"});
    EXPECT_EQ(s.plugGroups.value("HDR10;").jointCount, 10);
    // Top, bottom, both sides, plug-in: types, components, joints.
    EXPECT_EQ(Figures(c), (std::vector<int>{2, 2, 3, 1, 1, 2, 3, 3, 5, 1, 1, 10}));
}

// Each designator has two top pads, so the expected joints are twice the components. R5 named
// three times in one cell still gives 1 component and 2 joints, and is reported once as a
// duplicate. A designator without points, such as R9, adds nothing.
TEST(ZrTypesDevices, DesignatorsAreTrimmedAndCountedOnce) {
    ClassifyRig rig;
    for (const char* d : {"R1", "R2", "R5"}) {
        rig.Add(d, 2, rig.top);
        rig.Add(d, 2, rig.top);
    }
    const struct {
        const char* name;
        QVector<ZrBomPart> parts;
        int components, joints;
        QStringList duplicates;
    } cases[] = {
        {"comma and blank", {Part("R1, R2", "0603;")}, 2, 4, {}},
        {"empty piece", {Part("R1,,R2", "0603;")}, 2, 4, {}},
        {"two lines", {Part("R5", "0603;1k"), Part("R5", "0603;2k")}, 1, 2, {"R5"}},
        {"twice in one line", {Part("R5,R5,R5", "0603;1k")}, 1, 2, {"R5"}},
        {"unknown designator", {Part("R9", "0603;")}, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZrDeviceStatistics s = rig.Classify(c.parts);
        EXPECT_EQ(CountDevices(s).topComponents, c.components);
        EXPECT_EQ(CountDevices(s).topJoints, c.joints);
        EXPECT_EQ(s.duplicateDesignators, c.duplicates);
    }
    // The first line wins: R5 is a 1k part only.
    const ZrDeviceStatistics s = rig.Classify({Part("R5", "0603;1k"), Part("R5", "0603;2k")});
    EXPECT_EQ(s.topKeys, QStringList{"0603;1k"});
}

// Only the designator title is required: without a value column the sheet still reads, with keys
// ending in the semicolon. A sheet of titles alone counts as read but has no parts, so success
// does not mean there is anything to classify.
TEST(ZrTypesDevices, ReadsPartsFromTheBomSheet) {
    TempFolder tmp;
    const struct {
        const char* name;
        const char* csv;
        bool read;
        QStringList keys;
        QStringList firstDesignators;
    } cases[] = {
        {"full", "Designator,Footprint,Value\n\"R1,R2\",0603,10k\nC1,0805,\n", true, {"0603;10k", "0805;"}, {"R1", "R2"}},
        {"no value column", "Designator,Footprint,Quantity\nR1 R2,0603,2\n", true, {"0603;"}, {"R1", "R2"}},
        {"title row only", "Designator,Footprint,Value\n", true, {}, {}},
        {"no designator title", "Footprint,Value\n0603,10k\n", false, {}, {}},
        {"not a sheet", "", false, {}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The running number gives each case its own file, so no case reads the text of another.
        const std::string file = "bom" + std::to_string(n++) + ".csv";
        const QString path = QString::fromStdString(tmp.Write(file, c.csv).string());
        ZrTypesDevices devices;
        // The last case asks for "bom4.csv.txt", a path that was never written. Making one side a
        // std::string compares the text of the names and not their addresses.
        EXPECT_EQ(devices.ReadBomParts(c.name == std::string("not a sheet") ? path + ".txt" : path), c.read);
        QStringList keys;
        for (const ZrBomPart& p : devices.Parts()) keys << p.partKey;
        EXPECT_EQ(keys, c.keys);
        // front() must not be called on an empty list, and the title-only and unreadable cases
        // have no parts.
        if (!devices.Parts().isEmpty()) {
            EXPECT_EQ(devices.Parts().front().designators, c.firstDesignators);
        }
    }
}

// Runs the whole path from netlist and BOM file to the counts. R2 stands in two BOM lines and
// stays with the first, so "0603;1k" forms no group.
TEST(ZrTypesDevices, AnalysesTheHandMadeBoard) {
    DevicesBoard b;
    TempFolder tmp;
    const QString bom = QString::fromStdString(
        tmp.Write("bom.csv", "Designator,Footprint,Value\n\"R1,R2\",0603,10k\nC1,0805,100n\nJ1,HDR10,\nR2,0603,1k\n")
            .string());
    const ZrComponentAnalysis a = ZrTypesDevices::ComputeAnalysis(b.step(), bom);
    ASSERT_TRUE(a.bomRead);
    EXPECT_EQ(a.fallback, nullptr);
    ASSERT_NE(a.devices, nullptr);
    const ZrDeviceStatistics s = a.devices->GetStatistics();
    EXPECT_EQ(s.topKeys, QStringList{"0603;10k"});
    EXPECT_EQ(s.bottomKeys, QStringList{"0805;100n"});
    EXPECT_EQ(s.plugGroups.keys(), QStringList{"HDR10;"});
    EXPECT_EQ(s.duplicateDesignators, QStringList{"R2"});
    // R1 and R2 give 1 type, 2 components and 4 joints on top; C1 gives 1, 1 and 2 on the bottom.
    // The whole board is their sum, 2, 3 and 6, and J1's ten pins count apart as plug-in joints.
    EXPECT_EQ(Figures(a.counts), (std::vector<int>{1, 2, 4, 1, 1, 2, 2, 3, 6, 1, 1, 10}));
    // The pads are the board's own pad entities.
    for (const ZrEntity* e : s.topGroups.value("0603;10k").pads.value("R1")) EXPECT_NE(e, nullptr);
}

// Without a designator title no part can be tied to a netlist point, so the joints come from the
// paste openings: four on top for R1 and R2, two on the bottom for C1. Components stay 0, and the
// devices object exists but has no groups.
TEST(ZrTypesDevices, ABomThatDoesNotReadFallsBackToThePastePads) {
    DevicesBoard b;
    TempFolder tmp;
    const QString bom = QString::fromStdString(tmp.Write("bom.csv", "Footprint,Value\n0603,10k\n").string());
    const ZrComponentAnalysis a = ZrTypesDevices::ComputeAnalysis(b.step(), bom);
    EXPECT_FALSE(a.bomRead);
    ASSERT_NE(a.fallback, nullptr);
    ASSERT_NE(a.devices, nullptr);
    EXPECT_TRUE(a.devices->GetStatistics().topGroups.isEmpty());
    const ZrDeviceCounts paste = CountPastePads(*a.fallback);
    EXPECT_EQ(a.counts.topJoints, paste.topJoints);
    EXPECT_EQ(a.counts.allJoints, paste.topJoints + paste.bottomJoints);
    EXPECT_EQ(a.counts.topComponents, 0);
    EXPECT_EQ(a.fallback->topPasteList.size(), 4u);
    EXPECT_EQ(a.fallback->botPasteList.size(), 2u);
}

TEST(ZrTypesDevices, WithoutAStepOrANetlistNothingCounts) {
    TempFolder tmp;
    const QString bom = QString::fromStdString(tmp.Write("bom.csv", "Designator,Footprint,Value\nR1,0603,1k\n").string());
    ZrTypesDevices none;
    // Asserted first, so that the empty statistics below come from the missing step and not from a
    // BOM that failed to read.
    ASSERT_TRUE(none.ReadBomParts(bom));
    none.AnalyzeDevices();
    EXPECT_TRUE(none.GetStatistics().topGroups.isEmpty());

    DevicesBoard b(false);
    // The BOM reads, so the paste pads do not step in: the joints are 0 although the board has six
    // paste openings. The fallback answers an unreadable BOM, not a missing netlist.
    const ZrComponentAnalysis a = ZrTypesDevices::ComputeAnalysis(b.step(), bom);
    EXPECT_TRUE(a.bomRead);
    EXPECT_EQ(a.counts.allJoints, 0);
    EXPECT_EQ(a.counts.plugJoints, 0);
}

}  // namespace
