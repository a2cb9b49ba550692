/*
 * Turns the text of one aperture definition into a symbol in millimetres. ParseApertureDefinition
 * splits the text into D code, template name and numbers, picks a parser for the template, fills
 * it through Init, asks it for the symbol and then stamps the symbol with the definition's own
 * data. The parsers give a plain shape when there is no hole and otherwise build a custom surface
 * of loops. ADCmdFunction is the reader's entry point: it tries a stored macro symbol first,
 * parses only on a miss, and hands the result to the layer.
 */
#include "boardkit/camio/ParseAperture.h"

#include <charconv>
#include <cmath>

#include "boardkit/camio/ApertureMacro.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/RS274XParse.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// "<prefix> a x b x ..." with the numbers as the file wrote them.
std::wstring DiyName(const wchar_t* prefix, const std::vector<double>& params) {
    // Callers pass the unscaled parameters, so the name keeps the file's unit while the geometry
    // is in millimetres.
    std::wstring name = prefix;
    for (size_t i = 0; i < params.size(); ++i) {
        name += i == 0 ? L" " : L"x";
        name += FormatGeneral(params[i]);
    }
    return name;
}

// A custom symbol holding one surface of the outline and an optional hole.
ZrSymbol* DiySymbol(ZrGeoLoop* outline, ZrGeoLoop* hole, const std::wstring& name) {
    ZrGeoSurface* surface = ZrGeoSurface::Create();
    surface->AppendLoop(outline);
    if (hole) surface->AppendLoop(hole);
    ZrSymbolDiy* symbol = ZrSymbolDiy::Create();
    symbol->AppendSurface(surface);
    symbol->SetName(name.c_str());
    return symbol;
}

ZrSymbol* Named(ZrSymbol* symbol, const wchar_t* name) {
    symbol->SetName(name);
    return symbol;
}

// A plain round symbol: circles without a hole and obrounds of equal sides.
ZrSymbol* RoundSymbol(double radius, const wchar_t* name) {
    ZrSymbolCircle* circle = ZrSymbolCircle::Create();
    circle->SetRadius(radius);
    return Named(circle, name);
}

// The C library's decimal conversion, independent of the locale; text that
// is no number gives 0.
double ToDouble(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars takes a minus sign but no plus sign.
    if (begin != end && *begin == '+') ++begin;
    double value = 0.0;
    auto res = std::from_chars(begin, end, value, std::chars_format::general);
    // Parsing stops at the first character that does not fit, so "0.5abc" gives 0.5. The general
    // format also accepts "inf" and "nan", hence the finite test.
    if (res.ec != std::errc() || !std::isfinite(value)) return 0.0;
    return value;
}

}  // namespace

ParseAperture::~ParseAperture() = default;

void ParseAperture::Release() {
    // The parser must come from new and must not be touched after this call.
    delete this;
}

// Must run before CreateSymbol: with the default empty list the four standard templates return
// null.
void ParseAperture::Init(int apertureNumber, ZRUnitType unit, const std::wstring& templateName,
                         const std::vector<double>& parameters) {
    m_nApertureNumber = apertureNumber;
    m_unit = unit;
    m_templateName = templateName;
    m_parameters = parameters;
}

ZrSymbol* ParseCircleAperture::CreateSymbol() {
    const std::vector<double>& p = m_parameters;
    const double s = Scale();
    if (p.empty() || p.size() > 3) return nullptr;
    // A diameter of 0.05 inch becomes 0.05 * 25.4 / 2 = 0.635 mm.
    const double r = p[0] * s / 2.0;
    const AcGePoint2d o(0, 0);
    if (p.size() == 1) return RoundSymbol(r, L"r");
    if (p.size() == 2) {
        // The larger circle is the outline, whichever was written first.
        const double h = p[1] * s / 2.0;
        const double big = std::max(r, h), small = std::min(r, h);
        return DiySymbol(CircleToLoop(o, big, true), CircleToLoop(o, small, false), DiyName(L"circle.diy", p));
    }
    const double w = p[1] * s, h = p[2] * s;
    // Each side is held to that of the square inscribed in the circle, r times the root of 2. With
    // a diameter of 2 mm, a 1.4 x 1.4 hole passes and a 1.5 x 0.1 hole makes the definition null.
    if (w > r * 1.414 || h > r * 1.414) return nullptr;
    return DiySymbol(CircleToLoop(o, r, true), RectangleToLoop(o, w, h, false), DiyName(L"circle.diy", p));
}

ZrSymbol* ParseRectangleAperture::CreateSymbol() {
    const std::vector<double>& p = m_parameters;
    const double s = Scale();
    if (p.size() < 2 || p.size() > 4) return nullptr;
    const double w = p[0] * s, h = p[1] * s;
    const AcGePoint2d o(0, 0);
    if (p.size() == 2) {
        ZrSymbolRect* rect = ZrSymbolRect::Create();
        rect->SetWidth(w);
        rect->SetHeight(h);
        return Named(rect, L"rect");
    }
    if (p.size() == 3)
        return DiySymbol(RectangleToLoop(o, w, h, true), CircleToLoop(o, p[2] * s / 2.0, false),
                         DiyName(L"rect.diy", p));
    const double hw = p[2] * s, hh = p[3] * s;
    // A hole that reaches an edge is refused too, since no closed frame would remain around it.
    if (hw >= w || hh >= h) return nullptr;
    return DiySymbol(RectangleToLoop(o, w, h, true), RectangleToLoop(o, hw, hh, false), DiyName(L"rect.diy", p));
}

ZrSymbol* ParseObroundAperture::CreateSymbol() {
    const std::vector<double>& p = m_parameters;
    const double s = Scale();
    if (p.size() < 2 || p.size() > 4) return nullptr;
    const double w = p[0] * s, h = p[1] * s;
    const AcGePoint2d o(0, 0);
    if (p.size() == 2) {
        // The sides are compared in millimetres after scaling; equal ones leave no straight part,
        // so the shape is a circle.
        if (std::fabs(w - h) < 1e-8) return RoundSymbol(h / 2.0, L"oval.r");
        ZrSymbolObRound* oval = ZrSymbolObRound::Create();
        oval->SetWidth(w);
        oval->SetHeight(h);
        return Named(oval, L"oval");
    }
    ZrGeoLoop* hole =
        p.size() == 3 ? CircleToLoop(o, p[2] * s / 2.0, false) : RectangleToLoop(o, p[2] * s, p[3] * s, false);
    return DiySymbol(ObroundToLoop(o, w, h, true), hole, DiyName(L"oval.diy", p));
}

ZrSymbol* ParsePolygonAperture::CreateSymbol() {
    const std::vector<double>& p = m_parameters;
    const double s = Scale();
    if (p.size() < 2) return nullptr;
    // A fractional count loses its fraction: 6.9 gives six vertices.
    const int count = TruncToInt(p[1]);
    const double a = p.size() >= 3 ? p[2] * 3.141592653589793 / 180.0 : 0.0;
    const double r = p[0] * s / 2.0;
    ZrSymbolDiy* symbol = ZrSymbolDiy::Create();
    symbol->SetName(L"polygon.diy");
    // Fewer than three vertices enclose nothing: the symbol stays without a
    // surface rather than holding an empty outline.
    if (count < 3 || count > kMaxVertices) return symbol;
    const double step = 6.283185307179586 / count;
    ZrGeoLoop* outline = ZrGeoLoop::Create();
    // Vertices lie on the circle of the outer diameter, counterclockwise from the rotation angle.
    // Diameter 2 mm, count 4 and no rotation give (1,0), (0,1), (-1,0), (0,-1).
    for (int i = 0; i < count; ++i)
        outline->AppendVertex(AcGePoint2d(r * std::cos(a + i * step), r * std::sin(a + i * step)));
    ZrGeoSurface* surface = ZrGeoSurface::Create();
    surface->AppendLoop(outline);
    // The rotation holds the third place, so a hole needs four or five values in all; any other
    // count leaves the outline solid.
    if (p.size() == 4) {
        surface->AppendLoop(CircleToLoop(AcGePoint2d(0, 0), p[3] * s / 2.0, false));
    } else if (p.size() == 5) {
        const double w = p[3] * s / 2.0, h = p[4] * s / 2.0;
        const AcGeMatrix2d turn = AcGeMatrix2d::rotation(a);
        ZrGeoLoop* hole = ZrGeoLoop::Create();
        // For positive sides the corners run clockwise, against the outline's direction, and they
        // turn with the polygon.
        for (AcGePoint2d c : {AcGePoint2d(-w, -h), AcGePoint2d(-w, h), AcGePoint2d(w, h), AcGePoint2d(w, -h)})
            hole->AppendVertex(c.transformBy(turn));
        surface->AppendLoop(hole);
    }
    symbol->AppendSurface(surface);
    return symbol;
}

// In an inch file "D10C,0.0100X0.0050" gives number 10, template "C" and the values 0.01 and
// 0.005: a circle of radius 0.127 mm with a hole of radius 0.0635 mm.
ZrSymbol* ParseApertureDefinition(const char* text, ZRUnitType unit, const ApertureMacroMap& macros) {
    if (!text || !*text) return nullptr;
    const char* p = text + 1;  // the "D"
    int number = 0;
    while (*p >= '0' && *p <= '9') {
        // Further digits are skipped once the number reaches nine digits, so it stays at or below
        // 999999999 and cannot overflow. ApertureNumber in RS274XParse.cpp follows the same rule
        // and must stay in step, or copied macro symbols would get another index.
        if (number < 100000000) number = number * 10 + (*p - '0');
        ++p;
    }
    const char* comma = p;
    while (*comma && *comma != ',') ++comma;
    const std::string templateName(p, comma);
    std::vector<double> params;
    if (*comma == ',') {
        const char* q = comma + 1;
        while (*q) {
            const char* piece = q;
            while (*q && *q != 'X') ++q;
            // Empty pieces add nothing, so "1XX2" gives two values and the later ones move up a
            // place.
            if (q > piece) params.push_back(ToDouble(std::string(piece, q)));
            if (*q) ++q;
        }
    }
    ParseAperture* parser = nullptr;
    // The standard letters are tested first, so a macro named "C", "R", "O" or "P" is not reached
    // from here.
    if (templateName == "C") {
        parser = new ParseCircleAperture();
    } else if (templateName == "R") {
        parser = new ParseRectangleAperture();
    } else if (templateName == "O") {
        parser = new ParseObroundAperture();
    } else if (templateName == "P") {
        parser = new ParsePolygonAperture();
    } else {
        auto macro = macros.find(templateName);
        // Returns before a parser is allocated, so there is nothing to release.
        if (macro == macros.end()) return nullptr;
        ParseCustomAperture* custom = new ParseCustomAperture();
        custom->SetMacroBody(macro->second);
        parser = custom;
    }
    parser->Init(number, unit, ZrStringToWString(templateName), params);
    ZrSymbol* symbol = parser->CreateSymbol();
    if (symbol) {
        symbol->SetSymbolIndex(number);
        symbol->SetTemplateName(templateName);
        // Macro symbols keep the variables as the body left them.
        symbol->GetParameterList() = parser->GetParameters();
        // The stored numbers are unscaled, so they can be read only together with this unit.
        symbol->SetParameterUnit(unit);
    }
    // GetParameters returns a reference into the parser, so the release has to follow the last use
    // of it.
    parser->Release();
    return symbol;
}

void RS274XParse::ADCmdFunction(RS274XParse* reader, const char* text) {
    if (!reader || !reader->GetFileFormat() || !reader->GetLayerref()) return;
    const ZRUnitType unit = reader->GetFileFormat()->GetUnitType();
    // Standard templates have an empty key, which is never stored, so they miss here and are
    // parsed each time.
    ZrSymbol* symbol = reader->MacroSymbolCopy(text, unit);
    if (!symbol) {
        symbol = ParseApertureDefinition(text, unit, reader->GetMacros());
        // Keeps a separate copy for later definitions with the same macro, numbers and unit, and
        // ignores a null symbol. It runs before the append because the layer ref may drop the
        // symbol.
        reader->RememberMacroSymbol(text, unit, symbol);
    }
    // The first definition of a D code wins: the layer ref drops a later one.
    if (symbol) reader->GetLayerref()->AppendSymbol(symbol);
}
