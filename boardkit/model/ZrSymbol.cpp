#include "boardkit/model/ZrSymbol.h"

#include <charconv>
#include <cmath>
#include <string>

#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStringUtil.h"
#include "geometry/AcGeVector2d.h"

AcGeMatrix2d ZrSymbol::Placement(const AcGePoint2d& position, double angle) {
    return AcGeMatrix2d::translation(position.asVector()) * AcGeMatrix2d::rotation(angle);
}

ZrSymbol::~ZrSymbol() {
    // Gone from under its layer: the layer rebuilds its index lookup.
    if (m_pOwner) m_pOwner->SymbolRenumbered();
}

void ZrSymbol::SetSymbolIndex(int index) {
    m_nSymbolIndex = index;
    if (m_pOwner) m_pOwner->SymbolRenumbered();
}

void ZrSymbol::CloneBaseInto(ZrSymbol* copy) const {
    copy->SetSymbolIndex(m_nSymbolIndex);
    copy->SetObjectId(GetObjectId());
}

std::wstring ZrSymbol::PairText(double w, double h, ZRUnitType unit) {
    if (unit == ZR_UNIT_INCH) return FormatGeneral(w * 1000 / 25.4) + L"X" + FormatGeneral(h * 1000 / 25.4) + L"mil";
    return FormatGeneral(w) + L"X" + FormatGeneral(h) + L"mm";
}

std::wstring ZrSymbol::OdbPairText(const wchar_t* prefix, double w, double h, ZRUnitType unit) {
    return prefix + OdbSizeText(w, unit) + L"x" + OdbSizeText(h, unit);
}

namespace {

// The number in the shortest form (from_chars reads it back as the same
// double).
std::string ShortestText(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

double ReadBack(const std::string& text) {
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

std::wstring ZrSymbol::OdbSizeText(double mm, ZRUnitType unit) {
    // A reader takes the number times the unit's length: the first text
    // from ten digits on whose product is the size itself, so that a size
    // on a limit stays on its side; else the double next to the quotient
    // that gives it; else ten digits.
    constexpr int kDigits = 10;
    constexpr int kMostDigits = 17;
    constexpr int kNeighbours = 4;
    const double perUnit = unit == ZR_UNIT_INCH ? 0.0254 : 0.001;
    const double value = unit == ZR_UNIT_INCH ? mm * 1000 / 25.4 : mm * 1000;
    for (int digits = kDigits; digits <= kMostDigits; ++digits) {
        const std::wstring text = FormatGeneral(value, digits);
        if (ReadBack(std::string(text.begin(), text.end())) * perUnit == mm) return text;
    }
    double below = value;
    double above = value;
    for (int step = 0; step < kNeighbours; ++step) {
        below = std::nextafter(below, -HUGE_VAL);
        above = std::nextafter(above, HUGE_VAL);
        for (double near : {below, above}) {
            const std::string text = ShortestText(near);
            if (ReadBack(text) * perUnit == mm) return std::wstring(text.begin(), text.end());
        }
    }
    return FormatGeneral(value, kDigits);
}
