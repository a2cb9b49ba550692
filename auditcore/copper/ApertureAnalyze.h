#pragma once

#include <map>
#include <vector>

class ZrEntity;
class ZrLayerref;
class ZrSymbol;

// The features of one layer sorted by the aperture that draws them: lines,
// arcs and pads by symbol and polarity, surfaces by polarity. It owns its
// containers only. Results are appended: a second run lists every feature
// again.
class ApertureAnalyze {
public:
    using SymbolMap = std::map<ZrSymbol*, std::vector<ZrEntity*>>;

    static ApertureAnalyze* Create(ZrLayerref* layer);
    void Release();
    ApertureAnalyze() = default;
    ApertureAnalyze(const ApertureAnalyze&) = default;
    ApertureAnalyze& operator=(const ApertureAnalyze&) = default;

    void StartAnalyze();

    ZrLayerref* pLayerref = nullptr;
    SymbolMap mapPosLine;
    SymbolMap mapNegLine;
    SymbolMap mapPosArc;
    SymbolMap mapNegArc;
    SymbolMap mapPosPad;
    SymbolMap mapNegPad;
    std::vector<ZrEntity*> vecPosSurface;
    std::vector<ZrEntity*> vecNegSurface;

private:
    static void SaveResult(SymbolMap& map, ZrEntity* entity);
};
