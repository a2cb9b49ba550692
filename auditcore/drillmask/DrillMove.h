#pragma once

#include <string>
#include <vector>

#include "boardkit/model/ZrEntityVisitor.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"
#include "geometry/AcGeVector2d.h"

class ZrEntity;
class ZrLayerref;
class ZrStep;

// Tells whether a hole may be moved without meeting a blocking feature: a
// positive surface whose box overlaps the hole's box without either box
// holding the other, or a negative feature drawn at or after the hole
// (serial not below `serial`) over the hole's box.
class DrillMoveEntityVisitor : public ZrEntityVisitor {
public:
    DrillMoveEntityVisitor(int serial, BoundBox box) : serial(serial), box(box) {}
    void Access(void* item) override;

    int serial = 0;
    BoundBox box;
    bool free = true;
};

// Finds round holes inside BGA arrays that sit slightly off the centre of
// the cell between four neighbouring pads and whose move to the centre meets
// nothing, and writes them with the proposed offset as JSON to `jsonPath`:
// "gtl" and/or "gbl" arrays of {posx, posy, boxw, boxl, dx, dy}.
class DrillMove {
public:
    // True when at least one hole was listed and the file written.
    bool StartAnalyze();

    ZrStep* step = nullptr;
    double bgaSizeLimit = 0.6;
    double maxOffset = 0.1;
    double minOffset = 0.02;
    // A move is refused when the hole, anywhere along its way from the old
    // to the new centre, would come closer than this to copper of another
    // board net on a signal layer.
    double copperClearance = 0.1016;
    std::vector<ZrEntity*> topHoles;
    std::vector<AcGeVector2d> topOffsets;
    std::vector<ZrEntity*> bottomHoles;
    std::vector<AcGeVector2d> bottomOffsets;
    std::wstring jsonPath;

private:
    bool IsNeedMove(const std::vector<std::vector<AcGePoint2d>>& columns, AcGePoint2d& p) const;
    bool SaveJson();
};
