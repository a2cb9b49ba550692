#pragma once

#include <map>
#include <string>
#include <vector>

class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// Isolated copper on the signal layers of a step: thin long tracks with no
// other copper beside their middle part, and flashes forming small nets of
// their own, written per layer into a JSON file the caller names.
class AnalyzeAloneLineAndFlash {
public:
    struct Result {
        std::string layer;  // layer name in code page 936
        int type = 0;       // 1 a line, 0 a pad
        std::string posx;   // centre of the feature's box in inches, "%.5f"
        std::string posy;
        std::string symboltype;  // the symbol's name in code page 936
        std::string entitytype;  // "line" or "pad"
    };

    AnalyzeAloneLineAndFlash(ZrStep* step, const wchar_t* jsonPath);
    AnalyzeAloneLineAndFlash(const AnalyzeAloneLineAndFlash&) = default;
    AnalyzeAloneLineAndFlash& operator=(const AnalyzeAloneLineAndFlash&) = default;

    // 0 when the file was written; -1 when nothing was found (no file is
    // written) or the file does not open.
    int StartAnalyze();

    ZrStep* pStep = nullptr;
    std::map<std::string, std::vector<Result>> mapResult;
    double dNetGap = 0.2;
    double dFlashNetSize = 1.0;
    std::wstring strJsonPath;

private:
    void GetAloneSegPlanB(ZrLayerref* layer, std::vector<ZrGeoShape*>& out);
    void GetAloneFlash(ZrLayerref* layer, std::vector<ZrGeoShape*>& out);
    void AddToResult(ZrLayerref* layer, const std::vector<ZrGeoShape*>& shapes);
    int SaveJsonData();
    void GetAloneGeosShp(ZrLayerref* layer, bool lines, bool flashes);
};
