#pragma once

#include <map>
#include <mutex>
#include <vector>

class ZrJob;
class ZrLayerref;
class ZrSymbol;

// The process-wide store of circle, obround and rectangle symbols, kept per
// job or per layer in step and found by size, so that an importer asking for
// a circle of one radius for one layer gets the same symbol every time.
//
// The cache owns every symbol it hands out and keeps it until the process
// ends; callers give the symbols to entities but never release them. One
// index counter from 1 numbers the symbols of every kind and key. Every
// operation takes the cache's lock, so importers on several job-loading
// threads can share it.
//
// Sizes below 1e-8 count as none: a circle request of such a radius gets the
// 0.01 circle (the same one each time), an obround or rectangle request with
// such a side gets null.
class SymbolManagement {
public:
    SymbolManagement() = default;
    // Releases every symbol of every list.
    ~SymbolManagement();
    // Not copied: two caches would release the same symbols.
    SymbolManagement(const SymbolManagement&) = delete;
    SymbolManagement& operator=(const SymbolManagement&) = delete;

    // The one cache of the process, made on the first call.
    static SymbolManagement* GetSymbolManagement();
    // The same cache, made while BoardKit is loaded.
    static SymbolManagement* m_SymbolManagement;

    // The first symbol of the kind listed for the key with that symbol
    // index, or null.
    ZrSymbol* GetSymbolCircleInJobBy(ZrJob* job, int index);
    ZrSymbol* GetSymbolCircleInlayerrefBy(ZrLayerref* layerref, int index);
    ZrSymbol* GetSymbolObRoundInJobBy(ZrJob* job, int index);
    ZrSymbol* GetSymbolObRoundInlayerrefBy(ZrLayerref* layerref, int index);
    ZrSymbol* GetSymbolRectInJobBy(ZrJob* job, int index);
    ZrSymbol* GetSymbolRectInlayerrefBy(ZrLayerref* layerref, int index);

    // A symbol of the size for the key, found (sizes within 1e-8) or made
    // with the next index.
    ZrSymbol* GetSymbolCircleInJobBy(ZrJob* job, double radius);
    ZrSymbol* GetSymbolCircleInlayerrefBy(ZrLayerref* layerref, double radius);
    ZrSymbol* GetSymbolObRoundInJobBy(ZrJob* job, double width, double height);
    ZrSymbol* GetSymbolObRoundInlayerrefBy(ZrLayerref* layerref, double width, double height);
    ZrSymbol* GetSymbolRectInJobBy(ZrJob* job, double width, double height);
    ZrSymbol* GetSymbolRectInlayerrefBy(ZrLayerref* layerref, double width, double height);

private:
    template <class Key>
    using SymbolMap = std::map<Key*, std::vector<ZrSymbol*>>;

    static ZrSymbol* CreateSymbolCircle(double radius);
    static ZrSymbol* CreateSymbolObRound(double width, double height);
    static ZrSymbol* CreateSymbolRect(double width, double height);
    template <class Key>
    static void ClearSymbol(SymbolMap<Key>& map);

    template <class Key>
    ZrSymbol* ByIndex(SymbolMap<Key>& map, Key* key, int index);
    template <class Key>
    ZrSymbol* Circle(SymbolMap<Key>& map, Key* key, double radius);
    template <class Sym, class Key>
    ZrSymbol* Pair(SymbolMap<Key>& map, Key* key, double width, double height, ZrSymbol* (*make)(double, double));
    template <class Key>
    ZrSymbol* Keep(SymbolMap<Key>& map, Key* key, ZrSymbol* symbol);

    std::mutex m_mutex;
    int m_nNextIndex = 1;
    SymbolMap<ZrJob> m_circlesByJob;
    SymbolMap<ZrLayerref> m_circlesByLayerref;
    SymbolMap<ZrJob> m_obroundsByJob;
    SymbolMap<ZrLayerref> m_obroundsByLayerref;
    SymbolMap<ZrJob> m_rectsByJob;
    SymbolMap<ZrLayerref> m_rectsByLayerref;
};
