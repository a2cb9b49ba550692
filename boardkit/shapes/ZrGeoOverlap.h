#pragma once

#include <memory>
#include <unordered_map>

class ZrGeoSurface;

// The area that small target surfaces share with larger ones, for many
// targets measured against the same few surfaces (the pads of a layer against
// its planes). The answer is the one SurfaceIntersection gives (the sum of
// the areas of the surfaces it returns), found more cheaply:
// - a larger surface's outline minus its holes is converted once and kept;
// - when no edge of that region comes within a unit of the target's box, the
//   box lies wholly inside or wholly outside the region, which the winding
//   number of one corner tells exactly: outside there is nothing in common,
//   inside the target is cut by a rectangle around its box instead of the
//   whole region;
// - otherwise the target is intersected with the kept region.
//
// The larger surfaces are known by their address: they must neither change
// nor be freed while the object lives.
class ZrSurfaceOverlap {
public:
    ZrSurfaceOverlap();
    ~ZrSurfaceOverlap();
    ZrSurfaceOverlap(const ZrSurfaceOverlap&) = delete;
    ZrSurfaceOverlap& operator=(const ZrSurfaceOverlap&) = delete;

    // The common area of target and surface; 0 when either has a coordinate
    // outside the integer range of the boolean operations.
    double CommonArea(ZrGeoSurface* target, ZrGeoSurface* surface);

private:
    struct Region;
    const Region& Prepared(ZrGeoSurface* surface);

    std::unordered_map<const ZrGeoSurface*, std::unique_ptr<Region>> m_regions;
};
