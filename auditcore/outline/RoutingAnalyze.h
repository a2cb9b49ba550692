#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "auditcore/outline/RoutLoop.h"
#include "boardkit/model/ZrDerivedLayer.h"
#include "boardkit/shapes/BoundBox.h"

class ZrGeoLoop;
class ZrGeoShape;
class ZrLayerref;
class ZrSymbol;

// The mark of the rout data layers the analysis makes (see ZrDerivedLayer.h).
inline constexpr char kRoutDataLayerMark[] = "bool_layer_routData";

// Turns a rout layer into rout nets and classified tool-centre loops, draws
// the loops on a new rout data layer and hands the nets over on it.
//
// The analysis works on copies of the rout layer's strokes: bridging lines
// and widened strokes exist only in the nets, so the rout layer keeps its
// entities and shapes as they were. The nets it makes belong to the rout data
// layer (see RoutDataLayerref) and are freed with it; without a data layer
// (the rout layer in step has no step or job) they belong to the analyser.
class RoutingAnalyze {
public:
    RoutingAnalyze() = default;
    RoutingAnalyze(const RoutingAnalyze&) = delete;
    RoutingAnalyze& operator=(const RoutingAnalyze&) = delete;

    ZrLayerref* routLayer = nullptr;   // the rout layer to analyse; not owned
    ZrLayerref* drillLayer = nullptr;  // circular flashes for the loop classification; may be null
    ZrLayerref* dataLayer = nullptr;   // the rout data layer made by the analysis; owned by the step
    ZrSymbol* dataSymbol = nullptr;    // radius-0 circle for the outline lines; owned by the data layer
    bool silent = false;               // true: no two-outline warning
    // A data layer an earlier analysis made under the same name is replaced;
    // with Keep (a DFM run, whose history takes its own earlier layers back)
    // nothing is deleted and the new layer takes a free name.
    EarlierOutput earlierOutput = EarlierOutput::Replace;
    std::vector<RoutNet*> nets;        // in net-map order; not owned

    // The whole analysis: nets, loops and their classes, the two-outline
    // check, then the loops drawn on the data layer and the nets handed over.
    void StartAnalyze();
    // The preparation (data layer, nets, loops, classes) and the two-outline
    // check at 1.5; true with the two nets' boxes when two outlines come
    // closer. Nothing is drawn or handed over. The first argument is unused.
    bool CheckProfileClosed(double unused, BoundBox& box1, BoundBox& box2);

    // The steps, in the order StartAnalyze runs them.
    void ReadyAnalyzeNet();
    // Makes "<prefix>data" in the rout layer's step ("Defaultdata" when the
    // rout layer's name has no '.'), with the radius-0 circle symbol. The
    // name is claimed as ClaimDerivedLayerName does: a layer of that name
    // that is no earlier data layer (the user's, or the rout layer itself)
    // stays, and the new layer takes a free name.
    void CreateRoutDataLayer();
    // Layer nets at the gap 0.4 into rout nets of copied line, arc and quad
    // strokes; then which nets are outer.
    void AnalyzeNet();
    // Per net: gap bridging, the dominant half width, and contours into
    // loops, widening or doubling the strokes while the contours fail.
    void AnalyzeNetData();
    // Draws a short line from each free stroke end to the nearest stroke
    // within 0.381; the line goes into the net only.
    void BridgeRoutGaps(RoutNet* net);
    // 0: loops saved; 1: the outer contours are all inside the main one but
    // not final (widen once); 2: a contour sticks out of the main one (double).
    int AnalyzeCurNet(RoutNet* net, bool final);
    // False, changing nothing, above the half width 0.3048; otherwise doubles
    // every line and arc stroke of the net and the net's half width.
    bool DoubleRoutWidth(RoutNet* net);
    // Sets every line and arc stroke of the net to the half width plus d.
    void WidenRoutWidth(RoutNet* net, double d);
    // Turns one contour (a surface shape) into loops on the tool centre.
    void SaveNetLoop(bool outer, ZrGeoShape* contour, RoutNet* net);
    // Lines for outlines (and a lone groove of an inner net), coloured
    // surfaces carrying "ptr_routLoop" for the other loops.
    void CreateEntityToDataLayer();
    // The single loops of inner nets lying inside the loop: the holes of its
    // surface.
    void GetGrooveInsideSurface(RoutLoop* loop, std::vector<RoutLoop*>& out);
    // Links the nets into the data layer's hand-over list, stores its head
    // under "ptr_layerref_RoutData" and updates the layer.
    void SaveDataToLayer();
    // The class of an inner loop by its size and the drill holes on and in it.
    BoardAttribute GetLoopAttribute(RoutNet* net, ZrGeoLoop* loop);

    // Receives the two-outline warning text unless silent. The default logs
    // the text to stderr and records it in warnings; it never blocks.
    std::function<void(const std::wstring&)> warningCallback;
    std::vector<std::wstring> warnings;

    // A net whose box lies inside another net's box (edges may coincide) is
    // not outer.
    void AnalyzeNetAttribute();
    // Settles the undetermined loops of a net by where they touch its loop box:
    // rows of narrow loops along an edge are tabs, large near-rectangles on an
    // edge stay board, everything else is a groove.
    void AnalyzeRegionAttribute(RoutNet* net);
    // True when the loops, sorted by min x + min y, form an unbroken chain of
    // equal width (vertical) or height along an edge; one loop is no chain.
    bool CheckListLoopIsConnectTab(std::vector<RoutLoop*>& loops, bool vertical, BoundBox netBox);
    // Groove nets lying in no outline, or inside another groove, become
    // outline nets.
    void ReCheckNetAttribute();
    // The first pair of outer nets whose outlines come closer than margin.
    bool ProfileCheck(double margin, double& distance, BoundBox& box1, BoundBox& box2);
    // Smallest distance between the first outline loops of a and b, measured
    // from the edges of a near b; 100 when nothing was measured.
    double OutlineLoopDistance(RoutNet* a, double margin, RoutNet* b);
    // Formats the two-outline warning and hands it to the callback.
    void ReportCloseOutlines(const std::wstring& layerName, double distance, const BoundBox& box1,
                             const BoundBox& box2);

private:
    // A new net, owned by the data layer when there is one, else by the analyser.
    RoutNet* NewNet();
    std::vector<std::unique_ptr<RoutNet>> m_ownNets;
};

// The order of tab candidates: by box min x + min y.
bool ConnectTabOrder(RoutLoop* a, RoutLoop* b);
