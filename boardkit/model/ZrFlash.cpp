/*
 * Models a pad as a position, an angle and a pointer to a symbol it does not own. Drawing and
 * shape making pass the position and angle on to that symbol. The moves, turns and mirrorings here
 * set the dirty mark, which makes GetBoundBox recompute its cached box on the next call. A
 * reflection also exchanges the symbol for its mirrored counterpart, since an angle alone cannot
 * express it.
 */
#include "boardkit/model/ZrFlash.h"

#include <cmath>

#include "boardkit/model/ObjectBlocks.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "geometry/ZrMath.h"

namespace {

// Adds the turn and brings the sum back by one turn at most on either side.
double TurnedAngle(double angle, double turn) {
    double a = angle + turn;
    // One correction is enough while both values lie within one turn: 3pi/2 plus pi gives 5pi/2,
    // which becomes pi/2.
    if (a > ZrMath::kTwoPi) a -= ZrMath::kTwoPi;
    if (a < 0) a += ZrMath::kTwoPi;
    return a;
}

}  // namespace

ZrFlash* ZrFlash::Create() {
    return new ZrFlash();
}

void ZrFlash::Release() {
    Destroy();
}

void ZrFlash::Rotated(AcGePoint2d centre, double angle) {
    if (std::fabs(angle) < 1e-8) return;
    m_position.transformBy(AcGeMatrix2d::rotation(angle, centre));
    SetDirty(true);
    if (IsTurnable()) m_angle = TurnedAngle(m_angle, angle);
}

BoundBox ZrFlash::GetBoundBox() {
    if (!m_pSymbol) return BoundBox();
    if (HasCachedBox()) return m_box;
    if (std::fabs(m_angle) > 1e-7) {
        // A turned symbol: the union of its placed shapes' boxes.
        std::vector<ZrGeoShape*> shapes;
        m_pSymbol->TransToGeoShape(m_position, m_angle, shapes);
        BoundBox b;
        for (ZrGeoShape* s : shapes) {
            b.Combine(s->GetGeoRef()->GetBoundBox());
            s->Release();
        }
        return StoreBox(b);
    }
    // At angle 0 shifting the symbol's own box is enough, so no shapes have to be made.
    BoundBox b = m_pSymbol->GetBoundBox();
    b.Offset(m_position.x, m_position.y);
    return StoreBox(b);
}

void ZrFlash::Draw(ZrContext* context) {
    if (m_pSymbol) m_pSymbol->Draw(context, m_position, m_angle, this);
}

ZrEntity* ZrFlash::Clone() {
    return CopyTo(Create());
}

ZrEntity* ZrFlash::CloneIn(ObjectBlocks& blocks) {
    return CopyTo(InBlock(new (blocks.RoomFor<ZrFlash>()) ZrFlash));
}

// Expects a freshly made pad, whose dirty mark is already set, so the box is not copied. Polarity
// is the only mark carried over; the in-block mark set by CloneIn stays as it is for Destroy.
ZrFlash* ZrFlash::CopyTo(ZrFlash* c) const {
    c->m_position = m_position;
    c->m_angle = m_angle;
    c->m_pSymbol = m_pSymbol;
    c->SetPositive(IsPositive());
    return c;
}

void ZrFlash::Offset(double dx, double dy) {
    m_position = AcGePoint2d(m_position.x + dx, m_position.y + dy);
    SetDirty(true);
}

void ZrFlash::TransFormBy(AcGeMatrix2d matrix) {
    if (matrix.isEqualTo(AcGeMatrix2d::kIdentity)) return;
    m_position.transformBy(matrix);
    SetDirty(true);
    if (!IsTurnable()) return;
    // The linear part is a turn by phi, or a reflection across the x axis
    // followed by a turn by phi. A symbol turned by a and then reflected so
    // is the y-mirrored symbol turned by phi - a.
    const double phi = std::atan2(matrix(1, 0), matrix(0, 0));
    const double det = matrix(0, 0) * matrix(1, 1) - matrix(0, 1) * matrix(1, 0);
    if (det >= 0) {
        m_angle = TurnedAngle(m_angle, phi);
    } else {
        m_pSymbol = MirroredSymbol(m_pSymbol, 1);
        // Example: a pad at 30 degrees with x negated has phi = 180 degrees, so it becomes the
        // y-mirrored symbol at 150 degrees.
        m_angle = TurnedAngle(0, phi - m_angle);
    }
}

void ZrFlash::TransToGeoShapes(std::vector<ZrGeoShape*>& shapes) {
    if (m_pSymbol) m_pSymbol->TransToGeoShape(m_position, m_angle, shapes);
}

ZrEntity* ZrFlash::SetToMirroring(const AcGePoint2d& point, const int& mode, const bool& copy,
                                  const bool& aboutPoint) {
    const AcGePoint2d centre = aboutPoint ? point : GetBoundBox().Center();
    ZrFlash* result = copy ? Create() : this;
    // GetMirrorPtn reflects its argument in place, so a local point keeps this pad's position
    // intact when a copy is made.
    AcGePoint2d p = m_position;
    result->m_position = GetMirrorPtn(p, GetMirrorAixs(centre, mode));
    // A single reflection reverses the sense of turning; mode 2 reflects twice and so keeps it.
    result->m_angle = (mode == 0 || mode == 1) ? -m_angle : m_angle;
    result->SetPositive(IsPositive());
    result->SetDirty(true);
    result->m_pSymbol = MirroredSymbol(m_pSymbol, mode);
    if (copy) AppendMirrorEntityToLayer(result);
    return result;
}

void ZrFlash::ResizeGlobal(const double& size, const int& joinKind) {
    ResizeBySymbol(size, joinKind);
}

bool ZrFlash::IsTurnable() const {
    return m_pSymbol && m_pSymbol->GetSymbolType() != SYMBOL_CIRCLE;
}
