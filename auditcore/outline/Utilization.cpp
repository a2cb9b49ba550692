#include "auditcore/outline/Utilization.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

// Lengths within this of each other count as equal, so that an extent that
// is an exact multiple of the pitch holds that many items despite rounding.
constexpr double kTol = 1e-8;

struct Region {
    double minx, miny, maxx, maxy;
    double XExtent() const { return maxx - minx; }
    double YExtent() const { return maxy - miny; }
};

// Pitch along a strip and across it (the depth) for one strip choice.
struct StripPitches {
    double along;
    double depth;
};

// Along x an unturned item takes a + g, a turned one b + g; along y the
// other way round. The depth is the other pitch.
StripPitches Pitches(const PanelLayout& layout, bool alongX, bool turned) {
    const bool lengthAlong = alongX != turned;
    return lengthAlong ? StripPitches{layout.xPitch, layout.yPitch} : StripPitches{layout.yPitch, layout.xPitch};
}

int CountIn(double extent, double pitch) {
    if (pitch - extent >= kTol) return 0;
    return static_cast<int>(std::floor((extent + kTol) / pitch));
}

// One strip along x at the bottom of the region or along y at its left.
// Appends the items and returns the rest of the region (above the strip,
// or to its right).
Region PlaceStrip(const PanelLayout& layout, const Region& region, bool alongX, bool turned,
                  std::vector<Placement>& placements) {
    const StripPitches p = Pitches(layout, alongX, turned);
    const int n = CountIn(alongX ? region.XExtent() : region.YExtent(), p.along);
    Region rest = region;
    for (int i = 0; i < n; ++i) {
        Placement item;
        item.corner = alongX ? AcGePoint2d(region.minx + i * p.along, region.miny)
                             : AcGePoint2d(region.minx, region.miny + i * p.along);
        item.turned = turned;
        placements.push_back(item);
    }
    if (alongX)
        rest.miny += p.depth;
    else
        rest.minx += p.depth;
    return rest;
}

// Rows of one orientation stacked from the bottom until they no longer fit
// or waste more than half of the larger extent.
void FillRows(PanelLayout& layout, std::vector<Placement> placements, bool turned, Region region) {
    const StripPitches p = Pitches(layout, true, turned);
    for (;;) {
        const double xs = region.XExtent();
        const double ys = region.YExtent();
        if (p.along - xs >= kTol || p.depth - ys >= kTol) break;
        const double waste = (xs - CountIn(xs, p.along) * p.along) / std::max(xs, ys);
        if (waste > 0.5) break;
        region = PlaceStrip(layout, region, true, turned, placements);
    }
    if (static_cast<int>(placements.size()) > layout.bestCount) {
        layout.bestCount = static_cast<int>(placements.size());
        layout.bestPlacements = std::move(placements);
    }
}

// The mixed search: at every region the two strip choices of least waste
// (below 0.5) are tried, each followed by the same search of the rest. The
// best outcome of a region does not depend on how it was reached, so each
// region is solved once: it is named by how many strips of each depth were
// taken off its left and bottom, and its coordinates are computed from those
// counts. Of equal outcomes the earlier choice wins, which is the first best
// branch in search order.
class MixedSearch {
public:
    MixedSearch(PanelLayout& layout, const Region& whole) : m_layout(layout), m_whole(whole) {
        // With equal pitches the two depths are one.
        m_samePitch = layout.xPitch == layout.yPitch;
    }

    // Returns the best number of items in the whole region and its placements.
    int Run(std::vector<Placement>& placements) {
        const Key start{0, 0, 0, 0};
        const int count = Solve(start);
        // Walk the chosen branch.
        Key key = start;
        for (;;) {
            const Node& node = m_nodes.at(key);
            if (node.choice < 0) break;
            const bool alongX = node.choice < 2;
            const bool turned = node.choice % 2 == 0;
            PlaceStrip(m_layout, RegionOf(key), alongX, turned, placements);
            key = Child(key, alongX, turned);
        }
        return count;
    }

private:
    // Strips taken off the left by depth x pitch and y pitch, then off the
    // bottom by depth x pitch and y pitch.
    using Key = std::array<int, 4>;
    struct Node {
        int count = 0;    // items in the region's best branch
        int choice = -1;  // 0 (x, turned), 1 (x, unturned), 2 (y, turned), 3 (y, unturned); -1 ends
    };

    Region RegionOf(const Key& k) const {
        Region r = m_whole;
        r.minx += k[0] * m_layout.xPitch + k[1] * m_layout.yPitch;
        r.miny += k[2] * m_layout.xPitch + k[3] * m_layout.yPitch;
        return r;
    }

    Key Child(Key k, bool alongX, bool turned) const {
        const StripPitches p = Pitches(m_layout, alongX, turned);
        const bool depthIsX = p.depth == m_layout.xPitch || m_samePitch;
        const int slot = (alongX ? 2 : 0) + (depthIsX ? 0 : 1);
        ++k[slot];
        return k;
    }

    int Solve(const Key& key) {
        auto found = m_nodes.find(key);
        if (found != m_nodes.end()) return found->second.count;
        ++m_layout.searchNodes;

        const Region region = RegionOf(key);
        const double xs = region.XExtent();
        const double ys = region.YExtent();
        struct Choice {
            int index;
            double waste;
        };
        std::vector<Choice> kept;
        for (int c = 0; c < 4; ++c) {
            const bool alongX = c < 2;
            const bool turned = c % 2 == 0;
            const StripPitches p = Pitches(m_layout, alongX, turned);
            const double alongExtent = alongX ? xs : ys;
            const double otherExtent = alongX ? ys : xs;
            double waste = 1.0;
            if (p.along - alongExtent < kTol && p.depth - otherExtent < kTol)
                waste = (alongExtent - CountIn(alongExtent, p.along) * p.along) / std::max(xs, ys);
            if (waste < 0.5) kept.push_back({c, waste});
        }
        std::stable_sort(kept.begin(), kept.end(), [](const Choice& a, const Choice& b) { return a.waste < b.waste; });

        Node node;
        for (std::size_t k = 0; k < kept.size() && k < 2; ++k) {
            const bool alongX = kept[k].index < 2;
            const bool turned = kept[k].index % 2 == 0;
            const StripPitches p = Pitches(m_layout, alongX, turned);
            const int strip = CountIn(alongX ? xs : ys, p.along);
            const int total = strip + Solve(Child(key, alongX, turned));
            if (node.choice < 0 || total > node.count) {
                node.count = total;
                node.choice = kept[k].index;
            }
        }
        m_nodes[key] = node;
        return node.count;
    }

    PanelLayout& m_layout;
    Region m_whole;
    bool m_samePitch = false;
    std::map<Key, Node> m_nodes;
};

bool Positive(double v) {
    return v > 0;
}  // false for NaN too

}  // namespace

double Utilization::LayoutUtilization(PanelLayout& layout) {
    layout.xPitch = layout.itemLength + layout.gap;
    layout.yPitch = layout.itemWidth + layout.gap;
    layout.searchNodes = 0;
    if (!Positive(layout.length) || !Positive(layout.width) || !Positive(layout.itemLength) ||
        !Positive(layout.itemWidth) || !Positive(layout.xPitch) || !Positive(layout.yPitch))
        return 0.0;

    // Every item takes its size plus one gap; the last gap may run into the
    // margin.
    const Region whole{layout.edge, layout.edge, layout.length - layout.edge + layout.gap,
                       layout.width - layout.edge + layout.gap};
    const double cells = whole.XExtent() * whole.YExtent() / (layout.xPitch * layout.yPitch);
    if (!(cells <= kMaxItems)) return 0.0;

    FillRows(layout, {}, true, whole);
    FillRows(layout, {}, false, whole);

    bool mixed = layout.mixed && layout.length * layout.width / (layout.itemLength * layout.itemWidth) <= 100;
    // A negative gap or edge lets more pitch cells into the region than item
    // areas fit the container; the search is then also held to 100 cells.
    if (mixed && (layout.gap < 0 || layout.edge < 0)) mixed = cells <= 100;
    if (mixed) {
        std::vector<Placement> placements;
        MixedSearch search(layout, whole);
        const int count = search.Run(placements);
        if (count > layout.bestCount) {
            layout.bestCount = count;
            layout.bestPlacements = std::move(placements);
        }
    }

    if (layout.bestPlacements.empty()) return 0.0;
    return layout.bestCount * layout.itemLength * layout.itemWidth / (layout.length * layout.width);
}

void Utilization::StartUtilization() {
    utilizationResults.clear();
    bestUtilization = 0.0;
    if (!Positive(boardLength) || !Positive(boardWidth) || !Positive(boardLength + boardGap) ||
        !Positive(boardWidth + boardGap))
        return;

    std::map<std::string, std::vector<UtilizationResult>> bySheet;
    for (const PanelCandidate& candidate : panelCandidates) {
        const double lp = candidate.panelBox.Width();
        const double wp = candidate.panelBox.Height();
        if (!(minLength <= lp && lp <= maxLength && minWidth <= wp && wp <= maxWidth)) continue;
        if (!Positive(lp) || !Positive(wp)) continue;

        PanelLayout boards;
        boards.length = lp;
        boards.width = wp;
        boards.itemLength = boardLength;
        boards.itemWidth = boardWidth;
        boards.edge = edgeSize;
        boards.gap = boardGap;
        const double utilization = LayoutUtilization(boards);
        if (utilization > bestUtilization) bestUtilization = utilization;

        PanelLayout panels;
        panels.length = candidate.sheetBox.Width();
        panels.width = candidate.sheetBox.Height();
        panels.itemLength = lp;
        panels.itemWidth = wp;
        LayoutUtilization(panels);

        UtilizationResult result;
        result.panelLength = lp;
        result.panelWidth = wp;
        result.boardLength = boardLength;
        result.boardWidth = boardWidth;
        result.utilization = utilization;
        result.sheetName = candidate.sheetName;
        result.panelName = candidate.panelName;
        result.edgeSize = edgeSize;
        result.gap = boardGap;
        result.boardPlacements = std::move(boards.bestPlacements);
        result.panelPlacements = std::move(panels.bestPlacements);
        bySheet[candidate.sheetName].push_back(std::move(result));
    }

    auto higher = [](const UtilizationResult& a, const UtilizationResult& b) { return a.utilization > b.utilization; };
    for (auto& group : bySheet) {
        std::vector<UtilizationResult>& results = group.second;
        std::stable_sort(results.begin(), results.end(), higher);
        for (std::size_t i = 0; i < results.size() && i < 2; ++i) utilizationResults.push_back(std::move(results[i]));
    }
    std::stable_sort(utilizationResults.begin(), utilizationResults.end(), higher);
}
