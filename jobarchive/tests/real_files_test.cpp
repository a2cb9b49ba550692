/*
 * Loads the features files of sample jobs and compares the entities created with an independent
 * count of the records in the text. CheckJob reads the job's units, parses each file found under
 * steps into a fresh fixture, and subtracts the parser's own drop counts from the expected totals.
 * A record that vanishes without being counted as dropped therefore fails the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "boardkit/model/ZrLineReader.h"
#include "feature_fixture.h"
#include "jobarchive/MatrixParser.h"

namespace {

namespace fs = std::filesystem;

struct RecordCount {
    std::size_t features = 0;  // L, P, A and T records
    std::size_t islands = 0;   // OB ... I lines
};

// Counts the records of a features file without the reader.
RecordCount CountRecords(const std::string& path) {
    RecordCount n;
    ZrLineReader reader;
    // EXPECT is used because ASSERT returns without a value, which a function returning
    // RecordCount cannot do.
    EXPECT_TRUE(reader.OpenFile(path));
    std::string line;
    bool surface = false;
    while (reader.NextLine(line)) {
        if (line.empty()) continue;
        // Lines between S and SE describe outlines, so they must not reach the feature count
        // below.
        if (surface) {
            if (line.rfind("SE", 0) == 0) surface = false;
            else if (line.rfind("OB", 0) == 0 && line.find(" I") != std::string::npos) ++n.islands;
            continue;
        }
        const char c = line[0];
        if (c == 'S') surface = true;
        if (c == 'L' || c == 'P' || c == 'A' || c == 'T') ++n.features;
    }
    return n;
}

void CheckJob(const fs::path& job) {
    if (!fs::exists(job)) GTEST_SKIP() << "no test data at " << job;
    OdbKeyMap info;
    MiscInfoParser(ZrStringToWString(job.string())).Parse(info);
    const int units = JobUnitCode(info);
    EXPECT_EQ(units, ODB_UNIT_MM);
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(job / "steps")) {
        if (entry.path().filename() != "features") continue;
        ++files;
        // A new fixture per file keeps entities of earlier files out of the counts.
        FeatureFixture f;
        f.job->GetFontParse()->SetFontDir((job / "fonts").string() + "/");
        FeatureContext context;
        context.layerref = f.layerref;
        context.job = f.job;
        context.unitCode = units;
        context.jobFolder = ZrStringToWString(job.string());
        FeatrueParser parser(ZrStringToWString(entry.path().string()));
        parser.SetJob(f.job);
        parser.SetUnits(units);
        ASSERT_TRUE(parser.Parse(context)) << entry.path();
        const RecordCount expected = CountRecords(entry.path().string());
        const auto& drops = parser.GetDropCounts();
        // The lookup comes first because at() throws for a kind with no drops.
        auto dropped = [&](char c) { return drops.count(c) ? drops.at(c) : 0u; };
        const std::size_t featureDrops = dropped('L') + dropped('P') + dropped('A') + dropped('T');
        EXPECT_EQ(f.Of(ENTITY_SEG).size() + f.Of(ENTITY_FLASH).size() + f.Of(ENTITY_ARC).size() +
                      f.Of(ENTITY_TEXT).size(),
                  expected.features - featureDrops)
            << entry.path();
        // Surfaces are matched to islands, not to S records: one S record with two islands should
        // give two surfaces.
        EXPECT_EQ(f.Of(ENTITY_SURFACE).size(), expected.islands - dropped('S')) << entry.path();
        for (const FeatureWarning& w : parser.GetWarnings())
            std::cout << "[drop] " << fs::relative(entry.path(), job).string() << ":" << w.line << " " << w.reason
                      << "\n";
        f.layerref->Update();
    }
    // Without this, a job with no features files would pass unchecked.
    EXPECT_GT(files, 0u);
}

TEST(KiCadSamples, KitchenSinkFeaturesLoad) {
    CheckJob(fs::path(PELLORA_TESTDATA_DIR) / "odbpp-kicad/samples/odb-kitchen-sink");
}

TEST(KiCadSamples, OutputFeaturesLoad) { CheckJob(fs::path(PELLORA_TESTDATA_DIR) / "odbpp-kicad/samples/odb-output"); }

}  // namespace
