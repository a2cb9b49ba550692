#pragma once

#include "geometry/AcGePoint2d.h"

class ZrEntity;
class ZrLayerref;

// The mark of the scaled rout copies (see ZrDerivedLayer.h).
inline constexpr char kScaledRoutLayerMark[] = "bool_layer_scaledRout";

// A copy of a rout layer stretched by X and Y factors (in units of
// 1 / zoomFactorMultiple, ten-thousandths by default) about a centre, so that
// a rout program can follow material that shrinks or grows. The copy is a new
// layer of the same step named "<name>_X<x>Y<y>.rou".
class RoutingToolPathAmend {
public:
    ZrLayerref* sourceLayerref = nullptr;  // the rout layer to copy
    ZrLayerref* copyLayerref = nullptr;    // the copy once made; owned by the step
    AcGePoint2d zoomCentre;
    double xScale = 1;  // xZoomFactor / zoomFactorMultiple + 1
    double yScale = 1;
    int xZoomFactor = 0;
    int yZoomFactor = 0;
    double zoomFactorMultiple = 10000;

    void SetXZoomFactor(int f);
    int GetXZoomFactor() const { return xZoomFactor; }
    void SetYZoomFactor(int f);
    int GetYZoomFactor() const { return yZoomFactor; }
    // Ignored within 1e-8 of 0; otherwise recomputes both scales.
    void SetZoomFactorMultiple(double m);
    double GetZoomFactorMultiple() const { return zoomFactorMultiple; }

    // Makes the scaled copy, replacing an earlier scaled copy of its name; a
    // layer of that name that is no scaled copy (the user's) stays, and the
    // copy takes a free name (ClaimDerivedLayerName). Nothing without a
    // source layer in a step.
    void CreateOffsetRouting();
    // The point scaled about zoomCentre.
    AcGePoint2d ZoomPoint(AcGePoint2d p) const;

private:
    void ZoomEntity(ZrEntity* entity) const;
};

// Runs the rout analysis on a rout layer and the tool paths on the rout data
// it makes, keeping the rout travel in mm.
class AutoRouting {
public:
    ZrLayerref* routLayer = nullptr;
    ZrLayerref* drillLayer = nullptr;
    double firstToolDiameter = 1.59;
    double secondToolDiameter = 0.99;
    double thirdToolDiameter = 0.79;
    double routTravel = 0;

    // Without a rout data layer the rout travel keeps its value.
    void StartAnalyze();
    double GetRoutTravel() const { return routTravel; }
};
