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
class ZrText;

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

    // Reads Gerber and Excellon files into the step with the importer, each
    // file a new layer after those already there; the importer's answer.
    bool ImportFiles(const std::vector<std::wstring>& paths);

    // A new layer of the type (the attribute follows the type unless given),
    // appended to the job's layer list and to the step; its old name is the
    // name too.
    ZrLayerref* AddLayer(const std::wstring& name, LayerType type);
    ZrLayerref* AddLayer(const std::wstring& name, LayerType type, LayerAttr attr);
    // A drill layer; a span start of -1 makes a through drill.
    ZrLayerref* AddDrill(const std::wstring& name, int spanStart = -1, int spanEnd = -1);
    // A drill layer whose layer carries "int_DrillLayer_Attri" = kind (0
    // plated, 1 non-plated, 3 blind).
    ZrLayerref* AddDrill(const std::wstring& name, int kind, int spanStart, int spanEnd);
    // Sets "int_DrillLayer_Attri" on the layer of the layer in step.
    static void SetDrillLayerKind(ZrLayerref* drill, int kind);

    // Symbols held by the layer.
    ZrSymbol* Circle(ZrLayerref* layer, double diameter);
    ZrSymbol* Rect(ZrLayerref* layer, double width, double height);
    // A user symbol made of round pads (positions relative to the pad's
    // position) that the board keeps on a private layer.
    ZrSymbol* User(ZrLayerref* layer, const std::wstring& name, const std::vector<AcGePoint2d>& pads,
                   double diameter);
    // A custom symbol of one filled outline (points relative to the pad's
    // position), as an aperture macro gives.
    ZrSymbol* Custom(ZrLayerref* layer, const std::vector<AcGePoint2d>& outline);
    // A custom symbol of a rounded rectangle centred on the pad's position,
    // its corners true arcs of the radius, as an ODB++ job's "rect...xr" gives.
    ZrSymbol* RoundRect(ZrLayerref* layer, double width, double height, double radius);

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
    // A routed slot: a drill-layer line of the round tool, with the hole kind.
    ZrSeg* AddSlot(ZrLayerref* drill, AcGePoint2d start, AcGePoint2d end, double diameter, int drillAttribute = 0);
    // A mask or paste opening: a pad of a round, rectangular or user symbol.
    ZrFlash* AddRoundOpening(ZrLayerref* layer, AcGePoint2d position, double diameter) {
        return AddRoundPad(layer, position, diameter);
    }
    ZrFlash* AddRectOpening(ZrLayerref* layer, AcGePoint2d position, double width, double height);
    // A text in the standard font, its stroke lines generated.
    ZrText* AddText(ZrLayerref* layer, AcGePoint2d position, const std::string& text, double width, double height,
                    double lineWidth = 0.1);

    // Updates every layer of the step and extracts the board nets with the
    // analyses' gap, so that shapes, nets and board net ids are ready.
    void Finish();

    // Refreshes the layer's index after entities were added.
    static void Refresh(ZrLayerref* layer);
    static std::vector<ZrEntity*> Entities(ZrLayerref* layer);

private:
    ZrSymbol* Hold(ZrLayerref* layer, ZrSymbol* symbol);

    ZrJob* m_job;
    ZrStep* m_step;
    // Layers in step that hold the entities of user symbols; owned here.
    std::vector<ZrLayerref*> m_symbolLayers;
};

// The points of a rectangle's outline, counter-clockwise from the lower left.
std::vector<AcGePoint2d> RectPoints(const BoundBox& box);
