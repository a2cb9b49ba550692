#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <type_traits>
#include <vector>

#include "boardkit/model/QuadTreeIndex.h"
#include "boardkit/model/tests/test_entity.h"

namespace {

using entity_test::IndexHolder;

// Items are BoundBox pointers; an optional interrupt after a number of
// interrupt queries.
class BoxInserter : public InserterInterface {
public:
    BoundBox GetDataBox(void* item) override { return *static_cast<BoundBox*>(item); }
    bool Intersect(void* item, BoundBox& box) override { return GetDataBox(item).IsOverLap(box); }
    void Release() override {}
    bool IsInterrupt() override { return interruptAfter >= 0 && ++queries > interruptAfter; }
    int interruptAfter = -1;
    int queries = 0;
};

// Records every item handed over, with repeats.
class Recorder : public VisitorInterface {
public:
    void Access(void* item) override {
        seen.push_back(item);
        if (stopAfterFirst) setIsInterrupt(true);
    }
    void Release() override {}
    std::set<void*> Distinct() const { return std::set<void*>(seen.begin(), seen.end()); }
    std::vector<void*> seen;
    bool stopAfterFirst = false;
};

struct Leaf {
    BoundBox box;
    const std::vector<void*>* items;  // null for an empty slot
};

// Every leaf slot of the tree, sub-trees expanded in place, with the box the
// walk gives it.
void CollectLeaves(QuadTree* tree, std::vector<Leaf>& out) {
    std::function<void(int, std::size_t, BoundBox)> walk = [&](int level, std::size_t slot, BoundBox box) {
        if (level == tree->depth) {
            QuadTreeCell* cell = tree->cells[slot];
            if (cell && !cell->leaf) {
                CollectLeaves(cell->content.tree, out);
            } else {
                out.push_back({box, cell ? cell->content.items : nullptr});
            }
            return;
        }
        for (int i = 0; i < 4; ++i) walk(level + 1, 4 * slot + i, box.GetSubBox(i));
    };
    walk(0, 0, tree->box);
}

std::size_t CellsHolding(QuadTree* tree, void* item) {
    std::vector<Leaf> leaves;
    CollectLeaves(tree, leaves);
    std::size_t n = 0;
    for (const Leaf& l : leaves) {
        if (l.items && std::count(l.items->begin(), l.items->end(), item)) ++n;
    }
    return n;
}

TEST(QuadTreeIndexTest, NewIndexHasDefaultDepthAndNoTree) {
    IndexHolder index;
    EXPECT_EQ(index->GetDepth(), 6);
    EXPECT_EQ(index->GetRoot(), nullptr);
    // Without a tree nothing is stored or found.
    BoundBox item(0, 1, 0, 1);
    BoxInserter inserter;
    index->InsertData(&item, &inserter);
    index->ExtendTree(&inserter);
    Recorder r;
    index->SearchData(BoundBox(-10, 10, -10, 10), &r);
    EXPECT_TRUE(r.seen.empty());
    static_assert(!std::is_copy_constructible<QuadTreeIndex>::value, "copies would share the pool and the tree");
    static_assert(!std::is_copy_assignable<QuadTreeIndex>::value, "copies would share the pool and the tree");
}

TEST(QuadTreeIndexTest, CreateTreeGrowsAndSquaresTheBox) {
    IndexHolder index;
    index->CreateTree(6, BoundBox(0, 10, 0, 4));
    QuadTree* root = index->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->depth, 6);
    EXPECT_NEAR(root->box.minx, -0.01, 1e-12);
    EXPECT_NEAR(root->box.maxx, 10.01, 1e-12);
    EXPECT_NEAR(root->box.miny, -3.01, 1e-12);
    EXPECT_NEAR(root->box.maxy, 7.01, 1e-12);
    ASSERT_EQ(root->SlotCount(), 4096u);
    EXPECT_TRUE(std::all_of(root->cells, root->cells + 4096, [](QuadTreeCell* c) { return c == nullptr; }));

    // A tall box is squared the other way; depth 0 is a single cell.
    index->CreateTree(0, BoundBox(0, 2, 0, 6));
    root = index->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->SlotCount(), 1u);
    EXPECT_NEAR(root->box.minx, -2.01, 1e-12);
    EXPECT_NEAR(root->box.maxx, 4.01, 1e-12);
    EXPECT_NEAR(root->box.miny, -0.01, 1e-12);
    EXPECT_NEAR(root->box.maxy, 6.01, 1e-12);
}

TEST(QuadTreeIndexTest, DepthOutOfRangeLeavesNoTree) {
    for (int depth : {-1, 16, 40}) {
        IndexHolder index;
        index->CreateTree(depth, BoundBox(0, 1, 0, 1));
        EXPECT_EQ(index->GetRoot(), nullptr) << depth;
    }
}

TEST(QuadTreeIndexTest, ItemCoveringTheRootSitsInEveryCell) {
    IndexHolder index;
    index->CreateTree(6, BoundBox(0, 64, 0, 64));
    BoundBox all = index->GetRoot()->box;
    all.Extend(1);
    BoxInserter inserter;
    index->InsertData(&all, &inserter);
    EXPECT_EQ(CellsHolding(index->GetRoot(), &all), 4096u);

    // The raw search hands it over once per cell the query meets: count the
    // cells of the 64 x 64 grid that meet the query, touching included.
    const BoundBox root = index->GetRoot()->box;
    const double side = root.Width() / 64;
    for (BoundBox q : {BoundBox(10, 12, 10, 11), BoundBox(-5, 100, -5, 100), BoundBox(3, 3, 7, 7)}) {
        int cells = 0;
        for (int i = 0; i < 64; ++i) {
            for (int j = 0; j < 64; ++j) {
                const BoundBox c(root.minx + i * side, root.minx + (i + 1) * side, root.miny + j * side,
                                 root.miny + (j + 1) * side);
                if (c.IsOverLap(q)) ++cells;
            }
        }
        Recorder r;
        index->SearchData(q, &r);
        EXPECT_EQ(static_cast<int>(r.seen.size()), cells);
        EXPECT_EQ(r.Distinct().size(), 1u);
    }
}

TEST(QuadTreeIndexTest, SearchOrderIsQuadrantOrderThenInsertionOrder) {
    IndexHolder index;
    index->CreateTree(1, BoundBox(0, 4, 0, 4));
    // One small item per quadrant, inserted upper right first; two more in
    // the lower left cell after them.
    BoundBox ur(3, 3.5, 3, 3.5), ul(0.5, 1, 3, 3.5), lr(3, 3.5, 0.5, 1), ll(0.5, 1, 0.5, 1);
    BoundBox ll2(1, 1.5, 1, 1.5), ll3(0.2, 0.3, 0.2, 0.3);
    BoxInserter inserter;
    for (BoundBox* b : {&ur, &ul, &lr, &ll, &ll2, &ll3}) index->InsertData(b, &inserter);
    Recorder r;
    index->SearchData(BoundBox(-1, 5, -1, 5), &r);
    EXPECT_EQ(r.seen, (std::vector<void*>{&ll, &ll2, &ll3, &lr, &ul, &ur}));
}

TEST(QuadTreeIndexTest, TouchingBoxesMeet) {
    IndexHolder index;
    index->CreateTree(6, BoundBox(0, 64, 0, 64));
    BoundBox item(20, 21, 20, 21);
    BoxInserter inserter;
    index->InsertData(&item, &inserter);
    // Queries ending exactly where the item starts, along an edge or at a
    // corner, find it; a query just short of it in a far cell does not.
    struct Case {
        BoundBox query;
        bool found;
    };
    for (const Case& c : {Case{BoundBox(10, 20, 20.5, 20.6), true}, Case{BoundBox(21, 30, 20.5, 20.6), true},
                          Case{BoundBox(20.2, 20.3, 10, 20), true}, Case{BoundBox(10, 20, 10, 20), true},
                          Case{BoundBox(21, 22, 21, 22), true}, Case{BoundBox(10, 15, 10, 15), false}}) {
        Recorder r;
        index->SearchData(c.query, &r);
        EXPECT_EQ(r.Distinct().count(&item) == 1, c.found)
            << c.query.minx << ".." << c.query.maxx << " x " << c.query.miny << ".." << c.query.maxy;
    }
}

// Random items, a crowded cluster that gets split and random queries: each
// leaf cell holds exactly the items whose boxes meet it, in insertion order,
// and a search hands over a superset of the items meeting the query, each
// from a cell that meets it.
TEST(QuadTreeIndexTest, CellsHoldExactlyTheItemsMeetingThemBeforeAndAfterExtending) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 100), size(0, 4), cluster(50.1, 51.4), tiny(0, 0.05);
    std::vector<BoundBox> items;
    for (int i = 0; i < 3000; ++i) {
        const double x = pos(rng), y = pos(rng);
        items.emplace_back(x, x + size(rng), y, y + size(rng));
    }
    for (int i = 0; i < 400; ++i) {
        const double x = cluster(rng), y = cluster(rng);
        items.emplace_back(x, x + tiny(rng), y, y + tiny(rng));
    }
    IndexHolder index;
    BoundBox all;
    for (const BoundBox& b : items) all.Combine(b);
    index->CreateTree(6, all);
    BoxInserter inserter;
    for (BoundBox& b : items) index->InsertData(&b, &inserter);

    auto check = [&](const char* stage) {
        std::vector<Leaf> leaves;
        CollectLeaves(index->GetRoot(), leaves);
        for (const Leaf& l : leaves) {
            std::vector<void*> expected;
            for (BoundBox& b : items) {
                if (b.IsOverLap(l.box)) expected.push_back(&b);
            }
            const std::vector<void*> held = l.items ? *l.items : std::vector<void*>();
            ASSERT_EQ(held, expected) << stage;
        }
        std::uniform_real_distribution<double> q(-5, 105), qs(0, 10);
        for (int k = 0; k < 200; ++k) {
            const double x = q(rng), y = q(rng);
            const BoundBox query(x, x + qs(rng), y, y + qs(rng));
            Recorder r;
            index->SearchData(query, &r);
            const std::set<void*> got = r.Distinct();
            for (BoundBox& b : items) {
                if (b.IsOverLap(query)) {
                    ASSERT_TRUE(got.count(&b)) << stage;
                }
            }
        }
    };
    check("inserted");
    index->ExtendTree(&inserter);
    // The cluster's cell became a sub-tree.
    int split = 0;
    for (std::size_t i = 0; i < index->GetRoot()->SlotCount(); ++i) {
        QuadTreeCell* c = index->GetRoot()->cells[i];
        if (c && !c->leaf) ++split;
    }
    EXPECT_GE(split, 1);
    check("extended");
}

// Fills the lower left cell of a depth-6 tree whose root is exactly 0..64,
// so the cell is 0..1 by 0..1: small items of 4 % of the cell, then copies of
// one large item.
struct CrowdedCell {
    CrowdedCell(int small, int large, BoundBox largeBox = BoundBox(0.05, 0.95, 0.05, 0.95)) {
        index->CreateTree(6, BoundBox(0.01, 63.99, 0.01, 63.99));
        for (int i = 0; i < small; ++i) {
            const double x = 0.1 + 0.0005 * (i % 1000);
            boxes.emplace_back(x, x + 0.2, 0.3, 0.5);
        }
        for (int i = 0; i < large; ++i) boxes.push_back(largeBox);
        for (BoundBox& b : boxes) index->InsertData(&b, &inserter);
    }
    IndexHolder index;
    BoxInserter inserter;
    const BoundBox cell = BoundBox(0, 1, 0, 1);
    std::vector<BoundBox> boxes;
};

TEST(QuadTreeIndexTest, SplitRule) {
    const BoundBox large81(0.05, 0.95, 0.05, 0.95), small49(0.1, 0.8, 0.1, 0.8), half(0, 0.5, 0, 1),
        beyond(-3, 0.3, -3, 0.3);  // large, but meets the cell in 9 % of it
    struct Case {
        int small, large;
        BoundBox largeBox;
        int depth;  // of the sub-tree; 0: not split
    };
    const Case cases[] = {
        {50, 0, large81, 0},    // 50 items are never split
        {51, 0, large81, 2},    // 51 small items: depth 2
        {30, 30, large81, 0},   // 60 items but only 30 small
        {60, 7, large81, 2},    // 49 < 60
        {60, 8, large81, 0},    // 64 is not below 60
        {64, 8, large81, 0},    // nor below 64
        {65, 8, large81, 2},    // but below 65
        {60, 8, small49, 2},    // items under half the cell are small
        {60, 8, half, 0},       // exactly half is large
        {60, 8, beyond, 2},     // only the part inside the cell counts
        {160, 0, large81, 3},   // GetExtendSize of the total count
        {1024, 0, large81, 4},  // the most small items that split
        {1025, 0, large81, 0},  // one more stays
    };
    for (const Case& c : cases) {
        CrowdedCell f(c.small, c.large, c.largeBox);
        QuadTreeCell* cell = f.index->GetRoot()->cells[0];
        ASSERT_NE(cell, nullptr);
        f.index->ExtendTree(&f.inserter);
        const std::string name = std::to_string(c.small) + " small, " + std::to_string(c.large) + " large";
        if (c.depth == 0) {
            EXPECT_TRUE(cell->leaf) << name;
            continue;
        }
        ASSERT_FALSE(cell->leaf) << name;
        QuadTree* sub = cell->content.tree;
        EXPECT_EQ(sub->depth, c.depth) << name;
        EXPECT_EQ(sub->box.minx, f.cell.minx);
        EXPECT_EQ(sub->box.maxy, f.cell.maxy);
        // Every item is still found, small and large alike.
        Recorder r;
        f.index->SearchData(f.cell, &r);
        EXPECT_EQ(r.Distinct().size(), f.boxes.size()) << name;
    }
}

TEST(QuadTreeIndexTest, ExtendingSplitsOneLevelOnly) {
    // 1000 small items crowded in one corner of the cell: after the split,
    // one sub-cell still holds all of them, and a second pass leaves it.
    CrowdedCell f(0, 0);
    for (int i = 0; i < 1000; ++i) f.boxes.emplace_back(0.001, 0.002, 0.001, 0.002);
    for (BoundBox& b : f.boxes) f.index->InsertData(&b, &f.inserter);
    f.index->ExtendTree(&f.inserter);
    QuadTreeCell* cell = f.index->GetRoot()->cells[0];
    ASSERT_FALSE(cell->leaf);
    QuadTree* sub = cell->content.tree;
    ASSERT_EQ(sub->depth, 4);
    ASSERT_NE(sub->cells[0], nullptr);
    EXPECT_EQ(sub->cells[0]->content.items->size(), 1000u);
    f.index->InsertUpdate(&f.inserter);
    EXPECT_TRUE(sub->cells[0]->leaf);
    EXPECT_EQ(cell->content.tree, sub);
}

TEST(QuadTreeIndexTest, GetExtendSize) {
    const std::pair<int, int> cases[] = {{0, 1},   {39, 1},  {40, 2},   {159, 2},  {160, 3},
                                         {639, 3}, {640, 4}, {2559, 4}, {2560, 5}, {1 << 30, 14}};
    for (auto [n, depth] : cases) EXPECT_EQ(QuadTreeIndex::GetExtendSize(n), depth) << n;
}

TEST(QuadTreeIndexTest, InterruptStopsTheWalk) {
    IndexHolder index;
    index->CreateTree(6, BoundBox(0, 64, 0, 64));
    std::vector<BoundBox> items;
    for (int i = 0; i < 64; ++i) items.emplace_back(i + 0.2, i + 0.4, 0.2, 0.4);
    items.emplace_back(0.25, 0.3, 0.25, 0.3);  // a second item in the first cell
    BoxInserter inserter;
    for (BoundBox& b : items) index->InsertData(&b, &inserter);

    // Interrupted before the search: nothing.
    Recorder before;
    before.setIsInterrupt(true);
    index->SearchData(BoundBox(0, 64, 0, 64), &before);
    EXPECT_TRUE(before.seen.empty());
    // Interrupted at the first item: the rest of that cell still comes, then
    // the walk ends before the next cell.
    Recorder first;
    first.stopAfterFirst = true;
    index->SearchData(BoundBox(0, 64, 0, 64), &first);
    EXPECT_EQ(first.seen, (std::vector<void*>{&items[0], &items[64]}));

    // An interrupted inserter stores nothing, and an interrupted extension
    // leaves the cells as they are.
    BoundBox late(5, 6, 5, 6);
    BoxInserter stopped;
    stopped.interruptAfter = 0;
    index->InsertData(&late, &stopped);
    EXPECT_EQ(CellsHolding(index->GetRoot(), &late), 0u);
    CrowdedCell f(200, 0);
    f.inserter.interruptAfter = 0;
    f.index->ExtendTree(&f.inserter);
    EXPECT_TRUE(f.index->GetRoot()->cells[0]->leaf);
}

TEST(QuadTreeIndexTest, EraseDataChangesNothingAndRebuildingDropsTheOldTree) {
    IndexHolder index;
    index->CreateTree(6, BoundBox(0, 64, 0, 64));
    BoundBox item(1, 2, 1, 2);
    BoxInserter inserter;
    index->InsertData(&item, &inserter);
    index->EraseData(BoundBox(0, 64, 0, 64), nullptr);
    Recorder r;
    index->SearchData(item, &r);
    EXPECT_EQ(r.Distinct().size(), 1u);
    // A new tree starts empty; the old cells are freed with it.
    index->CreateTree(6, BoundBox(0, 64, 0, 64));
    Recorder again;
    index->SearchData(item, &again);
    EXPECT_TRUE(again.seen.empty());
}

}  // namespace
