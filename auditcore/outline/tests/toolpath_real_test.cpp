/*
 * Takes a real Excellon rout file through parsing, laying out as strokes, rout analysis and tool
 * path creation, and checks what comes out. Each stage reads what the one before it left on the
 * layers of a TestBoard, so their order is fixed. A fresh board serves each of the two runs, and
 * only the count and length held in Run outlive it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "auditcore/outline/RoutingAnalyze.h"
#include "auditcore/outline/RoutingToolPath.h"
#include "auditcore/outline/tests/toolpath_test_util.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"

namespace {

namespace fs = std::filesystem;

// The Allegro rout file of the shared test data, read as its nc_param.txt
// says (inch 2.4, no zeros omitted): at least one outline path, every path
// within the layer box grown by the largest bit, and the same result twice.
TEST(ToolPathRealData, AllegroRoutFile) {
    const fs::path file =
        fs::path(PELLORA_SOURCE_DIR) / "../shared/testdata/gerbonara/tests/resources/allegro/08_057494d.rou";
    // A checkout without the shared data skips the test and does not fail it.
    if (!fs::is_regular_file(file)) GTEST_SKIP() << "shared test data absent";
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();

    struct Run {
        size_t paths = 0;
        double travel = 0;
    };
    auto run = [&]() -> Run {
        TestBoard b;
        ZrLayerref* rout = b.AddLayer(L"08_057494d.rou", LAYER_ROUT);
        char* buffer = new char[text.size() + 1];
        // std::string keeps a null after its last character, so copying size() + 1 bytes also ends
        // the buffer with one.
        std::memcpy(buffer, text.data(), text.size() + 1);
        FileFormat* format = FileFormat::Create(FILE_EXCELLON, L"08_057494d.rou", buffer,
                                                static_cast<int>(text.size() + 1), 2, 4, ZR_UNIT_INCH, true,
                                                ZERO_NONE, 0.0, 0.0);
        rout->SetFileFormat(format);
        ExcellonParse reader(format, rout);
        reader.SetRout(true);
        reader.ImportExcellon();
        // The analysis works on strokes: the rout paths are laid out as
        // their lines and arcs, drawn with the rout's tool.
        ZrLayerref* strokes = b.AddLayer(L"08_057494d.gko", LAYER_ROUT);
        for (ZrEntity* e : rout->GetAllEntity()) {
            auto* r = dynamic_cast<ZrRouting*>(e);
            if (!r) continue;
            for (ZrEntity* m : RoutMembers(r)) {
                // Cloning lets the piece take a tool symbol of the new layer while the rout's own
                // member stays as it was.
                ZrEntity* piece = m->Clone();
                // A rout without a symbol gives strokes of width 0.
                const double d = r->GetSymbol() ? r->GetSymbol()->GetBoundBox().Width() : 0.0;
                piece->SetSymbol(b.Circle(strokes, d));
                strokes->AppendEntity(piece);
            }
        }
        TestBoard::Refresh(strokes);
        EXPECT_FALSE(strokes->GetAllEntity().empty());
        // From here on the strokes take the rout's place: they are what is analysed and what the
        // bounding box below is taken from.
        rout = strokes;

        RoutingAnalyze ra;
        ra.routLayer = rout;
        ra.silent = true;
        ra.StartAnalyze();
        Run r;
        if (!ra.dataLayer) {
            // The lambda returns a value, and gtest's ASSERT macros work only in functions
            // returning void, so the failure is recorded and the run left by hand.
            ADD_FAILURE() << "no rout data layer";
            return r;
        }
        RoutingToolPath tp;
        tp.routLayerref = ra.dataLayer;
        tp.CreateToolPath();
        int outlines = 0;
        BoundBox box = rout->GetBoundBox();
        box.Extend(tp.firstToolDiameter);
        for (const ToolPath* p : tp.toolPaths) {
            outlines += p->kind == OutLine;
            for (const AcGePoint2d& q : p->points) EXPECT_TRUE(box.Contain(q)) << q.x << "," << q.y;
        }
        EXPECT_GE(outlines, 1);
        r.paths = tp.toolPaths.size();
        r.travel = tp.GetRoutTravel();
        return r;
    };
    const Run first = run();
    const Run second = run();
    EXPECT_EQ(first.paths, second.paths);
    EXPECT_DOUBLE_EQ(first.travel, second.travel);
}

}  // namespace
