/*
 * Checks the silkscreen of a board step in three optional parts: gaps between silk and mask, line
 * width and height of characters, and silk nets without a counterpart on a reference layer.
 * DoCheck clears the earlier results, finds the layers, runs the enabled parts and ends with
 * GetShowResult, which turns the stored findings into result records and decides nPassed. In the
 * gap part one record travels through the searches of a whole mask net and ends up with its
 * nearest silk. HasULLogoInSilkLrf runs the net comparison on its own, outside DoCheck.
 */
#include "auditcore/drillmask/GcSilkScreenCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <limits>

#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

constexpr double kEps = 1e-8;
constexpr double kRecordLimit = 0.0508;
const wchar_t* const kMaskDist = L"MaskDist（阻焊距离）";
const wchar_t* const kULExtend = L"ULExtend（多UL）";

// Findings name the whole surface rather than one of its edges; a shape without a parent stands
// for itself.
ZrGeoShape* ParentOr(ZrGeoShape* s) { return s->GetParentGeoShape() ? s->GetParentGeoShape() : s; }

BoundBox NetBox(const std::vector<ZrGeoShape*>& net) {
    BoundBox b;
    for (ZrGeoShape* s : net) b.Combine(s->GetBoundBox());
    return b;
}

// The loop stops at the first end of either string, so the last comparison holds only if both end
// together: "GTO+1" matches "gto+1", but "gto" does not.
bool EqualsIgnoringCase(const wchar_t* a, const wchar_t* b) {
    for (; *a && *b; ++a, ++b)
        if (std::towlower(*a) != std::towlower(*b)) return false;
    return *a == *b;
}

std::wstring Format(const wchar_t* format, double a, double b) {
    wchar_t buffer[256];
    std::swprintf(buffer, 256, format, a, b);
    return buffer;
}

}  // namespace

// Turns a length into whole hundredths, so that nearly equal sizes share a map key. The cast cuts
// towards zero, which is why negative values subtract the half: 0.127 becomes 12.7, then 13.2 and
// 13, and -0.127 becomes -13.
int SilkSizeKey(double mm) {
    const double v = mm * 100;
    return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
}

// Sorting the two sides makes the test the same for upright and sideways characters. The ends of
// both ranges are excluded: 0.6 by 1.0 passes, 0.2 by 1.0 is too narrow and 0.6 by 1.3 too long.
bool IsSilkCharacterBox(const BoundBox& box) {
    const double s = std::min(box.Width(), box.Height());
    const double l = std::max(box.Width(), box.Height());
    return s > 0.25 && s < 0.8 && l > 0.4 && l < 1.25;
}

void CheckDistanceVisitor::Access(void* item) {
    ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
    if (s->IsSearched() || !s->GetGeoRef() || s->GetGeoRef()->GetGeoType() == GEO_SURFACE) return;
    MarkSearched(s);
    Accept(s);
    ZrGeoShape* m = pMaskShape;
    // The box gap is only a pre-filter: with the comparison tolerance, so
    // that a stroke exactly at the limit is still measured.
    if (s->GetBoundBox().Distance(m->GetBoundBox()) - dLimit > kEps) return;
    AcGePoint2d maskPoint, silkPoint;
    const double d = m->GetGeoRef()->DistanceTo(s->GetGeoRef(), maskPoint, silkPoint);
    if (m->GetGeoRef()->GetGeoType() == GEO_VERTEX && m->GetParentGeoShape()) {
        ZrGeo* parent = m->GetParentGeoShape()->GetGeoRef();
        if (parent && parent->GetGeoType() == GEO_SURFACE &&
            static_cast<ZrGeoSurface*>(parent)->IsPointIn(silkPoint))
            return;
    }
    if (!(d - dLimit < kEps)) return;
    // The first half lets the first stroke in, because the stored distance starts at infinity.
    // After that a stroke must be nearer, or equal within the tolerance: with 0.08 stored, 0.05
    // replaces it and 0.09 does not. On a tie the later stroke wins.
    if (!(pInfo->dist - dLimit > kEps || d - pInfo->dist < kEps)) return;
    pInfo->pSilkLayer = pSilkLayer;
    pInfo->pMaskLayer = pMaskLayer;
    pInfo->pMaskShape = ParentOr(m);
    pInfo->pSilkShape = ParentOr(s);
    pInfo->dist = d;
    if (d >= kEps) {
        pInfo->maskPoint = maskPoint;
        pInfo->silkPoint = silkPoint;
    } else {
        // Shapes that touch or overlap have no distinct pair of nearest points, so one point of
        // the mask shape serves as both ends.
        AcGePoint2d any;
        m->GetGeoRef()->GetAnyPoint(any);
        pInfo->maskPoint = pInfo->silkPoint = any;
    }
}

void SilkNetVisitor::Access(void* item) {
    ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(s)) return;
    Accept(s);
    if (pFound && pBox && s->GetBoundBox().IsOverLap(*pBox)) pFound->push_back(s);
}

CGcSilkScreenCheck::~CGcSilkScreenCheck() { ClearResults(); }

void CGcSilkScreenCheck::ClearResults() {
    for (auto& entry : mapResults)
        for (ResultBase* r : entry.second)
            if (r) r->Release();
    mapResults.clear();
}

void CGcSilkScreenCheck::Reset() {
    vecTopDist.clear();
    vecBotDist.clear();
    vecTopUL.clear();
    vecBotUL.clear();
    nWidthPass = nWidthFail = nHeightPass = nHeightFail = 0;
    mapWidth.clear();
    mapHeight.clear();
    strMessage.clear();
    ClearResults();
    // GetShowResult only ever lowers this to 0, on any message or record, and relies on this line
    // for the way back to 1.
    nPassed = 1;
    pTopSilk = pBotSilk = nullptr;
}

bool CGcSilkScreenCheck::DoCheck() {
    // Comes before the test of the step, so a call without one returns false with empty results,
    // not those of the previous run.
    Reset();
    if (!pStep) return false;
    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    pTopSilk = layers.pTopSilk;
    pBotSilk = layers.pBotSilk;

    if (bSilkToMask) {
        if (pTopSilk && layers.pTopMask)
            FindDistanceBetweenTwoLrf(pTopSilk, layers.pTopMask, layers.pOutline, dSilkToMaskLimit, vecTopDist);
        if (pBotSilk && layers.pBotMask)
            FindDistanceBetweenTwoLrf(pBotSilk, layers.pBotMask, layers.pOutline, dSilkToMaskLimit, vecBotDist);
    }
    if (bSilkSize) {
        if (pTopSilk) CheckSilkHightAndWidth(pTopSilk);
        if (pBotSilk) CheckSilkHightAndWidth(pBotSilk);
        const int widthCount = nWidthPass + nWidthFail;
        // Both sides are judged together. Of 11 characters, 8 passes give 0.73 and the message,
        // while 9 give 0.82 and none; ten or fewer are never judged. The cast avoids a
        // whole-number division.
        if (widthCount > 10 && static_cast<double>(nWidthPass) / widthCount < 0.8)
            strMessage += L"字宽可能低于极限值;\r\n";
        const int heightCount = nHeightPass + nHeightFail;
        if (heightCount > 10 && static_cast<double>(nHeightPass) / heightCount < 0.8)
            strMessage += L"字高可能低于极限值;\r\n";
        const struct {
            ZrLayerref* layer;
            const wchar_t* format;
        } sides[] = {{pTopSilk, L"顶层字符小于最小字宽占:%.2f%%,小于最小字高占:%.2f%%\r\n"},
                     {pBotSilk, L"底层字符小于最小字宽占:%.2f%%,小于最小字高占:%.2f%%\r\n"}};
        for (const auto& side : sides) {
            if (!side.layer) continue;
            std::vector<Net> failing;
            double widthPercent = 0.0;
            double heightPercent = 0.0;
            if (SikkHightAndWidth(side.layer, widthPercent, heightPercent, failing) != 0)
                strMessage += Format(side.format, widthPercent, heightPercent);
        }
    }
    if (bULCheck) {
        ZrLayerref* gto = pStep->GetLayerrefByName(L"gto+1");
        if (gto && pTopSilk) CheckULLogo(pTopSilk, gto, vecTopUL);
        ZrLayerref* gbo = pStep->GetLayerrefByName(L"gbo+1");
        if (gbo && pBotSilk) CheckULLogo(pBotSilk, gbo, vecBotUL);
    }
    GetShowResult();
    return true;
}

int CGcSilkScreenCheck::GetResults(std::vector<GeoDistInfo>& top, std::vector<GeoDistInfo>& bottom) const {
    top = vecTopDist;
    bottom = vecBotDist;
    return 0;
}

void CGcSilkScreenCheck::FindDistanceBetweenTwoLrf(ZrLayerref* silk, ZrLayerref* mask, ZrLayerref*, double limit,
                                                   std::vector<GeoDistInfo>& out) {
    silk->NetExtract(kNetGap);
    mask->NetExtract(kNetGap);
    // A mask of a single opening is measured as well.
    if (mask->GetNets().empty()) return;
    // Sets the inclusion flags that the loop below reads, and needs the mask nets extracted above.
    AnalyzeBoxBeInclude(mask);
    silk->ClearGeoSelected();
    // The visitor skips shapes marked as searched, so marks left by an earlier search would hide
    // silk from it.
    silk->ClearGeoSearched();
    for (const auto& net : mask->GetNets()) {
        GeoDistInfo info;
        // The record is shared by all searches of this mask net. If it is still infinite
        // afterwards, no silk was near enough, and the net fails the test below and gives no
        // finding.
        info.dist = std::numeric_limits<double>::infinity();
        for (ZrGeoShape* shape : net.second) {
            if (shape->IsBeInclude() || !shape->GetGeoRef()) continue;
            if (shape->GetGeoRef()->GetGeoType() == GEO_SURFACE) {
                std::vector<ZrGeoShape*> edges;
                static_cast<ZrGeoSurface*>(shape->GetGeoRef())->CallSubShapes(edges);
                for (ZrGeoShape* edge : edges) SeedSearch(silk, mask, edge, limit, &info);
            } else {
                SeedSearch(silk, mask, shape, limit, &info);
            }
        }
        if (info.dist - limit <= kEps) out.push_back(info);
    }
}

void CGcSilkScreenCheck::SeedSearch(ZrLayerref* silk, ZrLayerref* mask, ZrGeoShape* maskShape, double limit,
                                    GeoDistInfo* info) {
    const BoundBox m = maskShape->GetBoundBox();
    // The visitor measures strokes up to the comparison tolerance beyond
    // the limit.
    const double reach = limit + kEps;
    const BoundBox box(m.minx - reach, m.maxx + reach, m.miny - reach, m.maxy + reach);
    CheckDistanceVisitor visitor;
    visitor.dLimit = limit;
    visitor.pMaskShape = maskShape;
    visitor.pMaskLayer = mask;
    visitor.pSilkLayer = silk;
    visitor.pInfo = info;
    silk->GeoSearchDiy(box, visitor);
}

// Flags shapes whose box lies inside a larger box of the same net, so that the distance search can
// pass over them. The sort works on a copy and puts larger boxes first, so a container comes
// before its contents. Comparing with kept boxes is enough: a box inside a dropped one also lies
// inside the box that caused the drop.
void CGcSilkScreenCheck::AnalyzeBoxBeInclude(ZrLayerref* mask) {
    for (const auto& net : mask->GetNets()) {
        std::vector<ZrGeoShape*> shapes = net.second;
        std::stable_sort(shapes.begin(), shapes.end(), [](ZrGeoShape* a, ZrGeoShape* b) {
            return a->GetBoundBox().Area() - b->GetBoundBox().Area() >= kEps;
        });
        std::vector<BoundBox> kept;
        for (ZrGeoShape* s : shapes) {
            const BoundBox box = s->GetBoundBox();
            const bool inside =
                std::any_of(kept.begin(), kept.end(), [&](const BoundBox& k) { return k.Contain(box); });
            // Written for each shape, false included, so that flags from an earlier run do not
            // linger.
            s->SetBeInclude(inside);
            if (!inside) kept.push_back(box);
        }
    }
}

// Appends the silk nets whose box overlaps nothing on the reference layer. The return value tells
// whether the list holds anything at all, nets from earlier calls included, so a caller who wants
// the answer for one side must pass an empty list.
bool CGcSilkScreenCheck::CheckULLogo(ZrLayerref* silk, ZrLayerref* reference, std::vector<Net>& out) {
    if (!silk || !reference) return !out.empty();
    silk->NetExtract(kNetGap);
    reference->NetExtract(kNetGap);
    for (const auto& net : silk->GetNets()) {
        if (net.second.empty()) continue;
        const BoundBox b = NetBox(net.second);
        std::vector<ZrGeoShape*> found;
        {
            SilkNetVisitor visitor;
            visitor.pBox = &b;
            visitor.pFound = &found;
            reference->GeoSearchDiy(b, visitor);
        }
        if (!found.empty()) continue;
        bool accept = true;
        for (ZrGeoShape* s : net.second) {
            ZrEntity* source = s->GetSourceEntity();
            if (!source) continue;
            const double entityArea = source->GetBoundBox().Area();
            if (!(entityArea > 0)) continue;
            // A box smaller than its entity's box means the shape is only a part of the entity:
            // 0.5 against 2.0 gives -0.75. The first such shape decides for the net, which is then
            // kept only if its front shape comes from a text entity.
            if (s->GetBoundBox().Area() / entityArea - 1 < -kEps) {
                ZrEntity* first = net.second.front()->GetSourceEntity();
                accept = first && first->GetEntityType() == ENTITY_TEXT;
                break;
            }
        }
        if (accept) out.push_back(net.second);
    }
    return !out.empty();
}

// Takes the first layer whose name matches in any letter case and passes over references without a
// layer. The step must not be null; the result is null when no name matches.
ZrLayerref* CGcSilkScreenCheck::GetOriginaGtoLayerref(ZrStep* step) {
    for (ZrLayerref* l : step->GetAllLayerref())
        if (l->GetLayer() &&
            (EqualsIgnoringCase(l->GetLayer()->GetName(), L"to+1") ||
             EqualsIgnoringCase(l->GetLayer()->GetName(), L"gto+1")))
            return l;
    return nullptr;
}

ZrLayerref* CGcSilkScreenCheck::GetOriginaGboLayerref(ZrStep* step) {
    for (ZrLayerref* l : step->GetAllLayerref())
        if (l->GetLayer() &&
            (EqualsIgnoringCase(l->GetLayer()->GetName(), L"bo+1") ||
             EqualsIgnoringCase(l->GetLayer()->GetName(), L"gbo+1")))
            return l;
    return nullptr;
}

// Collects into a local list, so vecTopUL, vecBotUL and nPassed keep their values. The bottom is
// tried only if the top gives no net.
bool CGcSilkScreenCheck::HasULLogoInSilkLrf() {
    if (!pStep) return false;
    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    std::vector<Net> found;
    ZrLayerref* top = GetOriginaGtoLayerref(pStep);
    if (layers.pTopSilk && top && CheckULLogo(layers.pTopSilk, top, found)) return true;
    found.clear();
    ZrLayerref* bottom = GetOriginaGboLayerref(pStep);
    return layers.pBotSilk && bottom && CheckULLogo(layers.pBotSilk, bottom, found);
}

void CGcSilkScreenCheck::GetShowResult() {
    if (bSilkToMask) {
        std::vector<ResultBase*> records;
        for (const std::vector<GeoDistInfo>* list : {&vecTopDist, &vecBotDist})
            for (const GeoDistInfo& info : *list) {
                std::vector<ZrLayerref*> layers{info.pSilkLayer, info.pMaskLayer};
                if (ResultBase* r = TransToResultSegSpirit(info.maskPoint, info.silkPoint, layers, kRecordLimit))
                    records.push_back(r);
            }
        // For a new key the index operator makes an empty list, so the loop does nothing on a
        // first call. Old records must be released before the assignment overwrites their
        // pointers.
        for (ResultBase* r : mapResults[kMaskDist]) r->Release();
        mapResults[kMaskDist] = records;
    }
    if (bULCheck) {
        std::vector<ResultBase*> records;
        const struct {
            const std::vector<Net>* nets;
            ZrLayerref* silk;
            const wchar_t* copyName;
        } sides[] = {{&vecTopUL, pTopSilk, L"gto+1"}, {&vecBotUL, pBotSilk, L"gbo+1"}};
        for (const auto& side : sides) {
            ZrLayerref* copy = pStep ? pStep->GetLayerrefByName(side.copyName) : nullptr;
            for (const Net& net : *side.nets) {
                std::vector<ZrLayerref*> layers;
                if (side.silk && copy) layers = {side.silk, copy};
                if (ResultBase* r = TransToResultBoxSpirit(NetBox(net), layers, kRecordLimit)) records.push_back(r);
            }
        }
        if (!vecTopUL.empty() || !vecBotUL.empty()) strMessage += L"客户要求不加UL，请检查是否加;\r\n";
        for (ResultBase* r : mapResults[kULExtend]) r->Release();
        mapResults[kULExtend] = records;
    }
    bool any = !strMessage.empty();
    for (const auto& entry : mapResults) any = any || !entry.second.empty();
    if (any) nPassed = 0;
}

// ---- character size

int CGcSilkScreenCheck::CheckSilkHightAndWidth(ZrLayerref* silk) {
    if (!silk) return 0;
    silk->NetExtract(kNetGap);
    silk->ClearGeoSelected();
    // The braces bind the checker's own counters and maps, so the calls for top and bottom add to
    // the same totals.
    CountSilkCharacters(silk, dMinLineWidth, dMinHeight, false,
                        {nWidthPass, nWidthFail, nHeightPass, nHeightFail, mapWidth, mapHeight});
    return 0;
}

// Treats a silk net of character size as one character, with the line width of its last segment
// and the longer side of its box as height. The nets must be extracted beforehand. A net without a
// segment is not counted, though it is still selected when selectCharacters is set.
void CountSilkCharacters(ZrLayerref* silk, double minWidth, double minHeight, bool selectCharacters,
                         const SilkCharacterCounts& counts) {
    for (const auto& net : silk->GetNets()) {
        const BoundBox b = NetBox(net.second);
        if (!b.IsValid() || !IsSilkCharacterBox(b)) continue;
        if (selectCharacters)
            for (ZrGeoShape* s : net.second) s->SetSelected(true);
        const double l = std::max(b.Width(), b.Height());
        ZrGeoShape* lastSeg = nullptr;
        for (ZrGeoShape* s : net.second)
            if (s->GetGeoRef() && s->GetGeoRef()->GetGeoType() == GEO_SEG) lastSeg = s;
        if (!lastSeg) continue;
        const double w = 2 * static_cast<ZrGeoSeg*>(lastSeg->GetGeoRef())->GetHalfWidth();
        if (w > minWidth)
            ++counts.widthPass;
        else
            ++counts.widthFail;
        ++counts.widths[SilkSizeKey(w)];
        if (l > minHeight)
            ++counts.heightPass;
        else
            ++counts.heightFail;
        ++counts.heights[SilkSizeKey(l)];
    }
}

namespace {

struct StrokeGroup {
    std::vector<ZrGeoShape*> shapes;
    BoundBox box;
    double strokeLength = 0.0;
    double lineWidth = 0.0;
    int cutCount = 0;
};

}  // namespace

// Judges strokes from segment entities with a round symbol, grouped by net and width key, so a net
// with two line widths can give two candidates. Failing groups are appended to the list. The
// result is -1 when too many candidates fail, else 0.
int CGcSilkScreenCheck::SikkHightAndWidth(ZrLayerref* silk, double& widthPercent, double& heightPercent,
                                          std::vector<Net>& out) {
    if (!silk) return 0;
    silk->NetExtract(kNetGap);
    silk->ClearGeoSelected();
    int failures = 0, thin = 0, low = 0, candidates = 0, groupsMade = 0;
    const int minWidthKey = SilkSizeKey(dMinLineWidth);
    for (const auto& net : silk->GetNets()) {
        std::map<int, StrokeGroup> groups;
        for (ZrGeoShape* s : net.second) {
            ZrEntity* e = s->GetSourceEntity();
            if (!e || e->GetEntityType() != ENTITY_SEG) continue;
            ZrSymbol* symbol = e->GetSymbol();
            if (!symbol || symbol->GetSymbolType() != SYMBOL_CIRCLE) continue;
            const double w = 2 * static_cast<ZrSymbolCircle*>(symbol)->GetRadius();
            ZrSeg* seg = static_cast<ZrSeg*>(e);
            const double length = seg->GetStartPoint().distanceTo(seg->GetEndPoint()) + w / 2;
            const int k = SilkSizeKey(w);
            auto it = groups.find(k);
            if (it == groups.end()) {
                StrokeGroup g;
                g.lineWidth = w;
                it = groups.emplace(k, g).first;
                ++groupsMade;
            }
            StrokeGroup& g = it->second;
            g.shapes.push_back(s);
            g.box.Combine(s->GetBoundBox());
            g.strokeLength += length;
            if (IsCutted(s->GetBoundBox(), e->GetBoundBox())) ++g.cutCount;
        }
        for (const auto& entry : groups) {
            const StrokeGroup& g = entry.second;
            if (!IsSilkCharacterBox(g.box)) continue;
            ++candidates;
            const double W = g.box.Width();
            const double H = g.box.Height();
            const double l = std::max(W, H);
            if (entry.first < minWidthKey) {
                // The stroke length that would fill the box at this line width: 0.6 by 1.0 with
                // 0.1 lines gives 6.0. Strokes of 3.0 make 0.5 of that and count as thin; 5.7
                // makes 0.95, close to a solid block, so only the height can still fail it.
                const double filled = W * H / g.lineWidth;
                if (filled < kEps) continue;
                if (g.strokeLength / filled - 0.9 < kEps) {
                    ++failures;
                    ++thin;
                    out.push_back(g.shapes);
                } else if (dMinHeight > l) {
                    ++failures;
                    ++thin;
                    ++low;
                    out.push_back(g.shapes);
                }
            } else if (dMinHeight > l) {
                ++failures;
                ++low;
                out.push_back(g.shapes);
            }
        }
    }
    // Leaves the percentages as the caller set them and keeps the divisions below from a zero
    // count.
    if (failures == 0 || groupsMade == 0 || candidates == 0) return 0;
    widthPercent = static_cast<double>(thin) / candidates * 100;
    heightPercent = static_cast<double>(low) / candidates * 100;
    // More than a fifth must fail, out of more than 50 candidates: 13 of 60 gives -1, while 12 of
    // 60 is exactly a fifth and gives 0. The percentages are filled in either way.
    return (static_cast<double>(failures) / candidates - 0.2 > kEps && candidates > 50) ? -1 : 0;
}

bool CGcSilkScreenCheck::IsCutted(const BoundBox& a, const BoundBox& b) {
    return a.Area() / b.Area() - 0.3 < kEps;
}

double CGcSilkScreenCheck::CalcSDforVector(const std::vector<double>& values) {
    // An empty list must leave here, because the mean is divided by the number of values.
    if (values.empty()) return 0.0;
    double mean = 0.0;
    for (double v : values) mean += v;
    mean /= static_cast<double>(values.size());
    double sum = 0.0;
    for (double v : values) sum += (v - mean) * (v - mean);
    return sum;
}
