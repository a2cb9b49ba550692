/*
 * Turns the coordinate texts stored for each designator into points in millimetres. Lookups go
 * through ConvertDoor, which reads one pair of texts, settles the unit on the first conversion if
 * the file fixed none, scales, rotates and then adds the door's offset. The settled unit is shared
 * by later lookups, so the first door asked for can decide it. SetOffset writes into the doors
 * already stored, so it has to follow the loading of a file.
 */
#include <algorithm>
#include <cmath>

#include "auditcore/bomsmt/BomText.h"
#include "auditcore/bomsmt/SmtInquire.h"
#include "auditcore/bomsmt/SmtLineScan.h"
#include "geometry/AcGeMatrix2d.h"

namespace {

// Square millimetres of a board between 20 mm x 20 mm and 400 mm x 400 mm.
constexpr double kLeastBoardArea = 400.0;
constexpr double kLargestBoardArea = 160000.0;

bool PairTexts(const STUDOORINFO& door, int pair, const std::string*& x, const std::string*& y) {
    if (pair < 0 || pair > 2) return false;
    x = &door.coords[2 * pair];
    y = &door.coords[2 * pair + 1];
    return true;
}

}  // namespace

// Millimetres per unit for the codes 0 mil, 1 inch, 2 millimetre and 3 micron; any other code
// gives 0, which would scale every coordinate to 0.
double SmtInquire::GetUnitFactor(int unit) {
    switch (unit) {
    case 0:
        return 0.0254;
    case 1:
        return 25.4;
    case 2:
        return 1.0;
    case 3:
        return 0.001;
    default:
        return 0.0;
    }
}

bool SmtInquire::GetPairValues(const STUDOORINFO& door, int pair, double& x, double& y) {
    const std::string* tx = nullptr;
    const std::string* ty = nullptr;
    if (!PairTexts(door, pair, tx, ty)) return false;
    x = ReadLeadingNumber(*tx);
    y = ReadLeadingNumber(*ty);
    return true;
}

bool SmtInquire::ReadValue(const std::string& text, double& value, std::string& suffix) const {
    if (text.size() > kSmtLineLimit) return false;
    std::string number;
    if (!smt_line::MatchLeadingValue(text, number, suffix)) return false;
    value = ReadLeadingNumber(number);
    return true;
}

// Picks the unit that gives the box around all doors a plausible board area. A 4000 by 3000 box is
// 7741.92 mm2 in mils, so 0 is chosen; 100 by 80 is too small in mils, too large in inches and
// 8000 mm2 in millimetres, so 2 is. It needs three doors or more, and if no unit fits it returns
// m_unit unchanged.
int SmtInquire::GuessUnit(int pair) {
    if (m_doors.size() <= 2) return -1;
    bool first = true;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const auto& entry : m_doors) {
        double x = 0, y = 0;
        if (!GetPairValues(entry.second, pair, x, y)) return -1;
        if (first) {
            minX = maxX = x;
            minY = maxY = y;
            first = false;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const double area = (maxX - minX) * (maxY - minY);
    // The raw areas accepted for the four units do not overlap, so at most one fits and the order
    // does not affect the result.
    const int order[] = {0, 1, 2, 3};
    for (const int unit : order) {
        const double factor = GetUnitFactor(unit);
        const double mm2 = area * factor * factor;
        if (mm2 >= kLeastBoardArea && mm2 <= kLargestBoardArea) {
            m_unit = unit;
            break;
        }
    }
    return m_unit;
}

bool SmtInquire::ConvertDoor(const STUDOORINFO& door, int pair, AcGePoint2d& point) {
    const std::string* tx = nullptr;
    const std::string* ty = nullptr;
    if (!PairTexts(door, pair, tx, ty)) return false;
    double x = 0, y = 0;
    std::string suffix;
    if (!ReadValue(*tx, x, suffix)) return false;
    // Runs once per loaded file, and not at all if the reader fixed the unit. A suffix on this x
    // text wins over the guess: "12.5mm" sets unit 2 for later doors too.
    if (!m_unitFixed) {
        int unit = -1;
        if (suffix == "mm")
            unit = 2;
        else if (suffix == "mil")
            unit = 0;
        else
            unit = GuessUnit(pair);
        if (unit >= 0) m_unit = unit;
        m_unitFixed = true;
    }
    const double factor = GetUnitFactor(m_unit);
    std::string ySuffix;
    if (!ReadValue(*ty, y, ySuffix)) return false;
    AcGePoint2d result(x * factor, y * factor);
    // Rotating before the offset is added keeps the offset itself unrotated and in millimetres.
    Rotate(result);
    result.x += door.offsetX;
    result.y += door.offsetY;
    point = result;
    return true;
}

bool SmtInquire::GetInquirePoint(const std::string& designator, int pair, AcGePoint2d& point) {
    // The readers lower the text before names are stored, so the key has to be lowered as well.
    const auto found = m_doors.find(ToLowerStr(designator));
    if (found == m_doors.end()) return false;
    return ConvertDoor(found->second, pair, point);
}

bool SmtInquire::GetInquirePoint(const std::string& designator, int pair, STUACGEPOINTINFO& info) {
    const auto found = m_doors.find(ToLowerStr(designator));
    if (found == m_doors.end()) return false;
    AcGePoint2d point;
    if (!ConvertDoor(found->second, pair, point)) return false;
    const STUDOORINFO& door = found->second;
    info.mirror = door.mirror;
    info.rotation = door.rotation;
    info.layer = door.layer;
    info.designator = designator;
    info.package = door.package;
    info.point = point;
    return true;
}

bool SmtInquire::GetAllPoint(int pair, std::string layer, std::vector<STUACGEPOINTINFO>& points) {
    points.clear();
    for (const auto& entry : m_doors) {
        const STUDOORINFO& door = entry.second;
        if (!layer.empty() && layer != door.layer) continue;
        if (pair < 0 || pair > 2) return false;
        STUACGEPOINTINFO info;
        // Doors whose texts do not start with a number are left out, so a true result does not
        // mean that points holds every door.
        if (!ConvertDoor(door, pair, info.point)) continue;
        info.mirror = door.mirror;
        info.rotation = door.rotation;
        info.layer = door.layer;
        info.designator = entry.first;
        info.package = door.package;
        points.push_back(info);
    }
    return true;
}

void SmtInquire::SetOffset(double x, double y) {
    for (auto& entry : m_doors) {
        entry.second.offsetX = x;
        entry.second.offsetY = y;
    }
}

void SmtInquire::SetRotateParameter(const AcGePoint2d& centre, double angle) {
    // An angle this close to zero changes nothing, including a rotation set earlier.
    if (std::fabs(angle) < 1e-8) return;
    m_rotateOn = true;
    m_rotateCentre = centre;
    m_rotateAngle = angle;
}

void SmtInquire::Rotate(AcGePoint2d& point) const {
    if (!m_rotateOn) return;
    const AcGeMatrix2d matrix = AcGeMatrix2d::rotation(m_rotateAngle, m_rotateCentre);
    if (matrix.isEqualTo(AcGeMatrix2d::kIdentity)) return;
    point.transformBy(matrix);
}
