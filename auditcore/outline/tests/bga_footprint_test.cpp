// BGA recognition on generated footprints: IPC-style ball grids written as
// RS-274X copper and mask files (and an Excellon drill file), read back
// through the job import, then recognised in side mode and measured by the
// gap-point finder. A drilled pad field of the same size is no BGA.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "auditcore/outline/BGARecognition.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"
#include "bga_test_util.h"
#include "geometry/testsupport/TestMath.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

using pellora_test::kPi;

// One ball grid: pitch, pad diameter, size, rotation in degrees and the
// side of a square of balls left out in the middle (0: full grid).
struct Footprint {
    const char* name;
    double pitch, pad;
    int cols, rows;
    double deg;
    int depopulated;
    AcGePoint2d origin;

    bool Present(int c, int r) const {
        if (c < 0 || r < 0 || c >= cols || r >= rows) return false;
        const int c0 = (cols - depopulated) / 2, r0 = (rows - depopulated) / 2;
        return !(c >= c0 && c < c0 + depopulated && r >= r0 && r < r0 + depopulated);
    }
    std::vector<AcGePoint2d> Balls() const {
        const double a = deg * kPi / 180.0;
        std::vector<AcGePoint2d> out;
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r) {
                if (!Present(c, r)) continue;
                const double x = c * pitch, y = r * pitch;
                out.emplace_back(origin.x + x * std::cos(a) - y * std::sin(a),
                                 origin.y + x * std::sin(a) + y * std::cos(a));
            }
        return out;
    }
    // Squares of four neighbouring balls that are all present.
    int FullSquares() const {
        int n = 0;
        for (int c = 0; c + 1 < cols; ++c)
            for (int r = 0; r + 1 < rows; ++r)
                n += Present(c, r) && Present(c + 1, r) && Present(c, r + 1) && Present(c + 1, r + 1);
        return n;
    }
};

// Flashes of round apertures in RS-274X, millimetres, 4.6 digits.
void WriteGerber(const fs::path& path, const std::vector<std::pair<double, std::vector<AcGePoint2d>>>& groups) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "G04 generated ball grid*\n%%FSLAX46Y46*%%\n%%MOMM*%%\n%%LPD*%%\n");
    int code = 10;
    for (const auto& g : groups) std::fprintf(f, "%%ADD%dC,%.6f*%%\n", code++, g.first);
    code = 10;
    for (const auto& g : groups) {
        std::fprintf(f, "D%d*\n", code++);
        for (const AcGePoint2d& p : g.second)
            std::fprintf(f, "X%lldY%lldD03*\n", std::llround(p.x * 1e6), std::llround(p.y * 1e6));
    }
    std::fprintf(f, "M02*\n");
    std::fclose(f);
}

// Excellon, metric with trailing zeros kept (three decimals).
void WriteDrill(const fs::path& path, double tool, const std::vector<AcGePoint2d>& holes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "M48\nMETRIC,TZ\nT1C%.3f\n%%\nG05\nT1\n", tool);
    for (const AcGePoint2d& p : holes)
        std::fprintf(f, "X%lldY%lld\n", std::llround(p.x * 1e3), std::llround(p.y * 1e3));
    std::fprintf(f, "M30\n");
    std::fclose(f);
}

// Top copper, top mask and drill files read back into a board, the layers
// named and typed as the layer recognition would.
struct ImportedBoard {
    TestBoard board;
    ZrLayerref* gtl = nullptr;
    ZrLayerref* gts = nullptr;
    ZrLayerref* drl = nullptr;

    ImportedBoard(const fs::path& dir, const std::vector<Footprint>& bgas, const std::vector<Footprint>& drilled) {
        std::vector<std::pair<double, std::vector<AcGePoint2d>>> copper, mask;
        std::vector<AcGePoint2d> holes = {AcGePoint2d(150, 150)};  // a lone hole far off
        for (const auto* list : {&bgas, &drilled})
            for (const Footprint& fp : *list) {
                copper.emplace_back(fp.pad, fp.Balls());
                mask.emplace_back(fp.pad + 0.1, fp.Balls());
                if (list == &drilled)
                    for (const AcGePoint2d& p : fp.Balls()) holes.push_back(p);
            }
        WriteGerber(dir / "top.gtl", copper);
        WriteGerber(dir / "top.gts", mask);
        WriteDrill(dir / "board.drl", 0.25, holes);

        GerberImport* import = GerberImport::Create();
        import->SetJobW(board.job());
        import->SetStep(board.step());
        import->paths = {(dir / "top.gtl").wstring(), (dir / "top.gts").wstring(), (dir / "board.drl").wstring()};
        std::atomic<int> done{0}, total{0};
        EXPECT_TRUE(import->StartImport(done, total));
        import->Release();
        for (ZrLayerref* l : board.step()->GetAllLayerref()) {
            const std::wstring name = l->GetLayer()->GetName();
            if (name == L"top.gtl") gtl = Typed(l, L"gtl", LAYER_SIGNAL);
            if (name == L"top.gts") gts = Typed(l, L"gts", LAYER_SOLDER_MASK);
            if (name == L"board.drl") drl = Typed(l, L"drl", LAYER_DRILL);
        }
        board.Finish();
    }
    static ZrLayerref* Typed(ZrLayerref* l, const wchar_t* name, LayerType type) {
        l->GetLayer()->SetName(name);
        l->GetLayer()->SetLayerType(type);
        return l;
    }
};

using bga_test::QuarterTurnResidue;

}  // namespace

TEST(BGAFootprints, GeneratedGridsAreRecognisedThroughTheGerberReader) {
    const std::vector<Footprint> cases = {
        {"0.5 mm 5x5", 0.5, 0.25, 5, 5, 0, 0, {10, 10}},
        {"0.5 mm 30x30 at 45 degrees", 0.5, 0.25, 30, 30, 45, 0, {40, 10}},
        {"0.65 mm 12x12 at 30 degrees", 0.65, 0.3, 12, 12, 30, 0, {20, 20}},
        {"0.8 mm 30x30 depopulated", 0.8, 0.4, 30, 30, 0, 10, {10, 10}},
        {"0.8 mm 16x16 at 30 degrees depopulated", 0.8, 0.4, 16, 16, 30, 6, {30, 10}},
        {"1.0 mm 20x20 at 45 degrees", 1.0, 0.5, 20, 20, 45, 0, {40, 5}},
        {"1.0 mm 9x9 depopulated", 1.0, 0.5, 9, 9, 0, 3, {10, 10}},
    };
    for (const Footprint& fp : cases) {
        SCOPED_TRACE(fp.name);
        const platform::testing::TestTempDir dir("pellora_bga_footprint");
        ImportedBoard b(dir.path(), {fp}, {});
        ASSERT_TRUE(b.gtl && b.gts && b.drl);
        ASSERT_EQ(b.gtl->GetAllEntity().size(), fp.Balls().size());

        BGARecognition bga;
        bga.StartAnalyze(b.gts, b.gtl, nullptr, nullptr, b.drl);
        ASSERT_EQ(bga.topArrays.size(), 1u);
        EXPECT_TRUE(bga.bottomArrays.empty());
        const BGAArrayInfo& info = bga.topArrays[0];
        EXPECT_NEAR(info.columnPitch, fp.pitch, 0.001);
        EXPECT_NEAR(info.rowPitch, fp.pitch, 0.001);
        EXPECT_LT(QuarterTurnResidue(info.angle, fp.deg), 0.1 * kPi / 180);
        std::size_t balls = 0;
        for (const auto& column : info.columns) balls += column.size();
        EXPECT_EQ(balls, fp.Balls().size());
        ASSERT_NE(info.symbol, nullptr);
        EXPECT_NEAR(info.symbol->GetBoundBox().Width(), fp.pad, 1e-6);
        // The box of the pad centres holds every ball.
        for (const AcGePoint2d& p : fp.Balls())
            EXPECT_TRUE(p.x > info.box.minx - 1e-4 && p.x < info.box.maxx + 1e-4 && p.y > info.box.miny - 1e-4 &&
                        p.y < info.box.maxy + 1e-4);

        BGAMidPos mid;
        mid.step = b.board.step();
        mid.StartAnalyze();
        EXPECT_EQ(mid.bgaBoxes.size(), 1u);
        EXPECT_EQ(mid.midPositions.size(), static_cast<std::size_t>(4 * fp.FullSquares()));
        if (fp.depopulated == 0) {
            EXPECT_EQ(mid.midPositions.size(), 4u * (fp.rows - 1) * (fp.cols - 1));
        }
    }
}

TEST(BGAFootprints, ADrilledPadFieldOfTheSameSizeIsNoBGA) {
    // The same grid twice: once as a BGA, once with a hole in every pad (a
    // through-hole connector field). Only the BGA is found.
    const Footprint bgaGrid{"bga", 0.8, 0.4, 10, 10, 0, 0, {10, 10}};
    const Footprint field{"field", 0.8, 0.4, 10, 10, 0, 0, {40, 10}};
    const platform::testing::TestTempDir dir("pellora_bga_mixed");
    ImportedBoard b(dir.path(), {bgaGrid}, {field});
    ASSERT_TRUE(b.gtl && b.gts && b.drl);
    ASSERT_EQ(b.drl->GetAllEntity().size(), 101u);
    BGARecognition bga;
    bga.StartAnalyze(b.gts, b.gtl, nullptr, nullptr, b.drl);
    ASSERT_EQ(bga.topArrays.size(), 1u);
    EXPECT_NEAR(bga.topArrays[0].box.minx, 10, 1e-4);
    EXPECT_NEAR(bga.topArrays[0].box.maxx, 10 + 9 * 0.8, 1e-4);

    // With the field alone there is nothing.
    const platform::testing::TestTempDir dir2("pellora_bga_field");
    ImportedBoard only(dir2.path(), {}, {field});
    ASSERT_TRUE(only.gtl && only.gts && only.drl);
    BGARecognition none;
    none.StartAnalyze(only.gts, only.gtl, nullptr, nullptr, only.drl);
    EXPECT_TRUE(none.topArrays.empty());
}
