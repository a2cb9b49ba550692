// The measure operation: point to point, contours, nets, annular rings and
// centres.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "auditcore/drillmask/CalculatRingTool.h"
#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/ZrOperations.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrText.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "platform/MessageTarget.h"
#include "platform/ViewHost.h"

namespace {

// Distances below this count as touching, and a ring must beat the best so far by more than this
// to replace it.
constexpr double kTouch = 1e-8;
constexpr double kMaxPickArea = 4000000.0;  // a 2000 x 2000 mm box
// Smallest search limit given to the ring calculation, used when the copper's box is smaller
// still.
constexpr double kRingLimit = 0.381;

// Null without a workspace, a current job or a work step, so callers need only this one check.
ZrStep* StepOf(ZrWorkspace* w) {
    ZrJob* job = w ? w->GetCurJob() : nullptr;
    return job ? job->GetWorkStep() : nullptr;
}

bool IsSelectable(ZrLayerref* l) {
    return l->IsWorkLayer() || l->IsAffectLayer();
}

// "%.<n>f" in the C locale.
std::string Fixed(double v, int decimals) {
    // to_chars ignores the locale, so the decimal separator is a point everywhere: Fixed(2.23607,
    // 3) gives "2.236".
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

platform::MessagePoint ToMsg(AcGePoint2d p) {
    return platform::MessagePoint{p.x, p.y};
}

// Distance with the two closest points of two shapes' geometries.
double PairDistance(ZrGeoShape* a, ZrGeoShape* b, AcGePoint2d& p1, AcGePoint2d& p2) {
    ZrGeo* ga = a->GetGeoRef();
    ZrGeo* gb = b->GetGeoRef();
    // Infinity never beats a best distance, so a shape without geometry drops out of the search
    // and leaves the result points alone.
    if (!ga || !gb) return std::numeric_limits<double>::infinity();
    return ga->DistanceTo(gb, p1, p2);
}

// Shapes inside these boxes cannot be closer than this gap, which is what lets GetNetDistance skip
// pairs. On an axis where the boxes overlap the gap is 0. Boxes 3 apart in x and 4 apart in y give
// 5.
double BoxGap(const BoundBox& a, const BoundBox& b) {
    const double dx = std::max({0.0, a.minx - b.maxx, b.minx - a.maxx});
    const double dy = std::max({0.0, a.miny - b.maxy, b.miny - a.maxy});
    return std::sqrt(dx * dx + dy * dy);
}

// A uniform grid over the boxes of one shape list, for the shapes whose box
// lies within a distance of a query box.
class BoxGrid {
public:
    // Keeps a reference to the boxes, so the caller's vector must outlive the grid and stay
    // unchanged. Each box is entered in every cell it overlaps.
    explicit BoxGrid(const std::vector<BoundBox>& boxes) : m_boxes(boxes) {
        m_all = BoundBox();
        double sum = 0.0;
        for (const BoundBox& b : boxes) {
            m_all.minx = std::min(m_all.minx, b.minx);
            m_all.maxx = std::max(m_all.maxx, b.maxx);
            m_all.miny = std::min(m_all.miny, b.miny);
            m_all.maxy = std::max(m_all.maxy, b.maxy);
            sum += std::max(b.maxx - b.minx, b.maxy - b.miny);
        }
        const double span = std::max(m_all.maxx - m_all.minx, m_all.maxy - m_all.miny);
        // The cell is as large as the average longer side of the boxes, so a typical box covers
        // few cells. The span / 1024 term limits the grid to about 1025 cells per axis: boxes of
        // 0.5 spread over 2048 get cells of 2, not 0.5. The 1e-6 keeps the divisions below valid
        // when all boxes are the same point.
        m_cell = std::max({sum / std::max<std::size_t>(1, boxes.size()), span / 1024.0, 1e-6});
        // The extra cell takes boxes ending exactly on the far edge: with a width of 10 and cells
        // of 2, the edge falls in cell 5, the sixth.
        m_nx = std::max(1, static_cast<int>(std::ceil((m_all.maxx - m_all.minx) / m_cell)) + 1);
        m_ny = std::max(1, static_cast<int>(std::ceil((m_all.maxy - m_all.miny) / m_cell)) + 1);
        m_cells.resize(static_cast<std::size_t>(m_nx) * m_ny);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            int x0, x1, y0, y1;
            Range(boxes[i], 0.0, x0, x1, y0, y1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) m_cells[static_cast<std::size_t>(y) * m_nx + x].push_back(i);
        }
        m_seen.assign(boxes.size(), 0);
    }

    // The indexes, ascending, of the boxes within reach of the box.
    void Query(const BoundBox& box, double reach, std::vector<std::size_t>& out) {
        out.clear();
        // A new stamp makes all marks in m_seen stale at once, so nothing has to be cleared
        // between queries. It is raised before use because the marks start at 0.
        ++m_stamp;
        int x0, x1, y0, y1;
        Range(box, reach, x0, x1, y0, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (std::size_t i : m_cells[static_cast<std::size_t>(y) * m_nx + x]) {
                    // A box lying in several cells is met several times but must be reported once.
                    if (m_seen[i] == m_stamp) continue;
                    m_seen[i] = m_stamp;
                    // The cells only give candidates; the exact gap decides. A gap equal to the
                    // reach still counts.
                    if (BoxGap(box, m_boxes[i]) <= reach) out.push_back(i);
                }
        // Cells are visited row by row, which mixes up the indexes. GetNetDistance relies on list
        // order to choose between equal distances.
        std::sort(out.begin(), out.end());
    }

private:
    void Range(const BoundBox& b, double reach, int& x0, int& x1, int& y0, int& y1) const {
        auto cx = [&](double v) {
            // Positions outside the grid go to the edge cells, so a query box beyond the grid
            // still finds the boxes along its border.
            return std::clamp(static_cast<int>(std::floor((v - m_all.minx) / m_cell)), 0, m_nx - 1);
        };
        auto cy = [&](double v) {
            return std::clamp(static_cast<int>(std::floor((v - m_all.miny) / m_cell)), 0, m_ny - 1);
        };
        // An infinite reach, as in the first query of GetNetDistance, takes the whole grid;
        // infinity cannot be converted to a cell number.
        const bool far = !std::isfinite(reach);
        x0 = far ? 0 : cx(b.minx - reach);
        x1 = far ? m_nx - 1 : cx(b.maxx + reach);
        y0 = far ? 0 : cy(b.miny - reach);
        y1 = far ? m_ny - 1 : cy(b.maxy + reach);
    }

    const std::vector<BoundBox>& m_boxes;
    BoundBox m_all;
    double m_cell = 1.0;
    int m_nx = 1, m_ny = 1;
    std::vector<std::vector<std::size_t>> m_cells;
    std::vector<unsigned> m_seen;
    unsigned m_stamp = 0;
};

}  // namespace

// ---- Net distance ----

void ZrMeasureOperation::GetNetDistanceAllPairs(const std::vector<ZrGeoShape*>& a, const std::vector<ZrGeoShape*>& b,
                                                AcGePoint2d& first, AcGePoint2d& second) {
    double best = std::numeric_limits<double>::infinity();
    for (ZrGeoShape* sa : a)
        for (ZrGeoShape* sb : b) {
            AcGePoint2d p1, p2;
            const double d = PairDistance(sa, sb, p1, p2);
            if (d < kTouch) {
                first = p1;
                second = p2;
                return;
            }
            if (d < best) {
                best = d;
                first = p1;
                second = p2;
            }
        }
}

void ZrMeasureOperation::GetNetDistance(const std::vector<ZrGeoShape*>& a, const std::vector<ZrGeoShape*>& b,
                                        AcGePoint2d& first, AcGePoint2d& second) {
    // The points keep their old values when either net has no shapes.
    if (a.empty() || b.empty()) return;
    // A pair whose boxes lie farther apart than the best distance so far
    // cannot improve it, so only the pairs within reach are measured; they
    // are measured in the same order as every pair would be, which keeps
    // the first touching pair and the first pair of the least distance.
    std::vector<BoundBox> boxes;
    boxes.reserve(b.size());
    for (ZrGeoShape* s : b) boxes.push_back(s->GetBoundBox());
    BoxGrid grid(boxes);
    double best = std::numeric_limits<double>::infinity();
    std::vector<std::size_t> near;
    for (ZrGeoShape* sa : a) {
        // The reach is the best distance so far, so the queries narrow as the search goes on: the
        // first returns all of b, and once a pair at 0.2 is known, only boxes within 0.2 come
        // back. If best shrinks inside the inner loop, the list already fetched merely holds some
        // pairs too many.
        grid.Query(sa->GetBoundBox(), best, near);
        for (std::size_t j : near) {
            AcGePoint2d p1, p2;
            const double d = PairDistance(sa, b[j], p1, p2);
            if (d < kTouch) {
                first = p1;
                second = p2;
                return;
            }
            if (d < best) {
                best = d;
                first = p1;
                second = p2;
            }
        }
    }
}

// ---- State ----

double ZrMeasureOperation::Radius() const {
    ZrContext* c = workspace ? workspace->GetActiveContext() : nullptr;
    // The pick radius is four screen pixels in model units, so it shrinks as the user zooms in: a
    // pixel width of 0.01 gives 0.04. Without an active context it is 0.
    return c ? 4.0 * c->GetPixelWidth() : 0.0;
}

// Drops the picks and empties the overlay, but does not take the selection marks off the shapes.
void ZrMeasureOperation::ResetState() {
    firstEntity = secondEntity = nullptr;
    firstNet = secondNet = MeasureNet();
    pickState = 0;
    if (workspace && workspace->GetSpirit()) workspace->GetSpirit()->ClearGeo();
}

void ZrMeasureOperation::OnModelChanged() {
    // The picked entities may no longer exist, so the pointers are dropped without being used, not
    // even to unmark them.
    firstEntity = secondEntity = nullptr;
    firstNet = secondNet = MeasureNet();
    pickState = 0;
}

// A net is kept as layer and id and its shapes are looked up at each use, because the layer may
// rebuild them between two clicks. An unknown id or an unset net gives an empty list.
std::vector<ZrGeoShape*> ZrMeasureOperation::NetShapes(const MeasureNet& net) {
    if (!net.layer) return {};
    const auto& nets = net.layer->GetNets();
    const auto it = nets.find(net.netId);
    return it == nets.end() ? std::vector<ZrGeoShape*>() : it->second;
}

void ZrMeasureOperation::MarkNet(const MeasureNet& net) {
    for (ZrGeoShape* s : NetShapes(net)) s->SetSelected(true);
}

void ZrMeasureOperation::DrawSpiritSeg() {
    ZrSpirit* spirit = workspace ? workspace->GetSpirit() : nullptr;
    if (!spirit) return;
    // Emptied first, so that only the result line remains in the overlay.
    spirit->ClearGeo();
    spirit->AppendGeo(new ZrGeoSeg(firstPoint, secondPoint, 0.0));
}

// ---- Clicks ----

void ZrMeasureOperation::OnLButtonDown(AcGePoint2d point) {
    if (!workspace) return;
    // State 0 means no first pick is pending, so this click starts a new measurement and removes
    // what the last one left on screen. In state 1 the first pick must survive.
    if (pickState == 0) {
        if (firstEntity) firstEntity->SetSelected(false);
        if (secondEntity) secondEntity->SetSelected(false);
        firstEntity = secondEntity = nullptr;
        // The picked nets' marks are cleared through their layers: the
        // layer's shapes may have been rebuilt since the pick.
        if (firstNet.layer) firstNet.layer->ClearGeoSelected();
        if (secondNet.layer && secondNet.layer != firstNet.layer) secondNet.layer->ClearGeoSelected();
        firstNet = secondNet = MeasureNet();
        if (workspace->GetSpirit()) workspace->GetSpirit()->ClearGeo();
    }
    const int type = workspace->GetMeasureType();
    switch (type) {
        case 0:
            MeasurePoint2Point(point);
            break;
        case 1:
            MeasureBetweenContours(point);
            break;
        case 2:
            MeasureBetweenNet(point);
            break;
        case 3:
            MeasureAnnularRing(point);
            break;
        case 4:
            MeasureBetweenCenter(point);
            break;
        default:
            break;
    }
    // State 2 lasts only within this call: the handler sets it when both points are known, and it
    // returns to 0 here so that the next click starts afresh. The annular ring handler never sets
    // it and reports through the status text instead.
    if (pickState == 2) {
        pickState = 0;
        if (type != 0) {
            // The other types show their result as a line between the two points, while point to
            // point removes its rubber band and label.
            DrawSpiritSeg();
        } else {
            if (ZrSpiritMeasure* m = workspace->GetSpiritMeasure()) {
                m->GetLabel()->SetText("");
                m->Update();
            }
            if (workspace->GetSpirit()) workspace->GetSpirit()->ClearGeo();
        }
        platform::SendTo(displayWnd,
                         platform::Message::Points(zrmsg::kMeasureDone, ToMsg(firstPoint), ToMsg(secondPoint)));
    }
    // In picture view the redraw rebuilds the board picture through the
    // workspace's UpdateImage.
    workspace->WorldRedraw();
}

void ZrMeasureOperation::OnRButtonDown(AcGePoint2d point) {
    (void)point;
    // Takes back a pending first pick. Its marks stay visible until the next left click, which
    // finds state 0 and clears them.
    if (pickState > 0) --pickState;
}

void ZrMeasureOperation::OnMouseMove(AcGePoint2d point) {
    // Only point to point has a live preview, and only between its first and second click.
    if (!workspace || pickState != 1 || workspace->GetMeasureType() != 0) return;
    secondPoint = point;
    if (ZrSpirit* spirit = workspace->GetSpirit()) {
        spirit->ClearGeo();
        // The other two corners of the rectangle spanned by the points. Its sides show DX and DY,
        // and the diagonal added last shows D.
        const AcGePoint2d c1(firstPoint.x, secondPoint.y), c2(secondPoint.x, firstPoint.y);
        spirit->AppendGeo(new ZrGeoSeg(firstPoint, c1, 0.0));
        spirit->AppendGeo(new ZrGeoSeg(c1, secondPoint, 0.0));
        spirit->AppendGeo(new ZrGeoSeg(secondPoint, c2, 0.0));
        spirit->AppendGeo(new ZrGeoSeg(c2, firstPoint, 0.0));
        spirit->AppendGeo(new ZrGeoSeg(firstPoint, secondPoint, 0.0));
    }
    ZrSpiritMeasure* measure = workspace->GetSpiritMeasure();
    // Without a font, a work step or the measure overlay only the label is left out; the rectangle
    // and the live message still follow the pointer.
    if (workspace->GetDirFont() && StepOf(workspace) && measure) {
        double dx = std::fabs(firstPoint.x - secondPoint.x);
        double dy = std::fabs(firstPoint.y - secondPoint.y);
        double d = std::sqrt(dx * dx + dy * dy);
        std::string unit = "mm";
        if (workspace->GetCurUnitMode() == 0) {
            // Millimetres to mils: 2.54 * 1000 / 25.4 = 100. Only the label is converted; the
            // messages carry the points as they are.
            dx = dx * 1000.0 / 25.4;
            dy = dy * 1000.0 / 25.4;
            d = d * 1000.0 / 25.4;
            unit = "mil";
        }
        const std::string label = "DX= " + Fixed(dx, 3) + " " + unit + ",DY= " + Fixed(dy, 3) + " " + unit +
                                  ",D= " + Fixed(d, 3) + " " + unit;
        ZrText* text = measure->GetLabel();
        text->SetFontParse(workspace->GetDirFont());
        text->SetPosition(point);
        text->SetFont(workspace->GetFontName());
        text->SetText(label);
        // The shift grows with the text, at ten per character plus 3. "DX= 1.000 mm,DY= 2.000
        // mm,D= 2.236 mm" has 37 characters and gives -373. It applies when the pointer is to the
        // right of the first point.
        const int wide = -10 * static_cast<int>(label.size()) - 3;
        const bool left = point.x <= firstPoint.x;
        const bool above = point.y >= firstPoint.y;
        measure->SetLabelOffset(left ? (above ? 0 : 13) : wide, above ? 8 : -18);
        measure->Update();
    }
    if (workspace->GetClientWindow()) workspace->GetClientWindow()->invalidate(true);
    platform::SendTo(displayWnd,
                     platform::Message::Points(zrmsg::kMeasureLive, ToMsg(firstPoint), ToMsg(secondPoint)));
}

void ZrMeasureOperation::MeasurePoint2Point(AcGePoint2d p) {
    if (pickState == 0) {
        firstPoint = p;
        pickState = 1;
    } else if (pickState == 1) {
        secondPoint = p;
        pickState = 2;
    }
}

void ZrMeasureOperation::GetSelectEntitys(AcGePoint2d p, std::vector<ZrEntity*>& out) {
    // The workspace is used unchecked here, as OnLButtonDown has already returned when there is
    // none.
    const double r = Radius();
    for (ZrLayerref* layer : workspace->GetSelectableLayers()) layer->PointSearchEntity(p, r, out);
}

// Picks the candidate with the smallest bounding box, so a 1 x 1 pad wins over the 100 x 80 plane
// beneath it. On equal areas the earlier one stays, and boxes of kMaxPickArea or more are never
// picked.
ZrEntity* ZrMeasureOperation::GetMinEntity(const std::vector<ZrEntity*>& candidates) {
    double bound = kMaxPickArea;
    ZrEntity* pick = nullptr;
    for (ZrEntity* e : candidates) {
        // Skipping the first pick keeps an entity from being measured against itself and lets a
        // second click at the same place reach another one there.
        if (e == firstEntity) continue;
        const BoundBox b = e->GetBoundBox();
        const double area = (b.maxx - b.minx) * (b.maxy - b.miny);
        if (area < bound) {
            bound = area;
            pick = e;
        }
    }
    return pick;
}

void ZrMeasureOperation::MeasureBetweenContours(AcGePoint2d p) {
    if (!StepOf(workspace)) return;
    std::vector<ZrEntity*> candidates;
    GetSelectEntitys(p, candidates);
    ZrEntity* m = GetMinEntity(candidates);
    // A click that hits nothing cancels the pending first pick, unlike in MeasureBetweenCenter,
    // where it is kept.
    if (!m) pickState = 0;
    if (pickState != 0) {
        secondEntity = m;
        if (firstEntity) {
            firstEntity->DistanceTo(m, firstPoint, secondPoint);
            pickState = 2;
            m->SetSelected(true);
        } else {
            // A click can be pending without an entity, for instance when the measure type was
            // changed after a point to point click. The block below then takes this hit as the
            // first pick.
            pickState = 0;
        }
    }
    if (pickState == 0 && m) {
        firstEntity = m;
        pickState = 1;
        m->SetSelected(true);
    }
}

void ZrMeasureOperation::MeasureBetweenCenter(AcGePoint2d p) {
    if (!StepOf(workspace)) return;
    std::vector<ZrEntity*> candidates;
    GetSelectEntitys(p, candidates);
    ZrEntity* m = GetMinEntity(candidates);
    // A miss changes nothing, so the user can try again for the second centre.
    if (!m) return;
    if (pickState != 0) {
        secondEntity = m;
        secondPoint = m->GetCenterPoint();
        pickState = 2;
    } else {
        firstEntity = m;
        firstPoint = m->GetCenterPoint();
        pickState = 1;
    }
    m->SetSelected(true);
}

// The first selectable layer in step order with a hit decides the net, and its first hit gives the
// id. The result is unset when nothing is hit.
MeasureNet ZrMeasureOperation::GetSelectGeoShape(AcGePoint2d p) {
    ZrStep* step = StepOf(workspace);
    if (!step) return {};
    const double r = Radius();
    for (ZrLayerref* layer : step->GetAllLayerref()) {
        // Only a selectable layer can be hit, so only those are extracted.
        if (!IsSelectable(layer)) continue;
        // Must run before the search, since the net ids read from the hits come from this
        // extraction.
        layer->NetExtract(kNetGap);
        std::vector<ZrGeoShape*> hits;
        layer->PointSearchGeoShape(p, r, hits);
        if (!hits.empty()) return MeasureNet{layer, hits[0]->GetNetId()};
    }
    return {};
}

void ZrMeasureOperation::MeasureBetweenNet(AcGePoint2d p) {
    // A first net whose layer changed since the pick has lost its shapes:
    // the pick is dropped and this click starts a new measurement.
    if (pickState != 0 && firstNet.layer && (firstNet.layer->IsNetDirty() || firstNet.layer->IsDirty())) {
        firstNet = MeasureNet();
        pickState = 0;
    }
    const MeasureNet net = GetSelectGeoShape(p);
    // On a miss a pending first net stays picked.
    if (!net.IsSet() || NetShapes(net).empty()) return;
    // firstNet is checked as well as the state, because a click pending from another measure type
    // leaves no net; this one then becomes the first.
    if (pickState != 0 && firstNet.IsSet()) {
        secondNet = net;
        MarkNet(secondNet);
        GetNetDistance(NetShapes(firstNet), NetShapes(secondNet), firstPoint, secondPoint);
        pickState = 2;
    } else {
        firstNet = net;
        MarkNet(firstNet);
        pickState = 1;
    }
}

// Measures in one click, for each visible layer besides the drill layer, the widest ring around
// the hole under the pointer. It needs a visible drill layer and at least one other visible layer;
// otherwise nothing is drawn or sent.
void ZrMeasureOperation::MeasureAnnularRing(AcGePoint2d p) {
    ZrStep* step = StepOf(workspace);
    if (!step) return;
    ZrLayerref* drill = nullptr;
    std::vector<ZrLayerref*> ringLayers;
    int shown = 0;
    for (ZrLayerref* l : step->GetAllLayerref()) {
        if (!l->IsShow()) continue;
        ++shown;
        if (l->GetLayer() && l->GetLayer()->GetLayerType() == LAYER_DRILL)
            drill = l;
        else
            ringLayers.push_back(l);
    }
    if (shown < 2 || !drill) return;
    const double r = Radius();
    std::vector<ZrEntity*> holes;
    drill->PointSearchEntity(p, r, holes);
    ZrEntity* hole = GetMinEntity(holes);
    if (!hole) return;
    const bool mil = workspace->GetCurUnitMode() == 0;
    std::wstring text;
    for (ZrLayerref* x : ringLayers) {
        std::vector<ZrEntity*> around;
        x->PointSearchEntity(p, r, around);
        double best = 0.0;
        AcGePoint2d a, b;
        for (ZrEntity* c : around) {
            CalculatRingTool tool;
            tool.firstLayer = x;
            tool.secondLayer = drill;
            // The whole outline of the copper is searched: a pad's own ring
            // is then measured however wide, and never loses to the narrower
            // one of a track ending on it.
            const BoundBox box = c->GetBoundBox();
            // Width plus height is never less than the box's diagonal, so the limit spans the
            // copper from any point in it. A 1.5 x 1 pad gives 2.5, while a 0.2 x 0.1 one falls
            // back to 0.381.
            tool.searchLimit = std::max(kRingLimit, box.Width() + box.Height());
            RingInfo info;
            // Only a successful calculation counts, and the widest ring among the features at this
            // point is kept with its two end points.
            if (tool.CalculateRing(c, hole, info) == 0 && info.ring - best > kTouch) {
                best = info.ring;
                a = info.fst;
                b = info.snd;
            }
        }
        // A layer without a measurable ring gets neither a line nor an entry in the text.
        if (best <= kTouch) continue;
        if (ZrSpirit* spirit = workspace->GetSpirit()) spirit->AppendGeo(new ZrGeoSeg(a, b, 0.0));
        const std::string width = mil ? Fixed(best * 1000.0 / 25.4, 5) + "mil " : Fixed(best, 5) + "mm ";
        text += std::wstring(drill->GetLayer()->GetName()) + L" -> " +
                std::wstring(x->GetLayer() ? x->GetLayer()->GetName() : L"") + L" : " +
                std::wstring(width.begin(), width.end());
    }
    // Sent even when no layer gave a ring; the text is then empty.
    platform::SendTo(displayWnd, platform::Message::Text(zrmsg::kStatusText, text));
}
