/*
 * Checks how a reference selection picks entities by their relation to reference entities:
 * touching them, apart from them, lying within them or containing them. Each test builds a small
 * board in the global workspace, sets mode, reference source and layers, calls DoSelection and
 * then reads the result through the getters. References are either the entities selected when
 * DoSelection runs or those passing a filter. Because the workspace is shared, only one board can
 * exist at a time: building another closes the job of the first.
 */
#include "auditcore/workspace/ReferenceSelection.h"

#include <gtest/gtest.h>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"

namespace {

// One track running into two pads, a third pad apart, on the work layer of
// the global workspace's job.
struct RefBoard {
    ZrWorkspace* ws = ZrWorkspace::GetGlobalWorkspace();
    ZrStep* step = ZrStep::Create();
    ZrLayerref* top = ZrLayerref::Create();
    ZrSeg* track = nullptr;
    ZrFlash* pads[3] = {};
    RefBoard() {
        // The workspace outlives each board, so a job left open by an earlier test has to go
        // before this one is filled.
        ws->CloseOldJob();
        ws->GetCurJob()->AppendStep(step);
        step->SetWork(true);
        ZrLayer* l = ZrLayer::Create();
        l->SetName(L"top");
        ws->GetCurJob()->AppendLayer(l);
        top->SetLayer(l);
        step->AppendLayerref(top);
        auto* s = ZrSymbolCircle::Create();
        s->SetRadius(0.5);
        s->SetSymbolIndex(1);
        top->AppendSymbol(s);
        // With radius 0.5 the track covers x from -0.5 to 10.5, while the third pad starts at
        // 19.5, so a gap of 9 keeps it clear of the track.
        const double xs[3] = {0, 10, 20};
        for (int i = 0; i < 3; ++i) {
            pads[i] = ZrFlash::Create();
            pads[i]->SetPosition(AcGePoint2d(xs[i], 0));
            pads[i]->SetSymbol(s);
            top->AppendEntity(pads[i]);
        }
        track = ZrSeg::Create();
        track->SetStartPoint(AcGePoint2d(0, 0));
        track->SetEndPoint(AcGePoint2d(10, 0));
        track->SetSymbol(s);
        top->AppendEntity(track);
        top->Update();
    }
    ~RefBoard() { ws->CloseOldJob(); }
};

TEST(ReferenceSelection, TouchAndDisjointFromTheCurrentSelection) {
    struct Case {
        SELECTION_MODE mode;
        std::vector<int> selectedPads;
    };
    // The two modes split the pads between them, and the track, being the reference, appears in
    // neither result.
    for (const Case& c : {Case{SELECTION_TOUCH, {0, 1}}, Case{SELECTION_DISJOINT, {2}}}) {
        RefBoard b;
        // The reference must be selected before DoSelection, which reads the current selection as
        // its source.
        b.track->SetSelected(true);
        ReferenceSelection r;
        r.SetMode(c.mode);
        r.SetSelectionSrcType(REFERENCE_CURRENT_SELECTION);
        r.SetEffectiveLrf({b.top});
        EXPECT_EQ(r.DoSelection(), 0);
        std::vector<ZrEntity*> want;
        for (int i : c.selectedPads) want.push_back(b.pads[i]);
        std::vector<LAYERREF_ENTITY_MAP> all;
        r.GetAllSelectionEntity(all);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].entities, want);
        // The run takes the reference out of the selection, which is why the track is selected
        // again before the copy runs.
        EXPECT_FALSE(b.track->IsSelected());
        // A copy runs with its own visitor.
        ReferenceSelection copy(r);
        b.top->ClearEntitySelected();
        b.track->SetSelected(true);
        copy.DoSelection();
        std::vector<ZrEntity*> again;
        copy.GetSelectionByLayerref(b.top, again);
        EXPECT_EQ(again, want);
    }
}

TEST(ReferenceSelection, ParameterRulesAndFilters) {
    RefBoard b;
    ReferenceSelection r;
    SELECTION_MODE m;
    REFERENCE_TYPE t;
    std::vector<ZrLayerref*> layers;
    // Until parameters are set, the query reports -1.
    EXPECT_EQ(r.GetCurrentSelectionPara(m, t, layers), -1);
    r.SetMode(SELECTION_TOUCH);
    r.SetSelectionSrcType(REFERENCE_CURRENT_SELECTION);
    r.SetEffectiveLrf({b.top});
    r.DoSelection();
    EXPECT_FALSE(r.NeedDoSelection());
    // Setting the mode it already has does not ask for a new run.
    r.SetMode(SELECTION_TOUCH);
    EXPECT_FALSE(r.NeedDoSelection());
    r.SetFilterInfo(FILTER_INFO{});
    EXPECT_FALSE(r.NeedDoSelection());
    // The layer list differs from the mode here: giving the same layers again still asks for a new
    // run.
    r.SetEffectiveLrf({b.top});
    EXPECT_TRUE(r.NeedDoSelection());
    EXPECT_EQ(r.GetCurrentSelectionPara(m, t, layers), 0);
    EXPECT_EQ(layers, std::vector<ZrLayerref*>{b.top});
    // Seg and pad together pass nothing, so nothing is selected.
    FILTER_INFO f;
    f.layerref = b.top;
    f.onlySeg = f.onlyPad = true;
    r.SetSelectionSrcType(REFERENCE_FILTER);
    r.SetFilterInfo(f);
    r.DoSelection();
    std::vector<ZrEntity*> all;
    r.GetAllSelectionEntity(all);
    EXPECT_TRUE(all.empty());
    // Only the track as reference.
    f.onlyPad = false;
    r.SetFilterInfo(f);
    EXPECT_TRUE(r.NeedDoSelection());
    r.DoSelection();
    // Touch mode is still in force from above, so the filtered track yields the same two pads as a
    // selected one.
    r.GetAllSelectionEntity(all);
    EXPECT_EQ(all, (std::vector<ZrEntity*>{b.pads[0], b.pads[1]}));
    // The track covers the pads at its ends (their circles are its round
    // ends), not the third pad.
    r.SetMode(SELECTION_COVERED);
    r.DoSelection();
    // The list still holds the previous run's pads, which would blur the comparison.
    all.clear();
    r.GetAllSelectionEntity(all);
    EXPECT_EQ(all, (std::vector<ZrEntity*>{b.pads[0], b.pads[1]}));
}

// Covered: within one reference; include: containing one. A wide pad
// covers a short track ending inside it but not a longer one leaving it;
// pads lying under round track ends are covered by those tracks.
TEST(ReferenceSelection, CoveredAndIncludedEntities) {
    RefBoard b;
    auto* wide = ZrSymbolCircle::Create();
    // The wide pad spans x 18 to 22. The stub's round end reaches 21.5 and stays inside; the
    // longer track reaches 25.5 and does not.
    wide->SetRadius(2);
    wide->SetSymbolIndex(2);
    b.top->AppendSymbol(wide);
    ZrFlash* big = ZrFlash::Create();
    big->SetPosition(AcGePoint2d(20, 0));
    big->SetSymbol(wide);
    b.top->AppendEntity(big);
    ZrSeg* stub = ZrSeg::Create();  // a short track ending inside the wide pad
    stub->SetStartPoint(AcGePoint2d(20, 0));
    stub->SetEndPoint(AcGePoint2d(21, 0));
    stub->SetSymbol(b.track->GetSymbol());
    b.top->AppendEntity(stub);
    ZrSeg* out = ZrSeg::Create();  // one leaving it
    out->SetStartPoint(AcGePoint2d(20, 0));
    out->SetEndPoint(AcGePoint2d(25, 0));
    out->SetSymbol(b.track->GetSymbol());
    b.top->AppendEntity(out);
    // The fixture's own update ran before these three entities were added.
    b.top->Update();

    struct Case {
        const char* name;
        SELECTION_MODE mode;
        ZrEntity* reference;
        std::vector<ZrEntity*> selected;
    };
    // Expected lists follow the order in which entities were appended, and a reference is not part
    // of its own result.
    const Case cases[] = {
        {"within the wide pad", SELECTION_COVERED, big, {b.pads[2], stub}},
        {"containing the small pad", SELECTION_INCLUDE, b.pads[2], {big, stub, out}},
        {"containing the short track", SELECTION_INCLUDE, stub, {big, out}},
        {"within the short track", SELECTION_COVERED, stub, {b.pads[2]}},
        {"containing a track end pad", SELECTION_INCLUDE, b.pads[0], {b.track}},
    };
    for (const Case& c : cases) {
        // All cases share one board, so a leftover selection would act as an extra reference.
        b.top->ClearEntitySelected();
        c.reference->SetSelected(true);
        ReferenceSelection r;
        r.SetMode(c.mode);
        r.SetSelectionSrcType(REFERENCE_CURRENT_SELECTION);
        r.SetEffectiveLrf({b.top});
        r.DoSelection();
        std::vector<ZrEntity*> got;
        r.GetSelectionByLayerref(b.top, got);
        EXPECT_EQ(got, c.selected) << c.name;
    }
}

}  // namespace
