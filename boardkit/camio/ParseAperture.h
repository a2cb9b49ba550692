#pragma once

#include <map>
#include <string>
#include <vector>

#include "boardkit/model/ZrSymbol.h"

class ZrGeoShape;

// An aperture definition of an RS-274X file (the AD block) and the symbol it
// makes. One kind per standard template and one for macro apertures; a
// parser lives only while one definition is turned into its symbol.
class ParseAperture {
public:
    virtual ~ParseAperture();
    // Deletes the parser.
    virtual void Release();
    // The symbol of the definition, or null when the definition makes none.
    // Lengths become millimetres; the symbol index is the aperture number.
    virtual ZrSymbol* CreateSymbol() = 0;

    ParseAperture(const ParseAperture&) = delete;
    ParseAperture& operator=(const ParseAperture&) = delete;

    // Stores the definition: D code, the file's unit at the definition, the
    // template name and the numbers in the file's unit.
    void Init(int apertureNumber, ZRUnitType unit, const std::wstring& templateName,
              const std::vector<double>& parameters);

    int GetApertureNumber() const { return m_nApertureNumber; }
    ZRUnitType GetUnit() const { return m_unit; }
    const std::wstring& GetTemplateName() const { return m_templateName; }
    const std::vector<double>& GetParameters() const { return m_parameters; }

protected:
    ParseAperture() = default;
    // Millimetres per file unit.
    double Scale() const { return m_unit == ZR_UNIT_INCH ? 25.4 : 1.0; }

    int m_nApertureNumber = 0;
    ZRUnitType m_unit = ZR_UNIT_INCH;
    std::wstring m_templateName;
    std::vector<double> m_parameters;
};

// "C": diameter, then an optional round hole (diameter) or rectangular hole
// (width, height). A plain round symbol without a hole.
class ParseCircleAperture : public ParseAperture {
public:
    ParseCircleAperture() = default;
    ZrSymbol* CreateSymbol() override;
};

// "R": width, height, then an optional round or rectangular hole.
class ParseRectangleAperture : public ParseAperture {
public:
    ParseRectangleAperture() = default;
    ZrSymbol* CreateSymbol() override;
};

// "O": width, height, then an optional round or rectangular hole.
class ParseObroundAperture : public ParseAperture {
public:
    ParseObroundAperture() = default;
    ZrSymbol* CreateSymbol() override;
};

// "P": outer diameter, vertex count, optional rotation in degrees, optional
// round or rectangular hole.
class ParsePolygonAperture : public ParseAperture {
public:
    // Counts beyond this are no real aperture; the symbol gets no surface.
    static constexpr int kMaxVertices = 10000;
    ParsePolygonAperture() = default;
    ZrSymbol* CreateSymbol() override;
};

// An aperture made from an aperture macro: the body is evaluated with the
// definition's numbers as the variables $1, $2, ... and the primitives are
// united into the surfaces of a custom symbol.
class ParseCustomAperture : public ParseAperture {
public:
    // Variable numbers above this read as 0 and cannot be assigned, so a
    // hostile "$2000000000" cannot grow the list without bound.
    static constexpr int kMaxVariable = 9999;
    // Bounds on one macro's drawing: the shapes of all its primitives (a
    // moire ring counts as one), the rings of one moire and the points its
    // rings' circles become. Past the first the symbol draws nothing; the
    // others cut the moire short. (Uniting concentric rings costs about
    // their points times their count: a moire a metre wide, each circle
    // thousands of points, would take seconds.)
    static constexpr std::size_t kMaxShapes = 4000;
    static constexpr int kMaxMoireRings = 100;
    static constexpr long kMaxMoirePoints = 50000;

    ParseCustomAperture() = default;
    ~ParseCustomAperture() override;

    void SetMacroBody(const std::vector<std::string>& body) { m_macroBody = body; }
    const std::vector<std::string>& GetMacroBody() const { return m_macroBody; }

    // A custom symbol named "rs274x.diy.<macro>" with the united surfaces,
    // the macro body and the variables as the body left them (in the file's
    // unit, which the symbol records). A body that draws nothing gives a
    // symbol without surfaces.
    ZrSymbol* CreateSymbol() override;

    // Splits the line at "," and appends the value of every field that is no
    // assignment. A line whose first field starts with "0" is a comment and
    // gives nothing.
    void ParseMacroLine(const std::string& line, std::vector<double>& values);
    // Evaluates one field. A field that starts with "$n=" assigns the value
    // to variable n (unchanged when the expression has no value) and appends
    // nothing; any other field appends its value, 0 when it has none.
    void EvaluateField(const std::string& field, std::vector<double>& values);
    // Appends the shapes of one primitive (circle 1, vector line 2 and 20,
    // outline 4, polygon 5, moire 6, thermal 7, centre line 21, lower-left
    // line 22); a list of the wrong length or another code adds nothing.
    // The caller owns the shapes.
    void AddPrimitive(const std::vector<double>& values, std::vector<ZrGeoShape*>& shapes);

private:
    // Variable n (1-based), the list extended with zeros up to it.
    double& Variable(int n);

    std::vector<std::string> m_macroBody;
};

// Stored aperture macro bodies by name, one text per data block.
using ApertureMacroMap = std::map<std::string, std::vector<std::string>>;

// The symbol of one aperture definition, given the text after "AD" (for
// example "D10C,0.0100X0.0050"), the file's unit at that point and the macros
// defined so far; null when the definition makes none (wrong number of
// values, a hole that does not fit, an unknown template). The symbol carries
// the D code as its index, the template name and the numbers as written
// together with their unit. The caller owns it.
ZrSymbol* ParseApertureDefinition(const char* text, ZRUnitType unit, const ApertureMacroMap& macros);
