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

std::string Lower(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// The summary with step names, and the step part of every key, lower-cased.
template <typename Map>
Map LowerKeys(const Map& in) {
    Map out;
    for (const auto& [k, v] : in) out[Lower(k)] = v;
    return out;
}

JobSummary LowerCased(const JobSummary& s) {
    JobSummary out = s;
    for (std::string& n : out.steps) n = Lower(n);
    out.counts = LowerKeys(s.counts);
    out.points = LowerKeys(s.points);
    out.profiles = LowerKeys(s.profiles);
    out.repeats = LowerKeys(s.repeats);
    return out;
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
        // Step names come back lower-cased; otherwise the job comes back
        // feature for feature: the same kinds in the same order at the same
        // key points, within the writer's six decimals of an inch.
        SCOPED_TRACE(c.input);
        ExpectSameSummary(LowerCased(s), sb, 1e-4);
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

// The entity count of every layer of the first step, by lower-cased name.
std::map<std::string, std::size_t> EntityCounts(ZrJob* job) {
    std::map<std::string, std::size_t> counts;
    if (job->GetSteps().empty()) return counts;
    for (ZrLayerref* ref : job->GetSteps().front()->GetAllLayerref())
        counts[ZrWStringToString(ref->GetLayer()->GetName())] = ref->GetAllEntity().size();
    return counts;
}

// A damaged or cut archive is read as far as it is sound: what came out
// whole is read whole, the file it was cut in is left out (never half read)
// and named with every other part the job lacks; an archive cut before its
// matrix is refused.
TEST(RealJobs, ACutArchiveIsReadAsFarAsItIsSound) {
    const fs::path whole = kData / "_packed/odb-kitchen-sink.tgz";
    if (!fs::exists(whole)) GTEST_SKIP() << "no test data";
    TestJobDir dir;
    bool ok = false;
    std::string reason;
    JobPtr full = ReadJob(whole.string(), dir.Path("whole"), &ok, &reason);
    ASSERT_TRUE(ok) << reason;
    const std::map<std::string, std::size_t> all = EntityCounts(full.get());
    const auto size = static_cast<std::uintmax_t>(fs::file_size(whole));
    for (const std::uintmax_t keep : {size * 3 / 10, size / 2, size * 9 / 10, size - 16}) {
        SCOPED_TRACE(keep);
        const std::string cut = dir.Path("cut" + std::to_string(keep) + ".tgz");
        fs::copy_file(whole, cut);
        fs::resize_file(cut, keep);
        JobPtr job = NewJob();
        JobArchive reader(ZrStringToWString(cut), ZrStringToWString(dir.Path("w" + std::to_string(keep))));
        reader.SetThisJob(job.get());
        std::atomic<int> done{0}, total{0};
        ASSERT_TRUE(reader.Parse(done, total)) << reader.GetReason();
        EXPECT_FALSE(reader.GetDamage().empty());
        const std::vector<std::string>& missing = reader.GetMissing();
        EXPECT_FALSE(missing.empty());
        const std::map<std::string, std::size_t> read = EntityCounts(job.get());
        EXPECT_EQ(read.size(), all.size());
        std::size_t lacking = 0;
        for (const auto& [layer, count] : all) {
            const bool named = std::find(missing.begin(), missing.end(), "pcb/" + layer) != missing.end() ||
                               std::find(missing.begin(), missing.end(), "PCB/" + layer) != missing.end();
            lacking += named ? 1 : 0;
            EXPECT_EQ(read.at(layer), named ? 0u : count) << layer;
        }
        EXPECT_GT(lacking, 0u);
    }
    // Cut before the matrix: nothing to read.
    const std::string stub = dir.Path("stub.tgz");
    fs::copy_file(whole, stub);
    fs::resize_file(stub, 64);
    JobPtr none = ReadJob(stub, dir.Path("stubwork"), &ok, &reason);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(reason.empty());
}

}  // namespace
