/*
 * Checks that packed data expands in memory and that a features file is found in plain or packed
 * form without the folder being changed.
 */
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <string>

#include "jobarchive/OdbCompressed.h"
#include "test_job_dir.h"
#include "test_packing.h"

namespace {

TEST(OdbCompressed, ExpandsCompressAndGzipInMemory) {
    const std::string text = "$0 r10\nP 1 2 0 P 0 0\n";
    for (PackKind kind : {PackKind::kCompress, PackKind::kGzip}) {
        std::string out;
        EXPECT_TRUE(ExpandCompressedData(PackText(text, kind), out));
        EXPECT_EQ(out, text);
    }
    // The old content shows that a failed call empties the output instead of leaving it.
    std::string out = "x";
    EXPECT_FALSE(ExpandCompressedData(text, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(ExpandCompressedData(std::string("\x1f\x9d\x90garbage", 10), out));
    EXPECT_FALSE(ExpandCompressedData("", out));
}

TEST(OdbCompressed, ReadsThePlainFileFirstAndNeverWritesTheFolder) {
    TestJobDir job;
    const std::string path = job.Path("features");
    job.Write("features.Z", PackText("packed\n", PackKind::kCompress));
    std::string text;
    ASSERT_TRUE(ReadOdbFeaturesText(path, text));
    EXPECT_EQ(text, "packed\n");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(path + ".Z"));

    // With both files present the text must now come from the plain one, although the packed one
    // was read a moment ago.
    job.Write("features", "plain\n");
    ASSERT_TRUE(ReadOdbFeaturesText(path, text));
    EXPECT_EQ(text, "plain\n");
    EXPECT_FALSE(ReadOdbFeaturesText(job.Path("none"), text));
}

}  // namespace
