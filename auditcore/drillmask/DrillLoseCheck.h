#pragma once

#include <string>
#include <vector>

#include "boardkit/model/ZrEntityVisitor.h"
#include "boardkit/shapes/BoundBox.h"

class ZrGeoLoop;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// The mark of the drawing copies the check makes (see ZrDerivedLayer.h).
inline constexpr char kDrillCheckCopyMark[] = "bool_layer_drillCheckCopy";

// Compares a customer's drill drawing with the production drill layer. The
// run makes a work copy of the drawing ("<name>_cpy", replacing the copy of
// an earlier run; a layer of that name that is no such copy stays, and the
// copy takes a free name) and removes from it the redrawn board outline, every mark
// outside the board, every mark that has its drill hole, marks explained by
// outline features and legend texts; what stays are the marks of holes that
// may be missing. The copy stays in the job and the step as the output.
class DrillLoseCheck {
public:
    static DrillLoseCheck* Create() { return new DrillLoseCheck; }
    void Release() { delete this; }
    DrillLoseCheck() = default;
    ~DrillLoseCheck();
    DrillLoseCheck(const DrillLoseCheck&) = delete;
    DrillLoseCheck& operator=(const DrillLoseCheck&) = delete;

    void StartAnalyze();

    ZrLayerref* drawingLayer = nullptr;
    ZrLayerref* drillLayer = nullptr;
    ZrLayerref* outlineLayer = nullptr;
    ZrLayerref* workLayer = nullptr;
    ZrStep* step = nullptr;
    ZrGeoLoop* profileLoop = nullptr;

private:
    void DeleteKeepOutLine();
    void SearchedHole();
    void DelText();
    int FindProfileNet(ZrLayerref* outline);
    bool CheckDDRefGko(const BoundBox& netBox, ZrLayerref* outline, int profileNet);
    // Unlinks and releases the source entities of the nets' shapes.
    void DeleteNets(const std::vector<const std::vector<ZrGeoShape*>*>& nets);
};

// Matches one drawn mark (a net of the drawing copy) with the drill entities
// the search meets: a hole whose box grown by 0.2 holds the mark, a centred
// hole inside the mark grown by 0.4, or a hole at the middle or an end of
// one of the mark's strokes.
class SearchConnectDrillVisitor : public ZrEntityVisitor {
public:
    SearchConnectDrillVisitor(const std::vector<ZrGeoShape*>* shapes, const BoundBox& netBox)
        : shapes(shapes), netBox(netBox) {}
    void Access(void* item) override;

    const std::vector<ZrGeoShape*>* shapes;
    BoundBox netBox;
    std::vector<ZrEntity*> found;
    bool isFound = false;
};

// One text found on a layer and its box.
struct LayerTextRecord {
    std::string text;
    BoundBox box;
};

// Looks for the legend texts of a layer: gathers the character candidates
// (stroke groups no wider than high), takes the largest class of equal
// heights and renders its strokes into a one-byte-per-pixel mask. No
// character recognition reads the mask, so no text is ever reported.
class LayerTextRemover {
public:
    LayerTextRemover(double scale, const std::string& text, const BoundBox& box) : scale(scale), text(text), box(box) {}
    void RemoveText(ZrLayerref* layer, std::vector<LayerTextRecord>& out);

    double scale;
    std::string text;
    BoundBox box;
    // The last mask: 0 where a stroke is, 255 elsewhere, top row first.
    std::vector<unsigned char> mask;
    int maskWidth = 0;
    int maskHeight = 0;
};
