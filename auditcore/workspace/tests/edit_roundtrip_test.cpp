// A long seeded run of edits on a real board: moves, copies, deletions,
// added pads, rotations, mirrors and resizes on the work layer and an
// affected layer, done as the dialogs do (the entity function, then the item
// edit), with undo and redo mixed in. Undoing everything must give every
// layer the features it had, and redoing everything the state after the
// edits. Run under the sanitizers, it also shows any entity freed twice or
// left behind by the commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "auditcore/workspace/ZrUndoStack.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "platform/testsupport/RecordingTarget.h"
#include "workspace_env.h"

namespace fs = std::filesystem;

namespace {

// One feature as the comparison sees it: kind, polarity and box.
struct Feature {
    int kind;
    bool positive;
    double box[4];
    bool operator<(const Feature& o) const {
        if (kind != o.kind) return kind < o.kind;
        if (positive != o.positive) return positive < o.positive;
        for (int i = 0; i < 4; ++i) {
            // Ordered on a 1e-4 grid whose cell edges lie halfway between the
            // board's 0.00254 mm coordinate steps, so that rounding noise from
            // a rotation and its undo does not reorder the lists.
            const double a = std::floor(box[i] * 1e4 + 0.1), b = std::floor(o.box[i] * 1e4 + 0.1);
            if (a != b) return a < b;
        }
        return false;
    }
};

using Snapshot = std::vector<std::vector<Feature>>;

Snapshot Take(ZrStep* step) {
    Snapshot out;
    for (ZrLayerref* l : step->GetAllLayerref()) {
        std::vector<Feature> features;
        for (ZrEntity* e : l->GetAllEntity()) {
            const BoundBox b = e->GetBoundBox();
            features.push_back({static_cast<int>(e->GetEntityType()), e->IsPositive(), {b.minx, b.miny, b.maxx, b.maxy}});
        }
        std::sort(features.begin(), features.end());
        out.push_back(std::move(features));
    }
    return out;
}

void ExpectSame(const Snapshot& want, const Snapshot& got, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(want.size(), got.size());
    for (std::size_t l = 0; l < want.size(); ++l) {
        ASSERT_EQ(want[l].size(), got[l].size()) << "layer " << l;
        for (std::size_t k = 0; k < want[l].size(); ++k) {
            const Feature& a = want[l][k];
            const Feature& b = got[l][k];
            ASSERT_EQ(a.kind, b.kind) << "layer " << l << " feature " << k;
            ASSERT_EQ(a.positive, b.positive) << "layer " << l << " feature " << k;
            for (int i = 0; i < 4; ++i) ASSERT_NEAR(a.box[i], b.box[i], 1e-6) << "layer " << l << " feature " << k;
        }
    }
}

TEST(EditRoundTrip, SeededEditsOnARealBoardUndoAndRedoExactly) {
    const fs::path set = fs::path(PELLORA_SOURCE_DIR) / "../shared/testdata/gerbv/example/ekf2";
    if (!fs::exists(set)) GTEST_SKIP() << "no test data";
    platform::RecordingTarget target, report;
    ZrWorkspace* ws = ZrWorkspace::Create();
    ws->SetMsgWindow(&target);
    ws->GerberFileOpen(ZrStringToWString(set.string()) + L"/\n", &report, nullptr, false);
    ZrStep* step = ws->GetCurJob() ? ws->GetCurJob()->GetWorkStep() : nullptr;
    ASSERT_NE(step, nullptr);

    // The work layer and one affected layer, both with features and symbols.
    std::vector<ZrLayerref*> layers;
    for (ZrLayerref* l : step->GetAllLayerref()) {
        l->SetWork(false);
        l->SetAffect(false);
        if (layers.size() < 2 && l->GetAllEntity().size() > 20 && !l->GetAllSymbol().empty()) layers.push_back(l);
    }
    ASSERT_EQ(layers.size(), 2u);
    layers[0]->SetWork(true);
    layers[1]->SetAffect(true);

    const Snapshot before = Take(step);
    ZrUndoStack* undo = ws->GetUndoStack();
    std::mt19937 rng(20261215);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const BoundBox box = layers[0]->GetBoundBox();
    auto somePoint = [&] { return AcGePoint2d(uniform(box.minx, box.maxx), uniform(box.miny, box.maxy)); };
    auto someEntities = [&](ZrLayerref* l) {
        std::vector<ZrEntity*> all = l->GetAllEntity(), out;
        const int n = std::min<int>(pick(1, 4), static_cast<int>(all.size()));
        std::shuffle(all.begin(), all.end(), rng);
        out.assign(all.begin(), all.begin() + n);
        return out;
    };

    int kinds[9] = {};
    for (int step_ = 0; step_ < 500; ++step_) {
        ZrLayerref* l = layers[pick(0, 1)];
        if (l->GetAllEntity().empty()) continue;
        const int kind = pick(0, 8);
        ++kinds[kind];
        switch (kind) {
        case 0: {  // move
            std::vector<ZrEntity*> list = someEntities(l);
            const AcGeVector2d offset(uniform(-2, 2), uniform(-2, 2));
            ws->ItemMoved(ws, l, list, offset);
            for (ZrEntity* e : list) e->Offset(offset.x, offset.y);
            break;
        }
        case 1: {  // copy
            std::vector<ZrEntity*> copies;
            for (ZrEntity* e : someEntities(l)) {
                ZrEntity* c = e->Clone();
                c->Offset(uniform(-3, 3), uniform(-3, 3));
                l->AppendEntity(c);
                copies.push_back(c);
            }
            ws->ItemCopy(l, copies);
            break;
        }
        case 2: {  // delete the selection
            for (ZrLayerref* s : layers)
                for (ZrEntity* e : s->GetAllEntity()) e->SetSelected(false);
            for (ZrEntity* e : someEntities(l)) e->SetSelected(true);
            ws->deleteEntitys(false);
            break;
        }
        case 3: {  // add a pad with a symbol the layer holds
            std::vector<ZrSymbol*> symbols = l->GetAllSymbol();
            ZrFlash* pad = ZrFlash::Create();
            pad->SetSymbol(symbols[pick(0, static_cast<int>(symbols.size()) - 1)]);
            pad->SetPosition(somePoint());
            l->AppendEntity(pad);
            ws->ItemAdd(ws, l, {pad});
            break;
        }
        case 4: {  // rotate
            std::vector<ZrEntity*> list = someEntities(l);
            const AcGePoint2d centre = somePoint();
            const double angle = M_PI / 2 * pick(1, 3);
            for (ZrEntity* e : list) e->Rotated(centre, angle);
            ws->ItemRotate(ws, l, list, centre, angle);
            break;
        }
        case 5: {  // mirror in place or as copies
            const bool copy = pick(0, 1) == 1;
            const AcGePoint2d about = somePoint();
            const int axis = pick(0, 1);
            std::vector<ZrEntity*> list;
            for (ZrEntity* e : someEntities(l)) {
                ZrEntity* m = e->SetToMirroring(about, axis, copy, true);
                if (m) list.push_back(m);
            }
            ws->ItemMirror(ws, l, list, about, axis, copy, true);
            break;
        }
        case 6: {  // resize, keeping copies made before it
            std::vector<ZrEntity*> list = someEntities(l), kept;
            const double mm = uniform(0.01, 0.1);
            for (ZrEntity* e : list) kept.push_back(e->Clone());
            for (ZrEntity* e : list) e->ResizeGlobal(mm, kJoinRound);
            ws->ItemResize(ws, l, list, mm * 1000 / 25.4, kJoinRound, kept);
            break;
        }
        default: {  // undo a few, then redo some of them
            const int back = pick(1, 3);
            for (int k = 0; k < back && undo->canUndo(); ++k) undo->undo();
            const int again = pick(0, back);
            for (int k = 0; k < again && undo->canRedo(); ++k) undo->redo();
            break;
        }
        }
    }
    for (int k = 0; k < 9; ++k) EXPECT_GT(kinds[k], 0) << "edit kind " << k << " never ran";
    ASSERT_GT(undo->count(), 100);
    // Redo what is still undone: "after" is the state with every recorded edit.
    while (undo->canRedo()) undo->redo();
    const Snapshot after = Take(step);

    while (undo->canUndo()) undo->undo();
    ExpectSame(before, Take(step), "everything undone");
    while (undo->canRedo()) undo->redo();
    ExpectSame(after, Take(step), "everything redone");
    while (undo->canUndo()) undo->undo();
    ExpectSame(before, Take(step), "undone again");

    ws->SetMsgWindow(nullptr);
    ws->Release();
}

}  // namespace
