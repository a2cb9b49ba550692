#include "auditcore/outline/VCutParamAnalyze.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"

namespace {

// Puts the layer's colour back when the picture is done, whatever happens.
class ColourGuard {
public:
    ColourGuard(ZrLayer* layer, std::uint32_t colour) : m_layer(layer), m_saved(layer ? layer->GetColor() : 0) {
        if (m_layer) m_layer->SetColor(colour);
    }
    ~ColourGuard() {
        if (m_layer) m_layer->SetColor(m_saved);
    }
    ColourGuard(const ColourGuard&) = delete;
    ColourGuard& operator=(const ColourGuard&) = delete;

private:
    ZrLayer* m_layer;
    std::uint32_t m_saved;
};

// Keeps the values between the first and the last, measured from the first,
// with one parameter each; a single value stays as it is.
void Reduce(std::vector<double>& positions, std::vector<double>& params, double paramBase) {
    if (positions.size() < 2) return;
    std::vector<double> inner;
    for (std::size_t i = 1; i + 1 < positions.size(); ++i) {
        inner.push_back(positions[i] - positions.front());
        params.push_back(paramBase / 3);
    }
    positions.swap(inner);
}

}  // namespace

bool VCutParamAnalyze::CreateImage() {
    if (!vcutLayer) return false;
    ColourGuard guard(vcutLayer->GetLayer(), 0x000000);
    ZrBitmapApplication app;
    return app.CreateLayerPngBitmap({vcutLayer}, 0xFFFFFF, 500, 500, ZrWStringToUTF8(imagePath.c_str()));
}

void VCutParamAnalyze::StartAnalyze() {
    if (!vcutLayer) return;
    CreateImage();
    // Only the markers found by this run are reduced; earlier results stay.
    std::vector<double> xs, ys;
    for (ZrEntity* e : vcutLayer->GetAllEntity()) {
        if (e->GetEntityType() != ENTITY_SEG) continue;
        ZrSymbol* symbol = e->GetSymbol();
        if (!symbol || symbol->GetSymbolType() != SYMBOL_CIRCLE) continue;
        const ZrSeg* seg = static_cast<ZrSeg*>(e);
        const AcGePoint2d& s = seg->GetStartPoint();
        const AcGePoint2d& t = seg->GetEndPoint();
        if (s.x != t.x && s.y != t.y) continue;
        const double width = symbol->GetBoundBox().Width();
        if (std::fabs(width - kXMarkerWidth) <= kWidthTolerance)
            xs.push_back(s.x);
        else if (std::fabs(width - kYMarkerWidth) <= kWidthTolerance)
            ys.push_back(s.y);
    }
    Reduce(xs, xParams, paramBase);
    Reduce(ys, yParams, paramBase);
    xPositions.insert(xPositions.end(), xs.begin(), xs.end());
    yPositions.insert(yPositions.end(), ys.begin(), ys.end());
}
