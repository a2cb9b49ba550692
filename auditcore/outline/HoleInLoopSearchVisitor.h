#pragma once

#include <vector>

#include "boardkit/model/ZrEntityVisitor.h"

class ZrGeoLoop;

// Sorts the round drill holes met by an entity search against one inner rout
// loop: a hole whose centre lies inside the loop and that no loop edge comes
// within its radius plus the half tool of is inside; one that an edge comes
// that close to is touching (inside or out). The search ends once three
// holes are inside.
class HoleInLoopSearchVisitor : public ZrEntityVisitor {
public:
    HoleInLoopSearchVisitor(std::vector<ZrEntity*>* touching, ZrGeoLoop* loop, double halfTool)
        : touchingList(touching), loop(loop), halfTool(halfTool) {}

    bool IsInterrupt() override { return interrupted; }
    void Access(void* item) override;

    std::vector<ZrEntity*>* touchingList;  // the caller's; receives the touching holes
    ZrGeoLoop* loop;                       // borrowed
    double halfTool;
    bool interrupted = false;
    int insideCount = 0;
    int touchingCount = 0;
};
