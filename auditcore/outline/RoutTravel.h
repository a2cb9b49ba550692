#pragma once

#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

class ZrEntity;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// Builds a step's board profile from strokes the user drew or selected: the
// tool-centre line of a closed rout, the outline of open strokes, the loop
// traced through the strokes (closed-profile mode) or the bounding rectangle
// of the selection. The selections and the layer are not owned; copies share
// them. The analysis never changes the layer's shapes.
class RoutTravel {
public:
    RoutTravel() = default;
    ~RoutTravel() = default;
    RoutTravel(const RoutTravel&) = default;
    RoutTravel& operator=(const RoutTravel&) = default;

    // Empties the selections and the result loops; keeps the layer.
    void Init();
    // Appends the profile loops of the selection (or of the whole layer when
    // nothing is selected). False when nothing is selected and there is no
    // layer, or when selected shapes form no contour.
    bool AnalyzeRout();
    // The bounding rectangle of the selection (or of the layer) as the only
    // loop; nothing changes for an empty box.
    void AnalyzeBoundboxProfile();
    // Replaces the step's profile by the result loops.
    void AddToProfile(ZrStep* step);

    ZrLayerref* layer = nullptr;
    std::vector<ZrEntity*> selectedEntities;
    // Shapes that are not lines or arcs are dropped from this list.
    std::vector<ZrGeoShape*> selectedShapes;
    bool closedProfile = false;
    std::vector<std::vector<AcGePoint2d>> profileLoops;

private:
    void AnalyzeLayer(ZrLayerref* layer);
    // Keeps only the line and arc strokes of the list and returns their
    // dominant half width; the shapes themselves are left as they are.
    double GeoCheck(std::vector<ZrGeoShape*>& shapes);
    BoundBox GetEntsBoundBox(std::vector<ZrEntity*>& entities);
    // Set by GeoCheck when every stroke takes the dominant width, not only
    // the thin ones.
    bool m_setAll = false;
};

// One loop search over strokes of a common half width.
struct TravelLoopSearch {
    std::vector<ZrGeoShape*> strokes;
    double halfWidth = 0.0;
    // Every stroke drawn with the half width; otherwise only strokes thinner
    // than 0.0127.
    bool setAll = false;
    std::vector<AcGePoint2d> points;
    // False when the strokes give no contour.
    bool Search();
};
