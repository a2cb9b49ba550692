/*
 * Turns one layer into Excellon text: header with tool table, body and closing M30, all passed to
 * the base class's buffered output. The header pass numbers the symbols in m_tools and must run
 * before the body, which looks those numbers up at each change of symbol. Pieces of a keyed rout
 * path wait in a map until the tool changes or the layer ends, then go out through AppendRout.
 * Holes, slots and paths share m_lastX and m_lastY, the last written position in file units, so
 * that an unchanged coordinate can be left out.
 */
#include "boardkit/camio/ExportExcellon.h"

#include <cmath>

#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSymbol.h"

namespace {

constexpr double kSame = 1e-8;
constexpr const char* kRoutingKey = "ptr_entity_routing";

bool RoutKey(ZrEntity* entity, std::uint32_t& key) {
    Attribute* attributes = entity->GetObjectAttribute();
    _variant_t value;
    if (!attributes || !attributes->GetValue(kRoutingKey, value)) return false;
    key = value.GetUInt32();
    return true;
}

}  // namespace

ExportStatus ExportExcellon::ExportFile() {
    ResetStatus();
    // Tested before BeginWork, which would otherwise replace an existing file with an empty one.
    if (!m_pLayer) {
        m_status.error = EXPORT_NO_LAYER;
        return m_status;
    }
    if (!BeginWork()) return m_status;
    ExportHead();
    ExportBody();
    ExportEnd();
    EndWork();
    return m_status;
}

void ExportExcellon::ExportHead() {
    Line("M48");
    Line(";FILE_FORMAT=" + std::to_string(m_format.integerDigits) + ":" + std::to_string(m_format.decimalDigits));
    std::string unit = m_format.unit == 0 ? "INCH" : "METRIC";
    if (m_format.zeroMode == 1)
        unit += ", LZ";
    else if (m_format.zeroMode == 2)
        unit += ", TZ";
    Line(unit);

    m_toolOrder.clear();
    m_tools.clear();
    auto consider = [this](ZrSymbol* symbol) {
        if (!symbol || m_tools.count(symbol)) return;
        // The size is read before the symbol is appended, so the third distinct symbol finds two
        // entries and becomes T3.
        m_tools[symbol] = static_cast<int>(m_toolOrder.size()) + 1;
        m_toolOrder.push_back(symbol);
    };
    for (ZrSymbol* symbol : m_pLayer->GetAllSymbol()) consider(symbol);
    // A feature whose symbol the layer does not list still gets a tool.
    for (ZrEntity* entity : m_pLayer->GetAllEntity()) consider(entity->GetSymbol());
    for (ZrSymbol* symbol : m_toolOrder) {
        // A round tool of 1 mm in an inch file gives 1 / 25.4, written as C0.03937; a symbol
        // without a valid box gets C0.00000.
        const BoundBox box = symbol->GetBoundBox();
        const double width = box.IsValid() ? box.maxx - box.minx : 0.0;
        Line("T" + std::to_string(m_tools[symbol]) + "F00S00C" + export_text::Fixed(ToFileUnit(width), 5));
    }
    Line("%");
}

void ExportExcellon::ExportBody() {
    std::map<std::uint32_t, std::vector<ZrEntity*>> pending;
    for (ZrEntity* entity : m_pLayer->GetAllEntity()) {
        ZrSymbol* symbol = entity->GetSymbol();
        const EntityType kind = entity->GetEntityType();
        // Without a symbol no tool can be selected, so such a feature is skipped too, even a rout
        // whose members have symbols.
        if (!symbol || kind == ENTITY_SURFACE || kind == ENTITY_TEXT) {
            ++m_status.skipped;
            continue;
        }
        if (symbol != m_pCurrentTool) {
            // Held pieces belong to the tool still selected, so they must go out before the next T
            // line. A path whose pieces change symbol is therefore written in parts.
            FlushPending(pending);
            Line("T" + std::to_string(m_tools[symbol]));
            m_pCurrentTool = symbol;
        }
        std::uint32_t key = 0;
        switch (kind) {
            case ENTITY_ROUTING:
                AppendRout(static_cast<ZrRouting*>(entity)->Members());
                break;
            case ENTITY_FLASH:
                // A hit on the previous position still needs its coordinates.
                if (!AppendPointCoord(false, static_cast<ZrFlash*>(entity)->GetPosition()))
                    AppendPointCoord(true, static_cast<ZrFlash*>(entity)->GetPosition());
                Line("");
                break;
            case ENTITY_SEG:
                if (RoutKey(entity, key)) {
                    pending[key].push_back(entity);
                } else {
                    auto* seg = static_cast<ZrSeg*>(entity);
                    AppendPointCoord(true, seg->GetStartPoint());
                    AppendGCode(true, GCODE_G85);
                    AppendPointCoord(true, seg->GetEndPoint());
                    Line("");
                }
                break;
            case ENTITY_ARC:
                if (RoutKey(entity, key))
                    pending[key].push_back(entity);
                else
                    AppendRout({entity});
                break;
            default:
                break;
        }
        ++m_status.written;
    }
    FlushPending(pending);
}

void ExportExcellon::ExportEnd() {
    Line("M30");
}

void ExportExcellon::FlushPending(std::map<std::uint32_t, std::vector<ZrEntity*>>& pending) {
    for (auto& path : pending) AppendRout(path.second);
    pending.clear();
}

void ExportExcellon::AppendRout(const std::vector<ZrEntity*>& path) {
    // Members that are neither line nor arc are passed over; with nothing to cut, the method
    // returns before G40 or M15 is written.
    ZrEntity* first = nullptr;
    for (ZrEntity* e : path)
        if (e->GetEntityType() == ENTITY_SEG || e->GetEntityType() == ENTITY_ARC) {
            first = e;
            break;
        }
    if (!first) return;
    Line(m_g40Mode ? "G40" : "G41");
    AppendGCode(true, GCODE_G00);
    if (first->GetEntityType() == ENTITY_SEG)
        AppendPointCoord(true, static_cast<ZrSeg*>(first)->GetStartPoint());
    else
        AppendPointCoord(true, static_cast<const ZrArcData*>(static_cast<ZrArc*>(first))->GetStartPoint());
    Line("");
    // M15 lowers the tool at the start point reached by the G00 move, and M16 raises it after the
    // last piece.
    Line("M15");
    for (ZrEntity* e : path) {
        if (e->GetEntityType() == ENTITY_SEG) {
            AppendGCode(true, GCODE_G01);
            // The start of a later piece is not written, so the pieces must come in cutting order,
            // each beginning where the one before ended.
            AppendPointCoord(false, static_cast<ZrSeg*>(e)->GetEndPoint());
            Line("");
        } else if (e->GetEntityType() == ENTITY_ARC) {
            const ZrArcData* arc = static_cast<ZrArc*>(e);
            const AcGePoint2d s = arc->GetStartPoint(), c = arc->GetCenterPoint();
            // The centre is passed relative to the arc's start: start (3, 2) and centre (1, 2)
            // give -2 and 0 before unit conversion.
            AppendArcDate(arc->IsCCW(), arc->GetEndPoint(), AcGePoint2d(c.x - s.x, c.y - s.y));
            Line("");
        }
    }
    Line("M16");
}

void ExportExcellon::AppendGCode(bool write, GCodeMode mode) {
    if (!write) return;
    static const char* const kCodes[] = {"", "G00", "G01", "G02", "G03", "G85"};
    // GCodeMode starts at 1, so the empty first entry keeps the table aligned with the enum
    // values.
    if (mode >= GCODE_G00 && mode <= GCODE_G85) AppendLine(kCodes[mode]);
}

std::string ExportExcellon::Number(double v) const {
    if (m_format.decimal) return export_text::Fixed(v, 5);
    return export_text::Digits(v, m_format.zeroMode == 1, m_format.integerDigits, m_format.decimalDigits);
}

// Unforced, an axis within kSame of its last value is left out: going from (1, 1) to (2, 1) writes
// just X. The 9999 that both members start with makes an ordinary first point due on both axes.
bool ExportExcellon::AppendPointCoord(bool force, const AcGePoint2d& mm) {
    const double x = ToFileUnit(mm.x), y = ToFileUnit(mm.y);
    const bool dueX = force || std::fabs(x - m_lastX) > kSame;
    const bool dueY = force || std::fabs(y - m_lastY) > kSame;
    if (!dueX && !dueY) return false;
    std::string text;
    if (dueX) text += "X" + Number(x);
    if (dueY) text += "Y" + Number(y);
    AppendLine(text);
    m_lastX = x;
    m_lastY = y;
    return true;
}

void ExportExcellon::AppendArcDate(bool ccw, const AcGePoint2d& end, const AcGePoint2d& offsetMm) {
    AppendGCode(true, ccw ? GCODE_G03 : GCODE_G02);
    AppendPointCoord(true, end);
    const double i = ToFileUnit(offsetMm.x), j = ToFileUnit(offsetMm.y);
    if (m_format.zeroMode == 0) {
        AppendLine("I" + export_text::Fixed(i, 5) + "J" + export_text::Fixed(j, 5));
    } else {
        AppendLine(
            "I" + export_text::Digits(i, m_format.zeroMode == 1, m_format.integerDigits, m_format.decimalDigits) + "J" +
            export_text::Digits(j, m_format.zeroMode == 1, m_format.integerDigits, m_format.decimalDigits));
    }
}
