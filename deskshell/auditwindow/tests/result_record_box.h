#pragma once
// What a result record shows on the board, as a box: for the tests that
// check the navigator brings a record into view.
#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/BoundBox.h"

namespace navfix {

// The box of what a record shows on the board: its gap, its boxes or its
// features (invalid for a whole layer).
inline BoundBox RecordBox(ResultBase* record) {
    BoundBox box;
    if (auto* gap = dynamic_cast<ResultShowSegSpirit*>(record)) {
        box.Combine(gap->firstPoint.x, gap->firstPoint.y);
        box.Combine(gap->secondPoint.x, gap->secondPoint.y);
    } else if (auto* one = dynamic_cast<ResultShowBoundboxSpirit*>(record)) {
        box.Combine(one->box);
    } else if (auto* many = dynamic_cast<ResultShowBoundboxSpirits*>(record)) {
        for (const BoundBox& b : many->boxes) box.Combine(b);
    } else if (auto* feature = dynamic_cast<ResultShowEntity*>(record)) {
        if (feature->entity) box.Combine(feature->entity->GetBoundBox());
    } else if (auto* features = dynamic_cast<ResultShowEntities*>(record)) {
        for (ZrEntity* entity : features->entities)
            if (entity) box.Combine(entity->GetBoundBox());
    }
    return box;
}

}  // namespace navfix
