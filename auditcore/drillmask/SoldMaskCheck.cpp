/*
 * Runs the solder-mask checks of a step and turns their findings into displayable results.
 * StartCheck clears the previous run, sorts out the layers, flags the via, block and included
 * shapes of both mask layers, and then runs the passes that param switches on. The flags come
 * first because the hole, bridge and coverage passes read them. The passes leave their findings in
 * member lists and maps, from which GetShowResult finally builds the named result lists, the
 * message and the verdict. Reset frees what the object owns and also serves the destructor.
 */
#include "auditcore/drillmask/SoldMaskCheck.h"

#include <charconv>

#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrEntityVisitor.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "platform/CodePage936.h"

namespace {

constexpr double kOpeningTolerance = 0.254;
constexpr double kResultLimit = 0.0508;

// These names are the keys of the result map. The two bridge kinds share their Chinese part with
// their same-net variants, so the English part is what keeps the keys apart.
const wchar_t* const kMissSMDPad = L"MissSMDPad（漏开窗）";
const wchar_t* const kMissDrlPad = L"MissDrlPad（漏孔开窗）";
const wchar_t* const kAddViaPad = L"AddViaPad（过孔多开窗）";
const wchar_t* const kMissProfile = L"MissProfile（漏外形）";
const wchar_t* const kMaskRing = L"MaskRing（阻焊环）";
const wchar_t* const kCoverage = L"Coverage（盖线）";
const wchar_t* const kNoBridge = L"NoBridge（漏桥）";
const wchar_t* const kNoBridgeSameNet = L"NoBridgeSameNet（漏桥）";
const wchar_t* const kBridgeSpace = L"BridgeSpace（桥）";
const wchar_t* const kBridgeSpaceSameNet = L"BridgeSpaceSameNet（桥）";

std::vector<ZrGeoShape*> LayerShapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

// A null layer counts as empty; a list whose head points to itself holds nothing.
bool HoldsEntities(ZrLayerref* layer) {
    list_head* head = layer ? layer->GetEntityHead() : nullptr;
    return head && head->next != head;
}

// The text with the size in three decimals, whatever the process locale.
std::string SizeText(const char* before, double size, const char* after) {
    // A size of 0.3 becomes 0.300. The text later serves as a map key, so sizes that round to the
    // same three decimals fall into one group.
    char digits[64];
    auto r = std::to_chars(digits, digits + sizeof digits, size, std::chars_format::fixed, 3);
    return std::string(before) + std::string(digits, r.ptr) + after;
}

// Pads of a round symbol on the drill layer under a mask opening: the via
// flag holds while exactly one via lies inside the opening's box; a hole
// whose box encloses the opening marks it a block pad.
class ViaVisitor : public ZrEntityVisitor {
public:
    explicit ViaVisitor(BoundBox box) : m_box(box) {}
    void Access(void* item) override {
        ZrEntity* e = static_cast<ZrEntity*>(item);
        // Negative entities are passed over, as they do not stand for a hole.
        if (!e->IsPositive() || !MarkSearched(e)) return;
        if (e->GetEntityType() != ENTITY_FLASH || !e->GetSymbol() ||
            e->GetSymbol()->GetSymbolType() != SYMBOL_CIRCLE)
            return;
        const BoundBox E = e->GetBoundBox();
        if (m_box.Contain(E) && e->GetDrillAttribute() == 2) {
            via = true;
            // The first via sets the flag, the second takes it back and ends the search, since an
            // opening over several vias is not the pad of one.
            if (++m_count > 1) {
                via = false;
                m_stop = true;
            }
        } else if (E.Contain(m_box)) {
            block = true;
        }
    }
    bool IsInterrupt() override { return m_stop; }
    bool via = false;
    bool block = false;

private:
    BoundBox m_box;
    int m_count = 0;
    bool m_stop = false;
};

// The first mask shape that opens a hole (rings it) or dots it (lies in it).
class DrillContainVisitor : public ZrGeoShapeVisitor {
public:
    DrillContainVisitor(ZrLayerref* mask, ZrLayerref* drill, ZrGeoShape* probe)
        : m_mask(mask), m_drill(drill), m_probe(probe) {}
    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (match || !MarkSearched(s)) return;
        ZrGeo* geo = s->GetGeoRef();
        // An included shape is skipped because the shape around it already decides whether the
        // hole is open.
        if (!geo || geo->GetGeoType() == GEO_VERTEX || s->IsBeInclude()) return;
        const BoundBox S = s->GetBoundBox();
        const BoundBox P = m_probe->GetBoundBox();
        const bool a = S.Contain(P);
        const bool b = P.Contain(S);
        if (geo->GetGeoType() == GEO_SURFACE) {
            AcGePoint2d any;
            // The box of a surface can enclose a hole that lies outside its contour, so a point of
            // the hole has to be in the surface as well.
            if (a && m_probe->GetGeoRef()->GetAnyPoint(any) && static_cast<ZrGeoSurface*>(geo)->IsPointIn(any))
                Record(s, true);
            else if (!a && b)
                Record(s, false);
        } else if (a) {
            // The boxes are a quick first test and the ring calculation decides. The outer shape
            // goes first together with its layer, hence the swapped arguments when the mask shape
            // lies in the hole.
            if (CheckRingBetweenShapes(m_mask, m_drill, s, m_probe)) Record(s, true);
        } else if (b && CheckRingBetweenShapes(m_drill, m_mask, m_probe, s)) {
            Record(s, false);
        }
    }
    bool IsInterrupt() override { return match != nullptr; }

    // Null means that the hole met neither an opening nor a dot; the other two fields tell
    // something just when this one is set.
    ZrGeoShape* match = nullptr;
    bool opening = false;
    bool sameKind = false;

private:
    void Record(ZrGeoShape* s, bool isOpening) {
        match = s;
        opening = isOpening;
        ZrEntity* pe = m_probe->GetSourceEntity();
        ZrEntity* se = s->GetSourceEntity();
        // Compares the kinds of entity and symbol, not the sizes: a round hole in a larger round
        // opening is of the same kind. Without a symbol on either side the answer is false.
        sameKind = pe && se && pe->GetEntityType() == se->GetEntityType() && pe->GetSymbol() && se->GetSymbol() &&
                   pe->GetSymbol()->GetSymbolType() == se->GetSymbol()->GetSymbolType();
    }
    ZrLayerref* m_mask;
    ZrLayerref* m_drill;
    ZrGeoShape* m_probe;
};

void AddToMap(std::map<std::string, std::vector<ZrEntity*>>& map, const std::string& text, ZrEntity* e) {
    map[text].push_back(e);
}

}  // namespace

// Says whether the ring calculation accepts a as lying around b: the codes 0 and -2 count as yes,
// others as no. The measured ring itself is discarded, and each layer has to match its shape.
bool CheckRingBetweenShapes(ZrLayerref* layerA, ZrLayerref* layerB, ZrGeoShape* a, ZrGeoShape* b) {
    CalculatRingTool tool;
    tool.firstLayer = layerA;
    tool.secondLayer = layerB;
    tool.searchLimit = 0.0;
    RingInfo info;
    const int code = tool.CalculateRing(a, b, info);
    return code == 0 || code == -2;
}

SoldMaskCheck::~SoldMaskCheck() { Reset(); }

// The map owns its results, which are given back through Release and not deleted. The lists are
// emptied right after, so no released pointer stays behind.
void SoldMaskCheck::ClearResultMap() {
    for (auto& entry : results)
        for (ResultBase* r : entry.second) r->Release();
    results.clear();
}

// The missing-pad records are owned and deleted here; the hole, via and outline containers hold
// pointers to entities that are just dropped. The step, the parameters and the choice of layer
// analysis stay, as they are the input of the next run.
void SoldMaskCheck::Reset() {
    ClearResultMap();
    for (MaskPadMissResult* r : missPads) delete r;
    missPads.clear();
    topHoleMap.clear();
    botHoleMap.clear();
    topViaMap.clear();
    botViaMap.clear();
    topMissOutline.clear();
    botMissOutline.clear();
    maskRings.clear();
    ClearSolderMaskBridgeAndCoverageResult();
    message.clear();
    passed = 1;
    singleSignal = false;
    botMaskFullOpen = false;
    m_drill = nullptr;
}

// The passes append to these lists, so they have to be empty before the first side is measured.
void SoldMaskCheck::ClearSolderMaskBridgeAndCoverageResult() {
    noBridge.clear();
    noBridgeSameNet.clear();
    bridgeSpace.clear();
    bridgeSpaceSameNet.clear();
    coverage.clear();
}

void SoldMaskCheck::Classify(LayerAnalyze& layers) {
    layers.pStep = step;
    if (gcLayerAnalyze)
        layers.StartAnalyzeGc();
    else
        layers.StartAnalyze();
}

// Counts signal layers wherever they lie: a top layer alone gives 1 and true, a top and a bottom
// layer give 2 and false.
bool SoldMaskCheck::IsSoleWireLrf(const LayerAnalyze& layers) const {
    const size_t n = (layers.pBotSignal ? 1 : 0) + (layers.pTopSignal ? 1 : 0) + layers.vecInnerSignal.size();
    return n == 1;
}

void SoldMaskCheck::StartCheck() {
    Reset();
    // Without a step the run ends on the freshly reset state: passed is 1 and there are no
    // results.
    if (!step) return;
    LayerAnalyze layers;
    Classify(layers);
    ZrLayerref* drill = layers.pMainDrill;
    // Kept for GetShowResult, which names the drill layer in its results.
    m_drill = drill;
    singleSignal = IsSoleWireLrf(layers);

    // Both flag passes must precede the checks. CheckDirllLayer skips included mask shapes, and
    // the bridge and coverage passes choose their openings by these flags.
    AnalyzeSolderMaskVia(drill, layers.pTopMask);
    AnalyzeSolderMaskVia(drill, layers.pBotMask);
    AnalyzeSolderMaskBeInclude(layers.pTopMask);
    AnalyzeSolderMaskBeInclude(layers.pBotMask);

    botMaskFullOpen = false;
    if (singleSignal && layers.pBotMask) botMaskFullOpen = CheckSoldMaskOpeningOnGBS(layers.pBotMask);

    if (param.missMaskCheck) {
        if (layers.pTopMask) {
            // Either spelling of the paste layer is accepted; if the step has both, both are
            // checked.
            for (const wchar_t* name : {L"gtp", L"gpt"})
                if (ZrLayerref* paste = step->GetLayerrefByName(name)) CheckPasteLayer(layers.pTopMask, paste);
            if (drill) CheckDirllLayer(param.viasCovered, layers.pTopMask, drill, topViaMap, topHoleMap);
        }
        if (layers.pBotMask) {
            for (const wchar_t* name : {L"gbp", L"gpb"})
                if (ZrLayerref* paste = step->GetLayerrefByName(name)) CheckPasteLayer(layers.pBotMask, paste);
            // On a board with a single signal layer and a fully open bottom mask there is no need
            // to look for an opening at each hole.
            if (drill && !(singleSignal && botMaskFullOpen))
                CheckDirllLayer(param.viasCovered, layers.pBotMask, drill, botViaMap, botHoleMap);
        }
    }

    if (param.missRoutCheck && layers.pOutline) {
        for (auto side : {std::make_pair(layers.pTopMask, &topMissOutline),
                          std::make_pair(layers.pBotMask, &botMissOutline)}) {
            ZrLayerref* mask = side.first;
            // Just mask layers with attribute 0 are compared with the outline.
            if (mask && mask->GetLayer() && mask->GetLayer()->GetLayerAttr() == 0)
                CheckOutline(mask, layers.pOutline, *side.second);
        }
    }

    if (param.maskRingCheck) {
        ringSearch.lowLimit = param.ringLowLimit;
        ringSearch.suitLimit = param.ringSuitLimit;
        ringSearch.SearchSolderMaskRingByTopLrf(step, maskRings);
        ringSearch.SearchSolderMaskRingByBottomLrf(step, maskRings);
    }

    // The bridge pass measures bridges and coverage together; the lighter
    // coverage pass runs when only coverage is asked for.
    if (param.bridgeCheck || param.coverageCheck) {
        ClearSolderMaskBridgeAndCoverageResult();
        // Both passes depend on a drill layer being there; without one the lists stay empty.
        if (drill) {
            const bool both = param.bridgeCheck;
            for (auto side : {std::make_pair(layers.pTopMask, layers.pTopSignal),
                              std::make_pair(layers.pBotMask, layers.pBotSignal)}) {
                if (!side.first || !side.second) continue;
                if (both)
                    AnalyzeSolderMaskBridgeAndCoverage(drill, side.first, side.second, layers.pOutline);
                else
                    AnalyzeSolderMaskCoverage(drill, side.first, side.second, layers.pOutline);
            }
        }
        // A coverage check that is switched off reports nothing.
        if (!param.coverageCheck) coverage.clear();
    }
    // Comes last, since it reads what the passes left behind.
    GetShowResult();
}

// Serves mask and signal layers alike. The flags of each shape are cleared before it is examined,
// so shapes that are no round pads end up unflagged. Without a drill layer the flags stay as they
// were.
void SoldMaskCheck::AnalyzeSolderMaskVia(ZrLayerref* drill, ZrLayerref* mask) {
    if (!drill || !mask) return;
    drill->NetExtract(kNetGap);
    mask->NetExtract(kNetGap);
    for (ZrGeoShape* s : LayerShapes(mask)) {
        s->SetViaPad(false);
        s->SetViaBlockPad(false);
        ZrEntity* e = s->GetSourceEntity();
        if (!e || e->GetEntityType() != ENTITY_FLASH || !e->GetSymbol()) continue;
        // A pad counts as round by its symbol or by its actual geometry, so a circle drawn through
        // another kind of symbol is examined too.
        const bool round = e->GetSymbol()->GetSymbolType() == SYMBOL_CIRCLE ||
                           (s->GetGeoRef() && s->GetGeoRef()->GetGeoType() == GEO_CIRCLE);
        if (!round) continue;
        ViaVisitor visitor(s->GetBoundBox());
        drill->EntitySearchDiy(s->GetBoundBox(), visitor);
        s->SetViaPad(visitor.via);
        s->SetViaBlockPad(visitor.block);
    }
}

bool SoldMaskCheck::IsFullIncludeGeoShp(ZrLayerref* layer1, ZrLayerref* layer2, ZrGeoShape* outer,
                                        ZrGeoShape* inner) {
    return CheckRingBetweenShapes(layer1, layer2, outer, inner);
}

// Flags the shapes that lie within another shape of their net, so that later passes see just the
// outer one. This needs the sort to bring the larger shapes first: with nested areas of 9, 4 and
// 1, the 9 is kept and the other two are flagged against it.
void SoldMaskCheck::AnalyzeSolderMaskBeInclude(ZrLayerref* mask) {
    if (!mask) return;
    mask->NetExtract(kNetGap);
    // Clears the whole layer, so shapes that belong to no net lose an old flag as well.
    for (ZrGeoShape* s : LayerShapes(mask)) s->SetBeInclude(false);
    for (const auto& net : mask->GetNets()) {
        std::vector<ZrGeoShape*> shapes = net.second;
        SortGeoShapesByArea(shapes);
        std::vector<ZrGeoShape*> kept;
        for (ZrGeoShape* s : shapes) {
            s->SetBeInclude(false);
            bool included = false;
            for (ZrGeoShape* k : kept) {
                if (IsFullIncludeGeoShp(mask, mask, k, s)) {
                    included = true;
                    break;
                }
            }
            if (included)
                s->SetBeInclude(true);
            else
                kept.push_back(s);
        }
    }
}

// One entity has to cover more than 90 percent of the profile by its box; several smaller ones are
// not added up. With a profile of 100, a box of 95 gives 0.05 and true, a box of 90 gives false. A
// step without a valid profile gives false and avoids a division by zero.
bool SoldMaskCheck::CheckSoldMaskOpeningOnGBS(ZrLayerref* botMask) {
    const double profileArea = step->GetProfBox().IsValid() ? step->GetProfBox().Area() : 0.0;
    if (!(profileArea > 0)) return false;
    for (ZrEntity* e : botMask->GetAllEntity())
        if (e->GetBoundBox().Area() / profileArea - 0.9 > 1e-8) return true;
    return false;
}

void SoldMaskCheck::CheckPasteLayer(ZrLayerref* mask, ZrLayerref* paste) {
    if (!HoldsEntities(mask) || !HoldsEntities(paste) || !step) return;
    mask->NetExtract(kNetGap);
    paste->NetExtract(kNetGap);
    const BoundBox profile = step->GetProfBox();
    for (ZrGeoShape* s : LayerShapes(paste)) {
        // Paste outside the board profile needs no opening.
        if (!s->GetBoundBox().IsOverLap(profile)) continue;
        // The record belongs to this object from here on and is deleted by Reset.
        if (!HasMaskOpening(mask, paste, s, kOpeningTolerance)) missPads.push_back(new MaskPadMissResult{paste, mask, s});
    }
}

void SoldMaskCheck::CheckDirllLayer(bool viasCovered, ZrLayerref* mask, ZrLayerref* drill,
                                    std::map<std::string, std::vector<ZrEntity*>>& viaMap,
                                    std::map<std::string, std::vector<ZrEntity*>>& holeMap) {
    if (!mask || !drill) return;
    mask->NetExtract(kNetGap);
    drill->NetExtract(kNetGap);
    bool coveredMadeOpen = false;
    bool openMadeCovered = false;
    const double limit = param.blockPointLimit;
    for (ZrEntity* hole : drill->GetAllEntity()) {
        if (hole->GetDerivedShapes().empty()) continue;
        // The first derived shape stands for the hole in the geometric tests, while the width of
        // the entity's box serves as its diameter.
        ZrGeoShape* probe = hole->GetDerivedShapes()[0];
        const int A = hole->GetDrillAttribute();
        const double D = hole->GetBoundBox().Width();
        DrillContainVisitor visitor(mask, drill, probe);
        mask->GeoSearchDiy(hole->GetBoundBox(), visitor);
        const bool matched = visitor.match != nullptr;
        if (viasCovered) {
            // With a limit of 0.5, a via of 0.3 in a round opening is reported as opened although
            // vias are to be covered, and a via of 0.6 without any mask shape as lacking its dot.
            // Holes with an attribute above 2 join the vias below the limit; from the limit on
            // they go to the plain-hole branch.
            if (A == 2 || (A > 2 && D < limit)) {
                if (D < limit && matched && visitor.opening && visitor.sameKind) {
                    // The opening is filed here and not the hole, as it is the opening that is too
                    // much; the text still gives the size of the hole.
                    AddToMap(viaMap, SizeText("过孔", D, "，盖油做成开窗"), visitor.match->GetSourceEntity());
                    coveredMadeOpen = true;
                } else if (D >= limit && !matched) {
                    AddToMap(holeMap, SizeText("大过孔", D, "，未加挡油点"), hole);
                }
            } else if (D - limit > 1e-8 && !matched) {
                AddToMap(holeMap, SizeText("孔", D, "，钻孔漏开窗"), hole);
            }
        } else if (!matched) {
            if (A == 2) {
                AddToMap(holeMap, SizeText("过孔", D, "，开窗做成盖油"), hole);
                openMadeCovered = true;
            } else {
                AddToMap(holeMap, SizeText("钻孔", D, "，漏开窗"), hole);
            }
        }
    }
    // The sentences are appended, so a fault on both sides appears once for the top and once for
    // the bottom mask.
    const std::wstring prefix = param.notSampleGerber ? L"" : L"样板，且客户原稿为gerber，";
    if (coveredMadeOpen) message += prefix + L"盖油做成开窗;\r\n";
    if (openMadeCovered) message += prefix + L"开窗做成盖油;\r\n";
}

void SoldMaskCheck::CheckOutline(ZrLayerref* mask, ZrLayerref* outline, std::vector<ZrEntity*>& missing) {
    outlineCheck.CheckOutLineMiss(outline, mask, missing);
}

// Classifies the layers anew because StartCheck keeps none of them but the drill layer. The
// message is extended and not cleared, so this relies on the Reset at the start of the run.
void SoldMaskCheck::GetShowResult() {
    LayerAnalyze layers;
    Classify(layers);
    ClearResultMap();
    ZrLayerref* drill = m_drill;
    std::vector<ResultBase*> missSmd, missDrl, addVia, missProfile, ring, cover, nb, nbSame, bs, bsSame;

    for (MaskPadMissResult* r : missPads) {
        std::vector<ZrLayerref*> ls{r->maskLayer, r->featureLayer};
        missSmd.push_back(TransToResultBoxSpirit(r->shape->GetBoundBox(), ls, kResultLimit));
    }
    // Makes one result per text, holding the boxes of its entities. The shown value is the width
    // of the first entity: for the hole maps the hole, for the via maps the mask opening.
    auto boxLists = [&](std::map<std::string, std::vector<ZrEntity*>>& map, std::vector<ZrLayerref*> ls,
                        std::vector<ResultBase*>& out) {
        for (auto& entry : map) {
            if (entry.second.empty()) continue;
            std::vector<BoundBox> boxes;
            for (ZrEntity* e : entry.second) boxes.push_back(e->GetBoundBox());
            ResultBase* r = TransToResultBoxSpirits(boxes, ls, kResultLimit);
            // The map keys are UTF-8 while the tip is expected in code page 936.
            r->tip = platform::Utf8ToCp936(entry.first);
            r->value = entry.second[0]->GetBoundBox().Width();
            out.push_back(r);
        }
    };
    // The layer that the filed entities come from is named first: the drill layer for holes, the
    // mask for opened vias.
    boxLists(topHoleMap, {drill, layers.pTopMask}, missDrl);
    boxLists(botHoleMap, {drill, layers.pBotMask}, missDrl);
    boxLists(topViaMap, {layers.pTopMask, drill}, addVia);
    boxLists(botViaMap, {layers.pBotMask, drill}, addVia);
    for (auto side : {std::make_pair(layers.pTopMask, &topMissOutline), std::make_pair(layers.pBotMask, &botMissOutline)}) {
        if (side.second->empty()) continue;
        std::vector<ZrLayerref*> ls{layers.pOutline, side.first};
        // A null result is left out, so the lists hold real objects and ClearResultMap can release
        // them without a test.
        if (ResultBase* r = TransToResultShowEntities(ls, *side.second)) missProfile.push_back(r);
    }
    auto segs = [&](const std::vector<MaskBridgeInfo>& list, std::vector<ResultBase*>& out) {
        for (const MaskBridgeInfo& i : list) {
            std::vector<ZrLayerref*> ls{i.maskLayer, i.signalLayer, drill};
            out.push_back(TransToResultSegSpirit(i.firstPoint, i.secondPoint, ls, kResultLimit));
        }
    };
    segs(bridgeSpace, bs);
    segs(bridgeSpaceSameNet, bsSame);
    segs(noBridge, nb);
    segs(noBridgeSameNet, nbSame);
    for (const SolderMaskToWireResult& c : coverage) {
        std::vector<ZrLayerref*> ls{c.maskLayer, c.signalLayer, drill};
        cover.push_back(TransToResultSegSpirit(c.maskPoint, c.signalPoint, ls, kResultLimit));
    }
    for (const RingInfo& r : maskRings) {
        std::vector<ZrLayerref*> ls{r.outerLayer, r.innerLayer};
        ring.push_back(TransToResultSegSpirit(r.fst, r.snd, ls, kResultLimit));
    }
    // The ten keys are entered even when their lists are empty, so a reader finds each kind. From
    // here on the map owns the results.
    results[kMissSMDPad] = missSmd;
    results[kMissDrlPad] = missDrl;
    results[kAddViaPad] = addVia;
    results[kMissProfile] = missProfile;
    results[kMaskRing] = ring;
    results[kCoverage] = cover;
    results[kNoBridge] = nb;
    results[kNoBridgeSameNet] = nbSame;
    results[kBridgeSpace] = bs;
    results[kBridgeSpaceSameNet] = bsSame;

    if (!missSmd.empty() || !missDrl.empty()) message += L"漏开窗;\r\n";
    if (!missProfile.empty()) message += L"漏外形;\r\n";
    if (!nb.empty() || !nbSame.empty()) message += L"漏阻焊桥;\r\n";
    // Applies to boards with one signal layer, whatever checks are switched on, and tells a bottom
    // mask that is not fully open from one that is absent.
    if (singleSignal && !botMaskFullOpen)
        message += layers.pBotMask ? L"单层板GBS层没有开通窗;\r\n" : L"单层板漏GBS层;\r\n";
    // Findings without a sentence of their own, such as coverage or mask rings, still fail the
    // check through their result lists. passed was set to 1 by Reset and is lowered here.
    bool any = !message.empty();
    for (const auto& entry : results) any = any || !entry.second.empty();
    if (any) passed = 0;
}
