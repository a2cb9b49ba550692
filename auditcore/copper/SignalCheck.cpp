/*
 * Runs the copper checks of one step and turns their findings into grouped results, a report text
 * and a pass flag. StartCheck() resets the object, finds the layers, prepares the originals they
 * are compared with, runs the analyses that the parameters ask for and ends in GetShowResult().
 * The analyses leave their findings in members, which GetShowResult() reads, so it has to come
 * last and the analyzers must live until then. Clear() undoes a run: it releases what the object
 * owns and forgets the layers it merely borrowed from the step.
 */
#include "auditcore/copper/SignalCheck.h"

#include <algorithm>
#include <string>
#include <utility>

#include "auditcore/copper/CheckEtchCompensation.h"
#include "auditcore/copper/CopperDistanceEdge.h"
#include "auditcore/copper/EntityCuted.h"
#include "auditcore/copper/GridSearch.h"
#include "auditcore/copper/MinLineSpace.h"
#include "auditcore/copper/MinLineWidth.h"
#include "auditcore/copper/NetAnalyzer.h"
#include "auditcore/copper/PadTypeAnalyze.h"
#include "auditcore/copper/PadWidthAnalyze.h"
#include "auditcore/drillmask/GcDrillCopperAnalyze.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/CheckNegLayer.h"
#include "auditcore/outline/CompareLayer.h"
#include "auditcore/outline/HasTouchGeoshapeVistor.h"
#include "boardkit/model/BoardNet.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoLoop.h"

namespace SignalResultName {
// These texts are the keys under which GetShowResult() files its groups in mapShowResult, so a
// changed text moves the group to another key.
const wchar_t* const kAlonePad = L"AlonePad（独立pad）";
const wchar_t* const kMissPthPad = L"MissPthPad（漏金属pad）";
const wchar_t* const kEntityCut = L"EntityCut（板边元素被切）";
const wchar_t* const kCompareSeg = L"CompareSeg（层对比）";
const wchar_t* const kCompareSurf = L"CompareSurf（层对比）";
const wchar_t* const kWidMinWire = L"WidMinWire（独立线）";
const wchar_t* const kWidConductor = L"WidConductor（最小导体）";
const wchar_t* const kDistSameNet = L"DistSameNet（同网络）";
const wchar_t* const kDistSegToSeg = L"DistSegToSeg（线到线）";
const wchar_t* const kHoleToSegVia = L"HoleToSegVia（孔到线）";
const wchar_t* const kHoleToSegPth = L"HoleToSegPth（孔到线）";
const wchar_t* const kHoleToSegNPth = L"HoleToSegNPth（孔到线）";
const wchar_t* const kHoleToSurfVia = L"HoleToSurfVia（孔到surf）";
const wchar_t* const kHoleToSurfPth = L"HoleToSurfPth（孔到surf）";
const wchar_t* const kHoleToSurfNPth = L"HoleToSurfNPth（孔到surf）";
const wchar_t* const kRingViaOut = L"RingViaOut（孔环）";
const wchar_t* const kRingPthOut = L"RingPthOut（孔环）";
const wchar_t* const kRingViaIn = L"RingViaIn（孔环）";
const wchar_t* const kRingPthIn = L"RingPthIn（孔环）";
const wchar_t* const kMinPad = L"MinPad（最小pad）";
const wchar_t* const kMinBGA = L"MinBGA（最小BGA）";
const wchar_t* const kCopperToEdge = L"CopperToEdge（铜到板边）";
}  // namespace SignalResultName

namespace {

// Width of the negative strokes that DeleteOutline() lays over the board outline.
constexpr double kOutlineStroke = 0.4;
// Limit passed along when GetShowResult() builds single box and segment results; the layer
// comparison passes 0 instead.
constexpr double kShowLimit = 0.0508;

// A missing layer reference or a reference without a layer gives an empty name, so callers can
// join the result into a text without a test.
std::wstring LayerName(ZrLayerref* layer) {
    ZrLayer* l = layer ? layer->GetLayer() : nullptr;
    return l ? std::wstring(l->GetName()) : std::wstring();
}

// The layer of the step named like the working layer followed by "+1".
ZrLayerref* FindOriginal(ZrStep* step, ZrLayerref* working) {
    if (!working || !working->GetLayer()) return nullptr;
    const std::wstring name = LayerName(working) + L"+1";
    return step->GetLayerrefByName(name.c_str());
}

// Takes the pointer by reference and nulls it, so the list entry or member no longer points at a
// released layer and a second call does nothing.
void ReleaseLayer(ZrLayerref*& layer) {
    if (layer) layer->Release();
    layer = nullptr;
}

// Null entries and entries that yield no result are passed over, so the output can be shorter than
// the list.
void AppendDistResults(std::vector<ResultBase*>& out, const std::vector<DistResult*>& list) {
    for (DistResult* d : list)
        if (d)
            if (ResultBase* r = d->GetResultBase()) out.push_back(r);
}

// A shape without geometry counts as no circle, and likewise as no segment below; the shape itself
// must not be null.
bool IsCircleShape(ZrGeoShape* shape) { return shape->GetGeoRef() && shape->GetGeoRef()->GetGeoType() == GEO_CIRCLE; }
bool IsSegment(ZrGeoShape* shape) { return shape->GetGeoRef() && shape->GetGeoRef()->GetGeoType() == GEO_SEG; }

}  // namespace

SignalCheck::~SignalCheck() { Clear(); }

// Returns the object to its state before a run, apart from the step and the parameters, which
// stay. Pointers are nulled and lists emptied as they are freed, so a repeated call, such as the
// destructor's after a run, finds nothing left to free.
void SignalCheck::Clear() {
    if (pPadTypeAnalyze) pPadTypeAnalyze->Release();
    pPadTypeAnalyze = nullptr;
    for (MissPthPadRecord* r : vecMissPthPad) delete r;
    vecMissPthPad.clear();
    vecCompareSeg.clear();
    vecCompareSurf.clear();
    delete pMinLineWidth;
    pMinLineWidth = nullptr;
    delete pMinLineSpace;
    pMinLineSpace = nullptr;
    delete pDrillCopper;
    pDrillCopper = nullptr;
    if (pPadWidth) pPadWidth->Release();
    pPadWidth = nullptr;
    if (pCopperEdge) pCopperEdge->Release();
    pCopperEdge = nullptr;
    bShrinkOpenShort = false;
    // The shapes in this map belong to the layers, so the lists are dropped without freeing the
    // shapes.
    mapCutShape.clear();
    strReport.clear();
    for (auto& group : mapShowResult)
        for (ResultBase* r : group.second)
            if (r) r->Release();
    mapShowResult.clear();
    bPass = true;
    // The inverted and outline-free layers were made for this object and are released here. The
    // pointers in vecOrigInner, pOrigTop and pOrigBot may name the same layers, so they are merely
    // dropped afterwards.
    for (ZrLayerref*& l : vecInvertedOrig) ReleaseLayer(l);
    vecInvertedOrig.clear();
    for (ZrLayerref*& l : vecOwnedLayer) ReleaseLayer(l);
    vecOwnedLayer.clear();
    vecOrigInner.clear();
    vecOrigInnerFound.clear();
    pOrigTop = pOrigBot = nullptr;
    // The working layers, the drill and the outline were taken over from the layer analysis
    // without a reference of their own, so they are reset and not released.
    pTopSignal = pBotSignal = pMainDrill = pOutline = nullptr;
    vecInnerSignal.clear();
    if (pProfileLoop) pProfileLoop->Release();
    pProfileLoop = nullptr;
}

// The order matters: layers first, then the originals, whose preparation needs the inner layers
// and the outline, then the analyses, then the results. Without a step the call returns before
// Clear(), so the findings of an earlier run remain.
void SignalCheck::StartCheck() {
    if (!pStep) return;
    Clear();

    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyzeGc();
    pTopSignal = layers.pTopSignal;
    pBotSignal = layers.pBotSignal;
    vecInnerSignal = layers.vecInnerSignal;
    pMainDrill = layers.pMainDrill;
    pOutline = layers.pOutline;
    // Clear() releases this loop, so the object holds it for the whole run; the cut check, the
    // layer comparison and the net comparison borrow it.
    pProfileLoop = pStep->GetProfileGeoLoop();

    // AnalyzeOrigNeg() fills the members that OrigLayers() collects, so it must run before the two
    // calls below, which work on that collection.
    AnalyzeOrigNeg();
    OrigLayerBoardNet();
    OrigLayerAloneWire();

    if (param.linewidth) {
        pMinLineWidth = MinLineWidth::Create();
        pMinLineWidth->pStep = pStep;
        // The conductor check is part of the line width analysis, so it has no effect unless the
        // line width check is switched on too.
        pMinLineWidth->bSurfaceCheck = param.conductorWidth;
        pMinLineWidth->dLimit = param.linewidthLimit;
        pMinLineWidth->dConductorLimit = param.conductorWidthLimit;
        pMinLineWidth->dSameNetLimit = param.sameNetSpaceLimit;
        pMinLineWidth->AnalyzeAllLayers();
    }

    // This step depends on no parameter. A layer enters the map just when it has cut shapes, so
    // the map has no empty lists.
    for (ZrLayerref* outer : {pTopSignal, pBotSignal}) {
        if (!outer) continue;
        EntityCuted cut;
        cut.SetParam(outer, pProfileLoop);
        if (!cut.vecCutShape.empty()) mapCutShape[outer] = cut.vecCutShape;
    }

    if (param.alonePad) AnalyzeAlonePad();
    if (param.compare) AnalyzeCompareOrig();
    if (param.pthPad && pMainDrill) {
        if (pTopSignal) CheckPthPad(pTopSignal, pMainDrill);
        if (pBotSignal) CheckPthPad(pBotSignal, pMainDrill);
    }
    if (param.compensate) EtchCompensationAnalyze();

    if (param.lineSpace) {
        pMinLineSpace = MinLineSpace::Create();
        pMinLineSpace->pStep = pStep;
        pMinLineSpace->dLimit = param.lineSpaceLimit;
        pMinLineSpace->AnalyseMinLineSpace();
    }

    // One analyzer serves both the hole distance and the hole ring check, so it runs once when
    // either is asked for, and the two flags tell it which to do.
    if (param.holeToCopper || param.holeRing) {
        pDrillCopper = GcDrillCopperAnalyze::Create();
        pDrillCopper->step = pStep;
        pDrillCopper->holeToCopper = param.holeToCopper;
        pDrillCopper->pthLimitOut = param.holeToCopperPth;
        pDrillCopper->npthLimitOut = param.holeToCopperNpth;
        pDrillCopper->pthLimitIn = param.holeToCopperPthIn;
        pDrillCopper->npthLimitIn = param.holeToCopperNpthIn;
        pDrillCopper->holeRing = param.holeRing;
        pDrillCopper->ringPthOutLimit = param.holeRingPthOut;
        pDrillCopper->ringViaOutLimit = param.holeRingViaOut;
        pDrillCopper->ringPthInLimit = param.holeRingPthIn;
        pDrillCopper->ringViaInLimit = param.holeRingViaIn;
        pDrillCopper->StartAnalyze();
    }

    if (param.minPad) {
        pPadWidth = PadWidthAnalyze::Create();
        pPadWidth->pStep = pStep;
        pPadWidth->regLimit = param.minPadNormal;
        pPadWidth->tripLimit = param.minPadTrip;
        pPadWidth->bgaSize = param.minPadBGA;
        pPadWidth->StartAnalyze();
    }

    if (param.routToCopper) {
        pCopperEdge = CopperDistanceEdge::Create();
        pCopperEdge->pStep = pStep;
        pCopperEdge->pOutlineLayer = pOutline;
        pCopperEdge->dLimit = param.routToCopperLimit;
        pCopperEdge->bSkipPadTrack = true;
        pCopperEdge->StartAnalyze();
    }

    // Runs ahead of the result step because it may add a line to strReport, and GetShowResult()
    // derives the pass flag from that text.
    if (param.netAnalyze) ShrinkCopperNetAnalyze();
    GetShowResult();
}

// Prepares an original for the outer layers and for those inner layers that have one. Outer
// originals get the outline erased; inner ones are inverted when their polarity disagrees with the
// working layer.
void SignalCheck::AnalyzeOrigNeg() {
    for (const wchar_t* name : {L"gtl+1", L"gbl+1"}) {
        ZrLayerref* orig = pStep->GetLayerrefByName(name);
        if (!orig) continue;
        // DeleteOutline() returns null when there is no outline. The step's own layer is then used
        // directly and stays out of vecOwnedLayer, since it is not ours to release.
        ZrLayerref* prepared = DeleteOutline(orig);
        if (prepared)
            vecOwnedLayer.push_back(prepared);
        else
            prepared = orig;
        (name[1] == L't' ? pOrigTop : pOrigBot) = prepared;
    }

    // Both lists run parallel to vecInnerSignal, with null where nothing was found. Other methods
    // use one index across the three, so entries must be left null and never removed.
    vecOrigInner.assign(vecInnerSignal.size(), nullptr);
    vecOrigInnerFound.assign(vecInnerSignal.size(), nullptr);
    for (std::size_t i = 0; i < vecInnerSignal.size(); ++i) {
        ZrLayerref* orig = FindOriginal(pStep, vecInnerSignal[i]);
        if (!orig) continue;
        // Records the layer as found in the step. Where vecOrigInner later differs from it, the
        // layer was inverted or could not be; EtchCompensationAnalyze() and GetOrigLayer() build
        // on this difference.
        vecOrigInnerFound[i] = orig;
        CheckNegLayer polarity;
        polarity.scale = 3.0;
        // A tie counts as agreement, and so does a test that could not
        // render: the original is then taken as it is.
        const bool agree =
            polarity.SetParam(vecInnerSignal[i], orig) || polarity.Failed() || polarity.Tied();
        if (agree) {
            vecOrigInner[i] = orig;
            continue;
        }
        ZrLayerref* inverted = orig->TransPolar();
        // A failed inversion leaves the prepared entry null, so this inner layer drops out of the
        // later comparisons instead of being compared in the wrong polarity.
        if (!inverted) continue;
        vecInvertedOrig.push_back(inverted);
        vecOrigInner[i] = inverted;
    }
}

// Gives the prepared originals in the order top, inner, bottom, without gaps. Positions in the
// result therefore do not match those in vecInnerSignal.
std::vector<ZrLayerref*> SignalCheck::OrigLayers() const {
    std::vector<ZrLayerref*> out;
    if (pOrigTop) out.push_back(pOrigTop);
    for (ZrLayerref* l : vecOrigInner)
        if (l) out.push_back(l);
    if (pOrigBot) out.push_back(pOrigBot);
    return out;
}

void SignalCheck::OrigLayerBoardNet() { GetBoardNet(OrigLayers()); }

// The analyzer is released without its findings being read, so this run matters just for what it
// leaves on the original layers.
void SignalCheck::OrigLayerAloneWire() {
    const std::vector<ZrLayerref*> originals = OrigLayers();
    if (originals.empty()) return;
    MinLineWidth* marker = MinLineWidth::Create();
    marker->pStep = pStep;
    marker->AnalyzeAllLayers(originals);
    marker->Release();
}

// Needs the drill and at least one outer layer. Without them pPadTypeAnalyze stays as it was,
// which is null after Clear(), and GetShowResult() then files an empty group.
void SignalCheck::AnalyzeAlonePad() {
    if ((!pTopSignal && !pBotSignal) || !pMainDrill) return;
    std::vector<ZrLayerref*> outer;
    if (pTopSignal) outer.push_back(pTopSignal);
    if (pBotSignal) outer.push_back(pBotSignal);
    // Releases an analyzer left from an earlier call, so calling this twice without Clear() does
    // not leak it.
    if (pPadTypeAnalyze) pPadTypeAnalyze->Release();
    pPadTypeAnalyze = PadTypeAnalyze::Create();
    pPadTypeAnalyze->SetParam(vecInnerSignal, outer, pMainDrill);
    pPadTypeAnalyze->StartAnalyze();
}

// Compares the working layers with their prepared originals and stores the clusters of difference
// points as records of boxes. A layer without a prepared original is skipped.
void SignalCheck::AnalyzeCompareOrig() {
    std::vector<std::pair<ZrLayerref*, ZrLayerref*>> pairs;
    if (pTopSignal && pOrigTop) pairs.emplace_back(pTopSignal, pOrigTop);
    if (pBotSignal && pOrigBot) pairs.emplace_back(pBotSignal, pOrigBot);
    for (std::size_t i = 0; i < vecInnerSignal.size(); ++i)
        if (vecOrigInner[i]) pairs.emplace_back(vecInnerSignal[i], vecOrigInner[i]);
    if (pairs.empty()) return;

    // Alone pads of the originals are left out of the comparison.
    PadTypeAnalyze* origPads = nullptr;
    // Finding alone pads takes the drill layer; without it the comparison still runs, with no pads
    // left out.
    if (pMainDrill) {
        std::vector<ZrLayerref*> inner;
        for (ZrLayerref* l : vecOrigInner)
            if (l) inner.push_back(l);
        std::vector<ZrLayerref*> outer;
        if (pOrigTop) outer.push_back(pOrigTop);
        if (pOrigBot) outer.push_back(pOrigBot);
        origPads = PadTypeAnalyze::Create();
        origPads->SetParam(inner, outer, pMainDrill);
        origPads->StartAnalyze();
    }

    // A difference point becomes a square with sides of compareSeg: at 0.1, the point (1, 2) gives
    // a box from 0.95 to 1.05 in x and from 1.95 to 2.05 in y.
    const double half = param.compareSeg / 2;
    for (const auto& pair : pairs) {
        CompareLayer compare;
        compare.pClipLoop = pProfileLoop;
        if (origPads) {
            // Pads are looked up by the original, not by the working layer. Outer and inner pads
            // sit in separate maps, so the inner map is asked when the outer one has no entry.
            auto outer = origPads->mapOuterPad.find(pair.second);
            if (outer != origPads->mapOuterPad.end()) {
                compare.SetDeleteEnts(outer->second);
            } else {
                auto inner = origPads->mapInnerPad.find(pair.second);
                if (inner != origPads->mapInnerPad.end()) compare.SetDeleteEnts(inner->second);
            }
        }
        compare.SetCompareTolResolution(param.compareSurf, param.compareSeg, param.compareSeg);
        compare.SetParam(pair.first, pair.second);
        auto toRecords = [&](const std::vector<CompareLayer::Cluster>& clusters, std::vector<CompareDiffRecord>& out) {
            for (const CompareLayer::Cluster& cluster : clusters) {
                // One record is made per cluster, so neighbouring difference points appear as one
                // result and not as many.
                CompareDiffRecord record;
                record.pWork = pair.first;
                record.pOrig = pair.second;
                for (const AcGePoint2d& p : cluster)
                    record.vecBox.emplace_back(p.x - half, p.x + half, p.y - half, p.y + half);
                out.push_back(std::move(record));
            }
        };
        toRecords(compare.vecDiff1, vecCompareSeg);
        toRecords(compare.vecDiff2, vecCompareSurf);
    }
    // Released after the loop, because its pad maps are read for the pairs one after another.
    if (origPads) origPads->Release();
}

// Walks the drill layer net by net, so that a hole drawn with several touching shapes can be
// tested once. Both layers are extracted first, with the same gap, because the nets read below
// come from that extraction.
void SignalCheck::CheckPthPad(ZrLayerref* signal, ZrLayerref* drill) {
    if (!signal || !drill) return;
    signal->NetExtract(kNetGap);
    drill->NetExtract(kNetGap);
    for (const auto& net : drill->GetNets()) {
        const std::vector<ZrGeoShape*>& shapes = net.second;
        if (shapes.size() == 1) {
            CheckHolePthPad(signal, drill, shapes[0]);
            continue;
        }
        // Two circles and one segment in a net are taken as a single hole, and the segment stands
        // for it. A missing pad then gives one record where testing the shapes one by one could
        // give three. Another mix of three shapes falls through to the loop below.
        if (shapes.size() == 3) {
            int circles = 0;
            ZrGeoShape* stroke = nullptr;
            for (ZrGeoShape* s : shapes) {
                if (IsCircleShape(s))
                    ++circles;
                else if (IsSegment(s))
                    stroke = s;
            }
            if (circles == 2 && stroke) {
                CheckHolePthPad(signal, drill, stroke);
                continue;
            }
        }
        for (ZrGeoShape* s : shapes) CheckHolePthPad(signal, drill, s);
    }
}

// Records a hole when no copper shape of the signal layer touches it. Shapes without a source
// feature and features with other drill attributes than 0, 2 and 3 are ignored.
void SignalCheck::CheckHolePthPad(ZrLayerref* signal, ZrLayerref* drill, ZrGeoShape* hole) {
    ZrEntity* feature = hole ? hole->GetSourceEntity() : nullptr;
    if (!feature) return;
    const int kind = feature->GetDrillAttribute();
    if (kind != 0 && kind != 2 && kind != 3) return;
    std::vector<ZrGeoShape*> touching;
    bool found = false;
    {
        // The block ends the visitor's life before its findings are read.
        HasTouchGeoshapeVistor visitor(hole, &touching, &found);
        signal->GeoSearchDiy(hole->GetBoundBox(), visitor);
    }
    // A touch reported in either way, by the flag or by the list, is enough to count the hole as
    // having a pad.
    if (found || !touching.empty()) return;
    // The record is owned by vecMissPthPad and deleted in Clear(); the layers and the feature it
    // points to are not.
    vecMissPthPad.push_back(new MissPthPadRecord{drill, signal, feature});
}

// Measures how much the working copper was compensated against the original and reports the layers
// where the share within the limits is too low. Outer and inner layers have their own limits, so
// they are carried in the job.
void SignalCheck::EtchCompensationAnalyze() {
    struct Job {
        ZrLayerref* work;
        ZrLayerref* orig;
        double low;
        double up;
    };
    std::vector<Job> jobs;
    if (pTopSignal && pOrigTop) jobs.push_back({pTopSignal, pOrigTop, param.compensateLow, param.compensateUp});
    if (pBotSignal && pOrigBot) jobs.push_back({pBotSignal, pOrigBot, param.compensateLow, param.compensateUp});
    for (std::size_t i = 0; i < vecInnerSignal.size(); ++i) {
        // An inverted copy is no original to measure sizes against.
        ZrLayerref* orig = vecOrigInner[i];
        // The two lists agree just where the original was taken as it is, which keeps inverted
        // copies out.
        if (orig && orig == vecOrigInnerFound[i])
            jobs.push_back({vecInnerSignal[i], orig, param.compensateInnerLow, param.compensateInnerUp});
    }

    std::wstring messages;
    for (const Job& job : jobs) {
        // The nets are extracted before the grid search, since its list of nets to skip is then
        // applied to the same layer by the compensation check.
        job.orig->NetExtract(kNetGap);
        GridSearch* grid = GridSearch::Create();
        grid->pStep = pStep;
        const std::vector<int> hatched = grid->Analyzelayer(job.orig);
        grid->Release();
        CheckEtchCompensation check;
        check.pRefLayer = job.orig;
        check.pCompLayer = job.work;
        check.vecSkipNet = hatched;
        check.SetCompensation(job.low, job.up);
        check.StartAnalyze();
        // The negated test also skips a ratio that is not a number. An empty deviation map must be
        // skipped here as well, because the search below reads its first entry.
        if (!(check.dRatio < 0.8) || check.nChecked == 0 || check.mapDeviation.empty()) continue;
        // Picks the deviation with the highest count. The strict comparison keeps the earlier
        // entry on a tie: counts of 4, 7 and 7 select the second.
        auto most = check.mapDeviation.begin();
        for (auto it = check.mapDeviation.begin(); it != check.mapDeviation.end(); ++it)
            if (it->second > most->second) most = it;
        messages += LayerName(job.work) + L"大部分补偿" + WidenAscii(most->first) + L";";
    }
    // Returns without writing the range, since any text in strReport makes the whole check fail.
    if (messages.empty()) return;
    // Millimetres are turned into mils for the text: a limit of 0.0508 gives 0.0508 * 1000 / 25.4
    // = 2.
    strReport += L"补偿范围" + WidenAscii(DoubleToString(param.compensateLow * 1000 / 25.4, 3)) + L"-" +
                 WidenAscii(DoubleToString(param.compensateUp * 1000 / 25.4, 3)) + L"mil," + messages + L"\r\n";
}

// Leads from a prepared original back to the layer in the step, so that results name a layer that
// outlives Clear(). If the name is no longer found, the prepared layer itself is returned.
ZrLayerref* SignalCheck::GetOrigLayer(ZrLayerref* prepared) {
    // Null has to be caught first, because vecOrigInner can hold null entries that a null argument
    // would match.
    if (!prepared) return prepared;
    for (std::size_t i = 0; i < vecOrigInner.size(); ++i)
        if (vecOrigInner[i] == prepared) return vecOrigInnerFound[i];
    if (prepared == pOrigTop) {
        if (ZrLayerref* l = pStep->GetLayerrefByName(L"gtl+1")) return l;
    }
    if (prepared == pOrigBot) {
        if (ZrLayerref* l = pStep->GetLayerrefByName(L"gbl+1")) return l;
    }
    return prepared;
}

// Extracts the nets across the given layers, joined through the drill. Without a drill or without
// layers nothing is extracted, and the layers keep the nets they had.
void SignalCheck::GetBoardNet(const std::vector<ZrLayerref*>& layers) {
    if (!pMainDrill || layers.empty()) return;
    // The extraction works on a copy of the drill layer, which is released as soon as the nets are
    // made.
    ZrLayerref* drill = CopyLayer(pMainDrill);
    BoardNet nets;
    nets.gap = kNetGap;
    nets.job = pStep->GetJob();
    nets.signalLayers = layers;
    nets.drillLayers = {drill};
    nets.ExtractBoardNet();
    drill->Release();
}

// Returns a copy of the layer with the outline erased, or null when there is no outline or no
// layer. The caller owns the copy and must release it.
ZrLayerref* SignalCheck::DeleteOutline(ZrLayerref* layer) {
    if (!pOutline || !layer) return nullptr;
    ZrLayerref* out = layer->Clone();
    out->SetLayer(layer->GetLayer());
    out->setJob(layer->GetJob());
    double width = kOutlineStroke;
    bool circular = true;
    ZrSymbol* stroke = layer->AppendTextSymbol(width, circular);
    for (ZrEntity* e : pOutline->GetAllEntity()) {
        const EntityType kind = e->GetEntityType();
        if (kind != ENTITY_SEG && kind != ENTITY_ARC) continue;
        // The outline feature is cloned before its symbol and polarity change, so the outline
        // layer stays as it is for the later edge check.
        ZrEntity* cut = e->Clone();
        if (!cut) continue;
        cut->SetSymbol(stroke);
        // A negative stroke removes copper where it lies, so appending it after the layer's own
        // features erases the outline drawn there.
        cut->SetPositive(false);
        out->AppendEntity(cut);
    }
    out->Update();
    return out;
}

// The caller owns the returned copy and must release it; GetBoardNet() and
// ShrinkCopperNetAnalyze() both do.
ZrLayerref* SignalCheck::CopyLayer(ZrLayerref* layer) {
    ZrLayerref* out = layer->Clone();
    out->SetLayer(layer->GetLayer());
    out->setJob(layer->GetJob());
    out->Update();
    return out;
}

// Checks whether the working copper still connects like the original after it has been shrunk. An
// open or short counts when it shows against the original as received and again against the
// prepared one, so a difference caused by just one of the two forms is not reported.
void SignalCheck::ShrinkCopperNetAnalyze() {
    if (!pMainDrill) return;
    // Per pair: the original as received (or a copy of an inner one), the
    // original prepared for the audit, and the shrunk working layer.
    std::vector<ZrLayerref*> sources;
    std::vector<ZrLayerref*> prepared;
    std::vector<ZrLayerref*> targets;
    std::vector<ZrLayerref*> owned;
    // shrinkCopper is the amount the copper loses; ResizeGlobal grows a
    // feature's width by its size, so the amount goes in negated.
    const double amount = -param.shrinkCopper;
    // Adds to the three lists together or to none of them, so equal positions always describe the
    // same layer. The missing-layer test precedes the resize, so nothing is created for an
    // incomplete pair.
    auto add = [&](ZrLayerref* work, ZrLayerref* source, ZrLayerref* prep, bool copy) {
        if (!work || !source) return;
        ZrLayerref* shrunk = work->ResizeGlobal(amount, 2, false);
        if (!shrunk) return;
        owned.push_back(shrunk);
        if (copy) {
            source = CopyLayer(source);
            // The copies and the shrunk layers go into one list, which is released at the end on
            // each path that reaches it.
            owned.push_back(source);
        }
        sources.push_back(source);
        prepared.push_back(prep);
        targets.push_back(shrunk);
    };
    add(pTopSignal, pStep->GetLayerrefByName(L"gtl+1"), pOrigTop, false);
    add(pBotSignal, pStep->GetLayerrefByName(L"gbl+1"), pOrigBot, false);
    for (std::size_t i = 0; i < vecInnerSignal.size(); ++i)
        add(vecInnerSignal[i], vecOrigInner[i], vecOrigInner[i], true);

    if (!targets.empty()) {
        // The net comparison reads the nets of both sides, so they are extracted before it starts.
        GetBoardNet(sources);
        GetBoardNet(targets);
        NetAnalyzer first;
        first.pProfile = pProfileLoop;
        first.SetParam(sources, targets);
        first.StartAnalyze();
        // The second comparison is needed only when the first found something; without a finding
        // the shrunk copper already agrees with the original.
        if (!first.mapOpen.empty() || !first.mapShort.empty()) {
            NetAnalyzer second;
            second.pProfile = pProfileLoop;
            second.SetParam(prepared, targets);
            second.StartAnalyze();
            if (!second.mapOpen.empty() || !second.mapShort.empty()) {
                bShrinkOpenShort = true;
                strReport += L"开路或短路;\r\n";
            }
        }
    }
    for (ZrLayerref*& l : owned) ReleaseLayer(l);
}

// Converts the findings of the analyses into result groups, adds lines to strReport for some of
// them and sets the pass flag. Sections whose check is switched off add no key to the map.
void SignalCheck::GetShowResult() {
    namespace N = SignalResultName;
    // Replaces a group and tells whether it has entries. The results it held before are released
    // first, so a repeated call does not leak them. An empty group still creates its key, which is
    // why the final test looks at the groups and not at the size of the map.
    auto assign = [&](const wchar_t* name, std::vector<ResultBase*>&& group) {
        std::vector<ResultBase*>& slot = mapShowResult[name];
        for (ResultBase* r : slot)
            if (r) r->Release();
        slot = std::move(group);
        return !slot.empty();
    };

    {
        std::vector<ResultBase*> group;
        if (pPadTypeAnalyze) {
            pPadTypeAnalyze->GetShowResult(group, pPadTypeAnalyze->mapInnerPad);
            pPadTypeAnalyze->GetShowResult(group, pPadTypeAnalyze->mapOuterPad);
        }
        if (assign(N::kAlonePad, std::move(group))) strReport += L"多独立焊盘;\r\n";
    }

    if (param.pthPad) {
        std::vector<ResultBase*> group;
        for (MissPthPadRecord* m : vecMissPthPad) {
            std::vector<ZrLayerref*> layers{m->pSignal, m->pDrill};
            ResultShowEntity* r = TransToResultShowEntity(layers, m->pHole);
            // A feature that cannot be turned into a result is left out, so the report line
            // depends on the results made and not on the records found.
            if (!r) continue;
            ZrSymbol* symbol = m->pHole->GetSymbol();
            r->value = symbol ? symbol->GetBoundBox().Width() : 0.0;
            group.push_back(r);
        }
        if (assign(N::kMissPthPad, std::move(group))) strReport += L"漏金属孔焊盘;\r\n";
    }

    {
        std::vector<ResultBase*> group;
        for (const auto& entry : mapCutShape) {
            for (ZrGeoShape* shape : entry.second) {
                std::vector<ZrLayerref*> layers{entry.first};
                if (ResultBase* r = TransToResultBoxSpirit(shape->GetBoundBox(), layers, kShowLimit))
                    group.push_back(r);
            }
        }
        if (assign(N::kEntityCut, std::move(group))) strReport += L"板边元素被削，拼set注意孔环够不够\r\n";
    }

    if (param.compare) {
        auto records = [&](std::vector<CompareDiffRecord>& diffs) {
            std::vector<ResultBase*> group;
            for (CompareDiffRecord& d : diffs) {
                // The record may point to an inverted or outline-free copy that Clear() releases,
                // so the result is given the step's own layer.
                std::vector<ZrLayerref*> layers{d.pWork, GetOrigLayer(d.pOrig)};
                ResultShowBoundboxSpirits* r = TransToResultBoxSpirits(d.vecBox, layers, 0);
                if (!r) continue;
                // The value is the number of difference points in the cluster: five points give 5.
                r->value = static_cast<double>(d.vecBox.size());
                group.push_back(r);
            }
            return group;
        };
        // Both groups are stored before the test; calling assign() inside the condition would skip
        // the second group whenever the first had entries.
        const bool seg = assign(N::kCompareSeg, records(vecCompareSeg));
        const bool surf = assign(N::kCompareSurf, records(vecCompareSurf));
        if (seg || surf) strReport += L"线路层对比差异较大;\r\n";
    }

    if (param.linewidth && pMinLineWidth) {
        std::vector<ResultBase*> wires;
        for (const auto& aperture : pMinLineWidth->mapApert) {
            // An empty list has to be skipped before front() is read for the layer. The first
            // entity's layer then stands for the whole aperture group.
            if (aperture.second.empty()) continue;
            std::vector<ZrLayerref*> layers{aperture.second.front()->GetOwnerLayer()};
            ResultShowEntities* r = TransToResultShowEntities(layers, aperture.second);
            if (!r) continue;
            r->value = aperture.first ? aperture.first->GetBoundBox().Width() : 0.0;
            wires.push_back(r);
        }
        assign(N::kWidMinWire, std::move(wires));
        if (param.conductorWidth) {
            auto segs = [](const std::vector<DistResult*>& list) {
                std::vector<ResultBase*> group;
                for (DistResult* d : list) {
                    if (!d) continue;
                    std::vector<ZrLayerref*> layers = d->layers;
                    if (ResultBase* r = TransToResultSegSpirit(d->firstPoint, d->secondPoint, layers, kShowLimit))
                        group.push_back(r);
                }
                return group;
            };
            assign(N::kWidConductor, segs(pMinLineWidth->vecConductor));
            assign(N::kDistSameNet, segs(pMinLineWidth->vecSameNet));
        }
    }

    if (param.lineSpace && pMinLineSpace) {
        std::vector<ResultBase*> group;
        for (MinLineSpaceResult* s : pMinLineSpace->vecResult) {
            std::vector<ZrLayerref*> layers{s->pLayer};
            if (ResultBase* r = TransToResultSegSpirit(s->point1, s->point2, layers, kShowLimit)) group.push_back(r);
        }
        assign(N::kDistSegToSeg, std::move(group));
    }

    if (param.holeToCopper && pDrillCopper) {
        // Joins the outer and inner findings into one group, outer first, since the hole distances
        // have one name for both.
        auto both = [](const std::vector<DistResult*>& a, const std::vector<DistResult*>& b) {
            std::vector<ResultBase*> group;
            AppendDistResults(group, a);
            AppendDistResults(group, b);
            return group;
        };
        GcDrillCopperAnalyze* d = pDrillCopper;
        assign(N::kHoleToSegVia, both(d->holeSegViaOut, d->holeSegViaIn));
        assign(N::kHoleToSegPth, both(d->holeSegPthOut, d->holeSegPthIn));
        assign(N::kHoleToSegNPth, both(d->holeSegNpthOut, d->holeSegNpthIn));
        assign(N::kHoleToSurfVia, both(d->holeSurfViaOut, d->holeSurfViaIn));
        assign(N::kHoleToSurfPth, both(d->holeSurfPthOut, d->holeSurfPthIn));
        assign(N::kHoleToSurfNPth, both(d->holeSurfNpthOut, d->holeSurfNpthIn));
    }

    if (param.holeRing && pDrillCopper) {
        // Rings keep outer and inner layers under separate names, so a single list makes up a
        // group here.
        auto one = [](const std::vector<DistResult*>& list) {
            std::vector<ResultBase*> group;
            AppendDistResults(group, list);
            return group;
        };
        assign(N::kRingViaOut, one(pDrillCopper->ringViaOut));
        assign(N::kRingPthOut, one(pDrillCopper->ringPthOut));
        assign(N::kRingViaIn, one(pDrillCopper->ringViaIn));
        assign(N::kRingPthIn, one(pDrillCopper->ringPthIn));
    }

    if (param.minPad && pPadWidth) {
        std::vector<ResultBase*> pads;
        for (MinPadResult* p : pPadWidth->vecAllPad) {
            std::vector<ZrLayerref*> layers{p->pSignalLayer, p->pPadLayer};
            ResultShowBoundboxSpirit* r = TransToResultBoxSpirit(p->box, layers, kShowLimit);
            if (!r) continue;
            // The measured width becomes the value, while the box and the two layers give the
            // place.
            r->value = p->dWidth;
            pads.push_back(r);
        }
        assign(N::kMinPad, std::move(pads));
        std::vector<ResultBase*> bga;
        for (const BgaAreaInfo& area : pPadWidth->vecBgaArea) {
            for (std::size_t i = 0; i < area.vecBox.size(); ++i) {
                std::vector<ZrLayerref*> layers{area.pSignalLayer, area.pMaskLayer};
                ResultShowBoundboxSpirit* r = TransToResultBoxSpirit(area.vecBox[i], layers, kShowLimit);
                if (!r) continue;
                // The symbol list may be shorter than the box list. A box without a symbol still
                // gives a result, with the value 0.
                ZrSymbol* symbol = i < area.vecSymbol.size() ? area.vecSymbol[i] : nullptr;
                r->value = symbol ? symbol->GetBoundBox().Width() : 0.0;
                bga.push_back(r);
            }
        }
        assign(N::kMinBGA, std::move(bga));
    }

    // The outline is tested too because it is listed as the second layer of the results.
    if (param.routToCopper && pOutline && pCopperEdge) {
        std::vector<ResultBase*> group;
        for (CopperToBoardResult* c : pCopperEdge->vecResult) {
            std::vector<ZrLayerref*> layers{c->pLayer, pOutline};
            if (ResultBase* r = TransToResultSegSpirit(c->ptCopper, c->ptEdge, layers, kShowLimit))
                group.push_back(r);
        }
        assign(N::kCopperToEdge, std::move(group));
    }

    // The check passes when there is neither report text nor a filled group. Some groups, such as
    // line width and hole distance, add no text, so a single entry there fails the check through
    // the loop alone.
    bPass = true;
    if (!strReport.empty()) {
        bPass = false;
    } else {
        for (const auto& group : mapShowResult)
            if (!group.second.empty()) bPass = false;
    }
}
