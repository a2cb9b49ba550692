// Import of a set of files and folders: sniffing, sorting, layers, reports,
// and the shared board data sets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "boardkit/camio/DrrFileParse.h"
#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/ExtrepParse.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/camio/ReadLimits.h"
#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"
#include "platform/testsupport/TestTempDir.h"

// A namespace of its own: the test sources of the program are compiled as
// one unit.
namespace import_cases {

namespace fs = std::filesystem;

namespace {

// The patterns the hand-written line tests stand for.
TEST(Sniffing, LineTestsAgreeWithTheirPatterns) {
    using Test = bool (*)(const char*, std::size_t);
    // Each row ties a line test to the regular expression it must agree with. regex_search looks
    // anywhere in the line, and a leading ^ binds only the first alternative: in the first row G70
    // and G71 may stand at any place, so "XG71" counts as a unit line although "XMOMM" would not.
    const struct {
        const char* pattern;
        Test test;
    } tests[] = {
        {R"(^[\*%]?%?MO(IN|MM)|G70|G71)", CamSniff::IsUnitLine},
        {R"(^[\*%]ADD\d+.*\*|G36)", CamSniff::IsApertureLine},
        {R"(X[+-]?\d+(Y[+-]?\d+)?(D\d+)?\*)", CamSniff::IsGerberXLine},
        {R"(Y[+-]?\d+(D\d+)?\*)", CamSniff::IsGerberYLine},
        {R"(D[0-9]{2,5}\*|G36)", CamSniff::IsDCodeLine},
        {R"(^T\d+.*C(\d+|(\.\d+)))", CamSniff::IsToolDefinition},
        {R"(^;.+Holesize.+\d+.+=.+Tolerance)", CamSniff::IsAllegroTool},
        {R"(^T\d+(\n|\r)$)", CamSniff::IsBareTool},
        {R"(X[+-]?\d+(\.)?\d*(Y[+-]?\d+(\.)?\d*)?(\*)?)", CamSniff::IsDrillXLine},
        {R"(Y[+-]?\d+(\.)?\d*(\*)?)", CamSniff::IsDrillYLine},
    };
    // The lines are not grouped by test: one written as a hit for one pattern also serves as a
    // near miss for the others. A new line therefore needs no expected value, but it has to give
    // the same answer as the regex in all rows.
    const char* lines[] = {
        "%MOIN*%\n", "*%MOMM*%\n", "%%MOIN\n", "**MOIN\n", "MOMM*\n", "G70*\n", "XG71\n", "%MOXX*%\n",
        "%ADD10C,0.1*%\n", "*ADD123R,1X2*\n", "%ADD10C\r*\n", "%ADDC*%\n", "G36*\n", "ADD10*\n",
        "X100Y200D01*\n", "X-1Y+2*\n", "X1D2*\n", "X1Y2\n", "X1YD01*\n", "XY1*\n", "X1Y2D*\n", "G01X5D03*\n",
        "Y-5D02*\n", "Y5*\n", "YD01*\n", "D10*\n", "D1*\n", "D123456*\n", "D12345*\n", "D01 *\n",
        "T1C0.5\n", "T01F200S65C.025\n", "T1C.x\n", "TC1\n", "T1\rC1\n", "T12\n", "T1\r\n", "T1\r", "T1 \n",
        "; Holesize 1. = 15.000000 Tolerance = +2/-2 PLATED MILS\n", ";Holesize 1 = 2 Tolerance\n",
        "; Holesize x = 2 Tolerance\n", "; Holesize 1=Tolerance\n", "; Holesize 1. = 1\rTolerance\n",
        "X1.5Y2.0\n", "X-1\n", "X.5\n", "Y+3.\n", "Y\n", "", "N10X1Y1\n", "X1\0Y2*\n",
    };
    for (const auto& t : tests) {
        const std::regex re(t.pattern, std::regex::ECMAScript);
        for (const char* l : lines) {
            const std::string line = std::string(l) == "X1\\0Y2*\n" ? std::string("X1\0Y2*\n", 7) : std::string(l);
            // The regex result is the expected value, so a change to a pattern changes what its
            // test function must do. PrintToString escapes control characters, which keeps a stray
            // CR visible in the failure text.
            EXPECT_EQ(t.test(line.data(), line.size()), std::regex_search(line, re))
                << t.pattern << " on " << ::testing::PrintToString(line);
        }
    }
}

// A fresh folder under the test's temporary folder.
class ImportFolder : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so job and step start empty every
    // time. The step is appended to the job and TearDown releases the job alone; tests use step as
    // a plain pointer and never release it.
    void SetUp() override {
        job = ZrJob::Create();
        step = ZrStep::Create();
        job->AppendStep(step);
    }
    void TearDown() override { job->Release(); }
    // The name may hold subfolders, which are created first. Binary mode keeps CRLF and NUL bytes
    // as given, and an existing file is replaced. The stream is a temporary, so the file is closed
    // before the path is returned and can be read at once.
    std::wstring Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return ZrStringToWString(p.string());
    }
    // Gives a driver set up for the fixture's job and step. The caller must call Release on it,
    // before TearDown releases the job. Several drivers in one test add their layers to the same
    // step.
    GerberImport* Driver(const std::vector<std::wstring>& paths) {
        GerberImport* g = GerberImport::Create();
        g->SetJobW(job);
        g->SetStep(step);
        g->paths = paths;
        return g;
    }
    // Keeps the order in which the step holds its layers, which is how the tests check the import
    // order.
    std::vector<std::string> LayerNames() {
        std::vector<std::string> out;
        for (ZrLayerref* r : step->GetAllLayerref()) out.push_back(ZrWStringToString(r->GetLayer()->GetName()));
        return out;
    }
    // Drops the folders, since the temporary path is not known to the expected lists, but keeps
    // the order.
    std::vector<std::string> Names(const std::vector<std::wstring>& paths) {
        std::vector<std::string> out;
        for (const std::wstring& p : paths) out.push_back(fs::path(ZrWStringToString(p)).filename().string());
        return out;
    }
    // Must stay declared above dir: members are initialised in the order of declaration, and dir
    // takes its value from folder.path().
    platform::testing::TestTempDir folder{"camio_import"};
    fs::path dir = folder.path();
    ZrJob* job = nullptr;
    ZrStep* step = nullptr;
};

// The format has five decimals, so X100000 is 1 inch. D02 moves and D01 draws, which makes the
// file exactly one feature; the entity counts of 1 further down rest on that.
const char* kGerber =
    "G04 test*\n%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\nX0Y0D02*\nX100000Y0D01*\nM02*\n";
const char* kNegative = "%FSLAX25Y25*%\n%MOIN*%\n%IPNEG*%\n%ADD10C,0.010*%\nD10*\nX0Y0D03*\nM02*\n";
// Without an FS statement the coordinates have no stated format, so this file must be sniffed as
// unknown and skipped, although its drawing commands match those of kGerber.
const char* kRs274d = "G04 no format*\nD10*\nX0Y0D02*\nX100000Y0D01*\nM02*\n";
// One tool and two holes. With TZ the trailing zeros are written and the leading ones left out, so
// digits count from the right: 10000 with four decimals is 1.0000 inch.
const char* kDrill = "M48\nINCH,TZ\nT1C0.0300\n%\nT1\nX10000Y10000\nX20000Y10000\nM30\n";

// Puts a CR before each LF. The input must have bare LF ends, as a line already ending in CRLF
// would get a second CR.
std::string Crlf(std::string s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST_F(ImportFolder, MixedListImportsInCollectionOrder) {
    const fs::path sub = dir / "set";
    Write("set/b_top.gbr", kGerber);
    Write("set/a_drill.TXT", Crlf(kDrill));
    Write("set/c_neg.GBR", Crlf(kNegative));
    Write("set/notes.txt", "hello\n");
    // The hidden file, the file in the inner folder and the symlink made below turn up neither
    // among the layers nor among the skipped files. A folder is read one level deep, and these
    // entries are passed over without a report.
    Write("set/.hidden.gbr", kGerber);
    Write("set/inner/deep.gbr", kGerber);
    Write("set/d.rs274d", kRs274d);
    // An empty file has nothing to recognise, so in spite of its Gerber extension it goes to the
    // skipped list.
    Write("set/e.gbr", "");
    fs::create_symlink(sub / "b_top.gbr", sub / "link.gbr");
    const std::wstring single = Write("single.drl", kDrill);
    GerberImport* g = Driver({ZrStringToWString(sub.string()), single});
    EXPECT_TRUE(g->GerberFileCheck());
    std::atomic<int> done{0}, total{0};
    ASSERT_TRUE(g->StartImport(done, total));
    // The total counts recognised files, not the files found: three from the folder plus
    // single.drl. The three skipped files are left out, so done can reach total.
    EXPECT_EQ(total.load(), 4);
    EXPECT_EQ(done.load(), total.load());
    // Gerber layers first, then drill layers, each in collection order.
    EXPECT_EQ(LayerNames(), (std::vector<std::string>{"b_top.gbr", "c_neg.GBR", "a_drill.TXT", "single.drl"}));
    // Stable by extension, byte order: "gbr" (empty file) after "rs274d"? no:
    // "gbr" < "rs274d" < "txt".
    EXPECT_EQ(Names(g->skippedFiles), (std::vector<std::string>{"e.gbr", "d.rs274d", "notes.txt"}));
    std::vector<ZrLayerref*> refs = step->GetAllLayerref();
    EXPECT_EQ(refs[0]->GetLayer()->GetLayerType(), LAYER_OTHER);
    EXPECT_FALSE(refs[0]->GetLayer()->IsNegtive());
    EXPECT_TRUE(refs[1]->GetLayer()->IsNegtive());
    EXPECT_EQ(refs[2]->GetLayer()->GetLayerType(), LAYER_DRILL);
    EXPECT_EQ(refs[2]->GetLayer()->GetLayerAttr(), 0);
    EXPECT_EQ(refs[2]->GetAllEntity().size(), 2u);
    EXPECT_NE(refs[0]->GetLayer()->GetColor(), refs[1]->GetLayer()->GetColor());
    // The TZ header puts 10000 at 1 inch whatever the caller's format.
    ZrFlash* hole = static_cast<ZrFlash*>(refs[2]->GetAllEntity().front());
    // Positions are in millimetres, so 1 inch reads as 25.4. The first entity is the first hole of
    // the file; the second, at X20000, would be at 50.8.
    EXPECT_NEAR(hole->GetPosition().x, 25.4, 1e-9);
    EXPECT_EQ(job->GetLayers().size(), 4u);
    // The path list is left as the caller gave it.
    EXPECT_EQ(g->paths.back(), single);

    // A second run imports only what it collects itself.
    g->paths = {single};
    // The step keeps the layers of the first run, so 4 + 1 gives 5, while the driver's format
    // lists start again and describe this run alone: one drill file, no Gerber file.
    ASSERT_TRUE(g->StartImport(done, total));
    EXPECT_EQ(step->GetAllLayerref().size(), 5u);
    EXPECT_EQ(g->drillFormats.size(), 1u);
    EXPECT_TRUE(g->gerberFormats.empty());
    g->Release();
}

TEST_F(ImportFolder, AFileOverTheFeatureBoundKeepsTheOtherLayers) {
    ReadLimits small;
    small.maxFeatures = 3;
    SetReadLimits(small);
    Write("set/a_top.gbr", kGerber);
    Write("set/b_many.gbr", "%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\nX0Y0D03*\nX1Y0D03*\nX2Y0D03*\nX3Y0D03*\nM02*\n");
    Write("set/c_bot.gbr", kGerber);
    GerberImport* g = Driver({ZrStringToWString((dir / "set").string())});
    std::atomic<int> done{0}, total{0};
    const bool imported = g->StartImport(done, total);
    // The limits are shared by the whole process, so they are put back before the first ASSERT. A
    // failing ASSERT returns from the test at once and would leave later tests with a bound of
    // three features.
    SetReadLimits(ReadLimits());
    ASSERT_TRUE(imported);
    EXPECT_EQ(LayerNames(), (std::vector<std::string>{"a_top.gbr", "b_many.gbr", "c_bot.gbr"}));
    const std::vector<ZrLayerref*> refs = step->GetAllLayerref();
    EXPECT_EQ(refs[0]->GetAllEntity().size(), 1u);
    // The three features read before the bound stay in the layer. The overrun is kept as an error
    // text on that layer's own format, and the import as a whole still succeeds.
    EXPECT_EQ(refs[1]->GetAllEntity().size(), 3u);
    EXPECT_EQ(refs[2]->GetAllEntity().size(), 1u);
    EXPECT_EQ(refs[0]->GetFileFormat()->GetReadError(), "");
    EXPECT_EQ(refs[1]->GetFileFormat()->GetReadError(),
              "b_many.gbr, line 8: more than 3 features; the rest of the file is not read");
    g->Release();
}

TEST_F(ImportFolder, SkippedFilesSortByExtensionInByteOrder) {
    const std::wstring a = Write("a.gbr", "nothing\n");
    const std::wstring b = Write("b.GBR", "nothing\n");
    const std::wstring c = Write("c", "nothing\n");
    GerberImport* g = Driver({a, b, c});
    EXPECT_FALSE(g->GerberFileCheck());
    // The odd start values show that a run which finds nothing to import returns before it writes
    // to the counters; zeros could not tell this from a reset.
    std::atomic<int> done{7}, total{9};
    EXPECT_FALSE(g->StartImport(done, total));
    // The list was handed over as a, b, c and comes back turned round: no extension sorts first,
    // and "GBR" comes before "gbr" because capital letters have the lower byte values.
    EXPECT_EQ(Names(g->skippedFiles), (std::vector<std::string>{"c", "b.GBR", "a.gbr"}));
    EXPECT_EQ(done.load(), 7);
    EXPECT_EQ(total.load(), 9);
    EXPECT_TRUE(step->GetAllLayerref().empty());
    g->Release();
}

TEST_F(ImportFolder, ReportsAnyCase) {
    const char* drr = "Layer Pair : Top to Bottom\nASCII File : a.drl\nT1 NPTH\nTotals\n";
    const char* ext = "Layer Extension\n.GTL Top\n.G1 Inner\n.GBL Bottom\n";
    // One round uses capital extensions and the other small ones. The second line below picks the
    // matching form of the extension report from the first letter of the suffix.
    for (const char* suffix : {"DRR", "drr"}) {
        const std::wstring r = Write(std::string("r.") + suffix, drr);
        const std::wstring e = Write(std::string("e.") + (suffix[0] == 'D' ? "EXTREP" : "extrep"), ext);
        const std::wstring gbr = Write("top.gbr", kGerber);
        // Both rounds share the fixture's step. Without this reset the reports left by the first
        // round would satisfy the checks of the second, even if its files were not parsed.
        step->SetDrrParse(nullptr);
        step->SetExtrepParse(nullptr);
        GerberImport* g = Driver({r, e, gbr});
        std::atomic<int> done{0}, total{0};
        ASSERT_TRUE(g->StartImport(done, total)) << suffix;
        ASSERT_NE(step->GetDrrParse(), nullptr) << suffix;
        EXPECT_EQ(step->GetDrrParse()->GetHoleLayers().size(), 1u);
        ASSERT_NE(step->GetExtrepParse(), nullptr) << suffix;
        EXPECT_EQ(step->GetExtrepParse()->GetExtensions().size(), 3u);
        // The extension report is also listed; the drill report is not.
        EXPECT_EQ(Names(g->skippedFiles).size(), 1u) << suffix;
        EXPECT_EQ(Names(g->skippedFiles).front().substr(0, 2), "e.");
        g->Release();
        fs::remove(dir / ZrWStringToString(r));
    }
}

TEST_F(ImportFolder, ContentSniffing) {
    std::string nul = kGerber;
    // The length of 9 is needed because the text holds a NUL, at which a std::string built from a
    // plain literal would stop. The extra comment goes in before M02, so the end command stays
    // last.
    nul.insert(nul.find("M02"), std::string("G04 a\0b*\n", 9));
    std::string binary;
    // Twelve such lines here and ten in the next text, both followed by the same valid Gerber, so
    // the number of high-byte lines is all that can change the answer.
    for (int i = 0; i < 12; ++i) binary += "\x90\x91\x92 binary\n";
    binary += kGerber;
    std::string notBinary;
    for (int i = 0; i < 10; ++i) notBinary += "\x90\x91\x92 binary\n";
    notBinary += kGerber;
    const struct {
        const char* name;
        std::string text;
        FileType expected;
    } cases[] = {
        {"gerber", kGerber, FILE_RS274X},
        {"gerber crlf", Crlf(kGerber), FILE_RS274X},
        {"gerber with a NUL byte", nul, FILE_RS274X},
        {"no FS statement", kRs274d, FILE_UNKNOWN},
        {"eleven or more high-byte lines first", binary, FILE_UNKNOWN},
        {"ten high-byte lines are tolerated", notBinary, FILE_RS274X},
        {"excellon", kDrill, FILE_EXCELLON},
        {"excellon crlf", Crlf(kDrill), FILE_EXCELLON},
        // A bare tool select needs a lone line end.
        {"bare tool select, LF", "T1\nX1Y1\n", FILE_EXCELLON},
        {"bare tool select, CRLF", "T1\r\nX1Y1\r\n", FILE_UNKNOWN},
        {"empty", "", FILE_UNKNOWN},
    };
    GerberImport* g = Driver({});
    // All cases are written over the same f.bin, so neither name nor extension can help and the
    // answer rests on the content.
    for (const auto& c : cases) EXPECT_EQ(g->GetFileType(Write("f.bin", c.text)), c.expected) << c.name;
    g->Release();

    // NUL bytes reach the reader as 'N'.
    const std::wstring p = Write("nul.gbr", nul);
    GerberImport* d = Driver({p});
    std::atomic<int> done{0}, total{0};
    ASSERT_TRUE(d->StartImport(done, total));
    const std::string text = d->gerberFormats.front()->GetBuffer();
    EXPECT_NE(text.find("G04 aNb*"), std::string::npos);
    d->Release();
}

TEST_F(ImportFolder, FolderOfDrillFilesIsNotGerber) {
    Write("only/a.drl", kDrill);
    GerberImport* g = Driver({ZrStringToWString((dir / "only").string())});
    // The check asks for Gerber files in particular: a folder with a good drill file, which an
    // import would take, still gives false.
    EXPECT_FALSE(g->GerberFileCheck());
    g->Release();
}

TEST_F(ImportFolder, UnreadablePathIsSkippedAndTheRestImports) {
    const std::wstring gbr = Write("top.gbr", kGerber);
    // An RS-274X file whose record no layer takes is released by the
    // driver: ASan reports it otherwise.
    GerberImport* g = Driver({ZrStringToWString((dir / "missing").string()), gbr});
    std::atomic<int> done{0}, total{0};
    ASSERT_TRUE(g->StartImport(done, total));
    EXPECT_EQ(LayerNames(), (std::vector<std::string>{"top.gbr"}));
    g->Release();

    // A driver with neither job nor step still reads and sniffs the file, so the format stays in
    // gerberFormats although StartImport fails. Nothing has taken it over, and Release has to free
    // it.
    GerberImport* noStep = GerberImport::Create();
    noStep->paths = {gbr};
    EXPECT_FALSE(noStep->StartImport(done, total));
    EXPECT_EQ(noStep->gerberFormats.size(), 1u);
    noStep->Release();
}

TEST_F(ImportFolder, OversizedFileIsSkipped) {
    const std::wstring big = Write("big.gbr", kGerber);
    // Growing the file fills it with zero bytes up to one byte over the limit. The start is still
    // valid Gerber, so the skip must come from the size.
    fs::resize_file(dir / "big.gbr", GerberImport::kMaxFileSize + 1);
    GerberImport* g = Driver({big});
    std::atomic<int> done{0}, total{0};
    EXPECT_FALSE(g->StartImport(done, total));
    EXPECT_EQ(g->skippedFiles.size(), 1u);
    g->Release();
}

TEST(IsInFileList, ComparesLetterCaseAsideWithoutChangingAnything) {
    GerberImport* g = GerberImport::Create();
    g->paths = {L"/Data/Board.GBR"};
    std::wstring probe = L"/data/board.gbr";
    EXPECT_TRUE(g->IsInFileList(probe));
    EXPECT_FALSE(g->IsInFileList(L"/data/other.gbr"));
    EXPECT_EQ(probe, L"/data/board.gbr");
    EXPECT_EQ(g->paths.front(), L"/Data/Board.GBR");
    g->Release();
}

// Shared board data: every set loads with plausible counts.
// The end-of-file command that tells a whole file from a cut one.
TEST(FileEnd, TheLastCommandMustEndTheFile) {
    // The drill flag decides which end command counts: a Gerber file needs M02* or M00* with its
    // star, a drill file a bare M30 or M00. Blanks, line ends and a 0x1a byte after the command
    // are ignored, but any further command makes the file cut.
    const struct {
        const char* text;
        bool drill;
        bool whole;
    } cases[] = {
        {"X0Y0D02*\nM02*\n", false, true},
        {"X0Y0D02*\r\nM02*\r\n\r\n  \t\x1a", false, true},
        {"X0Y0D02*M02*", false, true},  // all on one line
        {"D10*\nM00*\n", false, true},
        {"X0Y0D02*\nX1000Y0D01*\n", false, false},
        {"X0Y0D02*\nM02*\nX1000Y0D01*\n", false, false},  // something after the end
        {"X0Y0D02*\nM0", false, false},                      // cut inside the end
        {"", false, false},
        {"T1\nX1Y1\nM30\n", true, true},
        {"T1\nX1Y1\n  M30  \r\n", true, true},
        {"T1\nX1Y1\nM00\n", true, true},
        {"T1\nX1Y1\n", true, false},
        {"T1\nX1Y1\nM02*\n", true, false},  // a Gerber end in a drill file
        {"T1\nX1Y1\nM30\n", false, false},  // a drill end in a Gerber file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(GerberImport::EndsWithEndCommand(c.text, std::strlen(c.text), c.drill), c.whole);
    }
}

TEST_F(ImportFolder, FilesWithoutTheirEndLoadWhatTheyHoldAndAreListed) {
    const std::string gerber(kGerber);
    const std::string drill(kDrill);
    // Cut before the end command, as a download that stopped early.
    const std::wstring cutGerber = Write("set/top.gbr", gerber.substr(0, gerber.find("M02")));
    // Cutting right before M30 leaves whole lines, so both holes can still be read and nothing but
    // the missing end marks the file.
    const std::wstring cutDrill = Write("set/holes.drl", drill.substr(0, drill.find("M30")));
    Write("set/bottom.gbr", kGerber);
    Write("set/whole.drl", kDrill);
    GerberImport* g = Driver({ZrStringToWString((dir / "set").string())});
    std::atomic<int> done{0}, total{0};
    // A missing end does not make the import fail. The list checked next mixes both kinds in
    // folder order, holes.drl before top.gbr, whereas layers are sorted with Gerber first.
    ASSERT_TRUE(g->StartImport(done, total));
    // In the order the folder lists them.
    EXPECT_EQ(g->truncatedFiles, (std::vector<std::wstring>{cutDrill, cutGerber}));
    // Every file was read as far as it goes: the line and the two holes.
    std::size_t lines = 0;
    std::size_t holes = 0;
    // Layers are picked by name, as their position depends on the sorting by kind. A layer that is
    // missing leaves its count at 0 and fails the checks below.
    for (ZrLayerref* r : step->GetAllLayerref()) {
        const std::string name = fs::path(ZrWStringToString(r->GetLayer()->GetName())).filename().string();
        if (name == "top.gbr") lines = r->GetAllEntity().size();
        if (name == "holes.drl") holes = r->GetAllEntity().size();
    }
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(holes, 2u);
    // A second run lists only its own files.
    g->paths = {ZrStringToWString((dir / "set/bottom.gbr").string())};
    ASSERT_TRUE(g->StartImport(done, total));
    EXPECT_TRUE(g->truncatedFiles.empty());
    g->Release();
}

// Adds nothing to the fixture; the name groups the tests that need the shared data folder and skip
// themselves when it is absent.
class BoardData : public ImportFolder {};

// The two flags only ever flip away from their defaults, so a single bad layer marks the whole
// step.
struct Counts {
    std::size_t layers = 0, drills = 0;
    bool placeholder = false;
    bool inside = true;
};

Counts Inspect(ZrStep* step) {
    Counts c;
    for (ZrLayerref* r : step->GetAllLayerref()) {
        ++c.layers;
        BoundBox box = r->GetBoundBox();
        // A coarse test for a wrong number format. For example 100000 read as 2.4 inch is 10
        // inches or 254 mm, while read as 4.2 it is 1000 inches or 25400 mm, far over the limit of
        // 1000. Layers without entities are left out, as their box says nothing.
        if (!r->GetAllEntity().empty() &&
            (std::fabs(box.minx) > 1000 || std::fabs(box.maxx) > 1000 || std::fabs(box.miny) > 1000 ||
             std::fabs(box.maxy) > 1000))
            c.inside = false;
        if (r->GetLayer()->GetLayerType() != LAYER_DRILL) continue;
        ++c.drills;
        for (ZrSymbol* s : r->GetAllSymbol())
            if (std::wstring(s->GetName()) == ExcellonParse::kNoToolName) c.placeholder = true;
    }
    return c;
}

// Reads the step's drill layers again with an inch format of the given
// digits, as the drill format guesser or the user does; the entity count.
std::size_t ReRead(ZrStep* step, int integer, int decimal, ZeroOmitted zeros) {
    std::size_t entities = 0;
    for (ZrLayerref* r : step->GetAllLayerref()) {
        if (r->GetLayer()->GetLayerType() != LAYER_DRILL) continue;
        // This is the layer's own format, changed in place, so the new digits, units and zero rule
        // stay with the layer after the call. Gerber layers are not touched.
        FileFormat* f = r->GetFileFormat();
        f->SetDigtalFormatX(integer, decimal);
        f->SetDigtalFormatY(integer, decimal);
        f->SetUnitType(ZR_UNIT_INCH);
        f->SetToolUnit(ZR_UNIT_INCH);
        f->SetLZero(zeros);
        // The result of the first read has to go before the second, so that the count returned and
        // a later Inspect describe the new format alone.
        r->ClearAllEntity();
        r->ClearAllSymbol();
        ExcellonParse reader(f, r);
        reader.ImportExcellon();
        r->Update();
        entities += r->GetAllEntity().size();
    }
    return entities;
}

TEST_F(BoardData, ExcellonFiles) {
    const std::string root = camio_test::TestDataDir();
    if (root.empty()) GTEST_SKIP() << "shared test data absent";
    std::vector<std::wstring> files;
    for (const char* folder : {"gerbv/test/inputs", "tracespace/packages/fixtures/gerbers/drill"}) {
        std::error_code ec;
        // With an error_code a folder that cannot be opened gives an empty loop in place of an
        // exception, so a data set that is only partly there still runs.
        for (const auto& e : fs::directory_iterator(fs::path(root) / folder, ec)) {
            const std::string ext = e.path().extension().string();
            // The first folder mixes kinds of files and is filtered by extension; from the
            // tracespace folder everything is taken, and the import decides below what is a drill
            // file.
            if (ext == ".exc" || ext == ".drl" || std::string(folder).find("tracespace") != std::string::npos)
                files.push_back(ZrStringToWString(e.path().string()));
        }
    }
    files.push_back(ZrStringToWString(root + "/kicad-qa/qa/data/gerbview/excellon/repeat_holes.drl"));
    ASSERT_FALSE(files.empty());
    std::size_t read = 0;
    for (const std::wstring& f : files) {
        // A new step per file keeps the layers apart: front() and Inspect then see this file
        // alone, while all steps hang on the one job.
        ZrStep* fresh = ZrStep::Create();
        job->AppendStep(fresh);
        GerberImport* g = GerberImport::Create();
        g->SetJobW(job);
        g->SetStep(fresh);
        g->paths = {f};
        std::atomic<int> done{0}, total{0};
        const bool imported = g->StartImport(done, total);
        // Taken before Release, after which the driver and its lists must not be used.
        const bool drill = imported && !g->drillFormats.empty();
        g->Release();
        if (!drill) continue;  // not every file of the folders is a drill file
        ++read;
        ZrLayerref* ref = fresh->GetAllLayerref().front();
        // Rout-only fixtures never lower or lift the tool (no M15/M16): their
        // paths end at M30 and are kept.
        EXPECT_GT(ref->GetAllEntity().size(), 0u) << ZrWStringToString(f);
        const Counts c = Inspect(fresh);
        EXPECT_TRUE(c.inside) << ZrWStringToString(f);
    }
    // Files that are not drill files are passed over silently, so without this the test could
    // succeed having checked nothing.
    EXPECT_GT(read, 5u);
}

TEST_F(BoardData, WholeSets) {
    const std::string root = camio_test::TestDataDir();
    if (root.empty()) GTEST_SKIP() << "shared test data absent";
    // A zero means that the exact count is not checked, not that none is expected: at least one
    // drill layer is required for all sets.
    const struct {
        const char* folder;
        std::size_t layers;  // recognised files
        std::size_t drills;
    } sets[] = {
        {"gerbonara/tests/resources/siemens", 22, 3},
        {"gerbonara/tests/resources/orcad", 0, 0},
        {"gerbonara/tests/resources/pads", 0, 0},
        // No header: the caller's guessed format (inch 2.4, leading zeros
        // left out) is handed in by reading the drill layers again.
        {"gerbv/example/ekf2", 19, 4},
    };
    for (const auto& s : sets) {
        const fs::path folder = fs::path(root) / s.folder;
        // Sets that are not on disk are left out one by one, so a partial copy of the data still
        // tests the others.
        if (!fs::is_directory(folder)) continue;
        ZrStep* fresh = ZrStep::Create();
        job->AppendStep(fresh);
        GerberImport* g = GerberImport::Create();
        g->SetJobW(job);
        g->SetStep(fresh);
        g->paths = {ZrStringToWString(folder.string())};
        std::atomic<int> done{0}, total{0};
        ASSERT_TRUE(g->StartImport(done, total)) << s.folder;
        if (std::string(s.folder).find("ekf2") != std::string::npos) ReRead(fresh, 2, 4, ZERO_LEADING);
        const Counts c = Inspect(fresh);
        // Each recognised file must have given one layer. With siemens, for example, 22 layers
        // have to match the Gerber and drill formats added together.
        EXPECT_EQ(c.layers, g->gerberFormats.size() + g->drillFormats.size()) << s.folder;
        if (s.layers) {
            EXPECT_EQ(c.layers, s.layers) << s.folder;
        }
        if (s.drills) {
            EXPECT_EQ(c.drills, s.drills) << s.folder;
        }
        EXPECT_GT(c.drills, 0u) << s.folder;
        EXPECT_FALSE(c.placeholder) << s.folder;
        EXPECT_TRUE(c.inside) << s.folder;
        EXPECT_EQ(done.load(), total.load());
        // Other files may be skipped, but those with .gdo and .ncd extensions must all have been
        // recognised.
        for (const std::wstring& k : g->skippedFiles) {
            const std::string ext = fs::path(ZrWStringToString(k)).extension().string();
            EXPECT_TRUE(ext != ".gdo" && ext != ".ncd") << ZrWStringToString(k);
        }
        g->Release();
    }
}

TEST_F(BoardData, AllegroWithCallerFormat) {
    const std::string root = camio_test::TestDataDir();
    const fs::path folder = fs::path(root) / "gerbonara/tests/resources/allegro";
    // The empty root is tested as well, because the folder would then be a relative path and could
    // match something under the current directory.
    if (root.empty() || !fs::is_directory(folder)) GTEST_SKIP() << "shared test data absent";
    GerberImport* g = Driver({ZrStringToWString(folder.string())});
    std::atomic<int> done{0}, total{0};
    ASSERT_TRUE(g->StartImport(done, total));
    // The list must contain these reports and logs but may hold more names, so the check searches
    // for each one and does not compare whole lists.
    std::vector<std::string> skipped = Names(g->skippedFiles);
    for (const char* name : {"08_057494d-ipc356.ipc", "art_param.txt", "nc_param.txt", "ncdrill.log", "photo.log"})
        EXPECT_NE(std::find(skipped.begin(), skipped.end(), name), skipped.end()) << name;
    // nc_param.txt: 2.4 inch, no zeros suppressed. The drill layers are read
    // again with it, as the drill format guesser or the user would.
    EXPECT_GT(ReRead(step, 2, 4, ZERO_NONE), 0u);
    // Inspected after the second read, so the flags judge the layers as read with the format given
    // above.
    const Counts c = Inspect(step);
    EXPECT_GT(c.drills, 0u);
    EXPECT_FALSE(c.placeholder);
    EXPECT_TRUE(c.inside);
    g->Release();
}

}  // namespace

}  // namespace import_cases
