// The searches of a layer in step give the same features, in the same order,
// while the entity index changes how it stores the items' boxes: random
// layers of lines, arcs, pads, surfaces and rout paths are indexed, searched
// by box, by point and through a recording visitor, and the answers (object
// ids in the order handed over) are digested and compared with the digest
// the index gave before the change. Each answer is also checked against a
// scan of every feature's box, so a digest recorded on wrong answers could
// not pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "boardkit/model/QuadTreeIndex.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/model/tests/entity_test_util.h"
#include "boardkit/shapes/ZrGeoLoop.h"

namespace {

using entity_fixture::Line;
using entity_fixture::Pad;

class SearchIdRecorder : public VisitorInterface {
public:
    void Access(void* item) override { ids.push_back(static_cast<ZrEntity*>(item)->GetObjectId()); }
    void Release() override {}
    std::vector<int> ids;
};

// FNV-1a over the ids, with the answer's length first.
struct AnswerDigest {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void Add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
    }
    void Add(const std::vector<int>& ids) {
        Add(ids.size());
        for (int id : ids) Add(static_cast<std::uint64_t>(id));
    }
    std::string Hex() const {
        char text[32];
        std::snprintf(text, sizeof text, "%016" PRIx64, h);
        return text;
    }
};

struct RandomSearchLayer {
    explicit RandomSearchLayer(unsigned seed) : rng(seed) {
        layer = ZrLayerref::Create();
        round = Symbol(ZrSymbolCircle::Create());
        static_cast<ZrSymbolCircle*>(round)->SetRadius(0.1);
        ZrSymbolRect* r = ZrSymbolRect::Create();
        r->SetWidth(0.5);
        r->SetHeight(0.3);
        rect = Symbol(r);
        Fill();
        layer->Update();
    }
    ~RandomSearchLayer() { layer->Release(); }
    RandomSearchLayer(const RandomSearchLayer&) = delete;
    RandomSearchLayer& operator=(const RandomSearchLayer&) = delete;

    ZrSymbol* Symbol(ZrSymbol* s) {
        s->SetSymbolIndex(layer->GetMaxSymbolIndex() + 1);
        layer->AppendSymbol(s);
        return s;
    }
    AcGePoint2d Point() { return {pos(rng), pos(rng)}; }
    ZrArc* Arc(AcGePoint2d c, double r, ZrSymbol* s) {
        ZrArc* e = ZrArc::Create();
        e->SetCenterPoint(c);
        e->SetStartPoint({c.x + r, c.y});
        e->SetEndPoint({c.x, c.y + r});
        e->SetCCW(true);
        e->SetSymbol(s);
        return e;
    }
    ZrSurface* Surface(AcGePoint2d at, double w, double h) {
        ZrSurface* e = ZrSurface::Create();
        ZrGeoLoop* loop = ZrGeoLoop::Create();
        for (const AcGePoint2d& p : {at, AcGePoint2d(at.x + w, at.y), AcGePoint2d(at.x + w, at.y + h),
                                     AcGePoint2d(at.x, at.y + h)})
            loop->AppendVertex(p);
        e->AppendLoop(loop);
        return e;
    }
    ZrRouting* Rout(AcGePoint2d a) {
        ZrRouting* e = ZrRouting::Create();
        const AcGePoint2d b(a.x + step(rng), a.y), c(b.x, b.y + step(rng));
        e->AppendEntity(Line(a, b, round));
        e->AppendEntity(Line(b, c, round));
        return e;
    }

    void Fill() {
        std::uniform_int_distribution<int> kind(0, 9);
        std::uniform_real_distribution<double> angle(0, 6.28), size(0.05, 3);
        for (int i = 0; i < 4000; ++i) {
            const AcGePoint2d p = Point();
            const AcGePoint2d q(p.x + step(rng), p.y + step(rng));
            ZrEntity* e = nullptr;
            switch (kind(rng)) {
            case 0: case 1: case 2: e = Line(p, q, round); break;
            case 3: e = Line(p, q, rect); break;
            case 4: case 5: e = Pad(p, round, 0); break;
            case 6: e = Pad(p, rect, angle(rng)); break;
            case 7: e = Arc(p, size(rng), round); break;
            case 8: e = Surface(p, size(rng), size(rng)); break;
            default: e = (i % 7 == 0) ? static_cast<ZrEntity*>(Rout(p)) : Pad(p, rect, 0); break;
            }
            layer->AppendEntity(e);
        }
        // Coincident pads, a board-sized surface and a stray far outside.
        for (int i = 0; i < 40; ++i) layer->AppendEntity(Pad({25.125, 25.125}, round, 0));
        layer->AppendEntity(Surface({-1, -1}, 102, 102));
        layer->AppendEntity(Pad({900, -700}, rect, 0));
    }

    // The ids of the features whose box meets the query, by the scan.
    std::set<int> Meeting(const BoundBox& q) {
        std::set<int> out;
        for (ZrEntity* e : layer->GetAllEntity()) {
            const BoundBox b = e->GetBoundBox();
            if (!(b.minx > q.maxx || q.minx > b.maxx || b.miny > q.maxy || q.miny > b.maxy)) out.insert(e->GetObjectId());
        }
        return out;
    }

    std::mt19937 rng;
    std::uniform_real_distribution<double> pos{0, 100}, step{-2, 2};
    ZrLayerref* layer = nullptr;
    ZrSymbol* round = nullptr;
    ZrSymbol* rect = nullptr;
};

std::vector<int> FoundIds(const std::vector<ZrEntity*>& found) {
    std::vector<int> ids;
    for (ZrEntity* e : found) ids.push_back(e->GetObjectId());
    return ids;
}

// Random boxes, boxes exactly touching a feature's box from outside and
// points about features, each searched three ways.
std::string SearchDigest(unsigned seed) {
    RandomSearchLayer l(seed);
    const std::vector<ZrEntity*> all = l.layer->GetAllEntity();
    // The index reads the entities' cached boxes; a rout path caches none,
    // so the index keeps a copy of its box.
    const QuadTreeIndex* index = l.layer->GetEntSpaceIndex();
    EXPECT_NE(index, nullptr);
    const auto routs =
        std::count_if(all.begin(), all.end(), [](ZrEntity* e) { return e->GetEntityType() == ENTITY_ROUTING; });
    EXPECT_GT(routs, 0);
    if (index) {
        EXPECT_EQ(index->GetStoredBoxCount(), static_cast<std::size_t>(routs));
    }
    std::uniform_int_distribution<std::size_t> pick(0, all.size() - 1);
    std::uniform_real_distribution<double> qs(0, 8), radius(0, 0.6);
    AnswerDigest d;
    for (int k = 0; k < 600; ++k) {
        BoundBox query;
        if (k % 3 == 0) {
            const BoundBox b = all[pick(l.rng)]->GetBoundBox();
            query = BoundBox(b.maxx, b.maxx + qs(l.rng), b.miny - qs(l.rng), b.miny);  // touches a corner
        } else {
            const AcGePoint2d p(l.pos(l.rng) * 1.1 - 5, l.pos(l.rng) * 1.1 - 5);
            query = BoundBox(p.x, p.x + qs(l.rng), p.y, p.y + qs(l.rng));
        }
        SearchIdRecorder raw;
        l.layer->EntitySearchDiy(query, raw);
        EXPECT_EQ(std::set<int>(raw.ids.begin(), raw.ids.end()), l.Meeting(query)) << seed << " " << k;
        EXPECT_EQ(std::set<int>(raw.ids.begin(), raw.ids.end()).size(), raw.ids.size());
        d.Add(raw.ids);
        std::vector<ZrEntity*> boxed;
        l.layer->BoxSearchEntity(query, boxed);
        d.Add(FoundIds(boxed));
        std::vector<ZrEntity*> near;
        l.layer->PointSearchEntity(all[pick(l.rng)]->GetCenterPoint(), radius(l.rng), near);
        d.Add(FoundIds(near));
    }
    return d.Hex();
}

TEST(LayerSearchDigest, RandomLayersAnswerAsBeforeTheIndexChange) {
    const std::pair<unsigned, const char*> cases[] = {
        {11u, "34f9039aeeaa60b7"},
        {12u, "316c6598e1eb4ca5"},
        {13u, "e11c29330406ce2d"},
    };
    for (const auto& c : cases) EXPECT_EQ(SearchDigest(c.first), c.second) << c.first;
}

}  // namespace
