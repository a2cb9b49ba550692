/*
 * Writes one layer as an RS-274X Gerber file: format and unit, macros, aperture definitions, then
 * the features as draws, flashes or filled regions. BuildApertureTable has to run first, because
 * it hands out the D-codes that the definitions and the feature writers look up; a symbol without
 * one sends its feature to ExportAsRegions. The feature writers share modal state (last position,
 * current aperture, interpolation, polarity) and leave out what is already in force, so code that
 * emits such a command must also update the matching member. Regions keep a second current point,
 * from which arc centres are measured.
 */
#include "boardkit/camio/ExportRs274x.h"

#include <cmath>

#include "boardkit/camio/SweptSymbol.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/model/ZrText.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/ZrMath.h"

namespace {

constexpr double kSame = 1e-8;
// Chord tolerance of the outlines and paths of swept custom symbols, mm:
// well inside the 0.001 mm a written shape may differ by.
constexpr double kSweepTolerance = 0.0002;

// The names of Gerber's built-in circle, rectangle, obround and polygon apertures, which an
// aperture definition can use without a macro.
bool IsStandardTemplate(const std::string& name) {
    return name == "C" || name == "R" || name == "O" || name == "P";
}

// True when the angle is a whole multiple of the period.
bool IsMultipleOf(double angle, double period) {
    // fmod keeps the sign of the angle, so a negative remainder is moved up by one period. The
    // second test below catches an angle just short of a multiple, whose remainder is almost the
    // whole period.
    double a = std::fmod(angle, period);
    if (a < 0) a += period;
    return a < 1e-9 || period - a < 1e-9;
}

// Keeps the list order, on which ExportSurface relies: the first loop returned is taken as the
// outline and the others as holes. Empty loops are dropped, so the vertex lookups there find at
// least one vertex.
std::vector<ZrGeoLoop*> LoopsOf(list_head* head) {
    std::vector<ZrGeoLoop*> loops;
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrGeoLoop* loop = ZrGeoLoop::FromLink(p);
        if (!loop->IsEmpty()) loops.push_back(loop);
    }
    return loops;
}

}  // namespace

ExportStatus ExportRs274x::ExportFile() {
    ResetStatus();
    if (!m_pLayer) {
        m_status.error = EXPORT_NO_LAYER;
        return m_status;
    }
    if (!BeginWork()) return m_status;
    ExportContent();
    EndWork();
    return m_status;
}

void ExportRs274x::Line(const std::string& text) {
    AppendLine(text + "\r\n");
}

void ExportRs274x::ExportContent() {
    if (!m_pLayer) return;
    const std::string I = std::to_string(m_format.integerDigits);
    const std::string D = std::to_string(m_format.decimalDigits);
    // The defaults (zeroMode 1, two integer and six decimal digits) give %FSLAX26Y26*%; the A
    // declares absolute coordinates.
    Line(std::string("%FS") + (m_format.zeroMode == 1 ? "L" : "T") + "AX" + I + D + "Y" + I + D + "*%");
    Line(m_format.unit != 0 ? "%MOMM*%" : "%MOIN*%");
    // The order matters: the table fixes the D-codes, and a macro must be defined before the
    // aperture definition that names it.
    BuildApertureTable();
    DefineDiySymbol();
    for (ZrSymbol* symbol : m_apertureOrder) ExportSymbol(symbol, m_dcodes[symbol]);
    Line("%IPPOS*%");
    // Multi-quadrant mode lets one arc command span any angle with signed centre offsets, which
    // ExportArc and ContourEdge depend on.
    Line("G75*");
    for (ZrEntity* entity : m_pLayer->GetAllEntity()) ExportEntity(entity);
    Line("M02*");
}

bool ExportRs274x::MacroUsable(ZrSymbol* symbol) const {
    auto* diy = dynamic_cast<ZrSymbolDiy*>(symbol);
    // A symbol based on a built-in template needs no macro, and a macro without a name could not
    // be referred to.
    if (!diy || IsStandardTemplate(diy->GetTemplateName()) || diy->GetTemplateName().empty()) return false;
    if (diy->GetMacroBody().empty()) return false;
    // A macro body holds numbers in the unit it was read in: it is only
    // reproduced under the same unit, otherwise its pads would be scaled.
    const ZRUnitType fileUnit = m_format.unit == 0 ? ZR_UNIT_INCH : ZR_UNIT_MM;
    return diy->GetParameterUnit() == fileUnit;
}

void ExportRs274x::BuildApertureTable() {
    m_apertureOrder.clear();
    m_dcodes.clear();
    // Aperture numbers start at 10, since Gerber reserves the lower D-codes for operations such as
    // D01, D02 and D03.
    int next = 10;
    auto consider = [&](ZrSymbol* symbol) {
        if (!symbol || m_dcodes.count(symbol)) return;
        bool definable = false;
        if (dynamic_cast<ZrSymbolCircle*>(symbol) || dynamic_cast<ZrSymbolRect*>(symbol) ||
            dynamic_cast<ZrSymbolObRound*>(symbol)) {
            definable = true;
        } else if (auto* diy = dynamic_cast<ZrSymbolDiy*>(symbol)) {
            definable = IsStandardTemplate(diy->GetTemplateName()) || MacroUsable(diy);
        }
        // A symbol left out here gets no D-code; CanDraw and CanFlash then refuse it and its
        // features are written as regions.
        if (!definable) return;
        m_dcodes[symbol] = next++;
        m_apertureOrder.push_back(symbol);
    };
    for (ZrSymbol* symbol : m_pLayer->GetAllSymbol()) consider(symbol);
    // Symbols the features use without the layer listing them (text strokes
    // among them) get a definition too, so no draw names an undefined one.
    for (ZrEntity* entity : m_pLayer->GetAllEntity()) {
        // A stroke without a symbol of its own borrows the text's. ExportText makes the same
        // choice, and the two must agree or a stroke could ask for a symbol never considered here.
        if (entity->GetEntityType() == ENTITY_TEXT) {
            for (ZrSeg* line : static_cast<ZrText*>(entity)->GetLines())
                consider(line->GetSymbol() ? line->GetSymbol() : entity->GetSymbol());
        } else if (entity->GetEntityType() == ENTITY_ROUTING) {
            for (ZrEntity* member : static_cast<ZrRouting*>(entity)->Members()) consider(member->GetSymbol());
        } else {
            consider(entity->GetSymbol());
        }
    }
}

// Returns 0 for a null symbol or one without a definition; as numbering starts at 10, 0 cannot
// clash with a real aperture.
int ExportRs274x::DcodeOf(ZrSymbol* symbol) const {
    auto it = symbol ? m_dcodes.find(symbol) : m_dcodes.end();
    return it == m_dcodes.end() ? 0 : it->second;
}

void ExportRs274x::DefineDiySymbol() {
    m_macroNames.clear();
    for (ZrSymbol* symbol : m_apertureOrder) {
        if (!MacroUsable(symbol)) continue;
        const std::string& name = symbol->GetTemplateName();
        // Symbols that share a template name share one macro, its body taken from the first of
        // them in aperture order.
        bool known = false;
        for (const std::string& n : m_macroNames) known = known || n == name;
        if (known) continue;
        m_macroNames.push_back(name);
        Line("%AM" + name + "*");
        const std::vector<std::string>& body = symbol->GetMacroBody();
        // The last body line also closes the statement with a percent sign. MacroUsable has
        // refused empty bodies, which would leave the statement open.
        for (std::size_t i = 0; i < body.size(); ++i) Line(body[i] + (i + 1 == body.size() ? "*%" : "*"));
    }
}

void ExportRs274x::ExportSymbol(ZrSymbol* symbol, int dcode) {
    std::string text = "%ADD" + std::to_string(dcode);
    if (auto* circle = dynamic_cast<ZrSymbolCircle*>(symbol)) {
        // A radius of 0.635 mm in an inch file gives 1.27 / 25.4, so the text becomes C,0.05.
        text += "C," + export_text::General(ToFileUnit(2.0 * circle->GetRadius()));
    } else if (auto* rect = dynamic_cast<ZrSymbolRect*>(symbol)) {
        text += "R," + export_text::General(ToFileUnit(rect->GetWidth())) + "X" +
                export_text::General(ToFileUnit(rect->GetHeight()));
    } else if (auto* oval = dynamic_cast<ZrSymbolObRound*>(symbol)) {
        text += "O," + export_text::General(ToFileUnit(oval->GetWidth())) + "X" +
                export_text::General(ToFileUnit(oval->GetHeight()));
    } else {
        const std::string& name = symbol->GetTemplateName();
        const std::vector<double>& params = symbol->GetParameterList();
        text += name;
        const bool standard = IsStandardTemplate(name);
        // Lengths of a built-in template go through millimetres, so the unit they were read in
        // need not match the file's: 0.05 inch becomes 1.27 mm, written as 1.27 or 0.05.
        const double toMm = symbol->GetParameterUnit() == ZR_UNIT_INCH ? 25.4 : 1.0;
        for (std::size_t i = 0; i < params.size(); ++i) {
            text += i == 0 ? "," : "X";
            // Standard templates hold lengths, except the polygon's vertex
            // count and rotation; a macro's variables are kept as read (the
            // macro is only written under its own unit).
            const bool length = standard && !(name == "P" && (i == 1 || i == 2));
            text += export_text::General(length ? ToFileUnit(params[i] * toMm) : params[i]);
        }
    }
    Line(text + "*%");
}

// Polarity is modal and holds for whatever follows, so this must be called before the feature's
// own commands and writes nothing when the polarity is unchanged.
void ExportRs274x::SetPolarity(bool positive) {
    if (positive == m_polarity) return;
    Line(positive ? "%LPD*%" : "%LPC*%");
    m_polarity = positive;
}

void ExportRs274x::CallSymbolNum(int dcode) {
    if (dcode == m_currentDcode) return;
    Line("G54D" + std::to_string(dcode) + "*");
    m_currentDcode = dcode;
    // 4 matches none of the modes compared later (1 for G01, 2 for G02, 3 for G03), so the first
    // draw after an aperture change states its mode again.
    m_interpolation = 4;
}

// A circle can draw lines and arcs, a rectangle just lines. Obrounds and custom symbols are
// refused even when they have a D-code, and their draws become regions.
bool ExportRs274x::CanDraw(ZrSymbol* symbol, bool arc) const {
    if (!DcodeOf(symbol)) return false;
    if (dynamic_cast<ZrSymbolCircle*>(symbol)) return true;
    return !arc && dynamic_cast<ZrSymbolRect*>(symbol);
}

bool ExportRs274x::CanFlash(ZrSymbol* symbol, double angle) const {
    if (!DcodeOf(symbol)) return false;
    if (dynamic_cast<ZrSymbolCircle*>(symbol)) return true;
    // Rectangles and obrounds look the same turned by half a turn; other
    // apertures only unturned. The aperture carries no rotation itself.
    if (dynamic_cast<ZrSymbolRect*>(symbol) || dynamic_cast<ZrSymbolObRound*>(symbol))
        return IsMultipleOf(angle, ZrMath::kPi);
    // Half a turn is not enough for a polygon or macro: a triangle turned by pi points the other
    // way.
    return IsMultipleOf(angle, ZrMath::kTwoPi);
}

// Picks the form of a feature and counts it once. The write callback runs before this returns, so
// the callers' lambdas can capture their locals by reference. Polarity is set here just for the
// direct form, as ExportAsRegions sets it for each shape.
void ExportRs274x::ExportDirectOrRegions(ZrEntity* entity, bool direct, const std::function<void()>& write) {
    if (direct) {
        SetPolarity(entity->IsPositive());
        write();
        ++m_status.written;
    } else if (ExportAsRegions(entity)) {
        ++m_status.written;
        ++m_status.asRegions;
    } else {
        ++m_status.skipped;
    }
}

void ExportRs274x::ExportEntity(ZrEntity* entity) {
    switch (entity->GetEntityType()) {
        case ENTITY_SEG: {
            auto* seg = static_cast<ZrSeg*>(entity);
            ExportDirectOrRegions(entity, CanDraw(seg->GetSymbol(), false),
                                  [&] { ExportSeg(seg->GetSymbol(), seg->GetStartPoint(), seg->GetEndPoint()); });
            break;
        }
        case ENTITY_ARC: {
            auto* arc = static_cast<ZrArc*>(entity);
            const ZrArcData* data = arc;
            ExportDirectOrRegions(entity, CanDraw(arc->GetSymbol(), true), [&] {
                ExportArc(arc->GetSymbol(), data->GetStartPoint(), data->GetEndPoint(), data->GetCenterPoint(),
                          data->IsCCW());
            });
            break;
        }
        case ENTITY_FLASH: {
            auto* flash = static_cast<ZrFlash*>(entity);
            ExportDirectOrRegions(entity, CanFlash(flash->GetSymbol(), flash->GetAngle()),
                                  [&] { ExportFlash(flash->GetSymbol(), flash->GetPosition()); });
            break;
        }
        case ENTITY_SURFACE: {
            const std::vector<ZrGeoLoop*> loops = LoopsOf(static_cast<ZrSurface*>(entity)->GetLoopHead());
            if (loops.empty()) {
                ++m_status.skipped;
                break;
            }
            ExportSurface(loops, entity->IsPositive());
            ++m_status.written;
            break;
        }
        case ENTITY_TEXT:
            ExportText(entity);
            break;
        case ENTITY_ROUTING:
            // A rout path is drawn as its lines and arcs with their tool.
            for (ZrEntity* member : static_cast<ZrRouting*>(entity)->Members()) {
                // Members are counted one by one through the recursive call; the rout itself adds
                // nothing to the counts.
                if (member->GetSymbol())
                    ExportEntity(member);
                else
                    ++m_status.skipped;
            }
            break;
        default:
            ++m_status.skipped;
            break;
    }
}

void ExportRs274x::ExportSeg(ZrSymbol* symbol, const AcGePoint2d& start, const AcGePoint2d& end) {
    CallSymbolNum(DcodeOf(symbol));
    std::string text;
    // A move is needed when the start is not the last position. In a chain of lines each start
    // equals the previous end, so one D01 per line is enough.
    if (std::fabs(start.x - m_lastX) > kSame || std::fabs(start.y - m_lastY) > kSame)
        text += GetPointStr(start, false) + "D02*\r\n";
    if (m_interpolation != 1) {
        text += "G01";
        m_interpolation = 1;
    }
    text += GetPointStr(end, false) + "D01*";
    Line(text);
}

void ExportRs274x::ExportArc(ZrSymbol* symbol, const AcGePoint2d& start, const AcGePoint2d& end,
                             const AcGePoint2d& centre, bool ccw) {
    CallSymbolNum(DcodeOf(symbol));
    std::string text;
    if (std::fabs(start.x - m_lastX) > kSame || std::fabs(start.y - m_lastY) > kSame)
        text += GetPointStr(start, false) + "D02*\r\n";
    // The numbers follow the G codes: 3 for G03, counter-clockwise, and 2 for G02, clockwise.
    const int mode = ccw ? 3 : 2;
    if (m_interpolation != mode) {
        text += ccw ? "G03" : "G02";
        m_interpolation = mode;
    }
    // A full circle ends on its start: no X or Y, which multi-quadrant mode
    // reads as the whole circle.
    text += GetPointStr(end, false) + "I" + GetCoordinate(centre.x - start.x) + "J" +
            GetCoordinate(centre.y - start.y) + "D01*";
    Line(text);
}

void ExportRs274x::ExportFlash(ZrSymbol* symbol, const AcGePoint2d& at) {
    CallSymbolNum(DcodeOf(symbol));
    // A second flash on the same spot, say with another aperture, is written as a bare D03 and
    // takes the current position.
    Line(GetPointStr(at, false) + "D03*");
}

// Writes the feature as filled outlines and answers whether at least one came out; on false the
// callers can count it as skipped. The shapes collected here are released here, including those
// that yield no loops.
bool ExportRs274x::ExportAsRegions(ZrEntity* entity) {
    std::vector<ZrGeoShape*> shapes;
    entity->TransToGeoShapes(shapes);
    // A line or arc drawn with a custom symbol has no shapes of its own: the
    // area the symbol sweeps along it.
    if (shapes.empty() && entity->GetSymbol())
        SweepSymbolAlong(entity->GetSymbol(), DrawPath(entity, kSweepTolerance), kSweepTolerance, shapes);
    bool any = false;
    for (ZrGeoShape* shape : shapes) {
        ZrGeo* geo = shape->GetGeoRef();
        // Holds a surface converted for this shape, which needs its own release; a surface found
        // in the shape itself goes with the shape.
        ZrGeoSurface* made = nullptr;
        ZrGeoSurface* surface = nullptr;
        if (geo && geo->GetGeoType() == GEO_SURFACE) {
            surface = static_cast<ZrGeoSurface*>(geo);
        } else if (geo) {
            made = geo->TransToSurface();
            surface = made;
        }
        if (surface) {
            const std::vector<ZrGeoLoop*> loops = LoopsOf(surface->GetLoopHead());
            if (!loops.empty()) {
                // A clear part of a custom symbol stays clear on a dark pad.
                ExportSurface(loops, entity->IsPositive() == shape->IsPositive());
                any = true;
            }
        }
        // Released after ExportSurface, because the loops point into the surface's list.
        if (made) made->Release();
        shape->Release();
    }
    return any;
}

void ExportRs274x::ExportSurface(const std::vector<ZrGeoLoop*>& loops, bool positive) {
    if (loops.empty()) return;
    SetPolarity(positive);
    // One region: the outline, then each hole joined to the outline's start
    // by a cut-in line there and back, run the other way round. No polarity
    // changes inside the region, and a hole clears nothing of the features
    // drawn before the surface.
    Line("G36*");
    // Forgets the aperture so that the next draw or flash selects one again with G54, even if it
    // is the same as before the region.
    m_currentDcode = 0;
    const bool outlineCcw = IsCounterClockwise(loops[0]);
    // ExportContour starts and ends a forward contour at its last vertex, so this is where the
    // tool position stands after the outline and after each hole.
    const AcGePoint2d start = loops[0]->GetLastVertex()->GetPosition();
    ExportContour(loops[0], false);
    for (std::size_t i = 1; i < loops.size(); ++i) {
        // A hole that runs the same way as the outline is turned round: with both
        // counter-clockwise, the hole is written clockwise.
        const bool reverse = IsCounterClockwise(loops[i]) == outlineCcw;
        const AcGePoint2d entry =
            reverse ? loops[i]->GetFirstVertex()->GetPosition() : loops[i]->GetLastVertex()->GetPosition();
        // The contour comes back to this entry point, and the line to start then retraces the cut,
        // which so encloses no area. The next hole again sets out from start.
        StraightTo(entry);
        ExportContour(loops[i], reverse, true);
        StraightTo(start);
    }
    Line("G37*");
}

// Takes the sign of twice the polygon's area. The square (0,0), (1,0), (1,1), (0,1) sums to 2 and
// is counter-clockwise; a loop without area counts as clockwise.
bool ExportRs274x::IsCounterClockwise(ZrGeoLoop* loop) {
    std::vector<AcGePoint2d> points;
    loop->ToBuffer(0.001, points);
    double twice = 0.0;
    for (std::size_t i = 0, n = points.size(); i < n; ++i) {
        const AcGePoint2d& a = points[i];
        const AcGePoint2d& b = points[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice > 0.0;
}

void ExportRs274x::StraightTo(const AcGePoint2d& at) {
    std::string text;
    if (m_interpolation != 1) {
        text += "G01";
        m_interpolation = 1;
    }
    text += GetPointStr(at, false);
    // Kept up to date on straight cuts too, since the first edge of the hole that follows may be
    // an arc measured from here.
    m_regionX = at.x;
    m_regionY = at.y;
    Line(text + "D01*");
}

void ExportRs274x::ContourEdge(const AcGePoint2d& at, bool arc, bool ccw, const AcGePoint2d& centre) {
    std::string text;
    if (arc) {
        const int mode = ccw ? 3 : 2;
        if (m_interpolation != mode) {
            text += ccw ? "G03" : "G02";
            m_interpolation = mode;
        }
        // The offsets use the region point, which still holds the arc's start; GetPointStr may
        // already have moved m_lastX and m_lastY to its end.
        text += GetPointStr(at, false) + "I" + GetCoordinate(centre.x - m_regionX) + "J" +
                GetCoordinate(centre.y - m_regionY);
    } else {
        if (m_interpolation != 1) {
            text += "G01";
            m_interpolation = 1;
        }
        text += GetPointStr(at, false);
    }
    m_regionX = at.x;
    m_regionY = at.y;
    Line(text + "D01*");
}

void ExportRs274x::ExportContour(ZrGeoLoop* loop, bool reverse, bool joined) {
    std::vector<const ZrGeoVertex*> vertices;
    list_head* head = loop->GetVertexHead();
    for (list_head* p = head->next; p != head; p = p->next) vertices.push_back(ZrGeoVertex::FromLink(p));
    if (vertices.empty()) return;
    const std::size_t n = vertices.size();
    // A vertex describes the edge that arrives at it. Forwards the contour
    // starts at the last vertex; backwards at the first, and the edge from
    // vertex k to vertex k-1 is vertex k's edge turned round.
    const AcGePoint2d from = reverse ? vertices[0]->GetPosition() : vertices[n - 1]->GetPosition();
    // A joined contour must not begin with D02, which would start a new contour inside the region;
    // StraightTo has already reached its first point.
    if (!joined) {
        Line(GetPointStr(from, true) + "D02*");
        m_regionX = from.x;
        m_regionY = from.y;
    }
    if (!reverse) {
        for (const ZrGeoVertex* v : vertices)
            ContourEdge(v->GetPosition(), v->IsArc(), v->IsCCW(), v->GetCenterPoint());
        return;
    }
    for (std::size_t k = 0; k < n; ++k) {
        // With three vertices the backward walk starts at vertex 0 and uses edge 0 to reach vertex
        // 2, edge 2 to reach vertex 1, and edge 1 to return to vertex 0.
        const ZrGeoVertex* edge = vertices[k == 0 ? 0 : n - k];
        const AcGePoint2d to = vertices[k == 0 ? n - 1 : n - k - 1]->GetPosition();
        // Walking an arc backwards swaps its direction but leaves the centre where it is.
        ContourEdge(to, edge->IsArc(), !edge->IsCCW(), edge->GetCenterPoint());
    }
}

void ExportRs274x::ExportText(ZrEntity* entity) {
    auto* text = static_cast<ZrText*>(entity);
    const std::vector<ZrSeg*>& lines = text->GetLines();
    if (lines.empty()) {
        ++m_status.skipped;
        return;
    }
    bool any = false;
    for (ZrSeg* line : lines) {
        ZrSymbol* symbol = line->GetSymbol() ? line->GetSymbol() : text->GetSymbol();
        // A stroke's own polarity is relative to its text's.
        const bool positive = text->IsPositive() == line->IsPositive();
        if (CanDraw(symbol, false)) {
            SetPolarity(positive);
            ExportSeg(symbol, line->GetStartPoint(), line->GetEndPoint());
            any = true;
        } else if (ExportAsRegions(line)) {
            any = true;
        }
    }
    // A text counts once, however many of its strokes were written.
    if (any) {
        ++m_status.written;
        ++m_status.textsAsStrokes;
    } else {
        ++m_status.skipped;
    }
}

// Changes m_lastX and m_lastY as it builds the text, so the result must be written, and in call
// order. An axis left out keeps its old value, so steps below kSame add up until they are written.
// With force, both axes appear.
std::string ExportRs274x::GetPointStr(const AcGePoint2d& p, bool force) {
    std::string text;
    if (force || std::fabs(p.x - m_lastX) > kSame) {
        text += "X" + GetCoordinate(p.x);
        m_lastX = p.x;
    }
    if (force || std::fabs(p.y - m_lastY) > kSame) {
        text += "Y" + GetCoordinate(p.y);
        m_lastY = p.y;
    }
    return text;
}

std::string ExportRs274x::GetCoordinate(double mm) const {
    // Also used for centre offsets, which are plain differences in millimetres and scale like
    // positions. The zero flag passed below is the reverse of the drill writer's, as mode 1 here
    // means leading zeros are omitted.
    const double v = ToFileUnit(mm);
    const std::string text =
        export_text::Digits(v, m_format.zeroMode != 1, m_format.integerDigits, m_format.decimalDigits);
    // A value that rounds to zero is written as a bare "0", whatever the
    // zero omission.
    if (text.find_first_not_of('0') == std::string::npos) return "0";
    return text;
}
