#pragma once

#include <map>
#include <utility>
#include <vector>

#include "boardkit/shapes/BoundBox.h"

class ZrEntity;
class ZrGeoLoop;
class ZrLayerref;

// Compares the connectivity of pairs of copper layers, a source (as
// designed) and a target (the same copper after a change). Pads are matched
// between the two; a source net whose pads fall into target nets that are
// not joined on the board is an open, a target net joining source nets of
// different board nets is a short. Both layers need their layer nets and
// board net ids extracted by the caller.
class NetAnalyzer {
public:
    struct Detail {
        ZrLayerref* pTarget = nullptr;
        ZrLayerref* pSource = nullptr;
        int nNetId = 0;                                // the source net of an open, the target net of a short
        std::vector<std::pair<BoundBox, int>> vecNet;  // nets involved, ascending by box area
    };

    NetAnalyzer() = default;
    NetAnalyzer(const NetAnalyzer&) = default;
    NetAnalyzer& operator=(const NetAnalyzer&) = default;

    void SetParam(const std::vector<ZrLayerref*>& sources, const std::vector<ZrLayerref*>& targets);
    void StartAnalyze();

    std::map<ZrLayerref*, std::vector<int>> mapOpen;
    std::map<ZrLayerref*, std::vector<int>> mapShort;
    std::map<ZrLayerref*, std::vector<ZrEntity*>> mapUnmatchedPad;
    std::map<ZrLayerref*, std::vector<Detail>> mapOpenDetail;
    std::map<ZrLayerref*, std::vector<Detail>> mapShortDetail;
    bool bDetail = false;
    ZrGeoLoop* pProfile = nullptr;  // not owned
    std::vector<ZrLayerref*> vecSource;
    std::vector<ZrLayerref*> vecTarget;

private:
    using IdMap = std::map<int, std::vector<int>>;
    // False when the pair ended the run (a finding without details).
    bool AnalyzePair(ZrLayerref* source, ZrLayerref* target);
    bool GetEntId(ZrEntity* entity, int& boardNet, int& layerNet);
    bool IsSameBoardId(ZrLayerref* layer, const std::vector<int>& nets);
    BoundBox GetNetIdBox(ZrLayerref* layer, int net);
    Detail MakeDetail(ZrLayerref* boxLayer, ZrLayerref* source, int net, const std::vector<int>& nets);

    IdMap m_srcToTgtBoard;
    IdMap m_tgtToSrcBoard;
    IdMap m_srcToTgtLayer;
    IdMap m_tgtToSrcLayer;
    ZrLayerref* m_pCurTarget = nullptr;
};
