#pragma once

#include <map>
#include <string>
#include <vector>

#include "boardkit/shapes/BoundBox.h"

struct ResultBase;
class ZrLayerref;
class ZrStep;

// The order audit's board check: features outside the board profile
// ("OutProfile", counted by polarity), whether the step has an outline layer
// ("gko"), and the strokes of copper and silkscreen layers that touch the
// outline ("OutlineTouch"). The checker owns its records; every run starts
// from an empty map, message and a set pass flag.
class GcBoardAnalyze {
public:
    GcBoardAnalyze() = default;
    ~GcBoardAnalyze();
    GcBoardAnalyze(const GcBoardAnalyze&) = delete;
    GcBoardAnalyze& operator=(const GcBoardAnalyze&) = delete;
    static GcBoardAnalyze* Create() { return new GcBoardAnalyze(); }
    void Release() { delete this; }

    void StartAnalyze();

    ZrStep* step = nullptr;
    bool checkOutProfile = true;
    bool checkOutline = true;
    std::wstring message;
    std::map<std::wstring, std::vector<ResultBase*>> results;
    int passed = 1;

private:
    void ClearResults();
};

// The box of an outline layer's stroke centre lines.
class GcGkoSize {
public:
    void StartAnalyze();

    ZrLayerref* layer = nullptr;
    BoundBox size;
};
