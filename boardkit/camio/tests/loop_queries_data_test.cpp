// The regions of real fabrication sets answer point tests the same way
// prepared for many queries (as a net extraction prepares them) as they do
// edge by edge: at their vertices, the middles of their edges, points just
// beside both, and a grid over each region.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/camio/tests/import_new_job.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/shapes/ZrGeoLoop.h"

namespace fs = std::filesystem;

namespace {

// Probes at up to about 60 vertices spread over the loop: an edge-by-edge
// answer costs the whole loop, and the regions run to thousands of vertices.
std::vector<AcGePoint2d> Probes(ZrGeoLoop* loop) {
    std::vector<AcGePoint2d> out;
    const int every = loop->GetVertexCount() / 60 + 1;
    int index = 0;
    for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v)) {
        if (index++ % every != 0) continue;
        const AcGePoint2d a = v->GetPrevVertex()->GetPosition(), b = v->GetPosition();
        for (double d : {0.0, 5e-9, -5e-9, 1e-8, -1e-8, 1e-4, -1e-4}) {
            out.emplace_back(b.x + d, b.y + d);
            out.emplace_back(b.x, b.y + d);
            out.emplace_back((a.x + b.x) / 2 + d, (a.y + b.y) / 2);
            out.emplace_back((a.x + b.x) / 2, (a.y + b.y) / 2 + d);
        }
    }
    const BoundBox box = loop->GetBoundBox();
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) out.emplace_back(box.minx + box.Width() * i / 20, box.miny + box.Height() * j / 20);
    return out;
}

TEST(LoopQueriesData, PreparedRegionsOfRealSetsAnswerAsEdgeByEdge) {
    const std::string root = camio_test::TestDataDir();
    if (root.empty()) GTEST_SKIP() << "shared test data absent";
    int prepared = 0;
    for (const char* set : {"gerbonara/tests/resources/kicad-older", "gerbonara/tests/resources/orcad",
                            "gerbonara/tests/resources/siemens"}) {
        const fs::path folder = fs::path(root) / set;
        if (!fs::is_directory(folder)) continue;
        const camio_test::NewJobImport in = camio_test::ImportIntoNewJob({ZrStringToWString(folder.string())}, 0);
        ZrJob* job = in.job;
        if (!in.imported) job->Release();
        ASSERT_TRUE(in.imported) << set;
        for (ZrLayerref* layer : in.step->GetAllLayerref())
            for (ZrEntity* e : layer->GetAllEntity()) {
                if (e->GetEntityType() != ENTITY_SURFACE) continue;
                auto* s = static_cast<ZrSurface*>(e);
                for (list_head* l = s->GetLoopHead()->next; l != s->GetLoopHead(); l = l->next) {
                    ZrGeoLoop* loop = ZrGeoLoop::FromLink(l);
                    const std::vector<AcGePoint2d> probes = Probes(loop);
                    std::vector<char> plain;
                    for (const AcGePoint2d& p : probes) plain.push_back(loop->IsPointIn(p));
                    loop->PrepareQueries();
                    if (!loop->IsPrepared()) continue;
                    ++prepared;
                    int differences = 0;
                    for (std::size_t i = 0; i < probes.size(); ++i)
                        if (loop->IsPointIn(probes[i]) != static_cast<bool>(plain[i])) ++differences;
                    loop->EndQueries();
                    EXPECT_EQ(differences, 0) << set << ": a region of " << ZrWStringToString(layer->GetLayer()->GetName());
                }
            }
        job->Release();
    }
    if (prepared == 0) GTEST_SKIP() << "no set with large regions is present";
}

}  // namespace
