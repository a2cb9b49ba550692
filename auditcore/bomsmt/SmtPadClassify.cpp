/*
 * Tells by the drill holes around a shape whether it is no pad (0), a pad not counted as plug-in
 * (1) or a plug-in pad (2). IsMaskPlugShp judges one shape by its size and the holes nested with
 * it, IsPlugPad a group of shapes by the holes in their joint box. Both record a hole they accept
 * as "bool_entity_plughole" on the hole itself. IsPlugPad passes over holes marked that way, so
 * earlier calls of either method influence its result.
 */
#include <algorithm>

#include "auditcore/bomsmt/SmtAnalyze.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/ZrGeo.h"

// Sizes in millimetres that tell pads apart by the holes under them.
namespace {

constexpr double kLeastPlugHole = 0.51;     // a plug-in hole is strictly wider and higher
constexpr double kLargestPlugHole = 3.19;   // and strictly narrower and lower
constexpr double kLargeRoundPad = 3.1;      // a round pad this large ...
constexpr double kLargeHole = 2.2;          // ... around a hole this large is no joint
constexpr double kLargestSmdDot = 0.9;      // a round shape without a hole wider is no pad
constexpr double kLeastSmdDot = 0.19;       // nor one narrower
constexpr double kMaskClearance = 0.254;    // mask margin around a paste dot that makes it no pad

bool IsRound(ZrGeoShape* shape) { return shape->GetGeoRef() && shape->GetGeoRef()->GetGeoType() == GEO_CIRCLE; }

// The value read is discarded: what counts is that GetValue succeeds, not what the key is set to.
bool HasKey(ZrEntity* entity, const char* key) {
    const Attribute* table = entity->GetObjectAttribute();
    _variant_t value;
    return table && table->GetValue(key, value);
}

void MarkPlugHole(ZrEntity* hole) {
    Attribute* table = hole->GetObjectAttribute();
    if (!table) {
        table = Attribute::Create();
        hole->SetObjectAttribute(table);
    }
    table->SetValue("bool_entity_plughole", ZrVariant::FromInt(1));
}

bool InPlugWindow(const BoundBox& hole) {
    return hole.Width() > kLeastPlugHole && hole.Height() > kLeastPlugHole && hole.Width() < kLargestPlugHole &&
           hole.Height() < kLargestPlugHole;
}

// Both sides must be below the limit, and the comparisons are strict. A slot of 0.4 by 1.0 is
// therefore neither below, inside nor above the window, and the same holds for a hole of exactly
// 0.51.
bool BelowPlugWindow(const BoundBox& hole) {
    return hole.Width() < kLeastPlugHole && hole.Height() < kLeastPlugHole;
}

bool AbovePlugWindow(const BoundBox& hole) {
    return hole.Width() > kLargestPlugHole && hole.Height() > kLargestPlugHole;
}

// Looks at the width alone, which is enough because the callers apply it to round shapes.
bool IsSmdDotSize(const BoundBox& box) { return box.Width() <= kLargestSmdDot && box.Width() >= kLeastSmdDot; }

std::vector<ZrEntity*> SearchAround(ZrLayerref* layer, const BoundBox& box, double radius) {
    std::vector<ZrEntity*> found;
    layer->PointSearchEntity(box.Center(), radius, found);
    return found;
}

}  // namespace

int SmtAnalyze::IsMaskPlugShp(ZrLayerref* layer, ZrGeoShape* shape) {
    if (!drillLayer) return 1;
    const BoundBox s = shape->GetBoundBox();
    const bool round = IsRound(shape);
    // The radius is the longer side, about twice what the shape reaches from its centre, so
    // neighbouring holes can turn up too; the containment test below sorts them out.
    const std::vector<ZrEntity*> holes = SearchAround(drillLayer, s, std::max(s.Width(), s.Height()));
    if (holes.empty()) {
        if (!round) return 1;
        if (!IsSmdDotSize(s)) return 0;
        // Paste layers are checked against the mask layer of their own side. A shape on another
        // layer, or one whose mask layer is missing, stays a pad.
        ZrLayerref* partner = nullptr;
        if (layer && layer == topPasteLayer)
            partner = topMaskLayer;
        else if (layer && layer == botPasteLayer)
            partner = botMaskLayer;
        if (!partner) return 1;
        BoundBox grown = s;
        grown.Extend(kMaskClearance);
        for (ZrEntity* opening : SearchAround(partner, s, s.Width()))
            if (opening->GetBoundBox().Contain(grown)) return 0;
        return 1;
    }
    bool nested = false;
    int result = 0;
    for (ZrEntity* hole : holes) {
        const BoundBox h = hole->GetBoundBox();
        // Either may contain the other: a hole larger than its pad counts as nested too.
        if (!s.Contain(h) && !h.Contain(s)) continue;
        nested = true;
        // The first nested hole inside the window decides, whatever the holes before it gave. A
        // round 3.2 pad around a 2.5 hole gives 0; around a 2.0 hole, if not marked as npth, it
        // gives 2 and the hole is marked.
        if (InPlugWindow(h)) {
            if (HasKey(hole, "bool_entity_npth")) return 0;
            if (round && s.Width() >= kLargeRoundPad && s.Height() >= kLargeRoundPad && h.Width() >= kLargeHole &&
                h.Height() >= kLargeHole)
                return 0;
            MarkPlugHole(hole);
            return 2;
        }
        // A small hole leaves a shape that is not round a pad; a round shape with such a hole
        // keeps 0.
        if (!round && BelowPlugWindow(h)) result = 1;
    }
    if (nested) return result;
    // Holes were near but none nested, so the size rule for round shapes applies as if there were
    // no hole, though without the mask check.
    return round && !IsSmdDotSize(s) ? 0 : 1;
}

int SmtAnalyze::IsPlugPad(std::vector<ZrGeoShape*>& net) {
    if (!drillLayer) return 1;
    BoundBox b;
    for (ZrGeoShape* shape : net) b.Combine(shape->GetBoundBox());
    std::vector<ZrEntity*> holes;
    for (ZrEntity* hole : SearchAround(drillLayer, b, std::max(b.Width(), b.Height()))) {
        const BoundBox h = hole->GetBoundBox();
        // Slots that are small one way and larger the other remain candidates here, unlike in
        // InPlugWindow.
        if (BelowPlugWindow(h) || AbovePlugWindow(h)) continue;
        if (HasKey(hole, "bool_entity_plughole") || HasKey(hole, "bool_entity_npth")) continue;
        holes.push_back(hole);
    }
    if (holes.empty()) return 1;
    if (net.size() == 1) {
        const BoundBox shapeBox = net.front()->GetBoundBox();
        // A single shape marks each hole it holds, so several holes still give 2, unlike in a
        // group.
        bool marked = false;
        for (ZrEntity* hole : holes)
            if (b.Contain(hole->GetBoundBox()) && shapeBox.Contain(hole->GetCenterPoint())) {
                MarkPlugHole(hole);
                marked = true;
            }
        return marked ? 2 : 1;
    }
    std::size_t collected = 0;
    for (ZrEntity* hole : holes) {
        const AcGePoint2d centre = hole->GetCenterPoint();
        for (ZrGeoShape* shape : net)
            if (shape->GetBoundBox().Contain(centre)) {
                ++collected;
                // Leaving at the first shape counts a hole once, even where several shapes overlap
                // on it.
                break;
            }
    }
    // In a group, two or more centred holes give 1, none gives 0, and exactly one gives 2.
    if (collected >= 2) return 1;
    if (collected == 0) return 0;
    MarkPlugHole(holes.front());
    return 2;
}
