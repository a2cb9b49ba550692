/*
 * Measures the drilling of a board step: hole and slot statistics, spacings from hole to hole, to
 * copper and to SMD pads, annular rings, and blind or laser drills. A full run settles the hole
 * kinds first, then takes the drill layers in turn; index searches feed visitors that keep the
 * nearest shape, and the passes store it as a result record. The main lists and tables own their
 * records, while the split, npth, pth, via-ring and laser lists point into them. Passes append, so
 * a repeat needs emptied lists, and a list's front is its minimum after sorting.
 */
#include "auditcore/drillmask/DrillAnalyze.h"

#include <json/json.h>

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <limits>

#include "auditcore/drillmask/DrillAttributeRecognizer.h"
#include "auditcore/framework/AuditJson.h"
#include "auditcore/intake/AutoDrillFormat.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/BoardNet.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// Serves two purposes: sizes closer than this count as equal when tables are grouped, and
// distances below it count as contact.
constexpr double kTol = 1e-8;
// The ring tool's own reach for pad outlines (mm); the ring limit widens it.
constexpr double kDefaultRingSearch = 0.127;

bool Interrupted() { return ZrWorkspace::getInterrupt(); }

// Copies the linked list into a vector. The head is a sentinel and not a shape, so the walk starts
// at head->next and an empty list gives an empty vector.
std::vector<ZrGeoShape*> Shapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

// Reads the stored drill layer kind. A missing layer, attribute table or value gives -1, which
// matches neither of the kinds tested below (1 for non-plated, 3 for blind), so such a layer is
// judged by its holes.
int LayerKind(ZrLayerref* layer) {
    ZrLayer* l = layer ? layer->GetLayer() : nullptr;
    _variant_t value;
    if (!l || !l->GetObjectAttribute() || !l->GetObjectAttribute()->GetValue("int_DrillLayer_Attri", value))
        return -1;
    return value.GetInt32();
}

// A shape without geometry also answers GEO_VERTEX, so that answer alone does not show that
// GetGeoRef() is set.
GeoType KindOf(ZrGeoShape* s) { return s->GetGeoRef() ? s->GetGeoRef()->GetGeoType() : GEO_VERTEX; }

// When the job or one of the layers is missing the span cannot be looked up; the answer is then
// true, so the pair is measured instead of being skipped.
bool DrillThrough(ZrStep* step, ZrLayerref* drill, ZrLayerref* signal) {
    ZrJob* job = step->GetJob();
    if (!job || !drill->GetLayer() || !signal->GetLayer()) return true;
    return job->DrillThroughSignal(drill->GetLayer(), signal->GetLayer());
}

bool IsNegative(ZrLayerref* layer) {
    return layer->IsNegtiveLayer() || (layer->GetLayer() && layer->GetLayer()->IsNegtive());
}

// For owning lists. Lists that merely point into another list are emptied with clear(), since
// deleting through them would free a record twice.
template <class T>
void ReleaseAll(std::vector<T*>& list) {
    for (T* r : list) delete r;
    list.clear();
}

// Smallest distance first. The stable sort keeps equal distances in the order they were found, so
// reports do not shuffle between runs.
template <class T>
void SortByDist(std::vector<T*>& list) {
    std::stable_sort(list.begin(), list.end(), [](const T* a, const T* b) { return a->dist < b->dist; });
}

// A number stored as text (or as a number), read without the locale.
bool ParseNumber(const Json::Value& v, double& out) {
    // A missing member reads as null and counts as a successful 0, so callers cannot tell "absent"
    // from "zero" by the return value.
    if (v.isNull()) {
        out = 0.0;
        return true;
    }
    if (v.isNumeric()) {
        out = v.asDouble();
        return true;
    }
    if (!v.isString()) return false;
    const std::string s = v.asString();
    const char* first = s.c_str();
    const char* last = first + s.size();
    while (first < last && (*first == ' ' || *first == '\t')) ++first;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
    // first: " +0.25" is parsed from the "0".
    if (first < last && *first == '+') ++first;
    // Blank text, or a lone plus sign, counts as 0 like a null value does.
    if (first == last) {
        out = 0.0;
        return true;
    }
    // Out-of-range text fails through the error code. "inf" and "nan" do parse, which is why the
    // result must also be finite.
    const auto r = std::from_chars(first, last, out);
    return r.ec == std::errc() && std::isfinite(out);
}

// Fractions are cut towards zero (3.7 gives 3). Values that are not numeric, including numbers
// stored as text, give 0.
int IntOf(const Json::Value& v) { return v.isInt() ? v.asInt() : v.isNumeric() ? static_cast<int>(v.asDouble()) : 0; }

}  // namespace

bool IsViaHole(ZrGeoShape* hole) {
    ZrEntity* e = hole->GetSourceEntity();
    const int kind = e ? e->GetDrillAttribute() : 4;
    if (kind == 2) return true;
    if (kind == 0 || kind == 1) return false;
    ZrGeo* geo = hole->GetGeoRef();
    return geo && geo->GetGeoType() == GEO_CIRCLE && 2 * static_cast<ZrGeoCircle*>(geo)->GetRadius() < 0.51;
}

// ------------------------------------------------------------------ records

ZrGeoShape* HoleHoleDistResult::CreateGeoSpirit() const { return ZrGeoShape::Create(new ZrGeoSeg(fst, snd, 0.0508)); }

// Number of overlapping hits that cut a slot, where length is the overall length including both
// round ends. The centres travel length - width, and the square root of arg is the step between
// hits. Width 1.0 and length 2.0: arg is 0.05063871, the step about 0.22503, q about 4.44, so 4
// whole steps plus 2 gives 6 hits.
int SlotDrillCount(double width, double length, bool* valid) {
    const double arg = 8 * width * 0.00635 - 0.00016129;
    // Too narrow a slot (width up to about 0.003175) makes arg zero or negative and has no step.
    // The negated test also catches NaN. The slot then counts as one hit and is reported through
    // valid.
    if (!(arg > 0)) {
        if (valid) *valid = false;
        return 1;
    }
    if (valid) *valid = true;
    const double q = (length - width) / std::sqrt(arg);
    const double n = std::trunc(q);
    // One hit starts the row and each whole step adds one. A remainder of more than a tenth of a
    // step needs one more; a smaller one is ignored, so q = 4.04 gives 5 hits, not 6.
    return static_cast<int>(n) + (q - n > 0.1 ? 2 : 1);
}

int SlotParam::GetDrlCount() const { return SlotDrillCount(width, length); }
int SlotTable::GetDrlCount() const { return SlotDrillCount(width, length); }

// ------------------------------------------------------------------ visitors

HoleHoleDistanceVisitor::~HoleHoleDistanceVisitor() {
    // Unmarks just the shapes this visitor marked. Marks set by the caller on holes already
    // handled stay, which is what stops a pair from being measured twice.
    for (ZrGeoShape* s : visited) s->SetSearched(false);
}

void HoleHoleDistanceVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    // Shapes with the hole's own net id are skipped, yet shapes of the same board net are still
    // measured and use limitSame below. The two ids are therefore not interchangeable here.
    if (shape->IsSearched() || KindOf(shape) == GEO_SURFACE || shape->GetNetId() == hole->GetNetId()) return;
    if (KindOf(shape) == GEO_VERTEX) return;
    shape->SetSearched(true);
    visited.push_back(shape);
    AcGePoint2d a, b;
    const double d = hole->GetGeoRef()->DistanceTo(shape->GetGeoRef(), a, b);
    // Same or different board net picks the limit first; a plug-in neighbour then overrides it
    // unless limitPlug is negative. When the hole itself is plug-in, the caller has already passed
    // the plug-in limit for both cases.
    double limit = shape->GetBoardNetId() == hole->GetBoardNetId() ? limitSame : limitDiff;
    // Either hole being a plug-in hole makes the pair a plug-in pair.
    if (limitPlug >= 0 && !IsViaHole(shape)) limit = limitPlug;
    // A distance equal to the limit still counts here, unlike in the hole-to-copper visitor. On
    // equal distances the first shape found is kept.
    if (d <= limit && d < minDist) {
        minDist = d;
        nearest = shape;
        fst = a;
        snd = b;
    }
}

HoleSegDistanceVisitor1::~HoleSegDistanceVisitor1() {
    // The next hole searches the same signal layer, so the marks must be gone by then or its
    // copper would be passed over.
    for (ZrGeoShape* s : visited) s->SetSearched(false);
}

void HoleSegDistanceVisitor1::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    // The mark goes on before the checks that follow, so a shape handed over several times by the
    // index is judged once per hole.
    if (shape->IsSearched() || KindOf(shape) == GEO_SURFACE || shape->GetBoardNetId() == netId) return;
    shape->SetSearched(true);
    visited.push_back(shape);
    if (KindOf(shape) == GEO_VERTEX) {
        ZrGeoShape* parent = shape->GetParentGeoShape();
        ZrEntity* pe = parent ? parent->GetSourceEntity() : nullptr;
        if (pe && pe->GetEntityType() == ENTITY_SURFACE) {
            const BoundBox box = parent->GetBoundBox();
            // Outline pieces of a large copper surface are left out: area over 100 or a side over
            // 15. A 12 x 8 surface (96) is still measured, a 12 x 9 one (108) is not.
            if (box.Area() > 100 || box.Width() > 15 || box.Height() > 15) return;
        }
    }
    ZrEntity* e = shape->GetSourceEntity();
    // Strokes and arcs count as copper to measure when they are flagged as wires; other drawn
    // lines are dropped.
    if (e && (e->GetEntityType() == ENTITY_SEG || e->GetEntityType() == ENTITY_ARC) && !e->IsWireSeg()) return;
    AcGePoint2d a, b;
    const double d = hole->GetGeoRef()->DistanceTo(shape->GetGeoRef(), a, b);
    // Contact (below kTol) is not a spacing and is left out, and a distance equal to the limit
    // passes the check as good. With a limit of 0.2, 0.1999 is recorded and 0.2 is not.
    if (d < limit && d >= kTol && d < minDist) {
        minDist = d;
        nearest = shape;
        fst = a;
        snd = b;
    }
}

DipToPadSpaceVisitor::~DipToPadSpaceVisitor() {
    for (ZrGeoShape* s : visited) s->SetSearched(false);
}

// Measures one hole against the paste shapes near it and merges the outcome into the shared
// results list, so findings build up across holes and across both board sides.
void DipToPadSpaceVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (shape->IsSearched()) return;
    shape->SetSearched(true);
    visited.push_back(shape);
    const GeoType kind = KindOf(shape);
    // Pads are what is wanted here, so surfaces, strokes and arcs are passed over.
    if (kind == GEO_SURFACE || kind == GEO_SEG || kind == GEO_ARC) return;
    if (shape->GetNetId() == hole->GetNetId()) return;
    // A cheap box test before the exact distance. Boxes enclose their shapes, so a box distance
    // beyond the limit means the shapes are farther apart too.
    if (shape->GetBoundBox().Distance(hole->GetBoundBox()) > limit) return;
    // Between two round shapes the limit is 0.0508 tighter: with a limit of 0.5, a round pad at
    // 0.46 from a round hole is left out, while a rectangular pad at that distance is kept.
    const double effective = KindOf(hole) == GEO_CIRCLE && kind == GEO_CIRCLE ? limit - 0.0508 : limit;
    AcGePoint2d a, b;
    const double d = hole->GetGeoRef()->DistanceTo(shape->GetGeoRef(), a, b);
    if (!(d > 0.00254 && d <= effective)) return;
    const int n1 = hole->GetNetId(), n2 = shape->GetNetId();
    // One finding is kept per pair of nets and drill layer, whichever net comes first. A closer
    // pair replaces the distance, shapes and points in place; otherwise the new measurement is
    // dropped.
    for (PadSpaceResult* r : *results) {
        if (r->pLayer != drlLayer) continue;
        if (!((r->nNetId == n1 && r->nNetId2 == n2) || (r->nNetId == n2 && r->nNetId2 == n1))) continue;
        if (d < r->dDistance) {
            r->dDistance = d;
            r->pShape = hole;
            r->pShape2 = shape;
            r->point = a;
            r->point2 = b;
        }
        return;
    }
    PadSpaceResult* r = new PadSpaceResult;
    r->pLayer = drlLayer;
    r->pLayer2 = signLayer;
    r->dDistance = d;
    r->pShape = hole;
    r->pShape2 = shape;
    r->point = a;
    r->point2 = b;
    r->nNetId = n1;
    r->nNetId2 = n2;
    results->push_back(r);
}

// Candidate copper of the hole's board net that encloses or touches it.
class RingSearchGeoVisitor1 : public ZrGeoShapeVisitor {
public:
    // Borrows the caller's list and flag, which must outlive the search. touched has to start out
    // false, since it is set here but not reset.
    RingSearchGeoVisitor1(std::vector<ZrGeoShape*>* candidates, ZrGeoShape* hole, bool* touched)
        : candidates(candidates), hole(hole), touched(touched) {}
    // Sorts copper into two outcomes. Shapes whose box covers the hole's box become candidates for
    // the ring measurement; copper that merely meets the hole sets touched, which later yields a
    // ring of 0.
    void Access(void* item) override {
        ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
        if (shape->IsSearched() || shape->GetBoardNetId() != hole->GetBoardNetId() || KindOf(shape) == GEO_VERTEX)
            return;
        MarkSearched(shape);
        const BoundBox s = shape->GetBoundBox();
        const BoundBox h = hole->GetBoundBox();
        // A box comparison is enough to pick candidates, because the ring tool afterwards decides
        // whether the hole really lies inside.
        if (s.minx <= h.minx && s.maxx >= h.maxx && s.miny <= h.miny && s.maxy >= h.maxy) {
            *touched = true;
            if (KindOf(shape) == GEO_SURFACE) {
                // A surface can cover the hole's box and still have a cutout or a notch there, so
                // its outline must also contain the hole's centre.
                if (static_cast<ZrGeoSurface*>(shape->GetGeoRef())->IsPointIn(h.Center()))
                    candidates->push_back(shape);
            } else if (shape->GetSourceEntity()) {
                // Pads and strokes go to the front, so they stand ahead of the surfaces in the
                // list.
                candidates->insert(candidates->begin(), shape);
            }
        } else if (!*touched) {
            // Copper smaller than the hole, or copper that overlaps or meets its edge, still
            // belongs to the hole. The exact distance is skipped once contact is known.
            if (h.Contain(s) || shape->DistanceTo(hole) < kTol) *touched = true;
        }
    }
    std::vector<ZrGeoShape*>* candidates;
    ZrGeoShape* hole;
    bool* touched;
};

// ------------------------------------------------------------------ life cycle

DrillAnalyze* DrillAnalyze::Create() { return new DrillAnalyze; }

// The object frees itself, so it must come from Create() and the pointer is dead after this call.
void DrillAnalyze::Release() { delete this; }

DrillAnalyze::~DrillAnalyze() {
    ClearData();
    ClearTables();
}

// Minima start at DBL_MAX and maxima at 0 so that the first measured value replaces them. A board
// without slots therefore keeps DBL_MAX as its minimum slot width and ratio.
void DrillAnalyze::ResetStatistics() {
    slotParams.clear();
    invalidSlots.clear();
    drlLayerCount = drlCount = holeDensity = slotCount = 0;
    maxDia = maxSlotLen = maxSlotRatio = 0;
    minDia = minSlotWidth = minSlotRatio = DBL_MAX;
    isBlindHole = isHalfHole = false;
}

// The laser list borrows its tables from blindTables, so it is emptied without deleting.
void DrillAnalyze::ClearTables() {
    ReleaseAll(drlTables);
    ReleaseAll(slotTables);
    ReleaseAll(blindTables);
    laserTables.clear();
}

void DrillAnalyze::ClearData() {
    // The split lists point into the main lists and go with them; the
    // tables and the SMD findings are cleared too, so a second run starts
    // from nothing.
    ReleaseAll(holeSegVia);
    ReleaseAll(holeSegPlug);
    holeSegNpth.clear();
    innerHoleSegVia.clear();
    innerHoleSegPlug.clear();
    outerHoleSegVia.clear();
    outerHoleSegPlug.clear();
    ReleaseAll(sameNetVia);
    ReleaseAll(difNetVia);
    ReleaseAll(plugNet);
    ReleaseAll(ring);
    // These two hold records owned by ring, which was released just above, so the pointers are
    // dropped without being followed.
    pthRing.clear();
    viaRing.clear();
    ReleaseAll(dipSmd);
    ClearTables();
    ResetStatistics();
}

// Finds the drill layers and refreshes the board nets that the passes compare. It returns early,
// leaving drlLayers as it was, when there is no step or no drill layer.
void DrillAnalyze::Init() {
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    if (layers.vecDrill.empty()) return;
    step->ExtractBoardNet(kNetGap);
    drlLayers = layers.vecDrill;
    drlLayerCount = static_cast<int>(drlLayers.size());
}

// ------------------------------------------------------------------ statistics

void DrillAnalyze::LayerStatistics(ZrLayerref* drill) {
    // Holes of a non-plated layer still count in drlCount and in the diameter range, but they get
    // no drill table. Slots are tabled in either case.
    const bool nonPlated = LayerKind(drill) == 1;
    // Groups connected shapes. A net of one shape is a hole or a slot drawn as one stroke; a net
    // of several shapes is tested as a slot drawn by its outline.
    drill->NetExtract(kNetGap);
    const auto& nets = drill->GetNets();
    const BoundBox layerBox = drill->GetBoundBox();
    for (const auto& net : nets) {
        if (Interrupted()) return;
        const std::vector<ZrGeoShape*>& shapes = net.second;
        if (shapes.size() == 1) {
            ZrEntity* e = shapes[0]->GetSourceEntity();
            if (!e) continue;
            if (e->GetEntityType() == ENTITY_FLASH) {
                ++drlCount;
                const double dia = e->GetBoundBox().Width();
                minDia = std::min(minDia, dia);
                maxDia = std::max(maxDia, dia);
                if (nonPlated) continue;
                // Holes are grouped by layer and diameter, compared with kTol because equal tools
                // can differ in the last digits.
                DrlTable* table = nullptr;
                for (DrlTable* t : drlTables)
                    if (t->layer == drill && std::fabs(t->dia - dia) < kTol) table = t;
                if (!table) {
                    table = new DrlTable;
                    table->layer = drill;
                    table->dia = dia;
                    drlTables.push_back(table);
                }
                table->holes.push_back(e);
            } else if (e->GetEntityType() == ENTITY_SEG) {
                // Counted before the symbol check, so strokes drawn with a symbol that is not
                // round raise slotCount without being measured.
                ++slotCount;
                ZrSymbol* symbol = e->GetSymbol();
                if (!symbol || symbol->GetSymbolType() != SYMBOL_CIRCLE) continue;
                ZrSeg* seg = static_cast<ZrSeg*>(e);
                const double width = symbol->GetBoundBox().Width();
                // A round pen sticks out half its width at both ends, so the overall length is the
                // centre travel plus one width. A pen of 1.0 moved by 2.0 gives length 3.0 and
                // ratio 3.
                const double length = seg->GetStartPoint().distanceTo(seg->GetEndPoint()) + width;
                const double ratio = width > 0 ? length / width : 0.0;
                minSlotWidth = std::min(minSlotWidth, width);
                maxSlotLen = std::max(maxSlotLen, length);
                minSlotRatio = std::min(minSlotRatio, ratio);
                maxSlotRatio = std::max(maxSlotRatio, ratio);
                slotParams.push_back(SlotParam{{e}, width, length});
                bool valid = true;
                // A slot adds its hits, not 1, to the drill count. One too narrow to compute adds
                // a single hit and is listed as invalid.
                drlCount += SlotDrillCount(width, length, &valid);
                if (!valid) invalidSlots.push_back(e);
                SlotTable* table = nullptr;
                for (SlotTable* t : slotTables)
                    if (t->layer == drill && std::fabs(t->width - width) < kTol && std::fabs(t->length - length) < kTol)
                        table = t;
                if (!table) {
                    table = new SlotTable;
                    table->layer = drill;
                    table->width = width;
                    table->length = length;
                    table->ratio = ratio;
                    slotTables.push_back(table);
                }
                table->slots.push_back(e);
            }
            continue;
        }
        // A slot drawn as its outline: four strokes around its box.
        BoundBox box;
        // Holds distinct entities, because one entity may own several shapes of the net and the
        // test below counts strokes, not shapes.
        std::vector<ZrEntity*> strokes;
        double h = 0.0;
        for (ZrGeoShape* s : shapes) {
            box.Combine(s->GetBoundBox());
            const GeoType kind = KindOf(s);
            if (kind != GEO_SEG && kind != GEO_ARC) continue;
            ZrEntity* e = s->GetSourceEntity();
            if (e && std::find(strokes.begin(), strokes.end(), e) == strokes.end()) strokes.push_back(e);
            // The half width of the last stroke seen stands for the whole outline, which assumes
            // that the strokes share one pen.
            h = kind == GEO_SEG ? static_cast<ZrGeoSeg*>(s->GetGeoRef())->GetHalfWidth()
                                : static_cast<ZrGeoArc*>(s->GetGeoRef())->GetWidthHalf();
        }
        // When the layer has other nets too, a group that fills more than 90% of the layer's box
        // is taken for something drawn around the board and not for a slot.
        if (nets.size() >= 2 && box.Area() > 0.9 * layerBox.Area()) continue;
        if (strokes.size() != 4) continue;
        const double shortSide = std::min(box.Width(), box.Height());
        const double longSide = std::max(box.Width(), box.Height());
        // Two strokes, each 2 * h wide, cross the short side. If they do not fit side by side
        // there is no opening between them and the group is no slot.
        if (shortSide - 4 * h < 0) continue;
        // Sizes run from stroke centre to stroke centre. A box of 1.2 x 3.2 with h = 0.1 gives a
        // slot 1.0 wide and 3.0 long. These slots are not added to drlCount or slotCount.
        const double width = shortSide - 2 * h, length = longSide - 2 * h;
        slotParams.push_back(SlotParam{strokes, width, length});
        // Each outlined slot gets its own table; unlike single strokes they are not grouped by
        // size.
        SlotTable* table = new SlotTable;
        table->layer = drill;
        table->width = width;
        table->length = length;
        table->ratio = width > 0 ? length / width : 0.0;
        table->slots = strokes;
        slotTables.push_back(table);
    }
}

// Sums the hits over slotParams, which includes the outlined slots that drlCount leaves out.
// LayerStatistics must have filled the list before.
int DrillAnalyze::TransToSlotDrillCount() {
    int total = 0;
    for (const SlotParam& p : slotParams) total += p.GetDrlCount();
    return total;
}

// Uses drlCount, so the layer statistics have to be complete before this call.
void DrillAnalyze::GetHoleDensity() {
    Init();
    if (!step) return;
    const BoundBox box = step->GetProfBox();
    if (!box.IsValid() || !(box.Area() > 0)) return;
    // The profile area in square millimetres becomes square metres, giving holes per square metre.
    // 250 hits on a 100 x 100 board are 250 / 0.01 = 25000.
    holeDensity = static_cast<int>(drlCount / (box.Area() / 1000000.0));
}

// Reads the front of the lists, so they must be sorted. 100 is both the answer when they are empty
// and an upper bound on what is returned.
double DrillAnalyze::GetMinHoleHoleDistance() {
    double d = 100;
    for (auto* list : {&sameNetVia, &difNetVia, &plugNet})
        if (!list->empty()) d = std::min(d, list->front()->dist);
    return d;
}

// Works like the hole-to-hole minimum: it needs SortHoleSeg() to have run, and 100 means that
// nothing closer was recorded.
double DrillAnalyze::GetMinHoleSegDistance() {
    double d = 100;
    for (auto* list : {&holeSegVia, &holeSegPlug})
        if (!list->empty()) d = std::min(d, list->front()->dist);
    return d;
}

// ------------------------------------------------------------------ runs

void DrillAnalyze::StartAnalyze() {
    // The passes below add to the result lists and the statistics. ClearData() must run before a
    // second call on the same object, or findings and counts would double.
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    if (layers.vecDrill.empty()) return;
    // The hole kinds are known before any pass reads them.
    {
        DrillAttributeRecognizer recognizer(step);
        step->ExtractBoardNet(kNetGap);
        recognizer.ApplyLayerAttribute();
        recognizer.ApplyHoleLayerInfo();
        recognizer.ApplyIpcNetlist();
        recognizer.ClassifyBySize();
    }
    step->ExtractBoardNet(kNetGap);
    drlLayers = layers.vecDrill;
    drlLayerCount = static_cast<int>(drlLayers.size());
    for (ZrLayerref* drill : drlLayers) {
        LayerStatistics(drill);
        AnalyzeHoleHoleDistance(drill);
        for (ZrLayerref* outer : {layers.pTopSignal, layers.pBotSignal}) {
            // A drill that does not reach the layer has no copper to clear and no ring there.
            if (!outer || !DrillThrough(step, drill, outer)) continue;
            outer->NetExtract(kNetGap);
            AnalyzeHoleSegDistance(drill, outer, nullptr);
            AnalyzeAnnlarRing(drill, outer);
        }
        for (ZrLayerref* inner : layers.vecInnerSignal) {
            // On a negative layer the drawn shapes are where copper is absent, so a distance to
            // them would not be a distance to copper.
            if (IsNegative(inner) || !DrillThrough(step, drill, inner)) continue;
            AnalyzeHoleSegDistance(drill, inner, nullptr, true);
        }
    }
    // Must come before SplitHoleSeg, which copies the pointers in list order and so passes the
    // sorting on to the inner and outer lists.
    SortHoleSeg();
    SortByDist(ring);
    std::stable_sort(drlTables.begin(), drlTables.end(), [](const DrlTable* a, const DrlTable* b) {
        return a->dia < b->dia;
    });
    std::stable_sort(slotTables.begin(), slotTables.end(), [](const SlotTable* a, const SlotTable* b) {
        return a->width < b->width;
    });
    GetHoleDensity();
    SplitHoleSeg(layers.pTopSignal, layers.pBotSignal);
    isHalfHole = IsHalfHole();
    isBlindHole = IsBlindHole();
    holeInPad.step = step;
    holeInPad.Analyze();
}

// Shared by all instances and raised on entry to ReAnalyzeGeneral, so calls that return early are
// counted too.
int DrillAnalyze::generalAnalysisCalls = 0;

// Redoes the hole kinds and the per-layer statistics without touching the spacing and ring lists.
// An interrupt stops it between layers and leaves the tables filled for the layers done so far.
void DrillAnalyze::ReAnalyzeGeneral() {
    ++generalAnalysisCalls;
    if (!step) return;
    step->ExtractBoardNet(kNetGap);
    DrillAttributeRecognizer recognizer(step);
    recognizer.ApplyLayerAttribute();
    recognizer.ApplyHoleLayerInfo();
    recognizer.ApplyIpcNetlist();
    recognizer.ClassifyBySize();
    // This also sets the half-hole and blind-hole flags to false, and they are not worked out
    // again here.
    ResetStatistics();
    // The tables are rebuilt from nothing so that a second call does not
    // list every hole twice.
    ClearTables();
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    if (layers.vecDrill.empty()) return;
    step->ExtractBoardNet(kNetGap);
    if (Interrupted()) return;
    drlLayers = layers.vecDrill;
    drlLayerCount = static_cast<int>(drlLayers.size());
    for (ZrLayerref* drill : drlLayers) {
        if (Interrupted()) return;
        LayerStatistics(drill);
    }
}

// Prepares the half-hole check with a board outline: the stored outline layer if it still exists,
// else a polygon from the step profile. Without either the answer is false. Earlier groups and
// outlines are dropped first so that a repeat does not mix them.
bool DrillAnalyze::IsHalfHole() {
    if (!step) return false;
    halfHole.step = step;
    halfHole.outlineLayer = nullptr;
    halfHole.outlines.clear();
    halfHole.ClearGroups();
    // The stored outline layer is used only while it is still a layer of the
    // step, so a stale pointer is never followed.
    if (Attribute* table = step->GetObjectAttribute()) {
        _variant_t value;
        if (table->GetValue("ptr_Step_profileGko", value)) {
            ZrLayerref* stored = value.GetPointerAs<ZrLayerref>();
            for (ZrLayerref* ref : step->GetAllLayerref())
                if (ref == stored) halfHole.outlineLayer = ref;
        }
    }
    if (!halfHole.outlineLayer) {
        std::vector<AcGePoint2d> outline;
        for (ZrGeoShape* shape : step->GetAllProfileGeoShape()) {
            ZrGeo* geo = shape->GetGeoRef();
            // The start points of consecutive segments form the polygon. Profile pieces of other
            // kinds add no point.
            if (geo && geo->GetGeoType() == GEO_SEG) outline.push_back(static_cast<ZrGeoSeg*>(geo)->GetStartPoint());
        }
        // Repeats the first point to close the polygon: three segments give four points. Fewer
        // than three points enclose nothing and stay open.
        if (outline.size() >= 3) outline.push_back(outline.front());
        if (!outline.empty()) halfHole.outlines.push_back(outline);
    }
    if (!halfHole.outlineLayer && halfHole.outlines.empty()) return false;
    return halfHole.StartAnalyze();
}

// ------------------------------------------------------------------ hole to hole

void DrillAnalyze::AnalyzeHoleHoleDistance() {
    Init();
    ReleaseAll(sameNetVia);
    ReleaseAll(difNetVia);
    ReleaseAll(plugNet);
    for (ZrLayerref* drill : drlLayers) AnalyzeHoleHoleDistance(drill);
}

// Finds the nearest neighbour of each hole on one drill layer and files it by kind. Lists are
// sorted again after each layer, so they stay ordered while layers are added.
void DrillAnalyze::AnalyzeHoleHoleDistance(ZrLayerref* drill) {
    if (!drill) return;
    drill->NetExtract(kNetGap);
    // The search box grows by the largest limit, since the neighbour's kind is unknown until it is
    // found; the visitor then applies the limit that fits the pair.
    const double grow = std::max({viaHoleLimitS, viaHoleLimitD, plugHoleLimit});
    for (ZrGeoShape* hole : Shapes(drill)) {
        // Marks the hole before searching, so it does not find itself and later holes do not find
        // it. For holes A and B close together, the pair is recorded from A alone.
        hole->SetSearched(true);
        const bool via = IsViaHole(hole);
        HoleHoleDistanceVisitor visitor(via ? viaHoleLimitS : plugHoleLimit, via ? viaHoleLimitD : plugHoleLimit, hole);
        visitor.limitPlug = plugHoleLimit;
        BoundBox box = hole->GetBoundBox();
        box.Extend(grow);
        drill->GeoSearchDiy(box, visitor);
        if (!visitor.nearest) continue;
        HoleHoleDistResult* r = new HoleHoleDistResult;
        r->dist = visitor.minDist;
        r->layer = drill;
        r->fst = visitor.fst;
        r->snd = visitor.snd;
        // One plug-in hole is enough to file the pair under plugNet, the same rule the visitor
        // used to choose the limit.
        if (!via || !IsViaHole(visitor.nearest))
            plugNet.push_back(r);
        else if (visitor.nearest->GetBoardNetId() == hole->GetBoardNetId())
            sameNetVia.push_back(r);
        else
            difNetVia.push_back(r);
    }
    // Removes the marks left on the holes; otherwise the next search on this layer would pass over
    // them.
    drill->ClearGeoSearched();
    SortByDist(plugNet);
    SortByDist(sameNetVia);
    SortByDist(difNetVia);
}

// ------------------------------------------------------------------ hole to copper

bool DrillAnalyze::AnalyzeHoleSegDistance(ZrLayerref* drill, ZrLayerref* signal, ZrLayerref*, bool inner) {
    // The return value reports interruption: false means stopped midway, so absent layers give
    // true.
    if (!drill || !signal) return true;
    drill->NetExtract(kNetGap);
    // A negative inner limit means "not set" and falls back to the limit of the outer layers. With
    // viaHoleSegLimit 0.2 and the inner one at -1, inner layers are checked at 0.2.
    const double viaLimit = inner && innerViaHoleSegLimit >= 0 ? innerViaHoleSegLimit : viaHoleSegLimit;
    const double plugLimit = inner && innerPlugHoleSegLimit >= 0 ? innerPlugHoleSegLimit : plugHoleSegLimit;
    for (ZrGeoShape* hole : Shapes(drill)) {
        if (Interrupted()) return false;
        const bool via = IsViaHole(hole);
        ZrEntity* e = hole->GetSourceEntity();
        const bool npth = e && e->GetDrillAttribute() == 1;
        // The non-plated limit wins over the via and plug limits, even if the hole is small enough
        // for a via.
        const double limit = npth ? npthHoleSegLimit : via ? viaLimit : plugLimit;
        HoleSegDistanceVisitor1 visitor(hole, hole->GetBoardNetId(), limit);
        BoundBox box = hole->GetBoundBox();
        // The box grows by the hole's own limit; copper farther away could not pass the visitor's
        // check.
        box.Extend(limit);
        signal->GeoSearchDiy(box, visitor);
        if (Interrupted()) return false;
        if (!visitor.nearest) continue;
        HoleSegDistResult* r = new HoleSegDistResult;
        r->dist = visitor.minDist;
        r->drlLayer = drill;
        r->signLayer = signal;
        r->fst = visitor.fst;
        r->snd = visitor.snd;
        (via ? holeSegVia : holeSegPlug).push_back(r);
        // The record is already owned by the via or plug list; this is a second pointer to it for
        // the non-plated report.
        if (npth) holeSegNpth.push_back(r);
    }
    return true;
}

void DrillAnalyze::SortHoleSeg() {
    SortByDist(holeSegVia);
    SortByDist(holeSegPlug);
    SortByDist(holeSegNpth);
}

// Divides the records by signal layer without copying them. The results stay valid only while the
// main lists do, and the order of those lists is kept.
void DrillAnalyze::SplitHoleSeg(ZrLayerref* top, ZrLayerref* bottom) {
    innerHoleSegVia.clear();
    outerHoleSegVia.clear();
    innerHoleSegPlug.clear();
    outerHoleSegPlug.clear();
    for (HoleSegDistResult* r : holeSegVia)
        (r->signLayer == top || r->signLayer == bottom ? outerHoleSegVia : innerHoleSegVia).push_back(r);
    for (HoleSegDistResult* r : holeSegPlug)
        (r->signLayer == top || r->signLayer == bottom ? outerHoleSegPlug : innerHoleSegPlug).push_back(r);
}

void DrillAnalyze::AnalyzeHoleSegDistance() {
    // Each call measures from nothing, so repeated calls give the same lists.
    ReleaseAll(holeSegVia);
    ReleaseAll(holeSegPlug);
    holeSegNpth.clear();
    innerHoleSegVia.clear();
    innerHoleSegPlug.clear();
    outerHoleSegVia.clear();
    outerHoleSegPlug.clear();
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    if (layers.vecDrill.empty()) return;
    step->ExtractBoardNet(kNetGap);
    for (ZrLayerref* drill : layers.vecDrill) {
        if (Interrupted()) return;
        for (ZrLayerref* outer : {layers.pTopSignal, layers.pBotSignal}) {
            if (!outer || !DrillThrough(step, drill, outer)) continue;
            outer->NetExtract(kNetGap);
            // An interrupt leaves the records found so far unsorted and not yet split, so the
            // front of a list is then not its minimum.
            if (!AnalyzeHoleSegDistance(drill, outer, nullptr)) return;
        }
        for (ZrLayerref* inner : layers.vecInnerSignal) {
            if (Interrupted()) return;
            if (IsNegative(inner) || !DrillThrough(step, drill, inner)) continue;
            if (!AnalyzeHoleSegDistance(drill, inner, nullptr, true)) return;
        }
    }
    SortHoleSeg();
    SplitHoleSeg(layers.pTopSignal, layers.pBotSignal);
}

// ------------------------------------------------------------------ through hole to SMD pad

bool DrillAnalyze::AnalyzeDipHoleSmdDistance() {
    // Empties the findings before the checks, so a false return leaves no results from an earlier
    // run.
    ReleaseAll(dipSmd);
    if (!step) return false;
    // The test runs only when the step has parsed IPC data. True means that data was there, even
    // if a side was passed over for lack of paste, signal or drill layer.
    ZrLayerref* ipc = step->GetIPCParseDeviceByCurStep() ? step->GetIPCDataLayerref() : nullptr;
    if (!ipc) return false;
    ipc->NetExtract(kNetGap);
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    if (layers.pTopPaste && layers.pTopSignal && layers.pMainDrill)
        AnalyzeDipToPad(layers.pTopPaste, layers.pTopSignal, layers.pMainDrill);
    if (layers.pBotPaste && layers.pBotSignal && layers.pMainDrill)
        AnalyzeDipToPad(layers.pBotPaste, layers.pBotSignal, layers.pMainDrill);
    return true;
}

void DrillAnalyze::AnalyzeDipToPad(ZrLayerref* paste, ZrLayerref* signal, ZrLayerref* drill) {
    paste->NetExtract(kNetGap);
    drill->NetExtract(kNetGap);
    for (ZrGeoShape* hole : Shapes(drill)) {
        // Vias carry no component lead, so they are left out of this check.
        if (IsViaHole(hole)) continue;
        seedSearch(paste, signal, drill, hole);
    }
}

// Searches the paste layer, whose openings mark the SMD pads, but hands the signal layer to the
// visitor as the one recorded in the findings.
void DrillAnalyze::seedSearch(ZrLayerref* paste, ZrLayerref* signal, ZrLayerref* drill, ZrGeoShape* hole) {
    DipToPadSpaceVisitor visitor(drill, signal, dipSmdLimit, hole, &dipSmd);
    BoundBox box = hole->GetBoundBox();
    box.Extend(dipSmdLimit);
    paste->GeoSearchDiy(box, visitor);
}

// ------------------------------------------------------------------ rings

void DrillAnalyze::startAnalyzeRingHole() {
    // The two lists below point into ring, so all three are emptied together.
    ReleaseAll(ring);
    pthRing.clear();
    viaRing.clear();
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    if (layers.vecDrill.empty()) return;
    step->ExtractBoardNet(kNetGap);
    for (ZrLayerref* drill : layers.vecDrill) {
        for (ZrLayerref* outer : {layers.pTopSignal, layers.pBotSignal}) {
            if (!outer) continue;
            outer->NetExtract(kNetGap);
            AnalyzeAnnlarRing(drill, outer);
        }
    }
    // Each list smallest ring first: its front is the minimum that the
    // reports and the audit log give.
    SortByDist(ring);
    SortByDist(pthRing);
    SortByDist(viaRing);
}

// Adds one record per round plated hole whose ring is below ringLimit, or 0 where copper meets the
// hole without enclosing it. Sorting is left to the caller, because it runs once per pair of
// layers.
void DrillAnalyze::AnalyzeAnnlarRing(ZrLayerref* drill, ZrLayerref* signal) {
    if (!drill || !signal) return;
    drill->NetExtract(kNetGap);
    for (ZrGeoShape* hole : Shapes(drill)) {
        // A non-plated hole has a clearance to the copper, not a ring.
        if (KindOf(hole) != GEO_CIRCLE || IsNonPlatedHole(drill, hole)) continue;
        std::vector<ZrGeoShape*> candidates;
        bool touched = false;
        {
            RingSearchGeoVisitor1 visitor(&candidates, hole, &touched);
            signal->GeoSearchDiy(hole->GetBoundBox(), visitor);
        }
        // No copper of the hole's board net meets it on this layer, so there is no ring to judge
        // and nothing is filed.
        if (!touched) continue;
        ZrEntity* e = hole->GetSourceEntity();
        // ring owns the record; the plated (0) and via (2) lists get a second pointer to it. Holes
        // with another attribute, or without an entity, appear in ring alone.
        auto file = [&](double dist, AcGePoint2d fst, AcGePoint2d snd) {
            HoleSegDistResult* r = new HoleSegDistResult;
            r->dist = dist;
            r->drlLayer = drill;
            r->signLayer = signal;
            r->fst = fst;
            r->snd = snd;
            ring.push_back(r);
            if (e && e->GetDrillAttribute() == 0) pthRing.push_back(r);
            if (e && e->GetDrillAttribute() == 2) viaRing.push_back(r);
        };
        // Copper reaches the hole but none encloses it, so the ring is 0. With no span to show,
        // both points are put on the hole's right edge: centre (5, 5) and radius 0.2 give (5.2,
        // 5).
        if (candidates.empty()) {
            ZrGeoCircle* c = static_cast<ZrGeoCircle*>(hole->GetGeoRef());
            const AcGePoint2d p = c->GetCenterPoint() + AcGeVector2d(c->GetRadius(), 0);
            file(0.0, p, p);
            continue;
        }
        // The tool wants the layer of the outer shape first and that of the inner shape second,
        // here copper and drill.
        ringTool.firstLayer = signal;
        ringTool.secondLayer = drill;
        // Copper edges are searched as far as the limit, so that every ring
        // below it is measured; a pad whose outline lies farther away has a
        // ring of at least the limit.
        ringTool.searchLimit = std::max(ringLimit, kDefaultRingSearch);
        // Read only after a result of 0. A ring that equals or exceeds the limit is measured but
        // not filed: with a limit of 0.1, 0.08 is recorded and 0.12 is not.
        RingInfo info;
        if (ringTool.WidestRing(candidates, hole, info) == 0 && ringLimit > info.ring) file(info.ring, info.fst, info.snd);
    }
}

// ------------------------------------------------------------------ blind holes

int DrillAnalyze::LayerAlignDrill(ZrEntity* hole, ZrLayerref* layer) {
    if (!hole || !layer) return 0;
    // The shared test searches the layer's index; the layers handed in here
    // may have been changed since it was last built.
    layer->Update();
    return AutoDrillFormat::LayerAlignDrill(hole, layer);
}

// Works out the layer roles for this one hole. Loops over many holes should use the overload that
// takes them ready-made.
int DrillAnalyze::HoleThroughSignal(ZrEntity* hole) {
    if (!step || !hole) return 0;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    return HoleThroughSignal(hole, layers);
}

// Tells how a hole ends by counting the layers it is aligned with: 1 for blind (one outer and at
// least one inner), 2 for buried (no outer and at least two inner), 0 for the rest. One outer and
// three inner hits give 1; no outer and one inner give 0.
int DrillAnalyze::HoleThroughSignal(ZrEntity* hole, const LayerAnalyze& layers) {
    std::vector<ZrLayerref*> outers;
    for (ZrLayerref* l : {layers.pTopSignal, layers.pBotSignal})
        if (l) outers.push_back(l);
    if (outers.empty()) return 0;
    int o = 0;
    for (ZrLayerref* l : outers)
        if (LayerAlignDrill(hole, l) == 1) ++o;
    // Both outer layers are hit, so it is a through hole and the inner layers need no search.
    if (o == 2) return 0;
    int i = 0;
    for (ZrLayerref* l : layers.vecInnerSignal) {
        if (l->GetLayer() && l->GetLayer()->IsNegtive()) continue;
        if (LayerAlignDrill(hole, l) == 1) ++i;
    }
    // Covers a step with a single outer layer: a hit there is a hit on every outer layer present
    // and counts as through.
    if (o == static_cast<int>(outers.size())) return 0;
    if (o == 1) return i >= 1 ? 1 : 0;
    return i >= 2 ? 2 : 0;
}

bool DrillAnalyze::IsBlindHole() {
    ReleaseAll(blindTables);
    laserTables.clear();
    if (!step) return false;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    // Without inner layers there is nowhere for a blind hole to end, and a sole drill layer is not
    // examined further.
    if (layers.vecInnerSignal.empty() || layers.vecDrill.size() < 2) return false;
    std::vector<ZrLayerref*> blind;
    for (ZrLayerref* drill : layers.vecDrill) {
        const int kind = LayerKind(drill);
        // The stored kind 3 settles the matter without looking at the holes; kind 1, non-plated,
        // is ruled out below.
        if (kind == 3) {
            blind.push_back(drill);
            continue;
        }
        if (kind == 1) continue;
        int blinds = 0, buried = 0, other = 0;
        // The layer roles are found once for all holes: finding them walks
        // every drill layer's entities.
        for (ZrEntity* e : drill->GetAllEntity()) {
            const int r = HoleThroughSignal(e, layers);
            (r == 1 ? blinds : r == 2 ? buried : other)++;
        }
        // Blind and buried holes are compared with the rest separately, not as a sum. 60 blind, 30
        // buried and 50 others make the layer blind; 40, 40 and 50 do not.
        if (blinds > other || buried > other) blind.push_back(drill);
    }
    for (ZrLayerref* drill : blind) {
        for (ZrEntity* e : drill->GetAllEntity()) {
            // The symbol gives the tool width; the entity's own box would be too wide for a
            // stroke, so it serves just when there is no symbol.
            const double d = e->GetSymbol() ? e->GetSymbol()->GetBoundBox().Width() : e->GetBoundBox().Width();
            DrlTable* table = nullptr;
            for (DrlTable* t : blindTables)
                if (t->layer == drill && std::fabs(t->dia - d) < kTol) table = t;
            if (!table) {
                table = new DrlTable;
                table->layer = drill;
                table->dia = d;
                blindTables.push_back(table);
            }
            table->holes.push_back(e);
        }
    }
    return !blind.empty();
}

// Rebuilds the blind tables first, which deletes the old ones, so pointers to earlier blind or
// laser tables are dead after this call.
bool DrillAnalyze::IslaserHole() {
    laserTables.clear();
    if (!IsBlindHole()) return false;
    return LaserTablesOfBlindTables();
}

// Picks from blind tables that are already built, avoiding a new walk over the drills. The chosen
// tables remain owned by blindTables.
bool DrillAnalyze::LaserTablesOfBlindTables() {
    laserTables.clear();
    for (DrlTable* t : blindTables)
        if (t->dia < 0.169) laserTables.push_back(t);
    return !laserTables.empty();
}

// ------------------------------------------------------------------ stored results

void DrillAnalyze::LoadAutoAuditResult(Json::Value& root) {
    // Other JSON types are refused up front, because looking up a member by name requires an
    // object.
    if (!root.isObject()) return;
    auto number = [](const Json::Value& v, double& out) { return ParseNumber(v, out); };
    // root is not const here, so looking up a missing key adds it with a null value. Reading can
    // thus change the caller's document.
    drlLayerCount = IntOf(root["drlLayer"]);
    drlCount = IntOf(root["drl+slot"]);
    double v;
    // Unreadable text keeps the present value, but a missing key reads as 0 and overwrites it.
    if (number(root["minDia"], v)) minDia = v;
    if (number(root["maxDia"], v)) maxDia = v;
    const Json::Value& slot = root["slot"];
    if (slot.isObject()) {
        slotCount = IntOf(slot["count"]);
        if (number(slot["minWidth"], v)) minSlotWidth = v;
        if (number(slot["maxLen"], v)) maxSlotLen = v;
    } else {
        slotCount = 0;
    }
    ZrJob* job = step ? step->GetJob() : nullptr;
    // Turns a stored layer name into the step's own layer. Null covers a missing job, a name that
    // is not text and a layer the job or step no longer has; entries with such a name are skipped.
    auto layerOf = [&](const Json::Value& name) -> ZrLayerref* {
        if (!job || !name.isString()) return nullptr;
        ZrLayer* layer = job->GetLayer(JsonTextToWide(name.asString()).c_str());
        return layer ? step->GetLayerrefByLayer(layer) : nullptr;
    };
    auto point = [&](const Json::Value& p, AcGePoint2d& out) {
        double x = 0, y = 0;
        // Members are looked up only on an object or a null value. A null point gives (0, 0); an
        // array or a text makes the entry fail.
        if (!p.isObject() && !p.isNull()) return false;
        if (!number(p["x"], x) || !number(p["y"], y)) return false;
        out = AcGePoint2d(x, y);
        return true;
    };
    auto holeHole = [&](const Json::Value& list, std::vector<HoleHoleDistResult*>& out) {
        if (!list.isArray()) return;
        for (const Json::Value& e : list) {
            if (!e.isObject()) continue;
            ZrLayerref* layer = layerOf(e["drlLrName"]);
            // Built on the stack and copied to the heap once all fields have been read, so a
            // rejected entry leaves nothing to free.
            HoleHoleDistResult r;
            if (!layer || !number(e["dist"], r.dist) || !point(e["fst"], r.fst) || !point(e["snd"], r.snd)) continue;
            r.layer = layer;
            out.push_back(new HoleHoleDistResult(r));
        }
    };
    auto holeSeg = [&](const Json::Value& list, std::vector<HoleSegDistResult*>& out) {
        if (!list.isArray()) return;
        for (const Json::Value& e : list) {
            if (!e.isObject()) continue;
            HoleSegDistResult r;
            r.drlLayer = layerOf(e["drlLrName"]);
            r.signLayer = layerOf(e["signLrName"]);
            if (!r.drlLayer || !r.signLayer || !number(e["dist"], r.dist) || !point(e["fst"], r.fst) ||
                !point(e["snd"], r.snd))
                continue;
            // Clone() supplies the heap copy that the list takes over. Entries keep their stored
            // order; no sorting is done here, so the front is the minimum only if the stored list
            // was sorted.
            out.push_back(r.Clone());
        }
    };
    const Json::Value& hh = root["holehole"];
    if (hh.isObject()) {
        holeHole(hh["sameNetVia"], sameNetVia);
        holeHole(hh["difNetVia"], difNetVia);
        holeHole(hh["plugNet"], plugNet);
    }
    const Json::Value& hs = root["holeSeg"];
    if (hs.isObject()) {
        // Fills the main lists alone. The inner and outer lists need SplitHoleSeg() afterwards.
        holeSeg(hs["via"], holeSegVia);
        holeSeg(hs["plug"], holeSegPlug);
    }
    // Stored rings carry no hole kind, so they go into ring and not into the plated or via lists.
    holeSeg(root["ring"], ring);
}
