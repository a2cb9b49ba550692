#pragma once

#include <string>
#include <vector>

#include "boardkit/model/ZrLayer.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

class ZrArc;
class ZrEntity;
class ZrFlash;
class ZrJob;
class ZrLayerref;
class ZrSeg;
class ZrStep;
class ZrSurface;
class ZrSymbol;

// Builds a job in memory for the audit tests: one work step with an optional
// rectangular profile, typed and named layers (each linked into the job and
// the step), and tracks, arcs, pads, regions and drill holes on them. Every
// symbol is made for the layer that uses it. The board owns the job and
// releases it with everything in it.
class TestBoard {
public:
    TestBoard();
    ~TestBoard();
    TestBoard(const TestBoard&) = delete;
    TestBoard& operator=(const TestBoard&) = delete;

    ZrJob* job() const { return m_job; }
    ZrStep* step() const { return m_step; }

    // A closed rectangular profile of the step.
    void SetProfile(const BoundBox& box);

    // A new layer of the type (the attribute follows the type unless given),
    // appended to the job's layer list and to the step; its old name is the
    // name too.
    ZrLayerref* AddLayer(const std::wstring& name, LayerType type);
    ZrLayerref* AddLayer(const std::wstring& name, LayerType type, LayerAttr attr);
    // A drill layer; a span start of -1 makes a through drill.
    ZrLayerref* AddDrill(const std::wstring& name, int spanStart = -1, int spanEnd = -1);

    // Symbols held by the layer.
    ZrSymbol* Circle(ZrLayerref* layer, double diameter);
    ZrSymbol* Rect(ZrLayerref* layer, double width, double height);

    // A track drawn with a round aperture of the width (0: a zero-size
    // aperture).
    ZrSeg* AddLine(ZrLayerref* layer, AcGePoint2d start, AcGePoint2d end, double width);
    ZrSeg* AddLine(ZrLayerref* layer, AcGePoint2d start, AcGePoint2d end, ZrSymbol* symbol);
    ZrArc* AddArc(ZrLayerref* layer, AcGePoint2d start, AcGePoint2d end, AcGePoint2d centre, bool ccw, double width);
    ZrFlash* AddPad(ZrLayerref* layer, AcGePoint2d position, ZrSymbol* symbol);
    ZrFlash* AddRoundPad(ZrLayerref* layer, AcGePoint2d position, double diameter);
    // A region of straight-edged loops: the first is the outline, the
    // others holes.
    ZrSurface* AddRegion(ZrLayerref* layer, const std::vector<std::vector<AcGePoint2d>>& loops);
    ZrSurface* AddRectRegion(ZrLayerref* layer, const BoundBox& box);
    // A drill hit of the diameter with the hole kind (0 plated, 1
    // non-plated, 2 via, 4 open).
    ZrFlash* AddHole(ZrLayerref* drill, AcGePoint2d position, double diameter, int drillAttribute = 0);

    // Refreshes the layer's index after entities were added.
    static void Refresh(ZrLayerref* layer);
    static std::vector<ZrEntity*> Entities(ZrLayerref* layer);

private:
    ZrSymbol* Hold(ZrLayerref* layer, ZrSymbol* symbol);

    ZrJob* m_job;
    ZrStep* m_step;
};

// The points of a rectangle's outline, counter-clockwise from the lower left.
std::vector<AcGePoint2d> RectPoints(const BoundBox& box);
