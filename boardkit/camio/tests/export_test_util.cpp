/*
 * Builds layers in memory, writes them out as Gerber or Excellon text and measures the area they
 * cover, all for the tests. A test makes symbols through a Board first, because the strokes, arcs
 * and flashes take the symbol pointer, and each call appends its object to the one layer the Board
 * holds. The two write functions then run a writer on a layer into a fresh temporary path, read
 * the file back as a string and delete it. UnionArea reduces a layer to one number, so that two
 * layers can be compared whatever features they are made of.
 */
#include "boardkit/camio/tests/export_test_util.h"

#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "boardkit/camio/ExportExcellon.h"
#include "boardkit/camio/ExportRs274x.h"
#include "boardkit/camio/ParseAperture.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/model/ZrSymbolTool.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "platform/testsupport/TestTempDir.h"

namespace export_test {

Board::Board() : m_layer(ZrLayerref::Create()) {}
// Gives up the reference from Create. The builder methods append what they create and never
// release it themselves.
Board::~Board() {
    m_layer->Release();
}

// The symbol stores a radius, so a diameter of 0.5 is set as 0.25. The index is set before the
// symbol joins the layer.
ZrSymbol* Board::Circle(int index, double diameter) {
    ZrSymbolCircle* s = ZrSymbolCircle::Create();
    s->SetRadius(diameter / 2.0);
    s->SetSymbolIndex(index);
    m_layer->AppendSymbol(s);
    return s;
}

ZrSymbol* Board::Tool(int index, double diameter) {
    ZrSymbolTool* s = ZrSymbolTool::Create();
    s->SetRadius(diameter / 2.0);
    s->SetSymbolIndex(index);
    m_layer->AppendSymbol(s);
    return s;
}

ZrSymbol* Board::Rect(int index, double width, double height) {
    ZrSymbolRect* s = ZrSymbolRect::Create();
    s->SetWidth(width);
    s->SetHeight(height);
    s->SetSymbolIndex(index);
    m_layer->AppendSymbol(s);
    return s;
}

ZrSymbol* Board::Oval(int index, double width, double height) {
    ZrSymbolObRound* s = ZrSymbolObRound::Create();
    s->SetWidth(width);
    s->SetHeight(height);
    s->SetSymbolIndex(index);
    m_layer->AppendSymbol(s);
    return s;
}

// Returns null when the definition yields no symbol; nothing is appended then, so a test should
// check the result before drawing with it.
ZrSymbol* Board::Aperture(const std::string& definition, bool mm,
                          const std::vector<std::pair<std::string, std::vector<std::string>>>& macros) {
    ApertureMacroMap map;
    // A macro name given twice keeps the later body.
    for (const auto& m : macros) map[m.first] = m.second;
    ZrSymbol* s = ParseApertureDefinition(definition.c_str(), mm ? ZR_UNIT_MM : ZR_UNIT_INCH, map);
    if (s) m_layer->AppendSymbol(s);
    return s;
}

ZrSeg* Board::Seg(ZrSymbol* s, AcGePoint2d a, AcGePoint2d b, bool positive) {
    ZrSeg* e = ZrSeg::Create();
    e->SetStartPoint(a);
    e->SetEndPoint(b);
    e->SetSymbol(s);
    e->SetPositive(positive);
    m_layer->AppendEntity(e);
    return e;
}

ZrArc* Board::Arc(ZrSymbol* s, AcGePoint2d a, AcGePoint2d b, AcGePoint2d c, bool ccw, bool positive) {
    ZrArc* e = ZrArc::Create();
    e->SetStartPoint(a);
    e->SetEndPoint(b);
    e->SetCenterPoint(c);
    e->SetCCW(ccw);
    // Ends closer than 1e-9 mm count as one point and mark a full circle; the end points alone
    // could not tell a full turn from an arc of no length.
    e->SetCircle(a.distanceTo(b) < 1e-9);
    e->SetSymbol(s);
    e->SetPositive(positive);
    m_layer->AppendEntity(e);
    return e;
}

ZrFlash* Board::Flash(ZrSymbol* s, AcGePoint2d at, double angle, bool positive) {
    ZrFlash* e = ZrFlash::Create();
    e->SetPosition(at);
    e->SetAngle(angle);
    e->SetSymbol(s);
    e->SetPositive(positive);
    m_layer->AppendEntity(e);
    return e;
}

ZrSurface* Board::Surface(AcGePoint2d centre, double w, double h,
                          const std::vector<std::pair<AcGePoint2d, double>>& holes, bool positive) {
    ZrSurface* e = ZrSurface::Create();
    e->AppendLoop(RectangleToLoop(centre, w, h, true));
    // Each hole is a square, its one number serving as both width and height: a size of 2 cuts 2
    // by 2. Holes follow the outline and pass the opposite last argument.
    for (const auto& hole : holes) e->AppendLoop(RectangleToLoop(hole.first, hole.second, hole.second, false));
    e->SetPositive(positive);
    m_layer->AppendEntity(e);
    return e;
}

void Board::RoutKey(ZrEntity* e, unsigned key) {
    // An attribute already on the entity is kept, so its other values survive the new key.
    if (!e->GetObjectAttribute()) e->SetObjectAttribute(Attribute::Create());
    e->GetObjectAttribute()->SetValue("ptr_entity_routing", ZrVariant::FromUI4(key));
}

double UnionArea(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> shapes;
    for (ZrEntity* e : layer->GetAllEntity()) {
        std::vector<ZrGeoShape*> own;
        e->TransToGeoShapes(own);
        for (ZrGeoShape* s : own) {
            ZrGeo* g = s->GetGeoRef();
            ZrGeoSurface* surface = g ? g->TransToSurface() : nullptr;
            // Polarity combines by equality: a clear shape inside a clear entity counts as
            // positive, and a clear shape inside a positive one as negative.
            const bool positive = e->IsPositive() == s->IsPositive();
            // The shape goes only after its geometry and polarity have been read, since both come
            // from it. Shapes that give no surface add nothing to the area.
            s->Release();
            if (!surface) continue;
            ZrGeoShape* as = ZrGeoShape::Create(surface);
            as->SetPositive(positive);
            shapes.push_back(as);
        }
    }
    std::vector<ZrGeoShape*> united;
    Contourize(shapes, united);
    double area = 0.0;
    for (ZrGeoShape* s : united) {
        // The cast is unchecked and relies on Contourize returning only surfaces.
        area += static_cast<ZrGeoSurface*>(s->GetGeoRef())->GetArea();
        s->Release();
    }
    for (ZrGeoShape* s : shapes) s->Release();
    return area;
}

std::string TempPath(const std::string& name) {
    // One folder of the program's own, removed when it ends.
    static const platform::testing::TestTempDir dir("pellora_export");
    // The counter keeps repeated names apart, as in 0_layer.gbr and 1_layer.gbr, and being atomic
    // it also does so across threads.
    static std::atomic<int> serial{0};
    return dir.Path(std::to_string(serial++) + "_" + name);
}

// Binary mode keeps CR LF as written, which Lines depends on. A file that cannot be opened reads
// as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string WriteGerber(ZrLayerref* layer, ExportFormat format, ExportStatus* status) {
    const std::string path = TempPath("layer.gbr");
    ExportRs274x writer;
    writer.SetParam(layer, format, path.c_str());
    const ExportStatus result = writer.ExportFile();
    // A fatal assertion needs a void function, so a failed export is recorded here and the test
    // runs on with whatever text the file holds.
    EXPECT_TRUE(result.ok()) << result.error;
    if (status) *status = result;
    std::string text = ReadFile(path);
    std::remove(path.c_str());
    return text;
}

std::string WriteExcellon(ZrLayerref* layer, ExportFormat format, bool g40, ExportStatus* status) {
    const std::string path = TempPath("layer.drl");
    ExportExcellon writer;
    writer.SetParam(layer, format, path.c_str());
    // The mode has to be set before ExportFile runs.
    writer.SetG40Mode(g40);
    const ExportStatus result = writer.ExportFile();
    EXPECT_TRUE(result.ok()) << result.error;
    if (status) *status = result;
    std::string text = ReadFile(path);
    std::remove(path.c_str());
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    // The loop ends once the last line end is passed, so "A\r\nB\r\n" gives two entries with no
    // empty one after them, and an empty text gives none.
    while (at < text.size()) {
        const std::size_t lf = text.find('\n', at);
        if (lf == std::string::npos) {
            ADD_FAILURE() << "text does not end with a line end: " << text.substr(at);
            out.push_back(text.substr(at));
            break;
        }
        // Testing lf > at first keeps the look back inside the current line; for a line feed at
        // position 0 there is no character before it.
        EXPECT_TRUE(lf > at && text[lf - 1] == '\r') << "line without CR: " << text.substr(at, lf - at);
        out.push_back(text.substr(at, lf > at && text[lf - 1] == '\r' ? lf - at - 1 : lf - at));
        at = lf + 1;
    }
    return out;
}

}  // namespace export_test
