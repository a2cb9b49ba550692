/*
 * Finds regular grids of small undrilled copper pads and computes points in the gaps between them.
 * Each side passes the same stages: single round mask openings are matched to copper pads and
 * grouped by symbol, groups of five or more are cloned into a temporary layer, net extraction
 * there splits them into clusters, and each cluster must pass the grid test. Only boxes, points
 * and symbol pointers are kept, so results outlive the temporary layer. The gap points are built
 * from the rotated columns of the grid test and depend on their sort order and on the sign of the
 * angle.
 */
#include "auditcore/outline/BGARecognition.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

constexpr double kMaskNetGap = 0.000254;
// Serves both as the gap that joins pads into a cluster and as the margin of the neighbour search
// inside it. A smaller search margin could miss the very neighbour that put a pad into its
// cluster.
constexpr double kClusterGap = 1.0;
// Shared by three tests: the drill hit at a mask centre, the concentric copper pad, and the x step
// that starts a new grid column. Changing it moves all three.
constexpr double kCentreTol = 0.0254;

bool Interrupted() {
    return ZrWorkspace::getInterrupt();
}

}  // namespace

// ---------------------------------------------------------------------------

void ConCentricPadEntityVisitor::Access(void* item) {
    if (!m_pBasePad) return;
    ZrEntity* entity = static_cast<ZrEntity*>(item);
    if (entity->GetEntityType() != m_pBasePad->GetEntityType()) return;
    ZrSymbol* own = entity->GetSymbol();
    ZrSymbol* base = m_pBasePad->GetSymbol();
    if (!own || !base || own->GetSymbolType() != base->GetSymbolType()) return;
    // Entities of another kind have left before this point and are not marked; a repeated visit
    // ends here.
    if (!MarkSearched(entity)) return;
    Accept(entity);
    if (entity->GetCenterPoint().distanceTo(m_pBasePad->GetCenterPoint()) >= kCentreTol) return;
    if (!m_pHeldPad) {
        m_pHeldPad = entity;
        return;
    }
    const BoundBox held = m_pHeldPad->GetBoundBox();
    const BoundBox box = entity->GetBoundBox();
    // Size is judged by containment: a new pad wins only if its box covers the held one on all
    // four sides. A held 0.4 by 0.4 gives way to a concentric 0.5 by 0.5, but not to a 0.6 by 0.3;
    // of equal boxes the later one is held.
    if (box.minx <= held.minx && box.miny <= held.miny && box.maxx >= held.maxx && box.maxy >= held.maxy)
        m_pHeldPad = entity;
}

BGAGeoVisitor::BGAGeoVisitor(ZrGeoShape* base) : m_pBase(base) {
    // With a null base, Access records no neighbour and the distance keeps its maximum value.
    if (base) m_baseCentre = base->GetBoundBox().Center();
}

void BGAGeoVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(shape)) return;
    Accept(shape);
    // The base shape itself would win with distance zero, and a shape of another net belongs to
    // another cluster.
    if (!m_pBase || shape == m_pBase || shape->GetNetId() != m_pBase->GetNetId()) return;
    const AcGePoint2d centre = shape->GetBoundBox().Center();
    const double d = m_baseCentre.distanceTo(centre);
    // The strict comparison keeps the first of several equally near neighbours, so on a square
    // grid the direction may follow either axis.
    if (d < m_nearest) {
        m_nearest = d;
        m_direction = centre - m_baseCentre;
    }
}

// ---------------------------------------------------------------------------

ZrLayerref* BGARecognition::BusiestDrill(const std::vector<ZrLayerref*>& drills) {
    ZrLayerref* best = nullptr;
    std::size_t most = 0;
    for (ZrLayerref* drill : drills) {
        if (!drill) continue;
        const std::size_t n = drill->GetAllEntity().size();
        if (n > most) {
            most = n;
            best = drill;
        }
    }
    return best;
}

void BGARecognition::StartAnalyze() {
    if (!step) return;
    LayerAnalyze analyze;
    analyze.pStep = step;
    analyze.StartAnalyze();
    // If this is null both sides are skipped, because the test for undrilled pads needs a drill
    // layer.
    ZrLayerref* drill = BusiestDrill(analyze.vecDrill);
    ZrLayerref* topCopper = analyze.pTopSignal;
    ZrLayerref* topMask = analyze.pTopMask;
    ZrLayerref* botCopper = analyze.pBotSignal;
    ZrLayerref* botMask = analyze.pBotMask;
    // Only copper and mask are swapped; the drill layer still comes from the classification above.
    if (uneditedLayers) {
        topCopper = step->GetLayerrefByName(L"gtl+1");
        topMask = step->GetLayerrefByName(L"gts+1");
        botCopper = step->GetLayerrefByName(L"gbl+1");
        botMask = step->GetLayerrefByName(L"gbs+1");
    }
    if (topMask && topCopper && drill) AnalyzeBGA(topMask, topCopper, drill);
    // An interrupt during the first side ends the run here, and what was found so far stays in
    // layerInfos.
    if (Interrupted()) return;
    if (botMask && botCopper && drill) AnalyzeBGA(botMask, botCopper, drill);
}

void BGARecognition::StartAnalyze(ZrLayerref* topMask, ZrLayerref* topCopper, ZrLayerref* botMask,
                                  ZrLayerref* botCopper, ZrLayerref* drill) {
    // A side is skipped when one of its layers is null. This path does not poll the interrupt
    // flag.
    if (topMask && topCopper && drill) AnalyzeBGA1(topMask, topCopper, drill, true);
    if (botMask && botCopper && drill) AnalyzeBGA1(botMask, botCopper, drill, false);
}

// Walks the mask nets and keeps the copper pad of each opening that passes all filters. False
// means an interrupt, with groups only partly filled; it can occur only when poll is set.
bool BGARecognition::CollectCandidates(ZrLayerref* mask, ZrLayerref* copper, ZrLayerref* drill, bool poll,
                                       std::vector<std::pair<ZrSymbol*, std::vector<ZrEntity*>>>& groups) {
    copper->Update();
    drill->Update();
    mask->NetExtract(kMaskNetGap);
    // Maps a symbol to its index in groups. An index stays valid while the vector grows, and the
    // vector keeps first-seen order, which a walk over this pointer-keyed map would not give.
    std::map<ZrSymbol*, std::size_t> slot;
    std::vector<ZrEntity*> hits;
    for (const auto& net : mask->GetNets()) {
        if (poll && Interrupted()) return false;
        // An opening joined with a neighbour gives a net of several shapes and is dropped, since
        // it cannot be matched to one pad.
        if (net.second.size() != 1) continue;
        ZrEntity* maskPad = net.second.front()->GetSourceEntity();
        if (!maskPad || maskPad->GetEntityType() != ENTITY_FLASH) continue;
        ZrSymbol* maskSymbol = maskPad->GetSymbol();
        if (!maskSymbol || maskSymbol->GetSymbolType() != SYMBOL_CIRCLE) continue;
        hits.clear();
        drill->PointSearchEntity(maskPad->GetCenterPoint(), kCentreTol, hits);
        // A drill entity at the centre of the opening rules the pad out.
        if (!hits.empty()) continue;
        ConCentricPadEntityVisitor visitor(maskPad);
        // The visitor demands the entity and symbol type of the mask pad, so only a round copper
        // flash centred under the opening can be held.
        copper->EntitySearchDiy(maskPad->GetBoundBox(), visitor);
        ZrEntity* pad = visitor.GetHeldPad();
        if (!pad) continue;
        const BoundBox box = pad->GetBoundBox();
        // Both extents must be strictly below the limit: with 0.6, a pad 0.5 wide and high stays
        // and one of 0.7 is dropped.
        if (!(box.Width() < sizeLimit && box.Height() < sizeLimit)) continue;
        ZrSymbol* symbol = pad->GetSymbol();
        auto it = slot.find(symbol);
        if (it == slot.end()) {
            it = slot.emplace(symbol, groups.size()).first;
            groups.emplace_back(symbol, std::vector<ZrEntity*>());
        }
        groups[it->second].second.push_back(pad);
    }
    return true;
}

void BGARecognition::AnalyzeBGA(ZrLayerref* mask, ZrLayerref* copper, ZrLayerref* drill) {
    if (!mask || !copper || !drill) return;
    std::vector<std::pair<ZrSymbol*, std::vector<ZrEntity*>>> groups;
    // An interrupted collection is discarded whole, so a partly filled group is not judged as a
    // grid.
    if (!CollectCandidates(mask, copper, drill, true, groups)) return;
    for (const auto& group : groups) {
        if (Interrupted()) return;
        // The group needs five pads although a cluster may have four, so a symbol with only four
        // candidate pads on the side is not examined.
        if (group.second.size() > 4) AnalyzeArray(copper, mask, group.second);
    }
}

// Applies the same filters and group limit as AnalyzeBGA, but runs to the end without polling and
// stores complete grids. The flag top selects the list that receives them.
void BGARecognition::AnalyzeBGA1(ZrLayerref* mask, ZrLayerref* copper, ZrLayerref* drill, const bool& top) {
    if (!mask || !copper || !drill) return;
    std::vector<std::pair<ZrSymbol*, std::vector<ZrEntity*>>> groups;
    CollectCandidates(mask, copper, drill, false, groups);
    for (const auto& group : groups)
        if (group.second.size() > 4) AnalyzeArray1(copper, mask, group.second, top);
}

namespace {

// A temporary layer in step holding clones of the pads, nets extracted with
// the cluster gap. The clones share the symbols of the originals, which the
// temporary layer does not hold.
struct ClusterLayer {
    explicit ClusterLayer(const std::vector<ZrEntity*>& pads) : layer(ZrLayerref::Create()) {
        // Only the candidate pads enter this layer, so other copper between them cannot join two
        // clusters.
        for (ZrEntity* pad : pads) layer->AppendEntity(pad->Clone());
        layer->Update();
        layer->NetExtract(kClusterGap);
    }
    // Callers must be done with the nets and shapes of the layer before this object goes out of
    // scope.
    ~ClusterLayer() { layer->Release(); }
    // Two copies would release the same layer twice.
    ClusterLayer(const ClusterLayer&) = delete;
    ClusterLayer& operator=(const ClusterLayer&) = delete;
    ZrLayerref* layer;
};

// The smallest width or height of the cluster's pad outlines: the ball size.
double SmallestExtent(const std::vector<ZrGeoShape*>& cluster) {
    double smallest = std::numeric_limits<double>::max();
    for (ZrGeoShape* shape : cluster) {
        const BoundBox box = shape->GetBoundBox();
        smallest = std::min(smallest, std::min(box.Width(), box.Height()));
    }
    return smallest;
}

// Needs a non-empty cluster, which the size checks of the callers ensure. The first pad can stand
// for all, since a cluster is made from pads of one symbol.
ZrSymbol* FirstSymbol(const std::vector<ZrGeoShape*>& cluster) {
    ZrEntity* source = cluster.front()->GetSourceEntity();
    return source ? source->GetSymbol() : nullptr;
}

}  // namespace

void BGARecognition::AnalyzeArray(ZrLayerref* copper, ZrLayerref* mask, const std::vector<ZrEntity*>& pads) {
    ClusterLayer temp(pads);
    for (const auto& net : temp.layer->GetNets()) {
        if (Interrupted()) return;
        const std::vector<ZrGeoShape*>& cluster = net.second;
        if (cluster.size() < 4 || !AnalyzeBGAGeo(cluster, temp.layer)) continue;
        BoundBox box;
        // Whole pad boxes are joined here, so the result reaches beyond the outer centres;
        // AnalyzeArray1 stores the box of the centres instead.
        for (ZrGeoShape* shape : cluster) box.Combine(shape->GetBoundBox());
        ZrSymbol* symbol = FirstSymbol(cluster);
        auto it = std::find_if(layerInfos.begin(), layerInfos.end(),
                               [copper](const BGALayerInfo& info) { return info.pCopper == copper; });
        if (it == layerInfos.end()) {
            layerInfos.push_back(BGALayerInfo{copper, mask, {}, {}});
            // The insertion may have moved the elements, so the iterator is taken anew.
            it = layerInfos.end() - 1;
        }
        it->boxes.push_back(box);
        it->symbols.push_back(symbol);
    }
}

void BGARecognition::AnalyzeArray1(ZrLayerref* copper, ZrLayerref* mask, const std::vector<ZrEntity*>& pads,
                                   const bool& top) {
    (void)copper;
    (void)mask;
    ClusterLayer temp(pads);
    for (const auto& net : temp.layer->GetNets()) {
        const std::vector<ZrGeoShape*>& cluster = net.second;
        if (cluster.size() < 4) continue;
        // Each cluster needs a fresh record, because the grid test extends the box it is given and
        // does not reset it.
        BGAArrayInfo info;
        if (!AnalyzeBGAGeo1(cluster, temp.layer, info.angle, info.columns, info.box, info.columnPitch, info.rowPitch))
            continue;
        info.symbol = FirstSymbol(cluster);
        (top ? topArrays : bottomArrays).push_back(std::move(info));
    }
}

// Runs the full grid test and keeps only its verdict, for the mode that stores boxes and symbols.
bool BGARecognition::AnalyzeBGAGeo(const std::vector<ZrGeoShape*>& cluster, ZrLayerref* layer) {
    double angle = 0.0;
    std::vector<std::vector<AcGePoint2d>> columns;
    BoundBox box;
    double columnPitch = 0.0;
    double rowPitch = 0.0;
    return AnalyzeBGAGeo1(cluster, layer, angle, columns, box, columnPitch, rowPitch);
}

// Decides whether a cluster is a grid: the centres are rotated onto the direction of the closest
// pair, split into columns, and their steps compared with the smallest pitches found. The output
// arguments are also written when the result is false, so use them only on success.
bool BGARecognition::AnalyzeBGAGeo1(const std::vector<ZrGeoShape*>& cluster, ZrLayerref* layer, double& angle,
                                    std::vector<std::vector<AcGePoint2d>>& columns, BoundBox& box, double& columnPitch,
                                    double& rowPitch) {
    // Grid direction: the direction of the closest pair of pad centres.
    double nearest = std::numeric_limits<double>::max();
    double gridAngle = 0.0;
    std::vector<AcGePoint2d> centres;
    centres.reserve(cluster.size());
    bool first = true;
    for (ZrGeoShape* shape : cluster) {
        BoundBox search = shape->GetBoundBox();
        BGAGeoVisitor visitor(shape);
        search.Extend(kClusterGap);
        layer->GeoSearchDiy(search, visitor);
        if (first || visitor.GetNearest() < nearest) {
            nearest = visitor.GetNearest();
            gridAngle = visitor.GetDirection().angle();
            first = false;
        }
        const AcGePoint2d centre = visitor.GetBaseCentre();
        centres.push_back(centre);
        // The box is built before the rotation and therefore stays in board coordinates.
        box.Combine(centre.x, centre.y);
    }

    // The negative angle lays the closest pair along x. If that pair points at 30 degrees, the
    // centres are turned by -30, and GetMidPos later turns its points back by +30.
    angle = -gridAngle;
    for (AcGePoint2d& c : centres) c.rotateBy(angle);

    // Columns: x values chained into columns (a new column once the gap to
    // the previous x exceeds the tolerance), then each column in ascending
    // y. Sorting by a tolerant comparison directly would not be a strict
    // weak ordering.
    std::stable_sort(centres.begin(), centres.end(),
                     [](const AcGePoint2d& a, const AcGePoint2d& b) { return a.x < b.x; });
    columns.clear();
    for (std::size_t i = 0; i < centres.size(); ++i) {
        // The gap is measured to the previous centre, not to the first of the column: x values 0,
        // 0.02 and 0.04 form one column, and 0.8 after them opens the next.
        if (i == 0 || centres[i].x - centres[i - 1].x > kCentreTol) columns.emplace_back();
        columns.back().push_back(centres[i]);
    }
    std::size_t largest = 0;
    rowPitch = std::numeric_limits<double>::max();
    columnPitch = std::numeric_limits<double>::max();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        std::vector<AcGePoint2d>& col = columns[c];
        std::stable_sort(col.begin(), col.end(), [](const AcGePoint2d& a, const AcGePoint2d& b) { return a.y < b.y; });
        largest = std::max(largest, col.size());
        // Taking the smallest step lets missing balls leave the pitch unchanged as long as one
        // pair of direct neighbours remains.
        for (std::size_t k = 1; k < col.size(); ++k) rowPitch = std::min(rowPitch, col[k].y - col[k - 1].y);
        // The previous column is already sorted by y, so this measures from its topmost centre to
        // the lowest centre of the current one.
        if (c > 0) columnPitch = std::min(columnPitch, col.front().x - columns[c - 1].back().x);
    }

    // A single row or a single column is no grid and would leave one pitch at its starting
    // maximum.
    if (largest < 2 || columns.size() < 2) return false;
    // Coincident centres give no pitch to measure steps against.
    if (rowPitch < 1e-8 || columnPitch < 1e-8) return false;
    // Balls of one array cannot stand closer than their own size. A pitch
    // below it comes from pads whose x values drift (bent or slanted rows)
    // and would let every step pass the remainder test below.
    const double ball = SmallestExtent(cluster);
    if (columnPitch < ball || rowPitch < ball) return false;
    const std::size_t n = centres.size();
    double tol = 0.03;
    // Up to nine balls the rules are tighter: steps must fit within 0.001 and both pitches must
    // agree. One bad step in nine is already 0.11, so no irregular step is accepted at that size.
    if (n <= 9) {
        tol = 0.001;
        if (std::fabs(columnPitch - rowPitch) >= 1e-8) return false;
    }

    std::size_t irregular = 0;
    for (std::size_t c = 1; c < columns.size(); ++c) {
        const std::vector<AcGePoint2d>& col = columns[c];
        // The remainder is the distance to the nearest multiple of the pitch, so missing balls are
        // tolerated: with pitch 0.8 a step of 2.4 leaves about 0, while a step of 1.0 leaves 0.2
        // and counts as irregular.
        if (std::fabs(std::remainder(col.front().x - columns[c - 1].front().x, columnPitch)) > tol) ++irregular;
        for (std::size_t k = 1; k < col.size(); ++k)
            if (std::fabs(std::remainder(col[k].y - col[k - 1].y, rowPitch)) > tol) ++irregular;
    }
    // Irregular steps may reach a tenth of the ball count: with 25 balls two pass (0.08) and three
    // fail (0.12).
    return static_cast<double>(irregular) / static_cast<double>(n) <= 0.1;
}

// ---------------------------------------------------------------------------

void BGAMidPos::StartAnalyze() {
    // The lists are emptied before the step check, so a run without a step leaves no results of an
    // earlier one.
    midPositions.clear();
    bgaBoxes.clear();
    if (!step) return;
    LayerAnalyze analyze;
    analyze.pStep = step;
    analyze.StartAnalyze();
    ZrLayerref* drill = BGARecognition::BusiestDrill(analyze.vecDrill);
    BGARecognition bga;
    bga.uneditedLayers = false;
    bga.step = step;
    // Wider than the class default of 0.6, so larger pads are candidates here too.
    bga.sizeLimit = 1.5;
    if (analyze.pTopMask && analyze.pTopSignal && drill)
        bga.AnalyzeBGA1(analyze.pTopMask, analyze.pTopSignal, drill, true);
    if (analyze.pBotMask && analyze.pBotSignal && drill)
        bga.AnalyzeBGA1(analyze.pBotMask, analyze.pBotSignal, drill, false);
    for (const std::vector<BGAArrayInfo>* list : {&bga.topArrays, &bga.bottomArrays}) {
        for (const BGAArrayInfo& info : *list) {
            // Without a symbol the half size stays 0 and the points fall on the pad centres.
            double h = 0.0;
            if (info.symbol) {
                const BoundBox sb = info.symbol->GetBoundBox();
                h = sb.Width() > sb.Height() ? sb.Width() / 2 : sb.Height() / 2;
            }
            GetMidPos(info.columns, info.angle, info.columnPitch, info.rowPitch, h);
            bgaBoxes.push_back(info.box);
        }
    }
}

// Looks for four pads that form one grid cell in two adjacent columns and emits one point per pad.
// The input is still rotated, and the scan relies on ascending y in each column to skip and to
// stop early.
void BGAMidPos::GetMidPos(const std::vector<std::vector<AcGePoint2d>>& columns, const double& angle,
                          const double& columnPitch, const double& rowPitch, const double& halfSize) {
    if (columns.size() < 2) return;
    for (std::size_t c = 1; c < columns.size(); ++c) {
        const std::vector<AcGePoint2d>& P = columns[c - 1];
        const std::vector<AcGePoint2d>& C = columns[c];
        if (P.size() < 2 || C.size() < 2) continue;
        for (std::size_t j = 1; j < P.size(); ++j) {
            AcGePoint2d L = P[j - 1];
            AcGePoint2d U = P[j];
            for (std::size_t k = 1; k < C.size(); ++k) {
                // Right pairs wholly below the left pair are passed over; once a right pair starts
                // above it, no later one can match.
                if (L.y > C[k].y) continue;
                if (C[k - 1].y > U.y) break;
                AcGePoint2d R = C[k - 1];
                AcGePoint2d Q = C[k];
                if (!(std::fabs(L.y - R.y) < 0.03 && std::fabs(U.y - Q.y) < 0.03)) continue;
                // Level pads more than one pitch apart span a missing row or column and give no
                // points. With pitches of 0.8 the limit is 0.83.
                if (std::fabs(L.x - R.x) > columnPitch + 0.03 || std::fabs(L.y - U.y) > rowPitch + 0.03) break;
                AcGeVector2d d1 = Q - L;
                d1.normalize();
                AcGeVector2d d2 = U - R;
                d2.normalize();
                // Each point leaves its pad centre along the cell's diagonal by the half size. For
                // L (0, 0), Q (0.8, 0.8) and half size 0.2, l is about (0.14, 0.14) and q about
                // (0.66, 0.66).
                AcGePoint2d l = L + d1 * halfSize;
                AcGePoint2d q = Q - d1 * halfSize;
                AcGePoint2d r = R + d2 * halfSize;
                AcGePoint2d u = U - d2 * halfSize;
                for (AcGePoint2d* p : {&l, &q, &u, &r}) {
                    p->rotateBy(-angle);
                    midPositions.push_back(*p);
                }
                // The cell for this left pair is done, so the search moves on to the next j.
                break;
            }
        }
    }
}
