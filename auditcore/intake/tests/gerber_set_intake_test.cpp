/*
 * Checks layer backup, the choice of the fullest layer, and the intake of whole file sets from
 * path list to named layers. Most intake tests write small Gerber and Excellon texts into a
 * temporary folder, run the intake on a fresh job, look a layer up by its old or new name and
 * compare its holes with the positions the texts were made from. Pads and holes come from one
 * fixed generator, so copper and drill files of a set match. The tests on real boards skip when
 * their data is absent.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "auditcore/intake/GerberSetIntake.h"
#include "auditcore/intake/AutoDrillFormat.h"
#include "boardkit/camio/FileFormat.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "platform/testsupport/TestTempDir.h"

namespace {

TEST(LayerBackupTest, CopiesEveryEntityIntoANewLayerOfTheSameStep) {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"Top Layer", LAYER_SIGNAL);
    board.AddLine(top, {0, 0}, {10, 0}, 0.2);
    board.AddRoundPad(top, {5, 5}, 1.0);
    board.AddRectRegion(top, BoundBox(1, 3, 2, 4));
    board.Finish();

    // The copy has to be reachable in three ways: through its parent step, through the job by its
    // new name, and through the step's lookup by layer. A copy linked in just one place would pass
    // some of these checks and fail the others.
    ZrLayerref* copy = LayerBackup(top);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), board.step());
    ASSERT_NE(copy->GetLayer(), nullptr);
    EXPECT_STREQ(copy->GetLayer()->GetName(), L"Top Layer_cpy");
    EXPECT_EQ(board.job()->GetLayer(L"Top Layer_cpy"), copy->GetLayer());
    EXPECT_EQ(board.step()->GetLayerrefByLayer(copy->GetLayer()), copy);

    // Source and copy are paired by index, so the backup must keep the entity order. The size
    // check is an ASSERT because dst[i] below would otherwise run past the end of a shorter copy.
    std::vector<ZrEntity*> src = top->GetAllEntity();
    std::vector<ZrEntity*> dst = copy->GetAllEntity();
    ASSERT_EQ(dst.size(), src.size());
    for (std::size_t i = 0; i < src.size(); ++i) {
        // Different pointers show that the entity was duplicated and not shared between both
        // layers. Of the content just the type is compared, not the coordinates.
        EXPECT_NE(dst[i], src[i]);
        EXPECT_EQ(dst[i]->GetEntityType(), src[i]->GetEntityType());
    }
    // The source is untouched.
    EXPECT_EQ(top->GetAllEntity().size(), 3u);
}

TEST(LayerBackupTest, NullWithoutLayerOrStep) {
    EXPECT_EQ(LayerBackup(nullptr), nullptr);
    // Created outside any job or step, so the test holds the sole reference it knows of and
    // releases it itself.
    ZrLayerref* loose = ZrLayerref::Create();
    EXPECT_EQ(LayerBackup(loose), nullptr);  // no layer, no step
    loose->Release();

    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayer* layer = top->GetLayer();
    // This layerref still has its step, so the null result below comes from the missing layer
    // alone. The layer is put back afterwards, before the board is destroyed.
    top->SetLayer(nullptr);
    EXPECT_EQ(LayerBackup(top), nullptr);
    top->SetLayer(layer);
}

TEST(GetMaximumEntityTest, PicksTheFirstOfTheLargest) {
    TestBoard board;
    // Adds a layer with n pads at x = 0, 1, 2 and so on; n = 0 leaves the layer empty.
    auto fill = [&](const wchar_t* name, int n) {
        ZrLayerref* l = board.AddLayer(name, LAYER_SIGNAL);
        for (int i = 0; i < n; ++i) board.AddRoundPad(l, {double(i), 0}, 0.5);
        return l;
    };
    ZrLayerref* a = fill(L"a", 5);
    ZrLayerref* b = fill(L"b", 9);
    ZrLayerref* c = fill(L"c", 9);
    ZrLayerref* e1 = fill(L"e1", 0);
    ZrLayerref* e2 = fill(L"e2", 0);

    // b and c tie at 9 pads against 5 in a. As b stands first in the list, a search that lets a
    // later equal count win would return c and fail here.
    EXPECT_EQ(GetMaximumEntity({a, b, c}), b);
    EXPECT_EQ(GetMaximumEntity({}), nullptr);
    EXPECT_EQ(GetMaximumEntity({e1}), e1);  // a single one is returned as it is
    // With a choice to make, an empty layer cannot win, so two empty ones give null although a
    // single empty one is returned.
    EXPECT_EQ(GetMaximumEntity({e1, e2}), nullptr);
}

// ---- Intake of file sets ----

namespace fs = std::filesystem;

// A folder of hand-written files, removed at the end.
struct SetFolder {
    // Must stay declared before dir: members are initialised in declaration order, and dir reads
    // the folder's path.
    platform::testing::TestTempDir folder{"pellora-gerberset"};
    fs::path dir = folder.path();
    std::wstring Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary that is closed at the end of this statement, so the text is on
        // disk before the path is returned. Binary mode keeps the line feeds as written. Writing
        // the same name again replaces the file.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).wstring();
    }
};

std::vector<AcGePoint2d> PadGrid() {
    std::vector<AcGePoint2d> out;
    unsigned s = 777;
    for (int i = 0; i < 30; ++i) {
        // Unsigned overflow wraps by definition, which is what a linear congruential generator
        // needs.
        s = s * 1103515245u + 12345u;
        // The low eight bits are dropped because they repeat with short periods in such a
        // generator. The remainder is taken on integers and then divided as a double: 12345
        // becomes 12.345 and x becomes 17.345.
        const double x = 5.0 + (s >> 8) % 80000 / 1000.0;
        s = s * 1103515245u + 12345u;
        const double y = 5.0 + (s >> 8) % 60000 / 1000.0;
        out.emplace_back(x, y);
    }
    return out;
}

// Top copper in metric 3:3 with a 1.6 mm pad at every position.
std::string CopperText(const std::vector<AcGePoint2d>& pads) {
    // The format omits leading zeros and keeps three decimals, so a coordinate is simply a whole
    // number of thousandths: 17.345 mm is written 17345. Rounding matters, as 17.345 * 1000 may
    // fall just below 17345 in floating point and a plain cast would lose a step.
    std::string t = "G04 test copper*\n%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,1.600*%\nD10*\n";
    for (const AcGePoint2d& p : pads)
        t += "X" + std::to_string(std::lround(p.x * 1000)) + "Y" + std::to_string(std::lround(p.y * 1000)) + "D03*\n";
    return t + "M02*\n";
}

// Rounds and pads with leading zeros to six digits, so 2500 becomes 002500. Values must stay below
// 1000000, or the number outgrows both six-digit formats used here.
std::string Digits(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%06ld", std::lround(v));
    return b;
}

// Unit and digit split belong together: three whole and three decimal digits in millimetres, or
// two and four in inches. Both write six digits, so the length of a number does not tell them
// apart.
enum class Units { Metric33, Inch24 };

// An Excellon file with every digit written; `header` holds the clue lines.
std::string DrillText(const std::vector<AcGePoint2d>& holes, Units u, const std::string& header) {
    // Turns millimetres into the last digit of the format: 25.4 mm gives 025400 in metric and
    // 010000 in inches. One inch step is 0.00254 mm, so rounding stays far inside the 0.0254 mm
    // that StrayHoles allows.
    const double scale = u == Units::Metric33 ? 1000.0 : 10000.0 / 25.4;
    // A 0.8 mm tool, sized in the file's unit.
    std::string t = "M48\n" + header + (u == Units::Metric33 ? "T1C0.8\n" : "T1C0.0315\n") + "%\nT1\n";
    for (const AcGePoint2d& p : holes) t += "X" + Digits(p.x * scale) + "Y" + Digits(p.y * scale) + "\n";
    return t + "M30\n";
}

// The layers of a small board: both copper layers carry the pads.
void WriteBoard(const SetFolder& f, const std::string& base, const std::vector<AcGePoint2d>& pads) {
    // The masks get the same pads as the copper layers, so a hole of PadGrid lies on a pad in all
    // four files.
    for (const char* ext : {".gtl", ".gbl", ".gts", ".gbs"}) f.Write(base + ext, CopperText(pads));
    // A closed 100 by 80 mm rectangle, drawn as one move and four strokes. It encloses all pads,
    // which reach at most 85 by 65 mm.
    f.Write(base + ".gko",
            "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.200*%\nD10*\nX0Y0D02*\nX100000Y0D01*\nX100000Y80000D01*\n"
            "X0Y80000D01*\nX0Y0D01*\nM02*\n");
}

// Unit, zero handling and digit split for the drill header. Passing an empty header to DrillText
// instead leaves the intake to find the format by other means.
const char kMetricClues[] = "METRIC,LZ\n;FILE_FORMAT=3:3\n";
const char kInchClues[] = "M72\nINCH,LZ\n;FILE_FORMAT=2:4\n";

// Looks up by the file a layer came from, which still works after the intake has renamed it.
// Layerrefs without a layer are passed over, and null means no match.
ZrLayerref* ByOldName(ZrStep* step, const wchar_t* file) {
    for (ZrLayerref* r : step->GetAllLayerref())
        if (r->GetLayer() && std::wstring(r->GetLayer()->GetOldName()) == file) return r;
    return nullptr;
}

// Looks up by the present name, so the result depends on whether and how the intake renamed the
// layer.
ZrLayerref* ByName(ZrStep* step, const wchar_t* name) {
    for (ZrLayerref* r : step->GetAllLayerref())
        if (r->GetLayer() && std::wstring(r->GetLayer()->GetName()) == name) return r;
    return nullptr;
}

// Holes of the layer farther than 0.0254 mm from every expected position.
int StrayHoles(ZrLayerref* drill, const std::vector<AcGePoint2d>& at) {
    // An empty layer gives -1 and not 0, so a comparison with 0 cannot pass on a drill that lost
    // its holes. The check runs one way: a position without a hole goes unnoticed, which is why
    // some tests compare the hole count as well.
    const std::vector<ZrEntity*> holes = drill->GetAllEntity();
    if (holes.empty()) return -1;
    int stray = 0;
    for (ZrEntity* h : holes) {
        bool near = false;
        for (const AcGePoint2d& p : at) near = near || h->GetCenterPoint().distanceTo(p) <= 0.0254;
        stray += !near;
    }
    return stray;
}

int Occurrences(const std::string& text, const std::string& word) {
    int n = 0;
    // The search goes on behind each match, so overlapping matches count once. The word must not
    // be empty, since the position would then not advance.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
    return n;
}

// Holds one reference to a fresh job and releases it at the end of the scope. Tests declare it
// after their SetFolder, so the job goes before the files are deleted.
struct JobHolder {
    ZrJob* job = ZrJob::Create();
    ~JobHolder() { job->Release(); }
    ZrStep* LastStep() const {
        // The intake adds its step to the job, so the last one is the set just read; null stands
        // for a job without steps.
        const std::vector<ZrStep*> steps = job->GetSteps();
        return steps.empty() ? nullptr : steps.back();
    }
};

TEST(AutoPraseTest, SplitsThePathListAtLineFeeds) {
    SetFolder f;
    const std::vector<AcGePoint2d> pads = PadGrid();
    const std::wstring a = f.Write("a.gtl", CopperText(pads));
    const std::wstring b = f.Write("b.gbl", CopperText(pads));
    struct Case {
        std::wstring list;
        std::size_t layers;
    };
    const std::vector<Case> cases = {
        {a + L"\n" + b, 2},             // the last path needs no line feed
        {a + L"\n" + b + L"\n", 2},    // nor is a trailing one an extra path
        {L"\n" + a + L"\n\n" + b, 2},  // empty pieces are skipped
        {a, 1},
    };
    // Each case gets its own job, so the layer count reflects this list alone.
    for (const Case& c : cases) {
        JobHolder h;
        std::string warning;
        ASSERT_TRUE(AutoPrase(h.job, c.list, warning, false));
        ASSERT_EQ(h.job->GetSteps().size(), 1u);
        EXPECT_EQ(h.LastStep()->GetAllLayerref().size(), c.layers);
    }
}

TEST(AutoPraseTest, FailedImportLeavesNoStep) {
    SetFolder f;
    // No path at all, separators without a path, and a path to a file that does not exist.
    for (const std::wstring& list : {std::wstring(), std::wstring(L"\n\n"), (f.dir / "missing.gtl").wstring()}) {
        JobHolder h;
        std::string warning;
        EXPECT_FALSE(AutoPrase(h.job, list, warning, false));
        // Runs on the job of the call before, with the other naming route. The check for no steps
        // below therefore covers both failures.
        EXPECT_FALSE(AutoPrase(h.job, list, warning, true));
        EXPECT_TRUE(h.job->GetSteps().empty());
        EXPECT_TRUE(warning.empty());
    }
    std::string warning;
    // The file is readable here, so the refusal comes from the null job.
    EXPECT_FALSE(AutoTreatParsePost(nullptr, {f.Write("a.gtl", CopperText(PadGrid()))}, warning));
}

TEST(AutoTreatParsePostTest, DrillFormatsAreGuessedAndDifferencesWarned) {
    const std::vector<AcGePoint2d> pads = PadGrid();
    // The halves share no hole. The second file carries the 15 pads that the first one leaves out.
    const std::vector<AcGePoint2d> firstHalf(pads.begin(), pads.begin() + 15);
    const std::vector<AcGePoint2d> secondHalf(pads.begin() + 15, pads.end());
    struct Case {
        std::vector<Units> drills;  // in file-name order
        int warnings;
    };
    // The first file sets the reference. Metric, inch, inch must give 2: comparing each file with
    // its neighbour would give 1, as the second and third agree.
    const std::vector<Case> cases = {
        {{Units::Metric33, Units::Metric33}, 0},
        {{Units::Metric33, Units::Inch24}, 1},
        {{Units::Metric33, Units::Inch24, Units::Inch24}, 2},  // once per differing file
    };
    for (const Case& c : cases) {
        SetFolder f;
        WriteBoard(f, "board", pads);
        for (std::size_t i = 0; i < c.drills.size(); ++i) {
            const Units u = c.drills[i];
            // Index 0 and 2 take the first half and index 1 the second, so the third file repeats
            // the holes of the first in inches.
            f.Write("board-" + std::to_string(i + 1) + ".drl",
                    DrillText(i % 2 ? secondHalf : firstHalf, u, u == Units::Metric33 ? kMetricClues : kInchClues));
        }
        JobHolder h;
        std::string warning;
        ASSERT_TRUE(AutoPrase(h.job, f.dir.wstring(), warning, false));
        // The text looked for says that several drill files differ in format and should be
        // checked. Counting it, instead of testing that it is there, pins one notice per differing
        // file.
        EXPECT_EQ(Occurrences(warning, "多个钻孔文件格式不一致，请查看"), c.warnings) << warning;
        for (std::size_t i = 0; i < c.drills.size(); ++i) {
            const std::wstring file = L"board-" + std::to_wstring(i + 1) + L".drl";
            ZrLayerref* drill = ByOldName(h.LastStep(), file.c_str());
            ASSERT_NE(drill, nullptr);
            // All pads are allowed, as either half is part of them. A file with a differing format
            // must still be read in its own format, notice or not.
            EXPECT_EQ(StrayHoles(drill, pads), 0) << i;
        }
    }
}

TEST(AutoTreatParsePostTest, NonPlatedDrillTakesTheReferenceFormat) {
    SetFolder f;
    const std::vector<AcGePoint2d> pads = PadGrid();
    // Holes where no pad is: only the reference format puts them here.
    const std::vector<AcGePoint2d> npth = {{2.5, 2.5}, {95.125, 3.75}, {4.0, 71.5}, {91.25, 68.0}};
    WriteBoard(f, "board", pads);
    f.Write("board.drl", DrillText(pads, Units::Metric33, kMetricClues));
    // The empty header leaves no clue, and no pad lies under these holes. Read as 2:4 inches,
    // 002500 would be 0.25 inch or 6.35 mm instead of 2.5 mm, and the stray check would fail.
    f.Write("npth.drl", DrillText(npth, Units::Metric33, ""));
    JobHolder h;
    std::string warning;
    ASSERT_TRUE(AutoPrase(h.job, f.dir.wstring(), warning, false));
    ZrLayerref* plated = ByOldName(h.LastStep(), L"board.drl");
    ZrLayerref* np = ByOldName(h.LastStep(), L"npth.drl");
    ASSERT_NE(plated, nullptr);
    ASSERT_NE(np, nullptr);
    EXPECT_TRUE(np->GetFileFormat()->IsSameFormat(plated->GetFileFormat()));
    // Catches lost holes, which StrayHoles alone would not report.
    EXPECT_EQ(np->GetAllEntity().size(), npth.size());
    EXPECT_EQ(StrayHoles(np, npth), 0);
    EXPECT_EQ(StrayHoles(plated, pads), 0);
}

TEST(AutoTreatParseGcFileTest, Drl2TakesTheNumberFormatOfDrl) {
    const std::vector<AcGePoint2d> pads = PadGrid();
    const std::vector<AcGePoint2d> slots = {{2.5, 2.5}, {95.125, 3.75}, {4.0, 71.5}};
    {
        SetFolder f;
        WriteBoard(f, "x", pads);
        // The set has copper, masks and outline but no x.drl to take a number format from, so the
        // whole intake has to fail.
        f.Write("x.drl2", DrillText(slots, Units::Inch24, ""));
        JobHolder h;
        std::string warning;
        EXPECT_FALSE(AutoPrase(h.job, f.dir.wstring(), warning, true));  // "drl2" without "drl"
    }
    SetFolder f;
    WriteBoard(f, "x", pads);
    f.Write("x.drl", DrillText(pads, Units::Inch24, kInchClues));
    // Written in inches with no header clue. The format can come from x.drl, whose header names
    // it.
    f.Write("x.drl2", DrillText(slots, Units::Inch24, ""));
    JobHolder h;
    std::string warning;
    ASSERT_TRUE(AutoPrase(h.job, f.dir.wstring(), warning, true));
    EXPECT_TRUE(warning.empty());
    ZrLayerref* drl = ByName(h.LastStep(), L"drl");
    ZrLayerref* drl2 = ByName(h.LastStep(), L"drl2");
    ASSERT_NE(drl, nullptr);
    ASSERT_NE(drl2, nullptr);
    EXPECT_TRUE(drl2->GetFileFormat()->IsSameFormat(drl->GetFileFormat()));
    // drl2 keeps its own file: its own holes, read with the number format of drl.
    EXPECT_EQ(drl2->GetFileFormat()->GetFilePath(), (f.dir / "x.drl2").wstring());
    // Three slots against thirty holes in x.drl: had the holes been taken over together with the
    // format, the count would be 30.
    EXPECT_EQ(drl2->GetAllEntity().size(), slots.size());
    EXPECT_EQ(StrayHoles(drl2, slots), 0);
    EXPECT_EQ(StrayHoles(drl, pads), 0);
}

TEST(AutoParseOneLayerTest, AddsOneFileToTheStep) {
    SetFolder f;
    const std::vector<AcGePoint2d> pads = PadGrid();
    JobHolder h;
    std::string warning;
    ASSERT_TRUE(AutoPrase(h.job, f.Write("a.gtl", CopperText(pads)), warning, false));
    ZrStep* step = h.LastStep();
    // Each refused call lacks one thing: the step, the job or the file. The first one also writes
    // b.gbl, which the successful call below reads by its path.
    EXPECT_FALSE(AutoParseOneLayer(h.job, nullptr, f.Write("b.gbl", CopperText(pads))));
    EXPECT_FALSE(AutoParseOneLayer(nullptr, step, f.Write("b.gbl", CopperText(pads))));
    EXPECT_FALSE(AutoParseOneLayer(h.job, step, (f.dir / "missing.gbl").wstring()));
    ASSERT_TRUE(AutoParseOneLayer(h.job, step, (f.dir / "b.gbl").wstring()));
    // Two layers, one per readable file, show that the refused calls added nothing.
    ASSERT_EQ(step->GetAllLayerref().size(), 2u);
    // Not renamed: the new layer keeps its file name.
    EXPECT_NE(ByName(step, L"b.gbl"), nullptr);
    EXPECT_TRUE(step->GetAllLayerref().front()->IsWorkLayer());
    std::set<std::uint32_t> colours;
    // A set drops repeats, so equal sizes mean that no two layers share a colour, the added one
    // included.
    for (ZrLayer* l : h.job->GetLayers()) colours.insert(l->GetColor());
    EXPECT_EQ(colours.size(), h.job->GetLayers().size());
}

TEST(AutoTreatParsePostTest, RealSetIsNamedSortedAndDrilled) {
    const fs::path dir = fs::path(PELLORA_TESTDATA_DIR) / "tracespace/packages/fixtures/boards/arduino-uno";
    if (!fs::exists(dir)) GTEST_SKIP() << "no test data";
    std::wstring list;
    // The files are listed in another order than the expected names, so the comparison below also
    // proves the sorting.
    for (const char* file : {"arduino-uno.cmp", "arduino-uno.sol", "arduino-uno.stc", "arduino-uno.sts",
                             "arduino-uno.plc", "arduino-uno.gko", "arduino-uno.drd"})
        list += (dir / file).wstring() + L"\n";
    JobHolder h;
    std::string warning;
    ASSERT_TRUE(AutoPrase(h.job, list, warning, false));
    EXPECT_TRUE(warning.empty()) << warning;
    std::vector<std::wstring> names;
    std::set<std::uint32_t> colours;
    for (ZrLayer* l : h.job->GetLayers()) {
        names.push_back(l->GetName());
        colours.insert(l->GetColor());
    }
    const std::vector<std::wstring> expected = {L"Top Silk",   L"Top Solder", L"Top Layer", L"Bot Layer",
                                                L"Bot Solder", L"Drl",        L"Outline"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(colours.size(), names.size());
    ZrLayerref* drill = ByName(h.LastStep(), L"Drl");
    ZrLayerref* top = ByName(h.LastStep(), L"Top Layer");
    ASSERT_NE(drill, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_FALSE(drill->GetAllEntity().empty());
    // Refreshes the layer before the alignment query, as ImportHoles does with its layers.
    top->Update();
    EXPECT_EQ(AutoDrillFormat::LayerAlignDrill(drill->GetAllEntity().front(), top), 1);
    EXPECT_TRUE(h.LastStep()->GetAllLayerref().front()->IsWorkLayer());
}

// Real drill files with every number-format clue taken out (unit and zero
// lines, M71/M72, FILE_FORMAT and FORMAT comments, ",LZ"/",TZ"): the guessed
// format must read every hole where the file's own header puts it, within
// 0.0254 mm, and so land as many holes on pads as the header's format does.
struct RealDrillSet {
    const char* folder;
    // Takes in the solder masks too; a hole on a pad of one of these files counts as hitting a
    // pad.
    std::vector<const char*> copper;
    const char* drill;
};

std::string StripFormatClues(const fs::path& drill) {
    std::ifstream in(drill, std::ios::binary);
    std::string out, line;
    while (std::getline(in, line)) {
        // Removes the carriage return of files with CR LF ends, so the output has plain line feeds
        // throughout.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // rfind with position 0 matches at the start of the line alone, so a clue word further
        // inside does not drop the line.
        if (line.rfind("METRIC", 0) == 0 || line.rfind("INCH", 0) == 0 || line.rfind("M71", 0) == 0 ||
            line.rfind("M72", 0) == 0 || line.rfind(";FILE_FORMAT", 0) == 0 || line.rfind(";FORMAT", 0) == 0)
            continue;
        // Takes the three characters out of lines that are otherwise kept. Searching again from
        // the start ends because each pass shortens the line.
        for (const char* zero : {",LZ", ",TZ"})
            for (std::size_t at = line.find(zero); at != std::string::npos; at = line.find(zero)) line.erase(at, 3);
        out += line + "\n";
    }
    return out;
}

// Imports the copper files and one drill file; the drill layer's holes.
std::vector<ZrEntity*> ImportHoles(JobHolder& h, const fs::path& dir, const RealDrillSet& set, const fs::path& drill,
                                   int& onPads) {
    // The returned entities live in the job of h, so h must outlive the vector. onPads stays -1
    // when the import fails or no Excellon layer is found, and the vector is then empty.
    std::wstring list;
    for (const char* f : set.copper) list += (dir / f).wstring() + L"\n";
    list += drill.wstring() + L"\n";
    std::string warning;
    onPads = -1;
    if (!AutoPrase(h.job, list, warning, false)) return {};
    ZrStep* step = h.LastStep();
    ZrLayerref* holes = nullptr;
    std::vector<ZrLayerref*> copper;
    // The drill layer is told by its file type and not by its name, so the result does not depend
    // on the renaming. All other layers are searched for pads.
    for (ZrLayerref* r : step->GetAllLayerref()) {
        const FileFormat* f = r->GetFileFormat();
        if (f && f->GetFileType() == FILE_EXCELLON)
            holes = r;
        else
            copper.push_back(r);
        r->Update();
    }
    if (!holes) return {};
    onPads = 0;
    for (ZrEntity* e : holes->GetAllEntity()) {
        bool on = false;
        // A hole counts once, however many layers have a pad under it.
        for (ZrLayerref* c : copper) on = on || AutoDrillFormat::LayerAlignDrill(e, c) == 1;
        onPads += on;
    }
    return holes->GetAllEntity();
}

TEST(AutoTreatParsePostTest, RealDrillFilesWithoutCluesAreReadAsTheirHeadersSay) {
    const fs::path root = PELLORA_TESTDATA_DIR;
    const RealDrillSet sets[] = {
        {"tracespace/packages/fixtures/boards/arduino-uno",
         {"arduino-uno.cmp", "arduino-uno.sol", "arduino-uno.stc", "arduino-uno.sts"},
         "arduino-uno.drd"},
        {"gerbonara/tests/resources/eagle-newer",
         {"copper_top.gbr", "copper_bottom.gbr", "soldermask_top.gbr", "soldermask_bottom.gbr"},
         "drills.xln"},
        {"gerbonara/tests/resources/diptrace",
         {"mainboard_Top.gbr", "mainboard_Bottom.gbr", "mainboard_TopMask.gbr", "mainboard_BottomMask.gbr"},
         "mainboard.drl"},
        {"gerbonara/tests/resources/pcb-rnd",
         {"power-art.gtl", "power-art.gbl", "power-art.gts", "power-art.gbs"},
         "power-art.xln"},
        {"gerbonara/tests/resources/p-cad", {"ZXINET.GTL", "ZXINET.GBL", "ZXINET.GTS", "ZXINET.GBS"}, "ZXINET.DRL"},
    };
    const platform::testing::TestTempDir tmp("pellora_drlguess");
    int checked = 0;
    for (const RealDrillSet& set : sets) {
        const fs::path dir = root / set.folder;
        if (!fs::exists(dir / set.drill)) continue;
        // Keeps the file name and changes the folder, so both imports see the same names and
        // differ in the header text alone.
        const fs::path stripped = tmp / set.drill;
        const std::string text = StripFormatClues(dir / set.drill);
        // Searches the whole text, so a clue left in the middle of a line is noticed too.
        for (const char* clue : {"METRIC", "INCH", "FILE_FORMAT", "M71", "M72", ",TZ", ",LZ"})
            EXPECT_EQ(text.find(clue), std::string::npos) << set.folder << ": " << clue;
        std::ofstream(stripped, std::ios::binary) << text;
        JobHolder reference, guessed;
        int onPadsReference = 0, onPadsGuessed = 0;
        const std::vector<ZrEntity*> want = ImportHoles(reference, dir, set, dir / set.drill, onPadsReference);
        const std::vector<ZrEntity*> got = ImportHoles(guessed, dir, set, stripped, onPadsGuessed);
        // Without holes the comparisons below would pass and prove nothing.
        ASSERT_FALSE(want.empty()) << set.folder;
        ASSERT_EQ(got.size(), want.size()) << set.folder;
        int moved = 0;
        // Both files hold the same hole lines in the same order, so holes are compared index by
        // index.
        for (std::size_t i = 0; i < got.size(); ++i)
            moved += got[i]->GetCenterPoint().distanceTo(want[i]->GetCenterPoint()) > 0.0254;
        EXPECT_EQ(moved, 0) << set.folder << ": holes away from where the header puts them";
        EXPECT_EQ(onPadsGuessed, onPadsReference) << set.folder;
        // More than half of the holes must lie on pads, 3 of 5 for example. A set below that would
        // say little about guessing a format from pads.
        EXPECT_GT(onPadsReference, static_cast<int>(want.size()) / 2) << set.folder;
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "no test data";
}

}  // namespace
