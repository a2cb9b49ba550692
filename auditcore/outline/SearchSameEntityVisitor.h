#pragma once

#include <vector>

#include "boardkit/model/ZrEntityVisitor.h"

class ZrEntity;

// Collects the entities of a searched layer that repeat one line or arc of
// the board outline: for an arc reference, arcs with matching ends (either
// way round, within 0.1) and a centre within 0.1; for a line reference,
// flashes and surfaces centred within 0.1 of it, lines whose ends match
// within 0.254, lines on the same straight line, parallel lines beside it
// drawn wider than 0.7, and dots on it. Any other reference finds nothing.
class SearchSameEntityVisitor : public ZrEntityVisitor {
public:
    SearchSameEntityVisitor(std::vector<ZrEntity*>* results, ZrEntity* reference)
        : results(results), reference(reference) {}
    void Access(void* item) override;

    std::vector<ZrEntity*>* results;
    ZrEntity* reference;

private:
    bool IsSame(ZrEntity* entity) const;
};
