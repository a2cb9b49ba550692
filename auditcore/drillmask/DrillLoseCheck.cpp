/*
 * Reduces a copy of the drill drawing to the marks that nothing else accounts for, by deleting in
 * passes. StartAnalyze makes the copy, then removes repeated outline strokes, then whole nets
 * judged by position, drill hole or outline feature, then nets lying under text records. The
 * passes share workLayer and profileLoop, and they must run in that order. A pass gathers its
 * candidates first and unlinks them after its scan, so the layer does not change while it is being
 * walked. Nets are judged mostly by their joined bounding boxes, not by exact geometry.
 */
#include "auditcore/drillmask/DrillLoseCheck.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "auditcore/copper/ShapeGroups.h"
#include "auditcore/intake/GerberSetIntake.h"
#include "auditcore/outline/SearchSameEntityVisitor.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrDerivedLayer.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "platform/Bitmap.h"

namespace {

constexpr double kTol = 1e-8;

// An empty list gives a default BoundBox, so callers that need a real box must rule out empty nets
// first, as SearchedHole does.
BoundBox NetBox(const std::vector<ZrGeoShape*>& shapes) {
    BoundBox box;
    for (ZrGeoShape* s : shapes) box.Combine(s->GetBoundBox());
    return box;
}

AcGePoint2d Position(ZrEntity* e) {
    if (e->GetEntityType() == ENTITY_FLASH) return static_cast<ZrFlash*>(e)->GetPosition();
    return e->GetCenterPoint();
}

}  // namespace

// ------------------------------------------------------------------ matching visitor

void SearchConnectDrillVisitor::Access(void* item) {
    ZrEntity* e = static_cast<ZrEntity*>(item);
    if (!MarkSearched(e)) return;
    const BoundBox own = e->GetBoundBox();
    BoundBox grown = own;
    grown.Extend(0.2);
    // Covers a mark about as large as its hole: a hole box from 0 to 1 grows to -0.2..1.2 and
    // holds a mark from -0.1 to 1.1.
    bool hit = grown.Contain(netBox);
    if (!hit) {
        // The mark's box grown once for this test, whatever was visited before.
        BoundBox wide = netBox;
        wide.Extend(0.4);
        const AcGePoint2d p = Position(e), c = own.Center();
        // Covers a mark larger than its hole: a mark from 0 to 2 grows to -0.4..2.4 and holds a
        // hole from 0.9 to 1.5, grown to 0.7..1.7. The centring test compares the entity's
        // position with its own box centre, not with the mark's centre.
        hit = wide.Contain(grown) && std::fabs(p.x - c.x) <= 0.1 && std::fabs(p.y - c.y) <= 0.1;
    }
    // Covers marks drawn with strokes, where the box says little about the hole's place. Only
    // segments are looked at, and a null shape list skips this test.
    if (!hit && shapes) {
        const AcGePoint2d p = Position(e);
        for (ZrGeoShape* s : *shapes) {
            ZrGeo* geo = s->GetGeoRef();
            if (!geo || geo->GetGeoType() != GEO_SEG) continue;
            ZrGeoSeg* seg = static_cast<ZrGeoSeg*>(geo);
            const AcGePoint2d a = seg->GetStartPoint(), b = seg->GetEndPoint();
            const AcGePoint2d mid((a.x + b.x) / 2, (a.y + b.y) / 2);
            if (p.distanceTo(mid) <= 0.1 || p.distanceTo(a) <= 0.1 || p.distanceTo(b) <= 0.1) {
                hit = true;
                break;
            }
        }
    }
    if (hit) {
        found.push_back(e);
        isFound = true;
    }
}

// ------------------------------------------------------------------ check

DrillLoseCheck::~DrillLoseCheck() {
    // StartAnalyze nulls the field after its own release, so the loop is not released twice.
    if (profileLoop) profileLoop->Release();
}

void DrillLoseCheck::StartAnalyze() {
    // A missing input ends the run silently and leaves workLayer as it was; a failed copy further
    // down leaves it null.
    if (!drawingLayer || !drillLayer || !outlineLayer || !step) return;
    // A rerun replaces the copy of the earlier run instead of piling up
    // copies; a layer of the copy's name that no check made stays.
    ZrLayer* source = drawingLayer->GetLayer();
    if (!source) return;
    const std::wstring name = ClaimDerivedLayerName(step->GetJob(), std::wstring(source->GetName()) + L"_cpy",
                                                    kDrillCheckCopyMark, EarlierOutput::Replace, source);
    workLayer = LayerBackup(drawingLayer, name);
    if (!workLayer) return;
    // The mark lets the next run tell this copy from a foreign layer of the same name, so it must
    // be set before anything else can end the run.
    MarkDerivedLayer(workLayer->GetLayer(), kDrillCheckCopyMark);
    workLayer->SetDirty(true);
    workLayer->Update();
    profileLoop = step->GetProfileGeoLoop();
    // Outline strokes go before nets are extracted, because a net is kept or deleted whole and a
    // mark touching the outline could otherwise share its net.
    DeleteKeepOutLine();
    SearchedHole();
    DelText();
    if (profileLoop) {
        profileLoop->Release();
        profileLoop = nullptr;
    }
}

void DrillLoseCheck::DeleteNets(const std::vector<const std::vector<ZrGeoShape*>*>& nets) {
    std::vector<ZrEntity*> removal;
    std::set<ZrEntity*> listed;
    for (const auto* net : nets)
        for (ZrGeoShape* s : *net) {
            ZrEntity* e = s->GetSourceEntity();
            // Several shapes can come from one entity. The set lets it into the list once, so it
            // is unlinked and released once; shapes without a source entity are passed over.
            if (e && listed.insert(e).second) removal.push_back(e);
        }
    if (removal.empty()) return;
    for (ZrEntity* e : removal) {
        ZrLayerref::UnlinkEntity(e);
        e->Release();
    }
    workLayer->SetDirty(true);
    workLayer->Update();
}

void DrillLoseCheck::DeleteKeepOutLine() {
    std::vector<ZrEntity*> same;
    for (ZrEntity* e : outlineLayer->GetAllEntity()) {
        AcGePoint2d s, t;
        if (e->GetEntityType() == ENTITY_SEG) {
            s = static_cast<ZrSeg*>(e)->GetStartPoint();
            t = static_cast<ZrSeg*>(e)->GetEndPoint();
        } else if (e->GetEntityType() == ENTITY_ARC) {
            s = static_cast<ZrArc*>(e)->GetStartPoint();
            t = static_cast<ZrArc*>(e)->GetEndPoint();
        } else {
            continue;
        }
        BoundBox box(std::min(s.x, t.x), std::max(s.x, t.x), std::min(s.y, t.y), std::max(s.y, t.y));
        // A horizontal or vertical stroke gives a box without height or width; the growth makes it
        // 0.02 thick, so the search has an area to work with.
        box.Extend(0.01);
        std::vector<ZrEntity*> found;
        SearchSameEntityVisitor visitor(&found, e);
        workLayer->EntitySearchDiy(box, visitor);
        // Two outline strokes may match the same work entity, which must still be released just
        // once.
        for (ZrEntity* f : found)
            if (std::find(same.begin(), same.end(), f) == same.end()) same.push_back(f);
    }
    if (same.empty()) return;
    for (ZrEntity* e : same) {
        ZrLayerref::UnlinkEntity(e);
        e->Release();
    }
    workLayer->SetDirty(true);
    workLayer->Update();
}

// Picks the first net that spans the whole outline layer to within 0.2 on the sides, which a slot
// or cutout inside the board does not. The result is -1 when no net does.
int DrillLoseCheck::FindProfileNet(ZrLayerref* outline) {
    const BoundBox whole = outline->GetBoundBox();
    for (const auto& net : outline->GetNets()) {
        BoundBox box = NetBox(net.second);
        box.Extend(0.2);
        if (box.Contain(whole)) return net.first;
    }
    return -1;
}

bool DrillLoseCheck::CheckDDRefGko(const BoundBox& netBox, ZrLayerref* outline, int profileNet) {
    outline->NetExtract(kNetGap);
    for (const auto& net : outline->GetNets()) {
        // The board frame has to be left out: on a 100 by 80 board its box centre is (50, 40), so
        // a mark at (50.2, 40) would count as explained by it.
        if (net.first == profileNet) continue;
        const BoundBox box = NetBox(net.second);
        if (box.IsOverLap(netBox) && box.Center().distanceTo(netBox.Center()) < 0.5) return true;
    }
    return false;
}

void DrillLoseCheck::SearchedHole() {
    const int profileNet = FindProfileNet(outlineLayer);
    workLayer->NetExtract(kNetGap);
    BoundBox board = outlineLayer->GetBoundBox();
    // Shrinks the box, so marks at the very edge go too: an outline from 0 to 100 leaves
    // 0.2..99.8, and a mark reaching 99.9 is removed without a look for its hole.
    board.Extend(-0.2);
    std::map<std::int32_t, std::vector<ZrGeoShape*>> nets;
    workLayer->GetNetShapes(nets);
    std::vector<const std::vector<ZrGeoShape*>*> doomed;
    for (const auto& net : nets) {
        const std::vector<ZrGeoShape*>& shapes = net.second;
        if (shapes.empty()) continue;
        const BoundBox box = NetBox(shapes);
        bool remove = !board.Contain(box);
        // Catches marks inside the outline's box but outside a board that is not rectangular. One
        // point of the first shape decides for the whole net; without a profile loop the box test
        // stands alone.
        if (!remove && profileLoop) {
            AcGePoint2d p;
            if (shapes.front()->GetGeoRef() && shapes.front()->GetGeoRef()->GetAnyPoint(p) && !profileLoop->IsPointIn(p))
                remove = true;
        }
        if (!remove) {
            SearchConnectDrillVisitor visitor(&shapes, box);
            // A mark counts up to 0.2 beyond the net's box.
            BoundBox reach = box;
            reach.Extend(0.2);
            drillLayer->EntitySearchDiy(reach, visitor);
            // The outline is consulted only when no hole was found, which spares its net
            // extraction for matched marks.
            remove = visitor.isFound || CheckDDRefGko(box, outlineLayer, profileNet);
        }
        // The list points into the nets map, so DeleteNets must run while that map is alive and
        // unchanged.
        if (remove) doomed.push_back(&shapes);
    }
    DeleteNets(doomed);
}

// A net goes when its box overlaps at least one text record's box; without records the copy stays
// as SearchedHole left it.
void DrillLoseCheck::DelText() {
    if (workLayer->GetAllEntity().empty()) return;
    std::vector<LayerTextRecord> texts;
    LayerTextRemover remover(30, std::string(), BoundBox());
    remover.RemoveText(workLayer, texts);
    workLayer->NetExtract(kNetGap);
    if (texts.empty()) return;
    std::map<std::int32_t, std::vector<ZrGeoShape*>> nets;
    workLayer->GetNetShapes(nets);
    std::vector<const std::vector<ZrGeoShape*>*> doomed;
    for (const auto& net : nets) {
        const BoundBox box = NetBox(net.second);
        for (const LayerTextRecord& t : texts)
            if (box.IsOverLap(t.box)) {
                doomed.push_back(&net.second);
                break;
            }
    }
    DeleteNets(doomed);
}

// ------------------------------------------------------------------ texts

void LayerTextRemover::RemoveText(ZrLayerref* layer, std::vector<LayerTextRecord>& out) {
    // Results are cleared before the null test, so a null layer gives empty output instead of that
    // of the previous call.
    out.clear();
    mask.clear();
    maskWidth = maskHeight = 0;
    if (!layer) return;
    layer->NetExtract(kNetGap);
    struct HeightClass {
        double height;
        BoundBox box;
        int count = 0;
        std::vector<ZrGeoShape*> shapes;
    };
    std::vector<HeightClass> classes;
    for (const auto& net : layer->GetNets()) {
        std::map<int, BoundBox> boxes;
        std::map<int, std::vector<ZrGeoShape*>> groups;
        GroupShapesWithBoxes(net.second, boxes, groups);
        for (const auto& g : groups) {
            const BoundBox& b = boxes[g.first];
            if (!(b.Width() - b.Height() < kTol)) continue;
            // A class keeps the height of its first member: 1.00 opens a class, 1.08 joins it, and
            // 1.15 opens another although it is close to 1.08.
            auto it = std::find_if(classes.begin(), classes.end(),
                                   [&](const HeightClass& c) { return std::fabs(c.height - b.Height()) <= 0.1; });
            if (it == classes.end()) {
                classes.push_back(HeightClass{b.Height(), BoundBox(), 0, {}});
                it = classes.end() - 1;
            }
            it->box.Combine(b);
            ++it->count;
            it->shapes.insert(it->shapes.end(), g.second.begin(), g.second.end());
        }
    }
    if (classes.empty()) return;
    const HeightClass* best = &classes.front();
    for (const HeightClass& c : classes)
        if (c.count > best->count) best = &c;
    const double h = best->height;
    // Pixels per unit, aimed at characters 30 pixels high: height 0.5 gives 60, height 2 gives 15,
    // and height 0.2 would give 150 but is held at 90. The cap also covers a height of zero.
    double s = (h > 0.9 && h < 1.1) ? 30.0 : std::min(30.0 / h, 90.0);
    // Bounds the bitmap's memory: an area of 20000 at scale 90 would need 162 million pixels, at
    // scale 30 only 18 million.
    if (best->box.Area() * s * s > 131072000.0) s = 30.0;
    scale = s;
    std::vector<ZrGeoShape*> strokes, owned;
    for (ZrGeoShape* shape : best->shapes) {
        ZrGeo* geo = shape->GetGeoRef();
        if (geo && geo->GetGeoType() == GEO_SEG) {
            // Strokes are thinned on copies, because the originals belong to the layer and must
            // keep their width.
            ZrGeoSeg* copy = new ZrGeoSeg(*static_cast<ZrGeoSeg*>(geo));
            copy->SetHalfWidth(0.0254);
            owned.push_back(ZrGeoShape::Create(copy));
        } else if (geo && geo->GetGeoType() == GEO_ARC) {
            ZrGeoArc* copy = new ZrGeoArc(*static_cast<ZrGeoArc*>(geo));
            copy->SetWidthHalf(0.0254);
            owned.push_back(ZrGeoShape::Create(copy));
        } else {
            strokes.push_back(shape);
        }
    }
    strokes.insert(strokes.end(), owned.begin(), owned.end());
    BoundBox view = best->box;
    // The margin keeps strokes at the border inside the picture: a 10 by 1 box becomes 12 by 3, or
    // 360 by 90 pixels at scale 30.
    view.Extend(1.0);
    const int width = static_cast<int>(std::lround(view.Width() * s));
    const int height = static_cast<int>(std::lround(view.Height() * s));
    platform::MemoryDC dc;
    std::unique_ptr<platform::Bitmap> bitmap = ZrCreateBitmapMemory(&dc, width, height);
    // If the bitmap or the drawing fails, the mask stays empty with both sizes 0.
    if (bitmap) {
        platform::Bitmap* old = dc.SelectBitmap(bitmap.get());
        if (DrawGeoShapeOnDc(&dc, strokes, view, width, height, 0x000000, 0x0000FF)) {
            maskWidth = width;
            maskHeight = height;
            mask.assign(static_cast<std::size_t>(width) * height, 255);
            for (int row = 0; row < height; ++row) {
                const std::uint8_t* line = bitmap->ScanLine(height - 1 - row);
                for (int x = 0; x < width; ++x)
                    if (line[x * 4 + 2]) mask[static_cast<std::size_t>(row) * width + x] = 0;
            }
        }
        // The bitmap is destroyed before dc, being declared after it, so it must be deselected
        // here.
        dc.SelectBitmap(old);
    }
    for (ZrGeoShape* shape : owned) shape->Release();
    // No character recognition reads the mask: no text is reported.
}
