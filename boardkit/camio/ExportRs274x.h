#pragma once

#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "boardkit/camio/ExportGerber.h"
#include "geometry/AcGePoint2d.h"

class ZrEntity;
class ZrGeoLoop;
class ZrSymbol;

// Writes one layer in step as an extended Gerber (RS-274X) file: format and
// unit, the aperture macros of custom apertures, one aperture definition per
// symbol, then every feature in list order as draws, arcs, flashes and
// regions, with level polarity changes where the features' polarity changes.
//
// Apertures are numbered from D10 in symbol-list order, whatever the symbols'
// own indexes are (D01 to D09 are no aperture numbers). Features an aperture
// cannot reproduce are written as regions of their shapes: flashes of
// rotated non-round apertures, of custom symbols without a macro, of macros
// read in the other unit, and draws with apertures that cannot draw. Texts
// come out as their stroke lines and rout paths as their lines and arcs.
//
// The writer reads the model and never changes it.
class ExportRs274x : public ExportGerber {
public:
    ExportRs274x() = default;
    ~ExportRs274x() override = default;

    // BeginWork, ExportContent, EndWork; the status tells how it went.
    ExportStatus ExportFile();
    // Writes the whole file content to the open file.
    void ExportContent();

private:
    void BuildApertureTable();
    void DefineDiySymbol();
    void ExportSymbol(ZrSymbol* symbol, int dcode);
    void ExportEntity(ZrEntity* entity);
    void ExportSeg(ZrSymbol* symbol, const AcGePoint2d& start, const AcGePoint2d& end);
    void ExportArc(ZrSymbol* symbol, const AcGePoint2d& start, const AcGePoint2d& end, const AcGePoint2d& centre,
                   bool ccw);
    void ExportFlash(ZrSymbol* symbol, const AcGePoint2d& at);
    // The entity's shapes as regions; false when it has none.
    bool ExportAsRegions(ZrEntity* entity);
    // Writes the entity with its own aperture when direct (write does it),
    // else as regions of its outline, else counts it as skipped.
    void ExportDirectOrRegions(ZrEntity* entity, bool direct, const std::function<void()>& write);
    // One outline and its holes as one region of the polarity, the holes
    // joined to the outline by cut-in lines.
    void ExportSurface(const std::vector<ZrGeoLoop*>& loops, bool positive);
    void ExportText(ZrEntity* text);
    // The loop's edges, forwards or backwards; unless joined it begins with
    // a move to its start.
    void ExportContour(ZrGeoLoop* loop, bool reverse, bool joined = false);
    void ContourEdge(const AcGePoint2d& at, bool arc, bool ccw, const AcGePoint2d& centre);
    void StraightTo(const AcGePoint2d& at);
    static bool IsCounterClockwise(ZrGeoLoop* loop);
    void SetPolarity(bool positive);
    void CallSymbolNum(int dcode);
    // The aperture number of the symbol, or 0 when it has no definition.
    int DcodeOf(ZrSymbol* symbol) const;
    bool CanDraw(ZrSymbol* symbol, bool arc) const;
    bool CanFlash(ZrSymbol* symbol, double angle) const;
    bool MacroUsable(ZrSymbol* symbol) const;
    std::string GetPointStr(const AcGePoint2d& p, bool force);
    std::string GetCoordinate(double mm) const;
    // A length in millimetres in the file's unit.
    double ToFileUnit(double mm) const { return m_format.unit == 0 ? mm / 25.4 : mm; }
    void Line(const std::string& text);

    int m_currentDcode = 0;
    std::vector<std::string> m_macroNames;
    std::vector<ZrSymbol*> m_apertureOrder;
    std::unordered_map<ZrSymbol*, int> m_dcodes;
    double m_lastX = std::numeric_limits<double>::infinity();
    double m_lastY = std::numeric_limits<double>::infinity();
    double m_regionX = 0.0;
    double m_regionY = 0.0;
    bool m_polarity = true;
    int m_interpolation = 4;
};
