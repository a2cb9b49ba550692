/*
 * Keeps how a file writes its numbers (unit, digit counts, omitted zeros, offset) together with
 * its path and raw content, and turns digit runs without a decimal point into lengths and back.
 * The reading functions advance the caller's cursor past what they consumed, so calls have to
 * follow the order of the text. ReadCoordValue tries the stack-buffer route first and falls back
 * to PlaceDecimalPoint, and both must keep giving the same number. CreateArcEntity corrects an
 * arc's centre through FitArcCentre and decides which kind of entity represents it.
 */
#include "boardkit/camio/FileFormat.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStringUtil.h"
#include "geometry/AcGeVector2d.h"

FileFormat* FileFormat::Create() {
    return new FileFormat();
}

// The new object takes over the buffer and frees it with delete[], so it must come from new[] and
// the caller must not free it. The one digit format and unit given here serve both axes and the
// tools.
FileFormat* FileFormat::Create(FileType type, const wchar_t* path, char* buffer, int bufferLen, int integerDigits,
                               int decimalDigits, ZRUnitType unit, bool absolute, ZeroOmitted zeros, double offsetX,
                               double offsetY) {
    FileFormat* f = new FileFormat();
    f->m_fileType = type;
    f->m_path = path ? path : L"";
    f->m_buffer = buffer;
    f->m_bufferLen = bufferLen;
    f->m_intDigitsX = f->m_intDigitsY = integerDigits;
    f->m_decDigitsX = f->m_decDigitsY = decimalDigits;
    f->m_unit = f->m_toolUnit = unit;
    f->m_absolute = absolute;
    f->m_decimal = false;
    f->m_zeros = zeros;
    f->m_offsetX = offsetX;
    f->m_offsetY = offsetY;
    return f;
}

FileFormat::~FileFormat() {
    delete[] m_buffer;
}

void FileFormat::Release() {
    delete this;
}

// The copy gets its own buffer, because both objects free theirs on destruction; sharing the
// pointer would free it twice.
FileFormat* FileFormat::Clone() const {
    FileFormat* f = new FileFormat();
    f->m_fileType = m_fileType;
    f->m_path = m_path;
    if (m_buffer && m_bufferLen > 0) {
        f->m_buffer = new char[static_cast<size_t>(m_bufferLen)];
        std::memcpy(f->m_buffer, m_buffer, static_cast<size_t>(m_bufferLen));
        f->m_bufferLen = m_bufferLen;
    }
    f->m_unit = m_unit;
    f->m_toolUnit = m_toolUnit;
    f->m_absolute = m_absolute;
    f->m_decimal = m_decimal;
    f->m_zeros = m_zeros;
    f->m_intDigitsX = m_intDigitsX;
    f->m_intDigitsY = m_intDigitsY;
    f->m_decDigitsX = m_decDigitsX;
    f->m_decDigitsY = m_decDigitsY;
    f->m_offsetX = m_offsetX;
    f->m_offsetY = m_offsetY;
    return f;
}

void FileFormat::SetBuffer(char* buffer) {
    // Setting the buffer already held must not free it. The stored length is not touched here, and
    // Clone copies that many bytes.
    if (m_buffer != buffer) delete[] m_buffer;
    m_buffer = buffer;
}

// File type, path and buffer stay as they are; only the settings that say how numbers are read are
// taken over.
void FileFormat::TakeNumberFormat(const FileFormat* from) {
    SetUnitType(from->GetUnitType());
    SetToolUnit(from->GetToolUnit());
    SetAbsCoord(from->GetAbsCoord());
    SetDecimal(from->IsDecimal());
    SetLZero(from->GetLZero());
    int integer = 0, decimal = 0;
    from->GetDigtalFormatX(integer, decimal);
    SetDigtalFormatX(integer, decimal);
    from->GetDigtalFormatY(integer, decimal);
    SetDigtalFormatY(integer, decimal);
    double x = 0, y = 0;
    from->GetOffset(x, y);
    SetOffset(x, y);
}

bool FileFormat::IsSameFormat(const FileFormat* other) const {
    if (!other) return false;
    // Offsets are compared with a tolerance because they are computed doubles; the other settings
    // must match exactly.
    return m_absolute == other->m_absolute && m_zeros == other->m_zeros && m_unit == other->m_unit &&
           m_toolUnit == other->m_toolUnit && m_decimal == other->m_decimal && m_intDigitsX == other->m_intDigitsX &&
           m_decDigitsX == other->m_decDigitsX && std::fabs(m_offsetX - other->m_offsetX) < 0.00254 &&
           std::fabs(m_offsetY - other->m_offsetY) < 0.00254;
}

std::wstring FileFormat::GetFileName() const {
    // Path lists may come from Windows, so both separators cut.
    size_t cut = m_path.find_last_of(L"\\/");
    // A bare name without a separator also gives "default", while a path ending in a separator
    // gives an empty name.
    if (cut == std::wstring::npos) return L"default";
    return m_path.substr(cut + 1);
}

namespace {

// Reads a plain decimal number ("123", "-1.5") independently of the locale;
// text that does not fit a double reads as 0.
double ParseDecimalRange(const char* begin, const char* end) {
    double value = 0.0;
    // std::from_chars accepts a minus sign but no plus sign, so a plus has to be skipped first.
    if (begin != end && *begin == '+') ++begin;
    auto res = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (res.ec != std::errc() || !std::isfinite(value)) return 0.0;
    return value;
}

double ParseDecimal(const std::string& text) {
    return ParseDecimalRange(text.data(), text.data() + text.size());
}

// The number PlaceDecimalPoint gives for the sign and digit run, built in a
// buffer on the stack: coordinates are read by the hundred thousand, and the
// text is the same as the one PlaceDecimalPoint parses. False, with nothing
// read, when the run or the format is too long for the buffer.
bool PlaceDecimalPointFast(bool negative, const char* digits, std::size_t n, bool leadingZerosOmitted,
                           int integerDigits, int decimalDigits, double& value) {
    const std::size_t intCount = integerDigits > 0 ? static_cast<std::size_t>(integerDigits) : 0;
    const std::size_t decCount = decimalDigits > 0 ? static_cast<std::size_t>(decimalDigits) : 0;
    const std::size_t width = intCount + decCount;
    // m is the run's length after padding, and intLen is where the point goes. For format 2.4 and
    // the run 12345, m is 6 and intLen is 2: with leading zeros omitted this is 012345, or 1.2345;
    // with trailing zeros omitted it is 123450, or 12.345.
    const std::size_t m = n < width ? width : n;
    const std::size_t intLen = leadingZerosOmitted ? m - decCount : intCount;
    if (m <= 15) {
        // At most 15 digits make an integer below 2^53, exact as a double,
        // and so is every power of ten up to 1e15: one correctly rounded
        // division gives the same double as parsing the decimal text. The
        // zeros the format left out add nothing in front and a power of ten
        // behind.
        static const std::int64_t kWhole[] = {1,          10,          100,          1000,          10000,
                                              100000,     1000000,     10000000,     100000000,     1000000000,
                                              10000000000, 100000000000, 1000000000000, 10000000000000,
                                              100000000000000, 1000000000000000};
        static const double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        std::int64_t mantissa = 0;
        for (std::size_t i = 0; i < n; ++i) mantissa = 10 * mantissa + (digits[i] - '0');
        // Only omitted trailing zeros change the integer. The index stays within the table because
        // width is at most m, which is at most 15 here.
        if (n < width && !leadingZerosOmitted) mantissa *= kWhole[width - n];
        const double magnitude = static_cast<double>(mantissa) / kPowers[m - intLen];
        value = negative ? -magnitude : magnitude;
        return true;
    }
    char run[96];
    // Leaves room beyond the 96 digits for a sign, the point and a filler zero.
    char text[104];
    if (m > sizeof(run)) return false;
    if (n < width && leadingZerosOmitted) {
        std::memset(run, '0', width - n);
        std::memcpy(run + (width - n), digits, n);
    } else {
        std::memcpy(run, digits, n);
        if (n < width) std::memset(run + n, '0', width - n);
    }
    char* out = text;
    if (negative) *out++ = '-';
    if (intLen == 0) {
        *out++ = '0';
    } else {
        std::memcpy(out, run, intLen);
        out += intLen;
    }
    *out++ = '.';
    if (intLen == m) {
        *out++ = '0';
    } else {
        std::memcpy(out, run + intLen, m - intLen);
        out += m - intLen;
    }
    value = ParseDecimalRange(text, out);
    return true;
}

// Appends the sign and digit run at the cursor to text and advances it.
void TakeSign(const char*& cursor, std::string& text) {
    if (*cursor == '+' || *cursor == '-') {
        // A plus sign is consumed but not stored, since the parser would refuse it.
        if (*cursor == '-') text += '-';
        ++cursor;
    }
}

void TakeDigits(const char*& cursor, std::string& text) {
    while (IsAsciiDigit(*cursor)) text += *cursor++;
}

}  // namespace

int ReadSignedInt(const char*& cursor) {
    bool negative = false;
    if (*cursor == '+' || *cursor == '-') {
        negative = *cursor == '-';
        ++cursor;
    }
    long long value = 0;
    while (IsAsciiDigit(*cursor)) {
        // Growth stops once the value has passed INT_MAX, so the 64-bit integer cannot overflow.
        // The remaining digits are still consumed, which leaves the cursor behind the whole
        // number, and the result is clamped below.
        if (value <= INT_MAX) value = value * 10 + (*cursor - '0');
        ++cursor;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Reads a number with an explicit point and no exponent: 1.5E3 gives 1.5 and leaves the cursor at
// the E. No unit conversion takes place.
double ReadSignedReal(const char*& cursor) {
    std::string text;
    TakeSign(cursor, text);
    std::string digits;
    TakeDigits(cursor, digits);
    if (*cursor == '.') {
        ++cursor;
        digits += '.';
        TakeDigits(cursor, digits);
    }
    // A lone sign or point counts as 0, though the cursor has already moved past it.
    if (digits.empty() || digits == ".") return 0.0;
    if (digits[0] == '.') digits.insert(digits.begin(), '0');
    return ParseDecimal(text + digits);
}

double ReadCoordValue(const char*& cursor, ZRUnitType unit, bool leadingZerosOmitted, int integerDigits,
                      int decimalDigits) {
    // Without a sign or digit the cursor stays put, so a caller looping over the text has to
    // advance it itself.
    if (*cursor != '+' && *cursor != '-' && !IsAsciiDigit(*cursor)) return 0.0;
    const char* start = cursor;
    const bool negative = *cursor == '-';
    if (*cursor == '+' || *cursor == '-') ++cursor;
    const char* digits = cursor;
    while (IsAsciiDigit(*cursor)) ++cursor;
    double value = 0.0;
    if (!PlaceDecimalPointFast(negative, digits, static_cast<std::size_t>(cursor - digits), leadingZerosOmitted,
                               integerDigits, decimalDigits, value)) {
        const char* again = start;
        std::string text;
        TakeSign(again, text);
        TakeDigits(again, text);
        value = PlaceDecimalPoint(text, leadingZerosOmitted, integerDigits, decimalDigits);
    }
    // Results are in millimetres: -12345 in inch format 2.4 with leading zeros omitted is -1.2345
    // inch, returned as -31.3563.
    return unit == ZR_UNIT_INCH ? value * 25.4 : value;
}

double PlaceDecimalPoint(const std::string& digits, bool leadingZerosOmitted, int integerDigits, int decimalDigits) {
    const char* cursor = digits.c_str();
    std::string sign;
    TakeSign(cursor, sign);
    std::string run;
    TakeDigits(cursor, run);
    const size_t intCount = integerDigits > 0 ? static_cast<size_t>(integerDigits) : 0;
    const size_t decCount = decimalDigits > 0 ? static_cast<size_t>(decimalDigits) : 0;
    const size_t width = intCount + decCount;
    if (run.size() < width) {
        if (leadingZerosOmitted)
            run.insert(0, width - run.size(), '0');
        else
            run.append(width - run.size(), '0');
    }
    // Runs longer than the format keep every digit: the fixed part stays on
    // the side the zeros are anchored to.
    size_t intLen = leadingZerosOmitted ? run.size() - decCount : intCount;
    // In format 2.4 the overlong run 1234567 splits as 123.4567 when leading zeros are omitted,
    // and as 12.34567 when trailing zeros are.
    std::string intPart = run.substr(0, intLen);
    std::string decPart = run.substr(intLen);
    if (intPart.empty()) intPart = "0";
    if (decPart.empty()) decPart = "0";
    return ParseDecimal(sign + intPart + "." + decPart);
}

// Appends to out instead of replacing it, so a caller can put an axis letter in front. The value
// must already be in the file's unit, as nothing is converted here.
void FormatCoordValue(std::string& out, bool keepLeadingZeros, int integerDigits, int decimalDigits, double value) {
    if (!std::isfinite(value)) value = 0.0;
    if (decimalDigits < 0) decimalDigits = 0;
    if (decimalDigits > 15) decimalDigits = 15;
    std::string text;
    if (value < 0) {
        text += '-';
        value = -value;
    }
    double whole = std::trunc(value);
    double scale = PowerOfTen(decimalDigits);
    double fraction = std::trunc((value - whole) * scale + 0.5);
    // Rounding can carry into the whole part: 1.99996 with four decimals gives a fraction of
    // 10000, which becomes 0 with the whole part raised to 2.
    if (fraction >= scale) {
        fraction = 0.0;
        whole += 1.0;
    }
    // The largest double has 309 digits before the point, so the buffer holds any finite value.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", whole);
    std::string wholeText = buf;
    std::snprintf(buf, sizeof buf, "%.0f", fraction);
    std::string fracText = buf;
    // The zeros right after the point are significant: 0.0012 with four decimals yields 12 and has
    // to become 0012.
    if (fracText.size() < static_cast<size_t>(decimalDigits))
        fracText.insert(0, static_cast<size_t>(decimalDigits) - fracText.size(), '0');
    if (decimalDigits == 0) fracText.clear();
    // A reader counts from the side whose zeros are kept, so only the other side may be shortened.
    // In format 2.4, 1.5 becomes 015 with leading zeros kept and 15000 otherwise.
    if (keepLeadingZeros) {
        if (integerDigits > 0 && wholeText.size() < static_cast<size_t>(integerDigits))
            wholeText.insert(0, static_cast<size_t>(integerDigits) - wholeText.size(), '0');
        while (!fracText.empty() && fracText.back() == '0') fracText.pop_back();
        text += wholeText + fracText;
    } else {
        if (whole != 0.0) text += wholeText;
        text += fracText;
    }
    out += text;
}

// Moves the centre onto the perpendicular bisector of the chord, so that both ends lie at the same
// distance from it even when rounded coordinates disagree. Start and end must differ, because the
// chord gives the direction; CreateArcEntity sorts out coinciding points before calling.
AcGePoint2d FitArcCentre(bool multiQuadrant, bool counterClockwise, const AcGePoint2d& start, const AcGePoint2d& end,
                         const AcGePoint2d& centre) {
    double r1 = start.distanceTo(centre);
    double r2 = end.distanceTo(centre);
    // Radii that differ by up to a quarter of the first are averaged: 1.0 and 1.2 give 1.1. Beyond
    // that the start radius wins, so 1.0 and 1.5 give 1.0.
    double radius = std::fabs(r1 - r2) <= 0.25 * r1 ? (r1 + r2) / 2.0 : r1;
    AcGeVector2d chordVec = end - start;
    AcGeVector2d n = chordVec.perpVector();
    n.normalize();
    // With multiQuadrant the given centre picks the side of the chord, since the arc may exceed
    // half a circle. Otherwise the direction of travel alone picks it, and the given centre
    // contributes only the radius.
    if (multiQuadrant) {
        if (n.dotProduct(centre - start) < 0) n = -n;
    } else if (!counterClockwise) {
        n = -n;
    }
    double chord = chordVec.length();
    double hh = radius * radius - chord * chord / 4.0;
    // The height follows from Pythagoras: radius 5 and chord 6 put the centre 4 from the chord's
    // middle. A radius shorter than half the chord puts it on the middle itself.
    double h = hh > 0 ? std::sqrt(hh) : 0.0;
    AcGePoint2d mid((start.x + end.x) / 2.0, (start.y + end.y) / 2.0);
    return AcGePoint2d(mid.x + h * n.x, mid.y + h * n.y);
}

// The result may be an arc, a segment or a flash, so callers must not assume a ZrArc. Only the
// geometry is set here.
ZrEntity* CreateArcEntity(const AcGePoint2d& start, const AcGePoint2d& end, const AcGePoint2d& centre,
                          bool counterClockwise, bool multiQuadrant) {
    double chord = start.distanceTo(end);
    if (chord <= 2.5401e-4) {
        // Coinciding ends mean a full circle only with multiQuadrant and a centre clearly away
        // from the start; other arcs this short shrink to a flash at the start.
        if (multiQuadrant && chord < 2.54e-6 && start.distanceTo(centre) >= 2.5401e-4) {
            ZrArc* arc = ZrArc::Create();
            arc->SetStartPoint(start);
            arc->SetEndPoint(end);
            arc->SetCenterPoint(centre);
            arc->SetCCW(counterClockwise);
            arc->SetCircle(true);
            return arc;
        }
        ZrFlash* pad = ZrFlash::Create();
        pad->SetPosition(start);
        return pad;
    }
    AcGePoint2d c = FitArcCentre(multiQuadrant, counterClockwise, start, end, centre);
    // A centre this close to an end leaves practically no radius, so a straight segment takes the
    // arc's place.
    bool straight = c.distanceTo(start) < 0.00254 || c.distanceTo(end) < 0.00254;
    // Close ends alone do not make an arc negligible, as it may run nearly all the way round. Only
    // a sweep below half a circle is flattened to a segment.
    if (!straight && chord < 0.0508) {
        double a = std::atan2(start.y - c.y, start.x - c.x);
        double b = std::atan2(end.y - c.y, end.x - c.x);
        double p = counterClockwise ? a : b;
        double q = counterClockwise ? b : a;
        // Ends are swapped for clockwise arcs, so the sweep is measured counterclockwise from p to
        // q. Going from 170 to -170 degrees, q becomes 190 and the sweep 20.
        if (p > q) q += 2.0 * M_PI;
        straight = q - p < M_PI;
    }
    if (straight) {
        ZrSeg* seg = ZrSeg::Create();
        seg->SetStartPoint(start);
        seg->SetEndPoint(end);
        return seg;
    }
    ZrArc* arc = ZrArc::Create();
    arc->SetStartPoint(start);
    arc->SetEndPoint(end);
    arc->SetCenterPoint(c);
    arc->SetCCW(counterClockwise);
    arc->SetCircle(false);
    return arc;
}
