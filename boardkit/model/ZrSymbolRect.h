#pragma once

#include "boardkit/model/ZrSymbol.h"

// A rectangle of a width and height centred on the origin. Symmetric: it
// mirrors to itself.
class ZrSymbolRect : public ZrSymbol {
public:
    static ZrSymbolRect* Create();

    void SetWidth(double width) { m_width = width; }
    double GetWidth() const { return m_width; }
    void SetHeight(double height) { m_height = height; }
    double GetHeight() const { return m_height; }

    SymbolType GetSymbolType() const override { return SYMBOL_RECT; }
    BoundBox GetBoundBox() override;
    // The four placed corners as one convex figure; a rectangle without
    // width or height as a line from its first corner to its third.
    void Draw(ZrContext* ctx, const AcGePoint2d& position, double angle, ZrEntity* entity) override;
    // One quad of the placed corners (-w/2, -h/2), (w/2, -h/2), (w/2, h/2),
    // (-w/2, h/2).
    void TransToGeoShape(AcGePoint2d position, double angle, std::vector<ZrGeoShape*>& out) override;
    ZrSymbol* Clone() override;
    // "rect<w>X<h>mm" or "...mil"; the bare size "<w>X<h>mm"; the ODB++
    // name "rect<w>x<h>" in micrometres or mil.
    std::wstring FormatStr(ZRUnitType unit) override;
    std::wstring getSizeStr(ZRUnitType unit) override;
    std::wstring GetODBName(ZRUnitType unit) override;
    ZrSymbol* SetToMirroring(const int& mode, bool* created) override;

protected:
    ZrSymbolRect() = default;

private:
    void Corners(const AcGePoint2d& position, double angle, AcGePoint2d out[4]) const;

    double m_width = 0.0;
    double m_height = 0.0;
};
