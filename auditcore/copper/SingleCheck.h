#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "boardkit/model/ZrEntityVisitor.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/BoundBox.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"

class FileEditOperate;
class ZrEntity;
class ZrGeoShape;
class ZrLayerref;
class ZrWorkspace;

// Shared pieces of the small single-purpose board checks. Each check is a
// plain class with public result members: the caller sets the step (and the
// workspace for the checks that draw on its overlay), runs startCheck and
// reads the results. A check without a step returns at once and touches
// nothing. Results point into the model and stay valid while the step is
// unchanged; the checks own their lists, never the model objects.

// Keys of the text-keyed result maps.
extern const wchar_t* const kOverlapDrlKey;        // "overlap_drl（孔重叠）"
extern const wchar_t* const kBlindDrlDistanceKey;  // "blind_drl_distance（盲埋孔距离）"
extern const wchar_t* const kNonMetalToCopperKey;  // "NonMetalToCopper（非金属到铜）"

namespace SingleCheck {

// Nets of every check are grouped with the analyses' gap.
using ::kNetGap;
// Distances below this count as touching.
constexpr double kTouch = 1e-8;
// Half width of the segment markers that outline a finding's box.
constexpr double kOutlineHalfWidth = 0.00508;

// Running numbers that only order findings. These counters live as long as
// the process, are never reset and may be drawn by the analysis threads of
// several windows at once, hence atomic.
int NextAngleKey();
int NextBlindGapKey();

// The layer's shapes in list order.
std::vector<ZrGeoShape*> LayerShapes(ZrLayerref* layer);
// The layer's nets as NetExtract left them: net id -> shapes.
using NetMap = std::map<std::int32_t, std::vector<ZrGeoShape*>>;
NetMap NetsOf(ZrLayerref* layer);
// Whether the drill layer spans a range of layers (a blind or buried drill).
bool HasSpan(ZrLayerref* layer);
// Clears the Searched flag of every shape of the layer; null is ignored.
void ClearSearched(ZrLayerref* layer);

// The box as four segment markers of the half width on the workspace's
// overlay; nothing without a workspace or an overlay.
void OutlineBox(ZrWorkspace* workspace, const BoundBox& box, double halfWidth = kOutlineHalfWidth);
// Re-applies the drawing context's view box, so the overlay is drawn anew.
void RefreshView(ZrWorkspace* workspace);

}  // namespace SingleCheck

// Finds a shape at the place of a reference shape. Run it over a layer's
// shape index with the reference's box grown by 0.00254 mm. Three modes:
// - plain (both flags off): a shape whose box lies within the reference's
//   box grown by 0.00254 mm, borders included;
// - touch: a shape whose geometry lies closer than 1e-8 to the reference's,
//   else the plain test;
// - centre: a shape whose box grown by 0.0254 mm holds the reference's box
//   and whose box centre equals the reference's (point equality).
// The first hit ends the search.
class FindsamePostionVisitor : public ZrGeoShapeVisitor {
public:
    FindsamePostionVisitor() = default;
    explicit FindsamePostionVisitor(ZrGeoShape* reference, bool centreMode = false, bool touchMode = false)
        : m_pReference(reference), m_bCentre(centreMode), m_bTouch(touchMode) {}

    bool IsInterrupt() override { return m_bFound; }
    void Access(void* item) override;

    void SetReference(ZrGeoShape* reference) { m_pReference = reference; }
    void SetCentreMode(bool on) { m_bCentre = on; }
    void SetTouchMode(bool on) { m_bTouch = on; }
    bool IsFound() const { return m_bFound; }
    ZrGeoShape* GetFound() const { return m_pFound; }

    // The box to search with: the reference's box grown by 0.00254 mm.
    static BoundBox SearchBox(ZrGeoShape* reference);

private:
    ZrGeoShape* m_pReference = nullptr;
    bool m_bCentre = false;
    bool m_bTouch = false;
    bool m_bFound = false;
    ZrGeoShape* m_pFound = nullptr;
};

// Tells whether a solder-mask layer opens over a hole: run over the mask's
// entity index within the hole's box, it is exposed once a pad, or a surface
// made from strokes, has a box that meets the hole's box (touching counts).
class DrlSearchMaskExposedVisitor : public ZrEntityVisitor {
public:
    explicit DrlSearchMaskExposedVisitor(ZrEntity* via) : m_pVia(via) {}

    bool IsInterrupt() override { return m_bExposed; }
    void Access(void* item) override;

    bool IsExposed() const { return m_bExposed; }

private:
    bool m_bExposed = false;
    ZrEntity* m_pVia;
};

// Hands a BOM sheet to the BOM reader. The reader belongs to the BOM
// analyses; this class never makes it.
class ZrPadSpecCheck {
public:
    ZrPadSpecCheck() = default;
    ~ZrPadSpecCheck() {}

    // False without a reader. The check reports no outcome of its own:
    // whatever the reader does, the answer is false.
    bool parseBomFile(const std::string& path);

    FileEditOperate* pFileEditOperate = nullptr;
};
