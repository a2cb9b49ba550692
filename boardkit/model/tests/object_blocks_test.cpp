// Copies made in an ObjectBlocks maker's room: the same features as Clone
// makes, released in any order, before or after the maker is gone. The
// sanitized build checks that every block is freed once and only after its
// last object, and that a released object's room is poisoned.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boardkit/model/ObjectBlocks.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/tests/entity_test_util.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

#if defined(__SANITIZE_ADDRESS__)
#define OBJECT_BLOCKS_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OBJECT_BLOCKS_TEST_ASAN 1
#endif
#endif
#ifdef OBJECT_BLOCKS_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

using namespace entity_fixture;

namespace {

struct Released {
    void operator()(ZrEntity* e) const { e->Release(); }
};
using EntityPtr = std::unique_ptr<ZrEntity, Released>;

// A region with a hole and an arc edge.
ZrSurface* HoledRegion() {
    ZrSurface* s = ZrSurface::Create();
    std::vector<AcGePoint2d> outline{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    s->AppendLoop(PointListToLoop(outline));
    ZrGeoLoop* hole = ZrGeoLoop::Create();
    hole->AppendVertex(AcGePoint2d(2, 2));
    hole->AppendVertex(AcGePoint2d(6, 2));
    hole->AppendArcVertex(AcGePoint2d(2, 2), AcGePoint2d(4, 2), false);
    s->AppendLoop(hole);
    return s;
}

// What a copy must share with its original: kind, box, polarity, symbol and
// the shapes' boxes.
std::string Summary(ZrEntity* e) {
    std::vector<ZrGeoShape*> shapes;
    e->TransToGeoShapes(shapes);
    const BoundBox b = e->GetBoundBox();
    std::string s = std::to_string(e->GetEntityType()) + " " + std::to_string(b.minx) + " " + std::to_string(b.maxx) +
                    " " + std::to_string(b.miny) + " " + std::to_string(b.maxy) + " " +
                    std::to_string(e->IsPositive()) + " " + std::to_string(e->GetSymbol() != nullptr);
    for (ZrGeoShape* g : shapes) {
        const BoundBox gb = g->GetBoundBox();
        s += " [" + std::to_string(gb.minx) + " " + std::to_string(gb.maxx) + " " + std::to_string(gb.miny) + " " +
             std::to_string(gb.maxy) + "]";
        g->Release();
    }
    return s;
}

bool Poisoned(const void* p) {
#ifdef OBJECT_BLOCKS_TEST_ASAN
    return __asan_address_is_poisoned(p) != 0;
#else
    (void)p;
    return true;
#endif
}

}  // namespace

// Each kind that step-and-repeat copies: the copy in the blocks is the copy
// Clone makes, moves as it does, and is marked as made there (Clone's copy
// is not).
TEST(ObjectBlocks, CopiesOfEachKindEqualTheClones) {
    Layer L;
    ZrSymbolCircle* round = L.Add(Circle(0.5));
    const std::vector<std::function<ZrEntity*()>> kinds = {
        [&] { return Pad(AcGePoint2d(3, 4), L.Add(Rect(2, 1)), 0.5); },
        [&] { return Line(AcGePoint2d(0, 0), AcGePoint2d(5, 2), round); },
        [&] {
            ZrArc* a = ZrArc::Create();
            a->SetStartPoint(AcGePoint2d(1, 0));
            a->SetEndPoint(AcGePoint2d(0, 1));
            a->SetCenterPoint(AcGePoint2d(0, 0));
            a->SetCCW(true);
            a->SetSymbol(round);
            return a;
        },
        [&] { return HoledRegion(); },
    };
    for (const auto& make : kinds) {
        EntityPtr original(make());
        original->SetPositive(false);
        ObjectBlocks blocks;
        EntityPtr heap(original->Clone());
        EntityPtr inBlock(original->CloneIn(blocks));
        SCOPED_TRACE(Summary(original.get()));
        EXPECT_EQ(Summary(inBlock.get()), Summary(heap.get()));
        EXPECT_TRUE(inBlock->GetMarks() & ZrEntity::kInBlock);
        EXPECT_FALSE(heap->GetMarks() & ZrEntity::kInBlock);
        heap->Offset(7, -3);
        inBlock->Offset(7, -3);
        EXPECT_EQ(Summary(inBlock.get()), Summary(heap.get()));
        // Shapes through a matrix come from a temporary heap copy that takes
        // the feature's marks, but not where the feature lives.
        std::vector<ZrGeoShape*> turned;
        inBlock->TransToGeoShapes(AcGeMatrix2d::rotation(0.3, AcGePoint2d(1, 1)), turned);
        EXPECT_FALSE(turned.empty());
        for (ZrGeoShape* g : turned) g->Release();
    }
}

// Thousands of copies fill several blocks; released in an order unlike the
// making, half before the maker is gone and half after, in a layer and
// outside one. Each released copy's room is poisoned in the sanitized build.
TEST(ObjectBlocks, CopiesOutliveTheMakerAndFreeTheirBlocks) {
    Layer L;
    EntityPtr pad(Pad(AcGePoint2d(0, 0), L.Add(Circle(0.1))));
    EntityPtr region(HoledRegion());
    std::vector<ZrEntity*> copies;
    ZrLayerref* held = ZrLayerref::Create();
    {
        ObjectBlocks blocks;
        for (int i = 0; i < 3000; ++i) {
            ZrEntity* c = (i % 3 ? pad.get() : region.get())->CloneIn(blocks);
            c->Offset(i, 0);
            if (i % 5 == 0)
                held->AppendEntity(c);
            else
                copies.push_back(c);
        }
        EXPECT_GT(blocks.GetBlockCount(), 3u);
        for (std::size_t i = 0; i < copies.size(); i += 2) {
            ZrEntity* c = copies[i];
            c->Release();
            EXPECT_TRUE(Poisoned(c));
            copies[i] = nullptr;
        }
    }
    for (std::size_t i = copies.size(); i-- > 0;)
        if (copies[i]) copies[i]->Release();
    held->Update();
    EXPECT_EQ(held->GetAllEntity().size(), 600u);
    held->Release();
}
