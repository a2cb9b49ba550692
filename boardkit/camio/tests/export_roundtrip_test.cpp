// Real Gerber sets from the shared test data, written by the RS-274X writer
// and read back by our reader: the layer keeps its features, box and area.
// Skipped when the folder is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/ExportRs274x.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/camio/tests/export_test_util.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"

namespace fs = std::filesystem;

namespace {

struct FileSet {
    const char* dir;
    const char* suffix;
};

const FileSet kSets[] = {
    {"gerbonara/tests/resources/siemens", ".gdo"},
    {"gerbonara/tests/resources/orcad", ".art"},
    {"tracespace/packages/fixtures/gerbers/macro-primitives", ".gbr"},
};

constexpr std::size_t kAreaLimit = 3000;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::map<EntityType, int> Counts(ZrLayerref* layer) {
    std::map<EntityType, int> counts;
    for (ZrEntity* e : layer->GetAllEntity()) ++counts[e->GetEntityType()];
    return counts;
}

using camio_test::ReaderDefinesApertures;

}  // namespace

TEST(Rs274xRoundTrip, RealSetsReadBackAlike) {
    const std::string root = camio_test::TestDataDir();
    if (root.empty()) GTEST_SKIP() << "no shared test data";
    if (!ReaderDefinesApertures()) GTEST_SKIP() << "the Gerber reader does not read aperture definitions yet";
    int files = 0;
    for (const FileSet& set : kSets) {
        const fs::path dir = fs::path(root) / set.dir;
        if (!fs::is_directory(dir)) continue;
        std::vector<fs::path> paths;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == set.suffix) paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
        for (const fs::path& path : paths) {
            SCOPED_TRACE(path.string());
            camio_test::GerberLayer original;
            camio_test::ReadGerber(Slurp(path), original);
            original.layer->Update();
            ExportStatus status;
            // Millimetres with six decimals: one output unit is 1e-6 mm.
            ExportFormat format;
            format.unit = 1;
            format.integerDigits = 4;
            const std::string text = export_test::WriteGerber(original.layer, format, &status);
            EXPECT_EQ(status.skipped, 0);
            camio_test::GerberLayer back;
            camio_test::ReadGerber(text, back);
            back.layer->Update();
            std::map<EntityType, int> a = Counts(original.layer), b = Counts(back.layer);
            // A surface with holes comes back as its outline and one clear
            // region per hole; pads written as regions come back as surfaces.
            EXPECT_EQ(a[ENTITY_SEG], b[ENTITY_SEG]);
            EXPECT_EQ(a[ENTITY_ARC], b[ENTITY_ARC]);
            EXPECT_GE(b[ENTITY_SURFACE], a[ENTITY_SURFACE] + status.asRegions);
            EXPECT_EQ(b[ENTITY_FLASH], a[ENTITY_FLASH] - status.asRegions);
            const BoundBox x = original.layer->GetBoundBox(), y = back.layer->GetBoundBox();
            EXPECT_NEAR(x.minx, y.minx, 2e-6);
            EXPECT_NEAR(x.maxx, y.maxx, 2e-6);
            EXPECT_NEAR(x.miny, y.miny, 2e-6);
            EXPECT_NEAR(x.maxy, y.maxy, 2e-6);
            // The union of a large layer takes long; the smaller layers of
            // each set cover the same features.
            if (original.layer->GetAllEntity().size() <= kAreaLimit) {
                const double areaA = export_test::UnionArea(original.layer);
                const double areaB = export_test::UnionArea(back.layer);
                EXPECT_NEAR(areaB, areaA, areaA * 1e-3);
            }
            ++files;
        }
    }
    if (files == 0) GTEST_SKIP() << "none of the sets is present";
}

namespace {

// Reads Excellon text the way the import driver does: the header seeds the
// number format.
ZrLayerref* ReadDrill(const std::string& text, bool rout) {
    ZrLayerref* layer = ZrLayerref::Create();
    FileFormat* format = camio_test::MakeFormat(text, FILE_EXCELLON);
    ExcellonParse::SeedFormatFromHeader(format->GetBuffer(), format);
    layer->SetFileFormat(format);
    ExcellonParse reader(format, layer);
    reader.SetRout(rout);
    reader.ImportExcellon();
    layer->Update();
    return layer;
}

}  // namespace

TEST(ExcellonRoundTrip, RealDrillFilesReadBackAlike) {
    const std::string root = camio_test::TestDataDir();
    const fs::path dir = fs::path(root) / "gerbonara/tests/resources/siemens";
    if (root.empty() || !fs::is_directory(dir)) GTEST_SKIP() << "no shared test data";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".ncd") continue;
        SCOPED_TRACE(entry.path().string());
        const bool rout = entry.path().filename().string().find("Contour") != std::string::npos;
        ZrLayerref* original = ReadDrill(Slurp(entry.path()), rout);
        ExportStatus status;
        const std::string text = export_test::WriteExcellon(original, ExportFormat(), true, &status);
        ZrLayerref* back = ReadDrill(text, rout);
        std::map<EntityType, int> a = Counts(original), b = Counts(back);
        EXPECT_EQ(a, b);
        EXPECT_EQ(status.skipped, 0);
        const BoundBox x = original->GetBoundBox(), y = back->GetBoundBox();
        // One output unit is 1e-6 inch.
        EXPECT_NEAR(x.minx, y.minx, 2.6e-5);
        EXPECT_NEAR(x.maxx, y.maxx, 2.6e-5);
        EXPECT_NEAR(x.miny, y.miny, 2.6e-5);
        EXPECT_NEAR(x.maxy, y.maxy, 2.6e-5);
        original->Release();
        back->Release();
        ++files;
    }
    if (files == 0) GTEST_SKIP() << "no drill files in the set";
}
