/*
 * Turns the text of a features file into entities on the layer of a FeatureContext. Parse loads
 * the whole text and handles it line by line, choosing a method by the first letter; between a
 * surface's start and its "SE" line, lines go to ParseContour instead, which builds one loop at a
 * time. Unit, symbol and attribute records set up state that later records read, so the order of
 * lines matters. A record that cannot be used is counted by Warn and skipped, and parsing goes on.
 * Objects belong to the parser until they are appended to the layer or to a surface.
 */
#include "jobarchive/FeatrueParser.h"

#include <cmath>

#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrLineReader.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrText.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "jobarchive/FeatureContext.h"
#include "jobarchive/OdbCompressed.h"

namespace {

const double kPi = 3.14159265358979323846;
// Points closer than this are one point.
const double kSamePoint = 2.54e-4;
// A text's width factor counts units of 12 mil.
const double kWidthFactorUnit = 0.3048;

// A missing field or one other than "P" reads as negative.
bool IsPositiveField(const std::vector<std::string>& f, std::size_t i) { return i < f.size() && f[i] == "P"; }

// Turn and mirror of an orientation code 0 to 7: codes below 4 turn by that
// many quarter turns (a negative code the other way), 4 to 7 mirror and turn
// by code - 4 quarter turns, others do neither. Angles are clockwise, radians.
void OrientationCode(int code, double& angle, bool& mirror) {
    // Both results are set first, so a code above 7 leaves no turn and no mirror.
    angle = 0.0;
    mirror = false;
    if (code < 4) {
        // The remainder keeps the sign in C++, so -5 turns like -1: a quarter turn the other way.
        angle = (code % 4) * kPi / 2;
    } else if (code <= 7) {
        mirror = true;
        angle = (code - 4) * kPi / 2;
    }
}

// Turn and mirror of a rotation code 8 or 9 with its angle in degrees.
void RotationCode(int code, const std::string& degrees, double& angle, bool& mirror) {
    angle = ReadOdbNumber(degrees) * kPi / 180.0;
    // An angle that is not finite would spread into every coordinate it turns, so it counts as 0.
    if (!std::isfinite(angle)) angle = 0.0;
    mirror = code != 8;
}

// Needs i + 1 to be a valid index; callers check the field count first.
AcGePoint2d ReadPoint(const std::vector<std::string>& f, std::size_t i, double factor) {
    return AcGePoint2d(ReadOdbNumber(f[i]) * factor, ReadOdbNumber(f[i + 1]) * factor);
}

}  // namespace

// Moves the centre onto the perpendicular bisector of the chord, so that both ends lie at the same
// distance from it, and keeps it on its side of the chord. For start (0, 0), end (8, 0) and centre
// (3.75, 3), the radii are about 4.8 and 5.2, their mean is 5, h is sqrt(25 - 16) = 3, and the
// centre becomes about (4, 3).
AcGePoint2d CorrectArcCenter(const AcGePoint2d& start, const AcGePoint2d& end, const AcGePoint2d& centre, bool) {
    const double r1 = start.distanceTo(centre);
    const double r2 = end.distanceTo(centre);
    // Radii that differ by more than a quarter of the first are not averaged: with 4 and 6 the
    // start's radius 4 is taken, not 5.
    const double radius = std::fabs(r2 - r1) > 0.25 * r1 ? r1 : (r1 + r2) / 2;
    const AcGeVector2d chord = end - start;
    const double length = chord.length();
    AcGeVector2d n(-chord.y, chord.x);
    // With equal ends the normal stays zero and the result is the start point itself.
    // MakeArcEntity sorts such arcs out before it calls this.
    if (length > 0.0) n = n / length;
    if (n.dotProduct(centre - start) < 0) n = n * -1.0;
    const double d = radius * radius - length * length / 4;
    // A radius shorter than half the chord cannot reach both ends. With chord 8 and radius 3, d is
    // 9 - 16, so h is 0 and the centre falls on the middle of the chord.
    const double h = d > 0 ? std::sqrt(d) : 0.0;
    const AcGePoint2d mid((start.x + end.x) / 2, (start.y + end.y) / 2);
    return mid + n * h;
}

// Chooses what an arc record really describes: a pad for a point, a full circle for equal ends, a
// line for an arc too small or too flat, otherwise an arc with corrected centre. The new entity
// has no symbol yet and belongs to the caller, which appends it to a layer or releases it.
ZrEntity* MakeArcEntity(const AcGePoint2d& start, const AcGePoint2d& end, const AcGePoint2d& centre, bool ccw) {
    const double chord = start.distanceTo(end);
    auto pad = [&] {
        ZrFlash* flash = ZrFlash::Create();
        flash->SetPosition(start);
        return flash;
    };
    auto line = [&] {
        ZrSeg* seg = ZrSeg::Create();
        seg->SetStartPoint(start);
        seg->SetEndPoint(end);
        return seg;
    };
    if (chord <= 2.55e-6) {
        // Equal ends mean a full circle only when the radius is large enough: at radius 1 a circle
        // results, at 0.0001 a pad. The centre is kept as read, since correcting it would move it
        // onto the start point.
        if (chord < 2.54e-6 && start.distanceTo(centre) >= 2.5401e-4) {
            ZrArc* arc = ZrArc::Create();
            arc->SetStartPoint(start);
            arc->SetEndPoint(end);
            arc->SetCenterPoint(centre);
            arc->SetCCW(ccw);
            arc->SetCircle(true);
            return arc;
        }
        return pad();
    }
    const AcGePoint2d c = CorrectArcCenter(start, end, centre, ccw);
    if (c.distanceTo(start) < 0.00254 || c.distanceTo(end) < 0.00254) return line();
    // Over so short a chord, an arc of less than half a turn hardly leaves the chord and becomes a
    // line. One of half a turn or more runs round most of its circle and has to stay an arc.
    if (chord < 0.0508) {
        const double a1 = (start - c).angle();
        const double a2 = (end - c).angle();
        // A clockwise arc swaps its ends so that the sweep is measured counterclockwise either
        // way. Clockwise from 0.1 to 6.2 gives from = 6.2 and to = 0.1 + 2 pi, a sweep of about
        // 0.18.
        double from = ccw ? a1 : a2;
        double to = ccw ? a2 : a1;
        if (from > to) to += 2 * kPi;
        if (to - from < kPi) return line();
    }
    ZrArc* arc = ZrArc::Create();
    arc->SetStartPoint(start);
    arc->SetEndPoint(end);
    arc->SetCenterPoint(c);
    arc->SetCCW(ccw);
    arc->SetCircle(false);
    return arc;
}

FeatrueParser::FeatrueParser(std::wstring path) : Parser(std::move(path)) {}

// Releases a contour or surface that has not been handed over; surfaces already on the layer are
// not touched.
FeatrueParser::~FeatrueParser() { DiscardSurfaceState(); }

// Counts every warning, in total and by record letter, but keeps the text of just the first
// kMaxKeptWarnings. It relies on m_nLine and m_cRecord describing the current record.
void FeatrueParser::Warn(const char* reason) {
    ++m_nWarnings;
    ++m_drops[m_cRecord];
    if (m_warnings.size() < kMaxKeptWarnings) m_warnings.push_back({m_nLine, m_cRecord, reason});
}

// Returns false only if the text cannot be read; bad records merely add warnings. m_nUnits is not
// reset here, so a file without a UNITS line is read in the units set before the call.
bool FeatrueParser::Parse(FeatureContext& context) {
    m_pContext = &context;
    m_bSurfaceMode = false;
    DiscardSurfaceState();
    // Symbol numbers belong to one context's layer, so pointers cached during an earlier call must
    // not carry over.
    m_symbolCache.clear();
    m_nWarnings = 0;
    m_warnings.clear();
    m_drops.clear();
    m_nLine = 0;
    m_cRecord = 0;

    std::string text;
    if (!ReadOdbFeaturesText(ZrWStringToString(m_path), text, m_bCompressedFirst)) return false;
    ZrLineReader reader(std::move(text));
    std::string line;
    while (reader.NextLine(line)) {
        m_nLine = reader.LineNumber();
        m_cRecord = line.empty() ? '\0' : line[0];
        // Until "SE" comes, feature records are not dispatched: ParseContour passes over lines
        // that do not begin with 'O'.
        if (m_bSurfaceMode) {
            if (StartsWith(line, "SE")) {
                // A contour still open is closed as if its end had come. This must precede the
                // append, which clears m_pSurface and would leave an outline without its surface.
                if (m_pContour) EndContour();
                AppendCurrentSurface();
                // Holes look for their island within their own surface record, so the list ends
                // with it.
                m_finished.clear();
                m_bSurfaceMode = false;
            } else {
                ParseContour(line);
            }
            continue;
        }
        if (line.empty()) continue;
        switch (line[0]) {
            case '$':
                ParseSymbolRecord(line);
                break;
            case '@':
                ParseAttributeRecord(line, true);
                break;
            case '&':
                ParseAttributeRecord(line, false);
                break;
            case 'L':
                ParseLine(line);
                break;
            case 'A':
                ParseArc(line);
                break;
            case 'P':
                ParsePad(line);
                break;
            case 'S':
                ParseSurfaceStart(line);
                break;
            case 'T':
                ParseText(line);
                break;
            case 'U':
                ParseUnits(line);
                break;
            // Lines with other first letters, comments among them, pass without a warning.
            default:
                break;
        }
    }
    // A surface whose end never came is not added.
    if (m_bSurfaceMode) {
        // Books the loss under surfaces rather than under the letter of the last line read.
        m_cRecord = 'S';
        Warn("surface without its end");
    }
    // Drops just the island still pending; earlier islands of the same record are already on the
    // layer and stay there.
    DiscardSurfaceState();
    m_bSurfaceMode = false;
    return true;
}

// Splits a record, without its letter, into the fields before the semicolon and the attributes
// after it. "0 0 1 0 2 P 0;3=1,ID=7" gives seven fields and one attribute, named by entry 3 of the
// name table, with value "1". Names are looked up at once, so their '@' records must come earlier.
// An item that does not split into a number and a value is left out.
void FeatrueParser::SplitRecord(const std::string& text, Record& record) {
    record.fields.clear();
    record.attributes.clear();
    const std::size_t semicolon = text.find(';');
    record.fields = SplitFields(semicolon == std::string::npos ? text : text.substr(0, semicolon));
    if (semicolon == std::string::npos) return;
    for (const std::string& item : SplitString(text.substr(semicolon + 1), ",")) {
        std::vector<std::string> pieces = SplitString(item, "=");
        if (pieces.size() != 2) continue;
        TrimSpaces(pieces[0]);
        if (pieces[0] == "ID") continue;
        TrimSpaces(pieces[1]);
        record.attributes[m_pContext->GetAttributeName(ReadOdbInt(pieces[0]))] = pieces[1];
    }
}

// Caches hits only, because a number unknown now may be defined by a later '$' record. Once found,
// a number keeps its symbol until the next Parse. A null layerref gives null, so the callers that
// append to the layer after a successful lookup need no check of their own.
ZrSymbol* FeatrueParser::FindSymbol(int number) {
    const auto it = m_symbolCache.find(number);
    if (it != m_symbolCache.end()) return it->second;
    ZrSymbol* symbol = m_pContext->layerref ? m_pContext->layerref->GetSymbol(number) : nullptr;
    if (symbol) m_symbolCache.emplace(number, symbol);
    return symbol;
}

void FeatrueParser::ApplyDrill(ZrEntity* entity, const Record& record) {
    const auto drill = record.attributes.find(".drill");
    if (drill != record.attributes.end()) entity->SetDrillAttribute(ReadOdbInt(drill->second));
}

// Takes a number, a name and optionally a unit letter. "3 r10" is read in mil when the file is in
// inches and in microns otherwise, while "3 r10 M" is in microns either way. A UNITS line
// therefore has to come before the symbols that depend on it.
void FeatrueParser::ParseSymbolRecord(const std::string& line) {
    const std::vector<std::string> f = SplitFields(line.substr(1));
    int symbolUnits = m_nUnits == ODB_UNIT_INCH ? ODB_UNIT_MIL : ODB_UNIT_MICRON;
    if (f.size() == 3) {
        if (f[2] == "M") {
            symbolUnits = ODB_UNIT_MICRON;
        } else if (f[2] == "I") {
            symbolUnits = ODB_UNIT_MIL;
        } else {
            Warn("symbol record with an unknown unit letter");
            return;
        }
    } else if (f.size() != 2) {
        Warn("symbol record without number and name");
        return;
    }
    const int number = ReadOdbInt(f[0]);
    m_pContext->ParseSymbol(number, f[1], symbolUnits);
    // Looks the symbol up again to learn whether it was made, which also fills the cache for the
    // features that follow.
    if (!FindSymbol(number)) Warn("symbol that cannot be made");
}

// A later record with the same number replaces the earlier entry.
void FeatrueParser::ParseAttributeRecord(const std::string& line, bool names) {
    const std::vector<std::string> f = SplitFields(line.substr(1));
    if (f.size() < 2) return;
    (names ? m_pContext->attributeNames : m_pContext->attributeTexts)[ReadOdbInt(f[0])] = f[1];
}

void FeatrueParser::ParseLine(const std::string& line) {
    Record r;
    SplitRecord(line.substr(1), r);
    if (r.fields.size() < 6) {
        Warn("line record with too few fields");
        return;
    }
    const double factor = Factor();
    const AcGePoint2d start = ReadPoint(r.fields, 0, factor);
    const AcGePoint2d end = ReadPoint(r.fields, 2, factor);
    ZrSymbol* symbol = FindSymbol(ReadOdbInt(r.fields[4]));
    if (!symbol) {
        Warn("line with an undefined symbol");
        return;
    }
    ZrEntity* entity = nullptr;
    // A line this short has no usable direction, so it becomes a pad at its start point with the
    // same symbol.
    if (start.distanceTo(end) < kSamePoint) {
        ZrFlash* flash = ZrFlash::Create();
        flash->SetPosition(start);
        entity = flash;
    } else {
        ZrSeg* seg = ZrSeg::Create();
        seg->SetStartPoint(start);
        seg->SetEndPoint(end);
        entity = seg;
    }
    entity->SetSymbol(symbol);
    entity->SetPositive(IsPositiveField(r.fields, 5));
    ApplyDrill(entity, r);
    m_pContext->layerref->AppendEntity(entity);
}

// Fields 0 to 5 are start, end and centre, 6 the symbol, 7 the polarity and 9 the direction. The
// early returns come before the entity is made, so they have nothing to release.
void FeatrueParser::ParseArc(const std::string& line) {
    Record r;
    SplitRecord(line.substr(1), r);
    if (r.fields.size() < 10) {
        Warn("arc record with too few fields");
        return;
    }
    const double factor = Factor();
    const AcGePoint2d start = ReadPoint(r.fields, 0, factor);
    const AcGePoint2d end = ReadPoint(r.fields, 2, factor);
    const AcGePoint2d centre = ReadPoint(r.fields, 4, factor);
    ZrSymbol* symbol = FindSymbol(ReadOdbInt(r.fields[6]));
    if (!symbol) {
        Warn("arc with an undefined symbol");
        return;
    }
    // "N" means counterclockwise and anything else clockwise. Contour arcs test for "Y" instead,
    // so the two differ on other letters.
    ZrEntity* entity = MakeArcEntity(start, end, centre, r.fields[9] == "N");
    entity->SetSymbol(symbol);
    entity->SetPositive(IsPositiveField(r.fields, 7));
    m_pContext->layerref->AppendEntity(entity);
}

// The field count selects the layout. With 6 or 7 fields the symbol is field 2, the polarity 3 and
// the code 5; with 8 or 9 they are fields 3, 5 and 7. The odd counts carry an angle in degrees
// after the code.
void FeatrueParser::ParsePad(const std::string& line) {
    Record r;
    SplitRecord(line.substr(1), r);
    const std::vector<std::string>& f = r.fields;
    std::size_t symbolField = 2, polarityField = 3, codeField = 5;
    switch (f.size()) {
        case 6:
        case 7:
            break;
        case 8:
        case 9:
            symbolField = 3;
            polarityField = 5;
            codeField = 7;
            break;
        default:
            Warn("pad record with an unknown field count");
            return;
    }
    const AcGePoint2d position = ReadPoint(f, 0, Factor());
    ZrSymbol* symbol = FindSymbol(ReadOdbInt(f[symbolField]));
    if (!symbol) {
        Warn("pad with an undefined symbol");
        return;
    }
    double angle = 0.0;
    bool mirror = false;
    if (f.size() == 6 || f.size() == 8)
        OrientationCode(ReadOdbInt(f[codeField]), angle, mirror);
    else
        RotationCode(ReadOdbInt(f[codeField]), f[codeField + 1], angle, mirror);
    const BoundBox box = symbol->GetBoundBox();
    // Written as "not at least" so that an area that is not a number is refused too. A box of 0.01
    // by 0.0000001 has an area of 1e-9 and is dropped.
    if (!box.IsValid() || !((box.maxy - box.miny) * (box.maxx - box.minx) >= 1e-8)) {
        Warn("pad with a symbol without area");
        return;
    }
    ZrFlash* flash = ZrFlash::Create();
    flash->SetPosition(position);
    flash->SetSymbol(symbol);
    flash->SetPositive(IsPositiveField(f, polarityField));
    ApplyDrill(flash, r);
    // In the layer before it is mirrored: a mirrored custom symbol is a new
    // symbol that the pad's layer takes over.
    m_pContext->layerref->AppendEntity(flash);
    // The record's angle is clockwise and so enters with a minus: code 1 on a symbol whose own
    // angle is 0 turns by -pi/2. The turn must come before the mirror, since mirroring first would
    // reverse its sense.
    flash->Rotated(position, symbol->GetSymbolAngle() - angle);
    if (mirror) flash->SetToMirroring(position, 0, false, true);
}

void FeatrueParser::ParseSurfaceStart(const std::string& line) {
    Record r;
    SplitRecord(line.substr(1), r);
    m_bSurfaceMode = true;
    // The polarity is given once per surface record and applies to each island in it.
    m_bSurfacePositive = IsPositiveField(r.fields, 0);
    DiscardSurfaceState();
}

// Releases what the parser still owns and sets it to null, so repeated calls do no harm. The
// surfaces in m_finished belong to the layer, so the list is cleared without releasing them.
void FeatrueParser::DiscardSurfaceState() {
    if (m_pContour) m_pContour->Release();
    m_pContour = nullptr;
    if (m_pSurface) m_pSurface->Release();
    m_pSurface = nullptr;
    m_finished.clear();
}

// Hands the pending island to the layer and remembers it with the box of its outline, the first
// loop in its list, so that holes that come later can still find it. The outline must have been
// closed by EndContour before.
void FeatrueParser::AppendCurrentSurface() {
    if (!m_pSurface) return;
    ZrSurface* surface = m_pSurface;
    m_pSurface = nullptr;
    m_pContext->layerref->AppendEntity(surface);
    ZrGeoLoop* outline = list_empty(surface->GetLoopHead()) ? nullptr : ZrGeoLoop::FromLink(surface->GetLoopHead()->next);
    if (!outline) return;
    const BoundBox box = outline->GetBoundBox();
    m_finished.push_back({surface, box.minx, box.maxx, box.miny, box.maxy});
}

// Handles the lines of a surface: B starts a contour, S adds a straight edge, C an arc edge and E
// ends the contour. m_prevPoint holds the point where the next edge begins, because edges name
// just their end.
void FeatrueParser::ParseContour(const std::string& line) {
    if (line.size() < 2 || line[0] != 'O') return;
    const char kind = line[1];
    if (kind == 'E') {
        EndContour();
        return;
    }
    if (kind != 'B' && kind != 'S' && kind != 'C') return;
    Record r;
    SplitRecord(line.substr(2), r);
    const std::vector<std::string>& f = r.fields;
    const double factor = Factor();
    if (kind == 'B') {
        if (f.size() < 3) {
            Warn("contour start with too few fields");
            // With no contour open, the edges that follow are ignored until the next start, so
            // they cannot join the wrong contour.
            if (m_pContour) m_pContour->Release();
            m_pContour = nullptr;
            return;
        }
        m_prevPoint = ReadPoint(f, 0, factor);
        if (f[2] == "I") {
            // A new island closes the one before it, so at most one surface is pending. A hole
            // leaves the pending surface in place, since it may belong to it.
            AppendCurrentSurface();
            m_pSurface = ZrSurface::Create();
            m_pSurface->SetPositive(m_bSurfacePositive);
            m_bContourHole = false;
        } else {
            m_bContourHole = true;
        }
        // A contour that was never ended is given up.
        if (m_pContour) m_pContour->Release();
        m_pContour = ZrGeoLoop::Create();
        m_pContour->AppendVertex(m_prevPoint);
        return;
    }
    if (!m_pContour) return;
    if (kind == 'S') {
        if (f.size() < 2) {
            Warn("straight edge with too few fields");
            return;
        }
        m_newPoint = ReadPoint(f, 0, factor);
        // m_prevPoint stays put when an edge is dropped, so tiny steps add up: of two steps of
        // 0.0002 in one direction, the first is skipped and the second, now 0.0004 away, adds a
        // vertex.
        if (m_newPoint.distanceTo(m_prevPoint) <= kSamePoint) return;
        m_pContour->AppendVertex(m_newPoint);
        m_prevPoint = m_newPoint;
        return;
    }
    if (f.size() < 5) {
        Warn("arc edge with too few fields");
        return;
    }
    m_newPoint = ReadPoint(f, 0, factor);
    const AcGePoint2d centre = ReadPoint(f, 2, factor);
    const bool ccw = f[4] != "Y";
    // The entity serves only to decide the kind of edge and to correct the centre; it never
    // reaches the layer and is released at the end.
    ZrEntity* edge = MakeArcEntity(m_prevPoint, m_newPoint, centre, ccw);
    switch (edge->GetEntityType()) {
        case ENTITY_ARC: {
            ZrArc* arc = static_cast<ZrArc*>(edge);
            // A full circle is a closed contour by itself, so the loop is started anew without the
            // vertex from the contour's start.
            if (arc->IsCircle()) {
                m_pContour->Release();
                m_pContour = ZrGeoLoop::Create();
            }
            m_pContour->AppendArcVertex(m_newPoint, arc->IsCircle() ? centre : arc->GetCenterPoint(), ccw);
            m_prevPoint = m_newPoint;
            break;
        }
        case ENTITY_SEG:
            if (m_newPoint.distanceTo(m_prevPoint) > kSamePoint) {
                m_pContour->AppendVertex(m_newPoint);
                m_prevPoint = m_newPoint;
            }
            break;
        // The edge shrank to a point: no vertex is added, but the next edge starts from the new
        // point.
        default:
            m_prevPoint = m_newPoint;
            break;
    }
    edge->Release();
}

// Finds the island a hole belongs to, judged by the hole's first vertex alone: it must lie inside
// the outline and outside the holes already there. In a square from 0 to 10 with a hole from 2 to
// 4, (6, 6) fits and (3, 3) does not. The pending island is tried first, then the finished ones in
// file order. The caller does not own the result.
ZrSurface* FeatrueParser::FittingSurface(ZrGeoLoop* hole) {
    ZrGeoVertex* first = hole->GetFirstVertex();
    if (!first) return nullptr;
    const AcGePoint2d p = first->GetPosition();
    auto fits = [&](ZrSurface* surface) {
        list_head* head = surface->GetLoopHead();
        if (list_empty(head)) return false;
        bool outline = true;
        for (list_head* link = head->next; link != head; link = link->next) {
            const bool in = ZrGeoLoop::FromLink(link)->IsPointIn(p);
            // The first loop is the outline and must contain the point; the loops after it are
            // holes and must not.
            if (outline ? !in : in) return false;
            outline = false;
        }
        return true;
    };
    if (m_pSurface && fits(m_pSurface)) return m_pSurface;
    for (const Finished& f : m_finished) {
        // The stored box rules out most islands before the costlier test against their loops.
        if (p.x < f.minx || p.x > f.maxx || p.y < f.miny || p.y > f.maxy) continue;
        if (fits(f.surface)) return f.surface;
    }
    return nullptr;
}

// Takes the contour out of m_pContour, then either gives it to a surface or releases it. An
// outline goes to the pending island, while a hole may go to one that is already on the layer.
void FeatrueParser::EndContour() {
    ZrGeoLoop* contour = m_pContour;
    m_pContour = nullptr;
    if (!contour) return;
    if (!m_pSurface && !m_bContourHole) {
        contour->Release();
        return;
    }
    if (!m_bContourHole) {
        m_pSurface->AppendLoop(contour);
        return;
    }
    ZrSurface* target = FittingSurface(contour);
    if (!target) {
        Warn("hole that fits no island");
        contour->Release();
        return;
    }
    target->AppendLoop(contour);
}

// Finds the quoted text by the last two quotes and splits the parts around it separately, so
// spaces inside the text survive. "0 0 std P 0 1 1 0.5 'A B' 1" gives eight fields before and one
// after; with the text put back before the last field there are ten. Eleven means an angle follows
// the code.
void FeatrueParser::ParseText(const std::string& line) {
    std::string body = line.substr(1);
    const std::size_t semicolon = body.find(';');
    if (semicolon != std::string::npos) body.resize(semicolon);
    const std::size_t last = body.rfind('\'');
    // A quote at position 0 has none before it, and last - 1 would wrap round and find the same
    // quote again.
    const std::size_t first = last == std::string::npos || last == 0 ? std::string::npos : body.rfind('\'', last - 1);
    if (first == std::string::npos) {
        Warn("text record without its quoted text");
        return;
    }
    std::vector<std::string> f = SplitFields(body.substr(0, first));
    const std::vector<std::string> after = SplitFields(body.substr(last + 1));
    f.insert(f.end(), after.begin(), after.end());
    // The insertion below goes before the last field, so there has to be one.
    if (f.empty()) {
        Warn("text record with an unknown field count");
        return;
    }
    f.insert(f.end() - 1, body.substr(first + 1, last - first - 1));
    if (f.size() != 10 && f.size() != 11) {
        Warn("text record with an unknown field count");
        return;
    }
    ZrJob* job = m_pJob ? m_pJob : m_pContext->job;
    ZrFontParse* font = job ? job->GetFontParse() : nullptr;
    // Selects the font in the job's parser, which GetIsRound below then reads, so the selection
    // must come first.
    if (!font || !font->SetFontName(f[2])) {
        Warn("text whose font cannot be loaded");
        return;
    }
    const double factor = Factor();
    const AcGePoint2d position = ReadPoint(f, 0, factor);
    double angle = 0.0;
    bool mirror = false;
    std::size_t next = 5;
    if (f.size() == 10) {
        OrientationCode(ReadOdbInt(f[4]), angle, mirror);
    } else {
        RotationCode(ReadOdbInt(f[4]), f[5], angle, mirror);
        next = 6;
    }
    const double xSize = ReadOdbNumber(f[next]) * factor;
    const double ySize = ReadOdbNumber(f[next + 1]) * factor;
    // The width factor has its own fixed unit and ignores Factor(): 0.5 becomes 0.1524 in a file
    // of either unit.
    double width = ReadOdbNumber(f[next + 2]) * kWidthFactorUnit;
    const std::string& content = f[next + 3];
    const int version = ReadOdbInt(f[next + 4]);
    bool round = font->GetIsRound();
    ZrSymbol* stroke = m_pContext->layerref->AppendTextSymbol(width, round);

    ZrText* entity = ZrText::Create();
    entity->SetFontParse(font);
    entity->SetPosition(position);
    entity->SetFont(f[2]);
    entity->SetSize(xSize, ySize);
    entity->SetWidthFactor(width);
    entity->SetText(content);
    entity->SetVersion(version);
    entity->SetSymbol(stroke);
    entity->SetPositive(IsPositiveField(f, 3));
    // Needs font, size, text and stroke symbol in place. The strokes are generated upright; turn
    // and mirror are applied to them afterwards.
    entity->GenerateText();
    m_pContext->layerref->AppendEntity(entity);
    entity->SetAngle(angle);
    entity->SetXMirror(mirror);
    // Clockwise as for pads, and again before the mirror, but without an angle of the symbol's
    // own.
    entity->Rotated(position, -angle);
    if (mirror) entity->SetToMirroring(position, 0, false, false);
}

// Takes effect from the next record on, through Factor() and through the default unit of symbols.
// Other values leave the units as they are.
void FeatrueParser::ParseUnits(const std::string& line) {
    if (!StartsWith(line, "UNITS=")) return;
    std::string value = line.substr(6);
    TrimSpaces(value);
    // Both declarations switch the rest of the file, so that a file in
    // inches inside a millimetre job is not read 25.4 times too small.
    if (value == "MM")
        m_nUnits = ODB_UNIT_MM;
    else if (value == "INCH")
        m_nUnits = ODB_UNIT_INCH;
}
