#pragma once

#include <functional>
#include <string>
#include <vector>

#include "auditcore/outline/RoutLoop.h"
#include "boardkit/shapes/BoundBox.h"

class ZrLayerref;
class ZrSymbol;

// Turns a rout layer into rout nets and classified tool-centre loops.
// The members below work on the nets alone; the layer-building steps come
// with the data layer.
class RoutingAnalyze {
public:
    RoutingAnalyze() = default;

    ZrLayerref* routLayer = nullptr;   // the rout layer to analyse; not owned
    ZrLayerref* drillLayer = nullptr;  // circular flashes for the loop classification; may be null
    ZrLayerref* dataLayer = nullptr;   // the rout data layer made by the analysis; owned by the step
    ZrSymbol* dataSymbol = nullptr;    // radius-0 circle for the outline lines; owned by the data layer
    bool silent = false;               // true: no two-outline warning
    std::vector<RoutNet*> nets;        // in net-map order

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
};

// The order of tab candidates: by box min x + min y.
bool ConnectTabOrder(RoutLoop* a, RoutLoop* b);
