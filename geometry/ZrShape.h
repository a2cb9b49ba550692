#pragma once

#include <vector>

#include "geometry/AcGePoint2d.h"
#include "geometry/ZrBoundBox2d.h"

class ZrCompositeCurve2d;

// A region: an outer boundary loop (index 0) and any number of hole loops
// inside it. The shape owns its loops.
//
// No copy construction or assignment: Clone is the deep copy.
class ZrShape {
public:
    ZrShape() {}
    ZrShape(const ZrShape&) = delete;
    ZrShape& operator=(const ZrShape&) = delete;
    // Deletes every loop, the outer boundary included.
    virtual ~ZrShape();

    // Appends a loop and takes ownership; the first loop is the outer
    // boundary.
    void AppendCompCurve(ZrCompositeCurve2d* loop);
    // Replaces the loops by the given ones and takes ownership of them. Loops
    // held before that are not in the new list are deleted.
    void SetCurveList(const std::vector<ZrCompositeCurve2d*>& loops);
    // The loop pointers; ownership stays with the shape.
    void GetCompCurveList(std::vector<ZrCompositeCurve2d*>& loops) const { loops = m_loops; }

    // The outer loop's box (the holes lie inside it); empty without loops.
    ZrBoundBox2d GetBoundBox() const;
    // Inside the outer loop and in no hole.
    bool IsPointIn(const AcGePoint2d& p) const;
    // A new shape holding clones of every loop; the caller owns it.
    ZrShape* Clone() const;

private:
    mutable ZrBoundBox2d m_box;
    mutable bool m_boxDirty = true;
    std::vector<ZrCompositeCurve2d*> m_loops;
};
