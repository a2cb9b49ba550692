/*
 * Takes the shapes of a layer one by one as seeds, asks the layer's index for shapes near each
 * seed and measures the gap to those of other board nets. The visitor lives for one seed, while
 * the result list and the pair table it writes to live in MinLineSpace and carry the smallest gap
 * per net pair from seed to seed. After the layers are walked, the results are sorted and then
 * split by kind, in that order, because the short lists rely on ascending distances. Stored
 * results can be loaded from JSON instead, already split by kind.
 */
#include "auditcore/copper/MinLineSpace.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "auditcore/copper/DeadCopper.h"
#include "auditcore/copper/SingleCheck.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

constexpr double kDistinct = 0.00254;
constexpr std::size_t kShortList = 5;

// A shape without a source entity counts as no pad, which puts it on the track side in Classify.
bool IsPad(ZrGeoShape* shape) {
    ZrEntity* e = shape ? shape->GetSourceEntity() : nullptr;
    return e && e->GetEntityType() == ENTITY_FLASH;
}

}  // namespace

bool MinLineSpaceResult::operator==(const MinLineSpaceResult& o) const {
    return pLayer == o.pLayer &&
           ((nNetId1 == o.nNetId1 && nNetId2 == o.nNetId2) || (nNetId1 == o.nNetId2 && nNetId2 == o.nNetId1));
}

bool MinLineSpaceResult::SimilarityResult(const MinLineSpaceResult& o) const {
    return std::fabs(dDistance - o.dDistance) < 2.54e-4;
}

bool MinLineSpaceResultCompare(const MinLineSpaceResult* a, const MinLineSpaceResult* b) {
    return a->dDistance < b->dDistance;
}

std::size_t MinLineSpaceVisitor::PairHash::operator()(const PairKey& k) const {
    std::size_t h = std::hash<const void*>()(k.layer);
    // The low id fills the upper 32 bits and the high id the lower ones. The cast to unsigned
    // keeps a negative high id from spreading its sign bits over the low id.
    h ^= std::hash<long long>()((static_cast<long long>(k.low) << 32) ^ static_cast<unsigned>(k.high)) + 0x9e3779b9 +
         (h << 6) + (h >> 2);
    return h;
}

MinLineSpaceVisitor::MinLineSpaceVisitor(ZrLayerref* layer, double limit, ZrGeoShape* seed,
                                         std::vector<MinLineSpaceResult*>* results, PairTable* table)
    : m_pLayer(layer), m_dLimit(limit), m_pSeed(seed), m_pResults(results), m_pTable(table) {}

// The searched marks sit on the shapes themselves. Unless they are taken back here, the next
// seed's visitor would pass over everything this one has met.
MinLineSpaceVisitor::~MinLineSpaceVisitor() {
    for (ZrGeoShape* s : m_marked) s->SetSearched(false);
}

bool MinLineSpaceVisitor::Accepts(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    ZrGeo* geo = shape->GetGeoRef();
    if (!geo || !m_pSeed->GetGeoRef() || geo->GetGeoType() == GEO_SURFACE) return false;
    if (shape->GetBoardNetId() == m_pSeed->GetBoardNetId() || shape->IsDeadCopper()) return false;
    // The gap between two boxes is no larger than the gap between the shapes inside them, so this
    // cheap test drops no pair that lies within the limit.
    return !(shape->GetBoundBox().Distance(m_pSeed->GetBoundBox()) > m_dLimit);
}

void MinLineSpaceVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (shape->IsSearched()) return;
    // The mark is set before the shape is judged, so a refused shape that the index offers again
    // is passed over too, and the destructor unmarks both kinds.
    shape->SetSearched(true);
    m_marked.push_back(shape);
    if (!Accepts(item)) return;
    AcGePoint2d onSeed, onOther;
    const double d = m_pSeed->GetGeoRef()->DistanceTo(shape->GetGeoRef(), onSeed, onOther);
    // Shapes that touch leave no clearance to report, so the gap must exceed kTouch; a gap of
    // exactly the limit still counts.
    if (!(d <= m_dLimit && d > SingleCheck::kTouch)) return;
    const int a = m_pSeed->GetBoardNetId();
    const int b = shape->GetBoardNetId();
    // Ordering the ids makes both directions meet in one record: seed net 7 against net 3 and seed
    // net 3 against net 7 both give low 3 and high 7.
    const PairKey key{m_pLayer, std::min(a, b), std::max(a, b)};
    auto it = m_pTable->find(key);
    if (it == m_pTable->end()) {
        auto* r = new MinLineSpaceResult();
        r->pLayer = m_pLayer;
        r->dDistance = d;
        r->pShape1 = m_pSeed;
        r->pShape2 = shape;
        r->nNetId1 = a;
        r->nNetId2 = b;
        r->point1 = onSeed;
        r->point2 = onOther;
        m_pResults->push_back(r);
        m_pTable->emplace(key, r);
    } else if (d < it->second->dDistance) {
        MinLineSpaceResult* r = it->second;
        r->dDistance = d;
        r->pShape1 = m_pSeed;
        r->pShape2 = shape;
        r->point1 = onSeed;
        r->point2 = onOther;
    }
}

MinLineSpace::~MinLineSpace() { ClearResult(); }

// vecResult owns the records; the three categories and the pair table hold the same pointers. They
// are emptied together, since a table entry left behind would hand a deleted record to the next
// search.
void MinLineSpace::ClearResult() {
    for (MinLineSpaceResult* r : vecResult) delete r;
    vecResult.clear();
    vecSegSeg.clear();
    vecSegPad.clear();
    vecPadPad.clear();
    m_pairs.clear();
}

void MinLineSpace::SortResult() { std::stable_sort(vecResult.begin(), vecResult.end(), MinLineSpaceResultCompare); }

// The front is the smallest only once SortResult has run.
double MinLineSpace::GetMinSpaceValue() const { return vecResult.empty() ? -1.0 : vecResult.front()->dDistance; }

void MinLineSpace::AnalyseMinLineSpace() {
    if (!pStep) return;
    // Board nets come first because the visitor tells shapes apart by their board net ids, and
    // dead copper is determined before the walk because seeds and neighbours are both filtered by
    // it.
    pStep->ExtractBoardNet(kNetGap);
    if (ZrWorkspace::getInterrupt()) return;
    if (bDeadCopper) {
        CopperDeadAnalyze dead;
        dead.pStep = pStep;
        dead.AnalyzeAllLayers();
    }
    for (ZrLayerref* layer : pStep->GetAllLayerref()) {
        if (ZrWorkspace::getInterrupt()) return;
        ZrLayer* l = layer->GetLayer();
        if (!l || l->GetLayerType() != LAYER_SIGNAL || layer->IsNegtiveLayer() || l->IsNegtive()) continue;
        AnalyseOneLayer(layer);
    }
    // A layer interrupted in its walk leaves the run unsorted too.
    if (ZrWorkspace::getInterrupt()) return;
    SortResult();
    Classify();
}

// Only adds to or improves the records. A caller that uses this directly has to sort the results
// itself before reading the minimum.
void MinLineSpace::AnalyseOneLayer(ZrLayerref* layer) {
    if (!layer) return;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        if (ZrWorkspace::getInterrupt()) return;
        ZrGeoShape* shape = ZrGeoShape::FromLink(p);
        if (shape->IsDeadCopper() || !shape->GetGeoRef()) continue;
        if (shape->GetGeoRef()->GetGeoType() != GEO_SURFACE) {
            SeedSearch(layer, shape);
            continue;
        }
        // A surface is searched edge by edge, so the gap is measured from its outline. The visitor
        // refuses whole surfaces as neighbours, which makes this the way a pour enters the
        // comparison.
        std::vector<ZrGeoShape*> edges;
        static_cast<ZrGeoSurface*>(shape->GetGeoRef())->CallSubShapes(edges);
        for (ZrGeoShape* e : edges) SeedSearch(layer, e);
    }
}

void MinLineSpace::SeedSearch(ZrLayerref* layer, ZrGeoShape* seed) {
    if (ZrWorkspace::getInterrupt()) return;
    BoundBox box = seed->GetBoundBox();
    if (!box.IsValid()) return;
    // With the limit of 0.254, a seed whose box ends at x = 1.0 searches up to x = 1.254, so a
    // neighbour exactly at the limit is still reached.
    box.Extend(dLimit);
    MinLineSpaceVisitor visitor(layer, dLimit, seed, &vecResult, &m_pairs);
    layer->GeoSearchDiy(box, visitor);
}

void MinLineSpace::Classify() {
    vecSegSeg.clear();
    vecSegPad.clear();
    vecPadPad.clear();
    // The categories inherit the order of vecResult, which is why sorting comes before this.
    for (MinLineSpaceResult* r : vecResult) {
        const int pads = (IsPad(r->pShape1) ? 1 : 0) + (IsPad(r->pShape2) ? 1 : 0);
        (pads == 0 ? vecSegSeg : pads == 1 ? vecSegPad : vecPadPad).push_back(r);
    }
}

void MinLineSpace::ShortList(const std::vector<MinLineSpaceResult*>& category, std::vector<MinLineSpaceResult*>& out) {
    // A category of up to five goes out whole; the spacing rule below applies to longer ones.
    if (category.size() <= kShortList) {
        out = category;
        return;
    }
    out.clear();
    // The smallest finding is always taken, however close to touching; the
    // later ones must differ from the last one taken.
    out.push_back(category.front());
    double last = category.front()->dDistance;
    for (std::size_t i = 1; i < category.size(); ++i) {
        MinLineSpaceResult* r = category[i];
        // Compared with the last one taken, not with the previous entry: of 0.100, 0.101, 0.103
        // and 0.104 the list takes 0.100 and 0.103, as the others lie within 0.00254 of the one
        // taken before them.
        if (std::fabs(r->dDistance - last) < kDistinct) continue;
        if (out.size() >= kShortList) break;
        out.push_back(r);
        last = r->dDistance;
    }
}

void MinLineSpace::GetSegSegResult(std::vector<MinLineSpaceResult*>& out) const { ShortList(vecSegSeg, out); }
void MinLineSpace::GetSegPadResult(std::vector<MinLineSpaceResult*>& out) const { ShortList(vecSegPad, out); }
void MinLineSpace::GetPadPadResult(std::vector<MinLineSpaceResult*>& out) const { ShortList(vecPadPad, out); }

void MinLineSpace::LoadAutoAuditResult(const Json::Value& root) {
    ClearResult();
    if (!root.isObject()) return;
    // On a constant object a missing key yields a null value, which ParseItem passes over as it is
    // no array.
    ParseItem(root["segseg"], vecSegSeg);
    ParseItem(root["segPad"], vecSegPad);
    ParseItem(root["padPad"], vecPadPad);
}

// Loaded records carry no shapes, so the category must come from the array they stand in; Classify
// would count them all as track to track.
void MinLineSpace::ParseItem(const Json::Value& items, std::vector<MinLineSpaceResult*>& category) {
    if (!items.isArray() || !pStep) return;
    ZrJob* job = pStep->GetJob();
    if (!job) return;
    // Numbers are expected as text; any other kind of value, like text that is no number, reads as
    // 0.
    auto number = [](const Json::Value& v) { return v.isString() ? std::atof(v.asCString()) : 0.0; };
    for (const Json::Value& item : items) {
        if (!item.isObject()) continue;
        const Json::Value& name = item["layer"];
        if (!name.isString()) continue;
        ZrLayer* layer = job->GetLayer(ZrStringToWString(name.asString()).c_str());
        ZrLayerref* ref = layer ? pStep->GetLayerrefByLayer(layer) : nullptr;
        // An item whose layer the job or the step does not have is dropped before a record is
        // allocated.
        if (!ref) continue;
        auto* r = new MinLineSpaceResult();
        r->pLayer = ref;
        r->dDistance = number(item["dist"]);
        const Json::Value& fst = item["fst"];
        const Json::Value& snd = item["snd"];
        if (fst.isObject()) r->point1 = AcGePoint2d(number(fst["x"]), number(fst["y"]));
        if (snd.isObject()) r->point2 = AcGePoint2d(number(snd["x"]), number(snd["y"]));
        vecResult.push_back(r);
        category.push_back(r);
    }
}
