/*
 * Builds board data directly through the model's Create and setter calls, so that a test can
 * describe its features in a few lines. A layer has to exist before anything is placed on it,
 * since symbols and entities are both attached to the layer passed in. Symbol makers end in Hold,
 * which numbers the symbol and gives it to the layer, and the shorthand adders for pads, holes,
 * slots and lines make a symbol and pass it to a basic adder. Finish comes after the last
 * addition, because it updates the layers before the nets are extracted from them.
 */
#include "auditcore/testsupport/TestBoard.h"

#include <atomic>

#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/model/ZrSymbolUser.h"
#include "boardkit/model/ZrText.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/BoardNet.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "jobarchive/OdbSymbolShapes.h"

// The first corner is not repeated at the end, so a caller that needs closed edges has to join the
// last point to the first itself.
std::vector<AcGePoint2d> RectPoints(const BoundBox& box) {
    return {AcGePoint2d(box.minx, box.miny), AcGePoint2d(box.maxx, box.miny), AcGePoint2d(box.maxx, box.maxy),
            AcGePoint2d(box.minx, box.maxy)};
}

// The step becomes part of the job here, which is why the destructor releases the job and not the
// step.
TestBoard::TestBoard() : m_job(ZrJob::Create()), m_step(ZrStep::Create()) {
    m_step->SetStepName(L"pcb");
    m_step->SetWork(true);
    m_job->AppendStep(m_step);
}

// The job goes first, so the user symbols on its layers are gone before the private layers that
// hold their pads.
TestBoard::~TestBoard() {
    m_job->Release();
    for (ZrLayerref* layer : m_symbolLayers) layer->Release();
}

// Old profile data is cleared first, so a second call replaces the outline instead of adding to
// it.
void TestBoard::SetProfile(const BoundBox& box) {
    m_step->ClearProfileData();
    const std::vector<AcGePoint2d> pts = RectPoints(box);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // The modulo closes the outline: for the last corner, i = 3, the next index is 4 % 4 = 0.
        m_step->AppendToProfile(new ZrGeoSeg(pts[i], pts[(i + 1) % pts.size()]));
    }
}

// Two objects are made: the layer with name and type goes into the job's list, and the layerref
// that points to it goes into the step. Entities and symbols are added to the returned layerref.
ZrLayerref* TestBoard::AddLayer(const std::wstring& name, LayerType type) {
    ZrLayer* layer = ZrLayer::Create();
    layer->SetName(name.c_str());
    layer->SetOldName(name.c_str());
    layer->SetLayerType(type);
    m_job->AppendLayer(layer);
    ZrLayerref* ref = ZrLayerref::Create();
    ref->SetLayer(layer);
    ref->setJob(m_job);
    m_step->AppendLayerref(ref);
    return ref;
}

ZrLayerref* TestBoard::AddLayer(const std::wstring& name, LayerType type, LayerAttr attr) {
    ZrLayerref* ref = AddLayer(name, type);
    // This has to follow the call above, because setting the type also settles the attribute,
    // which the given value then replaces.
    ref->GetLayer()->SetLayerAttr(attr);
    return ref;
}

ZrLayerref* TestBoard::AddDrill(const std::wstring& name, int spanStart, int spanEnd) {
    ZrLayerref* ref = AddLayer(name, LAYER_DRILL);
    ref->GetLayer()->SetStartPos(spanStart);
    ref->GetLayer()->SetEndPos(spanEnd);
    return ref;
}

// The number of integers picks the overload: with two they are the span, with three the first is
// the kind. A kind therefore cannot be given without both span values.
ZrLayerref* TestBoard::AddDrill(const std::wstring& name, int kind, int spanStart, int spanEnd) {
    ZrLayerref* ref = AddDrill(name, spanStart, spanEnd);
    SetDrillLayerKind(ref, kind);
    return ref;
}

// The leading :: reaches the free function; without it the name would find this method, which
// takes a layerref and not a layer.
void TestBoard::SetDrillLayerKind(ZrLayerref* drill, int kind) { ::SetDrillLayerKind(drill->GetLayer(), kind); }

ZrSymbol* TestBoard::User(ZrLayerref* layer, const std::wstring& name, const std::vector<AcGePoint2d>& pads,
                          double diameter) {
    // The holder is never appended to the step, so its pads exist only as parts of the symbol and
    // not as features of the board.
    ZrLayerref* holder = ZrLayerref::Create();
    m_symbolLayers.push_back(holder);
    ZrSymbolUser* symbol = ZrSymbolUser::Create();
    symbol->SetName(name.c_str());
    for (const AcGePoint2d& p : pads) {
        ZrFlash* pad = AddRoundPad(holder, p, diameter);
        // The same pad object is listed by both the holder and the symbol, so the holder has to
        // live as long as the symbol is used.
        symbol->AppendEntity(pad);
    }
    return Hold(layer, symbol);
}

// The shape is built from the inside out: points into a loop, the loop into a surface, the surface
// into the symbol.
ZrSymbol* TestBoard::Custom(ZrLayerref* layer, const std::vector<AcGePoint2d>& outline) {
    ZrGeoSurface* surface = ZrGeoSurface::Create();
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (const AcGePoint2d& p : outline) loop->AppendVertex(p);
    surface->AppendLoop(loop);
    ZrSymbolDiy* symbol = ZrSymbolDiy::Create();
    symbol->AppendSurface(surface);
    return Hold(layer, symbol);
}

ZrSymbol* TestBoard::RoundRect(ZrLayerref* layer, double width, double height, double radius) {
    return Hold(layer, CreateSymbolRoundRect(width, height, radius, true, 0));
}

ZrSymbol* TestBoard::Hold(ZrLayerref* layer, ZrSymbol* symbol) {
    // The index is read before the symbol is appended, so it is one above the highest so far: with
    // a maximum of 4 the new symbol gets 5.
    symbol->SetSymbolIndex(layer->GetMaxSymbolIndex() + 1);
    layer->AppendSymbol(symbol);
    return symbol;
}

ZrSymbol* TestBoard::Circle(ZrLayerref* layer, double diameter) {
    ZrSymbolCircle* circle = ZrSymbolCircle::Create();
    // The symbol stores a radius, so a diameter of 0.3 is set as 0.15.
    circle->SetRadius(diameter / 2);
    return Hold(layer, circle);
}

ZrSymbol* TestBoard::Rect(ZrLayerref* layer, double width, double height) {
    ZrSymbolRect* rect = ZrSymbolRect::Create();
    rect->SetWidth(width);
    rect->SetHeight(height);
    return Hold(layer, rect);
}

ZrSeg* TestBoard::AddLine(ZrLayerref* layer, AcGePoint2d start, AcGePoint2d end, ZrSymbol* symbol) {
    ZrSeg* seg = ZrSeg::Create();
    seg->SetStartPoint(start);
    seg->SetEndPoint(end);
    seg->SetSymbol(symbol);
    layer->AppendEntity(seg);
    return seg;
}

ZrSeg* TestBoard::AddLine(ZrLayerref* layer, AcGePoint2d start, AcGePoint2d end, double width) {
    // Each call makes a new circle, so two lines of the same width have two separate symbols.
    return AddLine(layer, start, end, Circle(layer, width));
}

ZrArc* TestBoard::AddArc(ZrLayerref* layer, AcGePoint2d start, AcGePoint2d end, AcGePoint2d centre, bool ccw,
                         double width) {
    ZrArc* arc = ZrArc::Create();
    arc->SetStartPoint(start);
    arc->SetEndPoint(end);
    arc->SetCenterPoint(centre);
    arc->SetCCW(ccw);
    arc->SetSymbol(Circle(layer, width));
    layer->AppendEntity(arc);
    return arc;
}

ZrFlash* TestBoard::AddPad(ZrLayerref* layer, AcGePoint2d position, ZrSymbol* symbol) {
    ZrFlash* flash = ZrFlash::Create();
    flash->SetPosition(position);
    flash->SetSymbol(symbol);
    layer->AppendEntity(flash);
    return flash;
}

ZrFlash* TestBoard::AddRoundPad(ZrLayerref* layer, AcGePoint2d position, double diameter) {
    return AddPad(layer, position, Circle(layer, diameter));
}

// Loops are appended in the order given, which matters because the first one is the outline.
ZrSurface* TestBoard::AddRegion(ZrLayerref* layer, const std::vector<std::vector<AcGePoint2d>>& loops) {
    ZrSurface* surface = ZrSurface::Create();
    for (const std::vector<AcGePoint2d>& points : loops) {
        ZrGeoLoop* loop = ZrGeoLoop::Create();
        for (const AcGePoint2d& p : points) loop->AppendVertex(p);
        surface->AppendLoop(loop);
    }
    layer->AppendEntity(surface);
    return surface;
}

ZrSurface* TestBoard::AddRectRegion(ZrLayerref* layer, const BoundBox& box) { return AddRegion(layer, {RectPoints(box)}); }

ZrFlash* TestBoard::AddHole(ZrLayerref* drill, AcGePoint2d position, double diameter, int drillAttribute) {
    ZrFlash* hole = AddRoundPad(drill, position, diameter);
    hole->SetDrillAttribute(drillAttribute);
    return hole;
}

ZrSeg* TestBoard::AddSlot(ZrLayerref* drill, AcGePoint2d start, AcGePoint2d end, double diameter,
                          int drillAttribute) {
    ZrSeg* slot = AddLine(drill, start, end, diameter);
    slot->SetDrillAttribute(drillAttribute);
    return slot;
}

ZrFlash* TestBoard::AddRectOpening(ZrLayerref* layer, AcGePoint2d position, double width, double height) {
    return AddPad(layer, position, Rect(layer, width, height));
}

ZrText* TestBoard::AddText(ZrLayerref* layer, AcGePoint2d position, const std::string& text, double width,
                           double height, double lineWidth) {
    ZrText* t = ZrText::Create();
    t->SetFontParse(m_job->GetFontParse());
    t->SetPosition(position);
    t->SetFont("standard");
    t->SetSize(width, height);
    t->SetWidthFactor(lineWidth);
    t->SetText(text);
    t->SetSymbol(Circle(layer, lineWidth));
    // Font, size, line width and text are all set before this call, since the strokes are
    // generated from them.
    t->GenerateText();
    layer->AppendEntity(t);
    return t;
}

void TestBoard::Finish() {
    for (ZrLayerref* layer : m_step->GetAllLayerref()) Refresh(layer);
    // Net extraction follows the refresh of all layers, so that it works on current shapes;
    // entities added later need another Finish.
    m_step->ExtractBoardNet(2.54e-4);
}

void TestBoard::Refresh(ZrLayerref* layer) {
    // The dirty mark comes first so that Update treats the layer as changed.
    layer->SetDirty(true);
    layer->Update();
}

std::vector<ZrEntity*> TestBoard::Entities(ZrLayerref* layer) { return layer->GetAllEntity(); }

bool TestBoard::ImportFiles(const std::vector<std::wstring>& paths) {
    GerberImport* import = GerberImport::Create();
    import->SetJobW(m_job);
    import->SetStep(m_step);
    import->paths = paths;
    // The importer reports its progress through these counters, which nobody reads here.
    std::atomic<int> done{0}, total{0};
    const bool ok = import->StartImport(done, total);
    import->Release();
    return ok;
}
