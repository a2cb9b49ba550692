// MaskCheck on real board sets against a plain test-side rule: every paste
// pad (disc, quad or surface) and every plated or non-plated hole of the main
// drill inside the profile box is unopened when no mask shape's box lies
// inside its box grown by 0.254, nor holds its box when grown by 0.254.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "auditcore/drillmask/MaskCheck.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace fs = std::filesystem;

namespace {

// One file of a board set, with the layer name and type the test gives it after import. holeKind
// is read only for drill layers, so the 0 in paste and mask rows has no effect.
struct Role {
    const char* file;
    const wchar_t* name;
    LayerType type;
    int holeKind;  // drill layers: the attribute given to every hole
};

// The first role doubles as the presence probe: a set is skipped when roles[0].file does not
// exist.
struct BoardSet {
    const char* folder;
    std::vector<Role> roles;
};

// Walks a circular linked list whose head is a sentinel and carries no shape, so an empty layer,
// where head->next is head, gives an empty vector. The pointers still belong to the layer's list
// and are valid only while its shapes exist.
std::vector<ZrGeoShape*> Shapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

bool Opened(const std::vector<BoundBox>& mask, BoundBox probe) {
    BoundBox grown = probe;
    grown.Extend(0.254);
    // The loop variable is a copy because Extend changes the box in place, and the boxes are used
    // again for the next feature. The second test needs the ungrown probe, which is why the first
    // works on its own grown copy.
    for (BoundBox m : mask) {
        if (grown.Contain(m)) return true;
        m.Extend(0.254);
        if (m.Contain(probe)) return true;
    }
    return false;
}

// The test-side findings of one mask against one feature layer.
void Expect(ZrLayerref* mask, ZrLayerref* layer, bool drill, const BoundBox& profile,
            std::set<std::pair<ZrLayerref*, ZrGeoShape*>>& out) {
    // An absent or empty mask gives no findings at all. Without this test Opened would see no
    // boxes and return false for each feature, so the whole layer would count as unopened.
    if (!mask || !layer || mask->GetAllEntity().empty() || layer->GetAllEntity().empty()) return;
    std::vector<BoundBox> boxes;
    for (ZrGeoShape* m : Shapes(mask)) boxes.push_back(m->GetBoundBox());
    for (ZrGeoShape* s : Shapes(layer)) {
        if (drill) {
            ZrEntity* e = s->GetSourceEntity();
            // Kinds 0 and 1, the two values the roles assign, pass this filter; a hole with a
            // higher attribute or without a source entity is left out.
            if (!e || e->GetDrillAttribute() > 1) continue;
        } else {
            const GeoType t = s->GetGeoRef()->GetGeoType();
            if (t != GEO_CIRCLE && t != GEO_QUAD && t != GEO_SURFACE) continue;
        }
        // Overlap is enough here, so a feature that straddles the profile edge still counts.
        if (!s->GetBoundBox().IsOverLap(profile)) continue;
        // The mask is part of the key because one hole can be unopened on both sides, which makes
        // two findings for the same shape.
        if (!Opened(boxes, s->GetBoundBox())) out.insert({mask, s});
    }
}

TEST(MaskCheckRealData, AgreesWithTheBoxRule) {
    const fs::path root = fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources";
    const BoardSet sets[] = {
        {"siemens",
         {{"80101_0125_F200_SolderPasteTop.gdo", L"gtp", LAYER_SOLDER_PASTE, 0},
          {"80101_0125_F200_SolderPasteBottom.gdo", L"gbp", LAYER_SOLDER_PASTE, 0},
          {"80101_0125_F200_SoldermaskTop.gdo", L"gts", LAYER_SOLDER_MASK, 0},
          {"80101_0125_F200_SoldermaskBottom.gdo", L"gbs", LAYER_SOLDER_MASK, 0},
          {"80101_0125_F200_ThruHolePlated.ncd", L"drl", LAYER_DRILL, 0},
          {"80101_0125_F200_ThruHoleNonPlated.ncd", L"drl2", LAYER_DRILL, 1}}},
        {"allegro",
         {{"paste_prm.art", L"gtp", LAYER_SOLDER_PASTE, 0},
          {"paste_sec.art", L"gbp", LAYER_SOLDER_PASTE, 0},
          {"mask_prm.art", L"gts", LAYER_SOLDER_MASK, 0},
          {"mask_sec.art", L"gbs", LAYER_SOLDER_MASK, 0},
          {"ncdrill-1-4.drl", L"drl", LAYER_DRILL, 0}}},
        {"pads",
         {{"SMT.pho", L"gts", LAYER_SOLDER_MASK, 0},
          {"SMB.pho", L"gbs", LAYER_SOLDER_MASK, 0},
          {"Drill.drl", L"drl", LAYER_DRILL, 0}}},
    };
    // Counts the sets found on disk, so that a machine without the data reports a skip and not a
    // pass with nothing compared.
    int tried = 0;
    for (const BoardSet& set : sets) {
        const fs::path folder = root / set.folder;
        if (!fs::exists(folder / set.roles[0].file)) continue;
        ++tried;
        SCOPED_TRACE(set.folder);
        TestBoard board;
        for (const Role& role : set.roles) {
            board.ImportFiles({(folder / role.file).wstring()});
            // The layer just imported is taken from the end of the list, so files must be imported
            // one at a time, with the role applied before the next import.
            ZrLayerref* added = board.step()->GetAllLayerref().back();
            ASSERT_TRUE(added && added->GetLayer());
            added->GetLayer()->SetName(role.name);
            added->GetLayer()->SetLayerType(role.type);
            // Overwrites whatever attribute the import left, so that the hole filter depends on
            // the role table alone.
            if (role.type == LAYER_DRILL)
                for (ZrEntity* e : added->GetAllEntity()) e->SetDrillAttribute(role.holeKind);
        }
        BoundBox all;
        for (ZrLayerref* l : board.step()->GetAllLayerref()) all.Combine(l->GetBoundBox());
        // The profile covers all but a strip on the left, so that features
        // outside it are left out by both sides.
        BoundBox profile = all;
        // With layers spanning x from 0 to 100 the left edge moves to 10; the other three edges
        // stay.
        profile.minx += 0.1 * all.Width();
        board.SetProfile(profile);
        board.Finish();

        MaskCheck check;
        check.step = board.step();
        check.StartAnalyze();
        std::set<std::pair<ZrLayerref*, ZrGeoShape*>> found;
        int holes = 0;
        for (MaskPadMissResult* r : check.results) {
            // Findings go into a set, so the size comparison below fails if the check lists the
            // same mask and shape twice.
            found.insert({r->maskLayer, r->shape});
            if (r->featureLayer->GetLayer()->GetLayerType() == LAYER_DRILL) ++holes;
        }
        EXPECT_EQ(found.size(), check.results.size());
        EXPECT_EQ(holes, check.holeFindCount);

        LayerAnalyze layers;
        layers.pStep = board.step();
        layers.StartAnalyze();
        // The box is read back from the finished step, so the expected findings use the profile
        // the board really holds and not the local copy.
        const BoundBox box = board.step()->GetProfBox();
        std::set<std::pair<ZrLayerref*, ZrGeoShape*>> expected;
        Expect(layers.pTopMask, layers.pTopPaste, false, box, expected);
        Expect(layers.pBotMask, layers.pBotPaste, false, box, expected);
        Expect(layers.pBotMask, layers.pMainDrill, true, box, expected);
        Expect(layers.pTopMask, layers.pMainDrill, true, box, expected);
        // This comparison decides the test; the two loops after it name the features that differ,
        // with position and width to find them on the board.
        EXPECT_EQ(found, expected);
        for (const auto& f : found)
            if (!expected.count(f)) {
                const BoundBox b = f.second->GetBoundBox();
                ADD_FAILURE() << "only found: " << b.minx << "," << b.miny << " " << b.Width() << " kind "
                              << f.second->GetSourceEntity()->GetDrillAttribute();
            }
        for (const auto& f : expected)
            if (!found.count(f)) {
                const BoundBox b = f.second->GetBoundBox();
                ADD_FAILURE() << "only expected: " << b.minx << "," << b.miny << " " << b.Width() << " type "
                              << f.second->GetGeoRef()->GetGeoType();
            }
        std::printf("[ %s ] %zu findings, %d of them holes\n", set.folder, check.results.size(), check.holeFindCount);
    }
    if (tried == 0) GTEST_SKIP() << "real board sets not present";
}

}  // namespace
