// The layer searches over real boards give the same features and shapes as
// the fixed-grid index the layers used before: every layer read from a few
// public fabrication files is searched by point and by box, around its own
// features and at random, through the layer's own search functions and
// through the same visitors over the grid index.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/model/QuadTreeIndex.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrEntityVisitor.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrLineReader.h"
#include "boardkit/model/tests/reference_grid_index.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"

namespace {

template <class T>
std::set<T*> AsSet(const std::vector<T*>& v) {
    return std::set<T*>(v.begin(), v.end());
}

// Every item the tree holds, in the order it was given them.
std::vector<void*> ItemsInOrder(const QuadTreeIndex* index) {
    std::vector<const QuadTreeEntry*> entries;
    for (const QuadTreeNode& node : index->GetNodes()) {
        for (const QuadTreeEntry& e : node.entries) entries.push_back(&e);
    }
    std::sort(entries.begin(), entries.end(),
              [](const QuadTreeEntry* a, const QuadTreeEntry* b) { return a->order < b->order; });
    std::vector<void*> items;
    for (const QuadTreeEntry* e : entries) items.push_back(e->item);
    return items;
}

// The grid index over the same items in the same order.
void BuildGrid(reference_index::GridIndex& grid, const std::vector<void*>& items, InserterInterface* inserter) {
    BoundBox all;
    for (void* item : items) all.Combine(inserter->GetDataBox(item));
    grid.CreateTree(6, all);
    for (void* item : items) grid.InsertData(item, inserter);
    grid.ExtendTree(inserter);
}

// A tree over the same root with the items inserted one by one, in order.
QuadTreeIndex* ItemByItem(const BoundBox& root, const std::vector<void*>& items, InserterInterface* inserter) {
    QuadTreeIndex* index = QuadTreeIndex::Create();
    index->CreateTree(root);
    for (void* item : items) index->InsertData(item, inserter);
    return index;
}

// Records what a search hands over, in order.
struct OrderRecorder : VisitorInterface {
    std::vector<void*> seen;
    void Access(void* item) override { seen.push_back(item); }
    void Release() override {}
};

std::vector<void*> Handed(const QuadTreeIndex* index, const BoundBox& query) {
    OrderRecorder r;
    index->SearchData(query, &r);
    return r.seen;
}

// Search places: the centre and a corner of features spread over the layer
// (at most 120 of them), and random points over the layer's box.
std::vector<AcGePoint2d> Probes(ZrLayerref* layer, std::mt19937& rng) {
    std::vector<AcGePoint2d> out;
    const std::vector<ZrEntity*> all = layer->GetAllEntity();
    const std::size_t step = std::max<std::size_t>(1, all.size() / 120);
    for (std::size_t i = 0; i < all.size(); i += step) {
        const BoundBox b = all[i]->GetBoundBox();
        if (!b.IsValid()) continue;
        out.push_back(b.Center());
        out.emplace_back(b.minx, b.maxy);
    }
    const BoundBox box = layer->GetBoundBox();
    std::uniform_real_distribution<double> x(box.minx - 1, box.maxx + 1), y(box.miny - 1, box.maxy + 1);
    for (int i = 0; i < 60; ++i) out.emplace_back(x(rng), y(rng));
    return out;
}

void CompareSearches(const std::string& name, ZrLayerref* layer) {
    layer->Update();
    layer->NetExtract(2.54e-4);
    ASSERT_NE(layer->GetEntSpaceIndex(), nullptr) << name;
    ASSERT_NE(layer->GetGeoSpaceIndex(), nullptr) << name;

    ZrEntityInserter* entityInserter = ZrEntityInserter::Create();
    ZrGeoInserter* shapeInserter = ZrGeoInserter::Create();
    reference_index::GridIndex entities, shapes;
    BuildGrid(entities, ItemsInOrder(layer->GetEntSpaceIndex()), entityInserter);
    BuildGrid(shapes, ItemsInOrder(layer->GetGeoSpaceIndex()), shapeInserter);
    // The layer stores its lists at once; inserted one by one, the trees
    // hand over the same items in the same order.
    BoundBox shapeRoot = layer->GetBoundBox();
    for (void* item : ItemsInOrder(layer->GetGeoSpaceIndex()))
        shapeRoot.Combine(static_cast<ZrGeoShape*>(item)->GetBoundBox());
    QuadTreeIndex* singleEntities =
        ItemByItem(layer->GetBoundBox(), ItemsInOrder(layer->GetEntSpaceIndex()), entityInserter);
    QuadTreeIndex* singleShapes = ItemByItem(shapeRoot, ItemsInOrder(layer->GetGeoSpaceIndex()), shapeInserter);
    ASSERT_EQ(singleEntities->GetNodeCount(), layer->GetEntSpaceIndex()->GetNodeCount()) << name;
    ASSERT_EQ(singleShapes->GetNodeCount(), layer->GetGeoSpaceIndex()->GetNodeCount()) << name;

    std::mt19937 rng(static_cast<unsigned>(name.size()));
    std::uniform_real_distribution<double> radius(0.01, 2.0), side(0.0, 5.0);
    std::size_t found = 0;
    for (const AcGePoint2d& p : Probes(layer, rng)) {
        const double r = radius(rng);
        const BoundBox around(p.x - r, p.x + r, p.y - r, p.y + r);
        const double w = side(rng), h = side(rng);
        const BoundBox box(p.x - w / 2, p.x + w / 2, p.y - h / 2, p.y + h / 2);

        ASSERT_EQ(Handed(layer->GetEntSpaceIndex(), around), Handed(singleEntities, around)) << name;
        ASSERT_EQ(Handed(layer->GetEntSpaceIndex(), box), Handed(singleEntities, box)) << name;
        ASSERT_EQ(Handed(layer->GetGeoSpaceIndex(), around), Handed(singleShapes, around)) << name;
        ASSERT_EQ(Handed(layer->GetGeoSpaceIndex(), box), Handed(singleShapes, box)) << name;

        std::vector<ZrEntity*> got, old;
        layer->PointSearchEntity(p, r, got);
        {
            PointSearchEntityVisitor v(p, r, &old);
            entities.SearchData(around, &v);
        }
        ASSERT_EQ(AsSet(got), AsSet(old)) << name << " point entities at " << p.x << ", " << p.y;
        found += got.size();
        got.clear();
        old.clear();
        layer->BoxSearchEntity(box, got);
        {
            BoxSearchEntityVisitor v(box, &old);
            entities.SearchData(box, &v);
        }
        ASSERT_EQ(AsSet(got), AsSet(old)) << name << " box entities at " << p.x << ", " << p.y;

        std::vector<ZrGeoShape*> gotShapes, oldShapes;
        layer->PointSearchGeoShape(p, r, gotShapes);
        {
            PointSearchGeoVisitor v;
            v.SetPoint(p);
            v.SetTolerance(r);
            v.SetResult(&oldShapes);
            shapes.SearchData(around, &v);
        }
        ASSERT_EQ(AsSet(gotShapes), AsSet(oldShapes)) << name << " point shapes at " << p.x << ", " << p.y;
        gotShapes.clear();
        oldShapes.clear();
        layer->BoxSearchGeoShape(box, gotShapes);
        {
            BoxSearchGeoVisitor v;
            v.SetBox(box);
            v.SetResult(&oldShapes);
            shapes.SearchData(box, &v);
        }
        ASSERT_EQ(AsSet(gotShapes), AsSet(oldShapes)) << name << " box shapes at " << p.x << ", " << p.y;
        // Each once.
        ASSERT_EQ(AsSet(gotShapes).size(), gotShapes.size()) << name;
    }
    EXPECT_GT(found, 0u) << name;
    singleEntities->Release();
    singleShapes->Release();
    entityInserter->Release();
    shapeInserter->Release();
}

TEST(IndexCompareTest, RealLayersFindWhatTheGridIndexFound) {
    const std::string root = camio_test::TestDataDir();
    if (root.empty()) GTEST_SKIP() << "shared test data absent";
    const char* files[] = {
        "gerbonara/tests/resources/siemens/80101_0125_F200_L01_Top.gdo",
        "gerbonara/tests/resources/siemens/80101_0125_F200_L02.gdo",
        "gerbonara/tests/resources/siemens/80101_0125_F200_SilkscreenTop.gdo",
        "gerbonara/tests/resources/siemens/80101_0125_F200_DrillDrawingThrough.gdo",
        "gerbonara/tests/resources/example_fully_coincident.gbr",
        "gerbonara/tests/resources/example_cutin_multiple.gbr",
    };
    int read = 0;
    for (const char* file : files) {
        std::string text;
        if (!ZrLineReader::ReadFileText(root + "/" + file, text)) continue;
        camio_test::GerberLayer g;
        camio_test::ReadGerber(text, g);
        ASSERT_NE(g.layer, nullptr) << file;
        CompareSearches(file, g.layer);
        ++read;
    }
    if (read == 0) GTEST_SKIP() << "none of the boards found";
}

// The same on a random board with the crowds that broke the grid: a frame
// far outside, a cluster of coincident pads and features across the board.
TEST(IndexCompareTest, RandomBoardFindsWhatTheGridIndexFound) {
    std::string text = "%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.2*%\n%ADD11R,0.6X0.3*%\n%ADD12C,0.1*%\n";
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> coord(0, 80000000), off(-2000000, 2000000);
    auto xy = [](int x, int y) { return "X" + std::to_string(x) + "Y" + std::to_string(y); };
    text += "D10*\n";
    for (int i = 0; i < 3000; ++i) {
        const int x = coord(rng), y = coord(rng);
        text += xy(x, y) + "D02*\n" + xy(x + off(rng), y + off(rng)) + "D01*\n";
    }
    text += "D11*\n";
    for (int i = 0; i < 3000; ++i) text += xy(coord(rng), coord(rng)) + "D03*\n";
    text += "D12*\n";
    for (int i = 0; i < 500; ++i) text += xy(40000000, 40000000) + "D03*\n";
    // A frame about 1 m away and a track across the whole board.
    text += "D10*\n" + xy(-900000000, -900000000) + "D02*\n" + xy(900000000, -900000000) + "D01*\n";
    text += xy(0, 0) + "D02*\n" + xy(80000000, 80000000) + "D01*\nM02*\n";
    camio_test::GerberLayer g;
    camio_test::ReadGerber(text, g);
    ASSERT_NE(g.layer, nullptr);
    CompareSearches("random board", g.layer);
}

}  // namespace
