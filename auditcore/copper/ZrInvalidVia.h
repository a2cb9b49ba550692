#pragma once

#include <map>
#include <vector>

class ZrEntity;
class ZrLayerref;
class ZrStep;
class ZrWorkspace;

// Finds vias that connect nothing: holes of the main drill marked as vias,
// covered by solder mask, whose copper on every signal layer is a lone pad.
// Results are set per drill net id, so a second run overwrites the entries
// of nets that have invalid vias again and keeps the others. The check stops
// on the process-wide interrupt flag and keeps what it found.
class ZrInvalidVia {
public:
    ZrInvalidVia() = default;
    ZrInvalidVia(const ZrInvalidVia&) = default;
    ZrInvalidVia& operator=(const ZrInvalidVia&) = default;
    ~ZrInvalidVia() = default;

    void setStep(ZrStep* step) { m_pStep = step; }
    void setWorkspace(ZrWorkspace* workspace) { m_pWorkspace = workspace; }
    void startCheck();
    // Has no effect: the check keeps no running search.
    void interrupt() {}

    void AnalyzeVia(ZrLayerref* drill, const std::vector<ZrLayerref*>& signals);
    // True when a solder-mask opening exposes the via: the top mask decides
    // when there is one, else the bottom mask; false without either.
    bool checkIsSolder(ZrEntity* via);
    // Does nothing.
    void Analyze(ZrLayerref*, ZrLayerref*) {}

    // Drill net id -> the invalid vias of that net, in hole order.
    std::map<int, std::vector<ZrEntity*>> mapResult;
    ZrLayerref* pTopMask = nullptr;
    ZrLayerref* pBotMask = nullptr;

private:
    ZrStep* m_pStep = nullptr;
    ZrWorkspace* m_pWorkspace = nullptr;
};
