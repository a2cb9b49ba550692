#pragma once

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "boardkit/shapes/ZrGeoShapeVisitor.h"

class ZrEntity;
class ZrGeoShape;
class ZrJob;
class ZrLayerref;
class ZrSurface;

// What the conversions of one thread made while a recording was open: the
// region pads added (in their layers), the strokes they replaced (out of
// their layers, not released: they still know their layer) and the layer
// refs the conversions marked, each in the order of the change.
struct Line2PadChanges {
    std::vector<ZrEntity*> pads;
    std::vector<ZrEntity*> strokes;
    std::vector<ZrLayerref*> marked;
    bool empty() const { return pads.empty() && strokes.empty() && marked.empty(); }
};

// Releases the strokes and forgets all of the changes.
void releaseLine2PadStrokes(Line2PadChanges& changes);

// Records the conversions made on this thread from its construction to its
// end, so that a caller can take them back (a DFM run keeps its own changes
// apart from the user's design). Recordings nest; the innermost records.
// The strokes not taken (Take) are released at the end, as a conversion
// without a recording releases them at once.
class Line2PadRecording {
public:
    Line2PadRecording();
    ~Line2PadRecording();
    Line2PadRecording(const Line2PadRecording&) = delete;
    Line2PadRecording& operator=(const Line2PadRecording&) = delete;

    // What was recorded so far; the recording starts again empty.
    Line2PadChanges Take();
    // The open recording of this thread, or null.
    static Line2PadRecording* Current();
    Line2PadChanges& Changes() { return changes; }

private:
    Line2PadChanges changes;
    Line2PadRecording* outer = nullptr;
};

// Replaces pads drawn as bunches of overlapping strokes by region pads:
// each net of candidate strokes is united into regions marked
// "bool_entity_line2Pad", and the strokes go. A layer ref is converted at
// most once ("bool_Layerref_Line2Pad" on it), except that a run whose net
// extraction was interrupted converts nothing and leaves the layer unmarked,
// so that a later run converts it.
class LayerLine2Pad {
public:
    virtual ~LayerLine2Pad() = default;
    LayerLine2Pad(const LayerLine2Pad&) = default;
    LayerLine2Pad& operator=(const LayerLine2Pad&) = default;

    // 0 when at least one stroke entity was replaced, 1 when nothing changed.
    int StartLine2Pad();

    ZrJob* job = nullptr;  // its interrupt flag governs the net extraction

protected:
    explicit LayerLine2Pad(ZrLayerref* layerref) : layer(layerref) {}

    // Fills the net ids, candidates and net entities.
    virtual void CollectSeg() = 0;
    // Groups the candidates by net and drops the groups IllegalCheck rejects.
    void NetGroup();
    // A group may be converted: at most 300 shapes, and a lone shape only
    // when it is a line.
    bool IllegalCheck(std::vector<ZrGeoShape*>& group);
    int DoLine2Pad();

    // Runs the net extraction of the layer ref with the job; false when the
    // job was interrupted.
    bool ExtractNets(ZrLayerref* layerref);
    // What the net extraction does first, for a layer ref whose nets are not
    // needed: takes the job and brings the entity index up to date (an
    // extraction would have); false when the job was interrupted.
    bool UpdateWithoutNets(ZrLayerref* layerref);
    void AddCandidate(ZrGeoShape* shape, bool entityOnce);

    ZrLayerref* layer = nullptr;
    std::vector<int> netIds;
    std::vector<ZrGeoShape*> candidates;
    std::vector<std::pair<int, ZrEntity*>> netEntities;
    // Lookups beside the lists above, so that each candidate costs the same
    // on a layer of many nets: the nets listed, the entities listed and each
    // net's candidates, in candidate order.
    std::unordered_set<int> listedNets;
    std::unordered_set<ZrEntity*> listedEntities;
    std::unordered_map<int, std::vector<ZrGeoShape*>> candidatesOfNet;
    std::map<int, std::vector<ZrGeoShape*>> groups;
    bool interrupted = false;
};

// Converts a solder-mask layer: every line or arc with a symbol of non-zero
// size is a candidate.
class MaskLayerLine2Pad : public LayerLine2Pad {
public:
    MaskLayerLine2Pad() : LayerLine2Pad(nullptr) {}
    explicit MaskLayerLine2Pad(ZrLayerref* maskLayer) : LayerLine2Pad(maskLayer) {}

private:
    void CollectSeg() override;
};

// Converts a signal layer under the openings of its solder-mask layer.
class SignalLayerLine2Pad : public LayerLine2Pad {
public:
    SignalLayerLine2Pad(ZrLayerref* signalLayer, ZrLayerref* maskLayer)
        : LayerLine2Pad(signalLayer), mask(maskLayer) {}

private:
    void CollectSeg() override;
    ZrLayerref* mask = nullptr;
};

// Collects the signal shapes that lie inside one mask opening.
class SignalLine2PadVisitor : public ZrGeoShapeVisitor {
public:
    SignalLine2PadVisitor(std::vector<ZrGeoShape*>* foundShapes, ZrSurface* openingRegion)
        : found(foundShapes), opening(openingRegion) {}
    void Access(void* item) override;

private:
    std::vector<ZrGeoShape*>* found;
    ZrSurface* opening;
};

// Takes the conversion's mark off the layer ref (it will be converted again)
// or puts it back.
void unmarkLine2Pad(ZrLayerref* layerref);
void markLine2Pad(ZrLayerref* layerref);
