/*
 * Measures gaps between features and turns those below a limit into segment records.
 * ZrBlindDrlDistanceCheck compares drill layers with each other and keeps every gap below the
 * limit, grouped by hole in mapGap, before it makes records. ZrNonMetaltoCopperDistance compares
 * non-plated through holes with signal layers and keeps only the nearest gap for each hole and
 * layer, in objects that it owns. Both poll the workspace's interrupt flag, and an interrupted
 * startCheck returns without filling mapResult.
 */
#include "auditcore/copper/ZrHoleGapChecks.h"

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

void CheckBlindDrlDistanceVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(shape)) return;
    HoleSegDistResult record;
    // The call also fills in the two nearest points, which later become the ends of the reported
    // segment.
    record.dist = pHole->GetGeoRef()->DistanceTo(shape->GetGeoRef(), record.fst, record.snd);
    // A gap equal to the limit is not recorded. Written this way round, the test also drops a
    // distance that is not a number.
    if (!(record.dist < limit)) return;
    minDist = std::min(minDist, record.dist);
    record.drlLayer = pPartner;
    record.signLayer = pOwn;
    vecResult.push_back(record);
}

// Takes the start of a span to be no greater than its end. Sharing one position is enough: 1 to 3
// and 3 to 5 meet, 1 to 2 and 3 to 4 do not. A drill layer without layer data never needs the
// check.
bool ZrBlindDrlDistanceCheck::isNeedCheck(ZrLayerref* a, ZrLayerref* b) const {
    if (!a || !b || !a->GetLayer() || !b->GetLayer()) return false;
    const int sA = a->GetLayer()->GetStartPos(), eA = a->GetLayer()->GetEndPos();
    const int sB = b->GetLayer()->GetStartPos(), eB = b->GetLayer()->GetEndPos();
    if (eB >= sA && sA >= sB) return true;
    // If b ends at or beyond the end of a, it is enough that a reaches the start of b. Otherwise b
    // ends first, and its start has to lie within a.
    if (eB < eA ? (eA >= sB && sB >= sA) : eA >= sB) return true;
    return eA >= eB && eB >= sA;
}

void ZrBlindDrlDistanceCheck::startCheck() {
    mapResult.clear();
    m_layersA.clear();
    m_layersB.clear();
    // The records of an earlier run belong to whoever read the map; the
    // gaps of an earlier run are not measured again.
    vecResult.clear();
    mapGap.clear();
    dMinDist = HUGE_VAL;
    if (!m_pStep) return;
    LayerAnalyze layers;
    layers.pStep = m_pStep;
    layers.StartAnalyze();
    for (ZrLayerref* drill : layers.vecDrill)
        if (SingleCheck::HasSpan(drill)) {
            // Both lists receive the same layers in the same order; the pair loop below relies on
            // that.
            m_layersA.push_back(drill);
            m_layersB.push_back(drill);
        }
    if (!m_layersA.empty()) {
        // The main drill is measured against the blind layers without asking isNeedCheck.
        if (layers.pMainDrill)
            for (ZrLayerref* blind : m_layersA) {
                if (ZrWorkspace::getInterrupt()) return;
                findOverlappingDrl(blind, layers.pMainDrill);
            }
        // Starting j after i takes each pair once and never a layer with itself: three layers give
        // 0-1, 0-2 and 1-2.
        for (std::size_t i = 0; i < m_layersA.size(); ++i)
            for (std::size_t j = i + 1; j < m_layersB.size(); ++j) {
                if (ZrWorkspace::getInterrupt()) return;
                if (isNeedCheck(m_layersA[i], m_layersB[j])) findOverlappingDrl(m_layersA[i], m_layersB[j]);
            }
    }
    // No record has been made up to here, so an interrupted run leaves vecResult empty and
    // dMinDist at HUGE_VAL.
    if (ZrWorkspace::getInterrupt()) return;
    for (const auto& entry : mapGap)
        for (const HoleSegDistResult& gap : entry.second) {
            std::vector<ZrLayerref*> pair{gap.signLayer, gap.drlLayer};
            vecResult.push_back(TransToResultSegSpirit(gap.fst, gap.snd, pair, 0.0508));
            dMinDist = std::min(dMinDist, gap.dist);
        }
    mapResult[kBlindDrlDistanceKey] = vecResult;
}

void ZrBlindDrlDistanceCheck::findOverlappingDrl(ZrLayerref* a, ZrLayerref* b) {
    if (!a || !b) return;
    a->NetExtract(SingleCheck::kNetGap);
    b->NetExtract(SingleCheck::kNetGap);
    a->ClearGeoSearched();
    b->ClearGeoSearched();
    for (const auto& net : SingleCheck::NetsOf(a))
        for (ZrGeoShape* hole : net.second) {
            if (ZrWorkspace::getInterrupt()) return;
            // Grown by the limit: partners whose boxes stay clear of the
            // hole's own box are just the gaps the check exists for.
            BoundBox box = hole->GetBoundBox();
            box.Extend(dLimit);
            CheckBlindDrlDistanceVisitor visitor(hole, b, a, dLimit);
            b->GeoSearchDiy(box, visitor);
            // A hole without gaps still gets an entry, with an empty list, which the record loop
            // in startCheck passes over.
            mapGap[SingleCheck::NextBlindGapKey()] = visitor.vecResult;
        }
}

// ---------------------------------------------------------------------------

ZrNonMetaltoCopperDistance::ZrNonMetaltoCopperDistance(const ZrNonMetaltoCopperDistance& other)
    : mapResult(other.mapResult),
      vecResult(other.vecResult),
      dLimit(other.dLimit),
      m_pStep(other.m_pStep),
      m_pWorkspace(other.m_pWorkspace),
      m_signals(other.m_signals),
      m_drills(other.m_drills) {
    // The gaps are cloned because each object deletes its own; sharing the pointers would delete
    // them twice. The records in vecResult are copied as plain pointers, since this class does not
    // free them.
    for (HoleSegDistResult* gap : other.vecDistResult) vecDistResult.push_back(gap->Clone());
}

ZrNonMetaltoCopperDistance& ZrNonMetaltoCopperDistance::operator=(const ZrNonMetaltoCopperDistance& other) {
    if (this == &other) return *this;
    // The copy is finished before anything here is freed, so an exception while cloning leaves
    // this object as it was. After the swap the temporary holds the emptied list, and its
    // destructor has nothing to delete.
    ZrNonMetaltoCopperDistance copy(other);
    FreeDistances();
    mapResult = copy.mapResult;
    vecResult = copy.vecResult;
    dLimit = copy.dLimit;
    m_pStep = copy.m_pStep;
    m_pWorkspace = copy.m_pWorkspace;
    m_signals = copy.m_signals;
    m_drills = copy.m_drills;
    vecDistResult.swap(copy.vecDistResult);
    return *this;
}

ZrNonMetaltoCopperDistance::~ZrNonMetaltoCopperDistance() {
    FreeDistances();
}

void ZrNonMetaltoCopperDistance::FreeDistances() {
    for (HoleSegDistResult* gap : vecDistResult) delete gap;
    // Emptying the list keeps a later call, such as the one in the destructor, from deleting the
    // same gaps again.
    vecDistResult.clear();
}

void ZrNonMetaltoCopperDistance::startCheck() {
    mapResult.clear();
    m_signals.clear();
    m_drills.clear();
    // A repeated run reports what it finds once, not on top of the last run.
    vecResult.clear();
    FreeDistances();
    if (!m_pStep) return;
    // The gap is measured to copper of other board nets only.
    m_pStep->ExtractBoardNet(SingleCheck::kNetGap);
    LayerAnalyze layers;
    layers.pStep = m_pStep;
    layers.StartAnalyze();
    for (ZrLayerref* layer : m_pStep->GetAllLayerref()) {
        ZrLayer* l = layer->GetLayer();
        // Shapes on a negative layer stand for missing copper, so a distance to them would not be
        // a distance to copper.
        if (l && l->GetLayerType() == LAYER_SIGNAL && !layer->IsNegtiveLayer()) m_signals.push_back(layer);
    }
    for (ZrLayerref* drill : layers.vecDrill)
        if (!SingleCheck::HasSpan(drill)) m_drills.push_back(drill);
    if (!m_signals.empty() && !m_drills.empty()) {
        for (ZrLayerref* layer : m_signals) layer->ClearGeoSearched();
        for (ZrLayerref* layer : m_drills) layer->ClearGeoSearched();
        for (ZrLayerref* drill : m_drills)
            for (ZrLayerref* signal : m_signals) {
                if (ZrWorkspace::getInterrupt()) return;
                findOverlappingDrl(drill, signal);
            }
    }
    mapResult[kNonMetalToCopperKey] = vecResult;
}

void ZrNonMetaltoCopperDistance::findOverlappingDrl(ZrLayerref* drill, ZrLayerref* signal) {
    if (!drill || !signal || !m_pStep) return;
    drill->NetExtract(SingleCheck::kNetGap);
    signal->NetExtract(SingleCheck::kNetGap);
    const BoundBox profile = m_pStep->GetProfBox();
    // Remembers where the gaps of this pair begin, as the list runs on over all pairs. With 3 gaps
    // before and 2 new ones, records are made for indices 3 and 4.
    const std::size_t first = vecDistResult.size();
    for (const auto& net : SingleCheck::NetsOf(drill)) {
        for (ZrGeoShape* hole : net.second) {
            // Leaves the loop instead of the method, so the gaps found so far still get their
            // records and both lists stay equally long. The test after this loop then ends the net
            // loop too.
            if (ZrWorkspace::getInterrupt()) break;
            // The whole hole box must lie within the profile; a hole that crosses the edge is
            // skipped. An invalid profile filters nothing.
            if (profile.IsValid() && !profile.Contain(hole->GetBoundBox())) continue;
            ZrEntity* entity = hole->GetSourceEntity();
            // Attribute 1 selects the non-plated holes. A hole without a source entity has no
            // attribute to read and is passed over.
            if (entity && entity->GetDrillAttribute() == 1) SeedSearch(signal, drill, hole);
        }
        if (ZrWorkspace::getInterrupt()) break;
    }
    std::vector<ZrLayerref*> pair{drill, signal};
    for (std::size_t i = first; i < vecDistResult.size(); ++i)
        vecResult.push_back(TransToResultSegSpirit(vecDistResult[i]->fst, vecDistResult[i]->snd, pair, 0.0508));
}

// Adds at most one gap for a hole and a signal layer, the nearest one. The visitor receives the
// hole's board net so that copper of that net can be told from foreign copper.
void ZrNonMetaltoCopperDistance::SeedSearch(ZrLayerref* signal, ZrLayerref* drill, ZrGeoShape* hole) {
    if (ZrWorkspace::getInterrupt() || !signal || !hole) return;
    BoundBox box = hole->GetBoundBox();
    box.Extend(dLimit);
    HoleSegDistanceVisitor1 visitor(hole, hole->GetBoardNetId(), dLimit);
    signal->GeoSearchDiy(box, visitor);
    // Nothing is allocated unless a shape was found and lies strictly below the limit.
    if (!visitor.nearest || !(visitor.minDist < dLimit)) return;
    HoleSegDistResult* gap = new HoleSegDistResult();
    gap->dist = visitor.minDist;
    gap->drlLayer = drill;
    gap->signLayer = signal;
    gap->fst = visitor.fst;
    gap->snd = visitor.snd;
    // The list takes ownership here; FreeDistances deletes the gap.
    vecDistResult.push_back(gap);
}
