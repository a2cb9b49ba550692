#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <type_traits>
#include <vector>

#include "boardkit/model/QuadTreeIndex.h"
#include "boardkit/model/tests/reference_grid_index.h"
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

std::vector<void*> Search(QuadTreeIndex* index, const BoundBox& query) {
    Recorder r;
    index->SearchData(query, &r);
    return r.seen;
}

void Build(IndexHolder& index, std::vector<BoundBox>& items) {
    BoundBox all;
    for (const BoundBox& b : items) all.Combine(b);
    index->CreateTree(all);
    BoxInserter inserter;
    for (BoundBox& b : items) index->InsertData(&b, &inserter);
}

// The fixed grid index over the same items, as the layers built it.
void BuildGrid(reference_index::GridIndex& grid, std::vector<BoundBox>& items) {
    BoundBox all;
    for (const BoundBox& b : items) all.Combine(b);
    grid.CreateTree(6, all);
    BoxInserter inserter;
    for (BoundBox& b : items) grid.InsertData(&b, &inserter);
    grid.ExtendTree(&inserter);
}

// The old grid's answer: the items it hands over whose box meets the query,
// each where it first came.
std::vector<void*> GridAnswer(reference_index::GridIndex& grid, const BoundBox& query) {
    Recorder old;
    grid.SearchData(query, &old);
    std::vector<void*> out;
    std::set<void*> seen;
    for (void* item : old.seen) {
        if (static_cast<BoundBox*>(item)->IsOverLap(query) && seen.insert(item).second) out.push_back(item);
    }
    return out;
}

// The items whose box meets the query, in their order.
std::vector<void*> Meeting(std::vector<BoundBox>& items, const BoundBox& query) {
    std::vector<void*> out;
    for (BoundBox& b : items) {
        if (b.IsOverLap(query)) out.push_back(&b);
    }
    return out;
}

template <class T>
std::set<T> SetOf(const std::vector<T>& v) {
    return std::set<T>(v.begin(), v.end());
}

std::size_t StoredEntries(QuadTreeIndex* index) {
    std::size_t n = 0;
    for (const QuadTreeNode& node : index->GetNodes()) n += node.entries.size();
    return n;
}

// The tree's own rules: every item below the root lies within its node's
// reach, and a leaf above the depth limit holds at most the leaf capacity.
void ExpectTreeRules(QuadTreeIndex* index) {
    const std::vector<QuadTreeNode>& nodes = index->GetNodes();
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        for (const QuadTreeEntry& e : nodes[i].entries) ASSERT_TRUE(nodes[i].Reach().Contain(index->BoxOf(e))) << i;
        if (!nodes[i].split && nodes[i].depth < QuadTreeIndex::MaxDepth) {
            ASSERT_LE(nodes[i].entries.size(), static_cast<std::size_t>(QuadTreeIndex::LeafCapacity)) << i;
        }
    }
}

TEST(QuadTreeIndexTest, WithoutATreeNothingIsStoredOrFound) {
    IndexHolder index;
    EXPECT_FALSE(index->HasTree());
    BoundBox item(0, 1, 0, 1);
    BoxInserter inserter;
    index->InsertData(&item, &inserter);
    EXPECT_TRUE(Search(index.index, BoundBox(-10, 10, -10, 10)).empty());
    // An empty root box gives no tree either.
    index->CreateTree(BoundBox());
    EXPECT_FALSE(index->HasTree());
    static_assert(!std::is_copy_constructible<QuadTreeIndex>::value, "copies would share the nodes");
    static_assert(!std::is_copy_assignable<QuadTreeIndex>::value, "copies would share the nodes");
}

TEST(QuadTreeIndexTest, CreateTreeGrowsAndSquaresTheBox) {
    IndexHolder index;
    index->CreateTree(BoundBox(0, 10, 0, 4));
    BoundBox root = index->GetRootBox();
    EXPECT_NEAR(root.minx, -0.01, 1e-12);
    EXPECT_NEAR(root.maxx, 10.01, 1e-12);
    EXPECT_NEAR(root.miny, -3.01, 1e-12);
    EXPECT_NEAR(root.maxy, 7.01, 1e-12);
    index->CreateTree(BoundBox(0, 2, 0, 6));
    root = index->GetRootBox();
    EXPECT_NEAR(root.minx, -2.01, 1e-12);
    EXPECT_NEAR(root.maxx, 4.01, 1e-12);
    EXPECT_NEAR(root.miny, -0.01, 1e-12);
    EXPECT_NEAR(root.maxy, 6.01, 1e-12);
    // A new tree starts empty.
    BoundBox item(1, 1.5, 1, 1.5);
    BoxInserter inserter;
    index->InsertData(&item, &inserter);
    index->CreateTree(BoundBox(0, 2, 0, 6));
    EXPECT_EQ(index->GetItemCount(), 0u);
    EXPECT_TRUE(Search(index.index, item).empty());
}

// Each item is stored once however much of the board it covers, and the
// tree stays small for the inputs that used to fill every cell: boxes
// covering the whole root, and thousands of coincident items.
TEST(QuadTreeIndexTest, ItemsAreStoredOnceAndCoincidentItemsShareABucket) {
    struct Case {
        const char* name;
        BoundBox box;  // every item has this box
    };
    const Case cases[] = {
        {"covering", BoundBox(-1, 65, -1, 65)},
        {"coincident pads", BoundBox(10, 10.1, 20, 20.1)},
        {"coincident points", BoundBox(30, 30, 30, 30)},
    };
    for (const Case& c : cases) {
        std::vector<BoundBox> items(20000, c.box);
        IndexHolder index;
        // The layer spans 0..64 with one small feature at each corner.
        items.emplace_back(0, 0.1, 0, 0.1);
        items.emplace_back(63.9, 64, 63.9, 64);
        Build(index, items);
        EXPECT_EQ(StoredEntries(index.index), items.size()) << c.name;
        EXPECT_LE(index->GetNodeCount(), static_cast<std::size_t>(4 * QuadTreeIndex::MaxDepth)) << c.name;
        ExpectTreeRules(index.index);
        // A query meeting the crowd gets each of them once, in order; one
        // at a far corner gets only its own feature (and the covering ones).
        const std::vector<void*> got = Search(index.index, c.box);
        EXPECT_EQ(got, Meeting(items, c.box)) << c.name;  // one grid cell: insertion order
        const BoundBox corner(0, 0.05, 0, 0.05);
        EXPECT_EQ(SetOf(Search(index.index, corner)), SetOf(Meeting(items, corner))) << c.name;
    }
}

// Random items with a dense cluster, large items and a stray far away:
// every search returns exactly the items meeting the query, each once.
TEST(QuadTreeIndexTest, SearchReturnsExactlyTheItemsMeetingTheQueryInOrder) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 100), size(0, 4), cluster(50.1, 51.4), tiny(0, 0.05),
        big(10, 90);
    std::vector<BoundBox> items;
    for (int i = 0; i < 3000; ++i) {
        const double x = pos(rng), y = pos(rng);
        items.emplace_back(x, x + size(rng), y, y + size(rng));
    }
    for (int i = 0; i < 800; ++i) {
        const double x = cluster(rng), y = cluster(rng);
        items.emplace_back(x, x + tiny(rng), y, y + tiny(rng));
    }
    for (int i = 0; i < 20; ++i) {
        const double x = pos(rng), y = pos(rng);
        items.emplace_back(x, x + big(rng), y, y + big(rng));
    }
    items.emplace_back(1000, 1001, 1000, 1000.5);
    IndexHolder index;
    Build(index, items);
    ExpectTreeRules(index.index);
    EXPECT_EQ(StoredEntries(index.index), items.size());
    std::uniform_real_distribution<double> q(-5, 105), qs(0, 10);
    for (int k = 0; k < 500; ++k) {
        const double x = q(rng), y = q(rng);
        const BoundBox query(x, x + qs(rng), y, y + qs(rng));
        const std::vector<void*> got = Search(index.index, query);
        ASSERT_EQ(SetOf(got).size(), got.size()) << k;
        ASSERT_EQ(SetOf(got), SetOf(Meeting(items, query))) << k;
    }
    const BoundBox everything(-10, 2000, -10, 2000);
    EXPECT_EQ(Search(index.index, everything).size(), items.size());
}

// The same items as the fixed grid index finds them: among the items the
// grid hands over, those whose box meets the query are exactly what the
// tree returns (the grid also hands over neighbours sharing a cell).
TEST(QuadTreeIndexTest, FindsWhatTheGridIndexFoundOnRandomBoards) {
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> pos(0, 200), len(0, 3), cluster(80, 82), tiny(0, 0.02);
        std::vector<BoundBox> items;
        for (int i = 0; i < 8000; ++i) {
            const double x = pos(rng), y = pos(rng);
            items.emplace_back(x, x + len(rng), y, y + len(rng));
        }
        for (int i = 0; i < 600; ++i) {
            const double x = cluster(rng), y = cluster(rng);
            items.emplace_back(x, x + tiny(rng), y, y + tiny(rng));
        }
        if (seed == 3) items.emplace_back(1200, 1201, -900, -899);  // a stray
        IndexHolder index;
        Build(index, items);
        reference_index::GridIndex grid;
        BuildGrid(grid, items);
        std::uniform_real_distribution<double> q(-5, 205), qs(0, 6);
        for (int k = 0; k < 1000; ++k) {
            const double x = q(rng), y = q(rng);
            const BoundBox query(x, x + qs(rng), y, y + qs(rng));
            ASSERT_EQ(SetOf(Search(index.index, query)), SetOf(GridAnswer(grid, query))) << seed << " " << k;
        }
    }
}

// The search order is the grid index's: cells of a 64 x 64 grid over the
// root in Z order, then insertion order, each item where it first met the
// query. On a board without crowded cells (which the grid refined) the two
// agree item for item; analyses that keep the first of equal candidates
// depend on it. A regular array, where every pad has equal neighbours, and
// long tracks over many cells are the cases that matter.
TEST(QuadTreeIndexTest, SearchOrderIsTheGridIndexOrder) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(0, 200), len(0, 8);
    std::vector<BoundBox> items;
    for (int c = 0; c < 30; ++c) {
        for (int r = 0; r < 30; ++r) {
            const double x = 50 + c, y = 50 + r;  // inserted column by column
            items.emplace_back(x - 0.15, x + 0.15, y - 0.15, y + 0.15);
        }
    }
    for (int i = 0; i < 4000; ++i) {
        const double x = pos(rng), y = pos(rng);
        items.emplace_back(x, x + len(rng), y, y + 0.2);
    }
    IndexHolder index;
    Build(index, items);
    reference_index::GridIndex grid;
    BuildGrid(grid, items);
    std::uniform_real_distribution<double> q(-5, 205), qs(0, 12);
    for (int k = 0; k < 1000; ++k) {
        const double x = q(rng), y = q(rng);
        const BoundBox query(x, x + qs(rng), y, y + qs(rng));
        ASSERT_EQ(Search(index.index, query), GridAnswer(grid, query)) << k;
    }
}

// A visitor that refuses items gets the others in the order the full search
// hands them over (an ordered search leaves the refused ones out before
// ordering the rest).
TEST(QuadTreeIndexTest, RefusedItemsAreLeftOutAndTheRestKeepTheirOrder) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0, 100), len(0, 6);
    std::vector<BoundBox> items;
    for (int i = 0; i < 3000; ++i) {
        const double x = pos(rng), y = pos(rng);
        items.emplace_back(x, x + len(rng), y, y + len(rng));
    }
    IndexHolder index;
    Build(index, items);
    class Refusing : public Recorder {
    public:
        explicit Refusing(const BoundBox* first) : m_first(first) {}
        bool Accepts(void* item) override { return (static_cast<const BoundBox*>(item) - m_first) % 3 != 0; }

    private:
        const BoundBox* m_first;
    };
    std::uniform_real_distribution<double> q(-5, 105), qs(0, 30);
    for (int k = 0; k < 300; ++k) {
        const double x = q(rng), y = q(rng);
        const BoundBox query(x, x + qs(rng), y, y + qs(rng));
        Refusing refusing(items.data());
        index->SearchData(query, &refusing);
        std::vector<void*> expected;
        for (void* item : Search(index.index, query))
            if (refusing.Accepts(item)) expected.push_back(item);
        ASSERT_EQ(refusing.seen, expected) << k;
    }
}

// A stray item far from the board adds only the levels that separate it:
// the board's items end no deeper than without it, give or take the levels
// the larger root box needs to come down to the board's scale.
TEST(QuadTreeIndexTest, AStrayItemAddsOnlyAFewLevels) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0, 200), len(0.2, 1);
    std::vector<BoundBox> items;
    for (int i = 0; i < 20000; ++i) {
        const double x = pos(rng), y = pos(rng);
        items.emplace_back(x, x + len(rng), y, y + len(rng));
    }
    IndexHolder plain;
    Build(plain, items);
    items.emplace_back(1200, 1201, 1200, 1200.2);
    IndexHolder stray;
    Build(stray, items);
    // The root grows by a factor of six: three levels.
    EXPECT_LE(stray->GetDepthReached(), plain->GetDepthReached() + 3);
    EXPECT_LE(stray->GetNodeCount(), plain->GetNodeCount() + 4 * 3 * 2);
}

TEST(QuadTreeIndexTest, TouchingBoxesMeet) {
    IndexHolder index;
    std::vector<BoundBox> items = {BoundBox(20, 21, 20, 21), BoundBox(0, 0.1, 0, 0.1), BoundBox(63, 64, 63, 64)};
    Build(index, items);
    void* item = &items[0];
    struct Case {
        BoundBox query;
        bool found;
    };
    for (const Case& c : {Case{BoundBox(10, 20, 20.5, 20.6), true}, Case{BoundBox(21, 30, 20.5, 20.6), true},
                          Case{BoundBox(20.2, 20.3, 10, 20), true}, Case{BoundBox(10, 20, 10, 20), true},
                          Case{BoundBox(21, 22, 21, 22), true}, Case{BoundBox(10, 19.999, 10, 20), false},
                          Case{BoundBox(21.001, 22, 21, 22), false}}) {
        const std::vector<void*> got = Search(index.index, c.query);
        EXPECT_EQ(std::count(got.begin(), got.end(), item) == 1, c.found)
            << c.query.minx << ".." << c.query.maxx << " x " << c.query.miny << ".." << c.query.maxy;
    }
}

// Boxes the tree cannot place: an empty box is found by no search, a box
// with a NaN edge by every search (as the grid index did), an item outside
// the root box by the searches that meet it.
TEST(QuadTreeIndexTest, EmptyNanAndOutsideBoxes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<BoundBox> items = {BoundBox(0, 10, 0, 10), BoundBox(), BoundBox(nan, nan, nan, nan),
                                   BoundBox(50, 51, 50, 51)};
    IndexHolder index;
    index->CreateTree(items[0]);
    BoxInserter inserter;
    for (BoundBox& b : items) index->InsertData(&b, &inserter);
    EXPECT_EQ(SetOf(Search(index.index, BoundBox(1, 2, 1, 2))), (std::set<void*>{&items[0], &items[2]}));
    EXPECT_EQ(SetOf(Search(index.index, BoundBox(50.5, 60, 50.5, 60))), (std::set<void*>{&items[2], &items[3]}));
    EXPECT_EQ(Search(index.index, BoundBox(20, 30, 20, 30)), (std::vector<void*>{&items[2]}));
}

// Each node as a comparable record: its cell, whether it split, and the
// insertion places of the entries it holds. Node numbers are left out.
std::multiset<std::vector<double>> NodeRecords(QuadTreeIndex* index) {
    std::multiset<std::vector<double>> out;
    for (const QuadTreeNode& node : index->GetNodes()) {
        std::vector<double> r{node.minx, node.miny, node.side, node.split ? 1.0 : 0.0};
        std::vector<double> orders;
        for (const QuadTreeEntry& e : node.entries) orders.push_back(e.order);
        std::sort(orders.begin(), orders.end());
        r.insert(r.end(), orders.begin(), orders.end());
        out.insert(r);
    }
    return out;
}

// Trees over the root box: the items inserted one by one into single, and
// as one list into listed, which keeps the tree's rules.
void StoreBothWays(std::vector<BoundBox>& items, const BoundBox& root, IndexHolder& single, IndexHolder& listed) {
    single->CreateTree(root);
    listed->CreateTree(root);
    BoxInserter inserter;
    std::vector<void*> list;
    for (BoundBox& b : items) {
        single->InsertData(&b, &inserter);
        list.push_back(&b);
    }
    listed->InsertAll(list, &inserter);
    ExpectTreeRules(listed.index);
}

// Storing a list at once gives the tree and the searches of inserting it
// item by item: the same nodes holding the same entries, and every query
// handing over the same items in the same order. The boards hold a spread,
// a crowd of coincident and near-coincident items, board-wide items, a
// stray far away, and (on the last) empty and NaN boxes.
TEST(QuadTreeIndexTest, StoringAListAtOnceEqualsInsertingItemByItem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (unsigned seed : {21u, 22u, 23u}) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> pos(0, 150), len(0, 3), cluster(70, 70.5), tiny(0, 0.01), big(20, 140);
        std::vector<BoundBox> items;
        for (int i = 0; i < 6000; ++i) {
            const double x = pos(rng), y = pos(rng);
            items.emplace_back(x, x + len(rng), y, y + len(rng));
            if (i % 10 == 0) items.emplace_back(75, 75.2, 75, 75.2);  // coincident
            if (i % 7 == 0) {
                const double cx = cluster(rng), cy = cluster(rng);
                items.emplace_back(cx, cx + tiny(rng), cy, cy + tiny(rng));
            }
            if (i % 500 == 0) {
                const double bx = pos(rng), by = pos(rng);
                items.emplace_back(bx, bx + big(rng), by, by + big(rng));
            }
        }
        items.emplace_back(-900, -899, 1500, 1500.5);  // a stray
        BoundBox all;
        for (const BoundBox& b : items) all.Combine(b);
        if (seed == 23u) {
            for (int i = 0; i < 40; ++i) {
                items.insert(items.begin() + 131 * i, BoundBox());  // empty
                items.insert(items.begin() + 97 * i + 5, BoundBox(nan, 1, 2, 3));
            }
        }
        IndexHolder single, listed;
        StoreBothWays(items, all, single, listed);
        EXPECT_EQ(listed->GetItemCount(), items.size());
        EXPECT_EQ(StoredEntries(listed.index), items.size());
        // With empty and NaN boxes in the root, the root may split at another
        // moment; the searches stay the same.
        if (seed != 23u) {
            EXPECT_EQ(NodeRecords(listed.index), NodeRecords(single.index)) << seed;
        }
        std::uniform_real_distribution<double> q(-10, 160), qs(0, 8);
        for (int k = 0; k < 1500; ++k) {
            const double x = q(rng), y = q(rng);
            const BoundBox query(x, x + qs(rng), y, y + qs(rng));
            ASSERT_EQ(Search(listed.index, query), Search(single.index, query)) << seed << " " << k;
        }
        const BoundBox everything(-1000, 2000, -1000, 2000);
        EXPECT_EQ(Search(listed.index, everything), Search(single.index, everything)) << seed;
    }
}

// A step-and-repeat array, whose pads' centres fall on the cells' middles
// and edges (a root of side 256 over whole-numbered positions halves
// exactly), four coincident pads at each place and a row of pads as wide as
// a step: a list goes down the tree as each item alone would.
TEST(QuadTreeIndexTest, StoringARegularArrayAtOnceEqualsInsertingItemByItem) {
    std::vector<BoundBox> items;
    for (int x = 0; x < 128; ++x) {
        for (int y = 0; y < 128; ++y) {
            for (int k = 0; k < (x % 9 == 0 ? 4 : 1); ++k) items.emplace_back(x - 0.05, x + 0.05, y - 0.05, y + 0.05);
        }
        items.emplace_back(x - 0.5, x + 0.5, 200, 201);
    }
    IndexHolder single, listed;
    StoreBothWays(items, BoundBox(-128 + 0.01, 128 - 0.01, -128 + 0.01, 128 - 0.01), single, listed);
    EXPECT_EQ(NodeRecords(listed.index), NodeRecords(single.index));
    for (int k = 0; k < 200; ++k) {
        const double x = (k * 37) % 130 - 1.5, y = (k * 53) % 205 - 1.5;
        const BoundBox query(x, x + 1 + k % 4, y, y + 1 + k % 3);
        ASSERT_EQ(Search(listed.index, query), Search(single.index, query)) << k;
    }
}

// Items that hold their own boxes (the item is the box): the index reads them
// instead of storing copies.
class HeldBoxInserter : public BoxInserter {
public:
    HeldBoxFn HeldBoxes() override {
        return [](const void* item) { return static_cast<const BoundBox*>(item); };
    }
};

// Touching boxes meet; a NaN edge meets everything along its axis.
bool BoxesMeet(const BoundBox& a, const BoundBox& b) {
    return !(a.minx > b.maxx || b.minx > a.maxx || a.miny > b.maxy || b.miny > a.maxy);
}

// A random layer of item boxes: `count` short items over [0, extent]², each
// `crowdEvery`th followed by a coincident one at `crowd`, each
// `flatEvery`th (when set) by a near-point item at (30, 90), each
// `bigEvery`th by a large one, each `emptyEvery`th by an empty box and each
// `nanEvery`th by a box with a NaN edge, then one `stray` far off.
struct ItemMix {
    int count;
    double extent, length, bigMax;
    BoundBox crowd;
    int crowdEvery, flatEvery, bigEvery, emptyEvery, nanEvery;
    BoundBox stray;
};

std::vector<BoundBox> RandomItems(const ItemMix& mix, std::mt19937& rng) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::uniform_real_distribution<double> pos(0, mix.extent), len(0, mix.length), tiny(0, 0.01),
        big(10, mix.bigMax);
    std::vector<BoundBox> items;
    for (int i = 0; i < mix.count; ++i) {
        const double x = pos(rng), y = pos(rng);
        items.emplace_back(x, x + len(rng), y, y + len(rng));
        if (i % mix.crowdEvery == 0) items.push_back(mix.crowd);
        if (mix.flatEvery && i % mix.flatEvery == 0) items.emplace_back(30 + tiny(rng), 30.02, 90, 90 + tiny(rng));
        if (i % mix.bigEvery == 0) items.emplace_back(x, x + big(rng), y, y + big(rng));
        if (i % mix.emptyEvery == 0) items.emplace_back(BoundBox());
        if (i % mix.nanEvery == 0) items.emplace_back(nan, 1, 2, 3);
    }
    items.push_back(mix.stray);
    return items;
}

// The same items indexed three ways: boxes stored as copies, boxes read
// from the items with the list placed at once, and the first `singly` items
// inserted one by one before the rest is placed as a list. The root box is
// that of the first `rootItems` boxes.
struct ThreeIndexes {
    BoxInserter copies;
    HeldBoxInserter held;
    IndexHolder stored, read, mixed;
    ThreeIndexes(const std::vector<BoundBox>& items, const std::vector<void*>& list, std::size_t rootItems,
                 std::size_t singly) {
        BoundBox all;
        for (std::size_t i = 0; i < rootItems; ++i) all.Combine(items[i]);
        for (IndexHolder* h : {&stored, &read, &mixed}) (*h)->CreateTree(all);
        stored->InsertAll(list, &copies);
        read->InsertAll(list, &held);
        for (std::size_t i = 0; i < singly; ++i) mixed->InsertData(list[i], &held);
        mixed->InsertAll(std::vector<void*>(list.begin() + static_cast<std::ptrdiff_t>(singly), list.end()), &held);
    }
};

std::vector<void*> PointersTo(std::vector<BoundBox>& items) {
    std::vector<void*> list;
    for (BoundBox& b : items) list.push_back(&b);
    return list;
}

// Whether the index stores the boxes or reads them from the items, and
// whether a list is placed into a fresh tree or after single insertions, the
// searches give the same items in the same order; an item whose own box is
// not the inserter's gets a copy.
TEST(QuadTreeIndexTest, BoxesReadFromTheItemsSearchAsStoredOnes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 rng(31);
    const ItemMix mix{5000, 100, 2, 80, BoundBox(40, 40.1, 40, 40.1), 9, 0, 400, 700, 900,
                      BoundBox(-500, -499, 800, 800.5)};
    std::vector<BoundBox> items = RandomItems(mix, rng);
    const std::vector<void*> list = PointersTo(items);
    ThreeIndexes three(items, list, 5000, list.size() / 2);
    IndexHolder& stored = three.stored;
    IndexHolder& read = three.read;
    IndexHolder& mixed = three.mixed;
    EXPECT_EQ(stored->GetStoredBoxCount(), items.size());
    EXPECT_EQ(read->GetStoredBoxCount(), 0u);
    EXPECT_EQ(mixed->GetStoredBoxCount(), 0u);
    ExpectTreeRules(read.index);
    ExpectTreeRules(mixed.index);

    std::uniform_real_distribution<double> q(-10, 110), qs(0, 6);
    for (int k = 0; k < 1500; ++k) {
        BoundBox query;
        if (k % 2) {
            const double x = q(rng), y = q(rng);
            query = BoundBox(x, x + qs(rng), y, y + qs(rng));
        } else {
            const BoundBox& b = items[static_cast<std::size_t>(k) % items.size()];
            query = BoundBox(b.maxx, b.maxx + qs(rng), b.maxy, b.maxy + qs(rng));  // touches a corner
        }
        const std::vector<void*> expected = Search(stored.index, query);
        ASSERT_EQ(Search(read.index, query), expected) << k;
        ASSERT_EQ(Search(mixed.index, query), expected) << k;
    }
    const BoundBox everything(-1000, 2000, -1000, 2000);
    EXPECT_EQ(Search(read.index, everything), Search(stored.index, everything));
    // A query with a NaN edge meets every box along that edge's axis.
    for (const BoundBox& query : {BoundBox(nan, 50, 20, 30), BoundBox(20, nan, 20, 30), BoundBox(20, 30, nan, nan),
                                  BoundBox(nan, nan, nan, nan)}) {
        std::set<void*> meeting;
        for (BoundBox& b : items) {
            if (BoxesMeet(b, query)) meeting.insert(&b);
        }
        EXPECT_EQ(SetOf(Search(stored.index, query)), meeting);
        EXPECT_EQ(Search(read.index, query), Search(stored.index, query));
    }

    // An item whose own box differs from the inserter's is stored with the
    // inserter's box.
    class Shifted : public HeldBoxInserter {
    public:
        BoundBox GetDataBox(void* item) override {
            BoundBox b = *static_cast<BoundBox*>(item);
            b.Offset(200, 0);
            return b;
        }
    } shifted;
    IndexHolder moved;
    moved->CreateTree(BoundBox(0, 400, 0, 100));
    moved->InsertAll({list[0], list[1]}, &shifted);
    EXPECT_EQ(moved->GetStoredBoxCount(), 2u);
    BoundBox far = items[0];
    far.Offset(200, 0);
    EXPECT_EQ(Search(moved.index, far).front(), list[0]);
    EXPECT_TRUE(Search(moved.index, items[0]).empty() || items[0].IsOverLap(far));
}

// The tree's own order, walked over the nodes as a reference: a node's
// entries that meet the query in their order, then its children (lower
// left, lower right, upper left, upper right) whose reach meets the query.
void TreeOrder(QuadTreeIndex* index, std::int32_t node, const BoundBox& query, std::vector<void*>& out) {
    const QuadTreeNode& n = index->GetNodes()[static_cast<std::size_t>(node)];
    for (const QuadTreeEntry& e : n.entries) {
        if (BoxesMeet(index->BoxOf(e), query)) out.push_back(e.item);
    }
    for (std::int32_t child : n.child) {
        if (child >= 0 && BoxesMeet(index->GetNodes()[static_cast<std::size_t>(child)].Reach(), query))
            TreeOrder(index, child, query, out);
    }
}

std::vector<void*> SearchUnordered(QuadTreeIndex* index, const BoundBox& query) {
    Recorder r;
    index->SearchUnordered(query, &r);
    return r.seen;
}

// The search without ordering hands over the items of the ordered search,
// each once, in the order the tree holds them, and the search in insertion
// order the same items in the order of the list, whether the list was placed
// at once, with boxes read from the items, or after single insertions; on
// boards with crowds, board-wide items, a stray, empty and NaN boxes, and
// queries that touch a corner, carry a NaN edge or hold everything.
TEST(QuadTreeIndexTest, UnorderedSearchInTreeOrderAndSearchInInsertionOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (unsigned seed : {41u, 42u}) {
        std::mt19937 rng(seed);
        const ItemMix mix{7000, 120, 2.5, 90, BoundBox(60, 60.1, 60, 60.1), 8, 5, 450, 800, 950,
                          BoundBox(-700, -699, 900, 900.5)};
        std::vector<BoundBox> items = RandomItems(mix, rng);
        const std::vector<void*> list = PointersTo(items);
        ThreeIndexes three(items, list, 7000, list.size() / 3);
        IndexHolder& stored = three.stored;
        IndexHolder& read = three.read;
        IndexHolder& mixed = three.mixed;

        std::vector<BoundBox> queries = {BoundBox(-1000, 2000, -1000, 2000), BoundBox(nan, 50, 20, 30),
                                         BoundBox(20, nan, 20, 30), BoundBox(nan, nan, nan, nan),
                                         BoundBox(60.1, 61, 60.1, 61)};
        std::uniform_real_distribution<double> q(-10, 130), qs(0, 5);
        for (int k = 0; k < 1200; ++k) {
            if (k % 2) {
                const double x = q(rng), y = q(rng);
                queries.emplace_back(x, x + qs(rng), y, y + qs(rng));
            } else {
                const BoundBox& b = items[static_cast<std::size_t>(k * 7) % items.size()];
                queries.emplace_back(b.maxx, b.maxx + qs(rng), b.maxy, b.maxy + qs(rng));  // touches a corner
            }
        }
        for (std::size_t k = 0; k < queries.size(); ++k) {
            const BoundBox& query = queries[k];
            for (IndexHolder* h : {&stored, &read, &mixed}) {
                std::vector<void*> expected;
                TreeOrder(h->index, 0, query, expected);
                const std::vector<void*> got = SearchUnordered(h->index, query);
                ASSERT_EQ(got, expected) << seed << " " << k;
                ASSERT_EQ(SetOf(got).size(), got.size()) << seed << " " << k;
                ASSERT_EQ(SetOf(got), SetOf(Search(h->index, query))) << seed << " " << k;
                std::vector<void*> inserted;
                h->index->SearchInInsertionOrder(query, inserted);
                const auto found = SetOf(got);
                std::vector<void*> listed;
                for (void* item : list)
                    if (found.count(item)) listed.push_back(item);
                ASSERT_EQ(inserted, listed) << seed << " " << k;
            }
        }
    }
}

TEST(QuadTreeIndexTest, InterruptStopsTheSearchAndTheInsertion) {
    std::vector<BoundBox> items;
    for (int i = 0; i < 64; ++i) items.emplace_back(i + 0.2, i + 0.4, 0.2, 0.4);
    IndexHolder index;
    Build(index, items);

    Recorder before;
    before.setIsInterrupt(true);
    index->SearchData(BoundBox(0, 64, 0, 64), &before);
    EXPECT_TRUE(before.seen.empty());
    // Interrupted at the first item: nothing more comes.
    Recorder first;
    first.stopAfterFirst = true;
    index->SearchData(BoundBox(0, 64, 0, 64), &first);
    EXPECT_EQ(first.seen, (std::vector<void*>{&items[0]}));

    BoundBox late(5, 6, 5, 6);
    BoxInserter stopped;
    stopped.interruptAfter = 0;
    index->InsertData(&late, &stopped);
    EXPECT_EQ(index->GetItemCount(), items.size());
    EXPECT_TRUE(Search(index.index, BoundBox(5.5, 5.6, 5.5, 5.6)).empty());

    // A list stops at the first interrupted item: what came before it is stored.
    BoundBox a(7, 7.1, 7, 7.1), b(8, 8.1, 8, 8.1);
    BoxInserter later;
    later.interruptAfter = 1;
    index->InsertAll({&a, &b}, &later);
    EXPECT_EQ(index->GetItemCount(), items.size() + 1);
    EXPECT_EQ(Search(index.index, BoundBox(7, 8.1, 7, 8.1)), (std::vector<void*>{&a}));
}

}  // namespace
