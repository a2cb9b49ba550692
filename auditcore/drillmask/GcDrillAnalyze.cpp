/*
 * Runs the drill passes in a fixed order over one step and publishes what they collect.
 * StartAnalyze calls the passes that the parameter flags enable; they fill shared member tables,
 * entity lists and running minimum and maximum sizes. GetShowResult comes last and turns that
 * state into result records, message lines and the passed flag. Order matters: the aspect ratio
 * needs the smallest hole found by the general pass, and passes that walk nets need the nets
 * extracted first. Distance records and published records are held by raw pointer and freed by
 * ResetData and ReleaseResults.
 */
#include "auditcore/drillmask/GcDrillAnalyze.h"

#include <algorithm>
#include <cmath>

#include "auditcore/drillmask/DrillAnalyze.h"
#include "auditcore/drillmask/DrillLoseCheck.h"
#include "auditcore/drillmask/GcDrillCopperAnalyze.h"
#include "auditcore/drillmask/HoleAttributeClassifier.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "platform/CodePage936.h"

namespace {

constexpr double kTol = 1e-8;

std::vector<ZrGeoShape*> Shapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

// The width of the entity's symbol, or of the entity without one.
double ToolSize(ZrEntity* e) {
    // The box of a slot also spans its length, so its width has to come from the symbol.
    ZrSymbol* symbol = e->GetSymbol();
    return symbol ? symbol->GetBoundBox().Width() : e->GetBoundBox().Width();
}

// Text of the program (UTF-8) as stored in findings and tips.
std::string Gbk(const std::string& utf8) { return platform::Utf8ToCp936(utf8); }

// Keeps the order of first sight and ignores null, so callers can pass a shape's source entity
// unchecked.
void AddOnce(std::vector<ZrEntity*>& list, ZrEntity* e) {
    if (e && std::find(list.begin(), list.end(), e) == list.end()) list.push_back(e);
}

// a >= b within the shared tolerance.
bool AtLeast(double a, double b) { return b - a < kTol; }

// The record is allocated here and belongs to the list it is pushed on; ResetData deletes it.
DistResult* NearRecord(double d, ZrLayerref* drill, AcGePoint2d a, AcGePoint2d b) {
    DistResult* r = new DistResult;
    r->distance = d;
    r->layers = {drill};
    r->firstPoint = a;
    r->secondPoint = b;
    return r;
}

}  // namespace

// Adding 0.5 guards against a product such as 802.9999: a size of 0.803 gives 803 and so 3. The
// split passes read this digit as a mark on the tool: 1 is expected on slots, 3 on guide holes,
// and 4 exempts a hole from the distance checks.
int GcDrillAnalyze::GetThirdNumber(double size) { return static_cast<int>(size * 1000 + 0.5) % 10; }

int GcDrillAnalyze::GetSlotPointCount(double cusp, double length, double width) {
    // The value turns zero or negative once the width is no more than half the cusp height, and
    // its root could not serve as a pitch.
    const double arg = 8 * cusp * width - 4 * cusp * cusp;
    // Too narrow a slot for the pitch formula is one hit.
    if (!(arg > 0)) return 1;
    const double v = (length - width) / std::sqrt(arg);
    // For cusp 0.00635, length 3 and width 1 the pitch is about 0.225, so v is about 8.89 and n is
    // 8. The first hit adds one and the remainder above 0.1 adds another, giving 10. A remainder
    // of 0.1 or less is dropped, so v = 8.05 would give 9.
    const double n = std::trunc(v);
    return static_cast<int>(n) + 1 + (v - n > 0.1 ? 1 : 0);
}

GcDrillAnalyze::~GcDrillAnalyze() {
    ResetData();
    ReleaseResults();
    delete drillCopper;
}

// Clearing the map after the releases keeps a second call, such as the destructor's after
// GetShowResult, from releasing a record twice.
void GcDrillAnalyze::ReleaseResults() {
    for (auto& entry : results)
        for (ResultBase* r : entry.second) r->Release();
    results.clear();
}

void GcDrillAnalyze::ResetData() {
    // 100 and 0 are the start values of the running minimum and maximum, the same as the member
    // defaults.
    minHoleSize = 100;
    holeCount = 0;
    maxHoleSize = 0;
    drlHoleTable.clear();
    drlSlotTable.clear();
    drl2HoleTable.clear();
    drl2SlotTable.clear();
    guideHoles.clear();
    linkHoles.clear();
    repeatHoles.clear();
    // The vectors hold raw pointers, so the records must be deleted before the lists are cleared.
    for (DistResult* r : nearHoles) delete r;
    nearHoles.clear();
    for (DistResult* r : ringResults) delete r;
    ringResults.clear();
}

void GcDrillAnalyze::StartAnalyze() {
    if (!step || !drillLayer) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyzeGc();
    // Counts the copper layers: top, bottom and two inner layers give 4.
    const std::size_t signals =
        (layers.pTopSignal ? 1 : 0) + (layers.pBotSignal ? 1 : 0) + layers.vecInnerSignal.size();
    if (signals <= 1) {
        // A single-sided board has no plated holes: the holes are made
        // non-plated on the model and stay so, and attributes are not judged.
        SetNpthAttribute();
        // GetShowResult reads this flag again, so clearing it also keeps the attribute lists out
        // of the results.
        attriCheck = false;
    }
    if (attriCheck) HoleAttributeCheck(drillLayer);
    if (compensate) {
        ZrLayerref* customer = step->GetLayerrefByName(L"drl+1");
        ZrLayerref* outline = step->GetLayerrefByName(L"gko");
        // Without both the customer's drill layer and the outline the compensation pass is left
        // out and adds no finding.
        if (customer && outline) {
            drillLayer->NetExtract(kNetGap);
            customer->NetExtract(kNetGap);
            outline->NetExtract(kNetGap);
            CompensateCheck(drillLayer, customer, outline);
        }
    }
    if (general) {
        // Both layers feed the same running minimum, so the ratio below uses the smallest round
        // hole of either. A 1.6 board with a 0.2 hole gives 8. Without round holes the minimum is
        // still 100, and the ratio comes out far below any usual limit.
        GeneralAnalyzeEx(drillLayer, drlHoleTable, drlSlotTable);
        if (ZrLayerref* drl2 = step->GetLayerrefByName(L"drl2")) GeneralAnalyzeEx(drl2, drl2HoleTable, drl2SlotTable);
        aspect = boardThickness / minHoleSize;
    }
    if (splitTool) {
        AnalyzeLinkRepeatHole(drillLayer);
        AnalyzeHoleHoleDist(drillLayer);
        // The sort is stable, so records that compare equal stay in the order they were found.
        std::stable_sort(nearHoles.begin(), nearHoles.end(), CompareDistanceRst);
    }
    if (ringCheck) {
        AnalyzeRing();
        std::stable_sort(ringResults.begin(), ringResults.end(), CompareDistanceRst);
    }
    if (missHole) MissHoleCheck();
    GetShowResult();
}

void GcDrillAnalyze::SetNpthAttribute() {
    if (!drillLayer) return;
    // This writes to the entities of the layer itself, so later passes and later users of the
    // model see attribute 1.
    for (ZrEntity* e : drillLayer->GetAllEntity()) e->SetDrillAttribute(1);
}

// ------------------------------------------------------------------ attributes

void GcDrillAnalyze::HoleAttributeCheck(ZrLayerref* drill) {
    // Compares the attribute stored on each hole with the classifier's view of the copper and mask
    // around it. Attribute 0 stands for a plug-in hole, 1 for a non-plated hole and 2 for a via; a
    // hole is filed only where the two views disagree.
    if (!drill || !step) return;
    HoleAttributeClassifier classifier;
    classifier.step = step;
    classifier.maskTest = true;
    classifier.Classify();
    auto in = [](const std::vector<ZrEntity*>& list, ZrEntity* e) {
        return std::find(list.begin(), list.end(), e) != list.end();
    };
    for (ZrEntity* e : drill->GetAllEntity()) {
        const int attr = e->GetDrillAttribute();
        const std::string size = "孔径" + DoubleToString(ToolSize(e), 3);
        auto file = [&](std::map<std::string, std::vector<ZrEntity*>>& map, const char* text) {
            // Size and text together form the key, so all holes of size 0.800 with the same
            // mismatch share one finding.
            map[Gbk(size + text)].push_back(e);
        };
        if (attr == 0 && in(classifier.noCopperHoles, e)) file(attriPth, ",非金属孔识别为插件孔");
        // The two tests for attribute 1 are independent, so a hole in both classifier lists would
        // be filed under both texts.
        if (attr == 1 && in(classifier.coveredHoles, e)) file(attriNpth, ",过孔识别为非金属孔");
        if (attr == 1 && in(classifier.exposedHoles, e)) file(attriNpth, ",金属孔识别为非金属孔");
        if (attr == 2 && in(classifier.noCopperHoles, e)) file(attriVia, ",非金属孔识别为过孔");
    }
}

// ------------------------------------------------------------------ compensation

void GcDrillAnalyze::CompensateCheck(ZrLayerref* drill, ZrLayerref* customer, ZrLayerref* outline) {
    if (!drill || !customer || !outline) return;
    for (const auto& net : drill->GetNets()) {
        const std::vector<ZrGeoShape*>& shapes = net.second;
        // A hole alone in its net is checked whether round or slotted, unless the outline runs
        // close by. In a net of several shapes only the slots are checked, and there the outline
        // is not consulted.
        if (shapes.size() == 1) {
            ZrEntity* e = shapes[0]->GetSourceEntity();
            if (!e) continue;
            BoundBox box = e->GetBoundBox();
            box.Extend(0.254);
            std::vector<ZrGeoShape*> near;
            // The search radius is half the shorter side of the grown box, so for a straight slot
            // it follows the width and not the length.
            outline->PointSearchGeoShape(box.Center(), std::min(box.Width(), box.Height()) / 2, near);
            if (near.empty()) HoleCompensateCheck(e, customer);
        } else {
            for (ZrGeoShape* s : shapes) {
                ZrEntity* e = s->GetSourceEntity();
                if (e && e->GetEntityType() == ENTITY_SEG) HoleCompensateCheck(e, customer);
            }
        }
    }
}

void GcDrillAnalyze::HoleCompensateCheck(ZrEntity* hole, ZrLayerref* customer) {
    const int attr = hole->GetDrillAttribute();
    // Vias and attribute 4 are not judged; the last branch below also drops every value other than
    // 0 and 1.
    if (attr == 2 || attr == 4) return;
    const double production = ToolSize(hole);
    const BoundBox box = hole->GetBoundBox();
    std::vector<ZrEntity*> found;
    customer->PointSearchEntity(box.Center(), 0.01, found);
    ZrEntity* match = nullptr;
    double matchArea = 0;
    for (ZrEntity* c : found) {
        // A candidate must agree in entity type and in symbol type, so a round hole is not
        // measured against a slot lying over the same point.
        if (c->GetEntityType() != hole->GetEntityType()) continue;
        ZrSymbol* a = c->GetSymbol();
        ZrSymbol* b = hole->GetSymbol();
        if (!a || !b || a->GetSymbolType() != b->GetSymbolType()) continue;
        const BoundBox cb = c->GetBoundBox();
        // The point search can meet a slot anywhere along its length, so slots must also have
        // their centres within 0.1 of each other.
        if (hole->GetEntityType() == ENTITY_SEG && cb.Center().distanceTo(box.Center()) > 0.1) continue;
        // Among several candidates the largest box wins; on equal areas the first one found stays.
        if (!match || cb.Area() > matchArea) {
            match = c;
            matchArea = cb.Area();
        }
    }
    if (!match) return;
    const double original = ToolSize(match);
    // The difference may stray from the expected value by half of it plus 0.01. With 0.15 expected
    // the allowance is 0.085, so 0.065 to 0.235 passes: a 0.80 original drilled at 0.95 is
    // accepted, one drilled at 1.10 is reported.
    const double actual = production - original;
    // Tools less than 0.05 above the configured minimum are not judged; with a minimum hole of 0.2
    // that means sizes below 0.25.
    if (hole->GetEntityType() == ENTITY_SEG && production < minSlot + 0.05) return;
    if (hole->GetEntityType() == ENTITY_FLASH && production < minHole + 0.05) return;
    const char* text;
    double expected;
    if (attr == 0) {
        text = "插件孔原稿";
        expected = pth;
    } else if (attr == 1) {
        text = "非金属孔原稿";
        expected = npth;
    } else {
        return;
    }
    // The bounds themselves are accepted, whichever way the difference rounds.
    if (std::fabs(actual - expected) - (expected * 0.5 + 0.01) < kTol) return;
    // The text holds the original size and both compensations, so holes that agree in all of these
    // and in kind share one entry.
    const std::string finding = text + DoubleToString(original, 3) + "，应补偿" + DoubleToString(expected, 2) +
                                "，实际补偿" + DoubleToString(actual, 2);
    compensateErrors[Gbk(finding)].push_back(hole);
}

// ------------------------------------------------------------------ statistics

void GcDrillAnalyze::GeneralAnalyzeEx(ZrLayerref* layer, std::map<std::string, int>& holeTable,
                                      std::map<std::string, int>& slotTable) {
    // Adds to the members and to the two tables passed in, so a second call for another layer
    // extends the totals but keeps its tool counts apart.
    if (!layer) return;
    for (ZrEntity* e : layer->GetAllEntity()) {
        if (e->GetEntityType() == ENTITY_FLASH) {
            ++holeCount;
            const double size = e->GetBoundBox().Width();
            minHoleSize = std::min(minHoleSize, size);
            maxHoleSize = std::max(maxHoleSize, size);
            holeTable[DoubleToString(size, 3)] += 1;
            const int attr = e->GetDrillAttribute();
            // Attributes 0 and 2 are measured against the plated limit and 1 against the
            // non-plated one. A hole with another attribute is counted in the table but is not
            // listed for routing.
            if (attr == 0 || attr == 2) {
                maxPthSize = std::max(maxPthSize, size);
                if (AtLeast(size, maxPth)) routHoles.push_back(e);
            } else if (attr == 1) {
                maxNpthSize = std::max(maxNpthSize, size);
                if (AtLeast(size, maxNpth)) routHoles.push_back(e);
            }
        } else if (e->GetEntityType() == ENTITY_SEG) {
            ++slotCount;
            ZrSeg* seg = static_cast<ZrSeg*>(e);
            const double w = ToolSize(e);
            minSlotWidth = std::min(minSlotWidth, w);
            // The end points are the centres of the rounded ends, so half a width is added at each
            // end: 2.0 between them and a width of 1.0 make 3.0.
            const double length = seg->GetStartPoint().distanceTo(seg->GetEndPoint()) + w;
            maxSlotLength = std::max(maxSlotLength, length);
            // The slot table sums drill hits and not slots; a 3.0 by 1.0 slot adds 10.
            slotTable[DoubleToString(w, 3)] += GetSlotPointCount(0.00635, length, w);
            // A width of 1.000 has the digit 0 and is listed; 1.001 has the digit 1 and is not.
            if (GetThirdNumber(w) != 1) splitSlots.push_back(e);
            // The wider the slot, the shorter the length that sends it to routing. A 7.5 by 2 slot
            // meets the second pair, while 7.5 by 1.5 meets none.
            if ((AtLeast(length, 8) && AtLeast(w, 1)) || (AtLeast(length, 7) && AtLeast(w, 2)) ||
                (AtLeast(length, 6) && AtLeast(w, 5.8)))
                routSlots.push_back(e);
        }
    }
}

// ------------------------------------------------------------------ split tools

void GcDrillAnalyze::AnalyzeLinkRepeatHole(ZrLayerref* drill) {
    // Works net by net and sorts pairs of shapes into guide, linked, near and repeated holes.
    // Shapes of different nets are not compared here; AnalyzeHoleHoleDist searches the whole layer
    // for neighbours.
    if (!drill) return;
    drill->NetExtract(kNetGap);
    auto kind = [](ZrGeoShape* s) { return s->GetGeoRef() ? s->GetGeoRef()->GetGeoType() : GEO_VERTEX; };
    auto size = [](ZrGeoShape* s) { return s->GetBoundBox().Width(); };
    auto pos = [](ZrGeoShape* s) { return s->GetBoundBox().Center(); };
    for (const auto& net : drill->GetNets()) {
        const std::vector<ZrGeoShape*>& shapes = net.second;
        if (shapes.size() < 2) continue;
        std::vector<ZrEntity*> repeated, linked;
        std::vector<ZrGeoShape*> segs, holes;
        for (ZrGeoShape* s : shapes) (kind(s) == GEO_SEG ? segs : holes).push_back(s);
        // Concentric holes of one size: every duplicate joins the group.
        std::vector<bool> gone(shapes.size(), false);
        // With three equal holes the first takes the other two and marks them gone, so they start
        // no group of their own and AddOnce keeps the first listed once.
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (gone[i]) continue;
            for (std::size_t j = i + 1; j < shapes.size(); ++j) {
                if (gone[j]) continue;
                // Sizes count as equal below a difference of 0.01: 0.800 and 0.805 are repeats,
                // 0.80 and 0.82 are not.
                if (!pos(shapes[i]).isEqualTo(pos(shapes[j])) || std::fabs(size(shapes[i]) - size(shapes[j])) >= 0.01)
                    continue;
                AddOnce(repeated, shapes[i]->GetSourceEntity());
                AddOnce(repeated, shapes[j]->GetSourceEntity());
                gone[j] = true;
            }
        }
        for (ZrGeoShape* h : holes) {
            const AcGePoint2d hp = pos(h);
            const double rh = size(h) / 2;
            for (ZrGeoShape* s : segs) {
                ZrGeoSeg* g = static_cast<ZrGeoSeg*>(s->GetGeoRef());
                const double dEnd = std::min(hp.distanceTo(g->GetStartPoint()), hp.distanceTo(g->GetEndPoint()));
                // True when the hole fits inside the rounded end of the slot, with 0.01 to spare.
                // For a half width of 0.5 and a hole radius of 0.4, the centre must lie less than
                // 0.11 from an end point.
                if (g->GetHalfWidth() - rh + 0.01 > dEnd) {
                    // The hole guides the slot's end.
                    if (GetThirdNumber(size(h)) != 3 && h->GetSourceEntity()) AddOnce(guideHoles, h->GetSourceEntity());
                    // Such a hole overlaps its slot by its position, so it must not reach the
                    // distance test and be listed as linked too.
                    continue;
                }
                if (GetThirdNumber(size(h)) == 4) continue;
                AcGePoint2d a, b;
                const double d = h->GetGeoRef()->DistanceTo(s->GetGeoRef(), a, b);
                // Contact or overlap makes a link, and a positive gap below the limit a near
                // record: with 0.178 a gap of 0.1 is recorded and 0.2 is not.
                if (d < kTol) {
                    if (h->GetSourceEntity()) linked.push_back(h->GetSourceEntity());
                } else if (d < nearLimit) {
                    nearHoles.push_back(NearRecord(d, drill, a, b));
                }
            }
        }
        for (std::size_t i = 0; i < holes.size(); ++i) {
            ZrEntity* ei = holes[i]->GetSourceEntity();
            // Only pairs in which both tools end in the digit 0 are compared, so a hole already
            // marked by its size, such as 0.803, is left out.
            if (!ei || GetThirdNumber(ToolSize(ei)) != 0) continue;
            for (std::size_t j = i + 1; j < holes.size(); ++j) {
                ZrEntity* ej = holes[j]->GetSourceEntity();
                if (!ej || GetThirdNumber(ToolSize(ej)) != 0) continue;
                AcGePoint2d a, b;
                const double d = holes[i]->GetGeoRef()->DistanceTo(holes[j]->GetGeoRef(), a, b);
                if (d < kTol) {
                    // Concentric pairs belong to the repeat rule.
                    if (pos(holes[i]).distanceTo(pos(holes[j])) >= kTol) {
                        AddOnce(linked, ei);
                        AddOnce(linked, ej);
                    }
                } else if (d < nearLimit) {
                    nearHoles.push_back(NearRecord(d, drill, a, b));
                }
            }
        }
        // A net adds at most one linked and one repeated group, so separate clusters within one
        // net share a group. Empty groups are never stored, and GetShowResult relies on that when
        // it takes the front element.
        if (!linked.empty()) linkHoles.push_back(linked);
        if (!repeated.empty()) repeatHoles.push_back(repeated);
    }
}

void GcDrillAnalyze::AnalyzeHoleHoleDist(ZrLayerref* drill) {
    if (!drill) return;
    // Looks up the nearest neighbour of each shape, so one shape adds at most one record to the
    // list that AnalyzeLinkRepeatHole has begun.
    for (ZrGeoShape* s : Shapes(drill)) {
        if (!s->GetGeoRef()) continue;
        // The mark is set before the search and stays until the whole loop is done, when
        // ClearGeoSearched removes the marks from the layer.
        s->SetSearched(true);
        HoleHoleDistanceVisitor visitor(nearLimit, nearLimit, s);
        BoundBox box = s->GetBoundBox();
        // The box is grown by the limit so that the search also reaches neighbours that do not
        // touch the shape.
        box.Extend(nearLimit);
        drill->GeoSearchDiy(box, visitor);
        if (!visitor.nearest) continue;
        ZrEntity* a = s->GetSourceEntity();
        ZrEntity* b = visitor.nearest->GetSourceEntity();
        // The digit 4 on either of the two tools is enough to drop the pair.
        if (!a || !b || GetThirdNumber(ToolSize(a)) == 4 || GetThirdNumber(ToolSize(b)) == 4) continue;
        nearHoles.push_back(NearRecord(visitor.minDist, drill, visitor.fst, visitor.snd));
    }
    drill->ClearGeoSearched();
}

// ------------------------------------------------------------------ rings and missing holes

void GcDrillAnalyze::AnalyzeRing() {
    // Deleting the checker of an earlier call first lets this pass run again without leaking it;
    // the new one stays owned by this object.
    delete drillCopper;
    drillCopper = new GcDrillCopperAnalyze;
    drillCopper->step = step;
    // Only the ring part of the checker is wanted here, with 0.127 required on outer layers and
    // 0.0508 on inner ones, for plug-in holes and vias alike.
    drillCopper->holeToCopper = false;
    drillCopper->holeRing = true;
    drillCopper->ringPthOutLimit = 0.127;
    drillCopper->ringViaOutLimit = 0.127;
    drillCopper->ringPthInLimit = 0.0508;
    drillCopper->ringViaInLimit = 0.0508;
    drillCopper->StartAnalyze();
    // The ring checker keeps its own records; the ring results hold copies.
    for (auto* list : {&drillCopper->ringPthOut, &drillCopper->ringViaOut, &drillCopper->ringPthIn,
                       &drillCopper->ringViaIn})
        for (DistResult* r : *list) ringResults.push_back(new DistResult(*r));
}

void GcDrillAnalyze::MissHoleCheck() {
    if (!step || !drillLayer) return;
    ZrLayerref* drawing = step->GetLayerrefByName(L"gdd+1");
    ZrLayerref* outline = step->GetLayerrefByName(L"gko");
    // The comparison needs both the drill drawing and the outline; without either the flag keeps
    // its value.
    if (!drawing || !outline) return;
    DrillLoseCheck* check = DrillLoseCheck::Create();
    check->drawingLayer = drawing;
    check->drillLayer = drillLayer;
    check->outlineLayer = outline;
    check->step = step;
    check->StartAnalyze();
    // The layer pointer must be read before Release, after which the checker can no longer be
    // used.
    ZrLayerref* copy = check->workLayer;
    check->Release();
    if (copy && !copy->GetAllEntity().empty()) {
        copy->NetExtract(kNetGap);
        // The flag needs a shape left in the list after net extraction; a head that points to
        // itself means the list is empty.
        if (copy->GetGeoShapeHead()->next != copy->GetGeoShapeHead()) missHoleFound = true;
    }
}

// ------------------------------------------------------------------ publication

void GcDrillAnalyze::GetShowResult() {
    LayerAnalyze layers;
    layers.pStep = step;
    if (step) layers.StartAnalyzeGc();
    // Records of an earlier publication go first, so the map holds only what this call builds.
    ReleaseResults();
    std::vector<ZrLayerref*> drill = {drillLayer};
    std::vector<ZrLayerref*> withOutline = drill;
    // Holes and slots to rout are shown together with the board outline when there is one; the
    // other findings show the drill layer alone.
    if (layers.pOutline) withOutline.push_back(layers.pOutline);

    // Makes one record per finding text, covering all its entities. The value is the box width of
    // the first entity, and the text becomes the tip.
    auto findings = [&](const std::map<std::string, std::vector<ZrEntity*>>& map) {
        std::vector<ResultBase*> out;
        for (const auto& entry : map) {
            if (entry.second.empty()) continue;
            ResultShowEntities* r = TransToResultShowEntities(drill, entry.second);
            if (!r) continue;
            r->value = entry.second.front()->GetBoundBox().Width();
            r->tip = entry.first;
            out.push_back(r);
        }
        return out;
    };
    auto single = [&](std::vector<ZrLayerref*>& ls, ZrEntity* e, double value) -> ResultShowEntity* {
        ResultShowEntity* r = TransToResultShowEntity(ls, e);
        // The conversion may yield null, in which case the callers leave the entity out of their
        // list.
        if (r) r->value = value;
        return r;
    };
    std::vector<ResultBase*> pthList = findings(attriPth);
    std::vector<ResultBase*> npthList = findings(attriNpth);
    std::vector<ResultBase*> viaList = findings(attriVia);
    std::vector<ResultBase*> compList = findings(compensateErrors);
    std::vector<ResultBase*> routHoleList, routSlotList, guideList, slotList, nearList, linkList, repeatList;
    for (ZrEntity* e : routHoles) {
        const double size = ToolSize(e);
        if (ResultShowEntity* r = single(withOutline, e, size)) {
            r->tip = Gbk("当前孔" + DoubleToString(size, 3) + "X");
            routHoleList.push_back(r);
        }
    }
    for (ZrEntity* e : routSlots) {
        ZrSeg* seg = static_cast<ZrSeg*>(e);
        const double w = ToolSize(e);
        // Has to match the length computed in GeneralAnalyzeEx, or the tip would show another
        // length than the one that put the slot on the list.
        const double length = seg->GetStartPoint().distanceTo(seg->GetEndPoint()) + w;
        if (ResultShowEntity* r = single(withOutline, e, length)) {
            r->tip = Gbk("当前槽" + DoubleToString(w, 3) + "X" + DoubleToString(length, 3));
            routSlotList.push_back(r);
        }
    }
    for (ZrEntity* e : guideHoles)
        if (ResultShowEntity* r = single(drill, e, ToolSize(e))) guideList.push_back(r);
    for (ZrEntity* e : splitSlots)
        if (ResultShowEntity* r = single(drill, e, ToolSize(e))) slotList.push_back(r);
    for (DistResult* d : nearHoles) {
        ResultShowSegSpirit* r = TransToResultSegSpirit(d->firstPoint, d->secondPoint, d->layers, 0.0508);
        r->value = d->distance;
        nearList.push_back(r);
    }
    for (const auto& group : linkHoles) {
        if (ResultShowEntities* r = TransToResultShowEntities(drill, group)) {
            r->value = ToolSize(group.front());
            linkList.push_back(r);
        }
    }
    for (const auto& group : repeatHoles) {
        if (ResultShowEntities* r = TransToResultShowEntities(drill, group)) {
            r->value = static_cast<double>(group.size());
            // The value here is the number of holes in the group, so it must not be treated as a
            // length.
            r->isLength = false;
            repeatList.push_back(r);
        }
    }
    // Takes over the records in the list. They are built whatever the flags say, so those of a
    // disabled check are released here instead of leaking. An enabled check gets its map entry
    // even when its list is empty.
    auto store = [&](const wchar_t* name, std::vector<ResultBase*>& list, bool on) {
        if (!on) {
            for (ResultBase* r : list) r->Release();
            return;
        }
        std::vector<ResultBase*>& slot = results[name];
        for (ResultBase* r : slot) r->Release();
        slot = list;
    };
    store(L"AttriErrorPth", pthList, attriCheck);
    store(L"AttriErrorNpth", npthList, attriCheck);
    store(L"AttriErrorVia", viaList, attriCheck);
    store(L"CompensateError（补偿）", compList, compensate);
    store(L"SplitGuideHole（引孔）", guideList, splitTool);
    store(L"SplitSlot（槽孔）", slotList, splitTool);
    store(L"SplitNear(近孔)", nearList, splitTool);
    store(L"SplitLink(连孔)", linkList, splitTool);
    // These three are stored without regard to a flag; their lists are simply empty when the pass
    // that fills them did not run.
    store(L"RoutHole（孔需锣）", routHoleList, true);
    store(L"RoutSlot（槽需锣）", routSlotList, true);
    store(L"RepeatHole（重孔）", repeatList, true);

    if (!attriPth.empty() || !attriNpth.empty() || !attriVia.empty()) message += L"孔属性识别错误;\r\n";
    if (!compensateErrors.empty()) message += L"钻孔补偿错误;\r\n";
    // The comparison is strict, so a smallest hole equal to the limit adds no line. Without any
    // round hole or slot the start values 100 and 1000 keep this line and the next one silent.
    if (minHole > minHoleSize) message += L"最小孔径为" + ZrStringToWString(DoubleToString(minHoleSize, 3)) + L";\r\n";
    if (minSlot > minSlotWidth) message += L"最小槽孔为" + ZrStringToWString(DoubleToString(minSlotWidth, 3)) + L";\r\n";
    if (!routSlots.empty() || !routHoles.empty()) message += L"大孔或大槽无法钻出;\r\n";
    // A 1.6 board with a 0.15 hole gives about 10.667, which is above a limit of 8 and is
    // reported.
    if (aspect > aspectRatio) message += L"纵横比为" + ZrStringToWString(DoubleToString(aspect, 3)) + L";\r\n";
    if (!guideHoles.empty() || !splitSlots.empty() || !nearHoles.empty() || !linkHoles.empty() ||
        !repeatHoles.empty())
        message += L"钻孔未分刀;\r\n";
    if (missHoleFound) message += L"可能漏孔，请查看;\r\n";

    // The check passes only with no message line and no stored record; empty lists under a result
    // name do not count against it.
    passed = message.empty();
    if (passed)
        for (const auto& entry : results)
            if (!entry.second.empty()) passed = false;
}
