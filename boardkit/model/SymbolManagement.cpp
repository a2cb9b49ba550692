/*
 * Finds or makes symbols in six maps, one for each pairing of a kind (circle, obround, rectangle)
 * with a key type (job, layer). The public getters only choose a map and forward to a shared
 * template: ByIndex looks a symbol up by number, Circle and Pair look it up by size. When no size
 * matches, those two call a Create function and pass the result to Keep, which numbers and lists
 * it. The three templates take the lock themselves, while Keep relies on its caller holding it.
 */
#include "boardkit/model/SymbolManagement.h"

#include <cmath>

#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"

namespace {

// Used both as the lower limit of a size and as the tolerance when two sizes are compared.
constexpr double kNoSize = 1e-8;
// The radius a circle request below kNoSize gets.
constexpr double kSmallestRadius = 0.01;

}  // namespace

// Filled by a function call during static initialisation, so it is still null for initialisers
// that run earlier; those have to call GetSymbolManagement() instead.
SymbolManagement* SymbolManagement::m_SymbolManagement = SymbolManagement::GetSymbolManagement();

SymbolManagement* SymbolManagement::GetSymbolManagement() {
    // A function-local static is constructed once even if several threads make the first call
    // together, and its destructor runs at process exit.
    static SymbolManagement cache;
    return &cache;
}

SymbolManagement::~SymbolManagement() {
    // Keep puts a symbol in one list of one map, so clearing the six maps releases each symbol
    // once.
    ClearSymbol(m_circlesByJob);
    ClearSymbol(m_circlesByLayerref);
    ClearSymbol(m_obroundsByJob);
    ClearSymbol(m_obroundsByLayerref);
    ClearSymbol(m_rectsByJob);
    ClearSymbol(m_rectsByLayerref);
}

template <class Key>
void SymbolManagement::ClearSymbol(SymbolMap<Key>& map) {
    for (auto& entry : map)
        for (ZrSymbol* s : entry.second) s->Release();
    // Drops the pointers just released, so none is left to be found or released again.
    map.clear();
}

ZrSymbol* SymbolManagement::CreateSymbolCircle(double radius) {
    ZrSymbolCircle* c = ZrSymbolCircle::Create();
    // Zero and negative radii also take the smallest radius.
    c->SetRadius(radius < kNoSize ? kSmallestRadius : radius);
    return c;
}

ZrSymbol* SymbolManagement::CreateSymbolObRound(double width, double height) {
    // Checked before Create, so a refused size leaves no symbol to release.
    if (width < kNoSize || height < kNoSize) return nullptr;
    ZrSymbolObRound* s = ZrSymbolObRound::Create();
    s->SetWidth(width);
    s->SetHeight(height);
    return s;
}

ZrSymbol* SymbolManagement::CreateSymbolRect(double width, double height) {
    if (width < kNoSize || height < kNoSize) return nullptr;
    ZrSymbolRect* s = ZrSymbolRect::Create();
    s->SetWidth(width);
    s->SetHeight(height);
    return s;
}

template <class Key>
ZrSymbol* SymbolManagement::ByIndex(SymbolMap<Key>& map, Key* key, int index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Uses find, not operator[], so a failed lookup adds no empty list for the key.
    auto it = map.find(key);
    if (it == map.end()) return nullptr;
    for (ZrSymbol* s : it->second)
        if (s->GetSymbolIndex() == index) return s;
    return nullptr;
}

// Call with m_mutex held: it is not recursive, so locking again here would deadlock. The counter
// is shared, so if a job's first circle gets 1, a rectangle made next for some layer gets 2.
template <class Key>
ZrSymbol* SymbolManagement::Keep(SymbolMap<Key>& map, Key* key, ZrSymbol* symbol) {
    symbol->SetSymbolIndex(m_nNextIndex++);
    map[key].push_back(symbol);
    return symbol;
}

template <class Key>
ZrSymbol* SymbolManagement::Circle(SymbolMap<Key>& map, Key* key, double radius) {
    // Compared with the radius actually made, so that repeated requests
    // below the smallest size find the circle made for the first.
    const double made = radius < kNoSize ? kSmallestRadius : radius;
    // Held across both search and creation; otherwise two threads asking for the same new size
    // could both miss and both add a symbol.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = map.find(key);
    if (it != map.end())
        for (ZrSymbol* s : it->second)
            if (std::fabs(static_cast<ZrSymbolCircle*>(s)->GetRadius() - made) < kNoSize) return s;
    // CreateSymbolCircle makes the same substitution as above: a request for 0 stores 0.01, and a
    // later request for 0 or 0.01 finds that circle.
    return Keep(map, key, CreateSymbolCircle(radius));
}

// Sym must be the type that make creates and the map holds, because the list entries are cast to
// it unchecked.
template <class Sym, class Key>
ZrSymbol* SymbolManagement::Pair(SymbolMap<Key>& map, Key* key, double width, double height,
                                 ZrSymbol* (*make)(double, double)) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = map.find(key);
    if (it != map.end())
        for (ZrSymbol* s : it->second) {
            auto* p = static_cast<Sym*>(s);
            // Width and height are compared in order, so a request for 2 x 1 does not find a 1 x 2
            // symbol.
            if (std::fabs(p->GetWidth() - width) < kNoSize && std::fabs(p->GetHeight() - height) < kNoSize) return s;
        }
    ZrSymbol* made = make(width, height);
    // A refused size uses up no index and adds no list for the key.
    return made ? Keep(map, key, made) : nullptr;
}

ZrSymbol* SymbolManagement::GetSymbolCircleInJobBy(ZrJob* job, int index) {
    return ByIndex(m_circlesByJob, job, index);
}
ZrSymbol* SymbolManagement::GetSymbolCircleInlayerrefBy(ZrLayerref* layerref, int index) {
    return ByIndex(m_circlesByLayerref, layerref, index);
}
ZrSymbol* SymbolManagement::GetSymbolObRoundInJobBy(ZrJob* job, int index) {
    return ByIndex(m_obroundsByJob, job, index);
}
ZrSymbol* SymbolManagement::GetSymbolObRoundInlayerrefBy(ZrLayerref* layerref, int index) {
    return ByIndex(m_obroundsByLayerref, layerref, index);
}
ZrSymbol* SymbolManagement::GetSymbolRectInJobBy(ZrJob* job, int index) {
    return ByIndex(m_rectsByJob, job, index);
}
ZrSymbol* SymbolManagement::GetSymbolRectInlayerrefBy(ZrLayerref* layerref, int index) {
    return ByIndex(m_rectsByLayerref, layerref, index);
}

// Overloaded with the lookup by index: a second argument of 1 finds the symbol numbered 1, while
// 1.0 asks for a circle of radius 1.
ZrSymbol* SymbolManagement::GetSymbolCircleInJobBy(ZrJob* job, double radius) {
    return Circle(m_circlesByJob, job, radius);
}
ZrSymbol* SymbolManagement::GetSymbolCircleInlayerrefBy(ZrLayerref* layerref, double radius) {
    return Circle(m_circlesByLayerref, layerref, radius);
}
ZrSymbol* SymbolManagement::GetSymbolObRoundInJobBy(ZrJob* job, double width, double height) {
    return Pair<ZrSymbolObRound>(m_obroundsByJob, job, width, height, &CreateSymbolObRound);
}
ZrSymbol* SymbolManagement::GetSymbolObRoundInlayerrefBy(ZrLayerref* layerref, double width, double height) {
    return Pair<ZrSymbolObRound>(m_obroundsByLayerref, layerref, width, height, &CreateSymbolObRound);
}
ZrSymbol* SymbolManagement::GetSymbolRectInJobBy(ZrJob* job, double width, double height) {
    return Pair<ZrSymbolRect>(m_rectsByJob, job, width, height, &CreateSymbolRect);
}
ZrSymbol* SymbolManagement::GetSymbolRectInlayerrefBy(ZrLayerref* layerref, double width, double height) {
    return Pair<ZrSymbolRect>(m_rectsByLayerref, layerref, width, height, &CreateSymbolRect);
}
