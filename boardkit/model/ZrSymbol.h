#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "boardkit/model/ZrObject.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGeMatrix2d.h"
#include "geometry/AcGePoint2d.h"

class ZrContext;
class ZrLayerref;
class ZrEntity;
class ZrGeoShape;

// Kind of a symbol, as GetSymbolType reports it.
enum SymbolType : std::int32_t {
    SYMBOL_CIRCLE = 0,   // ZrSymbolCircle
    SYMBOL_RECT = 1,     // ZrSymbolRect
    SYMBOL_OBROUND = 2,  // ZrSymbolObRound
    SYMBOL_DIY = 3,      // ZrSymbolDiy (its stored type 24 reads as 3)
    SYMBOL_TOOL = 4,     // ZrSymbolTool
    SYMBOL_USER = 5,     // ZrSymbolUser
    SYMBOL_NULL = 23,    // the empty custom symbol made for an ODB++ symbol named "null"
};

// Unit of the symbol texts: inch sizes are written in mil (mm * 1000 / 25.4);
// any value other than 0 means millimetre.
enum ZRUnitType : std::int32_t {
    ZR_UNIT_INCH = 0,
    ZR_UNIT_MM = 1,
};

// The shape a feature is drawn with: a Gerber aperture, an ODB++ symbol, a
// text stroke, a drill tool. A symbol is defined in its own frame about its
// origin; every operation that places it takes a position and an angle
// (radians, counter-clockwise): a symbol point is turned about the origin and
// then moved to the position. Lengths are millimetres.
//
// Symbols are made by the kinds' Create and destroyed by Release; they are
// never copied (Clone makes the new symbol a caller asks for).
class ZrSymbol : public ZrObject {
public:
    virtual SymbolType GetSymbolType() const = 0;
    // The box in the symbol's own frame.
    virtual BoundBox GetBoundBox() = 0;
    // Draws the placed symbol into the context. The entity is the feature
    // being drawn; only user symbols look at it.
    virtual void Draw(ZrContext* ctx, const AcGePoint2d& position, double angle, ZrEntity* entity) = 0;
    // Appends the measurable shapes of the placed symbol; the caller owns them.
    virtual void TransToGeoShape(AcGePoint2d position, double angle, std::vector<ZrGeoShape*>& out) = 0;
    virtual ZrSymbol* Clone() = 0;
    // The description, the bare size and the ODB++ symbol name, with sizes
    // printed by "%g" whatever the locale.
    virtual std::wstring FormatStr(ZRUnitType unit) = 0;
    virtual std::wstring getSizeStr(ZRUnitType unit) = 0;
    virtual std::wstring GetODBName(ZRUnitType unit) = 0;
    // The symbol a feature uses after it is mirrored in the mode (0, 1, 2 as
    // the features number them). *created tells whether a new symbol was
    // made, which the caller then adds to its layer.
    virtual ZrSymbol* SetToMirroring(const int& mode, bool* created) = 0;

    // Null sets the empty name.
    void SetName(const wchar_t* name) { m_name = name ? name : L""; }
    const wchar_t* GetName() const { return m_name.c_str(); }
    // A symbol on a layer tells the layer, which looks symbols up by index.
    void SetSymbolIndex(int index);
    int GetSymbolIndex() const { return m_nSymbolIndex; }
    // The angle the ODB++ reader records for thermal symbols; no placement
    // reads it.
    void SetSymbolAngle(const double& angle) { m_angle = angle; }
    double GetSymbolAngle() const { return m_angle; }

    // Carried with the symbol; nothing here reads the point list.
    std::vector<AcGePoint2d>& GetPointList() { return m_points; }
    // Numeric parameters of the aperture definition, as the file wrote them
    // (in the unit GetParameterUnit gives), so a writer can reproduce them.
    std::vector<double>& GetParameterList() { return m_parameters; }
    ZRUnitType GetParameterUnit() const { return m_parameterUnit; }
    void SetParameterUnit(ZRUnitType unit) { m_parameterUnit = unit; }
    // The body of the aperture macro the symbol was made from, one text per
    // data block; empty for the other kinds.
    std::vector<std::string>& GetMacroBody() { return m_macroBody; }
    // The aperture template the importer made the symbol from ("C", "R",
    // "O", "P" or a macro name).
    void SetTemplateName(const std::string& name) { m_templateName = name; }
    const std::string& GetTemplateName() const { return m_templateName; }

    // The matrix that turns a symbol point by the angle about the origin and
    // then moves it to the position.
    static AcGeMatrix2d Placement(const AcGePoint2d& position, double angle);

protected:
    ZrSymbol() = default;
    ~ZrSymbol() override;

    // The answer of a kind symmetric about both axes: itself, nothing made.
    ZrSymbol* MirrorsToItself(bool* created) {
        if (created) *created = false;
        return this;
    }
    // Carries what every kind's clone keeps of the base: index and object id.
    void CloneBaseInto(ZrSymbol* copy) const;
    // "<w>X<h>mm" in millimetres, or "<w>X<h>mil" in mil.
    static std::wstring PairText(double w, double h, ZRUnitType unit);
    // "<prefix><w>x<h>" in micrometres, or in mil, each an OdbSizeText.
    static std::wstring OdbPairText(const wchar_t* prefix, double w, double h, ZRUnitType unit);
    // A size of millimetres in a symbol name: in mil, or in micrometres for
    // any other unit, with ten significant digits or as many more as make the
    // number read back (times 0.0254 mm a mil, 0.001 mm a micrometre) give
    // the same size exactly, so that a job written and read again keeps a
    // size that lies on a limit on its side of it.
    static std::wstring OdbSizeText(double mm, ZRUnitType unit);

private:
    std::vector<AcGePoint2d> m_points;
    std::vector<double> m_parameters;
    std::vector<std::string> m_macroBody;
    std::string m_templateName;
    int m_nSymbolIndex = -1;
    // The layer whose symbol list holds this symbol, if any.
    ZrLayerref* m_pOwner = nullptr;
    friend class ZrLayerref;
    std::wstring m_name;
    double m_angle = 0.0;
    ZRUnitType m_parameterUnit = ZR_UNIT_MM;
};
