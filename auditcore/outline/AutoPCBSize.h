#pragma once

#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

class ZrLayerref;
class ZrStep;

// Finds the board outline of a step among its non-copper layers, writes it
// as the step profile (a closed chain of zero-width segments) and reports
// the board size, the area ratio and the rout travel of the outline.
//
// Candidates, in order: the outline layer, the other rout layers, top and
// bottom solder mask, top and bottom paste, top and bottom silkscreen, the
// mask-type layer. The first whose nets give a closed loop around most of
// the copper wins. A rout candidate becomes `profileLayer` and is stored on
// the step under "ptr_Step_profileGko" (a pointer-width attribute); it gets
// the standard outline name unless its name is already a recognised outline
// name, and its former name is kept as the layer's old name.
class AutoPCBSize {
public:
    AutoPCBSize() = default;
    AutoPCBSize(const AutoPCBSize&) = default;
    AutoPCBSize& operator=(const AutoPCBSize&) = default;
    ~AutoPCBSize() = default;

    bool AutoPCBSizeAnalyze(ZrStep* step);
    void AddToProfile(ZrStep* step) const;
    double GetAreaBoundboxRate() const;
    BoundBox GetPCBSize() const;
    // The board's box: the outline the finder recognises, else the step's
    // own profile (an ODB++ job brings one); false when there is neither.
    static bool BoardBox(ZrStep* step, BoundBox& box);
    void GetRoutTravelResult(double& length, double& perArea, int& loops) const;

    ZrLayerref* profileLayer = nullptr;
    bool boardOrSet = false;
    bool checkProfile = false;
    std::vector<AcGePoint2d> profilePoints;
    std::vector<std::vector<AcGePoint2d>> innerLoops;
};
