/*
 * Runs CompareLayer on each layer that has a "_1" counterpart in the work step and turns the
 * difference clusters into result entries. startCompare collects all pairs first, then gives each
 * pair a fresh comparer and passes its two cluster lists to AppendEntries, which grows every point
 * into a square box. Without a job or a work step both lists end up empty.
 */
#include "auditcore/outline/ZrComapreLayerref.h"

#include <memory>
#include <string>

#include "auditcore/outline/CompareLayer.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeoLoop.h"

namespace {

constexpr double kCompareStep = 0.0508;
constexpr double kFirstListGrow = 0.0762;
// Half the side of a second-list box: a point at (10, 10) gives 7 to 13 on both axes, against
// 9.9238 to 10.0762 in the first list.
constexpr double kSecondListGrow = 3.0;

// Ends the loop through Release() instead of delete, on the early continue as well.
struct LoopRelease {
    void operator()(ZrGeoLoop* loop) const {
        if (loop) loop->Release();
    }
};

void AppendEntries(const std::vector<CompareLayer::Cluster>& clusters, double grow, ZrLayerref* copy,
                   ZrLayerref* layer, std::vector<ZrComapreLayerref::CompareResult>& out) {
    for (const CompareLayer::Cluster& cluster : clusters) {
        ZrComapreLayerref::CompareResult entry;
        entry.pCopyLayer = copy;
        entry.pLayer = layer;
        for (const AcGePoint2d& p : cluster)
            entry.boxes.emplace_back(p.x - grow, p.x + grow, p.y - grow, p.y + grow);
        out.push_back(std::move(entry));
    }
}

}  // namespace

void ZrComapreLayerref::startCompare() {
    // Cleared before the checks, so a run without a job keeps no old results.
    vecResults.clear();
    vecLayerPairs.clear();
    if (!pJob) return;
    ZrStep* step = pJob->GetWorkStep();
    if (!step) return;
    for (ZrLayer* layer : pJob->GetLayers()) {
        ZrLayerref* a = step->GetLayerrefByLayer(layer);
        const std::wstring copyName = std::wstring(layer->GetName()) + L"_1";
        ZrLayerref* b = step->GetLayerrefByName(copyName.c_str());
        if (a && b) vecLayerPairs.emplace_back(a, b);
    }
    for (const auto& pair : vecLayerPairs) {
        CompareLayer compare;
        std::unique_ptr<ZrGeoLoop, LoopRelease> clip(step->GetProfileGeoLoop());
        compare.pClipLoop = clip.get();
        compare.SetCompareTolResolution(kCompareStep, kCompareStep, kCompareStep);
        compare.SetCompareTolResolution1(kCompareStep, kCompareStep);
        compare.vecDiff1.clear();
        compare.vecDiff2.clear();
        if (!compare.SetParam1(pair.first, pair.second, true, true, false)) continue;
        // AppendEntries takes the copy first, while the pair holds it second.
        AppendEntries(compare.vecDiff1, kFirstListGrow, pair.second, pair.first, vecResults);
        AppendEntries(compare.vecDiff2, kSecondListGrow, pair.second, pair.first, vecResults);
    }
}

void ZrComapreLayerref::AnalyzeOrigNeg() {
    if (!pJob) return;
    ZrStep* step = pJob->GetWorkStep();
    if (!step) return;
    (void)step->GetLayerrefByName(L"gtl+1");
    (void)step->GetLayerrefByName(L"gbl+1");
}

ZrLayerref* ZrComapreLayerref::DeleteOutline(ZrLayerref*) { return nullptr; }
