#pragma once

// A small board feature for tests of the index and the visitors: a set of
// filled discs of one entity kind. Its shapes are one ZrGeoShape per disc;
// the live count of converted shapes shows whether callers release them.

#include <vector>

#include "boardkit/model/QuadTreeIndex.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoCircle.h"

namespace entity_test {

struct Disc {
    AcGePoint2d centre;
    double radius;
};

// Counts live converted shapes across all test entities.
inline int& LiveShapes() {
    static int n = 0;
    return n;
}

class CountedCircle : public ZrGeoCircle {
public:
    CountedCircle(AcGePoint2d c, double r) : ZrGeoCircle(c, r) { ++LiveShapes(); }
    ~CountedCircle() override { --LiveShapes(); }
};

class TestEntity : public ZrEntity {
public:
    using ZrEntity::Draw;
    using ZrEntity::TransToGeoShapes;

    static TestEntity* Create(std::vector<Disc> discs, EntityType type = ENTITY_FLASH) {
        TestEntity* e = new TestEntity();
        e->discs = std::move(discs);
        e->type = type;
        return e;
    }

    void Release() override { delete this; }
    void Rotated(AcGePoint2d centre, double angle) override { TransFormBy(AcGeMatrix2d::rotation(angle, centre)); }
    BoundBox GetBoundBox() override {
        ++boxRequests;
        if (HasCachedBox()) return m_box;
        BoundBox b;
        for (const Disc& d : discs)
            b.Combine(
                BoundBox(d.centre.x - d.radius, d.centre.x + d.radius, d.centre.y - d.radius, d.centre.y + d.radius));
        return StoreBox(b);
    }
    void Draw(ZrContext*) override { ++draws; }
    EntityType GetEntityType() override { return type; }
    ZrEntity* Clone() override { return Create(discs, type); }
    void Offset(double dx, double dy) override {
        for (Disc& d : discs) d.centre = AcGePoint2d(d.centre.x + dx, d.centre.y + dy);
        SetDirty(true);
    }
    void TransFormBy(AcGeMatrix2d m) override {
        for (Disc& d : discs) d.centre.transformBy(m);
        SetDirty(true);
    }
    void TransToGeoShapes(std::vector<ZrGeoShape*>& shapes) override {
        for (const Disc& d : discs) {
            ZrGeoShape* s = ZrGeoShape::Create(new CountedCircle(d.centre, d.radius));
            s->SetSourceEntity(this);
            shapes.push_back(s);
        }
    }
    AcGePoint2d GetCenterPoint() override { return GetBoundBox().Center(); }
    ZrSymbol* GetSymbol() override { return nullptr; }
    void SetSymbol(ZrSymbol*) override {}
    bool ConnectWithBoundbox(BoundBox box) override { return GetBoundBox().IsOverLap(box); }
    ZrEntity* SetToMirroring(const AcGePoint2d&, const int&, const bool&, const bool&) override { return this; }
    void ResizeGlobal(const double&, const int&) override {}

    std::vector<Disc> discs;
    EntityType type = ENTITY_FLASH;
    int boxRequests = 0;
    int draws = 0;
};

// Owns test entities and releases them at the end of the test.
struct Entities {
    std::vector<TestEntity*> all;
    ~Entities() {
        for (TestEntity* e : all) e->Release();
    }
    TestEntity* Add(std::vector<Disc> discs, EntityType type = ENTITY_FLASH) {
        all.push_back(TestEntity::Create(std::move(discs), type));
        return all.back();
    }
};

// Releases the index at the end of the test.
struct IndexHolder {
    QuadTreeIndex* index = QuadTreeIndex::Create();
    ~IndexHolder() { index->Release(); }
    QuadTreeIndex* operator->() const { return index; }
};

// Indexes the items as a layer in step builds its indexes: a tree over
// their common box, every item inserted in order.
template <class Inserter, class Item>
void BuildIndex(QuadTreeIndex* index, const std::vector<Item*>& items) {
    BoundBox all;
    for (Item* item : items) all.Combine(item->GetBoundBox());
    index->CreateTree(all);
    Inserter* inserter = Inserter::Create();
    for (Item* item : items) index->InsertData(item, inserter);
    inserter->Release();
}

}  // namespace entity_test
