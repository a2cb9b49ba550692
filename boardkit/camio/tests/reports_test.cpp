// Drill reports and layer-extension reports, with their per-day logs.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "boardkit/camio/CamReportLog.h"
#include "boardkit/camio/DrrFileParse.h"
#include "boardkit/camio/ExtrepParse.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrJob.h"
#include "platform/testsupport/TestTempDir.h"

namespace {

// A temporary file holding the text, rewound.
struct TextFile {
    std::FILE* file = std::tmpfile();
    explicit TextFile(const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), file);
        // Writing leaves the position at the end of the file, so without this the parser would
        // start there and find no text.
        std::rewind(file);
    }
    ~TextFile() { std::fclose(file); }
};

// The caller releases the result. The temporary file is closed on return, so the tests work from
// what the parse stored.
DrrFileParse* ReadDrr(const std::string& text) {
    TextFile f(text);
    DrrFileParse* d = DrrFileParse::Create();
    d->ParseDrr(f.file);
    return d;
}

const char* kOneBlock =
    "Layer Pair : Top Layer to Bottom Layer\n"
    "ASCII RoundHoles File : x-RoundHoles.TXT\n"
    "T1 0.30mm (11.8mil) 120\n"
    "T2 3.20mm (126.0mil) 4 NPTH\n"
    "Totals 124\n";

// Writes each tool as number/nonPlated and a space: kOneBlock gives "T1/0 T2/1 ", the 1 coming
// from the NPTH at the end of its T2 line.
std::string ToolsOf(const HoleLayerInfo& r) {
    std::string out;
    for (const HoleInfo& t : r.tools) out += "T" + std::to_string(t.toolNumber) + "/" + std::to_string(t.nonPlated) + " ";
    return out;
}

TEST(DrillReport, Blocks) {
    const struct {
        const char* name;
        std::string text;
        const char* expected;  // start|end|files|tools per record
    } cases[] = {
        {"one block", kOneBlock, "Top Layer|Bottom Layer|x-RoundHoles.TXT|T1/0 T2/1 ;"},
        {"names split at the word to", "Layer Pair : Bottom Layer to Top Layer\nT3 x\nTotals\n",
         "Bottom Layer|Top Layer||T3/0 ;"},
        {"pair line without to", "Layer Pair : Everything\nT1 x\nTotals\n", "|||T1/0 ;"},
        {"tool lines before the first pair are ignored", std::string("T9 x\n") + kOneBlock,
         "Top Layer|Bottom Layer|x-RoundHoles.TXT|T1/0 T2/1 ;"},
        // A block without tools is dropped; its files do not reach the next
        // pair.
        {"each pair starts afresh",
         "Layer Pair : A to B\nASCII File : ab.drl\nTotals\nLayer Pair : C to D\nASCII SlotHoles File : cd.drl\n"
         "T4 NPTH\nTotals\n",
         "C|D|cd.drl|T4/1 ;"},
        {"a pair line closes the block before it without a Totals line",
         "Layer Pair : A to B\nASCII File : ab.drl\nT1 x\nLayer Pair : C to D\nT2 x\nTotals\n", "C|D||T2/0 ;"},
    };
    for (const auto& c : cases) {
        DrrFileParse* d = ReadDrr(c.text);
        std::string got;
        for (const HoleLayerInfo& r : d->GetHoleLayers()) {
            std::string files;
            // File names are joined without a separator, which stays readable as no case expects
            // more than one per record.
            for (const std::string& f : r.files) files += f;
            // Empty fields keep their bars: the pair line without "to" has no start, end or file
            // and gives "|||T1/0 ;".
            got += r.startLayer + "|" + r.endLayer + "|" + files + "|" + ToolsOf(r) + ";";
        }
        EXPECT_EQ(got, c.expected) << c.name;
        d->Release();
    }
}

// The name of the day's log folder, in local time with zero-padded month and day; tm_year counts
// from 1900 and tm_mon from 0.
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[32];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return day;
}

// A file that can't be opened gives an empty string, so a log that was not written shows up as a
// failed comparison.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ReportLogs : public ::testing::Test {
protected:
    void SetUp() override { CamReportLog::SetRoot(root.string()); }
    // The root is static and outlives the fixture, so it is moved off the temporary folder before
    // the next test.
    void TearDown() override { CamReportLog::SetRoot(""); }
    platform::testing::TestTempDir folder{"camio_logs"};
    // Initialised from folder, which must therefore be declared first. Only the path is formed
    // here.
    std::filesystem::path root = folder / "logs";
};

// Both reports go to one file. A report's line has its path, then start, end, files and tool count
// for each pair; L2 to L3 names no file, hence the two commas before its 1. A report without pairs
// gets an error word instead.
TEST_F(ReportLogs, HoleLogLayout) {
    DrrFileParse* d = ReadDrr(std::string(kOneBlock) + "Layer Pair : L2 to L3\nT5 x\nTotals\n");
    d->WriteLog(L"/p/a.DRR");
    DrrFileParse* empty = ReadDrr("nothing here\n");
    empty->WriteLog(L"/p/b.DRR");
    EXPECT_EQ(ReadAll(root / Today() / "holeInfo.csv"),
              "/p/a.DRR,Top Layer,Bottom Layer,x-RoundHoles.TXT,2,L2,L3,,1\n/p/b.DRR,错误\n\n");
    d->Release();
    empty->Release();
}

// The first line comes before the header and the last has no layer name; neither may appear in the
// results.
const char* kExtrep =
    ".GTO Before the header\n"
    "Layer Extension Report\n"
    ".GTO Top Overlay\n"
    ".GTL Top Layer\n"
    ".G1 Inner 1\n"
    ".GP2 Plane 2\n"
    ".G3 Inner 3\n"
    ".GBL Bottom Layer\n"
    ".GBO Bottom Overlay\n"
    ".G4\n";

TEST_F(ReportLogs, ExtensionReport) {
    ZrJob* job = ZrJob::Create();
    ExtrepParse* e = ExtrepParse::Create();
    e->SetJob(job);
    {
        TextFile f(kExtrep);
        e->ParseEXTREP(f.file);
    }
    EXPECT_EQ(e->GetExtensions(),
              (std::vector<std::string>{".GTO", ".GTL", ".G1", ".GP2", ".G3", ".GBL", ".GBO"}));
    EXPECT_EQ(e->GetLayerNames().at(1), "Top Layer");
    // Filled beforehand to show that the call replaces the contents instead of appending to them.
    std::vector<std::string> sign = {"stale"};
    e->GetSignLayer(sign);
    // The two overlays are left out, while the plane stays in, in report order.
    EXPECT_EQ(sign, (std::vector<std::string>{"Top Layer", "Inner 1", "Plane 2", "Inner 3", "Bottom Layer"}));
    _variant_t v;
    // The attribute object can be null on a job, so it is tested before the value is read.
    ASSERT_TRUE(job->GetObjectAttribute() &&
                job->GetObjectAttribute()->GetValue(ExtrepParse::kInnerSignalSortKey, v));
    // Only the inner layers enter the key, joined in report order, without top, bottom or
    // overlays.
    EXPECT_EQ(v.GetString(), L".G1.GP2.G3");

    // A second report replaces the order.
    ExtrepParse* second = ExtrepParse::Create();
    // It shares the first parser's job, so its order overwrites the stored one. Listing .G5 before
    // .G2 shows that the order is the report's, not numeric.
    second->SetJob(job);
    {
        TextFile f("Layer Extension\n.G5 Inner 5\n.G2 Inner 2\n");
        second->ParseEXTREP(f.file);
    }
    job->GetObjectAttribute()->GetValue(ExtrepParse::kInnerSignalSortKey, v);
    EXPECT_EQ(v.GetString(), L".G5.G2");

    second->WriteLog(L"/p/x.EXTREP");
    EXPECT_EQ(ReadAll(root / Today() / "layerInfo.csv"), "/p/x.EXTREP\n.G5,Inner 5\n.G2,Inner 2\n\n");
    e->Release();
    second->Release();
    job->Release();
}

// Without the header line no extension is taken, and the job isn't even given an attribute object.
TEST(ExtensionReport, WithoutHeaderNothingIsRead) {
    ZrJob* job = ZrJob::Create();
    ExtrepParse* e = ExtrepParse::Create();
    e->SetJob(job);
    TextFile f(".G1 Inner 1\n.GTL Top\n");
    e->ParseEXTREP(f.file);
    EXPECT_TRUE(e->GetExtensions().empty());
    EXPECT_EQ(job->GetObjectAttribute(), nullptr);
    e->Release();
    job->Release();
}

}  // namespace
