#include "boardkit/camio/RS274XParse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/ReadLimits.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "geometry/AcGeVector2d.h"
#include "geometry/ZrMath.h"

namespace {

// Points closer than this are one point for draws and region vertices.
constexpr double kPointTolerance = 2.54e-4;

// The comment code: "G04", or a lone "G4" not followed by a digit (so G40 to
// G49 written without a leading zero stay G codes).
bool IsComment(const char* c) {
    if (c[0] != 'G') return false;
    if (c[1] == '0' && c[2] == '4') return true;
    return c[1] == '4' && !IsAsciiDigit(c[2]);
}

// A digit count of the FS block: one digit from 1 to 7.
bool IsFormatDigit(char c) { return c >= '1' && c <= '7'; }

// The optional "A" value and then the optional "B" value of OF, IO and SF;
// a missing one keeps what the caller put there.
void ReadAxisValues(const char* c, double& a, double& b) {
    if (*c == 'A') {
        ++c;
        a = ReadSignedReal(c);
    }
    if (*c == 'B') {
        ++c;
        b = ReadSignedReal(c);
    }
}

AcGeMatrix2d Reflection(double xx, double yy) {
    AcGeMatrix2d m;
    m(0, 0) = xx;
    m(1, 1) = yy;
    return m;
}

}  // namespace

RS274XParse::RS274XParse(FileFormat* format, ZrLayerref* layerref) : m_pFormat(format), m_pLayerref(layerref) {
    m_commands["AS"] = &RS274XParse::ASCmdFunction;
    m_commands["FS"] = &RS274XParse::FSCmdFunction;
    m_commands["MI"] = &RS274XParse::MICmdFunction;
    m_commands["MO"] = &RS274XParse::MOCmdFunction;
    m_commands["OF"] = &RS274XParse::OFCmdFunction;
    m_commands["IO"] = &RS274XParse::IOCmdFunction;
    m_commands["SF"] = &RS274XParse::SFCmdFunction;
    m_commands["IP"] = &RS274XParse::IPCmdFunction;
    m_commands["IR"] = &RS274XParse::IRCmdFunction;
    m_commands["AD"] = &RS274XParse::ADCmdFunction;
    m_commands["AM"] = &RS274XParse::AMCmdFunction;
    m_commands["LN"] = &RS274XParse::LNCmdFunction;
    m_commands["LP"] = &RS274XParse::LPCmdFunction;
    m_commands["SR"] = &RS274XParse::SRCmdFunction;
    m_commands["IJ"] = &RS274XParse::IJCmdFunction;
    m_commands["KO"] = &RS274XParse::KOCmdFunction;
    m_commands["IN"] = &RS274XParse::OtherCmdFunction;
    m_commands["PF"] = &RS274XParse::OtherCmdFunction;
    m_commands["IF"] = &RS274XParse::OtherCmdFunction;
}

RS274XParse::~RS274XParse() {
    ReleaseRegion();
    ForgetMacroSymbols();
}

void RS274XParse::ReleaseRegion() {
    // A region still open at the end of the file is not part of the layer.
    if (m_pRegionLoop) m_pRegionLoop->Release();
    if (m_pRegionSurface) m_pRegionSurface->Release();
    m_pRegionLoop = nullptr;
    m_pRegionSurface = nullptr;
}

void RS274XParse::ImprotRs274x() {
    if (!m_pFormat || !m_pLayerref) return;
    const FileType type = m_pFormat->GetFileType();
    if (type != FILE_RS274X && type != FILE_RS274D) return;
    m_pFormat->SetReadError("");
    char* text = PreTreatment();
    Parse(text);
    std::free(text);
}

namespace {

// The characters PreTreatment does more with than copy: the terminator,
// blanks and line ends, and the block marks "%" and "*".
constexpr std::array<bool, 256> MakePreTreatTable() {
    std::array<bool, 256> special{};
    for (unsigned char c : {'\0', '\t', '\n', '\r', ' ', '%', '*'}) special[c] = true;
    return special;
}
constexpr std::array<bool, 256> kPreTreatSpecial = MakePreTreatTable();

bool IsPreTreatSpecial(char c) {
    return kPreTreatSpecial[static_cast<unsigned char>(c)];
}

// Whether a byte of the word is below "+" (0x2B), which every special
// character is; digits, letters, signs, "." and "," are not. No false
// negatives: a word for which this is false holds only ordinary characters.
bool MayHoldSpecial(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    return ((word - kOnes * 0x2B) & ~word & kHigh) != 0;
}

}  // namespace

char* RS274XParse::PreTreatment() {
    const char* src = m_pFormat ? m_pFormat->GetBuffer() : nullptr;
    const int len = (src && m_pFormat->GetBufferLen() > 0) ? m_pFormat->GetBufferLen() : 0;
    // Every "%" may get a line feed before it: twice the length at most.
    char* out = static_cast<char*>(std::malloc(2 * static_cast<std::size_t>(len) + 1));
    if (!out) return nullptr;
    char* w = out;
    // The source line where each block of the copy ends, for errors.
    m_blockLines.clear();
    int line = 1;
    // The text ends at its terminator or at the buffer's end, whichever
    // comes first.
    for (int k = 0; k < len; ++k) {
        // Runs of eight ordinary characters are copied a word at a time.
        while (k + 8 <= len) {
            std::uint64_t word;
            std::memcpy(&word, src + k, 8);
            if (MayHoldSpecial(word)) break;
            std::memcpy(w, &word, 8);
            w += 8;
            k += 8;
        }
        if (k >= len) break;
        const char c = src[k];
        // Most characters are copied as they are: one table test for them.
        if (!IsPreTreatSpecial(c)) {
            *w++ = c;
            continue;
        }
        if (c == '\0') break;
        if (c == '\n' || (c == '\r' && (k + 1 >= len || src[k + 1] != '\n'))) ++line;
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
        // A "%" always starts a block of its own, so a parameter block whose
        // "*" came too early ("%ADD181C,.031*X.015%") cannot swallow the
        // next one that follows it once the line breaks are gone.
        if (c == '%' && w != out && w[-1] != '\n') {
            *w++ = '\n';
            m_blockLines.push_back(line);
        }
        *w++ = c == '*' ? '\n' : c;
        if (c == '*') m_blockLines.push_back(line);
    }
    m_lastLine = line;
    *w = '\0';
    return out;
}

void RS274XParse::Parse(char* text) {
    if (!text) return;
    char* block = text;
    m_blockIndex = 0;
    while (*block && !m_bStopped) {
        char* end = std::strchr(block, '\n');
        const bool last = end == nullptr;
        if (end) *end = '\0';
        if (*block == '%') {
            ++block;
            if (m_pCurrentMacro) {
                m_bInMacro = false;
                m_pCurrentMacro = nullptr;
            }
            ParseLine(block);
        } else if (*block) {
            if (m_pCurrentMacro) m_pCurrentMacro->push_back(block);
            ParseLine(block);
        }
        if (last) break;
        block = end + 1;
        ++m_blockIndex;
    }
}

void RS274XParse::Stop(const std::string& reason) {
    if (m_bStopped) return;
    m_bStopped = true;
    const int line = m_blockIndex < m_blockLines.size() ? m_blockLines[m_blockIndex] : m_lastLine;
    StopReading(m_pFormat, line, reason);
}

void RS274XParse::ParseLine(const char* block) {
    const char* cursor = block;
    while (cursor && *cursor) ParseStep(cursor);
}

void RS274XParse::ParseStep(const char*& c) {
    if (IsComment(c)) {
        HandleComment(c);
        c += std::strlen(c);
        return;
    }
    switch (*c) {
    case '%':
        ++c;
        ParseDoubleStringCmd(c);
        return;
    case 'D':
        if (m_pFormat && !m_pFormat->GetAbsCoord()) m_cur = AcGePoint2d(0.0, 0.0);
        HandleDCodeAt(c);
        return;
    case 'G':
        HandleGCodeAt(c);
        return;
    case 'I':
        if (IsAsciiDigit(c[1]) || c[1] == '+' || c[1] == '-' || c[1] == '.') {
            m_prev = m_cur;
            ParseCoord(c);
        } else {
            ParseDoubleStringCmd(c);
        }
        return;
    case 'J':
    case 'X':
    case 'Y':
        m_prev = m_cur;
        ParseCoord(c);
        return;
    case 'M':
        if (IsAsciiDigit(c[1])) {
            ++c;
            ReadSignedInt(c);
        } else {
            ParseDoubleStringCmd(c);
        }
        return;
    default:
        ParseDoubleStringCmd(c);
        return;
    }
}

void RS274XParse::HandleComment(const char* block) {
    // The blanks are already gone, so "G04 Mode: Negative" reads as below.
    if (m_bCommentMarker && std::strcmp(block, "G04Mode:Negative") == 0) MarkNegative(GERBER_NEGATIVE_COMMENT);
}

void RS274XParse::MarkNegative(GerberNegativeMarker marker) {
    if (!m_bLayerPolarity) return;
    m_bLayerPolarity = false;
    m_negativeMarker = marker;
    if (!m_pLayerref) return;
    Attribute* table = m_pLayerref->GetObjectAttribute();
    if (!table) {
        table = Attribute::Create();
        m_pLayerref->SetObjectAttribute(table);
    }
    table->SetValue(kNegativeMarkerKey, _variant_t::FromInt(marker));
}

void RS274XParse::ParseDoubleStringCmd(const char*& c) {
    if (c[0] == '\0' || c[1] == '\0') {
        c += std::strlen(c);
        return;
    }
    const std::string name(c, 2);
    c += 2;
    if (*c == '\0') {
        // A bare SR block closes a step-and-repeat block.
        if (name == "SR") m_bStepRepeat = false;
        return;
    }
    auto it = m_commands.find(name);
    if (it != m_commands.end()) it->second(this, c);
    c += std::strlen(c);
}

void RS274XParse::ParseCoord(const char*& c) {
    if (!m_pFormat) {
        c += std::strlen(c);
        return;
    }
    if (!m_pFormat->GetAbsCoord()) m_cur = AcGePoint2d(0.0, 0.0);
    int ix = 0, dx = 0, iy = 0, dy = 0;
    m_pFormat->GetDigtalFormatX(ix, dx);
    m_pFormat->GetDigtalFormatY(iy, dy);
    const ZRUnitType unit = m_pFormat->GetUnitType();
    const bool lz = m_pFormat->GetLZero() == ZERO_LEADING;
    if (*c == 'X') {
        ++c;
        m_cur.x = ReadCoordValue(c, unit, lz, ix, dx);
    }
    if (*c == 'Y') {
        ++c;
        m_cur.y = ReadCoordValue(c, unit, lz, iy, dy);
    }
    if (*c == 'I') {
        ++c;
        m_i = ReadCoordValue(c, unit, lz, ix, dx);
    }
    if (*c == 'J') {
        ++c;
        m_j = ReadCoordValue(c, unit, lz, iy, dy);
    }
    if (*c == 'D') {
        HandleDCodeAt(c);
    } else {
        HandleDCode(m_nModalD);
    }
}

void RS274XParse::ParseGCode(const char* block) { ParseLine(block); }

void RS274XParse::ParseDCode(const char* block) { ParseLine(block); }

void RS274XParse::ParseMCode(const char* block) { ParseLine(block); }

void RS274XParse::ParseCode(const char* block) { ParseLine(block); }

void RS274XParse::HandleGCodeAt(const char*& c) {
    ++c;
    HandleGCode(ReadSignedInt(c));
}

void RS274XParse::HandleDCodeAt(const char*& c) {
    ++c;
    HandleDCode(ReadSignedInt(c));
}

void RS274XParse::HandleGCode(int code) {
    switch (code) {
    case 1:
    case 10:
    case 11:
    case 12:
        m_nInterpolation = 1;
        break;
    case 2:
        m_nInterpolation = 2;
        break;
    case 3:
        m_nInterpolation = 3;
        break;
    case 36:
        m_bRegion = true;
        if (!m_pRegionSurface) {
            m_pRegionSurface = ZrSurface::Create();
            m_pRegionSurface->SetPositive(m_bLevelPolarity);
        }
        break;
    case 37:
        m_bRegion = false;
        if (m_pRegionLoop) {
            if (m_pRegionLoop->IsEmpty()) {
                m_pRegionLoop->Release();
            } else if (m_pRegionSurface) {
                m_pRegionSurface->AppendLoop(m_pRegionLoop);
            } else {
                m_pRegionLoop->Release();
            }
            m_pRegionLoop = nullptr;
            // A surface without any contour has no area: it is not kept.
            if (m_pRegionSurface && list_empty(m_pRegionSurface->GetLoopHead())) {
                m_pRegionSurface->Release();
                m_pRegionSurface = nullptr;
            }
        } else if (m_pRegionSurface) {
            m_pRegionSurface->Release();
            m_pRegionSurface = nullptr;
        }
        if (m_pRegionSurface) PlaceEntity(m_pRegionSurface);
        m_pRegionSurface = nullptr;
        break;
    case 70:
        if (m_pFormat) m_pFormat->SetUnitType(ZR_UNIT_INCH);
        break;
    case 71:
        if (m_pFormat) m_pFormat->SetUnitType(ZR_UNIT_MM);
        break;
    case 74:
        m_bMultiQuadrant = false;
        break;
    case 75:
        m_bMultiQuadrant = true;
        break;
    case 90:
        if (m_pFormat) m_pFormat->SetAbsCoord(true);
        break;
    case 91:
        if (m_pFormat) m_pFormat->SetAbsCoord(false);
        break;
    default:
        break;
    }
}

void RS274XParse::HandleDCode(int code) {
    if (m_pFormat && !m_pFormat->GetAbsCoord()) {
        m_cur.x += m_prev.x;
        m_cur.y += m_prev.y;
    }
    if (code >= 1 && code <= 3) m_nModalD = code;
    if (code >= 10) {
        m_pAperture = m_pLayerref ? m_pLayerref->GetSymbol(code) : nullptr;
        m_nInterpolation = 1;
        return;
    }
    switch (code) {
    case 3:
        Flash();
        break;
    case 2:
        Move();
        break;
    case 1:
        Draw();
        break;
    default:
        break;
    }
}

double RS274XParse::UnitScale() const {
    return m_pFormat && m_pFormat->GetUnitType() == ZR_UNIT_INCH ? 25.4 : 1.0;
}

void RS274XParse::PlaceEntity(ZrEntity* entity) {
    // The copies of a step-and-repeat block count against the file's bounds
    // before any is made, each with the memory it takes. A region counts once
    // per vertex of its loops and costs its vertices: otherwise a few copies
    // of a long outline could exhaust memory well inside the bounds. Copies
    // that pass a bound are cut: those that fit are made, then the file stops.
    const long long copies = m_bStepRepeat ? static_cast<long long>(m_nRepeatX) * m_nRepeatY : 1;
    long long weight = 1;
    long long bytes = kFeatureBytes;
    if (entity->GetEntityType() == ENTITY_SURFACE) {
        const long long vertices = static_cast<ZrSurface*>(entity)->GetVertexCount();
        weight = std::max(1LL, vertices);
        bytes = kRegionBytes + kVertexBytes * vertices;
    }
    const long long fit = m_bStopped ? 0 : m_budget.TakeUpTo(copies, weight, bytes);
    if (fit == 0) {
        Stop(m_budget.Exceeded());
        entity->Release();
        return;
    }
    // In its layer first: a mirroring transform may make a mirrored symbol,
    // which the layer that holds the entity then owns.
    m_pLayerref->AppendEntity(entity);
    if (m_transform != AcGeMatrix2d::kIdentity) entity->TransFormBy(m_transform);
    if (m_bStepRepeat) TreatSrEntity(entity, fit);
    if (fit < copies)
        Stop(m_budget.Exceeded() + ": " + std::to_string(fit) + " of the " + std::to_string(copies) +
             " copies of a step-and-repeat block are loaded");
}

void RS274XParse::TreatSrEntity(ZrEntity* entity, long long copies) {
    if (!m_bStepRepeat || !entity || !m_pLayerref) return;
    const double scale = UnitScale();
    // Boxed once: a copy that keeps its original's box takes it over.
    entity->GetBoundBox();
    // Column by column, the entity itself first.
    long long made = 1;
    for (int c = 0; c < m_nRepeatX && made < copies; ++c) {
        for (int r = 0; r < m_nRepeatY && made < copies; ++r) {
            if (c == 0 && r == 0) continue;
            ZrEntity* copy = entity->CloneIn(m_copyRoom);
            if (!copy) continue;
            ++made;
            // The copies are part of the image, so the image transform turns
            // the step between them as well (translation excluded).
            const double sx = c * m_stepI * scale;
            const double sy = r * m_stepJ * scale;
            const double dx = m_transform(0, 0) * sx + m_transform(0, 1) * sy;
            const double dy = m_transform(1, 0) * sx + m_transform(1, 1) * sy;
            copy->Offset(dx, dy);
            m_pLayerref->AppendEntity(copy);
        }
    }
}

void RS274XParse::Flash() {
    if (!m_pAperture || !m_pLayerref) return;
    const BoundBox box = m_pAperture->GetBoundBox();
    const double w = box.maxx - box.minx;
    const double h = box.maxy - box.miny;
    if (!(w * h >= 1e-8)) return;
    if (m_bThdMarker && m_bLayerPolarity && m_pAperture->GetSymbolType() == SYMBOL_DIY &&
        std::wcsstr(m_pAperture->GetName(), L"THD") != nullptr)
        MarkNegative(GERBER_NEGATIVE_THD);
    ZrFlash* flash = ZrFlash::Create();
    flash->SetPosition(m_cur);
    flash->SetAngle(0.0);
    flash->SetPositive(m_bLevelPolarity);
    flash->SetSymbol(m_pAperture);
    m_prev = m_cur;
    PlaceEntity(flash);
}

void RS274XParse::AppendRegionVertex(const AcGePoint2d& at) {
    if (!m_pRegionLoop) {
        m_pRegionLoop = ZrGeoLoop::Create();
        m_loopStart = m_prev;
    }
    m_pRegionLoop->AppendVertex(at);
}

void RS274XParse::CloseRegionContour() {
    if (!m_pRegionSurface) m_pRegionSurface = ZrSurface::Create();
    m_pRegionSurface->AppendLoop(m_pRegionLoop);
    m_pRegionLoop = nullptr;
    ZrSurface* done = m_pRegionSurface;
    m_pRegionSurface = ZrSurface::Create();
    m_pRegionSurface->SetPositive(m_bLevelPolarity);
    PlaceEntity(done);
}

void RS274XParse::Move() {
    m_prev = m_cur;
    if (!m_bRegion || !m_pRegionSurface) return;
    if (m_pRegionLoop) {
        if (std::fabs(m_cur.x - m_loopStart.x) < kPointTolerance && std::fabs(m_cur.y - m_loopStart.y) < kPointTolerance)
            m_pRegionLoop->AppendVertex(m_cur);
        CloseRegionContour();
    } else {
        m_pRegionLoop = ZrGeoLoop::Create();
        m_loopStart = m_cur;
        m_pRegionLoop->AppendVertex(m_cur);
    }
}

void RS274XParse::Draw() {
    if (!m_pAperture && !m_bRegion) return;
    if (!m_pLayerref) return;
    const double dist = m_prev.distanceTo(m_cur);
    const bool circular = m_nInterpolation == 2 || m_nInterpolation == 3;
    const bool ccw = m_nInterpolation == 3;
    if (m_bRegion) {
        if (!m_pRegionSurface) {
            m_pRegionSurface = ZrSurface::Create();
            m_pRegionSurface->SetPositive(m_bLevelPolarity);
        }
        if (!circular) {
            if (dist > kPointTolerance) AppendRegionVertex(m_cur);
        } else {
            const AcGePoint2d centre(m_prev.x + m_i, m_prev.y + m_j);
            ZrEntity* piece = CreateArcEntity(m_prev, m_cur, centre, ccw, m_bMultiQuadrant);
            if (piece) {
                const EntityType kind = piece->GetEntityType();
                if (kind == ENTITY_ARC) {
                    const AcGePoint2d c = static_cast<ZrArcData*>(static_cast<ZrArc*>(piece))->GetCenterPoint();
                    if (!m_pRegionLoop) {
                        m_pRegionLoop = ZrGeoLoop::Create();
                        m_loopStart = m_prev;
                    }
                    m_pRegionLoop->AppendArcVertex(m_cur, c, ccw);
                    m_i = m_j = 0.0;
                } else if (kind == ENTITY_SEG) {
                    if (dist > kPointTolerance) {
                        AppendRegionVertex(m_cur);
                        m_i = m_j = 0.0;
                    }
                } else {
                    m_i = m_j = 0.0;
                }
                piece->Release();
            }
        }
    } else if (!circular) {
        ZrEntity* entity = nullptr;
        if (dist < kPointTolerance) {
            ZrFlash* flash = ZrFlash::Create();
            flash->SetPosition(m_prev);
            entity = flash;
        } else {
            ZrSeg* seg = ZrSeg::Create();
            seg->SetStartPoint(m_prev);
            seg->SetEndPoint(m_cur);
            entity = seg;
        }
        entity->SetSymbol(m_pAperture);
        entity->SetPositive(m_bLevelPolarity);
        PlaceEntity(entity);
    } else {
        const AcGePoint2d centre(m_prev.x + m_i, m_prev.y + m_j);
        ZrEntity* piece = CreateArcEntity(m_prev, m_cur, centre, ccw, m_bMultiQuadrant);
        if (piece) {
            const EntityType kind = piece->GetEntityType();
            if (kind == ENTITY_SEG || kind == ENTITY_ARC || kind == ENTITY_FLASH) piece->SetSymbol(m_pAperture);
            piece->SetPositive(m_bLevelPolarity);
            m_i = m_j = 0.0;
            PlaceEntity(piece);
        }
    }
    m_prev = m_cur;
}

void RS274XParse::ASCmdFunction(RS274XParse* reader, const char* text) {
    if (std::strcmp(text, "AYBX") != 0) return;
    AcGeMatrix2d swap;
    swap(0, 0) = 0.0;
    swap(0, 1) = 1.0;
    swap(1, 0) = 1.0;
    swap(1, 1) = 0.0;
    reader->m_transform = swap;
}

void RS274XParse::FSCmdFunction(RS274XParse* reader, const char* text) {
    FileFormat* format = reader->m_pFormat;
    if (!format) return;
    const char* c = text;
    if (*c == 'L') {
        format->SetLZero(ZERO_LEADING);
        ++c;
    } else if (*c == 'T') {
        format->SetLZero(ZERO_TRAILING);
        ++c;
    } else if (*c == 'D') {
        format->SetLZero(ZERO_LEADING);
    } else {
        format->SetLZero(ZERO_NONE);
    }
    const char* mode = std::strpbrk(c, "AI");
    if (mode) {
        format->SetAbsCoord(*mode == 'A');
        c = mode;
    }
    const char* x = std::strchr(c, 'X');
    if (!x) return;
    // Each pair of digit counts is taken only when it is there and each
    // count is 1 to 7; a short or odd block keeps the earlier counts.
    if (IsFormatDigit(x[1]) && IsFormatDigit(x[2])) {
        format->SetDigtalFormatX(x[1] - '0', x[2] - '0');
        if (x[3] != '\0' && IsFormatDigit(x[4]) && IsFormatDigit(x[5]))
            format->SetDigtalFormatY(x[4] - '0', x[5] - '0');
    }
}

void RS274XParse::MICmdFunction(RS274XParse* reader, const char* text) {
    const char* c = text;
    if (*c == 'A') {
        if (c[1] == '1') reader->m_transform.postMultBy(Reflection(-1.0, 1.0));
        c += c[1] ? 2 : 1;
    }
    if (c[0] == 'B' && c[1] == '1') reader->m_transform.postMultBy(Reflection(1.0, -1.0));
}

void RS274XParse::MOCmdFunction(RS274XParse* reader, const char* text) {
    if (!reader->m_pFormat) return;
    if (std::strncmp(text, "IN", 2) == 0)
        reader->m_pFormat->SetUnitType(ZR_UNIT_INCH);
    else if (std::strncmp(text, "MM", 2) == 0)
        reader->m_pFormat->SetUnitType(ZR_UNIT_MM);
}

void RS274XParse::OFCmdFunction(RS274XParse* reader, const char* text) {
    double a = 0.0, b = 0.0;
    ReadAxisValues(text, a, b);
    const double scale = reader->UnitScale();
    reader->m_transform.postMultBy(AcGeMatrix2d::translation(AcGeVector2d(a * scale, b * scale)));
}

void RS274XParse::IOCmdFunction(RS274XParse* reader, const char* text) { OFCmdFunction(reader, text); }

void RS274XParse::SFCmdFunction(RS274XParse* reader, const char* text) {
    double a = 1.0, b = 1.0;
    ReadAxisValues(text, a, b);
    reader->m_transform.postMultBy(Reflection(a, b));
}

void RS274XParse::IPCmdFunction(RS274XParse* reader, const char* text) {
    // A negative image makes the layer negative; the objects themselves keep
    // their level polarity.
    if (std::strcmp(text, "NEG") == 0) reader->MarkNegative(GERBER_NEGATIVE_IMAGE);
}

void RS274XParse::IRCmdFunction(RS274XParse* reader, const char* text) {
    const char* c = text;
    const int degrees = ReadSignedInt(c);
    reader->m_transform.postMultBy(AcGeMatrix2d::rotation(degrees * ZrMath::kPi / 180.0));
}

void RS274XParse::AMCmdFunction(RS274XParse* reader, const char* text) {
    // A macro defined again makes other symbols from the same numbers.
    reader->ForgetMacroSymbols();
    std::vector<std::string>& body = reader->m_macros[text];
    body.clear();
    reader->m_pCurrentMacro = &body;
    reader->m_bInMacro = true;
}

void RS274XParse::LNCmdFunction(RS274XParse*, const char*) {}

void RS274XParse::LPCmdFunction(RS274XParse* reader, const char* text) {
    if (*text == 'C')
        reader->m_bLevelPolarity = false;
    else if (*text == 'D')
        reader->m_bLevelPolarity = true;
}

void RS274XParse::SRCmdFunction(RS274XParse* reader, const char* text) {
    const char* c = text;
    int nx = 1, ny = 1;
    double i = 0.0, j = 0.0;
    if (*c == 'X') {
        ++c;
        nx = ReadSignedInt(c);
    }
    if (*c == 'Y') {
        ++c;
        ny = ReadSignedInt(c);
    }
    if (*c == 'I') {
        ++c;
        i = ReadSignedReal(c);
    }
    if (*c == 'J') {
        ++c;
        j = ReadSignedReal(c);
    }
    nx = nx > 0 ? nx : 1;
    ny = ny > 0 ? ny : 1;
    // A block asking for more copies than any panel holds would exhaust
    // memory: the file is not read further.
    const long long copies = static_cast<long long>(nx) * ny;
    if (copies > reader->m_maxRepeat) {
        reader->Stop("a step-and-repeat of " + std::to_string(copies) + " copies, more than " +
                     std::to_string(reader->m_maxRepeat));
        return;
    }
    reader->m_nRepeatX = nx;
    reader->m_nRepeatY = ny;
    reader->m_stepI = i;
    reader->m_stepJ = j;
    // One copy along each axis is the end of a step-and-repeat block.
    reader->m_bStepRepeat = reader->m_nRepeatX > 1 || reader->m_nRepeatY > 1;
}

void RS274XParse::IJCmdFunction(RS274XParse*, const char*) {}

void RS274XParse::KOCmdFunction(RS274XParse*, const char*) {}

void RS274XParse::OtherCmdFunction(RS274XParse*, const char*) {}

namespace {

// The key of a macro aperture's symbol: what follows the D code (macro name
// and numbers as written) and the unit; "" for any other definition.
std::string MacroKey(const char* text, ZRUnitType unit, const std::map<std::string, std::vector<std::string>>& macros) {
    const char* p = text + 1;  // the "D"
    while (*p >= '0' && *p <= '9') ++p;
    const char* comma = std::strchr(p, ',');
    const std::string name = comma ? std::string(p, comma) : std::string(p);
    if (!macros.count(name)) return std::string();
    return std::string(p) + (unit == ZR_UNIT_INCH ? "|in" : "|mm");
}

// A macro symbol made again from its stored twin: surfaces, name, body,
// numbers and unit, under another D code.
ZrSymbol* CopyMacroSymbol(ZrSymbol* twin, int number) {
    ZrSymbol* copy = twin->Clone();
    copy->SetSymbolIndex(number);
    copy->SetName(twin->GetName());
    copy->SetTemplateName(twin->GetTemplateName());
    copy->GetMacroBody() = twin->GetMacroBody();
    copy->GetParameterList() = twin->GetParameterList();
    copy->SetParameterUnit(twin->GetParameterUnit());
    return copy;
}

// The D code of a definition text, read as the definition reader does.
int ApertureNumber(const char* text) {
    int number = 0;
    for (const char* p = text + 1; *p >= '0' && *p <= '9'; ++p)
        if (number < 100000000) number = number * 10 + (*p - '0');
    return number;
}

}  // namespace

ZrSymbol* RS274XParse::MacroSymbolCopy(const char* text, ZRUnitType unit) {
    if (!text || !*text) return nullptr;
    auto it = m_macroSymbols.find(MacroKey(text, unit, m_macros));
    if (it == m_macroSymbols.end()) return nullptr;
    return CopyMacroSymbol(it->second, ApertureNumber(text));
}

void RS274XParse::RememberMacroSymbol(const char* text, ZRUnitType unit, ZrSymbol* symbol) {
    if (!symbol || !text || !*text) return;
    const std::string key = MacroKey(text, unit, m_macros);
    if (key.empty() || m_macroSymbols.count(key)) return;
    m_macroSymbols[key] = CopyMacroSymbol(symbol, symbol->GetSymbolIndex());
}

void RS274XParse::ForgetMacroSymbols() {
    for (auto& entry : m_macroSymbols) entry.second->Release();
    m_macroSymbols.clear();
}
