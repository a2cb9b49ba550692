// Netlist comparison on a real board: the Allegro four-layer set with its
// IPC-D-356 netlist, read through the Gerber import and the netlist reader,
// untouched and with the top copper edited as text.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "auditcore/copper/IPCNetsComparisonTool.h"
#include "auditcore/copper/tests/allegro_set_util.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

fs::path AllegroSet() {
    return allegro_set::Folder();
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Counts {
    std::size_t opens = 0;
    std::size_t shorts = 0;
};

// Imports the four copper layers and the drill file with the given top
// copper text and compares the board with the netlist.
Counts Compare(const std::string& topText) {
    const fs::path set = AllegroSet();
    const platform::testing::TestTempDir tmp("pellora-netlist");
    const fs::path top = tmp / "l1_primary.art";
    std::ofstream(top, std::ios::binary) << topText;

    ZrJob* job = ZrJob::Create();
    ZrStep* step = ZrStep::Create();
    job->AppendStep(step);
    allegro_set::Import(
        job, step, {top, set / "l2_gnd.art", set / "l3_vcc.art", set / "l4_secondary.art", set / "ncdrill-1-4.drl"});
    const std::string netlist = (set / "08_057494d-ipc356.ipc").string();
    IPCNetsComparisonTool tool;
    tool.pStep = step;
    EXPECT_EQ(tool.NetIPCComparison(netlist), 0);
    Counts c;
    for (const IPC_NET_INFORMATION& net : tool.vecNetInfo) c.opens += net.setBoardNet.size() > 1;
    for (const auto& entry : tool.mapBoardNet) c.shorts += entry.second.size() > 1;
    job->Release();
    return c;
}

// The text with its one occurrence of `from` replaced.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(IPCNetsComparisonRealSet, UntouchedCutAndBridged) {
    if (!fs::is_directory(AllegroSet())) GTEST_SKIP() << "shared test data absent";
    const std::string top = ReadText(AllegroSet() / "l1_primary.art");
    ASSERT_FALSE(top.empty());

    const struct {
        const char* name;
        std::string text;
        std::size_t opens, shorts;
    } cases[] = {
        {"untouched", top, 0, 0},
        // The middle stroke of a track becomes a move: its net falls apart.
        {"one track cut", Replaced(top, "\nX42000D01*", "\nX42000D02*"), 1, 0},
        // A stroke from the end of one track to the end of its neighbour.
        {"one track added", Replaced(top, "\nM02*", "\nG54D45*\nG01X48260Y11202D02*\nX48154Y18500D01*\nM02*"), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Counts got = Compare(c.text);
        EXPECT_EQ(got.opens, c.opens);
        EXPECT_EQ(got.shorts, c.shorts);
    }
}

}  // namespace
