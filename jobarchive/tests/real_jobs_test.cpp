#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "job_test_util.h"
#include "jobarchive/MatrixParser.h"
#include "jobarchive/ODBPacker.h"
#include "jobarchive/OdbCompressed.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(PELLORA_TESTDATA_DIR) / "odbpp-kicad";

// Counts L, P, A, S and T records of every layer's features file, without
// the reader.
std::map<std::string, std::vector<int>> CountRecords(const fs::path& jobFolder) {
    MatrixLists lists;
    MatrixParser(ZrStringToWString(jobFolder.string())).Parse(lists);
    std::map<std::string, std::vector<int>> counts;
    for (const auto& step : lists.steps) {
        for (const auto& layer : lists.layers) {
            std::vector<int> c(5, 0);
            std::string text;
            std::string folder = layer.at("NAME");
            for (char& ch : folder) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            std::string stepFolder = step.at("NAME");
            for (char& ch : stepFolder) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            const fs::path f = jobFolder / "steps" / stepFolder / "layers" / folder / "features";
            if (ReadOdbFeaturesText(f.string(), text, true)) {
                std::istringstream in(text);
                std::string line;
                while (std::getline(in, line)) {
                    if (line.empty()) continue;
                    const std::string kinds = "LAPST";
                    const std::size_t k = kinds.find(line[0]);
                    if (k != std::string::npos && (line.size() == 1 || line[1] == ' ')) ++c[k];
                }
            }
            std::string lower = layer.at("NAME");
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            counts[step.at("NAME") + "/" + lower] = c;
        }
    }
    return counts;
}

TEST(RealJobs, ReadFolderArchiveAndPackedCopy) {
    if (!fs::exists(kData)) GTEST_SKIP() << "no test data";
    struct Case {
        const char* input;
        const char* folder;  // the same job unpacked, when there is one
    };
    const Case cases[] = {
        {"_packed/odb-kitchen-sink.tgz", "samples/odb-kitchen-sink"},
        {"_packed/odb-output.tgz", "samples/odb-output"},
        {"samples/test-odb.tgz", nullptr},
    };
    for (const Case& c : cases) {
        TestJobDir dir;
        bool ok = false;
        std::string reason;
        JobArchive probe(ZrStringToWString((kData / c.input).string()), ZrStringToWString(dir.Path("work")));
        ASSERT_TRUE(probe.IsUsable()) << c.input << ": " << probe.GetReason();
        const fs::path jobFolder = ZrWStringToString(probe.GetPath());
        std::map<std::string, std::map<char, std::size_t>> drops;
        JobPtr job = ReadJob((kData / c.input).string(), dir.Path("work"), &ok, &reason, &drops);
        ASSERT_TRUE(ok) << c.input << ": " << reason;
        const JobSummary s = Summarise(job.get());
        MatrixLists lists;
        MatrixParser(probe.GetPath()).Parse(lists);
        ASSERT_EQ(s.steps.size(), lists.steps.size());
        ASSERT_EQ(s.layers.size(), lists.layers.size());
        for (std::size_t i = 0; i < lists.steps.size(); ++i) EXPECT_EQ(s.steps[i], lists.steps[i].at("NAME"));
        // Every record is read or counted as left out by the features reader.
        const auto records = CountRecords(jobFolder);
        for (const auto& [key, counts] : s.counts) {
            ASSERT_TRUE(records.count(key)) << key;
            std::vector<int> withDrops = counts;
            if (drops.count(key)) {
                const std::string kinds = "LAPST";
                for (std::size_t k = 0; k < kinds.size(); ++k)
                    if (drops.at(key).count(kinds[k])) withDrops[k] += int(drops.at(key).at(kinds[k]));
            }
            EXPECT_EQ(withDrops, records.at(key)) << c.input << " " << key;
        }
        if (c.folder) {
            JobPtr folderJob = ReadJob((kData / c.folder).string(), dir.Path("work2"), &ok, &reason);
            ASSERT_TRUE(ok) << reason;
            ExpectSameSummary(s, Summarise(folderJob.get()), 1e-9);
        }
        // A CR LF copy of the unpacked job.
        for (const auto& e : fs::recursive_directory_iterator(jobFolder)) {
            if (!e.is_regular_file() || e.path().extension() == ".Z") continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string crlf;
            for (char ch : text) {
                if (ch == '\n') crlf += '\r';
                crlf += ch;
            }
            dir.Write("crlf/" + fs::relative(e.path(), jobFolder).string(), crlf);
        }
        JobPtr crlfJob = ReadJob(dir.Path("crlf"), dir.Path("work3"), &ok, &reason);
        ASSERT_TRUE(ok) << reason;
        ExpectSameSummary(s, Summarise(crlfJob.get()), 1e-9);

        // Packed and read back.
        ODBPacker packer(ZrStringToWString(dir.Path("out")));
        ASSERT_EQ(packer.PackageAllInfo(job.get()), PACK_OK) << packer.GetReason();
        JobPtr back = ReadJob(ZrWStringToString(packer.GetArchivePath()), dir.Path("work4"), &ok, &reason);
        ASSERT_TRUE(ok) << reason;
        JobSummary sb = Summarise(back.get());
        // Step names come back lower-cased.
        JobSummary sl = s;
        for (std::string& n : sl.steps)
            for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(sl.layers, sb.layers) << c.input;
        EXPECT_EQ(sl.steps, sb.steps) << c.input;
        std::map<std::string, std::vector<int>> lowered;
        for (const auto& [k, v] : s.counts) {
            std::string key = k;
            for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            lowered[key] = v;
        }
        EXPECT_EQ(lowered, sb.counts) << c.input;
    }
}

// The same job shipped as ".tgz" and as ".zip" reads to the same layers,
// steps and features.
TEST(RealJobs, ZipAndTgzOfOneJobReadTheSame) {
    if (!fs::exists(kData / "samples/test-odb.zip")) GTEST_SKIP() << "no test data";
    TestJobDir dir;
    JobSummary summaries[2];
    const char* inputs[2] = {"samples/test-odb.tgz", "samples/test-odb.zip"};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        std::string reason;
        JobPtr job = ReadJob((kData / inputs[i]).string(), dir.Path("work" + std::to_string(i)), &ok, &reason);
        ASSERT_TRUE(ok) << inputs[i] << ": " << reason;
        summaries[i] = Summarise(job.get());
    }
    EXPECT_FALSE(summaries[0].layers.empty());
    ExpectSameSummary(summaries[0], summaries[1], 1e-9);
}

// KiCad draws its board edge with rectangle donut pads: the edge layer is
// read whole, none of its pads left out.
TEST(RealJobs, KiCadEdgeLayerKeepsItsDonuts) {
    const fs::path job = kData / "samples/odb-output";
    if (!fs::exists(job)) GTEST_SKIP() << "no test data";
    TestJobDir dir;
    bool ok = false;
    std::string reason;
    std::map<std::string, std::map<char, std::size_t>> drops;
    JobPtr read = ReadJob(job.string(), dir.Path("work"), &ok, &reason, &drops);
    ASSERT_TRUE(ok) << reason;
    const JobSummary s = Summarise(read.get());
    std::string edge;
    for (const auto& entry : s.counts)
        if (entry.first.find("edge.cuts") != std::string::npos) edge = entry.first;
    ASSERT_FALSE(edge.empty());
    EXPECT_GT(s.counts.at(edge)[2], 0) << "pads of " << edge;
    EXPECT_EQ(drops.count(edge) ? drops.at(edge).count('P') : 0u, 0u);
}

}  // namespace
