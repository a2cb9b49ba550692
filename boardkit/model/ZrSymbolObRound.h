#pragma once

#include "boardkit/model/ZrSymbol.h"

class AcGeCircArc2d;

// An obround (oval): two half circles of radius min(w, h) / 2 across the
// shorter side, joined by straight sides. Symmetric: it mirrors to itself.
class ZrSymbolObRound : public ZrSymbol {
public:
    static ZrSymbolObRound* Create();

    void SetWidth(double width) { m_width = width; }
    double GetWidth() const { return m_width; }
    void SetHeight(double height) { m_height = height; }
    double GetHeight() const { return m_height; }

    SymbolType GetSymbolType() const override { return SYMBOL_OBROUND; }
    BoundBox GetBoundBox() override;
    // Both caps as one figure, each sampled with the count of a quarter turn
    // at the context's arc tolerance.
    void Draw(ZrContext* ctx, const AcGePoint2d& position, double angle, ZrEntity* entity) override;
    // One circle when width equals height; otherwise one stroked segment
    // between the placed cap centres with half the smaller side as half width.
    void TransToGeoShape(AcGePoint2d position, double angle, std::vector<ZrGeoShape*>& out) override;
    ZrSymbol* Clone() override;
    // "ovil<w>X<h>mm" or "...mil" (the system's own spelling); the bare size
    // "<w>X<h>mm"; the ODB++ name "oval<w>x<h>" in micrometres or mil.
    std::wstring FormatStr(ZRUnitType unit) override;
    std::wstring getSizeStr(ZRUnitType unit) override;
    std::wstring GetODBName(ZRUnitType unit) override;
    ZrSymbol* SetToMirroring(const int& mode, bool* created) override;

    // Replaces out's content with the placed outline: the first cap's samples
    // then the second's, each cap with the count of a quarter turn at the
    // tolerance. Clockwise when w > h, counter-clockwise otherwise; closed
    // implicitly.
    void TransToPolyline(AcGePoint2d position, double angle, double tolerance, std::vector<AcGePoint2d>& out);

protected:
    ZrSymbolObRound() = default;

private:
    // The two caps in the symbol's frame, in outline order, and their radius.
    void Caps(AcGeCircArc2d& first, AcGeCircArc2d& second) const;
    double CapRadius() const;

    double m_width = 0.0;
    double m_height = 0.0;
};
