#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "boardkit/camio/ExportGerber.h"
#include "geometry/AcGePoint2d.h"

class ZrEntity;
class ZrSymbol;

// The G codes the Excellon writer emits.
enum GCodeMode : std::int32_t {
    GCODE_G00 = 1,
    GCODE_G01 = 2,
    GCODE_G02 = 3,
    GCODE_G03 = 4,
    GCODE_G85 = 5,
};

// Writes one drill or rout layer in step as an Excellon file: the header
// with the number format, the unit and a tool table made from the layer's
// symbols (their box widths), then one tool selection per change of symbol,
// drill hits, slots drilled with G85 and rout paths between M15 and M16, and
// M30.
//
// Tools are numbered from T1 in symbol-list order, whatever the symbols' own
// indexes are. Lines and arcs carrying the attribute "ptr_entity_routing"
// are the pieces of a rout path: they are collected by its value and written
// after the other features of their tool, in ascending order of the value.
// Other lines are slots; other arcs are written as a rout of their own.
// Surfaces and texts have no drill form and are counted as skipped.
//
// The writer reads the model and never changes it.
class ExportExcellon : public ExportGerber {
public:
    ExportExcellon() = default;
    ~ExportExcellon() override = default;

    // BeginWork, the header, the body, M30, EndWork.
    ExportStatus ExportFile();
    // True: rout paths begin with G40 (no cutter compensation); false: G41.
    void SetG40Mode(bool on) { m_g40Mode = on; }

private:
    void ExportHead();
    void ExportBody();
    void ExportEnd();
    void FlushPending(std::map<std::uint32_t, std::vector<ZrEntity*>>& pending);
    void AppendRout(const std::vector<ZrEntity*>& path);
    void AppendGCode(bool write, GCodeMode mode);
    // Writes the coordinates that are due (or both when forced); false when
    // none was due.
    bool AppendPointCoord(bool force, const AcGePoint2d& mm);
    void AppendArcDate(bool ccw, const AcGePoint2d& end, const AcGePoint2d& offsetMm);
    std::string Number(double fileUnitValue) const;
    double ToFileUnit(double mm) const { return m_format.unit == 0 ? mm / 25.4 : mm; }
    void Line(const std::string& text) { AppendLine(text + "\r\n"); }

    double m_lastX = 9999.0;
    double m_lastY = 9999.0;
    ZrSymbol* m_pCurrentTool = nullptr;
    bool m_g40Mode = true;
    std::vector<ZrSymbol*> m_toolOrder;
    std::unordered_map<ZrSymbol*, int> m_tools;
};
