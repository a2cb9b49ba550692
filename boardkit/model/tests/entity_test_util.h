/*
 * Builders and owners that let an entity test put together a layer with symbols, segments and
 * flashes in a few lines. The free builders return bare pointers that nothing releases yet.
 * Passing them to a Layer's Add or Adopt hands them over, and shapes made from entities go into a
 * Shapes list for the same reason.
 */
#pragma once

#include <algorithm>

// A layer in step for entity tests: it owns the symbols and the entities
// handed to it and releases them with itself.

#include <memory>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/tests/geo_test_util.h"

namespace entity_fixture {

using geo_test::Owned;

// The list is circular and its head holds no item, so an empty list has head->next equal to head
// and counts 0.
inline std::size_t ListSize(list_head* head) {
    std::size_t n = 0;
    for (list_head* p = head->next; p != head; p = p->next) ++n;
    return n;
}

struct Layer {
    ZrLayerref* layer = ZrLayerref::Create();
    int nextIndex = 1;
    ~Layer() { layer->Release(); }
    Layer() = default;
    // A copy would release the same layer a second time.
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    template <class S>
    S* Add(S* symbol) {
        // Above every index the layer holds, so the layer keeps the symbol.
        nextIndex = std::max(nextIndex, layer->GetMaxSymbolIndex() + 1);
        // With nextIndex 1 and a highest held index of 5, the line above gives 6; the symbol takes
        // 6 and 7 is kept for the next one.
        symbol->SetSymbolIndex(nextIndex++);
        layer->AppendSymbol(symbol);
        return symbol;
    }
    template <class E>
    E* Adopt(E* entity) {
        layer->AppendEntity(entity);
        return entity;
    }
    std::size_t SymbolCount() { return ListSize(layer->GetSymbolHead()); }
    std::size_t EntityCount() { return ListSize(layer->GetEntityHead()); }
};

inline ZrSymbolCircle* Circle(double r) {
    ZrSymbolCircle* s = ZrSymbolCircle::Create();
    s->SetRadius(r);
    return s;
}
template <class T>
T* Sized(double w, double h) {
    T* s = T::Create();
    s->SetWidth(w);
    s->SetHeight(h);
    return s;
}
inline ZrSymbolRect* Rect(double w, double h) { return Sized<ZrSymbolRect>(w, h); }
inline ZrSymbolObRound* ObRound(double w, double h) { return Sized<ZrSymbolObRound>(w, h); }
// An L-shaped custom symbol, symmetric about neither axis.
inline ZrSymbolDiy* LShape() {
    ZrSymbolDiy* s = ZrSymbolDiy::Create();
    // The second polygon runs the other way round and cuts the upper right unit square out of the
    // 2 by 2 square, leaving an area of 3.
    s->AppendSurface(geo_test::Surface(
        {geo_test::Polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), geo_test::Polygon({{1, 1}, {1, 2}, {2, 2}, {2, 1}})}));
    s->SetName(L"ell");
    return s;
}

inline ZrSeg* Line(AcGePoint2d a, AcGePoint2d b, ZrSymbol* symbol = nullptr) {
    ZrSeg* s = ZrSeg::Create();
    s->SetStartPoint(a);
    s->SetEndPoint(b);
    s->SetSymbol(symbol);
    return s;
}

inline ZrFlash* Pad(AcGePoint2d at, ZrSymbol* symbol, double angle = 0) {
    ZrFlash* f = ZrFlash::Create();
    f->SetPosition(at);
    f->SetSymbol(symbol);
    f->SetAngle(angle);
    return f;
}

// Releases each listed shape once, so a test must not also release a shape it has left in the
// list.
struct Shapes {
    std::vector<ZrGeoShape*> list;
    ~Shapes() {
        for (ZrGeoShape* s : list) s->Release();
    }
};

// The limits come in the order BoundBox's constructor takes them: both x values, then both y
// values.
inline void ExpectBox(const BoundBox& b, double minx, double maxx, double miny, double maxy, double eps = 1e-12) {
    EXPECT_NEAR(b.minx, minx, eps);
    EXPECT_NEAR(b.maxx, maxx, eps);
    EXPECT_NEAR(b.miny, miny, eps);
    EXPECT_NEAR(b.maxy, maxy, eps);
}

}  // namespace entity_fixture
