#pragma once

#include <vector>

#include "boardkit/model/ZrSymbol.h"

class ZrLayerref;

// A symbol whose shape is a set of features in the symbol's frame: an ODB++
// user-defined symbol. The features belong to a layer in step of their own
// (the job keeps it in its user-symbol map); the symbol only lists them. A
// pad with a user symbol is drawn and measured by placing every listed
// feature at the pad.
//
// Mirroring makes variants (X, Y and XY for modes 0, 1, 2) linked as a family
// like custom symbols, each owned by the layer in step the mirroring caller
// hands it to. A variant lists mirrored copies of the members: copies that
// joined their source's layer in step belong to it; copies that joined no
// layer in step (texts, members of no layer) belong to the variant and are
// released with it.
class ZrSymbolUser : public ZrSymbol {
public:
    static ZrSymbolUser* Create();

    // Appends every entity of the layer in step in list order, except the
    // mirrored members of user symbols; the list is not cleared first.
    void SetLayer(ZrLayerref* layerref);
    void AppendEntity(ZrEntity* entity);
    const std::vector<ZrEntity*>& GetEntities() const { return m_entities; }

    SymbolType GetSymbolType() const override { return SYMBOL_USER; }
    // The union of the members' boxes; the empty box without members.
    BoundBox GetBoundBox() override;
    // Every member placed at the pad: positive members in the pad's layer
    // colour (or the pad's own colour), negative ones in black with a
    // stippled second pass while the negative view is on; all in white while
    // the pad is drawn by the highlight pass.
    void Draw(ZrContext* ctx, const AcGePoint2d& position, double angle, ZrEntity* pad) override;
    // The shapes of every member placed at the position, member by member.
    void TransToGeoShape(AcGePoint2d position, double angle, std::vector<ZrGeoShape*>& out) override;
    // The same member pointers; nothing else is carried.
    ZrSymbol* Clone() override;
    // The name; the bare size is empty.
    std::wstring FormatStr(ZRUnitType unit) override { return (void)unit, GetName(); }
    std::wstring getSizeStr(ZRUnitType) override { return std::wstring(); }
    std::wstring GetODBName(ZRUnitType unit) override { return (void)unit, GetName(); }
    // The mode's variant, made on the first call (named after this symbol
    // with "_XMirror", "_YMirror" or "_XYMirror", index -1); null for a mode
    // outside 0 to 2.
    ZrSymbol* SetToMirroring(const int& mode, bool* created) override;

    ZrSymbolUser(const ZrSymbolUser&) = delete;
    ZrSymbolUser& operator=(const ZrSymbolUser&) = delete;

protected:
    ZrSymbolUser() = default;
    ~ZrSymbolUser() override;

private:
    ZrSymbolUser*& Variant(int mode);
    void DrawAllEntity(ZrContext* ctx, const AcGePoint2d& position, double angle, ZrEntity* pad);
    void DrawAllHighLight(ZrContext* ctx, const AcGePoint2d& position, double angle, ZrEntity* pad);

    std::vector<ZrEntity*> m_entities;
    ZrSymbolUser* m_pXMirror = nullptr;
    ZrSymbolUser* m_pYMirror = nullptr;
    ZrSymbolUser* m_pXYMirror = nullptr;
    std::vector<ZrEntity*> m_ownedCopies;
};
