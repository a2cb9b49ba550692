#pragma once

#include <string>
#include <vector>

#include "boardkit/camio/ExportGerber.h"
#include "geometry/AcGePoint2d.h"

class ZrArc;
class ZrEntity;
class ZrFlash;
class ZrLayerref;
class ZrSeg;
class ZrSurface;
class ZrSymbol;

// Builds a layer in step feature by feature for the writer tests and writes
// it to a file of the test's temporary folder. Lengths are millimetres.
namespace export_test {

class Board {
public:
    Board();
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    ZrLayerref* layer() const { return m_layer; }

    ZrSymbol* Circle(int index, double diameter);
    ZrSymbol* Tool(int index, double diameter);
    ZrSymbol* Rect(int index, double width, double height);
    ZrSymbol* Oval(int index, double width, double height);
    // An aperture definition as a Gerber file holds it ("D12C,1X0.5"), read
    // under the unit with the given macros (name, body blocks).
    ZrSymbol* Aperture(const std::string& definition, bool mm,
                       const std::vector<std::pair<std::string, std::vector<std::string>>>& macros = {});

    ZrSeg* Seg(ZrSymbol* s, AcGePoint2d a, AcGePoint2d b, bool positive = true);
    ZrArc* Arc(ZrSymbol* s, AcGePoint2d a, AcGePoint2d b, AcGePoint2d c, bool ccw, bool positive = true);
    ZrFlash* Flash(ZrSymbol* s, AcGePoint2d at, double angle = 0.0, bool positive = true);
    // A rectangle outline with optional rectangular holes (centre, size).
    ZrSurface* Surface(AcGePoint2d centre, double w, double h, const std::vector<std::pair<AcGePoint2d, double>>& holes,
                       bool positive = true);
    // Sets the rout key attribute on an entity.
    static void RoutKey(ZrEntity* e, unsigned key);

private:
    ZrLayerref* m_layer;
};

// The area of the union of every entity's shapes, polarity honoured; every
// shape (stroke, circle, quad) counts with its full area.
double UnionArea(ZrLayerref* layer);

// A fresh path in the test program's own temporary folder.
std::string TempPath(const std::string& name);
std::string ReadFile(const std::string& path);

// Writes the layer with the writer kind; the file text comes back.
std::string WriteGerber(ZrLayerref* layer, ExportFormat format, ExportStatus* status = nullptr);
std::string WriteExcellon(ZrLayerref* layer, ExportFormat format, bool g40 = true, ExportStatus* status = nullptr);

// The file text split at CR LF; a line feed without a carriage return
// fails the calling test.
std::vector<std::string> Lines(const std::string& text);

}  // namespace export_test
