#include "boardkit/shapes/ZrGeoOverlap.h"

#include <algorithm>
#include <vector>

#include "boardkit/shapes/ZrGeoBooleanPaths.h"
#include "boardkit/shapes/ZrGeoSurface.h"

using namespace ClipperLib;

namespace {

// A closed box in integer units.
struct UnitBox {
    cInt minX, maxX, minY, maxY;

    bool Meets(const UnitBox& b) const { return minX <= b.maxX && b.minX <= maxX && minY <= b.maxY && b.minY <= maxY; }
};

UnitBox BoxOf(const Path& path) {
    UnitBox box{path.front().X, path.front().X, path.front().Y, path.front().Y};
    for (const IntPoint& p : path) {
        box.minX = std::min(box.minX, p.X);
        box.maxX = std::max(box.maxX, p.X);
        box.minY = std::min(box.minY, p.Y);
        box.maxY = std::max(box.maxY, p.Y);
    }
    return box;
}

UnitBox BoxOf(const Paths& paths) {
    UnitBox box = BoxOf(paths.front());
    for (const Path& path : paths) {
        const UnitBox b = BoxOf(path);
        box = UnitBox{std::min(box.minX, b.minX), std::max(box.maxX, b.maxX), std::min(box.minY, b.minY),
                      std::max(box.maxY, b.maxY)};
    }
    return box;
}

UnitBox EdgeBox(const IntPoint& a, const IntPoint& b) {
    return UnitBox{std::min(a.X, b.X), std::max(a.X, b.X), std::min(a.Y, b.Y), std::max(a.Y, b.Y)};
}

// What the edge a -> b adds to the winding number about q, which lies on no
// edge: +1 crossing q's height upwards with q on its left, -1 crossing it
// downwards with q on its right. Exact: the cross product of 33-bit
// differences is taken in 128 bits.
int Crossing(const IntPoint& a, const IntPoint& b, const IntPoint& q) {
    const __int128 side =
        static_cast<__int128>(b.X - a.X) * (q.Y - a.Y) - static_cast<__int128>(q.X - a.X) * (b.Y - a.Y);
    if (a.Y <= q.Y) return b.Y > q.Y && side > 0 ? 1 : 0;
    return b.Y <= q.Y && side < 0 ? -1 : 0;
}

// The counter-clockwise rectangle of the box.
Path Rectangle(const UnitBox& box) {
    return Path{IntPoint(box.minX, box.minY), IntPoint(box.maxX, box.minY), IntPoint(box.maxX, box.maxY),
                IntPoint(box.minX, box.maxY)};
}

double TotalArea(std::vector<ZrGeoSurface*>& pieces) {
    double area = 0.0;
    for (ZrGeoSurface* piece : pieces) {
        area += piece->GetArea();
        piece->Release();
    }
    return area;
}

}  // namespace

// A larger surface's outline minus its holes, as SurfaceIntersection would
// take it, with the box of each path.
struct ZrSurfaceOverlap::Region {
    enum Place { kOutside, kInside, kCrossed };

    // Where the box lies: crossed when some edge meets it, else inside or
    // outside by the positive fill rule. With no edge in it the winding
    // number is the same all over the box, and that of its corner is taken;
    // a path whose box misses the box winds 0 about it.
    Place Over(const UnitBox& box) const {
        const IntPoint corner(box.minX, box.minY);
        int winding = 0;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (!boxes[i].Meets(box)) continue;
            const Path& path = paths[i];
            for (std::size_t k = 0; k < path.size(); ++k) {
                const IntPoint& a = path[k];
                const IntPoint& b = path[k + 1 < path.size() ? k + 1 : 0];
                if (EdgeBox(a, b).Meets(box)) return kCrossed;
                winding += Crossing(a, b, corner);
            }
        }
        return winding > 0 ? kInside : kOutside;
    }

    bool inRange = false;
    Paths paths;
    std::vector<UnitBox> boxes;
};

ZrSurfaceOverlap::ZrSurfaceOverlap() = default;
ZrSurfaceOverlap::~ZrSurfaceOverlap() = default;

const ZrSurfaceOverlap::Region& ZrSurfaceOverlap::Prepared(ZrGeoSurface* surface) {
    std::unique_ptr<Region>& region = m_regions[surface];
    if (region) return *region;
    region = std::make_unique<Region>();
    region->inRange = SurfaceRegionPaths(surface, region->paths);
    // Result paths have at least three points.
    for (const Path& path : region->paths) region->boxes.push_back(BoxOf(path));
    return *region;
}

double ZrSurfaceOverlap::CommonArea(ZrGeoSurface* target, ZrGeoSurface* surface) {
    Paths own;
    if (!SurfaceRegionPaths(target, own)) return 0.0;
    const Region& region = Prepared(surface);
    if (!region.inRange || own.empty()) return 0.0;
    // One unit around the target: an edge that stays outside it neither
    // crosses nor touches the target's edges.
    const UnitBox inner = BoxOf(own);
    const UnitBox box{inner.minX - 1, inner.maxX + 1, inner.minY - 1, inner.maxY + 1};
    std::vector<ZrGeoSurface*> pieces;
    switch (region.Over(box)) {
        case Region::kOutside:
            return 0.0;
        case Region::kInside:
            RegionIntersection(own, Paths{Rectangle(box)}, pieces);
            break;
        case Region::kCrossed:
            RegionIntersection(own, region.paths, pieces);
            break;
    }
    return TotalArea(pieces);
}
