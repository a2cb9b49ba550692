/*
 * Turns the rout nets attached to a layer into tool paths and writes them as a new rout layer.
 * CreateToolPath drives the work: InitData fetches the nets and makes the output layer, drill
 * holes of two fixed sizes are copied, the nets are merged and given their paths, then the paths
 * are sorted and saved as routings of segments and arcs. m_store owns the path objects, while
 * toolPaths and the loops hold plain pointers to them. The measuring methods at the end read the
 * same nets and toolPaths, so they need a finished run.
 */
#include <cmath>
#include <string>

#include "auditcore/outline/RoutDataLayer.h"
#include "auditcore/outline/RoutingToolPath.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/shapes/ZrArcFitting.h"
#include "platform/Variant.h"

namespace {

// Box sizes that mark a drill entity as a location hole. CopyLocationHole uses half of them as
// symbol radius, 2.101 / 2 = 1.0505 and 2.05 / 2 = 1.025, so change both together.
constexpr double kLargeLocationHole = 2.101;
constexpr double kSmallLocationHole = 2.05;

bool SameSize(const BoundBox& b, double size) {
    return std::abs(b.Width() - size) < 1e-8 && std::abs(b.Height() - size) < 1e-8;
}

// The rout nets on the hand-over list, in list order.
std::vector<RoutNet*> NetsOf(list_head* head) {
    std::vector<RoutNet*> out;
    if (!head) return out;
    // The list is circular and head carries no net; the test on p also ends a chain that was never
    // closed.
    for (list_head* p = head->next; p && p != head; p = p->next) out.push_back(RoutNet::FromLink(p));
    return out;
}

// Path length; the closing edge only for a closed path.
double PathLength(const ToolPath* path) {
    const auto& pts = path->points;
    double length = 0;
    for (size_t i = 1; i < pts.size(); ++i) length += pts[i - 1].distanceTo(pts[i]);
    if (path->closed && pts.size() > 2) length += pts.back().distanceTo(pts.front());
    return length;
}

}  // namespace

ToolPath* RoutingToolPath::NewToolPath() {
    // Later growth of the store moves the smart pointers, not the paths, so the returned pointer
    // stays valid.
    m_store.push_back(std::make_shared<ToolPath>());
    return m_store.back().get();
}

ToolPath* RoutingToolPath::RecordToolPath(RoutLoop* loop, const std::vector<AcGePoint2d>& points, int kind,
                                          double diameter, int index, bool closed) {
    ToolPath* path = NewToolPath();
    path->points = points;
    path->kind = kind;
    path->toolDiameter = diameter;
    path->toolIndex = index;
    path->closed = closed;
    toolPaths.push_back(path);
    if (loop) loop->toolPaths.push_back(path);
    return path;
}

void RoutingToolPath::CreateToolPath() {
    // The records of an earlier run stay in the store (loops may still name
    // them) but are no longer listed.
    toolPaths.clear();
    if (!InitData()) return;
    CopyLocationHole();
    for (RoutNet* net : NetsOf(routNets)) {
        // Merging releases loops, so it must come before paths are hung on them.
        MergeAdjoinGroove(net);
        ToolPathPlugToConnectTab(net);
        // The list is read afresh on every step.
        for (size_t i = 0; i < net->loops.size(); ++i) {
            RoutLoop* loop = net->loops[i];
            if (loop->attribute == OutLine)
                CreateToolPathOfOutLine(loop);
            else if (loop->attribute == Groove)
                CreateToolPathOfCrooveEx(loop);
        }
    }
    SortOutLine();
    SaveToolPath();
}

bool RoutingToolPath::InitData() {
    if (!routLayerref || !routLayerref->GetObjectAttribute()) return false;
    _variant_t value;
    if (!routLayerref->GetObjectAttribute()->GetValue("ptr_layerref_RoutData", value)) return false;
    routNets = value.GetPointerAs<list_head>();
    // Checked before the layer is made, so a hand-over without nets leaves no empty layer in the
    // job.
    if (NetsOf(routNets).empty()) return false;
    CreateRoutLayer();
    return toolPathLayerref != nullptr;
}

void RoutingToolPath::CopyLocationHole() {
    if (!drillLayerref || !toolPathLayerref) return;
    const BoundBox data = routLayerref->GetBoundBox();
    for (ZrEntity* e : drillLayerref->GetAllEntity()) {
        const BoundBox hole = e->GetBoundBox();
        ZrSymbol** symbol = nullptr;
        double radius = 0;
        if (SameSize(hole, kLargeLocationHole)) {
            symbol = &largeLocationSymbol;
            radius = 1.0505;
        } else if (SameSize(hole, kSmallLocationHole)) {
            symbol = &smallLocationSymbol;
            radius = 1.025;
        } else {
            continue;
        }
        // A hole within the data box is copied only if it lies on a connect tab; one that crosses
        // or lies outside the box is copied without that test.
        const bool inside =
            hole.minx >= data.minx && hole.maxx <= data.maxx && hole.miny >= data.miny && hole.maxy <= data.maxy;
        if (inside && !CheckHoleInConnectTab(e)) continue;
        if (!*symbol) CreateTool(radius, *symbol);
        ZrEntity* copy = e->Clone();
        copy->SetSymbol(*symbol);
        toolPathLayerref->AppendEntity(copy);
    }
}

// Looks at the surfaces under the hole's centre and follows their ptr_routLoop attribute. The
// pointer is dereferenced, so it must name a live loop; MergeAdjoinGroove redirects the attribute
// when loops are released.
bool RoutingToolPath::CheckHoleInConnectTab(ZrEntity* entity) {
    if (!routLayerref || !entity) return false;
    std::vector<ZrEntity*> found;
    routLayerref->Update();
    routLayerref->PointSearchEntity(entity->GetBoundBox().Center(), 0.01, found);
    for (ZrEntity* e : found) {
        if (e->GetEntityType() != ENTITY_SURFACE || !e->GetObjectAttribute()) continue;
        _variant_t value;
        if (!e->GetObjectAttribute()->GetValue("ptr_routLoop", value)) continue;
        const RoutLoop* loop = value.GetPointerAs<RoutLoop>();
        if (loop && loop->attribute == ConnectTab) return true;
    }
    return false;
}

void RoutingToolPath::CreateRoutLayer() {
    // Cleared first, so that each early return below reads as a failure in InitData.
    toolPathLayerref = nullptr;
    auto* step = dynamic_cast<ZrStep*>(routLayerref->GetParent());
    ZrJob* job = step ? step->GetJob() : nullptr;
    if (!job) job = routLayerref->GetJob();
    if (!step || !job) return;

    const std::wstring dataName = routLayerref->GetLayer() ? routLayerref->GetLayer()->GetName() : L"";
    const size_t dot = dataName.rfind(L'.');
    // Keeps everything up to the last dot: "panel.a.data" gives "panel.a.rou".
    const std::wstring wanted =
        (dot == std::wstring::npos ? std::wstring(L"Default") : dataName.substr(0, dot + 1)) + L"rou";
    const std::wstring name =
        ClaimDerivedLayerName(job, wanted, kRoutPathLayerMark, earlierOutput, routLayerref->GetLayer());

    // The symbols of an earlier layer went with it.
    largeLocationSymbol = smallLocationSymbol = nullptr;
    for (ZrSymbol*& s : toolSymbols) s = nullptr;
    nextSymbolIndex = 1;

    ZrLayer* layer = ZrLayer::Create();
    layer->SetColor(ZrColor::GetFreeColor());
    layer->SetName(name.c_str());
    MarkDerivedLayer(layer, kRoutPathLayerMark);
    job->AppendLayer(layer);
    ZrLayerref* ref = ZrLayerref::Create();
    ref->SetLayer(layer);
    ref->setJob(job);
    step->AppendLayerref(ref);
    toolPathLayerref = ref;
}

// Takes a radius, not a diameter, and fills the caller's slot. toolPathLayerref must exist, and
// callers test the slot for null first, or a second symbol would be made for the same tool.
void RoutingToolPath::CreateTool(double radius, ZrSymbol*& symbol) {
    ZrSymbolCircle* circle = ZrSymbolCircle::Create();
    circle->SetRadius(radius);
    circle->SetSymbolIndex(nextSymbolIndex++);
    toolPathLayerref->AppendSymbol(circle);
    symbol = circle;
}

void RoutingToolPath::SaveToolPath() {
    if (!toolPathLayerref) return;
    // Grouping by tool index keeps the paths of one index together in the output; a path with an
    // index outside 0 to 4 is not written.
    std::vector<ToolPath*> groups[5];
    for (ToolPath* p : toolPaths)
        if (p->toolIndex >= 0 && p->toolIndex <= 4) groups[p->toolIndex].push_back(p);
    // Group 4 is left out, since the nearest-neighbour sort would undo the outline order from
    // SortOutLine.
    for (int i = 0; i < 4; ++i) SortGroovePath(groups[i]);

    // Indices 0, 1 and 4 use the first tool; the small additions give each its own radius. A
    // diameter of 1.6 gives 0.8001, 0.8 and 0.8005.
    const double radii[5] = {firstToolDiameter / 2 + 0.0001, firstToolDiameter / 2, secondToolDiameter / 2,
                             thirdToolDiameter / 2, firstToolDiameter / 2 + 0.0005};
    const std::uint32_t colours[5] = {225, 225, 15736992, 65535, 225};
    int routNumber = 0;
    for (int index = 0; index < 5; ++index) {
        for (ToolPath* path : groups[index]) {
            if (path->points.empty()) continue;
            ++routNumber;
            if (!toolSymbols[index]) CreateTool(radii[index], toolSymbols[index]);
            ZrRouting* routing = ZrRouting::Create();
            std::vector<OptimizCircle> fitted;
            ArcFitting(path->points, fitted, 0.0254, path->closed);
            ZrEntity* last = nullptr;
            for (const OptimizCircle& piece : fitted) {
                ZrEntity* member = nullptr;
                if (piece.pointCount <= 2) {
                    ZrSeg* seg = ZrSeg::Create();
                    seg->SetStartPoint(piece.GetStartPoint());
                    seg->SetEndPoint(piece.GetEndPoint());
                    member = seg;
                } else {
                    ZrArc* arc = ZrArc::Create();
                    arc->SetStartPoint(piece.GetStartPoint());
                    arc->SetEndPoint(piece.GetEndPoint());
                    arc->SetCenterPoint(piece.GetCenterPoint());
                    arc->SetCCW(piece.IsCCW());
                    member = arc;
                }
                member->SetSymbol(toolSymbols[index]);
                member->SetEntColor(colours[index]);
                Attribute* table = Attribute::Create();
                // The members of one routing carry the same number, counted from 1 in output
                // order; empty paths use up none.
                table->SetValue("ptr_entity_routing", _variant_t::FromInt(routNumber));
                member->SetObjectAttribute(table);
                routing->AppendEntity(member);
                last = member;
            }
            if (last) routing->SetEntColor(last->GetEntColor());
            toolPathLayerref->AppendEntity(routing);
        }
    }
    toolPathLayerref->Update();
}

double RoutingToolPath::GetRoutTravel() {
    double length = 0;
    for (const ToolPath* p : toolPaths) length += PathLength(p);
    return length;
}

bool RoutingToolPath::GetOutLineBox(BoundBox& box) {
    box = BoundBox();
    bool any = false;
    for (RoutNet* net : NetsOf(routNets)) {
        for (RoutLoop* loop : net->loops) {
            if (loop->attribute != OutLine) continue;
            box.Combine(RoutLoopBox(loop));
            any = true;
            // One outline loop per net is enough; the walk goes on with the next net.
            break;
        }
    }
    return any;
}

bool RoutingToolPath::TempWriteLog() {
    BoundBox box;
    if (!GetOutLineBox(box)) return false;
    const double area = box.Width() * box.Height();
    // With lengths in millimetres this gives metres. A box of 100 by 200 has area 20000, so 3 m of
    // travel becomes 1e6 / 20000 * 3 = 150 m per square metre.
    routTravel = GetRoutTravel() / 1000;
    // Written as a negation so that a NaN area is refused too.
    if (!(area > 1e-8)) {
        routTravelPerSquareMetre = 0;
        return false;
    }
    routTravelPerSquareMetre = 1e6 / area * routTravel;
    return true;
}
