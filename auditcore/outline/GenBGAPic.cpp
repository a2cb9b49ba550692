/*
 * Recognises pad arrays on each side of a board and draws them as yellow copies with the red
 * copper. The recogniser fills a top and a bottom array list; a non-empty list gets a temporary
 * label layer, which takes cloned pads and size labels. The side's array boxes and the job are
 * kept in members, so both are set before labels are made. A failed write on one side does not
 * stop the other.
 */
#include "auditcore/outline/GenBGAPic.h"

#include <cstdio>
#include <memory>

#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/BGARecognition.h"
#include "auditcore/outline/LayerPictureSupport.h"
#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFontParse.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrPathUtil.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrText.h"

namespace {

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kBlack = 0x000000;
// Pads of the copper copy are taken within this distance of an array point.
constexpr double kPadSearch = 0.0254;

// A layer in step of its own owning a layer, both released together.
struct LabelLayer {
    explicit LabelLayer(ZrLayer* layer) : ref(ZrLayerref::Create()) { ref->SetLayer(layer); }
    ~LabelLayer() { ref->Release(); }
    LabelLayer(const LabelLayer&) = delete;
    LabelLayer& operator=(const LabelLayer&) = delete;
    ZrLayerref* ref;
};

struct LayerDeleter {
    void operator()(ZrLayer* layer) const {
        if (layer) layer->Release();
    }
};

}  // namespace

void GenBGAPic::SaveImage(const std::string& topPath, const std::string& bottomPath, std::vector<std::string>& list) {
    list.clear();
    if (!step) return;
    LayerAnalyze analyze;
    analyze.pStep = step;
    analyze.StartAnalyze();
    ZrLayerref* drill = BGARecognition::BusiestDrill(analyze.vecDrill);
    ZrLayerref* topCopper = step->GetLayerrefByName(L"gtl+1");
    ZrLayerref* topMask = step->GetLayerrefByName(L"gts+1");
    ZrLayerref* botCopper = step->GetLayerrefByName(L"gbl+1");
    ZrLayerref* botMask = step->GetLayerrefByName(L"gbs+1");

    BGARecognition bga;
    bga.step = step;
    bga.sizeLimit = 1.5;
    bga.uneditedLayers = false;
    if (topMask && topCopper && drill) bga.AnalyzeBGA1(topMask, topCopper, drill, true);
    if (botMask && botCopper && drill) bga.AnalyzeBGA1(botMask, botCopper, drill, false);
    if (bga.topArrays.empty() && bga.bottomArrays.empty()) return;

    // Sets the job from which GetTextEnt takes its font parser, so it has to come before the first
    // label.
    IniText();
    LayerColourGuard colours;
    colours.Set(topCopper, kRed);
    colours.Set(botCopper, kRed);
    // One yellow layer serves both sides. It is declared outside the loop so that it outlives the
    // label layers that point to it.
    std::unique_ptr<ZrLayer, LayerDeleter> labelColour(ZrLayer::Create());
    labelColour->SetColor(kYellow);

    struct Side {
        const std::vector<BGAArrayInfo>& arrays;
        ZrLayerref* copper;
        const std::string& path;
    };
    for (const Side& side : {Side{bga.topArrays, topCopper, topPath}, Side{bga.bottomArrays, botCopper, bottomPath}}) {
        if (side.arrays.empty() || !side.copper) continue;
        bgaBoxes.clear();
        // The boxes of the whole side are gathered before the first label, so a label is also
        // tested against arrays that come later in the list.
        for (const BGAArrayInfo& info : side.arrays) bgaBoxes.push_back(info.box);
        int width = 0, height = 0;
        if (!LayerPictureSize(side.copper->GetBoundBox(), scale, width, height)) continue;
        LabelLayer labels(labelColour.get());
        for (const BGAArrayInfo& info : side.arrays)
            GetBga(info.columns, info.angle, info.symbol, side.copper, info.box, labels.ref);
        // The caller's path may use "\" between folders.
        const std::string path = StandardPathPos(side.path.c_str());
        ZrBitmapApplication app;
        if (app.CreateLayerPngBitmap({side.copper, labels.ref}, kBlack, width, height, path))
            list.push_back(path);
        else
            std::fprintf(stderr, "GenBGAPic: cannot write %s\n", path.c_str());
    }
}

// The columns come by value because their points are turned in place; the recogniser's arrays stay
// as they were.
void GenBGAPic::GetBga(std::vector<std::vector<AcGePoint2d>> columns, double angle, ZrSymbol* symbol,
                       ZrLayerref* copper, const BoundBox& box, ZrLayerref* labels) {
    std::vector<ZrEntity*> hits;
    for (std::vector<AcGePoint2d>& column : columns) {
        for (AcGePoint2d& p : column) {
            // Turns the point back by the array's angle about the origin, to search in the copper
            // layer's coordinates. With a quarter turn (1, 0) becomes (0, -1).
            p.rotateBy(-angle, AcGePoint2d(0, 0));
            hits.clear();
            copper->PointSearchEntity(p, kPadSearch, hits);
            for (ZrEntity* e : hits) {
                // Traces and pads of other symbols at this point are passed over, and the break
                // keeps it to one clone per point.
                if (e->GetEntityType() == ENTITY_FLASH && e->GetSymbol() == symbol) {
                    labels->AppendEntity(e->Clone());
                    break;
                }
            }
        }
    }
    if (!symbol) return;
    const BoundBox sb = symbol->GetBoundBox();
    // The longer side is printed, while the height sets the text size. A pad 0.45 wide and 0.3
    // high gives "0.450" with h = 0.9, placed 0.9 to the right of the array box at mid height.
    const double size = sb.Width() > sb.Height() ? sb.Width() : sb.Height();
    const double h = 3.0 * sb.Height();
    const AcGePoint2d position(box.maxx + h, (box.miny + box.maxy) / 2);
    ZrText* text = GetTextEnt(position, DoubleToString(size, 3), labels, h);
    const BoundBox tb = text->GetBoundBox();
    for (const BoundBox& other : bgaBoxes) {
        // The text belongs to this method until it is appended, so a label that is left out must
        // be released here.
        if (tb.IsOverLap(other)) {
            text->Release();
            return;
        }
    }
    labels->AppendEntity(text);
}

bool GenBGAPic::IniText() {
    job = step ? step->GetJob() : nullptr;
    if (!job) return false;
    ZrFontParse* font = job->GetFontParse();
    font->SetFontDir(ZrWStringToUTF8(GetModuleDirW()) + "fonts/");
    return font->SetFontName("standard");
}

ZrText* GenBGAPic::GetTextEnt(const AcGePoint2d& position, const std::string& text, ZrLayerref* labels, double height) {
    // The stroke is a fifth of the text height wide: 0.18 for a height of 0.9. Its symbol goes to
    // the label layer before GetBga decides whether the label is kept.
    double lineWidth = height * 0.2;
    bool round = true;
    ZrSymbol* stroke = labels->AppendTextSymbol(lineWidth, round);
    ZrText* t = ZrText::Create();
    t->SetFontParse(job ? job->GetFontParse() : nullptr);
    t->SetPosition(position);
    t->SetFont("standard");
    t->SetSize(height, height);
    t->SetWidthFactor(height * 0.2);
    t->SetText(text);
    t->SetVersion(1);
    t->SetSymbol(stroke);
    t->SetPositive(true);
    t->GenerateText();
    return t;
}
