#pragma once

#include "boardkit/model/ZrSymbol.h"

// A round symbol of a radius: round apertures and pads. Symmetric: it
// mirrors to itself.
class ZrSymbolCircle : public ZrSymbol {
public:
    static ZrSymbolCircle* Create();

    void SetRadius(double radius) { m_radius = radius; }
    double GetRadius() const { return m_radius; }

    SymbolType GetSymbolType() const override { return SYMBOL_CIRCLE; }
    BoundBox GetBoundBox() override;
    // A disc at the position; the angle plays no part.
    void Draw(ZrContext* ctx, const AcGePoint2d& position, double angle, ZrEntity* entity) override;
    void TransToGeoShape(AcGePoint2d position, double angle, std::vector<ZrGeoShape*>& out) override;
    // A circle with the radius, index and object id.
    ZrSymbol* Clone() override;
    // "r<diameter>mm", or "r<diameter in mil>mil".
    std::wstring FormatStr(ZRUnitType unit) override;
    std::wstring getSizeStr(ZRUnitType unit) override;
    // "r<diameter in micrometres>", or "r<diameter in mil>".
    std::wstring GetODBName(ZRUnitType unit) override;
    ZrSymbol* SetToMirroring(const int& mode, bool* created) override;

protected:
    ZrSymbolCircle() = default;

private:
    double m_radius = 0.0;
};
