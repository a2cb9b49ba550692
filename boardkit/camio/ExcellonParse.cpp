/*
 * Reads Excellon drill text into a layer: tool definitions become circle symbols, hits become
 * flashes, and routed moves become segments and arcs. SeedFormatFromHeader works on its own and
 * sets the units and digits that coordinate reading depends on, so it has to run before
 * ImportExcellon to matter. The import feeds lines to ParseLine, whose handlers update lasting
 * state (mode, tool, position, compensation); a line with coordinates then makes geometry. Routed
 * pieces wait in m_pending until AddRouting commits them, and features made while recording are
 * also cloned into m_pattern for later repeats.
 */
#include "boardkit/camio/ExcellonParse.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "geometry/AcGeVector2d.h"
#include "geometry/ZrTolerance.h"

namespace {

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Whether the next line that is not blank opens a header (M48).
bool HeaderFollows(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    return StartsWith(p, "M48");
}

// The rout id a piece carries, 0 without one.
std::uint32_t RoutIdOf(ZrEntity* entity) {
    Attribute* attr = entity->GetObjectAttribute();
    _variant_t v;
    // Zero can stand for "no rout" because the constructor starts a layer's numbering at 1 or
    // above.
    if (!attr || !attr->GetValue(ExcellonParse::kRoutKey, v)) return 0;
    return v.GetUInt32();
}

// Makes the attribute table on demand and otherwise reuses the one present.
void SetRoutId(ZrEntity* entity, std::uint32_t id) {
    Attribute* attr = entity->GetObjectAttribute();
    if (!attr) {
        attr = Attribute::Create();
        entity->SetObjectAttribute(attr);
    }
    attr->SetValue(ExcellonParse::kRoutKey, _variant_t::FromUI4(id));
}

// A copy that also carries the source's attribute table.
ZrEntity* CloneWithAttributes(ZrEntity* entity) {
    ZrEntity* copy = entity->Clone();
    // The copy gets a cloned table, so RepeatPattern can give it a new rout id while the source
    // keeps its own.
    if (copy && entity->GetObjectAttribute()) copy->SetObjectAttribute(entity->GetObjectAttribute()->Clone());
    return copy;
}

// The upper-cased text of the line up to its end.
std::string Upper(const char* text) {
    std::string s(text);
    // The cast is needed because toupper is undefined for negative arguments, which bytes above
    // 127 give where char is signed.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

ExcellonParse::ExcellonParse(FileFormat* format, ZrLayerref* layerref) : m_pFormat(format), m_pLayerref(layerref) {
    // Ids stay unique when a layer that already holds routs is read into.
    if (m_pLayerref) m_nextRoutId = std::max<std::int32_t>(1, m_pLayerref->GetMaxRoutId() + 1);
}

// Releases what was not handed to the layer: the pattern clones, and pieces still pending, for
// instance after the budget refused them. The format and the layer are not released here.
ExcellonParse::~ExcellonParse() {
    ClearPattern();
    for (ZrEntity* e : m_pending) e->Release();
    m_pending.clear();
}

void ExcellonParse::ClearPattern() {
    for (ZrEntity* e : m_pattern) e->Release();
    m_pattern.clear();
}

// Scans lines until the body starts and writes what it finds straight into the format. Digits rank
// by source: a FILE_FORMAT comment beats a pattern on the unit line, which beats the unit's
// default. The result is true once a usable FILE_FORMAT or a unit line was seen.
bool ExcellonParse::SeedFormatFromHeader(const char* text, FileFormat* format) {
    if (!text || !format) return false;
    bool seeded = false;
    bool unitSeen = false;
    bool digitsSeen = false;
    bool m48Seen = false;
    const char* p = text;
    while (*p) {
        const char* end = p;
        while (*end && *end != '\n' && *end != '\r') ++end;
        std::string line(p, end);
        // After the CR of a CR LF pair, the LF gives an empty line on the next pass, which the
        // blank test below drops.
        p = *end ? end + 1 : end;
        // Leading blanks are not part of a header keyword.
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        line.erase(0, first);
        // The body starts at "%" or M95, or at the first bare tool select or
        // coordinate. A "%" before the M48 that opens the header (some CAM
        // outputs begin with one) ends nothing.
        if (StartsWith(line.c_str(), "M48")) m48Seen = true;
        if (line == "%" && !m48Seen && HeaderFollows(p)) continue;
        if (line == "%" || StartsWith(line.c_str(), "M95")) break;
        if (line[0] == 'X' || line[0] == 'Y') break;
        // "T1" alone selects a tool and ends the scan; "T1C0.8" defines one and lets it go on.
        if (line[0] == 'T' && line.size() > 1 &&
            std::all_of(line.begin() + 1, line.end(), [](char c) { return IsAsciiDigit(c); }))
            break;
        const std::string up = Upper(line.c_str());
        if (up[0] == ';') {
            const std::size_t at = up.find("FILE_FORMAT=");
            if (at != std::string::npos) {
                const char* c = up.c_str() + at + 12;
                if (IsAsciiDigit(*c)) {
                    // ";FILE_FORMAT=2:4" sets two integer and four decimal digits for both axes. A
                    // missing half, a total of zero or a total above 18 leaves the format as it
                    // was.
                    const int integer = ReadSignedInt(c);
                    if (*c == ':' && IsAsciiDigit(c[1])) {
                        ++c;
                        const int decimal = ReadSignedInt(c);
                        if (integer >= 0 && decimal >= 0 && integer + decimal > 0 && integer + decimal <= 18) {
                            format->SetDigtalFormatX(integer, decimal);
                            format->SetDigtalFormatY(integer, decimal);
                            seeded = digitsSeen = true;
                        }
                    }
                }
            }
            continue;
        }
        const bool metric = StartsWith(up.c_str(), "METRIC");
        const bool inch = StartsWith(up.c_str(), "INCH");
        if (!metric && !inch) continue;
        const ZRUnitType unit = metric ? ZR_UNIT_MM : ZR_UNIT_INCH;
        format->SetUnitType(unit);
        // The tool unit is set as well, because ParseTool scales diameters by it and not by the
        // coordinate unit.
        format->SetToolUnit(unit);
        seeded = true;
        // The unitSeen test keeps a second unit line from resetting digits that a pattern on the
        // first one set.
        if (!unitSeen && !digitsSeen) {
            // The customary digits of the unit, unless the line or a
            // FILE_FORMAT comment says otherwise.
            const int integer = metric ? 3 : 2;
            const int decimal = metric ? 3 : 4;
            format->SetDigtalFormatX(integer, decimal);
            format->SetDigtalFormatY(integer, decimal);
        }
        unitSeen = true;
        // Fields after the unit: LZ / TZ and an optional digit pattern such
        // as 000.000.
        std::size_t pos = up.find(',');
        while (pos != std::string::npos) {
            std::size_t next = up.find(',', pos + 1);
            std::string field = up.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
            field.erase(std::remove_if(field.begin(), field.end(), [](char c) { return c == ' ' || c == '\t'; }),
                        field.end());
            if (field == "LZ") {
                // Leading zeros written: the trailing ones are left out.
                format->SetLZero(ZERO_TRAILING);
            } else if (field == "TZ") {
                // Trailing zeros written: the leading ones are left out.
                format->SetLZero(ZERO_LEADING);
            } else if (!digitsSeen && !field.empty() && field.find('.') != std::string::npos &&
                       std::all_of(field.begin(), field.end(), [](char c) { return c == '0' || c == '.'; })) {
                // Digits are counted from the point's position: "00.0000" has it at index 2, so 2
                // integer digits and 7 - 2 - 1 = 4 decimal ones.
                const std::size_t dot = field.find('.');
                const int integer = static_cast<int>(dot);
                const int decimal = static_cast<int>(field.size() - dot - 1);
                if (integer + decimal > 0 && integer + decimal <= 18) {
                    format->SetDigtalFormatX(integer, decimal);
                    format->SetDigtalFormatY(integer, decimal);
                }
            }
            pos = next;
        }
    }
    return seeded;
}

void ExcellonParse::ImportExcellon() {
    if (!m_pFormat || !m_pLayerref || m_pFormat->GetFileType() != FILE_EXCELLON) return;
    const char* buffer = m_pFormat->GetBuffer();
    if (!buffer) return;
    // Cleared before parsing, so an error left by an earlier import does not outlive this one.
    m_pFormat->SetReadError("");
    // The working copy ends at the first zero byte, every CR made a LF.
    const std::size_t len = std::strlen(buffer);
    // A copy is needed because Parse writes a terminator over each LF. The format's own buffer
    // stays intact, and Stop counts lines in it.
    char* copy = static_cast<char*>(std::malloc(len + 1));
    if (!copy) return;
    for (std::size_t i = 0; i < len; ++i) copy[i] = buffer[i] == '\r' ? '\n' : buffer[i];
    copy[len] = '\0';
    Parse(copy);
    std::free(copy);
    // A rout still open at the end of the file ends there.
    AddRouting();
}

void ExcellonParse::Parse(char* text) {
    char* p = text;
    m_text = text;
    while (*p && !m_bStopped) {
        char* end = std::strchr(p, '\n');
        if (end) *end = '\0';
        // Stop derives the reported line number from m_lineStart; ParseLine looks beyond the
        // current terminator through m_nextLine, which is null on the last line.
        m_lineStart = p;
        m_nextLine = end ? end + 1 : nullptr;
        if (*p) ParseLine(p);
        if (!end) break;
        p = end + 1;
    }
}

// Dispatches on the first character, lets the handler update the state, and makes geometry
// afterwards if a coordinate was read. Doing it last means the whole line, including a G code
// between or after coordinates, has taken effect by then.
void ExcellonParse::ParseLine(const char* line) {
    m_bCoord = false;
    if (!m_bBodyStarted) {
        // A "%" just before the M48 that opens the header starts no body.
        bool start = std::strcmp(line, "%") == 0 && !(m_nextLine && HeaderFollows(m_nextLine));
        if (!start && line[0] == 'T' && line[1]) {
            start = true;
            for (const char* c = line + 1; *c; ++c)
                if (!IsAsciiDigit(*c)) {
                    start = false;
                    break;
                }
        }
        if (start) {
            // Starting the body selects the layer's first symbol, so hits ahead of a tool select
            // have a tool, and returns to drill mode. This comes before the dispatch, so a bare
            // "T2" that starts the body still selects tool 2.
            m_bBodyStarted = true;
            std::vector<ZrSymbol*> symbols = m_pLayerref->GetAllSymbol();
            if (!symbols.empty()) {
                m_pSymbol = symbols.front();
                m_tool = m_pSymbol->GetSymbolIndex();
            }
            m_mode = 0;
        }
    }
    const char* cursor = line;
    switch (line[0]) {
        case ';':
            if (std::strstr(line, "Holesize"))
                ParseAllegroTool(line);
            else
                ParsePlatingComment(line);
            break;
        case 'G':
            ParseGCode(cursor);
            break;
        case 'M':
            // Unit words also begin with "M" but carry no code number, so they are kept away from
            // ParseMCode.
            if (!StartsWith(line, "METRIC") && !StartsWith(line, "MM")) ParseMCode(line + 1);
            break;
        case 'R':
            if (IsAsciiDigit(line[1])) {
                ++cursor;
                m_repeatCount = ReadSignedInt(cursor);
                // The count is checked before a hole is made. Leaving early skips the resets at
                // the end, which is harmless because Stop also ends the loop in Parse.
                if (m_repeatCount > m_maxRepeat) {
                    Stop("a repeat of " + std::to_string(m_repeatCount) + " holes, more than " +
                         std::to_string(m_maxRepeat));
                    return;
                }
                m_bRepeat = true;
                // An axis missing from the repeat line keeps a step of zero, so "R5X2" steps in X
                // alone.
                m_repeatX = m_repeatY = 0.0;
                ParseCoords(cursor);
            }
            break;
        case 'T':
            ParseTool(line + 1);
            break;
        case 'X':
        case 'Y':
            ParseCoords(cursor);
            break;
        default:
            break;
    }
    // ParseCoords sets m_bCoord when it reads X or Y, so a line such as a bare "G05" changes state
    // and makes nothing here.
    if (m_bCoord) {
        if (m_mode == 0)
            AddFlash();
        else
            ParseSpecialCode();
        // The position moves on after the geometry is made: this feature's end becomes the next
        // one's start and the base for incremental coordinates.
        m_prevX = m_curX;
        m_prevY = m_curY;
    }
    // A repeat applies to its own line only.
    m_bRepeat = false;
    m_repeatCount = 0;
    m_repeatX = m_repeatY = 0.0;
}

double ExcellonParse::ReadNumber(const char*& cursor) const {
    // A number written with a point is read as it stands whatever the format
    // says: a fixed-digit reading would stop at the point.
    bool hasPoint = m_pFormat->IsDecimal();
    if (!hasPoint) {
        // The look-ahead uses its own pointer, so the cursor is advanced just by the read that
        // follows.
        const char* c = cursor;
        if (*c == '+' || *c == '-') ++c;
        while (IsAsciiDigit(*c)) ++c;
        hasPoint = *c == '.';
    }
    if (hasPoint) {
        const double v = ReadSignedReal(cursor);
        // Values with a point are turned into millimetres here: 0.5 in an inch file gives 12.7.
        return m_pFormat->GetUnitType() == ZR_UNIT_INCH ? v * 25.4 : v;
    }
    int integer = 0, decimal = 0;
    m_pFormat->GetDigtalFormatX(integer, decimal);
    return ReadCoordValue(cursor, m_pFormat->GetUnitType(), m_pFormat->GetLZero() == ZERO_LEADING, integer, decimal);
}

void ExcellonParse::ParseCoords(const char*& cursor) {
    // In absolute mode an axis that is not written keeps its last value. In incremental mode both
    // start at zero and the previous position is added at the end: from X10 Y5, "X2" gives X 2 +
    // 10 = 12 and Y 0 + 5 = 5.
    const bool incremental = !m_pFormat->GetAbsCoord();
    if (incremental) m_curX = m_curY = 0.0;
    if (*cursor == 'X') {
        ++cursor;
        (m_bRepeat ? m_repeatX : m_curX) = ReadNumber(cursor);
        m_bCoord = true;
    }
    if (*cursor == 'Y') {
        ++cursor;
        (m_bRepeat ? m_repeatY : m_curY) = ReadNumber(cursor);
        m_bCoord = true;
    }
    // A G code may stand between two coordinate pairs, as on a G85 slot line; ParseGCode then
    // calls back here for the second pair.
    if (*cursor == 'G') ParseGCode(cursor);
    for (;;) {
        if (*cursor == 'A') {
            ++cursor;
            m_a = ReadNumber(cursor);
        } else if (*cursor == 'I') {
            ++cursor;
            m_i = ReadNumber(cursor);
        } else if (*cursor == 'J') {
            ++cursor;
            m_j = ReadNumber(cursor);
        } else {
            break;
        }
    }
    if (incremental && !m_bRepeat) {
        m_curX += m_prevX;
        m_curY += m_prevY;
    }
}

void ExcellonParse::ParseGCode(const char*& cursor) {
    ++cursor;  // the "G"
    const int code = ReadSignedInt(cursor);
    // The m_mode chosen here decides what a coordinate makes: 0 a flash, 2 a segment, 3 and 4 an
    // arc, 5 and 6 a full circle, 11 a slot, while 1 and 7 to 10 make nothing. Compensation is
    // kept separately and takes effect when AddRouting commits a path.
    switch (code) {
        case 0: m_mode = 1; break;
        case 1: m_mode = 2; break;
        case 2: m_mode = 3; break;
        case 3: m_mode = 4; break;
        case 5: m_mode = 0; break;
        case 32: m_mode = 5; break;
        case 33: m_mode = 6; break;
        case 40: m_compensate = 0; break;
        case 41: m_compensate = 1; break;
        case 42: m_compensate = 2; break;
        case 81: m_mode = 7; break;
        case 82: m_mode = 8; break;
        case 83: m_mode = 9; break;
        case 84: m_mode = 10; break;
        case 85:
            // The point read before G85 becomes the slot's start and the one after it the end: in
            // absolute mode "X1Y1G85X3Y1" runs from 1,1 to 3,1.
            m_mode = 11;
            m_prevX = m_curX;
            m_prevY = m_curY;
            break;
        case 90: m_pFormat->SetAbsCoord(true); break;
        case 91: m_pFormat->SetAbsCoord(false); break;
        case 92:
        case 93:
            // The rest of the line is consumed, so coordinates after these codes neither move the
            // position nor make a hole.
            cursor += std::strlen(cursor);
            return;
        default: break;
    }
    if (*cursor == 'X' || *cursor == 'Y') ParseCoords(cursor);
}

void ExcellonParse::ParseMCode(const char* cursor) {
    const int code = ReadSignedInt(cursor);
    switch (code) {
        case 0:
            // Steps to the next tool number. If that number is undefined, m_pSymbol becomes null
            // and ToolSymbol supplies a placeholder once a feature needs it.
            ++m_tool;
            m_pSymbol = m_pLayerref->GetSymbol(m_tool);
            break;
        case 2: {
            if (!m_bRecording) break;
            double dx = 0.0, dy = 0.0;
            if (*cursor == 'X') {
                ++cursor;
                dx = ReadNumber(cursor);
            }
            if (*cursor == 'Y') {
                ++cursor;
                dy = ReadNumber(cursor);
            }
            // A zero step is skipped, since it would put the copies exactly on their originals.
            if (std::fabs(dx) > 1e-8 || std::fabs(dy) > 1e-8) RepeatPattern(dx, dy);
            break;
        }
        case 8:
            // Ends the pattern: the clones kept for repeating are released, while entities already
            // in the layer stay.
            m_bRecording = false;
            ClearPattern();
            break;
        case 15: m_bToolDown = true; break;
        case 16:
        case 17:
            m_bToolDown = false;
            // Lifting the tool closes the path, so moves after it get a rout id of their own.
            AddRouting();
            break;
        case 25: m_bRecording = true; break;
        case 30:  // end of program: a rout still open ends here
            AddRouting();
            break;
        // These codes change the coordinate unit and leave the tool unit alone, so later tool
        // diameters keep their scale.
        case 70:
        case 72: m_pFormat->SetUnitType(ZR_UNIT_INCH); break;
        case 71: m_pFormat->SetUnitType(ZR_UNIT_MM); break;
        default: break;
    }
}

// Places one copy of the recorded pattern at the given step. The whole pattern is charged to the
// budget first, so a refused repeat adds nothing.
void ExcellonParse::RepeatPattern(double dx, double dy) {
    // Each copied rout gets a record of its own, so copies never merge with
    // the path they were copied from.
    if (!AllowFeatures(static_cast<long long>(m_pattern.size()))) return;
    // Maps an old rout id to its new one, so pieces that shared a rout still share one after
    // copying.
    std::map<std::uint32_t, std::uint32_t> newIds;
    for (ZrEntity* e : m_pattern) {
        ZrEntity* copy = CloneWithAttributes(e);
        if (!copy) continue;
        const std::uint32_t oldId = RoutIdOf(e);
        if (oldId) {
            auto it = newIds.find(oldId);
            if (it == newIds.end()) {
                const RoutRecord* old = m_pLayerref->GetRoutRecord(static_cast<std::int32_t>(oldId));
                RoutRecord record;
                record.id = m_nextRoutId++;
                record.compensate = old ? old->compensate : 0;
                m_pLayerref->AppendRoutRecord(record);
                it = newIds.emplace(oldId, static_cast<std::uint32_t>(record.id)).first;
            }
            SetRoutId(copy, it->second);
        }
        copy->Offset(dx, dy);
        m_pLayerref->AppendEntity(copy);
        // The pattern moves along with its copy, so steps add up: for a hole at X0, two repeats of
        // X10 land at 10 and 20.
        e->Offset(dx, dy);
        // The next repeat starts from this copy and keeps its record.
        if (oldId) SetRoutId(e, newIds[oldId]);
    }
}

ZrSymbol* ExcellonParse::ToolSymbol(int tool) {
    ZrSymbol* symbol = m_pLayerref->GetSymbol(tool);
    if (symbol) return symbol;
    // Keeps features cut with an undefined tool by giving its number a placeholder. Later lookups
    // find it, so it is made once per number.
    ZrSymbolCircle* placeholder = ZrSymbolCircle::Create();
    placeholder->SetRadius(kNoToolRadius);
    placeholder->SetSymbolIndex(tool);
    placeholder->SetName(kNoToolName);
    m_pLayerref->AppendSymbol(placeholder);
    // Looked up again so that the caller gets whatever the layer holds under this number.
    return m_pLayerref->GetSymbol(tool);
}

void ExcellonParse::ParseTool(const char* cursor) {
    // A rout still open at a tool change ends with the tool that cut it.
    AddRouting();
    int number = ReadSignedInt(cursor);
    // Above 1000 the last two digits are split off: "T1201" gives tool 12 and suffix 1. Up to 1000
    // the number is taken whole and also serves as the suffix.
    if (number > 1000) {
        m_toolSuffix = number % 100;
        number /= 100;
    } else {
        m_toolSuffix = number;
    }
    m_tool = number;
    // The fields are tried in the order F, S, C, and each may be absent.
    if (*cursor == 'F') {
        ++cursor;
        m_feed = ReadSignedReal(cursor);
    }
    if (*cursor == 'S') {
        ++cursor;
        m_speed = ReadSignedReal(cursor);
    }
    if (*cursor == 'C') {
        ++cursor;
        double diameter = ReadSignedReal(cursor);
        // The tool unit applies here, not the coordinate unit: "C0.1" in inches becomes 2.54 mm,
        // stored as a radius of 1.27.
        if (m_pFormat->GetToolUnit() == ZR_UNIT_INCH) diameter *= 25.4;
        ZrSymbolCircle* symbol = ZrSymbolCircle::Create();
        symbol->SetRadius(diameter / 2.0);
        symbol->SetSymbolIndex(number);
        symbol->SetName(L"r");
        // A second definition of the number is dropped by the layer.
        m_pLayerref->AppendSymbol(symbol);
        // Plating is remembered by tool number, because MarkPlating needs it later, when holes are
        // made.
        if (m_bNonPlatedSection) m_nonPlatedTools.insert(number);
    }
    // A placeholder is made when an undefined tool is used, not when it is
    // selected: "T0" at the end of a file unloads the tool.
    m_pSymbol = m_pLayerref->GetSymbol(number);
}

// Defines a tool from a comment: the first number is the tool, the one after "=" the diameter, and
// words after it give unit and plating. "Holesize 1. = 20.0 PLATED MILS" makes tool 1 with radius
// 10 mils, or 10 * 0.0254 = 0.254 mm. Without a unit word the value stands as written.
void ExcellonParse::ParseAllegroTool(const char* line) {
    const char* c = line;
    while (*c && !IsAsciiDigit(*c)) ++c;
    if (!*c) return;
    const int tool = ReadSignedInt(c);
    const char* eq = std::strchr(c, '=');
    if (!eq) return;
    const char* v = eq + 1;
    while (*v == ' ' || *v == '\t') ++v;
    double radius = ReadSignedReal(v) / 2.0;
    const std::string rest = Upper(eq + 1);
    if (rest.find("MM") != std::string::npos || rest.find("METRIC") != std::string::npos) {
        m_pFormat->SetToolUnit(ZR_UNIT_MM);
    } else if (rest.find("MILS") != std::string::npos) {
        m_pFormat->SetToolUnit(ZR_UNIT_INCH);
        radius *= 25.4 / 1000.0;
    } else if (rest.find("INCH") != std::string::npos) {
        m_pFormat->SetToolUnit(ZR_UNIT_INCH);
        radius *= 25.4;
    }
    if (rest.find("NON_PLATED") != std::string::npos) m_nonPlatedTools.insert(tool);
    // A number that is already defined keeps its symbol; the plating mark above is recorded either
    // way.
    if (!m_pLayerref->GetSymbol(tool)) {
        ZrSymbolCircle* symbol = ZrSymbolCircle::Create();
        symbol->SetRadius(radius);
        symbol->SetSymbolIndex(tool);
        symbol->SetName(L"r");
        m_pLayerref->AppendSymbol(symbol);
    }
    m_pSymbol = m_pLayerref->GetSymbol(tool);
}

void ExcellonParse::ParsePlatingComment(const char* line) {
    // Plating marks of the header: ";TYPE=PLATED" / ";TYPE=NON_PLATED" and
    // the X2 form "; #@! TA.AperFunction,Plated,..." / ",NonPlated,...".
    // Each applies to the tool definitions that follow it.
    const std::string up = Upper(line);
    // The searched texts include what precedes the word, so "TYPE=PLATED" does not match inside
    // "TYPE=NON_PLATED". A comment with neither mark leaves the section as it was.
    if (up.find("TYPE=NON_PLATED") != std::string::npos || up.find("APERFUNCTION,NONPLATED") != std::string::npos)
        m_bNonPlatedSection = true;
    else if (up.find("TYPE=PLATED") != std::string::npos || up.find("APERFUNCTION,PLATED") != std::string::npos)
        m_bNonPlatedSection = false;
}

void ExcellonParse::MarkPlating(ZrEntity* hole) const {
    // Goes by the current tool number rather than the symbol; holes of unlisted tools keep their
    // default attribute.
    if (m_nonPlatedTools.count(m_tool)) hole->SetDrillAttribute(1);
}

void ExcellonParse::AddFlash() {
    double ox = 0.0, oy = 0.0;
    m_pFormat->GetOffset(ox, oy);
    // A single hole is charged before the symbol lookup, so a refused one leaves no placeholder
    // behind. Repeats are charged further down, where part of them may fit.
    if (!m_bRepeat && !AllowFeatures(1)) return;
    ZrSymbol* symbol = ToolSymbol(m_tool);
    if (!m_bRepeat) {
        ZrFlash* pad = ZrFlash::Create();
        // The offset goes into the stored entity and not into m_curX or m_curY, which stay in the
        // file's own coordinates.
        pad->SetPosition(AcGePoint2d(m_curX + ox, m_curY + oy));
        pad->SetSymbol(symbol);
        MarkPlating(pad);
        m_pLayerref->AppendEntity(pad);
        if (m_bRecording) m_pattern.push_back(pad->Clone());
        return;
    }
    // A repeat that passes a bound makes the holes that fit, then stops.
    const long long fit = m_bStopped ? 0 : m_budget.TakeUpTo(m_repeatCount, 1, kFeatureBytes);
    // Starts from the previous hole, which is not made again: after one at X10, "R3X2" makes holes
    // at 12, 14 and 16.
    double x = m_prevX + ox, y = m_prevY + oy;
    for (long long n = 0; n < fit; ++n) {
        x += m_repeatX;
        y += m_repeatY;
        ZrFlash* pad = ZrFlash::Create();
        pad->SetPosition(AcGePoint2d(x, y));
        pad->SetSymbol(symbol);
        MarkPlating(pad);
        m_pLayerref->AppendEntity(pad);
    }
    // The position ends on the last hole made. The offset is taken out again because ParseLine
    // copies this into m_prevX and m_prevY, and the next feature adds it anew.
    m_curX = x - ox;
    m_curY = y - oy;
    if (fit < m_repeatCount)
        Stop(m_budget.Exceeded() + ": " + std::to_string(fit) + " of the " + std::to_string(m_repeatCount) +
             " holes of a repeat are loaded");
}

void ExcellonParse::ParseSpecialCode() {
    double ox = 0.0, oy = 0.0;
    m_pFormat->GetOffset(ox, oy);
    const AcGePoint2d start(m_prevX + ox, m_prevY + oy);
    const AcGePoint2d end(m_curX + ox, m_curY + oy);
    // Modes 1 and 7 to 10 draw nothing, so they must not create a placeholder for an undefined
    // tool.
    if (m_mode != 1 && (m_mode < 7 || m_mode > 10) && !m_pSymbol) m_pSymbol = ToolSymbol(m_tool);
    switch (m_mode) {
        case 2: {
            ZrSeg* seg = ZrSeg::Create();
            seg->SetStartPoint(start);
            seg->SetEndPoint(end);
            seg->SetSymbol(m_pSymbol);
            // Held back until AddRouting, which charges the budget for the whole path at once.
            m_pending.push_back(seg);
            break;
        }
        case 3:
        case 4: {
            AcGePoint2d centre;
            if (m_a != 0.0) {
                const AcGePoint2d mid((start.x + end.x) / 2.0, (start.y + end.y) / 2.0);
                const double chord = start.distanceTo(end);
                centre = mid;
                // A radius too short to span the chord would make the root below negative; the
                // midpoint then stays the centre.
                if (2.0 * m_a > chord) {
                    AcGeVector2d dir = (end - start).perpVector();
                    if (m_mode == 3) dir = dir * -1.0;
                    dir.normalize(ZrGeoLib::g_tol);
                    centre = mid + dir * std::sqrt(m_a * m_a - chord * chord / 4.0);
                }
            } else if (m_i == 0.0 && m_j == 0.0) {
                // With neither radius nor centre no arc can be formed. The move adds no piece, yet
                // the position still advances in ParseLine.
                break;
            } else {
                centre = AcGePoint2d(start.x + m_i, start.y + m_j);
            }
            ZrEntity* arc = CreateArcEntity(start, end, centre, m_mode == 4, true);
            if (!arc) break;
            arc->SetSymbol(m_pSymbol);
            m_pending.push_back(arc);
            break;
        }
        case 5:
        case 6: {
            // Commits the open path first and the circle straight after, so the circle gets a rout
            // id of its own.
            AddRouting();
            const AcGePoint2d centre(m_curX + ox, m_curY + oy);
            // The line's coordinate is the centre and A the radius. Start and end coincide, so the
            // circle flag is what marks this as a full turn and not an empty arc.
            const AcGePoint2d onCircle(centre.x + m_a, centre.y);
            ZrArc* circle = ZrArc::Create();
            circle->SetStartPoint(onCircle);
            circle->SetEndPoint(onCircle);
            circle->SetCenterPoint(centre);
            circle->SetCCW(m_mode == 6);
            circle->SetCircle(true);
            circle->SetSymbol(m_pSymbol);
            m_pending.push_back(circle);
            AddRouting();
            break;
        }
        case 11: {
            if (!AllowFeatures(1)) break;
            ZrSeg* slot = ZrSeg::Create();
            slot->SetStartPoint(start);
            slot->SetEndPoint(end);
            slot->SetSymbol(m_pSymbol);
            MarkPlating(slot);
            // A slot goes directly into the layer as a drilled feature: it skips m_pending, gets
            // no rout id and takes the plating of its tool.
            m_pLayerref->AppendEntity(slot);
            if (m_bRecording) m_pattern.push_back(slot->Clone());
            // G85 covers a single slot, so the coordinates that follow drill again.
            m_mode = 0;
            break;
        }
        default:  // rapid moves and canned cycles make nothing
            break;
    }
}

// Commits the pending pieces under one new rout id. With nothing pending it returns at once, so
// callers need not check whether a path is open. When the budget refuses, the pieces stay in
// m_pending and the destructor releases them.
void ExcellonParse::AddRouting() {
    if (m_pending.empty()) return;
    if (!AllowFeatures(static_cast<long long>(m_pending.size()))) return;
    RoutRecord record;
    record.id = m_nextRoutId++;
    record.compensate = m_compensate;
    // A path takes one of two forms: separate entities tied together by the rout id, or a single
    // ZrRouting that holds the pieces.
    if (!m_bRout) {
        for (ZrEntity* piece : m_pending) {
            // The id, not an address, identifies the path.
            Attribute* attr = Attribute::Create();
            attr->SetValue(kRoutKey, _variant_t::FromUI4(static_cast<std::uint32_t>(record.id)));
            piece->SetObjectAttribute(attr);
            m_pLayerref->AppendEntity(piece);
            // The clone has to carry the attribute table, since RepeatPattern reads the rout id
            // from it.
            if (m_bRecording) m_pattern.push_back(CloneWithAttributes(piece));
        }
    } else {
        ZrRouting* path = ZrRouting::Create();
        path->SetRoutingCompensate(m_compensate);
        ZrEntity* last = nullptr;
        for (ZrEntity* piece : m_pending) {
            const EntityType kind = piece->GetEntityType();
            // A piece that is neither segment nor arc is left out of the path and released here,
            // because clearing the list below would lose the pointer.
            if (kind != ENTITY_SEG && kind != ENTITY_ARC) {
                piece->Release();
                continue;
            }
            piece->SetObjectAttribute(Attribute::Create());
            path->AppendEntity(piece);
            last = piece;
        }
        if (last) path->SetEntColor(last->GetEntColor());
        m_pLayerref->AppendEntity(path);
        if (m_bRecording) m_pattern.push_back(path->Clone());
    }
    m_pLayerref->AppendRoutRecord(record);
    // The pieces now belong to the layer or the path, or were released above, so the pointers are
    // dropped without another Release.
    m_pending.clear();
}

// Charges n features as a whole. After the first refusal m_bStopped makes later requests fail too,
// even ones small enough to fit.
bool ExcellonParse::AllowFeatures(long long n) {
    if (m_bStopped) return false;
    if (m_budget.Take(n)) return true;
    Stop(m_budget.Exceeded());
    return false;
}

void ExcellonParse::Stop(const std::string& reason) {
    // The first reason wins; later calls while the current line unwinds do not replace it.
    if (m_bStopped) return;
    m_bStopped = true;
    // The line number in the file as written: the working copy has the same
    // length, every CR made a LF, so a CR LF pair counts once here.
    int line = 1;
    const char* original = m_pFormat->GetBuffer();
    const std::size_t upTo = m_text && m_lineStart ? static_cast<std::size_t>(m_lineStart - m_text) : 0;
    // In a CR LF pair the CR is passed over and the LF counted, while a lone CR counts by itself.
    // Reading at i + 1 stays in bounds because upTo does not exceed the text length and a
    // terminator follows.
    for (std::size_t i = 0; original && i < upTo; ++i)
        if (original[i] == '\n' || (original[i] == '\r' && original[i + 1] != '\n')) ++line;
    StopReading(m_pFormat, line, reason);
}
