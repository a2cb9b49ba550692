#pragma once

#include <cstdint>
#include <vector>

#include "boardkit/model/ZrSymbol.h"

class ZrGeoSurface;

// A custom symbol built from surfaces in the symbol's frame: macro
// apertures, ODB++ special symbols. It owns its surfaces.
//
// Mirroring makes variants of its own (X, Y and XY for modes 0, 1, 2), each a
// custom symbol owned by the layer that the mirroring caller adds it to; the
// symbol only remembers them. The four symbols know one another by the mode
// that leads from one to the other, so mirroring a variant back returns its
// source. A family member that is destroyed leaves the others' links clear.
class ZrSymbolDiy : public ZrSymbol {
public:
    // The stored type of a plain custom symbol; it reads as SYMBOL_DIY.
    static constexpr std::int32_t kStoredCustomType = 24;

    static ZrSymbolDiy* Create();

    // Appends the surface and takes ownership; null is ignored.
    void AppendSurface(ZrGeoSurface* surface);
    std::vector<ZrGeoSurface*>& GetSurfaceVec() { return m_surfaces; }
    // Stores the type reported by GetSymbolType (kStoredCustomType reads as
    // SYMBOL_DIY).
    void SetSymbolType(const SymbolType& type) { m_nStoredType = type; }

    SymbolType GetSymbolType() const override;
    // The union of the surfaces' boxes; the empty box without surfaces.
    BoundBox GetBoundBox() override;
    // Each surface placed and drawn as a surface.
    void Draw(ZrContext* ctx, const AcGePoint2d& position, double angle, ZrEntity* entity) override;
    // One placed copy of each surface.
    void TransToGeoShape(AcGePoint2d position, double angle, std::vector<ZrGeoShape*>& out) override;
    // Copies of the surfaces and the stored type; index, name and object id
    // keep their defaults.
    ZrSymbol* Clone() override;
    // The name; the bare size is empty.
    std::wstring FormatStr(ZRUnitType unit) override;
    std::wstring getSizeStr(ZRUnitType unit) override;
    std::wstring GetODBName(ZRUnitType unit) override;
    // The mode's variant, made on the first call (named after this symbol
    // with "_XMirror", "_YMirror" or "_XYMirror", index -1) and returned
    // again later; null for a mode outside 0 to 2.
    ZrSymbol* SetToMirroring(const int& mode, bool* created) override;

    // A new custom symbol of the same stored type whose surfaces are these
    // grown by half the size (shrunk when negative), taken together, with the
    // polygon join kind (ZrJoinType); no name and index -1. Surfaces that
    // vanish, or a join kind outside the three, leave it without surfaces.
    // The caller owns it.
    ZrSymbolDiy* GetResizeGlobal(const double& size, const int& joinKind);

protected:
    ZrSymbolDiy() = default;
    ~ZrSymbolDiy() override;

private:
    ZrSymbolDiy*& Variant(int mode);
    // Links S (this), X, Y and XY so that each knows the others by mode.
    void UpdateMirrorSymbol();

    std::vector<ZrGeoSurface*> m_surfaces;
    ZrSymbolDiy* m_pXMirror = nullptr;
    ZrSymbolDiy* m_pYMirror = nullptr;
    ZrSymbolDiy* m_pXYMirror = nullptr;
    std::int32_t m_nStoredType = kStoredCustomType;
};
