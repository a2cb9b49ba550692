#pragma once

#include <map>
#include <string>
#include <vector>

struct DistResult;
struct ResultBase;
class GcDrillCopperAnalyze;
class ZrEntity;
class ZrLayerref;
class ZrStep;

// The parameters of the order audit's drill check (mm); the audit action
// fills every configured field before the run.
struct DrillAnalyzeParam {
    bool flag = true;    // not configured
    double value = 1.0;  // not configured
    double boardThickness = 1.6;
    bool general = true;
    double minHole = 0.2;
    double maxPth = 6.35;
    double maxNpth = 5.51;
    double minSlot = 0.6;
    double maxSlot = 6.0;
    double aspectRatio = 8.0;
    bool splitTool = true;
    double nearLimit = 0.178;
    bool compensate = true;
    double npth = 0.05;
    double pth = 0.15;
    bool attriCheck = true;
    // Set by the caller; off for a checker nobody configured.
    bool missHole = false;
};

// The drill check of the order-driven audit: tool tables and drill
// statistics of "drl" and "drl2", hole attributes against copper and mask,
// finished-hole compensation against the customer's "drl+1", holes and slots
// to rout, tools that should be split, and holes missing against the
// customer's drill drawing "gdd+1". Findings are published as records in a
// map by result name, advisory lines in the message and the passed flag.
// The checker owns its records; each run uses a new checker.
class GcDrillAnalyze : public DrillAnalyzeParam {
public:
    static GcDrillAnalyze* Create() { return new GcDrillAnalyze; }
    void Release() { delete this; }
    GcDrillAnalyze() = default;
    ~GcDrillAnalyze();
    // The checker owns records and the hole-to-copper checker; a copy would
    // free them twice.
    GcDrillAnalyze(const GcDrillAnalyze&) = delete;
    GcDrillAnalyze& operator=(const GcDrillAnalyze&) = delete;

    void StartAnalyze();
    void ResetData();

    // The parameter block as one value.
    DrillAnalyzeParam& Param() { return *this; }

    ZrStep* step = nullptr;
    ZrLayerref* drillLayer = nullptr;
    double minHoleSize = 100;
    double maxHoleSize = 0;
    double maxPthSize = -1;
    double maxNpthSize = -1;
    double minSlotWidth = 1000;
    double maxSlotLength = -1;
    // Tool text ("%.3f") -> holes, or slot drill hits.
    std::map<std::string, int> drlHoleTable;
    std::map<std::string, int> drlSlotTable;
    std::map<std::string, int> drl2HoleTable;
    std::map<std::string, int> drl2SlotTable;
    int holeCount = 0;
    int slotCount = 0;
    std::vector<ZrEntity*> routSlots;
    std::vector<ZrEntity*> routHoles;
    double aspect = 1.0;
    std::vector<ZrEntity*> guideHoles;
    std::vector<ZrEntity*> splitSlots;
    std::vector<DistResult*> nearHoles;
    std::vector<std::vector<ZrEntity*>> linkHoles;
    std::vector<std::vector<ZrEntity*>> repeatHoles;
    GcDrillCopperAnalyze* drillCopper = nullptr;
    std::vector<DistResult*> ringResults;
    bool ringCheck = false;
    // Finding text (code page 936) -> the entities sharing it.
    std::map<std::string, std::vector<ZrEntity*>> attriPth;
    std::map<std::string, std::vector<ZrEntity*>> attriNpth;
    std::map<std::string, std::vector<ZrEntity*>> attriVia;
    std::map<std::string, std::vector<ZrEntity*>> compensateErrors;
    bool missHoleFound = false;
    std::wstring message;
    std::map<std::wstring, std::vector<ResultBase*>> results;
    bool passed = true;

    // The third decimal digit of a tool size: int(size * 1000 + 0.5) % 10.
    static int GetThirdNumber(double size);
    // Drill hits of a slot of the overall length and width for the cusp
    // height; one hit when the width is too small for the formula.
    static int GetSlotPointCount(double cusp, double length, double width);

    // The passes, public so that each can be run on its own.
    void SetNpthAttribute();
    void HoleAttributeCheck(ZrLayerref* drill);
    void CompensateCheck(ZrLayerref* drill, ZrLayerref* customer, ZrLayerref* outline);
    void HoleCompensateCheck(ZrEntity* hole, ZrLayerref* customer);
    void GeneralAnalyzeEx(ZrLayerref* layer, std::map<std::string, int>& holeTable,
                          std::map<std::string, int>& slotTable);
    void AnalyzeLinkRepeatHole(ZrLayerref* drill);
    void AnalyzeHoleHoleDist(ZrLayerref* drill);
    void AnalyzeRing();
    void MissHoleCheck();
    void GetShowResult();

private:
    void ReleaseResults();
};
