#pragma once

#include <array>
#include <map>
#include <set>
#include <vector>

#include "boardkit/model/ZrEntityVisitor.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"

class PreparedLoops;
class ZrEntity;
class ZrJob;
class ZrLayerref;

// The shapes that have joined the net being grown and wait for their
// search. What joins a net does not depend on the order they are searched
// in; the list is taken from the back.
using WorkList = std::vector<ZrGeoShape*>;

// Gives a shape a net id the way net growth needs it: a surface shape takes
// it and hands it to its edge shapes; an edge shape hands it up to its
// surface shape (through any chain of parents); any other shape, and an edge
// shape without parent, takes it alone.
void SetShapeNetId(ZrGeoShape* shape, int id);

// Collects the positive entities that one negative entity cuts: drawn before
// it (object id not above the negative's), with boxes that meet the
// negative's, and either one of the two a surface or the two touching (below
// 1e-8). Each positive is taken once (searched mark).
class AffectPostiveVisitor : public ZrEntityVisitor {
public:
    explicit AffectPostiveVisitor(ZrEntity* negative) : m_pNegative(negative) {}
    void Access(void* item) override;

private:
    ZrEntity* m_pNegative;
};

// Net growth from one shape s of the work list: every shape without net id
// within the gap of s (or, for a surface, one that holds a point of s) joins
// s's net and is queued. For one search: a search hands each shape once, so
// the visitor sets no mark, and it can run while a surface search holding
// the searched marks is alive. Point tests on surfaces go through the
// layer's prepared loops when given.
class ContainedVisitor : public ZrGeoShapeVisitor {
public:
    ContainedVisitor(ZrGeoShape* seed, std::vector<ZrGeoShape*>* surfaces, WorkList* work, double gap,
                     const PreparedLoops* prepared = nullptr)
        : m_pSeed(seed), m_seedBox(seed->GetBoundBox()), m_pSurfaces(surfaces), m_pWork(work), m_gap(gap),
          m_pPrepared(prepared) {}
    ContainedVisitor(const ContainedVisitor&) = delete;
    ContainedVisitor& operator=(const ContainedVisitor&) = delete;
    void Access(void* item) override;

private:
    ZrGeoShape* m_pSeed;
    BoundBox m_seedBox;
    std::vector<ZrGeoShape*>* m_pSurfaces;
    WorkList* m_pWork;
    double m_gap;
    const PreparedLoops* m_pPrepared;
};

// Net growth inside one surface shape t of the net: a shape without net id
// whose point lies inside t (or a surface holding a point of t) joins t's
// net and is queued. Uses the searched marks of the base; point tests as in
// ContainedVisitor.
class GeoShapeInSurfaceVisitor : public ZrGeoShapeVisitor {
public:
    GeoShapeInSurfaceVisitor(ZrGeoShape* surface, std::vector<ZrGeoShape*>* surfaces, WorkList* work,
                             double gap, const PreparedLoops* prepared = nullptr)
        : m_pSurface(surface), m_surfaceBox(surface->GetBoundBox()), m_pSurfaces(surfaces), m_pWork(work), m_gap(gap),
          m_pPrepared(prepared) {}
    void Access(void* item) override;

private:
    ZrGeoShape* m_pSurface;
    BoundBox m_surfaceBox;
    std::vector<ZrGeoShape*>* m_pSurfaces;
    WorkList* m_pWork;
    double m_gap;
    const PreparedLoops* m_pPrepared;
};

// The worker of one ZrLayerref::NetExtract: builds the layer's shapes
// (positives cut by the negatives drawn after them), indexes them and
// numbers the nets. Lives only during the extraction; without a job it
// cannot be interrupted.
class LayerNetExtractor {
public:
    LayerNetExtractor(ZrJob* job, ZrLayerref* layer, double gap) : m_pJob(job), m_pLayer(layer), m_gap(gap) {}
    LayerNetExtractor(const LayerNetExtractor&) = delete;
    LayerNetExtractor& operator=(const LayerNetExtractor&) = delete;

    // Shapes, shape index, net ids; stops before each of the three once the
    // job is interrupted.
    void Extract();
    // The job's interrupt flag; false without a job.
    bool IsInterrupted() const;

private:
    // False when interrupted.
    bool FindAffectedPositives();
    void BuildShapes();
    // The positive's area minus the negatives', as new surface shapes whose
    // source entity is the positive; nothing when interrupted.
    void CutPositive(ZrEntity* positive, const std::vector<ZrEntity*>& negatives, std::vector<ZrGeoShape*>& out);
    void NumberNets();
    // One seeding pass over the shapes of the kind (any other kind than the
    // first three with allOthers).
    void NumberNetsOfType(GeoType type, bool allOthers, int& counter);
    void GrowNet(ZrGeoShape* seed);
    // Drains the work list; false when interrupted (both lists emptied).
    bool DrainWork(WorkList& work, std::vector<ZrGeoShape*>& surfaces);
    // True when a circle of the same centre and radius was searched around
    // before for the net being grown (and records the circle otherwise): the
    // second search would test the same shapes against the same geometry and
    // give nothing new, since everything the first one joined already has
    // the net's id. Coincident pads and holes would otherwise cost one
    // search over all of them each.
    bool SameCircleSearched(ZrGeoShape* shape);

    ZrJob* m_pJob;
    ZrLayerref* m_pLayer;
    double m_gap;
    ZrGeoShape* m_pSeed = nullptr;
    // The layer's prepared loops while the nets are numbered.
    const PreparedLoops* m_pPrepared = nullptr;
    std::set<std::array<double, 3>> m_searchedCircles;
    std::map<ZrEntity*, std::vector<ZrEntity*>> m_cutMap;
};
