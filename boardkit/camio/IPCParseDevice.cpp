/*
 * Reads an IPC-D-356 netlist into records in millimetres, ties them to the copper or drill shapes
 * of a step at the same points, and draws the result as a netlist layer. GetIPCDataLayerref drives
 * the work: it brings the board nets up to date, then NetIPCParse reads the records, gathers
 * statistics, corrects the scale, matches, and, if too few records match, shifts the points and
 * matches once more. The records, their scaled and shifted points and the list of unmatched
 * indices are shared by these steps, so their order matters. The shape pointers in the records
 * hold only while the board stays as it was matched, which is why GetIPCDataBy checks for changes
 * before it hands a record out.
 */
#include "boardkit/camio/IPCParseDevice.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <unordered_map>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrDerivedLayer.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrLineReader.h"
#include "boardkit/model/ZrPathUtil.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "geometry/ZrMath.h"
#include "platform/Logger.h"

namespace {

constexpr double kInchUnit = 0.00254;   // one ten-thousandth of an inch, in mm
constexpr double kMetricUnit = 0.001;   // one micron, in mm
// Half the side of the square searched around a record's point, and also the largest distance from
// the point to a shape's geometry that counts as a hit.
constexpr double kSearchDistance = 0.00254;
constexpr double kStopDistance = 0.0254;
// Radius of the circle drawn for a record that has no matched shape, no usable hole and no size.
constexpr double kDefaultRadius = 0.1281545443;
// Two points at most this far apart (millimetres) count as the same while an offset is sought;
// PadGrid derives its cell size of 0.1 from it.
constexpr double kAnchorTolerance = 0.05;
// Record points farther from the origin (millimetres) are refused.
constexpr double kMaxCoordinate = 1e6;

// Looks at the text from the last dot on, so "board.IPC" passes, while "v1.ipc/board" yields
// ".ipc/board" and is refused.
bool HasIpcExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // ".ipc", and ".d356" and ".356" as KiCad and other design tools name
    // their IPC-D-356 netlists.
    return ext == ".ipc" || ext == ".d356" || ext == ".356";
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

// Takes blanks off the end only; leading blanks of a fixed-column field stay part of the name.
std::string TrimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

// The whitespace-separated words of the line.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        std::size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The unit a "P  UNITS ..." parameter line sets, or 0 for another line. Words
// are compared, so trailing blanks do not matter: CUST 1 and SI are microns,
// CUST 0 and CUST 2 ten-thousandths of an inch.
double UnitOfParameter(const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.size() < 3 || w[0] != "P" || w[1] != "UNITS") return 0.0;
    if (w[2] == "SI") return kMetricUnit;
    // CUST without a number, or with another one, ends at the 0 below, and the caller then keeps
    // the unit it already had.
    if (w[2] == "CUST" && w.size() >= 4) {
        if (w[3] == "1") return kMetricUnit;
        if (w[3] == "0" || w[3] == "2") return kInchUnit;
    }
    return 0.0;
}

// The number at pos (blanks, then an optional sign and digits), read up to
// the first character that is not part of it; false without digits.
bool ReadFieldNumber(const std::string& s, std::size_t pos, double& value) {
    std::size_t i = pos;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
        while (i < s.size() && s[i] == ' ') ++i;
    }
    // Summed as a double, so an overlong run of digits loses precision or becomes infinite instead
    // of overflowing an integer. ParseIPCFile refuses points that end up out of range.
    double v = 0.0;
    bool any = false;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        v = v * 10.0 + (s[i] - '0');
        any = true;
    }
    // The output is left untouched on failure, so callers can keep a default or an earlier value.
    if (!any) return false;
    value = negative ? -v : v;
    return true;
}

// Position of the first of c (else of its lower-case form) at or after from.
std::size_t FindLetter(const std::string& s, char c, std::size_t from) {
    // The capital wins wherever it stands after the start: in "x01 X02" the second field is found.
    // The lower-case form counts only when no capital follows.
    std::size_t p = s.find(c, from);
    if (p == std::string::npos) p = s.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c))), from);
    return p;
}

// Digits of the text as an integer; false when a character is not a digit.
bool ReadDigits(const std::string& s, std::size_t pos, std::size_t count, int& value) {
    // The value is written only when the full count of digits is there: "L1 " fails for a count of
    // two, "L01" gives 1. Callers ask for one or two digits, so the sum fits an int.
    if (pos + count > s.size()) return false;
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        v = v * 10 + (s[i] - '0');
    }
    value = v;
    return true;
}

// Finds the best shape under a test point: any shape within the search
// distance, then only pads, the one whose box centre is nearest the point.
// The walk stops once that centre lies within 0.0254 mm of the point.
class PointFindIPCFlashVisitor : public ZrGeoShapeVisitor {
public:
    explicit PointFindIPCFlashVisitor(AcGePoint2d point) : m_point(point) {}

    bool IsInterrupt() override { return m_bStop || ZrGeoShapeVisitor::IsInterrupt(); }
    void Access(void* item) override {
        ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
        if (!MarkSearched(shape)) return;
        ZrEntity* source = shape->GetSourceEntity();
        if (!source) return;
        const bool pad = source->GetEntityType() == ENTITY_FLASH;
        // The first shape is taken whatever its kind, so that a record on a trace or area still
        // finds something; from then on other kinds are ignored.
        if (m_pBest && !pad) return;
        ZrGeo* geo = shape->GetGeoRef();
        AcGePoint2d nearest;
        // Measured to the geometry itself, because the box search can also deliver shapes whose
        // box covers the point while their outline does not come near it.
        if (!geo || geo->DistanceToPoint(m_point, nearest) > kSearchDistance) return;
        const double d = shape->GetBoundBox().Center().distanceTo(m_point);
        // A pad displaces the current best when its box centre is nearer: a trace centred 3 mm
        // away gives way to a pad centred 0.01 mm away, and that pad also ends the walk. On equal
        // distances the earlier shape stays.
        if (!m_pBest || d < m_bestDistance) {
            m_pBest = shape;
            m_bestDistance = d;
            m_bBestIsPad = pad;
        }
        if (m_bestDistance < kStopDistance) m_bStop = true;
    }

    ZrGeoShape* GetBest() const { return m_pBest; }
    bool BestIsPad() const { return m_bBestIsPad; }

private:
    AcGePoint2d m_point;
    bool m_bStop = false;
    ZrGeoShape* m_pBest = nullptr;
    double m_bestDistance = 0.0;
    bool m_bBestIsPad = false;
};

// Orders by x and settles equal x by y, which gives std::sort a definite order for points in one
// column. LessYX does the same with the axes exchanged.
bool LessXY(const AcGePoint2d& a, const AcGePoint2d& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}
bool LessYX(const AcGePoint2d& a, const AcGePoint2d& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

// The sorted pads hashed on a grid of cells twice the equality tolerance,
// so a point finds its equal pads among the nine cells around it.
class PadGrid {
public:
    // The grid keeps a reference to the pads and stores their indices, so the vector must outlive
    // the grid and must not be reordered or resized meanwhile.
    explicit PadGrid(const std::vector<AcGePoint2d>& pads) : m_pads(pads) {
        // A point whose cell number does not fit (a coordinate of 24 digits,
        // say) is no pad of any board: it is left out of the grid.
        long long cx = 0, cy = 0;
        // Indices enter a cell in ascending order, which the binary search in Find depends on.
        for (std::size_t i = 0; i < pads.size(); ++i)
            if (Cell(pads[i].x, cx) && Cell(pads[i].y, cy)) m_cells[Key(cx, cy)].push_back(i);
    }
    // The first pad at index from or later equal to the point within the
    // tolerance, or -1.
    long Find(const AcGePoint2d& p, std::size_t from) const {
        long long cx = 0, cy = 0;
        long best = -1;
        if (!Cell(p.x, cx) || !Cell(p.y, cy)) return best;
        // Neighbouring cells are needed for points near a cell edge: 0.09 falls in cell 0 and a
        // pad at 0.12 in cell 1, though they are only 0.03 apart.
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                auto it = m_cells.find(Key(cx + dx, cy + dy));
                if (it == m_cells.end()) continue;
                const std::vector<std::size_t>& v = it->second;
                for (auto k = std::lower_bound(v.begin(), v.end(), from); k != v.end(); ++k) {
                    // Indices within a cell rise, so once one reaches the best found so far the
                    // rest of this cell cannot give an earlier pad.
                    if (best >= 0 && static_cast<long>(*k) >= best) break;
                    if (m_pads[*k].distanceTo(p) <= kAnchorTolerance) {
                        best = static_cast<long>(*k);
                        break;
                    }
                }
            }
        return best;
    }

private:
    // The cell number of a coordinate; false when it is not finite or too
    // large for the number (the neighbours' numbers included).
    static bool Cell(double v, long long& cell) {
        const double c = std::floor(v / (2 * kAnchorTolerance));
        // Written as a negation so that NaN, for which the comparison is false, is refused too.
        // The bound lies well below the 64-bit limit of about 9.2e18, so adding or subtracting 1
        // for a neighbour cannot overflow.
        if (!(std::fabs(c) < 4e18)) return false;
        cell = static_cast<long long>(c);
        return true;
    }
    // Different cells may share a key. That costs extra distance tests but gives no wrong pad,
    // because Find checks the real distance. The arithmetic is unsigned, where wrapping is well
    // defined.
    static unsigned long long Key(long long x, long long y) {
        return (static_cast<unsigned long long>(x) * 0x9E3779B97F4A7C15ull) ^ static_cast<unsigned long long>(y);
    }
    const std::vector<AcGePoint2d>& m_pads;
    std::unordered_map<unsigned long long, std::vector<std::size_t>> m_cells;
};

}  // namespace

// Judges the extension alone and returns null when it does not fit; whether the file can be opened
// shows later, in ParseIPCFile. The caller gives the device back through Release.
IPCParseDevice* IPCParseDevice::Create(ZrStep* step, const std::string& path) {
    if (!HasIpcExtension(path)) return nullptr;
    return new IPCParseDevice(step, path);
}

IPCParseDevice* IPCParseDevice::CreateFromRecords(ZrStep* step, const std::string& origin,
                                                  std::vector<IPC_POINT_INFORMATION_EX> records) {
    // The origin takes the place of the file path without an extension test. It is not opened, but
    // it names the source of the visible layer in ShowLayer.
    auto* device = new IPCParseDevice(step, origin);
    device->m_bGiven = true;
    device->m_given = std::move(records);
    return device;
}

std::vector<IPC_POINT_INFORMATION_EX> IPCParseDevice::ReadRecords() const {
    // Given records are returned as they came in, without the scale or shift that matching applies
    // to the working copy.
    if (m_bGiven) return m_given;
    // A second device on the stack does the reading, so this one's matched records stay as they
    // are. A file that cannot be opened gives an empty list.
    IPCParseDevice reading(m_pStep, m_path);
    reading.ParseIPCFile();
    return std::move(reading.m_records);
}

IPCParseDevice::IPCParseDevice(ZrStep* step, const std::string& path) : m_path(path), m_pStep(step) {
    m_font.SetFontDir(ZrWStringToUTF8(GetModuleDirW()) + "fonts/");
    m_font.SetFontName("standard");
}

IPCParseDevice::~IPCParseDevice() {
    // The device holds the current netlist layer and the one before it, and lets go of both here,
    // so a layer got from GetIPCDataLayerref should not be used beyond the device's life.
    if (m_pLayerref) m_pLayerref->Release();
    if (m_pRetired) m_pRetired->Release();
}

void IPCParseDevice::Release(IPCParseDevice* device) {
    if (device) device->Release();
}

void IPCParseDevice::Release() {
    // Meant for devices made with new by the two Create functions, not for the local one in
    // ReadRecords.
    delete this;
}

// ------------------------------------------------------------------ reading

int IPCParseDevice::ParseIPCFile() {
    if (m_bGiven) {
        // Copied rather than moved: GetMultiple and GetOffSetVector change the points in place,
        // and a later run has to start again from the given values.
        m_records = m_given;
        return 0;
    }
    ZrLineReader reader;
    // On failure the previous records are still there; NetIPCParse clears them itself.
    if (!reader.OpenFile(m_path)) return -1;
    m_records.clear();
    // Applies until a UNITS line says otherwise. A UNITS line affects the records after it, not
    // those already read.
    double unit = kInchUnit;
    std::string line;
    int lineNumber = 0;
    while (reader.NextLine(line)) {
        ++lineNumber;
        const std::string asRead = line;
        // Short lines are padded so that the fixed columns below can be read without bounds
        // checks; substr(20, 6) on a line of ten characters would throw. The text as read is kept
        // apart for recordText.
        if (line.size() < 80) line.resize(80, ' ');
        if (line.compare(0, 8, "P  UNITS") == 0) {
            const double u = UnitOfParameter(line);
            if (u > 0) unit = u;
            continue;
        }
        // A 999 record ends the netlist, and whatever follows it is ignored.
        if (line.compare(0, 3, "999") == 0) break;
        // Test records start with 3; comment lines, other parameters and continuation records are
        // passed over.
        if (line[0] != '3') continue;

        IPC_POINT_INFORMATION_EX r;
        r.recordText = asRead;
        r.recordDigit1 = line[0] - '0';
        r.recordKind = std::isdigit(static_cast<unsigned char>(line[1])) ? line[1] - '0' : 0;
        r.netName = TrimRight(line.substr(3, 17));
        // Records without a net name share this placeholder, so the name is never empty further
        // on.
        if (r.netName.empty()) r.netName = "UnknowNet";
        r.refDes = TrimRight(line.substr(20, 6));
        r.pin = TrimRight(line.substr(27, 4));

        // Searched from the right, with a lowest column, so that an M inside the net or component
        // name does not count. The hole and plating letters below are handled the same way.
        const std::size_t m = line.rfind('M');
        r.midPoint = m != std::string::npos && m >= 31;
        const std::size_t d = line.rfind('D');
        if (d != std::string::npos && d >= 32) {
            r.drilled = true;
            double diameter = 0.0;
            // At most four characters are read, in the current unit: D0350 in ten-thousandths of
            // an inch gives 350 * 0.00254 = 0.889 mm.
            if (ReadFieldNumber(line.substr(d + 1, 4), 0, diameter)) r.holeDiameter = diameter * unit;
        }
        const std::size_t p = line.rfind('P');
        r.plated = r.plated2 = p != std::string::npos && p >= 37;
        // The access code has fixed columns 39 to 41: "A" and two digits. A
        // search for the last "A" of the line would also find one in a net
        // or component name.
        if (line[38] == 'A' && !(line[39] == ' ' && line[40] == ' ')) {
            double access = 0.0;
            if (ReadFieldNumber(line.substr(39, 2), 0, access)) {
                r.hasAccess = true;
                r.accessSide = static_cast<std::int32_t>(access);
            }
        }

        // The search starts behind the name columns, so an X or Y in a net or component name is
        // not taken for a coordinate.
        const std::size_t x = FindLetter(line, 'X', 36);
        const std::size_t y = FindLetter(line, 'Y', 36);
        double vx = 0.0, vy = 0.0;
        // A record without both coordinates cannot be matched or drawn and is dropped. X012500 in
        // ten-thousandths of an inch becomes 31.75 mm.
        if (x == std::string::npos || y == std::string::npos || !ReadFieldNumber(line, x + 1, vx) ||
            !ReadFieldNumber(line, y + 1, vy))
            continue;
        r.point = AcGePoint2d(vx * unit, vy * unit);
        // A second X or Y after the coordinate carries the feature size. Width and height are
        // looked for separately, so a record may have one without the other.
        const std::size_t sx = FindLetter(line, 'X', x + 1);
        double v = 0.0;
        if (sx != std::string::npos && ReadFieldNumber(line, sx + 1, v)) {
            r.hasSizeX = true;
            r.sizeX = v * unit;
        }
        const std::size_t sy = FindLetter(line, 'Y', y + 1);
        if (sy != std::string::npos && ReadFieldNumber(line, sy + 1, v)) {
            r.hasSizeY = true;
            r.sizeY = v * unit;
        }
        const std::size_t rot = line.find('R', 36);
        if (rot != std::string::npos && ReadFieldNumber(line, rot + 1, v)) {
            r.hasRotation = true;
            r.rotation = v;
        }
        const std::size_t s = line.find('S', 36);
        int digit = 0;
        if (s != std::string::npos && ReadDigits(line, s + 1, 1, digit)) {
            r.hasSolderMask = true;
            r.solderMask = digit;
        }
        const std::size_t l1 = line.find('L', 36);
        // L01L04 gives start 1 and end 4. GetSearchingLayers turns the span into the layer name
        // "drl1-4"; when the second number is missing there is no span and that name is not tried.
        if (l1 != std::string::npos) {
            int start = -1, end = -1;
            const bool haveStart = ReadDigits(line, l1 + 1, 2, start);
            const std::size_t l2 = line.find('L', l1 + 1);
            if (haveStart) r.startLayer = start;
            if (l2 != std::string::npos && ReadDigits(line, l2 + 1, 2, end)) r.endLayer = end;
            r.hasLayerSpan = haveStart && r.endLayer != -1;
        }
        // A point a kilometre or more away is no point of any board, and
        // its grid cell would not fit a number.
        if (!(std::fabs(r.point.x) < kMaxCoordinate && std::fabs(r.point.y) < kMaxCoordinate)) {
            platform::log::Write(platform::log::Level::Warn,
                                 m_path + ", line " + std::to_string(lineNumber) + ": the point lies out of range; the record is skipped");
            continue;
        }
        m_records.push_back(std::move(r));
    }
    return 0;
}

bool IPCParseDevice::BoardChanged() const {
    // Besides outdated nets, a changed list of layer refs counts, because the records point to the
    // refs and shapes found when m_matchedLayers was taken.
    if (!m_pStep) return false;
    return m_pStep->NeedBoardNet(kNetGap) || m_pStep->GetAllLayerref() != m_matchedLayers;
}

bool IPCParseDevice::GetIPCDataBy(int index, IPC_POINT_INFORMATION_EX& out) {
    if (index < 0 || index >= static_cast<int>(m_records.size())) return false;
    if (BoardChanged()) {
        // After a board change the old pointers may lead to shapes that are gone. A device that
        // was matched is matched again; one that was not just gets its pointers cleared.
        if (m_bParsed) {
            m_bParsed = false;
            GetIPCDataLayerref();
        } else {
            for (IPC_POINT_INFORMATION_EX& r : m_records) r.drillLayer = nullptr, r.shape = nullptr;
        }
        // Matching again also reads the file again, which may now hold fewer records or fail to
        // open, so the index is checked a second time.
        if (index >= static_cast<int>(m_records.size())) return false;
    }
    out = m_records[static_cast<std::size_t>(index)];
    return true;
}

ZrLayerref* IPCParseDevice::GetIPCDataLayerref() {
    // The finished layer is reused until the board changes. A failed run leaves the flag off, so
    // the next call tries again.
    if (m_bParsed && !BoardChanged()) return m_pLayerref;
    m_bParsed = false;
    if (m_pStep) m_pStep->ExtractBoardNet(kNetGap);
    if (NetIPCParse() != 0) return nullptr;
    // Matching extracts the nets of any searched layer that the board nets
    // leave out (a negative signal layer), which marks the board nets dirty
    // without changing the matched shapes: bring them up to date again.
    if (m_pStep) m_pStep->ExtractBoardNet(kNetGap);
    m_bParsed = true;
    return m_pLayerref;
}

// ------------------------------------------------------------------ matching

void IPCParseDevice::DropMatches() {
    // Used when a run fails: no record may keep a match from the rejected attempt, and the current
    // layer makes way for none.
    for (IPC_POINT_INFORMATION_EX& r : m_records) r.drillLayer = nullptr, r.shape = nullptr;
    ReplaceLayer(nullptr);
}

void IPCParseDevice::ReplaceLayer(ZrLayerref* layer) {
    // The replaced layer lives for one more replacement, for callers still holding it. With A
    // current, bringing in B retires A; bringing in C releases A and retires B. Passing null
    // counts as a replacement too.
    if (m_pRetired) m_pRetired->Release();
    m_pRetired = m_pLayerref;
    m_pLayerref = layer;
    ++m_nLayerGeneration;
}

bool IPCParseDevice::MatchAccepted() const {
    const std::size_t n = m_records.size(), u = m_unmatched.size();
    // Fewer than ten misses pass at any size, even when nothing in a short netlist matched. Beyond
    // that more than 100 records are needed with under a tenth unmatched: of 200 records 19 misses
    // pass and 20 do not.
    return u < 10 || (n > 100 && static_cast<double>(u) / static_cast<double>(n) < 0.1);
}

int IPCParseDevice::NetIPCParse() {
    m_unmatched.clear();
    m_matchedLayers.clear();
    if (ParseIPCFile() != 0) {
        m_records.clear();
        DropMatches();
        return -1;
    }
    // Taken before matching, since BoardChanged later compares the step's layer refs with this
    // list.
    if (m_pStep) m_matchedLayers = m_pStep->GetAllLayerref();
    StatisticalData();
    GetMultiple();
    AnalyzeIPCData();
    if (!MatchAccepted()) {
        // The call also moves the points of the records by the offset it returns, so the second
        // matching below works on shifted points.
        const AcGeVector2d offset = GetOffSetVector();
        // Without an offset the netlist does not fit this board: report it,
        // rather than keep a layer of an earlier netlist or none as success.
        if (offset.length() <= 0.02) {
            DropMatches();
            return -1;
        }
        // AnalyzeIPCData appends to the list, so the misses of the first attempt would otherwise
        // count again.
        m_unmatched.clear();
        AnalyzeIPCData();
        if (!MatchAccepted()) {
            DropMatches();
            return -1;
        }
    }
    // The layer is swapped only after a match was accepted, when the records hold the shapes it is
    // cloned from.
    ReplaceLayer(CreateIPCLrf());
    return 0;
}

void IPCParseDevice::UpdateLayerVec() {
    m_topLayers.clear();
    m_bottomLayers.clear();
    m_drillLayers.clear();
    if (!m_pStep) return;
    ZrLayerref* top = nullptr;
    ZrLayerref* bottom = nullptr;
    const std::wstring topName = ZrLayer::GetLayerStandard(STD_TOP_LAYER);
    const std::wstring botName = ZrLayer::GetLayerStandard(STD_BOT_LAYER);
    for (ZrLayerref* r : m_pStep->GetAllLayerref()) {
        ZrLayer* layer = r->GetLayer();
        if (!layer) continue;
        const std::wstring name = layer->GetName();
        if (layer->GetLayerType() == LAYER_SIGNAL) {
            // When several layers carry a fitting name, the last one in the step's order is used.
            if (EqualsNoCase(name, topName) || EqualsNoCase(name, L"gtl")) top = r;
            if (EqualsNoCase(name, botName) || EqualsNoCase(name, L"gbl")) bottom = r;
        } else if (layer->GetLayerType() == LAYER_DRILL) {
            m_drillLayers.push_back(r);
        }
    }
    // With one outer layer found it serves both sides, so records of either side have something to
    // be searched on. With neither, both lists stay empty.
    if (!top) top = bottom;
    if (!bottom) bottom = top;
    if (top) m_topLayers.push_back(top);
    if (bottom) m_bottomLayers.push_back(bottom);
}

void IPCParseDevice::StatisticalData() {
    m_netPoints.clear();
    m_netBoxes.clear();
    m_netBox = BoundBox();
    m_padPoints.clear();
    m_padBoxes.clear();
    m_padBox = BoundBox();
    UpdateLayerVec();
    std::vector<std::int32_t> codes;
    for (const IPC_POINT_INFORMATION_EX& r : m_records) {
        // Records without an access code are grouped under -1. That group gets no pads below, so
        // it counts for the overall box but not for finding an offset.
        const std::int32_t code = r.hasAccess ? r.accessSide : -1;
        m_netPoints[code].push_back(r.point);
        m_netBoxes[code].Combine(r.point.x, r.point.y);
        m_netBox.Combine(r.point.x, r.point.y);
        if (r.hasAccess && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    for (std::int32_t code : codes) {
        // Code 0 means drill layers, 1 the top and other codes the bottom. GetSearchingLayers uses
        // the same mapping, so the statistics describe the layers that are really searched.
        const std::vector<ZrLayerref*>& layers = code == 0 ? m_drillLayers : code == 1 ? m_topLayers : m_bottomLayers;
        std::vector<AcGePoint2d>& points = m_padPoints[code];
        BoundBox& box = m_padBoxes[code];
        for (ZrLayerref* layer : layers)
            for (ZrEntity* e : layer->GetAllEntity()) {
                if (e->GetEntityType() != ENTITY_FLASH) continue;
                const AcGePoint2d c = e->GetCenterPoint();
                points.push_back(c);
                box.Combine(c.x, c.y);
                m_padBox.Combine(c.x, c.y);
            }
    }
}

// Corrects netlists whose coordinates are smaller than the board by a power of ten, judged by
// comparing box widths. Pads 101.6 mm wide against points 10.16 mm wide give 10, so the netlist is
// enlarged tenfold; rounded ratios up to 9 change nothing, and those above 90 give 100.
void IPCParseDevice::GetMultiple() {
    m_multiple = 1;
    // An empty box or a netlist without spread gives no ratio: the division
    // would be inf or NaN, and turning either into an integer is undefined.
    if (!m_padBox.IsValid() || !m_netBox.IsValid()) return;
    const double netWidth = m_netBox.Width();
    if (!(netWidth > 1e-9)) return;
    const double ratio = m_padBox.Width() / netWidth;
    // The cap keeps the rounded value within a long of 32 bits as well.
    if (!std::isfinite(ratio) || ratio > 1e9) return;
    const long b = std::lround(ratio);
    if (b <= 9) return;
    m_multiple = b <= 90 ? 10 : 100;
    const double k = m_multiple;
    // The grouped points and boxes are scaled along with the records, because GetOffSetVector
    // compares the groups with the pads and then moves the records by the result.
    for (auto& group : m_netPoints)
        for (AcGePoint2d& p : group.second) p = AcGePoint2d(p.x * k, p.y * k);
    for (auto& box : m_netBoxes) box.second = BoundBox(box.second.minx * k, box.second.maxx * k,
                                                       box.second.miny * k, box.second.maxy * k);
    m_netBox = BoundBox(m_netBox.minx * k, m_netBox.maxx * k, m_netBox.miny * k, m_netBox.maxy * k);
    for (IPC_POINT_INFORMATION_EX& r : m_records) {
        r.point = AcGePoint2d(r.point.x * k, r.point.y * k);
        r.holeDiameter *= k;
        r.sizeX *= k;
        r.sizeY *= k;
    }
}

std::vector<ZrLayerref*> IPCParseDevice::GetSearchingDrillLayers() const {
    return m_drillLayers;
}

std::vector<ZrLayerref*> IPCParseDevice::GetSearchingLayers(const IPC_POINT_INFORMATION_EX& r) const {
    std::vector<ZrLayerref*> out;
    if (!r.hasAccess) {
        // Without an access code the side is unknown, so drills are tried first, then top, then
        // bottom.
        out = GetSearchingDrillLayers();
        out.insert(out.end(), m_topLayers.begin(), m_topLayers.end());
        out.insert(out.end(), m_bottomLayers.begin(), m_bottomLayers.end());
        return out;
    }
    if (r.accessSide == 1) return m_topLayers;
    if (r.accessSide != 0) return m_bottomLayers;
    if (r.hasLayerSpan) {
        const std::wstring name = L"drl" + std::to_wstring(r.startLayer) + L"-" + std::to_wstring(r.endLayer);
        for (ZrLayerref* d : m_drillLayers)
            if (d->GetLayer() && name == d->GetLayer()->GetName()) out.push_back(d);
        // When no drill layer carries the name of the span, the search falls back to the full set
        // of drill layers.
        if (!out.empty()) return out;
    }
    return GetSearchingDrillLayers();
}

void IPCParseDevice::AnalyzeIPCData() {
    // Sets the match of each record afresh and adds the misses by index to m_unmatched, which the
    // caller has to empty beforehand.
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        IPC_POINT_INFORMATION_EX& r = m_records[i];
        r.drillLayer = nullptr;
        r.shape = nullptr;
        for (ZrLayerref* layer : GetSearchingLayers(r)) {
            if (!layer) continue;
            layer->NetExtract(kNetGap);
            PointFindIPCFlashVisitor visitor(r.point);
            BoundBox box(r.point.x - kSearchDistance, r.point.x + kSearchDistance, r.point.y - kSearchDistance,
                         r.point.y + kSearchDistance);
            layer->GeoSearchDiy(box, visitor);
            ZrGeoShape* best = visitor.GetBest();
            if (!best) continue;
            // Without an access code the layer itself is uncertain, so a trace or area under the
            // point is not enough; a pad has to be the best hit.
            if (!r.hasAccess && !visitor.BestIsPad()) continue;
            r.drillLayer = layer;
            r.shape = best;
            // With a known side the first layer that gives a hit is final.
            if (r.hasAccess) break;
            // Otherwise a pad centred on the point settles it, while an off-centre hit is
            // provisional: a drill pad centred 0.5 mm away is replaced when the top layer has a
            // pad at the point. If no later layer has a pad there, it stays.
            if (best->GetBoundBox().Center().distanceTo(r.point) <= kSearchDistance) break;
        }
        if (!r.shape) m_unmatched.push_back(i);
    }
}

AcGeVector2d IPCParseDevice::GetOffSetVector() {
    // Codes by the difference of their point counts, a later code replacing
    // an earlier one of the same difference.
    std::map<std::size_t, std::int32_t> byDifference;
    for (const auto& group : m_netPoints) {
        auto pads = m_padPoints.find(group.first);
        if (pads == m_padPoints.end()) continue;
        const std::size_t a = group.second.size(), b = pads->second.size();
        // The map sorts by difference, so the group whose counts agree best is tried first: 120
        // points against 118 pads (2) come before 50 against 90 (40).
        byDifference[a > b ? a - b : b - a] = group.first;
    }
    // Points are ordered along the longer side of the netlist. The small tolerance lets a square
    // one, with rounding noise, go by x.
    const bool byX = m_netBox.Width() - m_netBox.Height() > -1e-8;
    for (const auto& entry : byDifference) {
        std::vector<AcGePoint2d> pads = m_padPoints[entry.second];
        std::vector<AcGePoint2d> points = m_netPoints[entry.second];
        std::sort(pads.begin(), pads.end(), byX ? LessXY : LessYX);
        std::sort(points.begin(), points.end(), byX ? LessXY : LessYX);
        const AcGeVector2d v = GetOffSetVector(pads, points);
        // A shift this small would not explain the failed match, so the next group is tried.
        if (v.length() <= 0.02) continue;
        for (IPC_POINT_INFORMATION_EX& r : m_records) r.point = AcGePoint2d(r.point.x + v.x, r.point.y + v.y);
        return v;
    }
    return AcGeVector2d(0, 0);
}

// Tries to lay an early point on an early pad and counts how many later points then also land on
// pads. The first shift that convinces is returned, and a zero vector if none does. Both lists
// must be sorted by the same axis, because the pad index moves only forward.
AcGeVector2d IPCParseDevice::GetOffSetVector(const std::vector<AcGePoint2d>& pads,
                                             const std::vector<AcGePoint2d>& points) const {
    const std::size_t n = points.size();
    if (n == 0 || pads.empty()) return AcGeVector2d(0, 0);
    const PadGrid grid(pads);
    std::size_t anchors = std::min<std::size_t>(5, n);
    for (std::size_t i = 0; i < anchors && i < n; ++i) {
        // A point equal to its predecessor would repeat the same trial, so it is skipped and
        // another anchor is allowed in its place, as long as there are points left to compare.
        if (i > 0 && points[i].distanceTo(points[i - 1]) <= kAnchorTolerance) {
            if (anchors < n - 1) ++anchors;
            continue;
        }
        const AcGePoint2d& q = points[i];
        for (std::size_t j = 0; j < std::min<std::size_t>(5, pads.size()); ++j) {
            const AcGeVector2d v(pads[j].x - q.x, pads[j].y - q.y);
            std::size_t from = j + 1, matched = 0, misses = 0;
            for (std::size_t k = i + 1; k < n; ++k) {
                const std::size_t m = k - i - 1;
                const long found = grid.Find(AcGePoint2d(points[k].x + v.x, points[k].y + v.y), from);
                if (found >= 0) {
                    ++matched;
                    misses = 0;
                    // The search goes on from the pad just found, not from the one after it, so
                    // several records on one pad all count as hits.
                    from = static_cast<std::size_t>(found);
                } else if (++misses >= 21) {
                    break;
                }
                const double md = static_cast<double>(matched);
                // A shift is accepted at three points: after each further hundred comparisons with
                // at least 85 percent hits, once hits reach 70 percent of the points (7 of 10), or
                // when every later point has matched. The small term keeps rounding from failing
                // an exact limit.
                if ((m > 0 && m % 100 == 0 && md >= 0.85 * static_cast<double>(m) - 1e-8) ||
                    md >= 0.7 * static_cast<double>(n) - 1e-8 || matched + i + 1 >= n)
                    return v;
            }
        }
    }
    return AcGeVector2d(0, 0);
}

// ------------------------------------------------------------------ netlist layer

ZrLayerref* IPCParseDevice::CreateIPCLrf() const {
    // Draws a record by the best data it has: a clone of the matched shape, else its hole, else
    // its size as a rectangle, else a default circle. Each call builds a separate layer that the
    // caller takes over.
    ZrLayerref* layer = ZrLayerref::Create();
    std::vector<ZrSymbol*> circles, rects;  // made for this layer, one per size
    // Records of equal radius share one symbol, so thousands of equal holes need a single circle.
    auto circle = [&](double radius) -> ZrSymbol* {
        for (ZrSymbol* s : circles)
            if (std::fabs(static_cast<ZrSymbolCircle*>(s)->GetRadius() - radius) < 1e-8) return s;
        ZrSymbolCircle* s = ZrSymbolCircle::Create();
        s->SetRadius(radius);
        circles.push_back(s);
        return s;
    };
    auto rect = [&](double w, double h) -> ZrSymbol* {
        for (ZrSymbol* s : rects) {
            ZrSymbolRect* r = static_cast<ZrSymbolRect*>(s);
            if (std::fabs(r->GetWidth() - w) < 1e-8 && std::fabs(r->GetHeight() - h) < 1e-8) return s;
        }
        ZrSymbolRect* s = ZrSymbolRect::Create();
        s->SetWidth(w);
        s->SetHeight(h);
        rects.push_back(s);
        return s;
    };
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const IPC_POINT_INFORMATION_EX& r = m_records[i];
        ZrEntity* entity = nullptr;
        if (r.shape && r.shape->GetSourceEntity()) {
            entity = r.shape->GetSourceEntity()->Clone();
        } else if (r.drilled && r.holeDiameter > 1e-8) {
            ZrFlash* f = ZrFlash::Create();
            f->SetPosition(r.point);
            f->SetSymbol(circle(r.holeDiameter / 2));
            entity = f;
        } else if (r.hasSizeX || r.hasSizeY) {
            const double w = r.hasSizeX ? r.sizeX : 0.0, h = r.hasSizeY ? r.sizeY : 0.0;
            // A record that states sizes but none above zero gets no entity, so entities and
            // records need not correspond by position.
            if (w > 1e-8 || h > 1e-8) {
                ZrFlash* f = ZrFlash::Create();
                f->SetPosition(r.point);
                // A missing side takes the length of the other: 1.2 in x alone gives a square of
                // 1.2 by 1.2.
                f->SetSymbol(rect(w > 1e-8 ? w : h, h > 1e-8 ? h : w));
                if (r.hasRotation) f->SetAngle(r.rotation * ZrMath::kPi / 180.0);
                entity = f;
            }
        } else {
            ZrFlash* f = ZrFlash::Create();
            f->SetPosition(r.point);
            f->SetSymbol(circle(kDefaultRadius));
            entity = f;
        }
        if (!entity) continue;
        entity->SetPositive(true);
        // A matched entity keeps the polarity of its source; the drawn substitutes are positive.
        if (r.shape) entity->SetPositive(r.shape->GetSourceEntity()->IsPositive());
        layer->AppendEntity(entity);
        // A clone may bring attributes of its source; they are replaced by a table holding the
        // record's index. That number is what GetIPCDataBy takes, and it leads from a picked
        // entity back to its record.
        if (Attribute* old = entity->GetObjectAttribute()) old->Release();
        Attribute* table = Attribute::Create();
        table->SetValue("ptr_entity_ipc", _variant_t::FromUI4(static_cast<std::uint32_t>(i)));
        entity->SetObjectAttribute(table);
    }
    // Numbering starts at 1 and runs on across both kinds: three circles and two rectangles get 1
    // to 3 and 4 to 5.
    int index = 0;
    for (ZrSymbol* s : circles) {
        s->SetSymbolIndex(++index);
        layer->AppendSymbol(s);
    }
    for (ZrSymbol* s : rects) {
        s->SetSymbolIndex(++index);
        layer->AppendSymbol(s);
    }
    // The clones still draw with their source layers' symbols, which a
    // re-read of those layers releases: the netlist layer takes copies.
    layer->UpDateLayerSymbol();
    layer->Update();
    return layer;
}

int IPCParseDevice::ShowLayer() {
    // Without a match or a step nothing is shown, and an earlier visible layer stays. The return
    // value is 0 in that case too, so it does not tell whether a layer was added.
    if (!GetIPCDataLayerref() || !m_pStep) return 0;
    ZrJob* job = m_pStep->GetJob();
    // One visible netlist layer: an earlier one goes first; a layer of the
    // name that is no visible netlist (the user's) stays.
    const std::wstring name = ClaimDerivedLayerName(job, L"IPC Data", kIpcDataLayerMark, EarlierOutput::Replace);
    // With no job to go through, earlier netlist layers are found by their mark among the step's
    // own layer refs.
    if (!job)
        for (ZrLayerref* r : m_pStep->GetAllLayerref())
            if (r->GetLayer() && IsDerivedLayer(r->GetLayer(), kIpcDataLayerMark)) m_pStep->DeleteLayer(r);
    ZrLayer* layer = ZrLayer::Create();
    layer->SetColor(ZrColor::GetFreeColor());
    layer->SetName(name.c_str());
    MarkDerivedLayer(layer, kIpcDataLayerMark);
    // A second copy is built for display, because the device releases its own netlist layer when
    // it is replaced or the device goes.
    ZrLayerref* visible = CreateIPCLrf();
    visible->SetLayer(layer);
    // Records the netlist's path as the source of the visible layer; for given records this is the
    // origin passed to CreateFromRecords.
    FileFormat* format = FileFormat::Create();
    format->SetFilePath(ZrStringToWString(m_path));
    visible->SetFileFormat(format);
    if (job)
        job->AppendLayer(layer);
    else
        visible->SetOwnedLayer(layer);  // no job to own it
    m_pStep->AppendLayerref(visible);
    return 0;
}
