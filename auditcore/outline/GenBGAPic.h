#pragma once

#include <string>
#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

class ZrJob;
class ZrLayerref;
class ZrStep;
class ZrSymbol;
class ZrText;

// Pictures of the BGAs of a board, one PNG per side: the customer's copy of
// the outer copper layer ("gtl+1" / "gbl+1") in red, the pads of every
// recognised pad array in yellow, and beside each array a yellow label with
// its pad size in mm ("%.3f"). Arrays are recognised on the unedited copies
// "gts+1"/"gtl+1" and "gbs+1"/"gbl+1" against the busiest drill layer.
//
// The layer colours changed for drawing are put back on every path. Paths
// are UTF-8; "\" is taken as a folder separator. The labels use the stroke
// font "standard" from "fonts/" in the program folder.
class GenBGAPic {
public:
    GenBGAPic() = default;
    explicit GenBGAPic(ZrStep* s) : step(s) {}
    GenBGAPic(const GenBGAPic&) = default;
    GenBGAPic& operator=(const GenBGAPic&) = default;

    // Empties the list, writes the pictures of the sides that have arrays
    // and lists the path of every picture written. A side without its copper
    // and mask copies, or a board without a drill layer, gives no picture.
    void SaveImage(const std::string& topPath, const std::string& bottomPath, std::vector<std::string>& list);

    ZrStep* step = nullptr;
    ZrJob* job = nullptr;  // the step's job, set when the font is prepared
    // The array boxes of the side being drawn; a label meeting one is left out.
    std::vector<BoundBox> bgaBoxes;
    double scale = 20.0;  // picture pixels per mm

private:
    // Clones the array's pads from the copper layer into the label layer and
    // adds the size label unless it meets an array box.
    void GetBga(std::vector<std::vector<AcGePoint2d>> columns, double angle, ZrSymbol* symbol, ZrLayerref* copper,
                const BoundBox& box, ZrLayerref* labels);
    bool IniText();
    ZrText* GetTextEnt(const AcGePoint2d& position, const std::string& text, ZrLayerref* labels, double height);
};
