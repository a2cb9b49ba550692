#pragma once

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "boardkit/model/ZrEntityVisitor.h"

class ZrEntity;
class ZrGeoShape;
class ZrLayerref;

// How the entities of the effective layers relate to the references.
enum SELECTION_MODE : int {
    SELECTION_TOUCH = 0,     // entities touching a reference
    SELECTION_DISJOINT = 1,  // entities touching no reference
    SELECTION_COVERED = 2,   // entities lying wholly within one reference
    SELECTION_INCLUDE = 3,   // entities wholly containing one reference
};

// Where the references come from.
enum REFERENCE_TYPE : int {
    REFERENCE_CURRENT_SELECTION = 0,  // the selected entities of the work step
    REFERENCE_FILTER = 1,             // the entities of one layer passing a filter
};

struct LAYERREF_ENTITY_MAP {
    ZrLayerref* layerref = nullptr;
    std::vector<ZrEntity*> entities;
};

// Which entities of the filter layer serve as references; every set flag
// must pass.
struct FILTER_INFO {
    ZrLayerref* layerref = nullptr;
    bool onlySeg = false;
    bool onlyPad = false;
    bool onlySurface = false;
    bool onlyArc = false;
    bool excludeAll = false;
    bool onlyPositive = false;
    bool onlyNegative = false;
};

// Visits the candidates near one reference entity. The shapes of each
// candidate are made once per selection run and kept in a cache shared by
// all references of that run.
class ReferenceSelectionGeoVisitor : public ZrEntityVisitor {
public:
    ReferenceSelectionGeoVisitor() = default;
    ~ReferenceSelectionGeoVisitor() override;
    ReferenceSelectionGeoVisitor(const ReferenceSelectionGeoVisitor&) = delete;
    ReferenceSelectionGeoVisitor& operator=(const ReferenceSelectionGeoVisitor&) = delete;

    void Access(void* item) override { (void)item; }
    // Replaces the reference and its shapes.
    void SetReference(ZrEntity* reference);
    // Frees the reference shapes and every cached candidate's shapes.
    void ClearShapes();

    ZrEntity* refEntity = nullptr;
    std::vector<ZrGeoShape*> refShapes;

protected:
    // Whether a candidate touches a reference shape (distance below 1e-8).
    bool Touches(ZrEntity* candidate);
    // Whether every shape of the inner side lies within the outer side's
    // shapes: the area of it that they cover falls short of its own area by
    // at most a millionth (and 1e-9 mm^2). With candidateInside the
    // candidate is the inner side, otherwise the reference. A side without
    // area never qualifies.
    bool Covers(ZrEntity* candidate, bool candidateInside);
    // The visitors' common step: the reference itself is passed over and
    // unselected; any other entity not yet searched is selected and marked
    // searched when the test holds.
    template <typename Test>
    void SelectWhen(void* item, Test test);

private:
    const std::vector<ZrGeoShape*>& CandidateShapes(ZrEntity* candidate);
    std::unordered_map<ZrEntity*, std::vector<ZrGeoShape*>> m_cache;
};

class TouchSelectionGeoVisitor : public ReferenceSelectionGeoVisitor {
public:
    void Access(void* item) override;
};

class DisjointSelectionGeoVisitor : public ReferenceSelectionGeoVisitor {
public:
    void Access(void* item) override;
};

class CoveredSelectionGeoVisitor : public ReferenceSelectionGeoVisitor {
public:
    void Access(void* item) override;
};

class IncludeSelectionGeoVisitor : public ReferenceSelectionGeoVisitor {
public:
    void Access(void* item) override;
};

// Selects the entities of chosen layers by their relation to reference
// entities: those touching a reference, those touching none, those lying
// within a reference, or those containing one.
class ReferenceSelection {
public:
    ReferenceSelection() = default;
    // A copy takes every parameter and result but no visitor: it makes its
    // own at its next run.
    ReferenceSelection(const ReferenceSelection& other);
    ReferenceSelection& operator=(const ReferenceSelection& other);
    ~ReferenceSelection();

    int Init() { return 0; }
    int SetMode(SELECTION_MODE m);
    SELECTION_MODE GetMode() const { return mode; }
    int SetSelectionSrcType(REFERENCE_TYPE t);
    REFERENCE_TYPE GetSelectionSrcType() const { return srcType; }
    int SetEffectiveLrf(std::vector<ZrLayerref*> layers);
    std::vector<ZrLayerref*> GetEffectiveLrf() const { return effectiveLrfs; }
    int SetFilterInfo(FILTER_INFO info);
    FILTER_INFO GetFilterInfo() const { return filterInfo; }
    bool NeedDoSelection() const { return needSelection; }
    int DoSelection();
    // -1 before the first run.
    int GetCurrentSelectionPara(SELECTION_MODE& m, REFERENCE_TYPE& t, std::vector<ZrLayerref*>& layers) const;
    int GetSelectionByLayerref(ZrLayerref* layer, std::vector<ZrEntity*>& out) const;
    int GetAllSelectionEntity(std::vector<ZrEntity*>& out) const;
    int GetAllSelectionEntity(std::vector<LAYERREF_ENTITY_MAP>& out) const;

private:
    void CopyFrom(const ReferenceSelection& other);
    void GetCurSelectEntityInfo(std::vector<LAYERREF_ENTITY_MAP>& out);
    void GetFilterEntityInfo(std::vector<LAYERREF_ENTITY_MAP>& out);
    void ReferenceSelectToLayerref(const LAYERREF_ENTITY_MAP& refs, ZrLayerref* layer);
    static ReferenceSelectionGeoVisitor* GetVisitorBySelectionMode(SELECTION_MODE m);

    std::vector<LAYERREF_ENTITY_MAP> refInfo;
    std::vector<LAYERREF_ENTITY_MAP> results;
    bool needSelection = true;
    bool hasRun = false;
    std::unique_ptr<ReferenceSelectionGeoVisitor> visitor;
    SELECTION_MODE mode = SELECTION_TOUCH;
    REFERENCE_TYPE srcType = REFERENCE_CURRENT_SELECTION;
    std::vector<ZrLayerref*> effectiveLrfs;
    FILTER_INFO filterInfo;
    SELECTION_MODE lastMode = SELECTION_TOUCH;
    REFERENCE_TYPE lastSrcType = REFERENCE_CURRENT_SELECTION;
    std::vector<ZrLayerref*> lastEffectiveLrfs;
    FILTER_INFO lastFilterInfo;
};
