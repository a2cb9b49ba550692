// The pad measurement of the BOM standard analysis: the first pad of a
// two-pad component measured along and across the line through both pads.
#include <cmath>
#include <memory>

#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/shapes/ZrGeo.h"
#include "deskshell/bom/BomStandardAnalysis.h"

namespace {

struct EntityRelease {
    void operator()(ZrEntity* entity) const {
        if (entity) entity->Release();
    }
};
using EntityCopy = std::unique_ptr<ZrEntity, EntityRelease>;

// Grows the box by the entity as the measurement sees it: a line by its end
// points (its width does not count), an arc by its circular arc, anything
// else by its drawn box.
void AddExtent(BoundBox& box, ZrEntity* entity) {
    switch (entity->GetEntityType()) {
    case ENTITY_SEG: {
        const ZrSeg* seg = static_cast<ZrSeg*>(entity);
        box.Combine(seg->GetStartPoint().x, seg->GetStartPoint().y);
        box.Combine(seg->GetEndPoint().x, seg->GetEndPoint().y);
        break;
    }
    case ENTITY_ARC: {
        const ZrBoundBox2d arc = static_cast<ZrArc*>(entity)->TransToAcGeArc2d().GetBoundBox();
        if (arc.IsValid()) box.Combine(BoundBox(arc.minx, arc.maxx, arc.miny, arc.maxy));
        break;
    }
    default:
        box.Combine(entity->GetBoundBox());
        break;
    }
}

// The direction of the line from the first pad's box centre to the
// second's, in radians; 0 when either box is empty.
double PairAxis(ZrGeoShape* first, ZrGeoShape* second) {
    const BoundBox a = first->GetBoundBox();
    const BoundBox b = second->GetBoundBox();
    if (!a.IsValid() || !b.IsValid()) return 0.0;
    const AcGePoint2d c1 = a.Center();
    const AcGePoint2d c2 = b.Center();
    return std::atan2(c2.y - c1.y, c2.x - c1.x);
}

// The symbol's width and height, for rectangles and obrounds.
bool SymbolExtents(ZrSymbol* symbol, double& symbolWidth, double& symbolHeight) {
    switch (symbol->GetSymbolType()) {
    case SYMBOL_RECT:
        symbolWidth = static_cast<ZrSymbolRect*>(symbol)->GetWidth();
        symbolHeight = static_cast<ZrSymbolRect*>(symbol)->GetHeight();
        return true;
    case SYMBOL_OBROUND:
        symbolWidth = static_cast<ZrSymbolObRound*>(symbol)->GetWidth();
        symbolHeight = static_cast<ZrSymbolObRound*>(symbol)->GetHeight();
        return true;
    default:
        return false;
    }
}

// Measures a pad copy already turned so that the pair runs along the X
// axis. A rectangle or obround gives its exact extents: its width lies
// along the pair when its own X axis (the pad's turn) is nearer the pair
// axis than its Y axis. Surfaces and other pads give the extents of their
// box, X along the pair.
bool MeasureTurnedPad(ZrEntity* pad, double& width, double& length) {
    ZrSymbol* symbol = pad->GetSymbol();
    double symbolWidth = 0;
    double symbolHeight = 0;
    if (symbol && SymbolExtents(symbol, symbolWidth, symbolHeight)) {
        const double turn = pad->GetEntityType() == ENTITY_FLASH ? static_cast<ZrFlash*>(pad)->GetAngle() : 0.0;
        const bool widthAlongPair = std::fabs(std::cos(turn)) >= std::fabs(std::sin(turn));
        length = widthAlongPair ? symbolWidth : symbolHeight;
        width = widthAlongPair ? symbolHeight : symbolWidth;
        return true;
    }
    if (symbol && pad->GetEntityType() != ENTITY_FLASH) return false;
    const BoundBox box = pad->GetBoundBox();
    if (!box.IsValid()) return false;
    length = box.Width();
    width = box.Height();
    return true;
}

}  // namespace

bool BomStandardAnalysis::MeasurePadSize(ZrGeoShape* first, ZrGeoShape* second, double& width,
                                         double& length) const {
    if (!first || !second || !first->GetSourceEntity() || !second->GetSourceEntity()) return false;
    // Turned about the centre of the pair's joint box, by the angle that
    // lays the pair along the X axis. Only the first pad is measured, so
    // only it is copied; the turn's centre does not change its extents.
    BoundBox joint;
    AddExtent(joint, first->GetSourceEntity());
    AddExtent(joint, second->GetSourceEntity());
    if (!joint.IsValid()) return false;
    EntityCopy pad(first->GetSourceEntity()->Clone());
    if (!pad) return false;
    pad->Rotated(joint.Center(), -PairAxis(first, second));
    return MeasureTurnedPad(pad.get(), width, length);
}
