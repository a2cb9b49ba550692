#pragma once

#include <vector>

#include "boardkit/shapes/ZrGeoShapeVisitor.h"

class ZrGeoShape;

// Tells, inside a box search over a layer's shapes, whether any shape touches
// the base shape (closer than 1e-8). Each touching shape met while the
// search runs is appended to the caller's list and sets the caller's stop
// flag, which ends the search. Without a stop flag the search runs to the
// end and every touching shape is appended.
class HasTouchGeoshapeVistor : public ZrGeoShapeVisitor {
public:
    HasTouchGeoshapeVistor() = default;
    HasTouchGeoshapeVistor(ZrGeoShape* base, std::vector<ZrGeoShape*>* result, bool* stop = nullptr)
        : m_pResult(result), m_pBaseShape(base), m_pStop(stop) {}

    bool IsInterrupt() override { return m_pStop && *m_pStop; }
    void Access(void* item) override;

    void SetResultList(std::vector<ZrGeoShape*>* result) { m_pResult = result; }
    void SetBaseShape(ZrGeoShape* base) { m_pBaseShape = base; }
    void SetStopFlag(bool* stop) { m_pStop = stop; }

private:
    std::vector<ZrGeoShape*>* m_pResult = nullptr;
    ZrGeoShape* m_pBaseShape = nullptr;
    bool* m_pStop = nullptr;
};
