#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "boardkit/shapes/ZrGeoShapeVisitor.h"

class PreparedLoops;
class ZrGeoShape;
class ZrJob;
class ZrLayer;
class ZrLayerref;

// Joins the layer nets of signal layers through the holes of drill layers
// into board nets and writes a board net id, from 1, on every shape of those
// layers. ZrStep::ExtractBoardNet fills one with the step's layers; an
// analysis may fill one with its own layers and run it. The builder does not
// own the layers in step.
//
// Board net ids follow the signal layers in order and their nets in
// ascending net id; holes that touch no copper come after every board net
// rooted in a signal layer. A non-plated hole connects nothing: it takes the
// board net of the first copper it lands on, and joins it to no other.
class BoardNet {
public:
    // A layer net: the layer in step and the net id; ordered by layer in step
    // first and net id second.
    using NetKey = std::pair<ZrLayerref*, std::int32_t>;
    using RelationMap = std::map<NetKey, std::vector<NetKey>>;

    BoardNet() = default;
    BoardNet(const BoardNet&) = default;
    BoardNet& operator=(const BoardNet&) = default;
    ~BoardNet() = default;

    // Relations, then numbering; each only while the job is not interrupted.
    void ExtractBoardNet();

    // Filled by the user of the builder.
    std::vector<ZrLayerref*> signalLayers;  // positive signal layers in step, in step order
    std::vector<ZrLayerref*> drillLayers;   // drill layers in step, in step order
    double gap = 0.0;                       // net gap of the layer nets, mm
    ZrJob* job = nullptr;                   // polled for interruption; none: never interrupted

    // For a drill net, the signal nets its holes land on, in signal-layer
    // order; for a signal net, the drill nets that land on it, in the order
    // found.
    RelationMap drillRelations;
    RelationMap signalRelations;

private:
    bool IsInterrupted() const;
    // Extracts the layer nets and relates every drill net to the signal nets
    // under its holes' centre on the layers its drill layer goes through.
    void GetRelationShipOfLayers();
    // Numbers the board nets.
    void SearchBoardNet();
    bool DrillThrough(ZrLayerref* drill, ZrLayerref* signal) const;
};

// Finds the first shape that the holes of one drill net land on: a surface
// containing a hole's centre, or one with holes whose loop around the centre
// comes closer to it than the hole radius (a hole in a clearance); a circle
// hole whose centre lies on the shape; any other hole that touches the shape.
// The search ends at the first shape found. Point tests on surfaces go
// through the searched layer's prepared loops when given.
class PlatedHoleVisitor : public ZrGeoShapeVisitor {
public:
    PlatedHoleVisitor() = default;
    bool IsInterrupt() override { return m_bFound; }
    void Access(void* item) override;

    void SetHoles(const std::vector<ZrGeoShape*>& holes) { m_holes = holes; }
    void SetPrepared(const PreparedLoops* prepared) { m_pPrepared = prepared; }
    bool IsFound() const { return m_bFound; }
    ZrGeoShape* GetFoundShape() const { return m_pFound; }

private:
    bool m_bFound = false;
    ZrGeoShape* m_pFound = nullptr;
    std::vector<ZrGeoShape*> m_holes;
    const PreparedLoops* m_pPrepared = nullptr;
};

// The board net id of the first shape of the net; 0 for a net without an
// entry or without shapes.
int GetBoardNetIdOfNet(ZrLayerref* layerref, int netId);

// Whether a drill layer is marked non-plated (layer attribute
// "int_DrillLayer_Attri" 1).
bool IsNonPlatedDrillLayer(const ZrLayer* layer);
// Marks the kind of a drill layer's holes (layer attribute
// "int_DrillLayer_Attri": 0 plated, 1 non-plated, 2 square holes, 3 blind or
// buried), making the layer's attribute table when it has none.
void SetDrillLayerKind(ZrLayer* layer, int kind);
// Whether a hole shape is non-plated: its drill layer is marked non-plated or
// its entity carries drill attribute 1.
bool IsNonPlatedHole(const ZrLayerref* drill, const ZrGeoShape* hole);
