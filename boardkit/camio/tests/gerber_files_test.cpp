// Real Gerber files from the shared test data: they load with plausible
// contents. Skipped when the folder is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "boardkit/camio/RS274XParse.h"
#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrLineReader.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace fs = std::filesystem;

namespace {

struct FileSet {
    const char* dir;     // under the test-data folder
    const char* prefix;  // file names starting with this ("" for every file)
    const char* suffix;  // and ending with this
    bool nested = false;  // the files of the sub-folders as well
    // Files of parameter blocks only (no draw, no flash): the layer must
    // come out empty.
    bool blocksOnly = false;
};

const FileSet kSets[] = {
    {"gerbv/test/inputs", "test-aperture-", ".gbx"},
    {"gerbv/test/inputs", "test-circular-interpolation-", ".gbx"},
    {"gerbv/test/inputs", "test-image-", ".gbx"},
    {"gerbv/test/inputs", "test-layer-", ".gbx"},
    {"gerbv/test/inputs", "test-polygon-fill-1", ".gbx"},
    {"gerbv/example/am-test", "", ".gbx"},
    {"gerbv/example/amacro-ref", "", ".grb"},
    {"gerbv/example/amacro-ref", "", ".ger"},
    {"gerbv/example/polarity", "", ".gbr"},
    {"gerbv/example/thermal", "", ".GP1"},
    {"gerbv/example/ekf2", "", ".grb"},
    {"tracespace/packages/fixtures/gerbers/macro-primitives", "", ".gbr"},
    {"tracespace/packages/fixtures/gerbers/macros", "", ".gbr"},
    {"tracespace/packages/fixtures/gerbers/pads", "", ".gbr"},
    {"tracespace/packages/fixtures/gerbers/regions", "", ".gbr"},
    {"tracespace/packages/fixtures/gerbers/step-repeats", "", ".gbr"},
    {"tracespace/packages/fixtures/gerbers/arc-strokes", "", ".gbr"},
    {"tracespace/packages/fixtures/gerbers/strokes", "", ".gbr"},
    {"pygerber/test/assets/gerberx3/macro", "", ".grb", true},
    {"pygerber/test/assets/gerberx3/expressions/AM", "", ".grb"},
    {"pygerber/test/assets/gerberx3/expressions/meta", "", ".grb", false, true},
    {"pygerber/test/assets/gerberx3/step_and_repeat", "", ".grb", true},
    {"pygerber/test/assets/gerberx3/flashes_with_transform", "", ".grb", true},
    {"pygerber/test/assets/gerberx3/KicadGerberX2", "", ""},
    {"pygerber/test/assets/gerberx3/incomplete", "", ".grb", true},
    // Nothing but "%AMBroken*": the file ends inside the macro.
    {"kicad-qa/qa/data/gerbview", "aperture_macro_eof_truncated", ".gbr", false, true},
    {"kicad-qa/qa/data/gerbview", "aperture_macro_truncated", ".gbr"},
    {"kicad-qa/qa/data/gerbview", "fractional_scale", ".gbr"},
    {"kicad-qa/qa/data/gerbview", "mixed_coordinates", ".gbr"},
    {"kicad-qa/qa/data/gerbview", "step_and_repeat_block", ".gbr"},
    {"kicad-qa/qa/data/gerbview", "clear_polarity_plane", ".gbr"},
    {"gerbonara/tests/resources", "example_", ".gbr"},
    {"gerbonara/tests/resources/siemens", "", ".gdo"},
};

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::string> FilesOf(const std::string& root, const FileSet& set) {
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path dir = fs::path(root) / set.dir;
    std::vector<fs::path> candidates;
    if (set.nested) {
        for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
            if (entry.is_regular_file()) candidates.push_back(entry.path());
    } else {
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.is_regular_file()) candidates.push_back(entry.path());
    }
    for (const fs::path& candidate : candidates) {
        const std::string name = candidate.filename().string();
        if (name.rfind(set.prefix, 0) != 0 || !EndsWith(name, set.suffix)) continue;
        if (EndsWith(name, ".md") || EndsWith(name, ".txt") || EndsWith(name, ".svg") || EndsWith(name, ".png") ||
            EndsWith(name, ".drl") || EndsWith(name, ".json") || EndsWith(name, ".py") || EndsWith(name, ".gbrjob"))
            continue;
        out.push_back(candidate.string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

void ReadFile(const std::string& path, camio_test::GerberLayer& g) {
    std::string text;
    ASSERT_TRUE(ZrLineReader::ReadFileText(path, text)) << path;
    camio_test::ReadGerber(text, g);
}

}  // namespace

TEST(GerberFiles, LoadWithPlausibleContents) {
    const std::string root = camio_test::TestDataDir();
    if (root.empty()) GTEST_SKIP() << "shared test data folder not found";
    int files = 0;
    for (const FileSet& set : kSets) {
        const std::vector<std::string> paths = FilesOf(root, set);
        EXPECT_FALSE(paths.empty()) << "no files in " << set.dir << " for " << set.prefix << "*" << set.suffix;
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            ++files;
            camio_test::GerberLayer g;
            ReadFile(path, g);
            const std::vector<ZrEntity*> entities = g.layer->GetAllEntity();
            EXPECT_EQ(entities.empty(), set.blocksOnly);
            BoundBox all;
            for (ZrEntity* e : entities) {
                const BoundBox b = e->GetBoundBox();
                ASSERT_FALSE(std::isnan(b.minx) || std::isnan(b.maxx) || std::isnan(b.miny) || std::isnan(b.maxy));
                all.Combine(b);
            }
            if (all.IsValid()) {
                EXPECT_LT(all.maxx - all.minx, 1000.0);
                EXPECT_LT(all.maxy - all.miny, 1000.0);
            }
        }
    }
    EXPECT_GT(files, 0);
}

// Counts taken once from the files by hand and kept as a check.
TEST(GerberFiles, KnownCounts) {
    const std::string root = camio_test::TestDataDir();
    if (root.empty()) GTEST_SKIP() << "shared test data folder not found";
    struct Case {
        const char* file;
        std::size_t entities;
        std::size_t symbols;
        bool positive;
    };
    const Case cases[] = {
        // Two strokes repeated 3 x 2.
        {"gerbv/test/inputs/test-layer-step-and_repeat-1.gbx", 12, 1, true},
        // The same two strokes under IPNEG.
        {"gerbv/test/inputs/test-image-polarity-1.gbx", 2, 1, false},
        // A dark and a clear region repeated 3 x 1, the block closed by %SR*%.
        {"kicad-qa/qa/data/gerbview/step_and_repeat_block.gbr", 6, 1, true},
        // Three flashes of three apertures repeated 3 x 2.
        {"tracespace/packages/fixtures/gerbers/step-repeats/multi-polarity.gbr", 18, 3, true},
        // The two broken macros define no aperture; D10 and D11 are flashed.
        {"kicad-qa/qa/data/gerbview/aperture_macro_truncated.gbr", 2, 2, true},
        // 186 D01/D03 records outside the 9 regions, 17 apertures.
        {"pygerber/test/assets/gerberx3/KicadGerberX2/simple_2layer-F_Cu.gbr", 195, 17, true},
        // 647 D01/D03 records and one region of two contours, 11 apertures.
        {"gerbonara/tests/resources/siemens/80101_0125_F200_L02.gdo", 649, 11, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        camio_test::GerberLayer g;
        ReadFile(root + "/" + c.file, g);
        EXPECT_EQ(g.layer->GetAllEntity().size(), c.entities);
        EXPECT_EQ(g.layer->GetAllSymbol().size(), c.symbols);
        EXPECT_EQ(g.positive, c.positive);
    }
}

// The copper each file covers, against reference areas taken once by
// rasterising the files at 500 dpi with an independent Gerber viewer and
// counting dark pixels. Clear regions, holes in apertures, rounded-rectangle
// macros, step-and-repeat and large fractured pours all show here.
TEST(GerberFiles, CoveredAreaMatchesRaster) {
    const std::string root = camio_test::TestDataDir();
    if (root.empty()) GTEST_SKIP() << "shared test data folder not found";
    struct Case {
        const char* file;
        double area;  // mm²
    };
    const Case cases[] = {
        {"tracespace/packages/fixtures/gerbers/pads/polygon-with-hole.gbr", 72.98},
        {"tracespace/packages/fixtures/gerbers/pads/polygon-with-rect-hole.gbr", 80.93},
        {"tracespace/packages/fixtures/gerbers/pads/obround-with-rect-hole.gbr", 264.28},
        {"kicad-qa/qa/data/gerbview/step_and_repeat_block.gbr", 189.3},
        {"pygerber/test/assets/gerberx3/KicadGerberX2/simple_2layer-F_Cu.gbr", 1648.9},
        {"gerbonara/tests/resources/siemens/80101_0125_F200_L02.gdo", 6403.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        camio_test::GerberLayer g;
        ReadFile(root + "/" + c.file, g);
        // Pixel counting is good to about 1 % on these sizes.
        EXPECT_NEAR(camio_test::UnionArea(g.layer), c.area, c.area * 0.01);
    }
}

namespace {

// Distance of p from the segment a-b.
double SegmentDistance(AcGePoint2d p, AcGePoint2d a, AcGePoint2d b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// How far p lies from the outline of the rounded rectangle that KiCad's
// macro draws: the quad of the four corner centres grown by the radius.
double RoundRectOutlineDistance(AcGePoint2d p, const std::vector<AcGePoint2d>& corners, double radius) {
    double edge = 1e9;
    bool inside = true;
    for (std::size_t i = 0; i < 4; ++i) {
        const AcGePoint2d a = corners[i], b = corners[(i + 1) % 4];
        edge = std::min(edge, SegmentDistance(p, a, b));
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const double turn = (corners[(i + 2) % 4].x - a.x) * (b.y - a.y) - (corners[(i + 2) % 4].y - a.y) * (b.x - a.x);
        if (cross * turn > 0) inside = false;
    }
    return std::fabs(inside ? edge + radius : edge - radius);
}

}  // namespace

// The rounded-rectangle pads KiCad plots at many rotations (its corner
// centres turned already): every vertex and every chord middle of each
// flashed pad's outline lies within 0.5 um of the exact outline, so every
// distance measured to such a pad is good to that.
TEST(GerberFiles, KiCadRoundedRectanglePadsKeepTheirOutline) {
    const std::string root = camio_test::TestDataDir();
    if (root.empty()) GTEST_SKIP() << "shared test data folder not found";
    const char* files[] = {
        "gerbonara/tests/resources/kicad-x2-tests/x2ap/Flashpads-F_Cu.gbr",
        "gerbonara/tests/resources/kicad-x2-tests/x2ap/Flashpads-B_Cu.gbr",
        "gerbonara/tests/resources/kicad-x2-tests/nox2ap/Flashpads-F_Mask.gbr",
        "pygerber/test/assets/gerberx3/KicadGerberX2/simple_2layer-F_Cu.gbr",
    };
    int pads = 0;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        camio_test::GerberLayer g;
        ReadFile(root + "/" + file, g);
        for (ZrEntity* e : g.layer->GetAllEntity()) {
            ZrSymbol* symbol = e->GetSymbol();
            if (e->GetEntityType() != ENTITY_FLASH || !symbol ||
                std::wstring(symbol->GetName()) != L"rs274x.diy.RoundRect")
                continue;
            const std::vector<double>& p = symbol->GetParameterList();
            ASSERT_GE(p.size(), 9u);
            const AcGePoint2d at = static_cast<ZrFlash*>(e)->GetPosition();
            std::vector<AcGePoint2d> corners;
            for (std::size_t i = 1; i < 9; i += 2) corners.emplace_back(at.x + p[i], at.y + p[i + 1]);
            std::vector<ZrGeoShape*> shapes;
            e->TransToGeoShapes(shapes);
            ASSERT_EQ(shapes.size(), 1u);
            std::vector<AcGePoint2d> pts;
            static_cast<ZrGeoSurface*>(shapes[0]->GetGeoRef())->GetOutline()->ToBuffer(1e-5, pts);
            double worst = 0;
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const AcGePoint2d a = pts[i], b = pts[(i + 1) % pts.size()];
                const AcGePoint2d mid((a.x + b.x) / 2, (a.y + b.y) / 2);
                worst = std::max({worst, RoundRectOutlineDistance(a, corners, p[0]),
                                  RoundRectOutlineDistance(mid, corners, p[0])});
            }
            for (ZrGeoShape* s : shapes) s->Release();
            EXPECT_LT(worst, 0.0005) << "pad at " << at.x << ", " << at.y;
            ++pads;
        }
    }
    EXPECT_GT(pads, 200);
}
