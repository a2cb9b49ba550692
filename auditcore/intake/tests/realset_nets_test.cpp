// The layer nets and board nets of real sets imported through the general
// intake, as fingerprints recorded once (boardkit/model/tests/net_digest.h):
// a change to the net extraction that keeps its results keeps them.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "auditcore/intake/GerberSetIntake.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/tests/net_digest.h"

namespace {

namespace fs = std::filesystem;

struct SetNets {
    const char* set;
    std::uint64_t digest;
};

TEST(RealSetNets, SameNetsAsRecorded) {
    const SetNets sets[] = {
        {"siemens", 0xebea452f741b578bull},
        {"allegro", 0xb4781c504f1ea5e5ull},
        {"pads", 0xe08aca426e44fe7cull},
    };
    for (const SetNets& s : sets) {
        SCOPED_TRACE(s.set);
        const fs::path dir = fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources" / s.set;
        if (!fs::exists(dir)) GTEST_SKIP() << "no test data";
        ZrJob* job = ZrJob::Create();
        std::string warning;
        ASSERT_TRUE(AutoTreatParsePost(job, {dir.wstring()}, warning));
        ZrStep* step = job->GetSteps().back();
        step->ExtractBoardNet(2.54e-4);
        const auto layers = net_digest::DigestStep(step);
        EXPECT_EQ(net_digest::Combined(layers), s.digest) << net_digest::Describe(layers);
        // A second run from dirty layer nets gives the same nets again: no
        // mark or cache of the first run leaks into it.
        for (ZrLayerref* lr : step->GetAllLayerref()) lr->SetNetDirty(true);
        step->SetNetDirty();
        step->ExtractBoardNet(2.54e-4);
        EXPECT_EQ(net_digest::Combined(net_digest::DigestStep(step)), net_digest::Combined(layers));
        job->Release();
    }
}

}  // namespace
