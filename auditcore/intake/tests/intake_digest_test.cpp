// The model the general intake leaves behind stays the same while its steps
// get faster: every layer of a real set taken in through AutoTreatParsePost
// (import, renaming, sorting, line-to-pad on the masks, drill formats,
// colours) is written out as bytes (model_bytes.h) and digested, and the
// digest is compared with the one the intake gave before. A digest that
// moves means some layer, entity, coordinate, symbol, mark or attribute
// changed.
//
// The nets of a layer are a cache that every check fills itself
// (ZrLayerref::NetExtract with the checks' gap): whether the intake leaves
// them extracted or not is not part of the model. What the checks see is:
// so the solder masks, the layers the intake converts, have their nets
// extracted at the checks' gap before they are digested, and every mask
// shape's net, kind, box and source entity goes into the digest too
// (camio_test::ShapeBytes).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "auditcore/intake/GerberSetIntake.h"
#include "boardkit/camio/tests/model_bytes.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

namespace fs = std::filesystem;

// The gap every check extracts nets with.
constexpr double kChecksNetGap = 2.54e-4;

struct SetDigest {
    std::uint64_t digest = camio_test::kDigestStart;
    long long features = 0;
    std::string warning;
};

SetDigest IntakeAndDigest(const fs::path& folder) {
    SetDigest out;
    ZrJob* job = ZrJob::Create();
    EXPECT_TRUE(AutoTreatParsePost(job, {folder.wstring()}, out.warning)) << folder;
    for (ZrStep* step : job->GetSteps()) {
        for (ZrLayerref* ref : step->GetAllLayerref()) {
            if (ref->GetLayer() && ref->GetLayer()->GetLayerType() == LAYER_SOLDER_MASK) {
                ref->NetExtract(kChecksNetGap);
                out.digest = camio_test::Digest(out.digest, camio_test::ShapeBytes(ref));
            }
            out.digest = camio_test::Digest(out.digest, camio_test::LayerBytes(ref));
            out.features += static_cast<long long>(ref->GetAllEntity().size());
        }
    }
    job->Release();
    return out;
}

TEST(IntakeDigestData, RealSetsTakenInAsBefore) {
    struct Case {
        const char* set;  // under the shared test data's gerbonara resources
        long long features;
        const char* digest;
    };
    const Case cases[] = {
        {"siemens", 334783, "ae3455aad13333b7"},
        {"allegro", 60670, "aab24891336b5d6d"},
        {"orcad", 27500, "80fb34621e5b4f9e"},
        {"pads", 32689, "5bedd67f6df6a6b6"},
        {"kicad-older", 15990, "26546380a75a747e"},
    };
    const fs::path root = fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources";
    int read = 0;
    for (const Case& c : cases) {
        const fs::path folder = root / c.set;
        if (!fs::is_directory(folder)) continue;
        const SetDigest d = IntakeAndDigest(folder);
        EXPECT_EQ(d.features, c.features) << c.set;
        EXPECT_EQ(camio_test::Hex(d.digest), c.digest) << c.set;
        EXPECT_EQ(d.warning, "") << c.set;
        ++read;
    }
    if (read == 0) GTEST_SKIP() << "shared test data absent";
}

}  // namespace
