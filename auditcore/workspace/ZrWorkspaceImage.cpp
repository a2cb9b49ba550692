// Board pictures of the picture view: the simulated finished board of one
// side, shown in the drawing context, written to files and handed out as
// bitmaps, and the board-shape layer derived from the outline.
#include <algorithm>
#include <cstdlib>

#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/OffsetClosedLoop.h"
#include "auditcore/outline/SimulationPicGen.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "platform/Bitmap.h"

namespace {

// The derived layer is both looked up and stored under this key in GetGkoSimulationLayer, so the
// two uses must stay the same.
const char kBoardShapeKey[] = "Lrf_simulation_gko";
// Gap of the outline's net extraction: pieces drawn end to end join.
constexpr double kOutlineNetGap = 2.54e-4;
// Flattening tolerance of the ring's outer loop, mm.
constexpr double kRingTolerance = 0.1;

// Workspace colours are COLORREF values, red in the low byte.
SimulationColor FromColorRef(std::uint32_t c) {
    // For example 0x00FF8000 gives red 0, green 128 and blue 255. The top byte is ignored.
    SimulationColor s;
    s.r = static_cast<std::uint8_t>(c & 0xFF);
    s.g = static_cast<std::uint8_t>((c >> 8) & 0xFF);
    s.b = static_cast<std::uint8_t>((c >> 16) & 0xFF);
    return s;
}

SimulationColor Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    SimulationColor s;
    s.r = r;
    s.g = g;
    s.b = b;
    return s;
}

// The side's layers from the classification.
struct SideLayers {
    // Each pointer may be null when the classification found no such layer, so users check before
    // they dereference.
    ZrLayerref* signal;
    ZrLayerref* mask;
    ZrLayerref* silk;
};

SideLayers SideOf(const LayerAnalyze& a, bool top) {
    return top ? SideLayers{a.pTopSignal, a.pTopMask, a.pTopSilk} : SideLayers{a.pBotSignal, a.pBotMask, a.pBotSilk};
}

// A drill span start or end of 0 or less means the drill has no span: a
// through drill.
int SpanStart(ZrLayerref* l) {
    // A missing layer reference or layer also gives -1, so such a drill is treated as a through
    // drill. A start of 3 is returned as 3, a start of 0 as -1.
    const ZrLayer* layer = l ? l->GetLayer() : nullptr;
    return layer && layer->GetStartPos() > 0 ? layer->GetStartPos() : -1;
}
int SpanEnd(ZrLayerref* l) {
    const ZrLayer* layer = l ? l->GetLayer() : nullptr;
    return layer && layer->GetEndPos() > 0 ? layer->GetEndPos() : -1;
}

// Null entries are skipped. If no layer contributes, the box stays invalid, which the callers test
// for.
BoundBox LayersBox(std::initializer_list<ZrLayerref*> layers) {
    BoundBox box;
    for (ZrLayerref* l : layers)
        if (l) box.Combine(l->GetBoundBox());
    return box;
}

}  // namespace

void ZrWorkspace::FitImageView() {
    // Applies only to a fixed scale. The lower left corner stays and the extent follows the
    // window: 800 pixels at a scale of 10 show 80 units. The scale is a divisor, so 0 or less is
    // turned away.
    if (!context || imageZoomable || imageScale <= 0) return;
    const BoundBox v = context->GetViewMatrix();
    context->SetViewMatrix(BoundBox(v.minx, v.minx + context->GetWindowWidth() / imageScale, v.miny,
                                    v.miny + context->GetWindowHeight() / imageScale));
}

void ZrWorkspace::SetShowImage(const bool& show, const bool& topSide, const bool& zoomable, const double& scale) {
    if (context) context->SetShowImage(show);
    // The settings are stored before the checks below, so they are kept even when no view can be
    // set yet.
    imageTopSide = topSide;
    imageZoomable = zoomable;
    imageScale = scale;
    ZrStep* step = WorkStep();
    if (!show || zoomable || !step || !context || scale <= 0) return;
    LayerAnalyze analyze;
    analyze.pStep = step;
    analyze.StartAnalyze();
    // The profile decides the view where there is one; otherwise the layers of the shown side and
    // the main drill do.
    BoundBox b = step->GetProfBox();
    if (!b.IsValid()) {
        const SideLayers s = SideOf(analyze, topSide);
        b = LayersBox({s.signal, s.silk, s.mask, analyze.pMainDrill});
    }
    if (!b.IsValid()) return;
    // Puts the board's lower left corner at the view's corner. Later calls of FitImageView keep
    // that corner and only recompute the extent.
    context->SetViewMatrix(BoundBox(b.minx, b.minx + context->GetWindowWidth() / scale, b.miny,
                                    b.miny + context->GetWindowHeight() / scale));
}

void ZrWorkspace::GetShowImageParam(bool& show, bool& topSide, bool& zoomable, double& scale) const {
    // The shown state is read from the context and not from a member, so it is false when there is
    // no context.
    show = context && context->GetShowImage();
    topSide = imageTopSide;
    zoomable = imageZoomable;
    scale = imageScale;
}

namespace {

// The settings shared by every picture: resolution and view from the
// drawing context, mirrored for the bottom side.
void SetView(SimulationPicGen& gen, ZrContext* context, bool top) {
    if (context) {
        // The scale is the inverse of the pixel width: 0.05 units per pixel gives 20 pixels per
        // unit. A width of 0 leaves the generator's own scale in place.
        if (context->GetPixelWidth() > 0) gen.scale = 1.0 / context->GetPixelWidth();
        gen.viewBox = context->GetViewMatrix();
    }
    gen.mirror = !top;
}

}  // namespace

// The board picture's colours: the chosen board scheme and finish.
static void SetBoardColours(SimulationPicGen& gen, const ZrWorkspace& w) {
    const auto& schemes = w.GetPcbColors();
    const auto scheme = schemes.find(w.GetPCBColor());
    // The three entries are taken by position, so their order in the table matters. An unknown
    // scheme, or one with fewer than three entries, leaves the generator's colours as they are.
    if (scheme != schemes.end() && scheme->second.size() >= 3) {
        gen.tentedHoleColor = FromColorRef(scheme->second[0]);
        gen.maskOnCopperColor = FromColorRef(scheme->second[1]);
        gen.boardColor = FromColorRef(scheme->second[2]);
    }
    gen.silkColor = w.GetPCBColor() == 5 ? Rgb(0, 0, 0) : Rgb(255, 255, 255);
    const auto finish = w.GetSurfColors().find(w.GetSurf());
    if (finish != w.GetSurfColors().end()) gen.finishColor = FromColorRef(finish->second);
    gen.substrateColor = Rgb(154, 134, 8);
    gen.showSilk = w.GetIsSilk();
}

// The mask-and-silkscreen picture's colours and stretch.
static void SetMaskSilkColours(SimulationPicGen& gen) {
    gen.silkColor = Rgb(0, 0, 0);
    gen.maskOnCopperColor = Rgb(190, 0, 0);
    gen.boardColor = Rgb(255, 255, 255);
    gen.finishColor = Rgb(190, 0, 0);
    gen.substrateColor = Rgb(190, 190, 190);
    gen.saveStretch = 23.6;
    gen.savePixelsPerMm = 23.6;
}

void ZrWorkspace::UpdateImage() {
    ZrStep* step = WorkStep();
    if (!step || !context) return;
    LayerAnalyze analyze;
    analyze.pStep = step;
    analyze.StartAnalyze();
    // Must run before SetView, which copies the view from the context into the generator.
    FitImageView();

    const bool top = imageTopSide;
    SimulationPicGen gen;
    SetView(gen, context, top);
    SetBoardColours(gen, *this);

    // Drills reaching the side: through drills and, on top, those starting at
    // layer 1; on the bottom those ending at the last signal layer.
    const int lastSignal = static_cast<int>(analyze.vecInnerSignal.size()) + 2;
    std::vector<ZrLayerref*> drills;
    for (ZrLayerref* d : analyze.vecDrill) {
        const int s = SpanStart(d);
        const int e = SpanEnd(d);
        // On a four-layer board a drill from 1 to 2 shows on top, one from 3 to 4 on the bottom,
        // one from 2 to 3 on neither, and a through drill on both.
        if (top ? (s == -1 || s <= 1) : (e == -1 || e == lastSignal)) drills.push_back(d);
    }
    ZrLayerref* shape = analyze.pOutline ? GetGkoSimulationLayer(analyze.pOutline) : nullptr;

    const SideLayers side = SideOf(analyze, top);
    bool made = gen.SetParam(side.signal, side.mask, drills, side.silk, shape);
    if (!made) {
        // Nothing of this side: the bare board, when the other side shows
        // where it is.
        const SideLayers other = SideOf(analyze, !top);
        // With no layers on either side and no main drill there is nothing to place a board by, so
        // the picture already in the context stays.
        if (!other.signal && !other.mask && !other.silk && !analyze.pMainDrill) return;
        // The profile loop gives the true board shape; without one, the box around the other
        // side's layers and the main drill stands in as a rectangle.
        if (ZrGeoLoop* loop = step->GetProfileGeoLoop()) {
            gen.noCopper = true;
            made = gen.SetParam(loop, BoundBox());
        } else {
            const BoundBox b = LayersBox({other.signal, other.mask, analyze.pMainDrill, other.silk});
            if (!b.IsValid()) return;
            gen.noCopper = true;
            made = gen.SetParam(nullptr, b);
        }
    }
    // Only a composed picture replaces the cached one.
    if (made && gen.pictureBits)
        context->UpdateImage(gen.pictureBits, gen.pictureHeight, gen.pictureWidth, gen.pictureBox);
    // Runs whether or not a picture was composed, as freeing null does nothing. It has to follow
    // the context update, which reads the bits.
    std::free(gen.pictureBits);
    gen.pictureBits = nullptr;
}

// Picks drills relative to the spans present, whereas UpdateImage compares with fixed layer
// numbers. For spans 1 to 2, 2 to 3 and 3 to 4, the top gets the first and the bottom the last.
std::vector<ZrLayerref*> ZrWorkspace::getValidDrls(std::vector<ZrLayerref*> drills, bool topSide) {
    int smallestStart = 99;
    int largestEnd = 0;
    for (ZrLayerref* d : drills) {
        // Drills without a start take no part in the extremes; their -1 would otherwise become the
        // smallest start and shut out the real spans.
        if (SpanStart(d) == -1) continue;
        smallestStart = std::min(smallestStart, SpanStart(d));
        largestEnd = std::max(largestEnd, SpanEnd(d));
    }
    std::vector<ZrLayerref*> out;
    for (ZrLayerref* d : drills) {
        const int s = SpanStart(d);
        // Drills without a start pass for both sides. Several drills sharing the extreme start or
        // end all pass, in their original order.
        if (s == -1 || (topSide ? s == smallestStart : SpanEnd(d) == largestEnd)) out.push_back(d);
    }
    return out;
}

// Fills the caller's analysis and generator, so it must succeed before either is used. It fails
// only without a work step. It may also change the context's view through FitImageView.
bool ZrWorkspace::PrepareImage(bool topSide, bool boardPicture, LayerAnalyze& analyze, SimulationPicGen& gen) {
    ZrStep* step = WorkStep();
    if (!step) return false;
    analyze.pStep = step;
    analyze.StartAnalyze();
    FitImageView();
    SetView(gen, context, topSide);
    // A side without layers of its own still shows the board shape.
    gen.boardStep = step;
    if (boardPicture) {
        SetBoardColours(gen, *this);
        gen.saveStretch = 23.0;
        gen.savePixelsPerMm = 23.0;
    } else {
        SetMaskSilkColours(gen);
    }
    return true;
}

bool ZrWorkspace::saveImage(std::string path, bool topSide) {
    LayerAnalyze analyze;
    SimulationPicGen gen;
    if (!PrepareImage(topSide, true, analyze, gen)) return false;
    const std::vector<ZrLayerref*> drills = getValidDrls(analyze.vecDrill, topSide);
    ZrLayerref* shape = analyze.pOutline ? GetGkoSimulationLayer(analyze.pOutline) : nullptr;
    const SideLayers s = SideOf(analyze, topSide);
    return gen.SaveImage(s.signal, s.mask, drills, s.silk, shape, ZrStringToWString(path));
}

std::unique_ptr<platform::Bitmap> ZrWorkspace::getImage(bool topSide, int maxSide) {
    return getImage(topSide, maxSide, PictureFit());
}

std::unique_ptr<platform::Bitmap> ZrWorkspace::getImage(bool topSide, int maxSide, const PictureFit& fit) {
    LayerAnalyze analyze;
    SimulationPicGen gen;
    if (!PrepareImage(topSide, true, analyze, gen)) return nullptr;
    // The size limits are set after PrepareImage and before the picture is requested, since they
    // apply to this call alone.
    gen.maxSide = maxSide;
    gen.handedOutSize = fit;
    const std::vector<ZrLayerref*> drills = getValidDrls(analyze.vecDrill, topSide);
    ZrLayerref* shape = analyze.pOutline ? GetGkoSimulationLayer(analyze.pOutline) : nullptr;
    const SideLayers s = SideOf(analyze, topSide);
    return gen.getimage(s.signal, s.mask, drills, s.silk, shape, std::wstring());
}

bool ZrWorkspace::saveImageTest(std::string path, bool topSide) {
    LayerAnalyze analyze;
    SimulationPicGen gen;
    if (!PrepareImage(topSide, false, analyze, gen)) return false;
    // The mask-and-silkscreen colours do not touch the silkscreen switch, so it is set here,
    // regardless of the workspace setting.
    gen.showSilk = true;
    const SideLayers s = SideOf(analyze, topSide);
    // Signal layer, drills and board shape are left out on purpose of this picture, which is built
    // from mask and silkscreen only.
    return gen.SaveImageTest(nullptr, s.mask, {}, s.silk, nullptr, ZrStringToWString(path));
}

std::unique_ptr<platform::Bitmap> ZrWorkspace::getImageTest(bool topSide, BoundBox& box, int maxSide) {
    return getImageTest(topSide, box, maxSide, PictureFit());
}

std::unique_ptr<platform::Bitmap> ZrWorkspace::getImageTest(bool topSide, BoundBox& box, int maxSide,
                                                            const PictureFit& fit) {
    LayerAnalyze analyze;
    SimulationPicGen gen;
    if (!PrepareImage(topSide, false, analyze, gen)) return nullptr;
    gen.maxSide = maxSide;
    gen.handedOutSize = fit;
    // The top always shows its silkscreen, while the bottom follows the workspace setting. In
    // saveImageTest both sides show it.
    gen.showSilk = topSide ? true : isSilk;
    const SideLayers s = SideOf(analyze, topSide);
    std::unique_ptr<platform::Bitmap> bitmap = gen.getimageTest(nullptr, s.mask, {}, s.silk, nullptr, std::wstring());
    // The caller's box is written only together with a bitmap; on failure it keeps its old value.
    if (bitmap) box = gen.pictureBox;
    return bitmap;
}

// Turns each closed outline drawn as a stroked line into a filled surface on a derived layer.
// Returns null when there is no outline, no parent step or no valid profile, and callers pass that
// null on as the board shape.
ZrLayerref* ZrWorkspace::GetGkoSimulationLayer(ZrLayerref* outline) {
    if (!outline) return nullptr;
    // Runs on every call, even when the derived layer is already held, because it comes before the
    // lookup.
    outline->NetExtract(kOutlineNetGap);
    ZrStep* step = dynamic_cast<ZrStep*>(outline->GetParent());
    if (!step) return nullptr;
    const BoundBox p = step->GetProfBox();
    if (!p.IsValid()) return nullptr;
    // A held layer is returned as it is, without deriving the surfaces again.
    if (ZrLayerref* held = outline->GetHeldDerivedLayer(kBoardShapeKey)) return held;

    ZrLayerref* g = outline->Clone();
    g->SetLayer(outline->GetLayer());
    for (const auto& net : outline->GetNets()) {
        BoundBox box;
        // Ends up as the half width of the last segment or arc in the net, so the offset below
        // fits outlines drawn with one line width.
        double halfWidth = 0;
        for (ZrGeoShape* s : net.second) {
            ZrGeo* geo = s->GetGeoRef();
            if (!geo) continue;
            if (geo->GetGeoType() == GEO_SEG) {
                halfWidth = static_cast<ZrGeoSeg*>(geo)->GetHalfWidth();
            } else if (geo->GetGeoType() == GEO_ARC) {
                halfWidth = static_cast<ZrGeoArc*>(geo)->GetWidthHalf();
            } else {
                // Other geometry affects neither the box nor the width, but it is still converted
                // and united with the rest below.
                continue;
            }
            box.Combine(s->GetBoundBox());
        }
        // A net reaching beyond the profile on any side is not taken as board shape: with a
        // profile from 0 to 100 in x, one reaching 101 is skipped. A net without segments or arcs
        // has no valid box and passes this test.
        if (box.IsValid() && (box.minx < p.minx || box.maxx > p.maxx || box.miny < p.miny || box.maxy > p.maxy))
            continue;
        std::vector<ZrGeoShape*> parts;
        for (ZrGeoShape* s : net.second)
            if (ZrGeo* geo = s->GetGeoRef())
                if (ZrGeoSurface* surface = geo->TransToSurface()) parts.push_back(ZrGeoShape::Create(surface));
        std::vector<ZrGeoShape*> united;
        // Uniting needs at least two parts; a single one is moved across by the swap. Either way
        // the parts are released or handed on, and only united remains to be released.
        if (parts.size() >= 2) {
            Contourize(parts, united);
            for (ZrGeoShape* s : parts) s->Release();
        } else {
            united.swap(parts);
        }
        if (united.size() == 1 && united[0]->GetGeoRef() && united[0]->GetGeoRef()->GetGeoType() == GEO_SURFACE) {
            auto* ring = static_cast<ZrGeoSurface*>(united[0]->GetGeoRef());
            // A closed line drawn with a width has two loops, its outer and inner edge. An open
            // line has just one and a figure of eight three, so neither becomes a board surface.
            if (ring->GetLoopCount() == 2) {
                std::vector<AcGePoint2d> points;
                ring->GetOutline()->ToBuffer(kRingTolerance, points);
                std::vector<AcGePoint2d> grown;
                // The offset uses the half width found above. A negative result or fewer than
                // three points means no usable polygon, and the net adds nothing.
                if (OffsetClosedLoop(points, grown, halfWidth) >= 0 && grown.size() >= 3) {
                    if (ZrGeoLoop* loop = PointListToLoop(grown)) {
                        ZrSurface* surface = ZrSurface::Create();
                        surface->AppendLoop(loop);
                        surface->SetFlaged(true);
                        g->AppendEntity(surface);
                    }
                }
            }
        }
        // Must stay after the ring has been used, since ring points into the first of these
        // shapes. It runs for rejected nets as well.
        for (ZrGeoShape* s : united) s->Release();
    }
    g->Update();
    // Held even if no net qualified, so the next call finds this layer and does not repeat the
    // work.
    outline->HoldDerivedLayer(kBoardShapeKey, g);
    return g;
}
