#include "auditcore/copper/AreaAnalyze.h"

#include <algorithm>
#include <map>
#include <cmath>
#include <memory>
#include <optional>
#include <set>

#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrViewFit.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "platform/Bitmap.h"

namespace area_raster {

// The channel planes a run's rasters draw into (a byte a pixel, bit 0 red,
// bit 1 green, bit 2 blue: the channels the pixel's colour sets), kept from
// band to band and from raster to raster: the band the layers are ORed into
// and the plane of one layer. The layer that every raster of the run draws
// (the drill) keeps its band planes, so that the second side's raster ORs
// them in again instead of drawing them a second time.
struct BandPictures {
    std::vector<std::uint8_t> band;
    std::vector<std::uint8_t> layer;
    ZrLayerref* shared = nullptr;
    std::map<std::pair<int, std::uint32_t>, std::vector<std::uint8_t>> sharedBands;  // (first row, colour)
};

}  // namespace area_raster

namespace {

using area_raster::BandPictures;

constexpr std::uint32_t kRed = 255;
constexpr std::uint32_t kGreen = 65280;
constexpr std::uint32_t kBlue = 16711680;
constexpr int kPixelsPerMm = 32;
constexpr int kMaxSide = 4096;

bool Interrupted() {
    return ZrWorkspace::getInterrupt();
}

// Rows of a band: the raster is drawn band by band, each at most this many
// pixels, so that the pictures and the renderer's buffers stay small
// whatever the board's size.
constexpr std::int64_t kBandPixels = 2048 * 1024;
// Rows added on either side of a feature's box when telling which bands it
// reaches: a line or point thinner than a pixel may light the pixel next to
// its box.
constexpr int kBandMargin = 2;

// For each band of `rows` rows, whether any entity of the layer reaches it.
std::vector<bool> BandsReached(ZrLayerref* layer, const BoundBox& view, int height, int rows) {
    const int bands = (height + rows - 1) / rows;
    std::vector<bool> reached(static_cast<std::size_t>(bands), false);
    if (!layer || !view.IsValid() || view.Height() <= 0) return reached;
    const double pixel = view.Height() / height;
    for (ZrEntity* e : layer->GetAllEntity()) {
        const BoundBox b = e->GetBoundBox();
        if (!b.IsValid()) continue;
        const double low = std::floor((b.miny - view.miny) / pixel) - kBandMargin;
        const double high = std::floor((b.maxy - view.miny) / pixel) + kBandMargin;
        if (high < 0 || low >= height) continue;
        const int first = static_cast<int>(std::max(0.0, low)) / rows;
        const int last = static_cast<int>(std::min(height - 1.0, high)) / rows;
        for (int band = first; band <= last; ++band) reached[static_cast<std::size_t>(band)] = true;
    }
    return reached;
}

// The rows [first, first + rows) of the fitted view of a picture `height`
// rows tall, counted from the bottom.
BoundBox BandView(const BoundBox& view, int height, int first, int rows) {
    const double pixel = view.Height() / height;
    return BoundBox(view.minx, view.maxx, view.miny + first * pixel, view.miny + (first + rows) * pixel);
}

// The band plane of one layer: drawn into the run's layer plane, or for the
// run's shared layer kept from the raster that drew it first; null when it
// could not be drawn. Drawn on the CPU with the renderer's pixels: a run
// makes no rendering context.
const std::uint8_t* LayerBand(BandPictures& pictures, const std::pair<ZrLayerref*, std::uint32_t>& layer,
                              const BoundBox& bandView, int first, int width, int rows) {
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(rows);
    const bool shared = layer.first == pictures.shared;
    std::vector<std::uint8_t>& plane = shared ? pictures.sharedBands[{first, layer.second}] : pictures.layer;
    if (shared && plane.size() == size) return plane.data();
    plane.resize(size);
    if (DrawLayersOnChannels(plane.data(), width, rows, {layer.first}, bandView, 0, layer.second, true))
        return plane.data();
    plane.clear();
    return nullptr;
}

// The pixels of each combination of set channels (bit 0 red, bit 1 green,
// bit 2 blue) folded into the counts of the masks: a mask counts the pixels
// of every combination that holds its bits.
std::vector<std::int64_t> MaskCounts(const std::int64_t (&byChannels)[8], const std::vector<int>& masks) {
    std::vector<std::int64_t> counts(masks.size(), 0);
    for (std::size_t i = 0; i < masks.size(); ++i) {
        const int wanted = masks[i] & 7;
        for (int k = 0; k < 8; ++k)
            if ((k & wanted) == wanted) counts[i] += byChannels[k];
    }
    return counts;
}

// The counts of the masks over a channel plane of n pixels.
std::vector<std::int64_t> CountChannelBits(const std::uint8_t* plane, std::size_t n, const std::vector<int>& masks) {
    std::int64_t byChannels[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < n; ++i) ++byChannels[plane[i] & 7];
    return MaskCounts(byChannels, masks);
}

// The layers ORed into one raster over the box and the pixel counts of the
// channel masks; false when interrupted or when a picture could not be made.
// The raster is drawn in bands of rows, each layer's band a picture of those
// rows of the box (the pixels of one pass over the box, but for a pixel whose
// centre lies on an edge, which may go the other way); the counts are summed
// over the bands. Every mask holds the first layer's
// channel (the signal's), so a band that no signal feature reaches counts
// nothing and is not drawn, and a layer no feature of which reaches a band
// adds nothing to it: the work follows the copper, not the box.
bool Raster(const BoundBox& box, int width, int height,
            const std::vector<std::pair<ZrLayerref*, std::uint32_t>>& layers, const std::vector<int>& masks,
            std::vector<std::int64_t>& counts, BandPictures& pictures) {
    counts.assign(masks.size(), 0);
    if (layers.empty() || !layers.front().first) return !Interrupted();
    const int rows = static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(height, kBandPixels / width)));
    const BoundBox view = ZrFitViewToWindow(box, width, height);
    std::vector<std::vector<bool>> reached;
    for (const auto& layer : layers) reached.push_back(BandsReached(layer.first, view, height, rows));
    for (int first = 0, band = 0; first < height; first += rows, ++band) {
        if (Interrupted()) return false;
        if (!reached.front()[static_cast<std::size_t>(band)]) continue;
        const int bandRows = std::min(rows, height - first);
        const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(bandRows);
        const BoundBox bandView = BandView(view, height, first, bandRows);
        // The first layer (the signal) is drawn straight into the band, which
        // it clears; each other layer on a plane of its own, then ORed in.
        const bool direct = layers.front().first != pictures.shared;
        pictures.band.resize(size);
        if (!direct)
            std::fill(pictures.band.begin(), pictures.band.end(), std::uint8_t{0});
        else if (!DrawLayersOnChannels(pictures.band.data(), width, bandRows, {layers.front().first}, bandView, 0,
                                       layers.front().second, true))
            return false;
        for (std::size_t i = direct ? 1 : 0; i < layers.size(); ++i) {
            if (!layers[i].first || !reached[i][static_cast<std::size_t>(band)]) continue;
            const std::uint8_t* drawn = LayerBand(pictures, layers[i], bandView, first, width, bandRows);
            if (!drawn) return false;
            std::uint8_t* into = pictures.band.data();
            for (std::size_t k = 0; k < size; ++k) into[k] |= drawn[k];
        }
        const std::vector<std::int64_t> bandCounts = CountChannelBits(pictures.band.data(), size, masks);
        for (std::size_t i = 0; i < counts.size(); ++i) counts[i] += bandCounts[i];
    }
    return true;
}

// Board net ids carried by the positive shapes of the layer's nets.
std::set<int> PositiveBoardNets(ZrLayerref* layer, bool& hasNets) {
    std::set<int> ids;
    hasNets = !layer->GetNets().empty();
    for (const auto& net : layer->GetNets())
        for (ZrGeoShape* shape : net.second)
            if (shape->IsPositive()) ids.insert(shape->GetBoardNetId());
    return ids;
}

// The most populated drill layer of the classification; null when none has
// an entity (the first of equals wins).
ZrLayerref* BusiestDrill(const LayerAnalyze& layers) {
    ZrLayerref* best = nullptr;
    std::size_t most = 0;
    for (ZrLayerref* drill : layers.vecDrill) {
        const std::size_t n = drill->GetAllEntity().size();
        if (n > most) {
            most = n;
            best = drill;
        }
    }
    return best;
}

}  // namespace

// What a run keeps between its rasters: the pictures they are drawn into,
// and the copper shares of the sides whose gold
// raster it has drawn: that raster holds the signal and drill channels the
// copper pass would draw again, so the copper pass counts them from it.
struct AreaAnalyze::RasterScratch {
    area_raster::BandPictures pictures;
    std::optional<double> topCopper;
    std::optional<double> botCopper;
};

std::vector<std::int64_t> AreaAnalyze::CountChannelPixels(const platform::Bitmap* bitmap, int width, int height,
                                                         const std::vector<int>& masks) {
    if (!bitmap || width <= 0 || height <= 0 || width > bitmap->Width() || height > bitmap->Height())
        return std::vector<std::int64_t>(masks.size(), 0);
    // The pixels of each combination of set channels, counted in one pass.
    std::int64_t byChannels[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* p = bitmap->ScanLine(row);
        std::int64_t line[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        // Bytes are blue, green, red.
        for (int x = 0; x < width; ++x, p += 4) ++line[(p[2] != 0) | (p[1] != 0) << 1 | (p[0] != 0) << 2];
        for (int k = 0; k < 8; ++k) byChannels[k] += line[k];
    }
    return MaskCounts(byChannels, masks);
}

AreaAnalyze* AreaAnalyze::Create() {
    return new AreaAnalyze();
}

void AreaAnalyze::Release() {
    delete this;
}

AreaAnalyze::AreaAnalyze() = default;

void AreaAnalyze::ResetData() {
    pTopSignal = pBotSignal = pTopMask = pBotMask = pDrillLayer = nullptr;
    dCopperArea = dGoldArea = dCopperRatio = dGoldRatio = 0;
    dTopGoldArea = dBotGoldArea = dTopGoldRatio = dBotGoldRatio = 0;
    dTopCopperArea = dBotCopperArea = dTopCopperRatio = dBotCopperRatio = 0;
    mapLayerRatio.clear();
    dWallArea = dWallRatio = dExposedWallArea = dExposedWallRatio = 0;
    dThickness = 1.6;
}

void AreaAnalyze::BitmapSize(const BoundBox& box, int& width, int& height) {
    width = height = 0;
    if (!box.IsValid()) return;
    // Cut to an integer the way the pixel count is defined; a box too large
    // for an int is clamped before halving.
    const double w = std::min(box.Width() * kPixelsPerMm, 2147483647.0);
    const double h = std::min(box.Height() * kPixelsPerMm, 2147483647.0);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    while (std::max(width, height) > kMaxSide) {
        width /= 2;
        height /= 2;
    }
}

bool AreaAnalyze::MeasurableBox(int width, int height) const {
    return box.IsValid() && box.Area() > 0 && width > 0 && height > 0;
}

int AreaAnalyze::StartAnalyze() {
    if (!bCopperArea && !bGoldArea) return -1;
    if (!box.IsValid()) {
        BoundBox joined;
        for (ZrLayerref* layer : {pTopSignal, pBotSignal, pTopMask, pBotMask})
            if (layer) joined.Combine(layer->GetBoundBox());
        box = joined;
    }
    ZrLayerref* signal = pTopSignal ? pTopSignal : pBotSignal;
    ZrStep* step = signal ? dynamic_cast<ZrStep*>(signal->GetParent()) : nullptr;
    if (step) {
        if (Interrupted()) return 0;
        // The hole walls look the holes up in the mask nets. Extracting a
        // layer's nets marks the step's board nets dirty, so mask nets made
        // after the board nets would have the next run rebuild board nets
        // that did not change; make them first.
        if (pDrillLayer)
            for (ZrLayerref* mask : {pTopMask, pBotMask})
                if (mask) mask->NetExtract(kNetGap);
        step->ExtractBoardNet(kNetGap);
    }
    int width = 0, height = 0;
    BitmapSize(box, width, height);
    // A box without area, or too thin for one pixel, measures nothing.
    if (!MeasurableBox(width, height)) {
        const double thickness = dThickness;
        ZrLayerref* kept[5] = {pTopSignal, pBotSignal, pTopMask, pBotMask, pDrillLayer};
        ResetData();
        pTopSignal = kept[0], pBotSignal = kept[1], pTopMask = kept[2], pBotMask = kept[3], pDrillLayer = kept[4];
        dThickness = thickness;
        return 0;
    }
    AnalyzeDrillWall();
    RasterScratch scratch;
    scratch.pictures.shared = pDrillLayer;
    if (bGoldArea) AnalyzeGoldArea(width, height, scratch);
    if (bCopperArea) AnalyzeCopperArea(width, height, scratch);
    StatisticsData();
    return 0;
}

void AreaAnalyze::StatisticsData() {
    dCopperArea = dTopCopperArea + dBotCopperArea;
    dGoldArea = dTopGoldArea + dBotGoldArea;
    if (dTopCopperRatio > 1e-8 && dBotCopperRatio > 1e-8)
        dCopperRatio = (dTopCopperRatio + dBotCopperRatio) * 0.5;
    else
        dCopperRatio = dTopCopperRatio + dBotCopperRatio;
    dGoldRatio = dTopGoldRatio + dBotGoldRatio;
}

bool AreaAnalyze::IsExposedHole(ZrGeoShape* hole, ZrLayerref* mask) {
    if (!hole || !mask) return false;
    mask->NetExtract(kNetGap);
    std::vector<ZrGeoShape*> found;
    mask->PointSearchGeoShape(hole->GetBoundBox().Center(), 0.00254, found);
    return !found.empty();
}

void AreaAnalyze::AnalyzeDrillWall() {
    if (!pDrillLayer) return;
    pDrillLayer->NetExtract(kNetGap);
    ZrLayerref* signal = pTopSignal ? pTopSignal : pBotSignal;
    bool signalHasNets = false;
    std::set<int> joined;
    if (signal) joined = PositiveBoardNets(signal, signalHasNets);
    double total = 0, exposed = 0;
    for (const auto& net : pDrillLayer->GetNets()) {
        if (Interrupted()) return;
        const std::vector<ZrGeoShape*>& shapes = net.second;
        if (shapes.empty()) continue;
        const int boardNet = shapes.front()->GetBoardNetId();
        if (signal && boardNet >= 0 && (!signalHasNets || !joined.count(boardNet))) continue;
        if (shapes.size() == 1) {
            ZrGeo* geo = shapes.front()->GetGeoRef();
            if (!geo) continue;
            const double girth = geo->GetGirth();
            total += girth;
            if (geo->GetGeoType() != GEO_CIRCLE || IsExposedHole(shapes.front(), pTopMask) ||
                IsExposedHole(shapes.front(), pBotMask))
                exposed += girth;
            continue;
        }
        // Overlapping holes and slots: the wall is the outline of their union.
        std::vector<ZrGeoShape*> surfaces, united;
        for (ZrGeoShape* shape : shapes) {
            ZrGeoSurface* surface = shape->GetGeoRef() ? shape->GetGeoRef()->TransToSurface() : nullptr;
            if (surface) surfaces.push_back(ZrGeoShape::Create(surface));
        }
        Contourize(surfaces, united);
        for (ZrGeoShape* shape : united) {
            const double girth = shape->GetGeoRef() ? shape->GetGeoRef()->GetGirth() : 0;
            total += girth;
            exposed += girth;
            shape->Release();
        }
        for (ZrGeoShape* shape : surfaces) shape->Release();
    }
    const double area = box.Area();
    dWallArea = dThickness * total;
    dExposedWallArea = dThickness * exposed;
    dWallRatio = area > 0 ? dWallArea / area : 0;
    dExposedWallRatio = area > 0 ? dExposedWallArea / area : 0;
}

double AreaAnalyze::AnalyzeGoldArea(ZrLayerref* signal, ZrLayerref* mask, ZrLayerref* drill, int width, int height,
                                    RasterScratch& scratch, std::optional<double>* copper) {
    // Each layer is drawn on a cleared picture in its own channel and ORed
    // in, so the red and blue channels hold exactly the copper pass's raster
    // of the same signal and drill: its two counts come from this one too.
    std::vector<int> masks = {1 | 2, 1 | 2 | 4};
    if (copper) masks.insert(masks.end(), {1, 1 | 4});
    std::vector<std::int64_t> counts;
    if (!Raster(box, width, height, {{signal, kRed}, {mask, kGreen}, {drill, kBlue}}, masks, counts, scratch.pictures))
        return 0;
    const double pixels = static_cast<double>(width) * height;
    if (copper) *copper = static_cast<double>(counts[2] - counts[3]) / pixels;
    return static_cast<double>(counts[0] - counts[1]) / pixels;
}

double AreaAnalyze::AnalyzeCopperArea(ZrLayerref* signal, ZrLayerref* drill, int width, int height,
                                      RasterScratch& scratch) {
    std::vector<std::int64_t> counts;
    if (!Raster(box, width, height, {{signal, kRed}, {drill, kBlue}}, {1, 1 | 4}, counts, scratch.pictures)) return 0;
    return static_cast<double>(counts[0] - counts[1]) / (static_cast<double>(width) * height);
}

void AreaAnalyze::AnalyzeGoldArea(int width, int height, RasterScratch& scratch) {
    const double area = box.Area();
    if (pTopSignal && pTopMask) {
        dTopGoldRatio = AnalyzeGoldArea(pTopSignal, pTopMask, pDrillLayer, width, height, scratch,
                                        bCopperArea ? &scratch.topCopper : nullptr) +
                        0.5 * dExposedWallRatio;
        dTopGoldArea = area * dTopGoldRatio;
    }
    if (Interrupted()) return;
    if (pBotSignal && pBotMask) {
        dBotGoldRatio = AnalyzeGoldArea(pBotSignal, pBotMask, pDrillLayer, width, height, scratch,
                                        bCopperArea ? &scratch.botCopper : nullptr) +
                        0.5 * dExposedWallRatio;
        dBotGoldArea = area * dBotGoldRatio;
    }
}

void AreaAnalyze::AnalyzeCopperArea(int width, int height, RasterScratch& scratch) {
    const double area = box.Area();
    // A share counted from the gold raster stands for a raster of its own,
    // which an interrupt before it would have left at 0.
    auto share = [&](ZrLayerref* signal, const std::optional<double>& counted) {
        if (counted) return Interrupted() ? 0.0 : *counted;
        return AnalyzeCopperArea(signal, pDrillLayer, width, height, scratch);
    };
    if (pTopSignal) {
        dTopCopperRatio = share(pTopSignal, scratch.topCopper);
        dTopCopperArea = area * dTopCopperRatio;
    }
    if (pBotSignal) {
        dBotCopperRatio = share(pBotSignal, scratch.botCopper);
        dBotCopperArea = area * dBotCopperRatio;
    }
    mapLayerRatio.clear();
    for (ZrLayerref* layer : vecOtherLayer)
        if (layer) mapLayerRatio[layer] = AnalyzeCopperArea(layer, pDrillLayer, width, height, scratch);
}

bool AutoAreaAnalyze::StartAnalyze() {
    if (!pStep) return false;
    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    if (!layers.pTopSignal || !layers.pTopMask || !layers.pBotSignal || !layers.pBotMask) return false;
    area.pTopSignal = layers.pTopSignal;
    area.pTopMask = layers.pTopMask;
    area.pBotSignal = layers.pBotSignal;
    area.pBotMask = layers.pBotMask;
    area.pDrillLayer = BusiestDrill(layers);
    area.box = pStep->GetProfBox();
    if (!area.box.IsValid()) return false;
    area.StartAnalyze();
    return true;
}

TgzAreaAnalyze::TgzAreaAnalyze() : pArea(AreaAnalyze::Create()) {}

TgzAreaAnalyze::~TgzAreaAnalyze() {
    pArea->Release();
}

void TgzAreaAnalyze::StartAnalyze() {
    std::vector<const ZrStep*> visiting;
    Run(visiting);
}

void TgzAreaAnalyze::Run(std::vector<const ZrStep*>& visiting) {
    if (!pStep) return;
    const std::wstring name = pStep->GetStepName();
    if (pCache) {
        auto it = pCache->find(name);
        if (it != pCache->end()) {
            dTopArea = it->second.dTopArea;
            dBotArea = it->second.dBotArea;
            dRatio[0] = it->second.dRatio[0];
            dRatio[1] = it->second.dRatio[1];
            dBoardArea = it->second.dBoardArea;
            return;
        }
    }
    pArea->ResetData();
    pArea->box = pStep->GetProfBox();
    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    if (!layers.pTopSignal || !layers.pTopMask) return;
    pArea->pTopSignal = layers.pTopSignal;
    pArea->pTopMask = layers.pTopMask;
    if (!layers.pBotSignal || !layers.pBotMask) return;
    pArea->pBotSignal = layers.pBotSignal;
    pArea->pBotMask = layers.pBotMask;
    pArea->pDrillLayer = BusiestDrill(layers);
    pArea->bCopperArea = true;
    pArea->bGoldArea = false;
    pArea->StartAnalyze();
    dTopArea = pArea->dTopCopperArea;
    dBotArea = pArea->dBotCopperArea;

    visiting.push_back(pStep);
    ZrJob* job = pStep->GetJob();
    list_head* head = pStep->GetRepeatHead();
    for (list_head* p = head->next; job && p != head; p = p->next) {
        ZrRepeat* repeat = ZrRepeat::FromLink(p);
        // A repeat of a step missing from the job, or of a step whose run is
        // in progress further up (a cycle), adds nothing.
        ZrStep* repeated = job->GetStep(repeat->GetStepName());
        if (!repeated || std::find(visiting.begin(), visiting.end(), repeated) != visiting.end()) continue;
        TgzAreaAnalyze nested;
        nested.pStep = repeated;
        nested.pCache = pCache;
        nested.Run(visiting);
        const double copies = static_cast<double>(repeat->GetRepeatCntX()) * repeat->GetRepeatCntY();
        dTopArea += nested.dTopArea * copies;
        dBotArea += nested.dBotArea * copies;
    }
    visiting.pop_back();

    dBoardArea = pArea->box.IsValid() ? pArea->box.Area() : 0;
    dRatio[0] = dBoardArea > 0 ? dTopArea / dBoardArea : 0;
    dRatio[1] = dBoardArea > 0 ? dBotArea / dBoardArea : 0;
    if (pCache) {
        TgzAreaCache& entry = (*pCache)[name];
        entry.dTopArea = dTopArea;
        entry.dBotArea = dBotArea;
        entry.dRatio[0] = dRatio[0];
        entry.dRatio[1] = dRatio[1];
        entry.dBoardArea = dBoardArea;
    }
}
