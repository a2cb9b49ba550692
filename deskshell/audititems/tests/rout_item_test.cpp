// The rout item on builder boards, and the three items of this program run
// by the headless audit on a real KiCad set.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "auditcore/outline/AutoPCBSize.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditRout.h"
#include "deskshell/audititems/tests/log_test_support.h"
#include "deskshell/testsupport/HeadlessAudit.h"
#include "platform/Variant.h"

namespace fs = std::filesystem;

namespace {

const QString kRout = QStringLiteral("RoutCheck");
const double kRoutPi = std::acos(-1.0);

QJsonObject RoutRule() {
    return QJsonObject{{"action", 1}, {"first_knife", 1.6}, {"second_knife", 1}, {"third_knife", 0.800001}};
}

void StrokeRect(TestBoard& board, ZrLayerref* layer, const BoundBox& box, double width) {
    const std::vector<AcGePoint2d> p = RectPoints(box);
    for (std::size_t i = 0; i < p.size(); ++i) board.AddLine(layer, p[i], p[(i + 1) % p.size()], width);
}

// One rout entity of a tool-path layer, as the tests read it: the bit
// diameter, the chain's ends, its length and the box of its vertices.
struct RoutItemPath {
    double bit = 0.0;
    AcGePoint2d start;
    AcGePoint2d end;
    double length = 0.0;
    BoundBox box;
};

std::vector<RoutItemPath> RoutItemPaths(ZrLayerref* layer) {
    std::vector<RoutItemPath> out;
    for (ZrEntity* e : layer->GetAllEntity()) {
        if (e->GetEntityType() != ENTITY_ROUTING) continue;
        auto* rout = static_cast<ZrRouting*>(e);
        RoutItemPath path;
        path.bit = rout->GetSymbol() ? rout->GetSymbol()->GetBoundBox().Width() : 0.0;
        bool first = true;
        list_head* head = rout->GetRoutingHead();
        for (list_head* link = head->next; link != head; link = link->next) {
            ZrEntity* member = static_cast<ZrEntity*>(ZrObject::FromLink(link));
            AcGePoint2d from, to;
            if (auto* seg = dynamic_cast<ZrSeg*>(member)) {
                from = seg->GetStartPoint(), to = seg->GetEndPoint();
                path.length += seg->GetLength();
            } else if (auto* arc = dynamic_cast<ZrArc*>(member)) {
                from = arc->GetStartPoint(), to = arc->GetEndPoint();
                path.length += arc->GetLength();
            } else {
                continue;
            }
            if (first) path.start = from;
            first = false;
            path.end = to;
            path.box.Combine(from.x, from.y);
            path.box.Combine(to.x, to.y);
        }
        out.push_back(path);
    }
    return out;
}

void StoreProfileLayer(ZrStep* step, void* layer) {
    Attribute* table = step->GetObjectAttribute();
    if (!table) {
        table = Attribute::Create();
        step->SetObjectAttribute(table);
    }
    table->SetValue("ptr_Step_profileGko", _variant_t::FromPointer(layer));
}

TEST(RoutItem, BitDiametersAndTheirDefaults) {
    const struct {
        QJsonObject rule;
        double first, second, third;
    } cases[] = {
        {RoutRule(), 1.6, 1.0, 0.800001},
        {QJsonObject{{"first_knife", 0}, {"second_knife", 1e-8}, {"third_knife", -1e-8}}, 1.6, 1.0, 0.8},
        {QJsonObject{}, 1.6, 1.0, 0.8},
        {QJsonObject{{"first_knife", 2.0}, {"second_knife", 2e-8}, {"third_knife", "0.5"}}, 2.0, 2e-8, 0.8},
    };
    for (const auto& c : cases) {
        ZrAuditContext context;  // no step: the run stops after the diameters
        ZrAuditRout item(&context);
        item.SetJsonObject(c.rule);
        item.Run();
        EXPECT_EQ(item.state, 0);
        EXPECT_DOUBLE_EQ(item.firstBit, c.first);
        EXPECT_DOUBLE_EQ(item.secondBit, c.second);
        EXPECT_DOUBLE_EQ(item.thirdBit, c.third);
        EXPECT_EQ(context.kinds[kRout], QStringList{kRout});
        EXPECT_EQ(item.GetScore(), 0);
    }
}

TEST(RoutItem, FrameLayerChoice) {
    TestBoard board;
    ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
    EXPECT_EQ(ZrAuditRout::FrameLayer(board.step()), nullptr);
    StoreProfileLayer(board.step(), gko);
    EXPECT_EQ(ZrAuditRout::FrameLayer(board.step()), gko);
    // A stored layer in step that is not the step's is never followed.
    int stranger = 0;
    StoreProfileLayer(board.step(), &stranger);
    EXPECT_EQ(ZrAuditRout::FrameLayer(board.step()), nullptr);
    // The job's "set" wins over the outline the step names.
    StoreProfileLayer(board.step(), gko);
    ZrLayerref* set = board.AddLayer(L"set", LAYER_ROUT);
    EXPECT_EQ(ZrAuditRout::FrameLayer(board.step()), set);
}

TEST(RoutItem, BusiestDrillLayer) {
    TestBoard board;
    board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* first = board.AddDrill(L"drl");
    ZrLayerref* second = board.AddDrill(L"drl2");
    EXPECT_EQ(ZrAuditRout::BusiestDrillLayer(board.step()), nullptr);  // no features
    board.AddHole(first, {1, 1}, 0.3);
    board.AddHole(second, {2, 2}, 0.3);
    TestBoard::Refresh(first);
    TestBoard::Refresh(second);
    EXPECT_EQ(ZrAuditRout::BusiestDrillLayer(board.step()), first);  // equal counts: the first
    board.AddHole(second, {3, 3}, 0.3);
    TestBoard::Refresh(second);
    EXPECT_EQ(ZrAuditRout::BusiestDrillLayer(board.step()), second);
}

// A 100 x 50 mm board outline stroked on the rout layer "set", a drill
// layer with two holes, and a user layer named "mydata".
struct RoutBoard {
    TestBoard board;
    ZrLayerref* set = board.AddLayer(L"set", LAYER_ROUT);
    ZrLayerref* drl = board.AddDrill(L"drl");
    ZrLayerref* mydata = board.AddLayer(L"mydata", LAYER_OTHER);
    ZrLayerref* data1 = board.AddLayer(L"data1", LAYER_OTHER);
    explicit RoutBoard(bool outline = true) {
        if (outline) StrokeRect(board, set, BoundBox(0, 100, 0, 50), 0.1);
        board.AddHole(drl, {10, 10}, 1.0);
        board.AddHole(drl, {90, 40}, 1.0);
        board.Finish();
    }
};

TEST(RoutItem, PlansTheToolPathsOfARectangularOutline) {
    RoutBoard b;
    ZrAuditContext context;
    context.job = b.board.job();
    context.step = b.board.step();
    ZrAuditRout item(&context);
    item.SetJsonObject(RoutRule());
    item.Run();

    EXPECT_EQ(item.state, 1);
    EXPECT_EQ(item.GetScore(), 0);
    ASSERT_NE(item.dataLayer, nullptr);
    ASSERT_NE(item.toolPathLayer, nullptr);
    // A user layer ending in "data" changes nothing: the paths are planned.
    // Two paths: the first bit's closed path around the board, and a short
    // open third-bit path around the corner where the third bit's cut edge
    // starts. The repair search finds no place the first bit leaves
    // material, and a search without findings stands for the whole loop,
    // whose both ends are that corner: the third bit passes 0.5 mm along
    // each side of it.
    EXPECT_EQ(item.toolPathCount, 2);
    const std::vector<RoutItemPath> paths = RoutItemPaths(item.toolPathLayer);
    ASSERT_EQ(paths.size(), 2u);
    const RoutItemPath& repair = paths[0];  // the groove bits are cut before the outline
    const RoutItemPath& outline = paths[1];
    // The outline's centre line offset by the first bit's radius, with
    // round corners.
    EXPECT_NEAR(outline.bit, 1.6, 0.002);
    EXPECT_LT(outline.start.distanceTo(outline.end), 1e-6);
    EXPECT_NEAR(outline.box.minx, -0.8, 0.01);
    EXPECT_NEAR(outline.box.maxx, 100.8, 0.01);
    EXPECT_NEAR(outline.box.miny, -0.8, 0.01);
    EXPECT_NEAR(outline.box.maxy, 50.8, 0.01);
    EXPECT_NEAR(outline.length, 2 * (100.0 + 50.0) + 2 * kRoutPi * 0.8, 0.3);
    EXPECT_NEAR(repair.bit, 0.8, 0.002);
    EXPECT_GT(repair.start.distanceTo(repair.end), 1.0);
    const AcGePoint2d corner = repair.box.Center();
    EXPECT_LT(std::min({corner.distanceTo({0, 0}), corner.distanceTo({100, 0}), corner.distanceTo({100, 50}),
                        corner.distanceTo({0, 50})}),
              0.3);
    EXPECT_LT(repair.box.Width(), 1.0);
    EXPECT_LT(repair.box.Height(), 1.0);
    EXPECT_GT(repair.length, 1.4);
    EXPECT_LT(repair.length, 2.0);
    // The rout length is that of both paths.
    EXPECT_NEAR(item.routLength * 1000.0, outline.length + repair.length, 0.2);
    EXPECT_NEAR(item.routLengthPerSquareMetre, item.routLength * 1e6 / 5000.0, 0.02 * item.routLengthPerSquareMetre);
    EXPECT_EQ(item.compareText, QString::number(item.routLengthPerSquareMetre, 'g', 6) + "m/square meter");
    EXPECT_EQ(item.resultText,
              QString("Your Rout check parameters as follows,Note that Gaong length may affect manufacturing cost\n"
                      "Rout Count:%1\nRout Len:%2 m\nUnit Rout:%3 m/square meter\n")
                  .arg(QString::number(item.toolPathCount), QString::number(item.routLength, 'f', 2),
                       QString::number(item.routLengthPerSquareMetre, 'f', 2)));
    EXPECT_FALSE(item.isLength);
    EXPECT_FALSE(item.resultValue.isValid());
    EXPECT_TRUE(item.GetMessages().isEmpty());
    EXPECT_TRUE(context.results.isEmpty());

    // Both layers the run made are hidden; no layer was made a work layer.
    EXPECT_FALSE(item.dataLayer->IsShow());
    EXPECT_FALSE(item.toolPathLayer->IsShow());
    for (ZrLayerref* layer : b.board.step()->GetAllLayerref()) EXPECT_FALSE(layer->IsWorkLayer());

    // The log line holds the input path alone.
    LogFolder log;
    item.SetFilePath("/in/board");
    item.writeAuditLog();
    item.writeAuditLog();
    EXPECT_EQ(log.Lines("RoutCheck"), (std::vector<std::string>{"/in/board", "/in/board"}));
}

TEST(RoutItem, WithoutAnOutlineOrAFrame) {
    {
        // No frame layer: nothing to rout, state 1 and empty texts.
        TestBoard board;
        board.AddLayer(L"gtl", LAYER_SIGNAL);
        board.Finish();
        ZrAuditContext context;
        context.job = board.job();
        context.step = board.step();
        ZrAuditRout item(&context);
        item.Run();
        EXPECT_EQ(item.state, 1);
        EXPECT_EQ(item.dataLayer, nullptr);
        EXPECT_TRUE(item.compareText.isEmpty());
        EXPECT_TRUE(item.resultText.isEmpty());
    }
    {
        // A frame without a closed outline: the figures are zero and the
        // text says why.
        RoutBoard b(false);
        ZrAuditContext context;
        context.job = b.board.job();
        context.step = b.board.step();
        ZrAuditRout item(&context);
        item.Run();
        EXPECT_EQ(item.state, 1);
        EXPECT_EQ(item.toolPathCount, 0);
        EXPECT_EQ(item.routLength, 0.0);
        EXPECT_TRUE(item.compareText.isEmpty());
        EXPECT_EQ(item.resultText, "No closed board outline was found, so no rout could be planned.");
    }
    {
        // A step without a job.
        ZrStep* step = ZrStep::Create();
        ZrAuditContext context;
        context.step = step;
        ZrAuditRout item(&context);
        item.Run();
        EXPECT_EQ(item.state, 0);
        step->Release();
    }
}

// The closed outline of a KiCad Edge.Cuts file of straight strokes: its
// length in mm (0 when it holds anything but straight D01 strokes).
double EdgeCutsLength(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    int decimals = 6;
    double unit = 1.0;
    double x = 0, y = 0, length = 0;
    while (std::getline(in, line)) {
        if (line.rfind("%FSLAX", 0) == 0 && line.size() > 7) decimals = line[7] - '0';
        if (line.rfind("%MOIN", 0) == 0) unit = 25.4;
        if (line.rfind("G02", 0) == 0 || line.rfind("G03", 0) == 0) return 0.0;
        if (line.empty() || (line[0] != 'X' && line[0] != 'Y')) continue;
        if (line.find('I') != std::string::npos || line.find('J') != std::string::npos) return 0.0;
        const double scale = unit / std::pow(10.0, decimals);
        double nx = x, ny = y;
        const std::size_t xp = line.find('X'), yp = line.find('Y'), dp = line.find('D');
        if (xp != std::string::npos) nx = std::stod(line.substr(xp + 1)) * scale;
        if (yp != std::string::npos) ny = std::stod(line.substr(yp + 1)) * scale;
        if (dp != std::string::npos && std::stoi(line.substr(dp + 1)) == 1) length += std::hypot(nx - x, ny - y);
        x = nx;
        y = ny;
    }
    return length;
}

const char* const kKicadSet = "gerbonara/tests/resources/kicad-older";

// The KiCad set imported as the design window opens a job: the files as
// layers and the board outline found.
struct KicadJob {
    ZrWorkspace* workspace = ZrWorkspace::Create();
    ~KicadJob() { workspace->Release(); }
    KicadJob() = default;
    KicadJob(const KicadJob&) = delete;
    KicadJob& operator=(const KicadJob&) = delete;
    ZrJob* job() const { return workspace->GetCurJob(); }
    ZrStep* step() const { return job() ? job()->GetWorkStep() : nullptr; }
    bool Load(const fs::path& set) {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(set))
            if (entry.is_regular_file() && entry.path().filename() != "README") files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        std::wstring list;
        for (const std::string& f : files) list += QString::fromStdString(f).toStdWString() + L"\n";
        workspace->GerberFileImport(list, nullptr, nullptr, false);
        if (!step()) return false;
        AutoPCBSize finder;
        return finder.AutoPCBSizeAnalyze(step());
    }
};

TEST(SignalItemsOnRealData, KicadSetThroughTheHeadlessAudit) {
    const fs::path set = fs::path(PELLORA_TESTDATA_DIR) / kKicadSet;
    if (!fs::exists(set / "chibi_2024-Edge.Cuts.gbr")) GTEST_SKIP() << "no test data at " << set;
    KicadJob job;
    ASSERT_TRUE(job.Load(set));

    LogFolder log;
    const std::string rules = log.temp.Path("sys.json");
    WriteAll(rules,
             "{\"ZiviDuzor\":{\"1oz\":[{\"BreakageLine\":{\"action\":1}},"
             "{\"MaskCheck\":{\"action\":1,\"bridgeSpace_red_up\":0.0800001,\"bridgeSpace_yellow_up\":0.15,"
             "\"coverage_red_up\":0.01,\"coverage_yellow_up\":0.0299999,\"missBridgeSpace_red_up\":0.15,"
             "\"missBridgeSpace_yellow_up\":0.2}},"
             "{\"RoutCheck\":{\"action\":1,\"first_knife\":1.6,\"second_knife\":1,\"third_knife\":0.800001}}]}}");
    const QString input = QString::fromStdString(set.string());
    EXPECT_GE(RunHeadlessAuditOnJob(job.job(), input, QString::fromStdString(rules)), 0);

    const std::vector<std::string> signal = log.Lines("Electrical Signal");
    ASSERT_EQ(signal.size(), 2u);
    EXPECT_EQ(SplitCsv(signal[1]).size(), 6u);
    EXPECT_EQ(SplitCsv(signal[1]).at(0), set.string());
    const std::vector<std::string> mask = log.Lines("Mask Check");
    ASSERT_EQ(mask.size(), 2u);
    EXPECT_EQ(SplitCsv(mask[1]).size(), 14u);
    EXPECT_EQ(log.Lines("RoutCheck"), std::vector<std::string>{set.string()});

    // The rout length: the outline offset outwards by half the first bit,
    // that is its length plus a circle of the bit's diameter.
    const double outline = EdgeCutsLength(set / "chibi_2024-Edge.Cuts.gbr");
    ASSERT_GT(outline, 0.0);
    ZrAuditContext context;
    context.job = job.job();
    context.step = job.step();
    ZrAuditRout rout(&context);
    rout.SetJsonObject(RoutRule());
    rout.Run();
    EXPECT_EQ(rout.state, 1);
    const double expected = outline + kRoutPi * 1.6;
    EXPECT_NEAR(rout.routLength * 1000.0, expected, 0.01 * expected);
    EXPECT_GE(rout.toolPathCount, 1);
}

}  // namespace
