// Fitting an IPC-D-356 netlist onto a board: scale repair, offset search,
// layer choice, the netlist layer and the lifetime of the matches.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boardkit/camio/GerberImport.h"
#include "boardkit/camio/IPCParseDevice.h"
#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/camio/tests/ipc_test_util.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/shapes/ZrGeo.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;
using ipc_test::Board;
using ipc_test::Line;
using ipc_test::Rec;

namespace {

// One file unit is 0.0001 inch, written here in mm, so 100 units make 0.254 mm. The helpers divide
// by it to write coordinates into records, and the tests multiply by it to get the sizes they
// expect back.
constexpr double kUnit = 0.00254;

// Pads spread irregularly (no grid period an offset search could lock on).
std::vector<AcGePoint2d> Scatter(int n, double width, unsigned seed = 7) {
    std::vector<AcGePoint2d> out;
    unsigned s = seed;
    auto next = [&s] {
        // Unsigned arithmetic wraps, so the same seed gives the same points on each run. The next
        // line drops the low 8 bits and scales the following 16 to a fraction from 0 up to but not
        // including 1.
        s = s * 1103515245u + 12345u;
        return ((s >> 8) & 0xFFFF) / 65536.0;
    };
    // The points fill a square grid row by row: 40 points over 100 mm give 7 columns with a pitch
    // of about 14.29 mm. Each point moves by less than half a pitch from its cell corner, so
    // points in neighbouring columns or rows stay more than half a pitch apart and cannot be taken
    // for one another.
    const int cols = static_cast<int>(std::ceil(std::sqrt(n)));
    const double pitch = width / cols;
    for (int i = 0; i < n; ++i)
        out.emplace_back((i % cols) * pitch + next() * pitch * 0.5, (i / cols) * pitch + next() * pitch * 0.5);
    return out;
}

// One record per point (mm, rounded to file units) with the access code.
std::vector<std::string> Records(const std::vector<AcGePoint2d>& points, const std::string& access, double dx = 0,
                                 double dy = 0, double scale = 1) {
    std::vector<std::string> lines;
    int i = 0;
    for (const AcGePoint2d& p : points) {
        Rec r;
        // Net names repeat after 50 records, so the record with index 50 is on net N0 again.
        r.net = "N" + std::to_string(i++ % 50);
        r.access = access;
        // The shift is added before the division by scale, and rounding to whole units comes last.
        // A pad at 10 mm becomes 3937 at scale 1, but 394 at scale 10, so a shrunk netlist also
        // loses precision.
        r.x = std::lround((p.x + dx) / scale / kUnit);
        r.y = std::lround((p.y + dy) / scale / kUnit);
        lines.push_back(Line(r));
    }
    return lines;
}

// Pads at file-unit positions, so that an exact netlist matches them.
std::vector<AcGePoint2d> Snap(std::vector<AcGePoint2d> points) {
    // The list is a copy, so the caller's points stay as they were. A coordinate of 1 mm is 393.7
    // units and moves to 394, which is 1.00076 mm. Without this step even an unshifted netlist
    // would differ from its pads by up to half a unit.
    for (AcGePoint2d& p : points) p = AcGePoint2d(std::lround(p.x / kUnit) * kUnit, std::lround(p.y / kUnit) * kUnit);
    return points;
}

// Gives each test a fresh board and temporary folder. A test puts pads on the board, writes
// records through Device(), lets the device parse and match, then reads the results with All().
// Members are destroyed in reverse order, so the board goes before the folder that holds its
// netlist files.
struct Fixture : ::testing::Test {
    IPCParseDevice* Device(const std::vector<std::string>& lines, bool crlf = false) {
        // The counter gives each call a file of its own, starting with n0.ipc, so a second netlist
        // in one test does not overwrite the first.
        const std::string path = ipc_test::WriteFile(dir.path(), "n" + std::to_string(files++) + ".ipc", lines, crlf);
        // The path has to be set first, because the step hands out its device for the current
        // path. The tests do not release this device, unlike one they get from Create().
        board.step->SetIpcFliePath(path);
        return board.step->GetIPCParseDeviceByCurStep();
    }
    std::vector<IPC_POINT_INFORMATION_EX> All(IPCParseDevice* d) {
        std::vector<IPC_POINT_INFORMATION_EX> out;
        IPC_POINT_INFORMATION_EX r;
        // Reads until the device refuses the index, so a device without records gives an empty
        // list. The results are copies: their shape pointers are those of the moment of reading
        // and do not follow later changes to the board.
        for (int i = 0; d->GetIPCDataBy(i, r); ++i) out.push_back(r);
        return out;
    }
    platform::testing::TestTempDir dir{"pellora_ipc"};
    Board board;
    int files = 0;
};

using IpcScale = Fixture;

// The netlist is written too small by each factor, and the device has to choose the multiple that
// brings it back to board size. Only 1, 10 and 100 are expected: a factor of 5 is left alone, and
// a factor of 50 is repaired by 10.
TEST_F(IpcScale, RepairsTenAndHundredOnly) {
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    const std::vector<AcGePoint2d> pads = Snap(Scatter(40, 100.0));
    for (const AcGePoint2d& p : pads) board.Pad(top, p.x, p.y);
    const struct {
        double shrink;
        int multiple;
    } cases[] = {{1, 1}, {5, 1}, {10, 10}, {50, 10}, {100, 100}};
    for (const auto& c : cases) {
        IPCParseDevice* d = Device(Records(pads, "01", 0, 0, c.shrink));
        ASSERT_TRUE(d);
        // The result is not checked, because with factors 5 and 50 the repaired netlist still has
        // the wrong size and need not match.
        d->NetIPCParse();
        EXPECT_EQ(d->GetAppliedMultiple(), c.multiple) << c.shrink;
        // Rounding to whole units happened before the repair, so it is multiplied too. At factor
        // 100 a point may come back up to 50 units, or 0.127 mm, from its pad centre and must
        // still match.
        if (c.shrink == c.multiple) {  // repaired exactly: every point matches its pad
            EXPECT_EQ(d->GetUnmatchedCount(), 0u) << c.shrink;
        }
    }
}

// The multiple comes from comparing the extent of the netlist with that of the pads. When either
// has no extent there is nothing to compare, and the multiple has to stay 1.
TEST_F(IpcScale, NoSpreadOrNoPadsKeepsOne) {
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    // All points on one vertical line: no X spread.
    IPCParseDevice* d = Device(Records({{5, 1}, {5, 2}, {5, 3}}, "01"));
    // The pads are added after the device is obtained but before NetIPCParse(), which is where the
    // board is compared with the netlist.
    board.Pad(top, 0, 0);
    board.Pad(top, 50, 0);
    d->NetIPCParse();
    EXPECT_EQ(d->GetAppliedMultiple(), 1);
    // A board without pads: the pad box is empty.
    Board empty;
    empty.AddLayer(L"gtl", LAYER_SIGNAL);
    empty.step->SetIpcFliePath(ipc_test::WriteFile(dir.path(), "e.ipc", Records({{1, 1}, {9, 4}}, "01")));
    IPCParseDevice* e = empty.step->GetIPCParseDeviceByCurStep();
    EXPECT_EQ(e->NetIPCParse(), 0);  // two misses are accepted
    EXPECT_EQ(e->GetAppliedMultiple(), 1);
    // An accepted netlist can still have misses: both points are counted here although the parse
    // returned 0.
    EXPECT_EQ(e->GetUnmatchedCount(), 2u);
}

using IpcOffset = Fixture;

TEST_F(IpcOffset, ShiftedNetlistIsMovedBackAndMatched) {
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    const std::vector<AcGePoint2d> pads = Snap(Scatter(200, 80.0));
    for (const AcGePoint2d& p : pads) board.Pad(top, p.x, p.y);

    // The shift of 5 mm is 1968.504 units and that of 3 mm is 1181.102. As the pads lie on whole
    // units, each record rounds by the same amount, to 1969 and 1181 units. The netlist stays an
    // exact moved copy of the pads, which is what allows the 1e-6 tolerance below.
    IPCParseDevice* d = Device(Records(pads, "01", 5, 3));
    // There is no call to NetIPCParse() here: asking for the layer is enough to have the file
    // parsed and matched.
    ASSERT_NE(d->GetIPCDataLayerref(), nullptr);
    EXPECT_EQ(d->GetUnmatchedCount(), 0u);
    const auto recs = All(d);
    ASSERT_EQ(recs.size(), pads.size());
    for (std::size_t i = 0; i < recs.size(); ++i) {
        EXPECT_NEAR(recs[i].point.x, pads[i].x, 1e-6);
        EXPECT_NEAR(recs[i].point.y, pads[i].y, 1e-6);
        EXPECT_EQ(recs[i].drillLayer, top);
        ASSERT_NE(recs[i].shape, nullptr);
        EXPECT_EQ(recs[i].shape->GetSourceEntity()->GetEntityType(), ENTITY_FLASH);
    }

    // A few stray points are accepted as they are, without moving the rest.
    std::vector<AcGePoint2d> some = pads;
    // Records 0, 30, 60, 90 and 120 go to about (200, 200), far outside the 80 mm board. They are
    // 5 of 200, or 2.5%, few enough for the netlist to be accepted.
    for (int i = 0; i < 5; ++i) some[static_cast<std::size_t>(i * 30)] = AcGePoint2d(200 + i, 200);
    d = Device(Records(some, "01"));
    ASSERT_NE(d->GetIPCDataLayerref(), nullptr);
    EXPECT_EQ(d->GetUnmatchedCount(), 5u);
    // Record 0 is one of the strays, so record 1 is the first that shows whether the others kept
    // their place.
    EXPECT_NEAR(All(d)[1].point.x, pads[1].x, 1e-6);
}

// A successful match comes first on purpose, so that there is a layer and a set of shapes that the
// later failure has to drop.
TEST_F(IpcOffset, NetlistOfAnotherBoardFailsWithoutStaleLayer) {
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    const std::vector<AcGePoint2d> pads = Snap(Scatter(200, 80.0));
    for (const AcGePoint2d& p : pads) board.Pad(top, p.x, p.y);
    const std::vector<std::string> good = Records(pads, "01");
    IPCParseDevice* d = Device(good);
    ASSERT_NE(d->GetIPCDataLayerref(), nullptr);

    // The same file now holds another board's netlist.
    ipc_test::WriteFile(dir.path(), "n0.ipc", Records(Scatter(200, 80.0, 99), "01", 0.7, 0.3));
    // Clears the parsed state, so that the next call reads the changed file again.
    d->setIsParse(false);
    EXPECT_EQ(d->NetIPCParse(), -1);
    // Cleared once more so that the layer request makes its own attempt. It has to return null
    // rather than the layer from the good netlist, and the failed attempt must leave the device
    // unparsed.
    d->setIsParse(false);
    EXPECT_EQ(d->GetIPCDataLayerref(), nullptr);
    EXPECT_FALSE(d->GetIsParse());
    for (const auto& r : All(d)) EXPECT_EQ(r.shape, nullptr);

    d = Device({"P  UNITS CUST 0"});
    Device({});  // an unreadable path fails too
    // This device is created directly and not by the step, so the test has to release it, after
    // its last use.
    IPCParseDevice* missing = IPCParseDevice::Create(board.step, (dir.path() / "gone.ipc").string());
    EXPECT_EQ(missing->NetIPCParse(), -1);
    EXPECT_EQ(missing->GetIPCDataLayerref(), nullptr);
    IPCParseDevice::Release(missing);
}

using IpcLayers = Fixture;

// The records share two positions, so only the access code, the layer span and the pads present
// can decide the layer. Code 00 means a drill layer picked by span, 01 the top side and 02 the
// bottom side. A record without a code goes to a layer that has a pad at its point.
TEST_F(IpcLayers, AccessAndSpanChooseTheLayers) {
    ZrLayerref* top = board.AddLayer(L"Top Layer", LAYER_SIGNAL);
    ZrLayerref* bottom = board.AddLayer(L"GBL", LAYER_SIGNAL);
    ZrLayerref* d12 = board.AddLayer(L"drl1-2", LAYER_DRILL);
    ZrLayerref* d14 = board.AddLayer(L"drl1-4", LAYER_DRILL);
    // Point 1: a pad on every layer. Point 2: a line on the top layer, a pad
    // on the bottom layer only.
    for (ZrLayerref* l : {top, bottom, d12, d14}) board.Pad(l, 10, 10, 0.3);
    // The line runs from (15, 20) to (25, 20) and so passes through point 2. A search that
    // accepted any shape would choose the top layer for it.
    board.Line(top, 15, 20, 25, 20);
    board.Pad(bottom, 20, 20, 0.3);

    auto rec = [](const std::string& access, double x, double y, const char* span) {
        Rec r;
        r.access = access;
        r.x = std::lround(x / kUnit);
        r.y = std::lround(y / kUnit);
        std::string line = Line(r);
        // The span takes the six characters from index 75, such as L01L04. Replacing the same
        // number of characters keeps the length of the line.
        if (span) line.replace(75, 6, span);
        return line;
    };
    IPCParseDevice* d = Device({rec("00", 10, 10, "L01L04"), rec("00", 10, 10, "L01L02"), rec("00", 10, 10, "L02L03"),
                                rec("01", 10, 10, nullptr), rec("02", 10, 10, nullptr), rec("", 20, 20, nullptr)});
    ASSERT_NE(d->GetIPCDataLayerref(), nullptr);
    const auto r = All(d);
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].drillLayer, d14);
    EXPECT_EQ(r[1].drillLayer, d12);
    EXPECT_EQ(r[2].drillLayer, d12);  // no such span: the first drill layer
    EXPECT_EQ(r[3].drillLayer, top);
    EXPECT_EQ(r[4].drillLayer, bottom);
    EXPECT_EQ(r[5].drillLayer, bottom);  // the top layer's line does not count
    ASSERT_NE(r[5].shape, nullptr);
    EXPECT_EQ(r[5].shape->GetSourceEntity()->GetEntityType(), ENTITY_FLASH);
}

// Access 01 asks for the top side, but the only signal layer is the bottom one, so it has to serve
// both. The solder mask layer bears a top layer name to show that the layer type counts and not
// just the name.
TEST_F(IpcLayers, OneSignalLayerServesBothSides) {
    ZrLayerref* bottom = board.AddLayer(L"gbl", LAYER_SIGNAL);
    board.AddLayer(L"gtl", LAYER_SOLDER_MASK);  // not a signal layer
    board.Pad(bottom, 3, 4);
    board.Pad(bottom, 30, 4);
    IPCParseDevice* d = Device(Records({{3, 4}, {30, 4}}, "01"));
    ASSERT_NE(d->GetIPCDataLayerref(), nullptr);
    for (const auto& r : All(d)) EXPECT_EQ(r.drillLayer, bottom);
}

using IpcNetlistLayer = Fixture;

TEST_F(IpcNetlistLayer, OneEntityPerRecordWithOwnSymbols) {
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    // This is the only pad, so only the record at (10, 10) can match. The other records have to
    // draw from their own hole and size fields, or from a default.
    board.Pad(top, 10, 10, 0.25);
    auto at = [](Rec r, double x, double y) {
        // The record is taken by value, so one plain record can be placed at two positions.
        r.x = std::lround(x / kUnit);
        r.y = std::lround(y / kUnit);
        r.access = "01";
        return r;
    };
    Rec plain;
    Rec hole;
    hole.hole = "0100";
    Rec sized;
    sized.sizeX = "0200";
    sized.sizeY = "0100";
    sized.rotation = "090";
    Rec oneSide;
    oneSide.sizeX = "0300";
    Rec zero;
    zero.sizeX = "0000";
    IPCParseDevice* d = Device({Line(at(plain, 10, 10)), Line(at(plain, 40, 40)), Line(at(hole, 41, 40)),
                                Line(at(sized, 42, 40)), Line(at(oneSide, 43, 40)), Line(at(zero, 44, 40))});
    ZrLayerref* layer = d->GetIPCDataLayerref();
    ASSERT_NE(layer, nullptr);
    const std::vector<ZrEntity*> ents = layer->GetAllEntity();
    // The left-out record is the last one, so the indexes of the five entities run from 0 to 4
    // without a gap.
    ASSERT_EQ(ents.size(), 5u);  // the record with only zero sizes adds nothing
    std::vector<std::uint32_t> index;
    for (ZrEntity* e : ents) {
        _variant_t v;
        // Each entity carries the index of its record in this attribute, which is the way back
        // from a drawn shape to the netlist data.
        ASSERT_TRUE(e->GetObjectAttribute() && e->GetObjectAttribute()->GetValue("ptr_entity_ipc", v));
        index.push_back(v.GetUInt32());
        EXPECT_TRUE(layer->IsSymbolIn(e->GetSymbol())) << v.GetUInt32();
        EXPECT_TRUE(e->IsPositive());
    }
    EXPECT_EQ(index, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
    // The cast is unchecked, so this may only be used for the first three entities, which have
    // circles. For the others the symbol type is itself tested with a dynamic_cast.
    auto radius = [](ZrEntity* e) { return static_cast<ZrSymbolCircle*>(e->GetSymbol())->GetRadius(); };
    EXPECT_NEAR(radius(ents[0]), 0.25, 1e-12);  // the matched pad's copy
    // The radius equals that of the pad, but the symbol must be another object. The netlist layer
    // would otherwise depend on a symbol that goes when the board layer is cleared.
    EXPECT_NE(ents[0]->GetSymbol(), top->GetAllSymbol()[0]);
    // A record with no match, no hole and no size gets this default radius.
    EXPECT_NEAR(radius(ents[1]), 0.1281545443, 1e-12);
    // The hole field is a diameter in file units: 0100 is 0.254 mm, hence a radius of 0.127 mm.
    EXPECT_NEAR(radius(ents[2]), 100 * kUnit / 2, 1e-12);
    auto* rect = dynamic_cast<ZrSymbolRect*>(ents[3]->GetSymbol());
    ASSERT_TRUE(rect);
    EXPECT_NEAR(rect->GetWidth(), 200 * kUnit, 1e-12);
    EXPECT_NEAR(rect->GetHeight(), 100 * kUnit, 1e-12);
    // The record gives the rotation in degrees, the flash in radians.
    EXPECT_NEAR(static_cast<ZrFlash*>(ents[3])->GetAngle(), M_PI / 2, 1e-12);
    auto* square = dynamic_cast<ZrSymbolRect*>(ents[4]->GetSymbol());
    ASSERT_TRUE(square);
    // Only the X size was given, so it is used for the height too: 0300 makes a square of 0.762
    // mm.
    EXPECT_NEAR(square->GetHeight(), 300 * kUnit, 1e-12);
}

TEST_F(IpcNetlistLayer, ShowLayerReplacesTheEarlierOne) {
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    board.Pad(top, 1, 1);
    IPCParseDevice* d = Device(Records({{1, 1}}, "01"));
    // Counts by name in both the step and the job, since a shown layer is entered in both and a
    // replacement has to remove the old one from both.
    auto count = [&] {
        int inStep = 0, inJob = 0;
        for (ZrLayerref* r : board.step->GetAllLayerref())
            if (r->GetLayer() && std::wstring(r->GetLayer()->GetName()) == L"IPC Data") ++inStep;
        for (ZrLayer* l : board.job->GetLayers())
            if (std::wstring(l->GetName()) == L"IPC Data") ++inJob;
        return std::make_pair(inStep, inJob);
    };
    EXPECT_EQ(board.step->ShowIPCLayer(), 0);
    EXPECT_EQ(count(), std::make_pair(1, 1));
    // The layer is shown a second time, now through the device instead of the step. The counts
    // must stay at one, so both ways replace the same layer.
    EXPECT_EQ(d->ShowLayer(), 0);
    EXPECT_EQ(count(), std::make_pair(1, 1));
    ZrLayerref* shown = board.step->GetAllLayerref().back();
    EXPECT_EQ(shown->GetAllEntity().size(), 1u);
    EXPECT_TRUE(shown->IsShow());
    // The records still read their matches after the step gained a layer.
    IPC_POINT_INFORMATION_EX r;
    ASSERT_TRUE(d->GetIPCDataBy(0, r));
    EXPECT_EQ(r.drillLayer, top);
}

using IpcLifetime = Fixture;

// Walks the ring of links that starts and ends at the head, which carries no shape itself. An
// empty layer gives false at once. The shape is compared by address and not read, so the pointer
// may belong to a shape that is already released.
bool HoldsShape(ZrLayerref* layer, ZrGeoShape* shape) {
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next)
        if (ZrGeoShape::FromLink(p) == shape) return true;
    return false;
}

// The device keeps pointers into the shapes of the board, and these are released whenever a layer
// is rebuilt. First another layer is rebuilt and then the matched one, and after each the records
// must point to shapes their layer holds now.
TEST_F(IpcLifetime, MatchesFollowRebuiltBoards) {
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* drill = board.AddLayer(L"drl1-2", LAYER_DRILL);
    const std::vector<AcGePoint2d> pads = Snap(Scatter(30, 40.0));
    for (const AcGePoint2d& p : pads) {
        board.Pad(top, p.x, p.y, 0.4);
        board.Pad(drill, p.x, p.y, 0.15);
    }
    // Access 00 puts the matches on the drill layer, although the top layer has a pad at the same
    // points.
    IPCParseDevice* d = Device(Records(pads, "00"));
    ZrLayerref* first = d->GetIPCDataLayerref();
    ASSERT_NE(first, nullptr);

    // Board nets rebuilt: the top layer's shapes are made again.
    top->SetNetDirty(true);
    board.step->ExtractBoardNet(IPCParseDevice::kNetGap);
    for (const auto& r : All(d)) {
        ASSERT_EQ(r.drillLayer, drill);
        EXPECT_TRUE(HoldsShape(drill, r.shape));
    }

    // The drill layer read again: entities and symbols released and made new.
    ZrLayerref* held = board.step->GetIPCDataLayerref();
    // The entities go before the symbols, because they refer to them.
    drill->ClearAllEntity();
    drill->ClearAllSymbol();
    for (const AcGePoint2d& p : pads) board.Pad(drill, p.x, p.y, 0.15);
    // A netlist layer taken before still draws with symbols of its own.
    for (ZrEntity* e : held->GetAllEntity()) {
        EXPECT_TRUE(held->IsSymbolIn(e->GetSymbol()));
        EXPECT_TRUE(e->GetBoundBox().IsValid());
    }
    // No new parse is requested: reading the records is enough to have the matches made again on
    // the new shapes.
    const auto after = All(d);
    ASSERT_EQ(after.size(), pads.size());
    for (const auto& r : after) {
        ASSERT_NE(r.shape, nullptr);
        EXPECT_TRUE(HoldsShape(drill, r.shape));
        // A drill pad of radius 0.15 is 0.3 wide, while the pad on the top layer is 0.8 wide, so
        // the width shows which one was matched.
        EXPECT_NEAR(r.shape->GetBoundBox().Width(), 0.3, 1e-9);
    }
    ZrLayerref* now = d->GetIPCDataLayerref();
    ASSERT_NE(now, nullptr);
    for (ZrEntity* e : now->GetAllEntity()) EXPECT_TRUE(now->IsSymbolIn(e->GetSymbol()));
}

// The allegro set imported as the intake names it, then its netlist matched.
TEST(IpcRealBoard, AllegroNetlistMatchesTheBoard) {
    const std::string root = camio_test::TestDataDir();
    const fs::path folder = fs::path(root) / "gerbonara/tests/resources/allegro";
    if (root.empty() || !fs::is_directory(folder)) GTEST_SKIP() << "shared test data absent";
    Board board;
    GerberImport* g = GerberImport::Create();
    g->SetJobW(board.job);
    g->SetStep(board.step);
    g->paths = {ZrStringToWString(folder.string())};
    std::atomic<int> done{0}, total{0};
    ASSERT_TRUE(g->StartImport(done, total));
    g->Release();
    int named = 0;
    for (ZrLayerref* r : board.step->GetAllLayerref()) {
        ZrLayer* layer = r->GetLayer();
        const std::string old = fs::path(ZrWStringToString(layer->GetOldName())).filename().string();
        const std::string name = fs::path(ZrWStringToString(layer->GetName())).filename().string();
        // The old name is preferred because it may still hold the file name when the layer has
        // been given another one.
        const std::string file = old.empty() ? name : old;
        if (file.find("l1_primary") != std::string::npos) {
            layer->SetName(L"gtl");
            layer->SetLayerType(LAYER_SIGNAL);
            ++named;
        } else if (file.find("l4_secondary") != std::string::npos) {
            layer->SetName(L"gbl");
            layer->SetLayerType(LAYER_SIGNAL);
            ++named;
        } else if (layer->GetLayerType() == LAYER_DRILL) {
            // nc_param.txt: inch 2.4, no zeros left out.
            FileFormat* f = r->GetFileFormat();
            f->SetDigtalFormatX(2, 4);
            f->SetDigtalFormatY(2, 4);
            f->SetUnitType(ZR_UNIT_INCH);
            f->SetToolUnit(ZR_UNIT_INCH);
            f->SetLZero(ZERO_NONE);
            // The layer already holds what the import read with its own number format. It is
            // emptied before the second reading, or the holes would be there twice.
            r->ClearAllEntity();
            r->ClearAllSymbol();
            ExcellonParse reader(f, r);
            reader.ImportExcellon();
            layer->SetName(L"drl1-4");
            ++named;
        } else if (layer->GetLayerType() == LAYER_SIGNAL) {
            layer->SetLayerType(LAYER_OTHER);  // inner planes play no part here
        }
    }
    // One top, one bottom and one drill layer are expected. Another count means that the layers
    // were not recognised, and the match rate below would say nothing.
    ASSERT_EQ(named, 3);
    board.step->SetIpcFliePath((folder / "08_057494d-ipc356.ipc").string());
    IPCParseDevice* d = board.step->GetIPCParseDeviceByCurStep();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(board.step->GetIPCDataLayerref(), nullptr);
    const int n = d->GetRecordCount();
    int matched = 0;
    IPC_POINT_INFORMATION_EX r;
    for (int i = 0; d->GetIPCDataBy(i, r); ++i) matched += r.shape != nullptr;
    // Measured: 511 of the 515 records matched (99.2%).
    ::testing::Test::RecordProperty("matched", matched);
    // Keeps the rate below meaningful: 95% of a handful of records would be easy to reach.
    EXPECT_GT(n, 500);
    // This is integer arithmetic: 515 records need 489 matches, which leaves some room below the
    // measured 511.
    EXPECT_GE(matched, n * 95 / 100) << matched << " of " << n;
}

}  // namespace
