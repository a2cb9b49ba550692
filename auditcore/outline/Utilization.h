#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

// One working-panel size offered for one laminate sheet. Box widths are
// lengths, box heights widths (mm).
struct PanelCandidate {
    std::string sheetName;
    BoundBox sheetBox;
    std::string panelName;
    BoundBox panelBox;
};

// One placed item: its lower-left corner relative to the container's
// lower-left corner, and whether its length runs along y.
struct Placement {
    AcGePoint2d corner;
    bool turned = false;
};

// One panel size with its boards and its place on the sheet.
struct UtilizationResult {
    double panelLength = 0.0;
    double panelWidth = 0.0;
    double boardLength = 0.0;
    double boardWidth = 0.0;
    // Board area times count over panel area, 0..1.
    double utilization = 0.0;
    std::string sheetName;
    std::string panelName;
    double edgeSize = 0.0;
    double gap = 0.0;
    std::vector<Placement> boardPlacements;
    std::vector<Placement> panelPlacements;
};

// Working record of one layout: items of a x b (plus the gap g) on a
// container of L x W inside the edge e.
struct PanelLayout {
    double length = 0.0;      // L
    double width = 0.0;       // W
    double itemLength = 0.0;  // a
    double itemWidth = 0.0;   // b
    double edge = 0.0;        // e
    double gap = 0.0;         // g
    int mixed = 1;
    std::vector<Placement> bestPlacements;
    int bestCount = 0;
    double xPitch = 0.0;  // a + g
    double yPitch = 0.0;  // b + g
    // Regions the mixed search examined (each distinct region once).
    std::int64_t searchNodes = 0;
};

// Which working-panel size uses the laminate best for a board: for every
// candidate panel within the allowed sizes, as many boards as fit inside the
// edge margin with the gap between them, the utilisation of the panel, and
// the panel laid onto its sheet. Keeps the best two panels per sheet.
class Utilization {
public:
    Utilization() = default;
    Utilization(const Utilization&) = default;
    Utilization& operator=(const Utilization&) = default;
    ~Utilization() = default;

    // Fills `bestUtilization` and `utilizationResults` (cleared first). A
    // board size or board pitch (size + gap) that is not positive gives no
    // result; so does a candidate whose panel size is not positive.
    void StartUtilization();

    // Lays the items onto the container: rows of turned items, rows of
    // unturned items, and for containers of at most 100 item areas a mixed
    // search of strips. Fills the record's best placements and count and
    // returns count x a x b / (L x W), or 0 without placements. Sizes or
    // pitches that are not positive, or a container with room for more than
    // kMaxItems pitch cells, give 0 and no placements.
    double LayoutUtilization(PanelLayout& layout);

    // Upper bound of the pitch cells a layout may enumerate.
    static constexpr double kMaxItems = 1000000.0;

    double boardLength = 0.0;
    double boardWidth = 0.0;
    double edgeSize = 0.0;
    double boardGap = 0.0;
    double maxLength = 0.0;
    double minLength = 0.0;
    double maxWidth = 0.0;
    double minWidth = 0.0;
    std::vector<PanelCandidate> panelCandidates;
    double bestUtilization = 0.0;
    std::vector<UtilizationResult> utilizationResults;
};
