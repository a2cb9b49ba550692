#include "boardkit/camio/ApertureMacro.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/ParseAperture.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/AcGeVector2d.h"
#include "geometry/ZrMath.h"
#include "platform/Logger.h"

namespace {

// The parser tables of the grammar
//   result: expr
//   expr: expr "+" expr | expr "-" expr | expr "X" expr | expr "/" expr
//       | expr "=" expr | "(" expr ")" | "+" number | "-" number | number
// with "=" binding tightest on its left, then "X" and "/", then "+" and "-".
// Symbols: the token kinds 0 to 8, 10 for expr, 11 for result.
constexpr int kRuleLhs[10] = {11, 10, 10, 10, 10, 10, 10, 10, 10, 10};
constexpr int kRuleLen[10] = {1, 3, 3, 3, 3, 3, 3, 2, 2, 1};
constexpr int kShiftOffset[16] = {17, 17, 17, 17, 17, 17, 17, -1, 7, 12, 24, 24, 25, 26, 30, 30};
constexpr int kDefaultAction[16] = {40, 40, 40, 40, 40, 40, 40, 40, 40, 35, 32, 31, 40, 40, 34, 33};
constexpr int kReduceOffset[8] = {10, -5, 14, 16, 20, 21, 22, 0};
constexpr int kTableSize = 36;
constexpr int kLookahead[kTableSize] = {1, 2, 3,  4,  5,  10, 7,  0, 1,  2, 3, 4, 5,  1,  2,  3, 4, 5,
                                        1, 2, 10, 11, 12, 6,  10, 8, 10, 3, 4, 5, 10, 10, 10, 8, 8, 5};
constexpr int kAction[kTableSize] = {6,  5,  3, 4,  2,  7, 26, 30, 6,  5, 3, 4, 2,  6,  5,  3,  4,  2,
                                     13, 12, 8, 41, 32, 1, 9,  29, 14, 3, 4, 2, 15, 10, 11, 28, 27, 2};
constexpr int kActionError = 40;
constexpr int kActionAccept = 41;
// Shift-and-reduce actions push a marker state (action + 10); a marker on top
// reduces by rule (marker - 30) before the next token.
constexpr int kFirstMarkerState = 30;

int ActionFor(int state, int token) {
    if (state < 0 || state > 15) return kActionError;
    int i = kShiftOffset[state] + token;
    if (i >= 0 && i < kTableSize && kLookahead[i] == token) return kAction[i];
    return kDefaultAction[state];
}

void ResetParser(ApertureExprParser& parser) {
    parser.depth = 0;
}

// Pushes an entry; a full stack is emptied and the token dropped.
bool Push(ApertureExprParser& parser, int state, int token, double value) {
    if (parser.depth >= ApertureExprParser::kStackSize) {
        ResetParser(parser);
        return false;
    }
    parser.stack[parser.depth++] = {static_cast<std::uint8_t>(state), static_cast<std::uint8_t>(token), value};
    return true;
}

// Reduces while a marker state is on top.
void ReduceMarkers(ApertureExprParser& parser, ApertureExprResult& result) {
    while (parser.depth > 0 && parser.TopState() >= kFirstMarkerState) {
        if (!ApertureExprReduce(parser, parser.TopState() - kFirstMarkerState, result)) return;
    }
}

ZrGeoShape* LoopShape(ZrGeoLoop* loop, bool positive) {
    if (!loop) return nullptr;
    ZrGeoSurface* surface = ZrGeoSurface::Create();
    surface->AppendLoop(loop);
    ZrGeoShape* shape = ZrGeoShape::Create(surface);
    shape->SetPositive(positive);
    return shape;
}

void AppendShape(std::vector<ZrGeoShape*>& shapes, ZrGeoShape* shape) {
    if (shape) shapes.push_back(shape);
}

// Every coordinate of a primitive must be a finite number: a NaN or infinite
// value would poison the union.
bool AllFinite(const std::vector<double>& values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

constexpr double kDegree = 3.141592653589793 / 180.0;
constexpr double kMinLineWidth = 0.00254;
// Polygons and moires beyond these counts are no real apertures; they are
// skipped rather than built point by point.
constexpr int kMaxPolygonVertices = ParsePolygonAperture::kMaxVertices;
constexpr int kMaxMoireRings = ParseCustomAperture::kMaxMoireRings;
constexpr long kMaxMoirePoints = ParseCustomAperture::kMaxMoirePoints;
// Positive shapes are united this many at a time, then the results.
constexpr std::size_t kUnionGroup = 16;
// Chord tolerance (mm) of the united macro primitives; keeps the chords of a
// rounded corner within about 0.1 um of the arc. At the shared tolerance
// their chords fall up to 0.6 um inside the true arc, and every clearance,
// ring and edge distance to the pad would carry that error.
constexpr double kMacroChordTolerance = 0.000508;

// The union of positive shapes (the caller owns both lists). One sweep over
// many overlapping primitives costs far more than the square of their count:
// groups are united first and their merged outlines then, which gives the
// same area.
void UnitePositiveShapes(const std::vector<ZrGeoShape*>& shapes, std::vector<ZrGeoShape*>& united) {
    if (shapes.size() <= kUnionGroup) {
        Contourize(shapes, united, kMacroChordTolerance);
        return;
    }
    std::vector<ZrGeoShape*> partial;
    for (std::size_t i = 0; i < shapes.size(); i += kUnionGroup) {
        const std::size_t end = std::min(shapes.size(), i + kUnionGroup);
        const std::vector<ZrGeoShape*> group(shapes.begin() + static_cast<std::ptrdiff_t>(i),
                                             shapes.begin() + static_cast<std::ptrdiff_t>(end));
        Contourize(group, partial, kMacroChordTolerance);
    }
    // Groups that merged nothing (disjoint primitives) are united at once.
    if (partial.size() * 2 > shapes.size())
        Contourize(partial, united, kMacroChordTolerance);
    else
        UnitePositiveShapes(partial, united);
    for (ZrGeoShape* shape : partial) shape->Release();
}

// The drawing of the shapes in their order, a clear one erasing what came
// before it (the caller owns both lists). Each run of one polarity is applied
// to the drawing so far at once, a dark run united in groups: one clear
// primitive among thousands of dark ones would otherwise put them all in one
// sweep.
void UniteMacroShapes(const std::vector<ZrGeoShape*>& shapes, std::vector<ZrGeoShape*>& united) {
    std::vector<ZrGeoShape*> drawn;
    for (std::size_t i = 0; i < shapes.size();) {
        const bool positive = shapes[i]->IsPositive();
        std::size_t end = i;
        while (end < shapes.size() && shapes[end]->IsPositive() == positive) ++end;
        std::vector<ZrGeoShape*> step = drawn;
        step.insert(step.end(), shapes.begin() + static_cast<std::ptrdiff_t>(i),
                    shapes.begin() + static_cast<std::ptrdiff_t>(end));
        std::vector<ZrGeoShape*> next;
        if (positive)
            UnitePositiveShapes(step, next);
        else
            Contourize(step, next, kMacroChordTolerance);
        for (ZrGeoShape* shape : drawn) shape->Release();
        drawn.swap(next);
        i = end;
    }
    united.insert(united.end(), drawn.begin(), drawn.end());
}

}  // namespace

int TruncToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

bool ApertureExprReduce(ApertureExprParser& parser, int rule, ApertureExprResult& result) {
    if (rule < 0 || rule > 9 || parser.depth < kRuleLen[rule]) {
        ResetParser(parser);
        return false;
    }
    const int len = kRuleLen[rule];
    const ApertureExprParser::Entry* e = &parser.stack[parser.depth - len];
    double value = 0.0;
    switch (rule) {
        case 0:
            value = e[0].value;
            break;
        case 1:
            value = e[0].value + e[2].value;
            break;
        case 2:
            value = e[0].value - e[2].value;
            break;
        case 3:
            value = e[0].value * e[2].value;
            break;
        case 4:
            value = e[2].value == 0.0 ? 0.0 : e[0].value / e[2].value;
            break;
        case 5:
            value = e[2].value;
            break;
        case 6:
            value = e[1].value;
            break;
        case 7:
            value = e[1].value;
            break;
        case 8:
            value = -e[1].value;
            break;
        default:
            value = e[0].value;
            break;
    }
    parser.depth -= len;
    const int below = parser.TopState();
    if (below < 0 || below > 7) {
        ResetParser(parser);
        return false;
    }
    const int i = kReduceOffset[below] + kRuleLhs[rule];
    const int next = (i >= 0 && i < kTableSize) ? kAction[i] : kActionError;
    if (next == kActionAccept) {
        result.value = value;
        result.valid = true;
        ResetParser(parser);
        return true;
    }
    if (next >= kActionError) {
        ResetParser(parser);
        return false;
    }
    return Push(parser, next, kRuleLhs[rule], value);
}

void ApertureExprParse(ApertureExprParser& parser, int token, double value, ApertureExprResult& result) {
    for (;;) {
        ReduceMarkers(parser, result);
        const int action = ActionFor(parser.TopState(), token);
        if (action < 16) {
            if (Push(parser, action, token, value) && parser.errors > 0) --parser.errors;
            return;
        }
        if (action < kFirstMarkerState) {
            if (Push(parser, action + 10, token, value)) {
                if (parser.errors > 0) --parser.errors;
                ReduceMarkers(parser, result);
            }
            return;
        }
        if (action < kActionError) {
            if (!ApertureExprReduce(parser, action - kFirstMarkerState, result)) return;
            if (result.valid && token == EXPR_END) return;
            continue;
        }
        if (action == kActionAccept) return;
        // Syntax error: the token is dropped; at the end nothing is stored.
        parser.errors = 3;
        if (token == EXPR_END) ResetParser(parser);
        return;
    }
}

ZrGeoShape* MakeThermalPiece(const AcGePoint2d& c1, const AcGePoint2d& c2, const AcGePoint2d& c3, const AcGePoint2d& c4,
                             const AcGePoint2d& centre, const AcGeMatrix2d& transform) {
    auto at = [&](const AcGePoint2d& p) { return AcGePoint2d(centre.x + p.x, centre.y + p.y); };
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    loop->AppendVertex(at(c1));
    loop->AppendArcVertex(at(c2), centre, true);
    loop->AppendVertex(at(c3));
    if (!c3.isEqualTo(c4)) loop->AppendArcVertex(at(c4), centre, false);
    loop->TransFormBy(transform);
    return LoopShape(loop, true);
}

ParseCustomAperture::~ParseCustomAperture() = default;

double& ParseCustomAperture::Variable(int n) {
    if (m_parameters.size() < static_cast<size_t>(n)) m_parameters.resize(static_cast<size_t>(n), 0.0);
    return m_parameters[static_cast<size_t>(n - 1)];
}

void ParseCustomAperture::EvaluateField(const std::string& field, std::vector<double>& values) {
    ApertureExprParser parser;
    ApertureExprResult result;
    const char* p = field.c_str();
    auto skipBlanks = [](const char* q) {
        while (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n') ++q;
        return q;
    };
    // An assignment names its variable at the very start: "$n=...".
    int target = 0;
    {
        const char* q = skipBlanks(p);
        if (*q == '$') {
            ++q;
            int n = ReadSignedInt(q);
            q = skipBlanks(q);
            if (*q == '=' && n >= 1 && n <= kMaxVariable)
                target = n;
            else if (*q == '=')
                target = -1;  // an unusable variable: nothing is stored
        }
    }
    while (*p) {
        const char c = *p;
        if (c == '$') {
            ++p;
            int n = ReadSignedInt(p);
            double v = (n >= 1 && n <= kMaxVariable) ? Variable(n) : 0.0;
            ApertureExprParse(parser, EXPR_NUMBER, v, result);
            continue;
        }
        if ((c >= '0' && c <= '9') || c == '.') {
            double v = ReadSignedReal(p);
            ApertureExprParse(parser, EXPR_NUMBER, v, result);
            continue;
        }
        int token = -1;
        switch (c) {
            case '+':
                token = EXPR_PLUS;
                break;
            case '-':
                token = EXPR_MINUS;
                break;
            case '/':
                token = EXPR_DIVIDE;
                break;
            case 'X':
            case 'x':
                token = EXPR_TIMES;
                break;
            case '=':
                token = EXPR_ASSIGN;
                break;
            case '(':
                token = EXPR_OPEN;
                break;
            case ')':
                token = EXPR_CLOSE;
                break;
            default:
                break;
        }
        ++p;
        if (token < 0) continue;
        if ((token == EXPR_PLUS || token == EXPR_MINUS) && parser.ExpectsOperand() && *skipBlanks(p) == '(') {
            // A sign before a bracket applies to the whole bracket: "-(a)" is
            // read as "(-1)X(a)", "+(a)" as "(a)".
            if (token == EXPR_MINUS) {
                ApertureExprParse(parser, EXPR_OPEN, 0.0, result);
                ApertureExprParse(parser, EXPR_MINUS, 0.0, result);
                ApertureExprParse(parser, EXPR_NUMBER, 1.0, result);
                ApertureExprParse(parser, EXPR_CLOSE, 0.0, result);
                ApertureExprParse(parser, EXPR_TIMES, 0.0, result);
            }
            continue;
        }
        ApertureExprParse(parser, token, 0.0, result);
    }
    ApertureExprParse(parser, EXPR_END, 0.0, result);
    if (target > 0) {
        if (result.valid) Variable(target) = result.value;
        return;
    }
    if (target < 0) return;
    values.push_back(result.valid ? result.value : 0.0);
}

void ParseCustomAperture::ParseMacroLine(const std::string& line, std::vector<double>& values) {
    size_t first = line.find_first_not_of(" \t");
    // Comment primitives (code 0) carry free text that must not be evaluated.
    if (first == std::string::npos || line[first] == '0') return;
    size_t start = 0;
    for (;;) {
        size_t comma = line.find(',', start);
        EvaluateField(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start), values);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

void ParseCustomAperture::AddPrimitive(const std::vector<double>& values, std::vector<ZrGeoShape*>& shapes) {
    if (values.empty() || !AllFinite(values)) return;
    const double s = Scale();
    const size_t n = values.size();
    const int code = TruncToInt(values[0]);
    auto point = [&](size_t i) { return AcGePoint2d(values[i] * s, values[i + 1] * s); };
    auto rotation = [](double degrees) { return AcGeMatrix2d::rotation(degrees * kDegree); };
    auto exposed = [&]() { return TruncToInt(values[1]) != 0; };
    switch (code) {
        case 1: {  // circle; current writers add a rotation of the centre
            if (n != 5 && n != 6) return;
            double d = values[2] * s;
            if (d < kMinLineWidth) d = kMinLineWidth;
            AcGePoint2d c = point(3);
            if (n == 6) c.transformBy(rotation(values[5]));
            AppendShape(shapes, LoopShape(CircleToLoop(c, d / 2.0, true), exposed()));
            return;
        }
        case 2:
        case 20: {  // vector line
            if (n != 8) return;
            double w = values[2] * s;
            if (w < kMinLineWidth) w = kMinLineWidth;
            AcGePoint2d a = point(3), b = point(5);
            AcGeVector2d nrm = (b - a).perpVector();
            nrm.normalize();
            nrm *= w / 2.0;
            std::vector<AcGePoint2d> corners = {a + nrm, a - nrm, b - nrm, b + nrm};
            ZrGeoLoop* loop = PointListToLoop(corners);
            if (loop) loop->TransFormBy(rotation(values[7]));
            AppendShape(shapes, LoopShape(loop, exposed()));
            return;
        }
        case 4: {  // outline
            if (n < 4) return;
            const int count = TruncToInt(values[2]);
            // The list must hold the count's points and the rotation.
            if (count < 1 || static_cast<size_t>(count) > (n - 4) / 2) return;
            std::vector<AcGePoint2d> pts;
            pts.reserve(static_cast<size_t>(count) + 1);
            for (int i = 0; i < count; ++i) pts.push_back(point(3 + 2 * static_cast<size_t>(i)));
            if (n == 2 * static_cast<size_t>(count) + 6) {
                AcGePoint2d last = point(3 + 2 * static_cast<size_t>(count));
                if (!last.isEqualTo(pts.front())) pts.push_back(last);
            }
            ZrGeoLoop* loop = PointListToLoop(pts);
            if (loop) loop->TransFormBy(rotation(values[n - 1]));
            AppendShape(shapes, LoopShape(loop, exposed()));
            return;
        }
        case 5: {  // regular polygon, turned about the macro origin
            if (n != 7) return;
            const int count = TruncToInt(values[2]);
            if (count < 3 || count > kMaxPolygonVertices) return;
            const AcGePoint2d c = point(3);
            const double r = values[5] * s / 2.0;
            std::vector<AcGePoint2d> pts;
            for (int i = 0; i < count; ++i) {
                double a = 2.0 * M_PI * i / count;
                pts.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
            }
            ZrGeoLoop* loop = PointListToLoop(pts);
            if (loop) loop->TransFormBy(rotation(values[6]));
            AppendShape(shapes, LoopShape(loop, exposed()));
            return;
        }
        case 6: {  // moire, turned about the macro origin
            if (n != 10) return;
            const AcGePoint2d c = point(1);
            const double outer = values[3] * s / 2.0;
            const double thickness = values[4] * s;
            const double gap = values[5] * s;
            int rings = TruncToInt(values[6]);
            if (rings > kMaxMoireRings) rings = kMaxMoireRings;
            // Rings that do not shrink would repeat the first one.
            if (thickness + gap <= 0.0 && rings > 1) rings = 1;
            const AcGeMatrix2d turn = rotation(values[9]);
            long points = 0;
            for (int i = 0; i < rings && thickness > 0.0; ++i) {
                double ro = outer - i * (thickness + gap);
                double ri = ro - thickness;
                if (ri <= 0.0) break;  // every later ring is smaller still
                points += ZrMath::GetArcBreakCount(ro, 2.0 * M_PI, kMacroChordTolerance) +
                          ZrMath::GetArcBreakCount(ri, 2.0 * M_PI, kMacroChordTolerance);
                if (points > kMaxMoirePoints) break;
                ZrGeoSurface* surface = ZrGeoSurface::Create();
                surface->AppendLoop(CircleToLoop(c, ro, true));
                surface->AppendLoop(CircleToLoop(c, ri, false));
                surface->TransFormBy(turn);
                shapes.push_back(ZrGeoShape::Create(surface));
            }
            double barThickness = values[7] * s;
            if (barThickness < 2.54e-4) barThickness = 2.54e-4;
            const double length = values[8] * s;
            for (int k = 0; k < 2; ++k) {
                ZrGeoLoop* bar = k == 0 ? RectangleToLoop(c, length, barThickness, true)
                                        : RectangleToLoop(c, barThickness, length, true);
                bar->TransFormBy(turn);
                AppendShape(shapes, LoopShape(bar, true));
            }
            return;
        }
        case 7: {  // thermal, turned about the macro origin
            if (n != 7) return;
            const AcGePoint2d c = point(1);
            const double R = values[3] * s / 2.0;
            const double r = values[4] * s / 2.0;
            const double g = values[5] * s / 2.0;
            if (R <= 0.0 || r >= R) return;
            const AcGeMatrix2d turn = rotation(values[6]);
            if (g <= 0.0) {  // no gap: a solid annulus
                ZrGeoSurface* surface = ZrGeoSurface::Create();
                surface->AppendLoop(CircleToLoop(c, R, true));
                if (r > 0.0) surface->AppendLoop(CircleToLoop(c, r, false));
                surface->TransFormBy(turn);
                shapes.push_back(ZrGeoShape::Create(surface));
                return;
            }
            const double oo = R * R - g * g;
            const double o = oo > 0.0 ? std::sqrt(oo) : 0.0;
            if (o <= g) return;  // the gap bars cover the whole pad
            // A gap wider than the inner diameter: the pieces end at the
            // corner where the bars meet.
            const double hh = r * r - g * g;
            const double h = hh > 0.0 ? std::sqrt(hh) : 0.0;
            const bool inner = h > g;
            AcGePoint2d p1(-g, o), p2(-o, g), p3 = inner ? AcGePoint2d(-h, g) : AcGePoint2d(-g, g),
                                              p4 = inner ? AcGePoint2d(-g, h) : AcGePoint2d(-g, g);
            for (int q = 0; q < 4; ++q) {
                AcGeMatrix2d quarter = AcGeMatrix2d::rotation(q * M_PI / 2.0);
                AcGePoint2d a = p1, b = p2, cc = p3, d = p4;
                a.transformBy(quarter);
                b.transformBy(quarter);
                cc.transformBy(quarter);
                d.transformBy(quarter);
                AppendShape(shapes, MakeThermalPiece(a, b, cc, d, c, turn));
            }
            return;
        }
        case 21:
        case 22: {  // centre line and lower-left line, turned about the macro origin
            if (n != 7) return;
            const double w = std::fabs(values[2] * s);
            const double h = std::fabs(values[3] * s);
            AcGePoint2d c = point(4);
            if (code == 22) c = AcGePoint2d(c.x + w / 2.0, c.y + h / 2.0);
            ZrGeoLoop* loop = RectangleToLoop(c, w, h, true);
            loop->TransFormBy(rotation(values[6]));
            AppendShape(shapes, LoopShape(loop, exposed()));
            return;
        }
        default:
            return;
    }
}


ZrSymbol* ParseCustomAperture::CreateSymbol() {
    std::vector<ZrGeoShape*> shapes;
    std::vector<double> values;
    for (const std::string& line : m_macroBody) {
        values.clear();
        ParseMacroLine(line, values);
        if (!values.empty()) AddPrimitive(values, shapes);
        if (shapes.size() > kMaxShapes) break;
    }
    std::vector<ZrGeoShape*> united;
    if (shapes.size() > kMaxShapes) {
        // No real aperture has so many primitives; the symbol draws nothing
        // rather than stall the reader.
        platform::log::Write(platform::log::Level::Warn,
                             "aperture macro " + ZrWStringToUTF8(m_templateName.c_str()) + ": more than " +
                                 std::to_string(kMaxShapes) + " primitives; the aperture draws nothing");
    } else if (!shapes.empty()) {
        UniteMacroShapes(shapes, united);
    }
    for (ZrGeoShape* shape : shapes) shape->Release();

    ZrSymbolDiy* symbol = ZrSymbolDiy::Create();
    symbol->SetSymbolIndex(m_nApertureNumber);
    symbol->SetName((L"rs274x.diy." + m_templateName).c_str());
    for (ZrGeoShape* shape : united) {
        ZrGeo* geo = shape->GetGeoRef();
        if (geo && geo->GetGeoType() == GEO_SURFACE) {
            shape->SetGeoRef(nullptr);
            symbol->AppendSurface(static_cast<ZrGeoSurface*>(geo));
        }
        shape->Release();
    }
    symbol->GetMacroBody() = m_macroBody;
    symbol->GetParameterList() = m_parameters;
    symbol->SetParameterUnit(m_unit);
    return symbol;
}
