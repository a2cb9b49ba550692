// The layer-data and size actions on a real Gerber set, copied to a scratch
// folder first: the layer-data action writes packed copies beside the files.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "auditcore/framework/ReportActions.h"
#include "auditcore/intake/GerberSetIntake.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "auditcore/framework/tests/packed_copy_util.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

const char* const kFiles[] = {"board_outline.GKO", "top_copper.GTL", "bottom_copper.GBL", "top_mask.GTS",
                              "bottom_mask.GBS",   "top_silk.GTO",   "bottom_silk.GBO"};

// Reads in binary so that the bytes compare exactly; a file that can't be opened gives an empty
// string.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Md5sum(const fs::path& p) {
    std::string out;
    // The quotes keep a path with spaces in one shell word. If the pipe can't be opened, out stays
    // empty and the cut below still works, since position 0 is valid in an empty string.
    if (FILE* pipe = ::popen(("md5sum '" + p.string() + "'").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    return out.substr(0, 32);
}

TEST(ReportRealData, LayerDataPacksEveryImportedFileAndSizeFollowsTheOutline) {
    const fs::path source = fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources";
    for (const char* f : kFiles)
        if (!fs::exists(source / f)) GTEST_SKIP() << "no board set at " << source;
    const platform::testing::TestTempDir dir("report_realdata");
    std::vector<std::wstring> paths;
    for (const char* f : kFiles) {
        fs::copy_file(source / f, dir / f);
        paths.push_back((dir / f).wstring());
    }

    ZrJob* job = ZrJob::Create();
    job->SetJobName(L"board_outline");
    std::string warning;
    ASSERT_TRUE(AutoTreatParsePost(job, paths, warning));
    // The size check at the end reads the outline box through this pointer, so a job without a
    // work step stops here.
    ASSERT_NE(job->GetWorkStep(), nullptr);

    ActionBase* layers = ActionLayerData::Create();
    layers->job = job;
    ASSERT_TRUE(layers->StartAction());
    // This refers into the action's own result, so the action is released only after the loop.
    const Json::Value& info = layers->result["LayerInfo"];
    ASSERT_EQ(info.size(), std::size(kFiles));
    EXPECT_EQ(layers->result["LayerCount"].asInt(), 2);
    for (const Json::Value& item : info) {
        const std::string oldName = item["oldName"].asString();
        SCOPED_TRACE(oldName);
        const fs::path file = dir / oldName;
        ASSERT_TRUE(fs::exists(file));
        ASSERT_TRUE(item.isMember("fileFormat"));
        const fs::path packed = file.string() + ".zip";
        // The digest is taken from the packed copy, not from the source; the next check unpacks
        // that copy to tie it to the source bytes.
        EXPECT_EQ(item["fileMD5"].asString(), Md5sum(packed));
        EXPECT_EQ(UnpackedBytes(packed.string()), Bytes(file));
    }
    layers->Release();

    ActionBase* size = ActionPCBSize::Create();
    size->job = job;
    ASSERT_TRUE(size->StartAction());
    const BoundBox prof = job->GetWorkStep()->GetProfBox();
    // The sizes are stored as text, and the tolerance of 0.001 leaves room for rounding there.
    EXPECT_NEAR(std::stod(size->result["XSize"].asString()), prof.maxx - prof.minx, 0.001);
    EXPECT_NEAR(std::stod(size->result["YSize"].asString()), prof.maxy - prof.miny, 0.001);
    // The two checks above would also agree on a wrongly tiny outline, so the width must exceed 10
    // as well.
    EXPECT_GT(prof.maxx - prof.minx, 10.0);
    EXPECT_EQ(size->result["Profile"].size(), 4u);
    size->Release();

    // Both actions were given this pointer, so the job is released last.
    job->Release();
}

}  // namespace
