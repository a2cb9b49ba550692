#pragma once

#include <map>
#include <string>
#include <vector>

#include "auditcore/framework/ResultBase.h"
#include "boardkit/shapes/BoundBox.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "geometry/AcGePoint2d.h"

class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// Parameters of the order-audit silkscreen check, filled by the audit action.
struct SilkCheckParam {
    bool bSilkToMask = true;
    double dSilkToMaskLimit = 0.0889;
    bool bSilkSize = true;
    double dMinLineWidth = 0.127;
    double dMinHeight = 0.6604;
    bool bULCheck = true;
};

// One silk-to-mask finding: the nearest silk of one mask net.
struct GeoDistInfo {
    ZrLayerref* pSilkLayer = nullptr;
    ZrLayerref* pMaskLayer = nullptr;
    ZrGeoShape* pMaskShape = nullptr;  // the surface when one of its edges was measured
    ZrGeoShape* pSilkShape = nullptr;
    AcGePoint2d maskPoint;
    AcGePoint2d silkPoint;
    double dist = 0.0;
};

// Measures silk shapes near one mask shape and keeps the nearest within the
// limit.
class CheckDistanceVisitor : public ZrGeoShapeVisitor {
public:
    void Access(void* item) override;
    bool IsInterrupt() override { return m_bInterrupt; }

    double dLimit = 0.0;
    ZrGeoShape* pMaskShape = nullptr;
    ZrLayerref* pMaskLayer = nullptr;
    ZrLayerref* pSilkLayer = nullptr;
    GeoDistInfo* pInfo = nullptr;

private:
    bool m_bInterrupt = false;
};

// Collects the shapes of a reference layer whose boxes meet a silk net's box.
class SilkNetVisitor : public ZrGeoShapeVisitor {
public:
    void Access(void* item) override;

    const BoundBox* pBox = nullptr;
    std::vector<ZrGeoShape*>* pFound = nullptr;
};

// The silkscreen check of the order-driven audit: silk too close to the
// mask openings of its side, legend characters below the order's minimum
// stroke width or height, and marks missing from the customer's unedited
// silk copy ("gto+1", "gbo+1") such as an added UL mark. Findings are
// published as result records in a map by result name, advisory lines in
// the message text and the passed flag.
//
// The check owns the records of its map. It is not copied: copies would
// share the records it releases.
class CGcSilkScreenCheck {
public:
    using Net = std::vector<ZrGeoShape*>;

    static CGcSilkScreenCheck* Create() { return new CGcSilkScreenCheck(); }
    void Release() { delete this; }

    CGcSilkScreenCheck() = default;
    ~CGcSilkScreenCheck();
    CGcSilkScreenCheck(const CGcSilkScreenCheck&) = delete;
    CGcSilkScreenCheck& operator=(const CGcSilkScreenCheck&) = delete;

    // Runs every check that is on against the set step, starting from a clean
    // state (lists, counters, histograms, message, map and passed flag), so a
    // rerun gives the same output. False without a step.
    bool DoCheck();
    // Copies both distance lists; always 0.
    int GetResults(std::vector<GeoDistInfo>& top, std::vector<GeoDistInfo>& bottom) const;
    std::vector<GeoDistInfo> GetResultsBetweenGtsAndGto() const { return vecTopDist; }
    std::vector<GeoDistInfo> GetResultsBetweenGbsAndGbo() const { return vecBotDist; }
    // Whether the silk layers hold marks that their "+1" copies lack; false
    // without a step.
    bool HasULLogoInSilkLrf();
    // Appends the nets of the silk layer that the reference lacks; true when
    // the out list is not empty afterwards.
    bool CheckULLogo(ZrLayerref* silk, ZrLayerref* reference, std::vector<Net>& out);

    // Character statistics of one silk layer: counters and histograms keyed
    // by size in hundredths of a mm; always 0.
    int CheckSilkHightAndWidth(ZrLayerref* silk);
    // Character failure test of one silk layer by stroke groups: -1 when more
    // than 20 % of more than 50 candidates fail, else 0. The percentages of
    // thin and of low candidates are written when something failed; failing
    // groups' shapes are appended to the out list.
    int SikkHightAndWidth(ZrLayerref* silk, double& widthPercent, double& heightPercent, std::vector<Net>& out);
    static bool IsCutted(const BoundBox& a, const BoundBox& b);
    static double CalcSDforVector(const std::vector<double>& values);

    ZrStep* pStep = nullptr;
    bool bSilkToMask = true;
    double dSilkToMaskLimit = 0.0889;
    bool bSilkSize = true;
    double dMinLineWidth = 0.127;
    double dMinHeight = 0.6604;
    bool bULCheck = true;
    std::wstring strMessage;
    std::map<std::wstring, std::vector<ResultBase*>> mapResults;
    int nPassed = 1;
    ZrLayerref* pTopSilk = nullptr;
    ZrLayerref* pBotSilk = nullptr;
    std::vector<GeoDistInfo> vecTopDist;
    std::vector<GeoDistInfo> vecBotDist;
    int nWidthPass = 0;
    int nWidthFail = 0;
    int nHeightPass = 0;
    int nHeightFail = 0;
    std::map<int, int> mapWidth;
    std::map<int, int> mapHeight;
    std::vector<Net> vecTopUL;
    std::vector<Net> vecBotUL;

private:
    void Reset();
    void ClearResults();
    void FindDistanceBetweenTwoLrf(ZrLayerref* silk, ZrLayerref* mask, ZrLayerref* outline, double limit,
                                   std::vector<GeoDistInfo>& out);
    void SeedSearch(ZrLayerref* silk, ZrLayerref* mask, ZrGeoShape* maskShape, double limit, GeoDistInfo* info);
    void AnalyzeBoxBeInclude(ZrLayerref* mask);
    ZrLayerref* GetOriginaGtoLayerref(ZrStep* step);
    ZrLayerref* GetOriginaGboLayerref(ZrStep* step);
    void GetShowResult();
};

// Shared by the silk statistics: the size key (hundredths of a mm, halves
// away from zero) and the character window on a box's sides.
int SilkSizeKey(double mm);
bool IsSilkCharacterBox(const BoundBox& box);

// Where a silk character count goes: passes and failures of the stroke width
// and the character height, and their histograms by size key.
struct SilkCharacterCounts {
    int& widthPass;
    int& widthFail;
    int& heightPass;
    int& heightFail;
    std::map<int, int>& widths;
    std::map<int, int>& heights;
};

// Counts the characters of a silk layer whose nets are extracted: a net whose
// box is a character box and that holds a segment. Its width (the last
// segment's stroke) passes above minWidth, its height (the box's longer side)
// above minHeight. With selectCharacters the shapes of every net with a
// character box are selected.
void CountSilkCharacters(ZrLayerref* silk, double minWidth, double minHeight, bool selectCharacters,
                         const SilkCharacterCounts& counts);
