/*
 * Works out how the numbers in a drill file are to be read by trying formats until the holes land
 * on the pads of the board. StartAnalyzeDrillFormat copies the file's text, BuildCandidates
 * gathers clues from it and lists candidate formats, and DrillAlign imports the file with one
 * after another into a scratch layer and compares the holes with the copper and mask layers.
 * Trials write into the FileFormat obtained from the drill layer, so the final choice must be
 * written back into it. A full match ends the search; otherwise the best scored trial wins, then
 * the header's format, then the first candidate.
 */
#include "auditcore/intake/AutoDrillFormat.h"

#include <cmath>
#include <cstring>

#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

constexpr double kCentreMatch = 0.025654;
// Used in two places that must agree: LayerAlignDrill widens its search by it and the visitor
// widens the pad's box by it. With a smaller search, a pad that holds the hole only thanks to the
// slack would not be visited.
constexpr double kNestSlack = 0.0254;
// A hole is set aside as tiny or huge only if both its sides pass the limit, so a slot of 12 by 2
// is still checked.
constexpr double kTinyHole = 0.0254;
constexpr double kHugeHole = 10.0;
// Both pad limits are needed: a 15 by 15 pad passes the side limit, but its area of 225 is over
// 200.
constexpr double kPadMaxArea = 200.0;
constexpr double kPadMaxSide = 20.0;
// A corner shift below this on both axes is skipped, as the layer was just checked at practically
// the same position.
constexpr double kShiftMin = 0.000254;

// Number of digits of the first "<axis>[+-]?\d+" in the line, -1 without one.
int FirstAxisDigits(const std::string& line, char axis) {
    // The sign is not counted, and a letter without digits is passed over: "X-00125" gives 5 and
    // "EXIT X12" gives 2.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != axis) continue;
        std::size_t j = i + 1;
        if (j < line.size() && (line[j] == '+' || line[j] == '-')) ++j;
        std::size_t k = j;
        while (k < line.size() && IsAsciiDigit(line[k])) ++k;
        if (k > j) return static_cast<int>(k - j);
    }
    return -1;
}

// "(METRIC|MM|INCH),(TZ|LZ)" anywhere in the line.
bool IsUnitZeroLine(const std::string& line) {
    static const char* const kUnits[] = {"METRIC,", "MM,", "INCH,"};
    for (const char* u : kUnits) {
        const std::size_t len = std::strlen(u);
        // Goes on to later occurrences, because the first may be followed by something else. In
        // "INCH,TZ" z is 5, the index of the T.
        for (std::size_t at = line.find(u); at != std::string::npos; at = line.find(u, at + 1)) {
            const std::size_t z = at + len;
            if (z + 1 < line.size() + 0 && (line[z] == 'T' || line[z] == 'L') && line[z + 1] == 'Z') return true;
        }
    }
    return false;
}

bool Contains(const std::string& line, const char* what) {
    return line.find(what) != std::string::npos;
}

}  // namespace

// ---------------------------------------------------------------------------
// Hole against pads.

DrillAlignVisitor::DrillAlignVisitor(ZrEntity* hole)
    : m_holeBox(hole->GetBoundBox()), m_holeIsFlash(hole->GetEntityType() == ENTITY_FLASH) {}

// Ends the search once Access has set m_stop, and still honours the base class's own condition.
bool DrillAlignVisitor::IsInterrupt() {
    return m_stop || ZrEntityVisitor::IsInterrupt();
}

// Weighs one entity met near the hole. Findings add up in m_centre and m_nested over the calls, so
// a pad that does not fit leaves earlier findings intact.
void DrillAlignVisitor::Access(void* item) {
    ZrEntity* pad = static_cast<ZrEntity*>(item);
    const EntityType kind = pad->GetEntityType();
    if (kind == ENTITY_SURFACE) {
        if (!static_cast<ZrSurface*>(pad)->IsLine2Pad()) return;
    } else if (kind != ENTITY_FLASH) {
        return;
    }
    if (!MarkSearched(pad)) return;
    Accept(pad);
    const BoundBox padBox = pad->GetBoundBox();
    if (padBox.Area() > kPadMaxArea || padBox.Width() > kPadMaxSide || padBox.Height() > kPadMaxSide) return;
    // Tested before the size comparison below, so a large pad centred on a small hole still
    // counts.
    if (padBox.Center().distanceTo(m_holeBox.Center()) < kCentreMatch) {
        // Nothing can give a better answer.
        m_centre = true;
        m_stop = true;
        return;
    }
    // Off centre, a pad more than five times the hole in both directions is no evidence, since a
    // hole can fall inside it by chance.
    if (padBox.Width() > 5 * m_holeBox.Width() && padBox.Height() > 5 * m_holeBox.Height()) return;
    BoundBox grown = padBox;
    grown.Extend(kNestSlack);
    // Containment counts either way round. A flash hole keeps searching after it, because a later
    // pad may still be centred on it.
    if (grown.Contain(m_holeBox) || m_holeBox.Contain(padBox)) {
        m_nested = true;
        // A slot nested in a pad needs no further look.
        if (!m_holeIsFlash) m_stop = true;
    }
}

// DrillAlignCheck takes 1 as centred, 2 as nested and 0 as no match; a null argument also gives 0.
int AutoDrillFormat::LayerAlignDrill(ZrEntity* hole, ZrLayerref* layer) {
    if (!hole || !layer) return 0;
    DrillAlignVisitor visitor(hole);
    // A pad nests the hole up to the slack beyond its box.
    BoundBox reach = hole->GetBoundBox();
    reach.Extend(kNestSlack);
    layer->EntitySearchDiy(reach, visitor);
    return visitor.Answer();
}

// ---------------------------------------------------------------------------
// Driver.

void AutoDrillFormat::Init() {
    m_pAlignFormat = nullptr;
    m_text.clear();
    m_candidates.clear();
    m_analyze = LayerAnalyze();
}

// A positive buffer length bounds the copy, which still stops at an earlier NUL; otherwise the
// buffer must be NUL-terminated. Carriage returns become newlines, so a CR LF pair yields an empty
// line that BuildCandidates skips.
void AutoDrillFormat::PreTreatment() {
    m_text.clear();
    if (!m_pAlignFormat || !m_pAlignFormat->GetBuffer()) return;
    const char* buffer = m_pAlignFormat->GetBuffer();
    const std::size_t len = m_pAlignFormat->GetBufferLen() > 0
                                ? strnlen(buffer, static_cast<std::size_t>(m_pAlignFormat->GetBufferLen()))
                                : std::strlen(buffer);
    m_text.assign(buffer, len);
    for (char& c : m_text)
        if (c == '\r') c = '\n';
}

// Returns true only if DrillAlign found a match. After false the format may still have been
// changed, to the header's or to the first candidate.
bool AutoDrillFormat::StartAnalyzeDrillFormat() {
    Init();
    if (!m_pDrill) return false;
    ZrStep* step = dynamic_cast<ZrStep*>(m_pDrill->GetParent());
    if (step) {
        m_analyze.pStep = step;
        m_analyze.StartAnalyze();
        m_pAlignFormat = m_pDrill->GetFileFormat();
        PreTreatment();
        GetMaybeFormat();
    }
    // A missing step, format or buffer ends here, because no text gives no candidates. Past this
    // point m_pAlignFormat is not null.
    if (m_candidates.empty()) return false;
    // What the file's header declared, as the reader seeded it.
    FileFormat* declared = m_bHeaderFormat ? m_pAlignFormat->Clone() : nullptr;
    // The header's format has to be cloned before this call, since the trials overwrite
    // m_pAlignFormat and a failed search leaves the last trial in it.
    if (DrillAlign()) {
        if (declared) declared->Release();
        return true;
    }
    if (declared) {
        // A header that names its unit and zeros gives the customary digits
        // of that unit; the first candidate would only guess at them (an
        // "INCH,TZ" file of four-digit coordinates read a hundred times too
        // large).
        m_pAlignFormat->TakeNumberFormat(declared);
        declared->Release();
        m_pAlignFormat->SetOffset(0.0, 0.0);
        return false;
    }
    ApplyCandidate(m_candidates.front(), false);
    // A trial may have left a shift behind; the fallback reads unshifted.
    m_pAlignFormat->SetOffset(0.0, 0.0);
    return false;
}

// Splits n digits into integer and decimal counts, in the order of trial. probable is replaced,
// while other is appended to. A length without its own case puts its splits into other: 3 gives
// {1, 2} and {2, 1}, and anything below 2 gives none.
void AutoDrillFormat::GetProbDigits(int n, std::vector<DigitBits>& probable, std::vector<DigitBits>& other) {
    probable.clear();
    switch (n) {
        case 4:
            probable = {{2, 2}, {1, 3}};
            other.insert(other.end(), {{3, 1}});
            return;
        case 5:
            probable = {{2, 3}, {3, 2}};
            other.insert(other.end(), {{1, 4}});
            return;
        case 6:
            probable = {{2, 4}, {3, 3}};
            other.insert(other.end(), {{4, 2}, {1, 5}});
            return;
        case 7:
            probable = {{2, 5}, {3, 4}, {4, 3}};
            other.insert(other.end(), {{5, 2}});
            return;
        case 8:
            probable = {{3, 5}, {4, 4}, {2, 6}};
            other.insert(other.end(), {{5, 3}, {6, 2}});
            return;
        case 9:
            probable = {{3, 6}, {4, 5}, {2, 7}};
            other.insert(other.end(), {{5, 4}, {6, 3}, {7, 2}});
            return;
        case 10:
            probable = {{4, 6}, {5, 5}, {3, 7}, {2, 8}};
            other.insert(other.end(), {{6, 4}, {7, 3}, {1, 9}});
            return;
        default:
            if (n >= 2)
                for (int i = 1; i < n; ++i) other.emplace_back(i, n - i);
            return;
    }
}

void AutoDrillFormat::GetMaybeFormat() {
    BuildCandidates(m_text);
}

// Scans the lines for clues, where -1 means not found yet and a later line overrides an earlier
// one. Clues still unknown at the end are expanded into their alternatives.
void AutoDrillFormat::BuildCandidates(const std::string& text) {
    m_candidates.clear();
    m_bHeaderFormat = false;
    int ffInt = -1, ffDec = -1;
    int unit = -1;  // 1 metric, 0 inch
    int zero = -1;
    int maxDigits = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty()) continue;
        // Comment lines can supply unit and format clues, but an X or Y in their words is not
        // taken for a coordinate.
        const bool comment = line[0] == ';';

        // The keyword has 11 characters, so in "FILE_FORMAT=2:4" the digits sit 12 and 14 places
        // from its start and give ffInt 2 and ffDec 4.
        const std::size_t ff = line.find("FILE_FORMAT");
        if (ff != std::string::npos) {
            // Both digits must lie inside the line; otherwise the clue stays
            // as it was.
            if (ff + 14 < line.size() && IsAsciiDigit(line[ff + 12]) && IsAsciiDigit(line[ff + 14])) {
                ffInt = line[ff + 12] - '0';
                ffDec = line[ff + 14] - '0';
            }
        }
        if (Contains(line, "M71")) unit = 1;
        if (Contains(line, "M72")) unit = 0;
        if (IsUnitZeroLine(line)) {
            unit = Contains(line, "INCH") ? 0 : 1;
            // 1 stands for TZ and 2 for LZ; 0 is kept for coordinates written with a decimal
            // point.
            zero = Contains(line, "LZ") ? 2 : 1;
            m_bHeaderFormat = true;
        }
        int xd = -1, yd = -1;
        if (!comment) {
            xd = FirstAxisDigits(line, 'X');
            yd = FirstAxisDigits(line, 'Y');
            // A decimal point in a coordinate line overrides the zero mode of the header, as such
            // a number shows its own scale.
            if ((xd >= 0 || yd >= 0) && line.find('.') != std::string::npos) zero = 0;
        }
        // The digit count is no longer needed once these are known: FILE_FORMAT replaces
        // GetProbDigits and leaves a single probable split, so the {1, maxDigits} candidates are
        // not added either.
        if (ffInt >= 0 && ffDec >= 0 && zero >= 0 && unit >= 0) break;
        if (comment) continue;
        if (xd > maxDigits) maxDigits = xd;
        if (yd > maxDigits) maxDigits = yd;
    }

    // No drill format has more digits than the format record takes; a
    // longer run is no coordinate of any candidate, and trying every split
    // of it would read the file thousands of times.
    if (maxDigits > kMaxFormatDigits) return;
    std::vector<int> units;
    if (unit >= 0)
        units.push_back(unit);
    else
        units = {0, 1};
    auto add = [this](bool decimal, int z, int u, DigitBits bits) {
        DrillFormatCandidate c;
        c.decimal = decimal;
        c.zero = z;
        c.unit = c.toolUnit = u;
        c.integerDigits = bits.first;
        c.decimalDigits = bits.second;
        m_candidates.push_back(c);
    };
    // Decimal coordinates need no digit split, so only the unit can be open and there are at most
    // two candidates.
    if (zero == 0) {
        for (int u : units) add(true, 0, u, {0, 0});
        return;
    }
    std::vector<DigitBits> probable, other;
    if (ffInt >= 0 && ffDec >= 0)
        probable.emplace_back(ffInt, ffDec);
    else
        GetProbDigits(maxDigits, probable, other);
    std::vector<int> zeros;
    if (zero >= 0)
        zeros.push_back(zero);
    else
        zeros = {2, 1};
    // The split changes slowest and the unit fastest. Six digits without other clues give 2 x 2 x
    // 2 = 8 probable candidates, then 2 for {1, 6} and 8 from other, 18 in all.
    for (const DigitBits& p : probable)
        for (int z : zeros)
            for (int u : units) add(false, z, u, p);
    if (probable.size() > 1)
        for (int u : units) add(false, 1, u, {1, maxDigits});
    for (const DigitBits& p : other)
        for (int z : zeros)
            for (int u : units) add(false, z, u, p);
}

// The plain ints are cast to the format's enums, so the numbering used in BuildCandidates must
// stay in step with them.
void AutoDrillFormat::ApplyCandidate(const DrillFormatCandidate& c, bool bothAxes) {
    m_pAlignFormat->SetDecimal(c.decimal);
    m_pAlignFormat->SetLZero(static_cast<ZeroOmitted>(c.zero));
    m_pAlignFormat->SetUnitType(static_cast<ZRUnitType>(c.unit));
    m_pAlignFormat->SetToolUnit(static_cast<ZRUnitType>(c.toolUnit));
    m_pAlignFormat->SetDigtalFormatX(c.integerDigits, c.decimalDigits);
    if (bothAxes) m_pAlignFormat->SetDigtalFormatY(c.integerDigits, c.decimalDigits);
}

namespace {

// format is a clone owned by the entry, so the exits of DrillAlign after the first remember have
// to go through releaseAll.
struct Remembered {
    FileFormat* format;
    double score;
};

}  // namespace

// Tries a candidate unshifted, then moved onto the corners of the reference layer. The first full
// match returns at once, so the order of candidates decides between formats that fit equally well.
// Without a reference layer it returns false.
bool AutoDrillFormat::DrillAlign() {
    ZrLayerref* reference = m_analyze.pTopSignal     ? m_analyze.pTopSignal
                            : m_analyze.pBotSignal ? m_analyze.pBotSignal
                            : m_analyze.pTopMask   ? m_analyze.pTopMask
                                                   : m_analyze.pBotMask;
    if (!reference || !m_pAlignFormat) return false;
    for (ZrLayerref* l : {m_analyze.pTopSignal, m_analyze.pBotSignal, m_analyze.pTopMask, m_analyze.pBotMask})
        if (l) l->Update();
    if (m_bMultiDrl)
        for (ZrLayerref* l : m_analyze.vecInnerSignal)
            if (l) l->Update();

    AcGePoint2d refCorner[4];
    for (int j = 0; j < 4; ++j) refCorner[j] = reference->ExtremeEntityPosition(j, {ENTITY_FLASH});

    std::vector<Remembered> remembered;
    auto remember = [&](double score) { remembered.push_back({m_pAlignFormat->Clone(), score}); };
    auto releaseAll = [&]() {
        for (Remembered& r : remembered) r.format->Release();
        remembered.clear();
    };

    const std::size_t n = m_candidates.size();
    for (std::size_t k = 0; k < n; ++k) {
        ApplyCandidate(m_candidates[k], true);
        // Removes the shift the previous candidate may have left, which would otherwise carry over
        // into this trial.
        m_pAlignFormat->SetOffset(0.0, 0.0);
        ZrLayerref* scratch = ZrLayerref::Create();
        {
            ExcellonParse parser(m_pAlignFormat, scratch);
            parser.ImportExcellon();
        }
        if (CheckPartInterSect(scratch)) {
            scratch->Release();
            continue;
        }
        scratch->Update();
        double score = 0.0;
        // The first half, rounded up, is checked in full and the rest may stop early. With 18
        // candidates, k = 9 is the first that may.
        const int result = DrillAlignCheck(scratch, score, k >= (n + 1) / 2);
        if (result == 1) {
            // Piled-up holes can all seem to match, so such a candidate is dropped without trying
            // any shift.
            if (!CheckHoleTogether(scratch)) {
                scratch->Release();
                releaseAll();
                m_pAlignFormat->SetOffset(0.0, 0.0);
                return true;
            }
            scratch->Release();
            continue;
        }
        // Kept as a fallback only; the shifts below may still turn this candidate into a full
        // match.
        if (result == 2) remember(score);

        // The shifts are summed because scratch stays moved: the next corner is measured from the
        // shifted holes. A move of 10 followed by one of 0.5 must be stored as 10.5.
        double offX = 0.0, offY = 0.0;
        for (int j = 0; j < 4; ++j) {
            const AcGePoint2d at = scratch->ExtremeEntityPosition(j, {ENTITY_FLASH, ENTITY_SEG});
            const double dx = refCorner[j].x - at.x, dy = refCorner[j].y - at.y;
            if (std::fabs(dx) < kShiftMin && std::fabs(dy) < kShiftMin) continue;
            scratch->Offset(dx, dy);
            scratch->Update();
            offX += dx;
            offY += dy;
            double shiftedScore = 0.0;
            const int shifted = DrillAlignCheck(scratch, shiftedScore, true);
            if (shifted == 1 && !CheckHoleTogether(scratch)) {
                m_pAlignFormat->SetOffset(offX, offY);
                scratch->Release();
                releaseAll();
                return true;
            }
            if (shifted == 2) {
                // Set before remember, so that the clone includes the shift that earned the score.
                m_pAlignFormat->SetOffset(offX, offY);
                remember(shiftedScore);
            }
        }
        scratch->Release();
    }

    // The highest score wins; among equal scores the one remembered first.
    const Remembered* best = nullptr;
    for (const Remembered& r : remembered)
        if (r.score > 0.0 && (!best || r.score > best->score)) best = &r;
    if (!best) {
        releaseAll();
        return false;
    }
    // Must come before releaseAll, since best points into the remembered list.
    m_pAlignFormat->TakeNumberFormat(best->format);
    releaseAll();
    return true;
}

// Returns 1 for a full match, 2 for a plausible one with its score, and 0 for none. score stays 0
// unless the result is 2.
int AutoDrillFormat::DrillAlignCheck(ZrLayerref* scratch, double& score, bool earlyStop) {
    score = 0.0;
    BoundBox board;
    for (ZrLayerref* l : {m_analyze.pTopSignal, m_analyze.pBotSignal, m_analyze.pTopMask, m_analyze.pTopSilk})
        if (l) {
            const BoundBox b = l->GetBoundBox();
            if (b.IsValid()) board.Combine(b);
        }
    const bool haveBoard = board.IsValid();
    if (haveBoard) {
        board.Extend(1.0);
        // Holes spread far beyond the board.
        if (scratch->GetBoundBox().Contain(board)) return 0;
    }

    int m = 0, nested = 0, u = 0;
    BoundBox matched;
    ZrLayerref* const outer[4] = {m_analyze.pTopMask, m_analyze.pBotMask, m_analyze.pTopSignal,
                                  m_analyze.pBotSignal};
    for (ZrEntity* hole : scratch->GetAllEntity()) {
        const BoundBox box = hole->GetBoundBox();
        bool unmatched = false;
        if ((box.Width() < kTinyHole && box.Height() < kTinyHole) ||
            (box.Width() > kHugeHole && box.Height() > kHugeHole)) {
            unmatched = true;
        } else {
            int answer = 0;
            // The first layer with an answer settles the hole, so it is counted once here. Masks
            // come first: a hole nested in a mask pad is not looked up again for a centred pad on
            // copper.
            for (ZrLayerref* l : outer) {
                if (!l) continue;
                answer = LayerAlignDrill(hole, l);
                if (answer) break;
            }
            if (answer) {
                (answer == 1 ? m : nested) += 1;
                matched.Combine(box);
                continue;
            }
            if (m_bMultiDrl) {
                for (ZrLayerref* l : m_analyze.vecInnerSignal) {
                    const int a = LayerAlignDrill(hole, l);
                    if (a == 1) ++m;
                    if (a == 2) ++nested;
                    if (a) matched.Combine(box);
                }
            }
            unmatched = true;
        }
        if (unmatched) {
            ++u;
            // With m = 1 and u = 11 the share is 1/12, about 0.083, and the loop ends. Such counts
            // lead to 0 below, because both shares are under 0.1 and u is not 0.
            if (earlyStop && u > 10 && static_cast<double>(m) / (m + u) < 0.1) break;
        }
    }
    if (m == 0) return 0;
    // m is at least 1 here, so there is no division by zero. Nested holes lower e but not d: m =
    // 90, nested = 10, u = 0 gives d = 1 and e = 0.9, a full match, while m = 75, nested = 20, u =
    // 5 gives e = 0.75 and a score of 0.9375.
    const double d = static_cast<double>(m) / (m + u);
    const double e = static_cast<double>(m) / (m + u + nested);
    if (d > 0.99 && e > 0.85) return 1;
    if (e >= 0.7) {
        score = d;
        return 2;
    }
    // Reached with e below 0.7, when many holes are merely nested. They pass only if none is
    // unmatched and the matched ones span more than half the board both ways, which a small
    // cluster cannot do.
    if (u == 0 && haveBoard && matched.Width() > board.Width() / 2 && matched.Height() > board.Height() / 2) return 1;
    return 0;
}

// Tells whether the holes have collapsed into one clump: they form a single net and the largest
// hole's box exceeds half the layer's. Four 1 by 1 holes within 1.3 by 1.3 qualify, as 1 is more
// than 0.845. Fewer than four holes are not judged.
bool AutoDrillFormat::CheckHoleTogether(ZrLayerref* scratch) {
    const std::vector<ZrEntity*> holes = scratch->GetAllEntity();
    if (holes.size() < 4) return false;
    scratch->NetExtract(kNetGap);
    if (scratch->GetNets().size() > 1) return false;
    double largest = 0.0;
    for (ZrEntity* h : holes) largest = std::max(largest, h->GetBoundBox().Area());
    return largest > scratch->GetBoundBox().Area() / 2;
}

// If the hole boxes add up to more than the box around them, some must overlap, so the coordinates
// were read too small for the tools. Five 1 by 1 holes within 2 by 2 give 5 against 4 and are
// rejected. Fewer than five are not judged.
bool AutoDrillFormat::CheckPartInterSect(ZrLayerref* scratch) {
    const std::vector<ZrEntity*> holes = scratch->GetAllEntity();
    if (holes.size() < 5) return false;
    double sum = 0.0;
    for (ZrEntity* h : holes) sum += h->GetBoundBox().Area();
    return sum > scratch->GetBoundBox().Area();
}
