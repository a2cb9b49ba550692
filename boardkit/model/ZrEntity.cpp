#include "boardkit/model/ZrEntity.h"

ZrEntity::~ZrEntity() = default;

// The inverse is taken before the feature moves, so the way back does not
// depend on the transformed geometry.
void ZrEntity::Draw(ZrContext* context, AcGeMatrix2d matrix) {
    const AcGeMatrix2d back = matrix.inverse();
    TransFormBy(matrix);
    Draw(context);
    TransFormBy(back);
}

void ZrEntity::TransToGeoShapes(AcGeMatrix2d matrix, std::vector<ZrGeoShape*>& shapes) {
    const AcGeMatrix2d back = matrix.inverse();
    TransFormBy(matrix);
    TransToGeoShapes(shapes);
    TransFormBy(back);
}
