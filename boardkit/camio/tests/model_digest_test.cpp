// The model a set reads into stays the same while the classes that hold it
// change their layout: the byte image of every layer (model_bytes.h) of a
// set read on one thread is digested and compared with the digest the
// reader gave before the change. A digest that moves means some coordinate,
// box, mark, symbol or attribute changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/synthetic_set_util.h"
#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/camio/tests/set_reads.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

// The digest of every layer in step order, with the number of features.
struct SetDigest {
    std::uint64_t digest = camio_test::kDigestStart;
    long long features = 0;
};

SetDigest DigestOf(const camio_test::ImportText& read) {
    SetDigest out;
    for (const std::string& bytes : read.layerBytes) out.digest = camio_test::Digest(out.digest, bytes);
    out.features = read.features;
    return out;
}

struct Case {
    const char* set;  // under the shared test data
    long long features;
    const char* digest;
};

TEST(ModelDigestData, RealSetsReadAsBeforeTheLayoutChange) {
    const std::string root = camio_test::TestDataDir();
    if (root.empty()) GTEST_SKIP() << "shared test data absent";
    const Case cases[] = {
        {"gerbonara/tests/resources/siemens", 334783, "f962acdb1afffaf5"},
        {"gerbonara/tests/resources/allegro", 60857, "0e6bff639636552e"},
        {"gerbonara/tests/resources/orcad", 27500, "6a1ac426a692c01a"},
        {"gerbonara/tests/resources/pads", 43896, "4a31f051b46dbe4b"},
        {"gerbonara/tests/resources/kicad-older", 15990, "72afa085e5a2e050"},
        {"gerbv/example/ekf2", 124628, "72aaedf905bfca24"},
    };
    int read = 0;
    for (const Case& c : cases) {
        const fs::path folder = fs::path(root) / c.set;
        if (!fs::is_directory(folder)) continue;
        // The same read on one thread as the parallel import test's.
        const camio_test::ImportText& serial = camio_test::SerialRead(folder.string());
        EXPECT_TRUE(serial.imported) << folder;
        const SetDigest d = DigestOf(serial);
        EXPECT_EQ(d.features, c.features) << c.set;
        EXPECT_EQ(camio_test::Hex(d.digest), c.digest) << c.set;
        ++read;
    }
    if (read == 0) GTEST_SKIP() << "none of the sets is present";
}

// The generated 14-layer set of the import benchmark: regions with arcs on
// every copper layer, frames far outside, composite drills.
TEST(ModelDigest, GeneratedLargeSetReadsAsBeforeTheLayoutChange) {
    const platform::testing::TestTempDir dir("camio_model_digest");
    const fs::path set = synthetic_set::MakeSet(dir / "set");
    const camio_test::ImportText read = camio_test::ImportWithThreads({ZrStringToWString(set.string())}, 1);
    EXPECT_TRUE(read.imported);
    const SetDigest d = DigestOf(read);
    EXPECT_EQ(d.features, 351582);
    EXPECT_EQ(camio_test::Hex(d.digest), "fb89232f890e5c9e");
}

}  // namespace
