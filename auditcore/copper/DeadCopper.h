#pragma once

#include <unordered_set>
#include <vector>

class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// Board-level dead copper. Every new shape carries the DeadCopper flag; this
// analysis clears it on every net that a drill hole reaches and, on the
// outer layers, on every net with a pad under a solder-mask opening. What
// keeps the flag carries no signal. Running it twice gives the result of one
// run: it only clears flags.
class CopperDeadAnalyze {
public:
    CopperDeadAnalyze() = default;
    ~CopperDeadAnalyze() = default;
    CopperDeadAnalyze(const CopperDeadAnalyze&) = default;
    CopperDeadAnalyze& operator=(const CopperDeadAnalyze&) = default;

    void AnalyzeAllLayers();
    // A run stops only through the workspace interrupt flag.
    void interrupt() {}

    ZrStep* pStep = nullptr;
    // Board net ids reached by a hole, without duplicates, in the order found.
    std::vector<int> vecDrillBoardId;

private:
    // Appends the id unless present; the set keeps the test constant-time on
    // boards with many holes.
    void AddBoardId(int id);
    bool GetContainBoardId(int id) const;
    // Clears DeadCopper on the net's shapes and their edge shapes; stops at
    // an interrupt.
    void SetDeadCopper(const std::vector<ZrGeoShape*>& net);
    // 1 a net of tracks, 2 a net of surfaces, 0 anything else.
    int GetNetType(const std::vector<ZrGeoShape*>& net) const;
    // The outer-layer rule; false when interrupted.
    bool AnalyzeOuter(ZrLayerref* signal, ZrLayerref* mask, bool hasDrill);

    std::unordered_set<int> m_drilled;
};

// Per-layer dead copper without holes: a net of a signal layer that holds no
// pad and no copper surface. Its shapes are listed and selected.
class DeadCopperAnalyze {
public:
    static DeadCopperAnalyze* Create() { return new DeadCopperAnalyze(); }
    void Release() { delete this; }
    DeadCopperAnalyze() = default;
    ~DeadCopperAnalyze() = default;
    DeadCopperAnalyze(const DeadCopperAnalyze&) = default;
    DeadCopperAnalyze& operator=(const DeadCopperAnalyze&) = default;

    void AnalyzeAllLayers();

    ZrStep* pStep = nullptr;
    ZrLayerref* pCurLayer = nullptr;
    std::vector<ZrGeoShape*> vecDeadCopper;

private:
    void Analyze();
    void BeginAnalyze();
    void EndAnalyze();
    bool AnalyseNet(const std::vector<ZrGeoShape*>& net) const;
    static bool IsGeoPad(ZrGeoShape* shape);
    static bool CheckSurfaceType(ZrGeoShape* shape);
};
