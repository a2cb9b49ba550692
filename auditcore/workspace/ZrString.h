#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "auditcore/workspace/ZrFontFileParsing.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/AcGePoint2d.h"
#include "geometry/AcGeVector2d.h"

class ZrLayerref;
class ZrSpirit;
class ZrWorkspace;

// Clockwise quarter turns of a text about its position.
enum RotationAngle : std::int32_t { ROTATION_0 = 0, ROTATION_90 = 1, ROTATION_180 = 2, ROTATION_270 = 3 };

// A text of the add-text tool, laid out as straight strokes from a stroke
// font and added to layers as line features drawn with one round aperture.
// The text tool page writes the public fields directly before each use.
//
// A font whose cell size is 0 or less (a file without the size records, or
// one that failed to load) lays out no strokes: scaling by its cell would put
// infinite coordinates into the board.
class ZrString {
public:
    ZrString(const std::string& fontPath, const std::string& text, AcGePoint2d position, double charWidth,
             double charHeight, double halfLineWidth, bool positive, bool mirror, RotationAngle rotation);

    // Reads the font of the stored path.
    int Init();
    // Reads the font of a path that differs from the stored one, then stores
    // it; the stored path reads nothing.
    int SetFontFilePath(const std::string& path);
    // Fixed pitch: character i in cell i of charWidth x charHeight.
    int UpdataLineCollection();
    // Proportional: each glyph as wide as its strokes, spacing between them.
    int UpdataLineCollectionBySpaceBetween();
    int ClearLineCollection();
    // Adds the strokes to each layer with a new round aperture of radius
    // halfLineWidth, records every segment of every layer as one undo step,
    // and empties the strokes.
    int AddToWorkLayerref(ZrWorkspace* workspace, std::vector<ZrLayerref*> layers);
    // One segment of half width halfLineWidth per stroke, into the overlay.
    int AddToSpirit(ZrSpirit* overlay, AcGePoint2d unused);

    const ZrFontFileParsing& GetFont() const { return font; }
    const std::vector<AcGeLineSeg2d>& GetLines() const { return lines; }
    const std::string& GetFontPath() const { return fontPath; }

    std::string text;
    double charWidth = 0.0;
    double charHeight = 0.0;
    double halfLineWidth = 0.0;
    bool positive = true;
    bool mirror = false;
    RotationAngle rotation = ROTATION_0;
    AcGePoint2d position;
    bool alignCenter = false;
    double spacing = static_cast<double>(0.03f);

private:
    AcGeVector2d GetAlignCenterOffsetVector() const;
    bool HasCell() const;
    // Rotation, then mirror, about the position.
    AcGePoint2d Place(AcGePoint2d p) const;

    std::string fontPath;
    ZrFontFileParsing font;
    std::vector<AcGeLineSeg2d> lines;
};
