// Simulated pictures of a real board (copper, mask, silk and drill of the
// public "pads" set): hole centres show the hole colour where the mask opens
// and the tented colour where it does not, and open pad centres away from
// holes show the finish colour. Skipped when the public data is absent.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "auditcore/outline/AutoPCBSize.h"
#include "auditcore/outline/SimulationPicGen.h"
#include "auditcore/outline/tests/simulation_test_util.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/tests/gl_test_util.h"

namespace fs = std::filesystem;

namespace {

using simulation_test::Colour;

// Whether a positive feature of the layer covers the point.
bool Covers(ZrLayerref* layer, const AcGePoint2d& p) {
    std::vector<ZrEntity*> found;
    layer->PointSearchEntity(p, 1e-3, found);
    for (ZrEntity* e : found)
        if (e->IsPositive()) return true;
    return false;
}

std::vector<ZrFlash*> Flashes(ZrLayerref* layer) {
    std::vector<ZrFlash*> out;
    for (ZrEntity* e : TestBoard::Entities(layer))
        if (e->GetEntityType() == ENTITY_FLASH && e->IsPositive()) out.push_back(static_cast<ZrFlash*>(e));
    return out;
}

TEST(SimulationRealData, HolesAndOpenPadsOfThePadsSet) {
    const fs::path dir = fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/pads";
    const char* const names[] = {"Top.pho", "SMT.pho", "SST.pho", "Drill.drl"};
    for (const char* n : names)
        if (!fs::exists(dir / n)) GTEST_SKIP() << "public board data absent";

    TestBoard board;
    GerberImport* import = GerberImport::Create();
    import->SetJobW(board.job());
    import->SetStep(board.step());
    for (const char* n : names) import->paths.push_back((dir / n).wstring());
    std::atomic<int> done{0}, total{0};
    const bool imported = import->StartImport(done, total);
    import->Release();
    ASSERT_TRUE(imported);
    board.Finish();
    // The import leaves the layer kinds open; give them as the layer
    // recognition would.
    ZrLayerref *copper = nullptr, *mask = nullptr, *silk = nullptr, *drill = nullptr;
    for (ZrLayerref* l : board.step()->GetAllLayerref()) {
        const std::wstring name = l->GetLayer()->GetName();
        if (name == L"Top.pho") {
            l->GetLayer()->SetLayerType(LAYER_SIGNAL);
            copper = l;
        } else if (name == L"SMT.pho") {
            l->GetLayer()->SetLayerType(LAYER_SOLDER_MASK);
            mask = l;
        } else if (name == L"SST.pho") {
            l->GetLayer()->SetLayerType(LAYER_SILK_SCREEN);
            silk = l;
        } else if (l->GetLayer()->GetLayerType() == LAYER_DRILL) {
            drill = l;
        }
    }
    ASSERT_TRUE(copper && mask && silk && drill);

    // The profile from the outline finder; the set has no outline file, so
    // without a found loop the copper box grown by 1 mm stands in.
    AutoPCBSize finder;
    if (!finder.AutoPCBSizeAnalyze(board.step()) || !board.step()->GetProfBox().IsValid()) {
        BoundBox box = copper->GetBoundBox();
        box.Extend(1);
        board.SetProfile(box);
    }
    const BoundBox profile = board.step()->GetProfBox();
    ASSERT_TRUE(profile.IsValid());

    SimulationPicGen g;
    // 0.05 mm pixels, so that the smallest holes are several pixels wide;
    // the composed picture is made at the save density.
    g.scale = g.savePixelsPerMm = g.saveStretch = 20;
    g.showSilk = false;
    std::unique_ptr<platform::Bitmap> bmp = g.getimage(copper, mask, {drill}, silk, nullptr, L"");
    ASSERT_TRUE(bmp);
    const BoundBox& box = g.pictureBox;
    auto at = [&](const AcGePoint2d& p) {
        const int x = static_cast<int>(std::floor((p.x - box.minx) * g.savePixelsPerMm));
        const int y = static_cast<int>(std::floor((box.maxy - p.y) * g.savePixelsPerMm));
        return bmp->GetPixel(x, y);
    };
    // Well inside the picture, and at least 2 pixels of radius.
    auto usable = [&](ZrFlash* f) {
        const AcGePoint2d p = f->GetPosition();
        const BoundBox b = f->GetBoundBox();
        return p.x > box.minx + 0.5 && p.x < box.maxx - 0.5 && p.y > box.miny + 0.5 && p.y < box.maxy - 0.5 &&
               std::min(b.Width(), b.Height()) * g.savePixelsPerMm >= 4;
    };

    int open = 0, tented = 0, wrongHoles = 0;
    for (ZrFlash* hole : Flashes(drill)) {
        if (!usable(hole)) continue;
        const bool opening = Covers(mask, hole->GetPosition());
        ++(opening ? open : tented);
        const std::uint32_t want = Colour(opening ? g.holeColor : g.tentedHoleColor);
        if (at(hole->GetPosition()) != want) {
            ++wrongHoles;
            ADD_FAILURE() << "hole at " << hole->GetPosition().x << ", " << hole->GetPosition().y << ": " << std::hex
                          << at(hole->GetPosition()) << " for " << want;
            if (wrongHoles > 5) break;
        }
    }
    EXPECT_GT(open, 20);
    EXPECT_GT(tented, 0);
    EXPECT_EQ(wrongHoles, 0);

    int pads = 0, wrongPads = 0;
    for (ZrFlash* pad : Flashes(copper)) {
        const AcGePoint2d p = pad->GetPosition();
        if (!usable(pad) || !Covers(mask, p) || Covers(drill, p)) continue;
        // Clear of every hole by a pixel, so that no hole edge reaches it.
        std::vector<ZrEntity*> near;
        drill->PointSearchEntity(p, 2 / g.savePixelsPerMm, near);
        if (!near.empty()) continue;
        ++pads;
        if (at(p) != Colour(g.finishColor)) {
            ++wrongPads;
            ADD_FAILURE() << "pad at " << p.x << ", " << p.y << ": " << std::hex << at(p);
            if (wrongPads > 5) break;
        }
    }
    EXPECT_GE(pads, 10);
    EXPECT_EQ(wrongPads, 0);
}

}  // namespace
