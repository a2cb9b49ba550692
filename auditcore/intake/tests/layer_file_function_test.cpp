/*
 * Checks that the function a plot or drill file declares in its own text is read correctly and
 * outranks the file name when layers are renamed. The first tests feed header lines straight to
 * ReadFileFunction. The others import a folder of files into a TestBoard job with GerberImport,
 * pass the resulting formats to LayerAutoRename and look the layers up by their old names. The
 * import has to come first, since the rename works on what it left in the job. The last test does
 * this with real plots and is skipped when they are absent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "auditcore/intake/LayerAutoRename.h"
#include "auditcore/intake/LayerFileFunction.h"
#include "auditcore/intake/tests/temp_folder_fixture.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

namespace fs = std::filesystem;

// ---- Reading the attribute ------------------------------------------------

FileFunction Read(const std::string& text) { return ReadFileFunction(text.c_str(), text.size() + 1); }

// A copper function needs both a layer index and a side, and a solder mask needs a side. If one is
// missing the whole result stays at kNone, with no side and index 0. Profile, drill and drill map
// functions do without a side. In a G04 comment the attribute counts only behind the #@! mark, so
// the same words in a plain comment declare nothing.
TEST(FileFunctionRead, FunctionsSidesAndIndexes) {
    struct Case {
        const char* text;
        FileFunction::Kind kind;
        FileFunction::Side side;
        // Taken from the L field of copper functions, so L4 gives 4, and 0 for other kinds. An
        // index too large for an int, such as L99999999999, makes the function count as kNone
        // instead of wrapping to some other layer.
        int index;
    };
    const std::vector<Case> cases = {
        {"%TF.FileFunction,Copper,L1,Top*%", FileFunction::kCopper, FileFunction::kTop, 1},
        {"%TF.FileFunction,Copper,L4,Bot,Signal*%", FileFunction::kCopper, FileFunction::kBottom, 4},
        {"%TF.FileFunction,Copper,L3,Inr*%", FileFunction::kCopper, FileFunction::kInner, 3},
        {"G04 #@! TF.FileFunction,Copper,L2,Bot*", FileFunction::kCopper, FileFunction::kBottom, 2},
        {"%TF.FileFunction,Soldermask,Top*%", FileFunction::kSolderMask, FileFunction::kTop, 0},
        {"%TF.FileFunction,Soldermask,Bot*%", FileFunction::kSolderMask, FileFunction::kBottom, 0},
        {"%TF.FileFunction,Legend,Top*%", FileFunction::kLegend, FileFunction::kTop, 0},
        {"%TF.FileFunction,Paste,Bot*%", FileFunction::kPaste, FileFunction::kBottom, 0},
        {"%TF.FileFunction,Profile,NP*%", FileFunction::kProfile, FileFunction::kNoSide, 0},
        {"; #@! TF.FileFunction,Plated,1,4,PTH\n", FileFunction::kDrill, FileFunction::kNoSide, 0},
        {"%TF.FileFunction,Drillmap*%", FileFunction::kDrillMap, FileFunction::kNoSide, 0},
        {"%TF.FileFunction,AssemblyDrawing,Top*%", FileFunction::kDocument, FileFunction::kTop, 0},
        {"%TF.FileFunction,Other,User*%", FileFunction::kDocument, FileFunction::kNoSide, 0},
        // Not attributes, or nothing this system maps.
        {"G04 TF.FileFunction,Copper,L1,Top*", FileFunction::kNone, FileFunction::kNoSide, 0},
        {"%TF.FileFunction,Copper,Top*%", FileFunction::kNone, FileFunction::kNoSide, 0},
        {"%TF.FileFunction,Copper,L1*%", FileFunction::kNone, FileFunction::kNoSide, 0},
        {"%TF.FileFunction,Soldermask*%", FileFunction::kNone, FileFunction::kNoSide, 0},
        {"%TF.FileFunction,Frobnicate,Top*%", FileFunction::kNone, FileFunction::kNoSide, 0},
        {"%TF.FileFunction,Copper,L99999999999,Top*%", FileFunction::kNone, FileFunction::kNoSide, 0},
        {"%FSLAX46Y46*%\nX0Y0D02*\n", FileFunction::kNone, FileFunction::kNoSide, 0},
    };
    for (const Case& c : cases) {
        const FileFunction f = Read(c.text);
        EXPECT_EQ(f.kind, c.kind) << c.text;
        EXPECT_EQ(f.side, c.side) << c.text;
        EXPECT_EQ(f.copperIndex, c.index) << c.text;
    }
}

TEST(FileFunctionRead, PolarityPlatingAndSpan) {
    // Polarity is an attribute of its own on a later line, so the reader cannot stop once it has
    // found the file function.
    EXPECT_TRUE(Read("%TF.FileFunction,Copper,L2,Inr,Plane*%\n%TF.FilePolarity,Negative*%").negative);
    EXPECT_FALSE(Read("%TF.FileFunction,Copper,L2,Inr*%\n%TF.FilePolarity,Positive*%").negative);
    // The two numbers after the plating are the span: "Plated,1,2,Blind" gives spanFrom 1 and
    // spanTo 2.
    const FileFunction blind = Read("; #@! TF.FileFunction,Plated,1,2,Blind\n");
    EXPECT_TRUE(blind.plated);
    EXPECT_EQ(blind.spanFrom, 1);
    EXPECT_EQ(blind.spanTo, 2);
    EXPECT_FALSE(Read("; #@! TF.FileFunction,NonPlated,1,4,NPTH\n").plated);
    // A truncated attribute at the end of the text is read up to its end.
    EXPECT_EQ(Read("%TF.FileFunction,Profile").kind, FileFunction::kProfile);
    // A null text must give kNone even though the length says 10, so the length alone cannot
    // decide whether to read.
    EXPECT_EQ(ReadFileFunction(nullptr, 10).kind, FileFunction::kNone);
}

// ---- Recognising imported sets ---------------------------------------------

// A small Gerber file with one track, its function given by `attribute`
// (a whole header line, or empty for none).
std::string GerberWith(const std::string& attribute) {
    std::string text = "G04 written for a test*\n";
    if (!attribute.empty()) text += attribute + "\n";
    // The single track keeps the file from being empty, as empty files are not imported. With six
    // decimals X10000000 is 10 mm, drawn with a round aperture of 0.25 mm.
    text += "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.250000*%\nD10*\nX0Y0D02*\nX10000000Y0D01*\nM02*\n";
    return text;
}

// Builds the command form of the attribute: "Copper,L1,Top" becomes
// "%TF.FileFunction,Copper,L1,Top*%".
std::string X2(const std::string& function) { return "%TF.FileFunction," + function + "*%"; }

// Builds a drill file with two holes of 0.65 mm. The function goes into a comment line of the
// header, and an empty string leaves that line out. The coordinates have decimal points, so their
// size does not depend on how zeros are suppressed.
std::string DrillWith(const std::string& function) {
    std::string text = "M48\n";
    if (!function.empty()) text += "; #@! TF.FileFunction," + function + "\n";
    return text + "METRIC\nT1C0.650\n%\nG90\nG05\nT1\nX1.0Y1.0\nX2.0Y1.0\nM30\n";
}

// A file to write, followed by the name and type its layer should have after the rename. Tests
// that look their layers up themselves pass null as the name. In AttributesDecideOverNames the
// type LAYER_OTHER2 marks a file that should bring no layer.
struct SetFile {
    std::string file;
    std::string text;
    const wchar_t* name;
    LayerType type;
};

// Takes a set from files on disk to renamed layers: ImportSet writes the files and hands the
// folder to ImportSetFrom, and ByFile and Check then read the result from the board.
class FileFunctionSets : public TempFolderTest {
protected:
    // Writes the files into a fresh folder, imports and renames them.
    void ImportSet(TestBoard& board, const std::vector<SetFile>& files) {
        std::error_code ec;
        // The import is given the whole folder, so files left from an earlier set would turn up as
        // extra layers. The error_code form does not throw if the removal fails.
        fs::remove_all(m_dir, ec);
        fs::create_directories(m_dir);
        for (const SetFile& f : files) Write(f.file, f.text);
        ImportSetFrom(board, m_dir);
    }

    // Imports every file of the folder and renames the layers.
    void ImportSetFrom(TestBoard& board, const fs::path& folder) {
        GerberImport* import = GerberImport::Create();
        import->SetJobW(board.job());
        import->SetStep(board.step());
        import->paths.push_back(folder.wstring());
        std::atomic<int> done{0}, total{0};
        // On failure this returns from the helper alone; the calling test goes on with its own
        // checks.
        ASSERT_TRUE(import->StartImport(done, total));
        LayerAutoRename rename;
        // The format lists belong to the finished import, so they are handed over only after
        // StartImport has succeeded and before the import is released.
        rename.vecGerber = import->gerberFormats;
        rename.vecDrill = import->drillFormats;
        rename.pJob = board.job();
        rename.StartRename();
        // The rename object ends with this function, so its text is kept in the fixture for the
        // test to compare.
        message = rename.message;
        import->Release();
    }

    // Finds a layer by the file it came from. The rename changes GetName, while GetOldName still
    // holds the file name, so the lookup works after it. Returns null if the file brought no
    // layer.
    static ZrLayer* ByFile(TestBoard& board, const std::string& file) {
        const std::wstring wanted = fs::path(file).wstring();
        for (ZrLayer* layer : board.job()->GetLayers())
            if (wanted == layer->GetOldName()) return layer;
        return nullptr;
    }

    // Imports the files into a board of its own, separate from any board of the caller, and
    // compares the name and type of each layer. A null name in the set would fail here, since
    // EXPECT_STREQ does not match null with a string.
    void Check(const char* what, const std::vector<SetFile>& files) {
        TestBoard board;
        ImportSet(board, files);
        for (const SetFile& f : files) {
            ZrLayer* layer = ByFile(board, f.file);
            ASSERT_NE(layer, nullptr) << what << " / " << f.file;
            EXPECT_STREQ(layer->GetName(), f.name) << what << " / " << f.file;
            EXPECT_EQ(layer->GetLayerType(), f.type) << what << " / " << f.file;
        }
    }

    std::wstring message;
};

// A declared function wins over the file name: brd-GND_layer.gbr with "Copper,L2,Inr" becomes
// Inner2, the number being the declared index. Files without a declaration are still named by the
// name rules, even beside declaring ones in the same job, as the mixed set shows.
TEST_F(FileFunctionSets, AttributesDecideOverNames) {
    struct Set {
        const char* what;
        std::vector<SetFile> files;
    };
    const std::vector<Set> sets = {
        {"x2 two layers",
         {{"brd-F_Cu.gbr", GerberWith(X2("Copper,L1,Top")), L"Top Layer", LAYER_SIGNAL},
          {"brd-B_Cu.gbr", GerberWith(X2("Copper,L2,Bot")), L"Bot Layer", LAYER_SIGNAL},
          {"brd-F_Mask.gbr", GerberWith(X2("Soldermask,Top")), L"Top Solder", LAYER_SOLDER_MASK},
          {"brd-B_Mask.gbr", GerberWith(X2("Soldermask,Bot")), L"Bot Solder", LAYER_SOLDER_MASK},
          {"brd-F_Silkscreen.gbr", GerberWith(X2("Legend,Top")), L"Top Silk", LAYER_SILK_SCREEN},
          {"brd-F_Paste.gbr", GerberWith(X2("Paste,Top")), L"Top Paste", LAYER_SOLDER_PASTE},
          {"brd-Edge_Cuts.gbr", GerberWith(X2("Profile,NP")), L"Outline", LAYER_ROUT},
          {"brd-PTH.drl", DrillWith("Plated,1,2,PTH"), L"Drl", LAYER_DRILL}}},
        // French layer names, and a user-named inner layer that the name
        // rules would take for a drill drawing.
        {"french with user inner",
         {{"brd-Dessus.gbr", GerberWith(X2("Copper,L1,Top")), L"Top Layer", LAYER_SIGNAL},
          {"brd-GND_layer.gbr", GerberWith(X2("Copper,L2,Inr")), L"Inner2", LAYER_SIGNAL},
          {"brd-VDD_layer.gbr", GerberWith(X2("Copper,L3,Inr")), L"Inner3", LAYER_SIGNAL},
          {"brd-Dessous.gbr", GerberWith(X2("Copper,L4,Bot")), L"Bot Layer", LAYER_SIGNAL},
          {"brd-Masque_Dessus.gbr", GerberWith(X2("Soldermask,Top")), L"Top Solder", LAYER_SOLDER_MASK},
          {"brd-Masque_Dessous.gbr", GerberWith(X2("Soldermask,Bot")), L"Bot Solder", LAYER_SOLDER_MASK},
          {"brd-Serigraphie_Dessus.gbr", GerberWith(X2("Legend,Top")), L"Top Silk", LAYER_SILK_SCREEN},
          {"brd-Contours_PCB.gbr", GerberWith(X2("Profile,NP")), L"Outline", LAYER_ROUT}}},
        // German names in the comment form of the attributes.
        {"german comment form",
         {{"brd-Kupfer_Oben.gbr", GerberWith("G04 #@! TF.FileFunction,Copper,L1,Top*"), L"Top Layer", LAYER_SIGNAL},
          {"brd-Kupfer_Unten.gbr", GerberWith("G04 #@! TF.FileFunction,Copper,L2,Bot*"), L"Bot Layer", LAYER_SIGNAL},
          {"brd-Loetstopp_Oben.gbr", GerberWith("G04 #@! TF.FileFunction,Soldermask,Top*"), L"Top Solder",
           LAYER_SOLDER_MASK},
          {"brd-Loetstopp_Unten.gbr", GerberWith("G04 #@! TF.FileFunction,Soldermask,Bot*"), L"Bot Solder",
           LAYER_SOLDER_MASK},
          {"brd-Bestueckung_Unten.gbr", GerberWith("G04 #@! TF.FileFunction,Legend,Bot*"), L"Bot Silk",
           LAYER_SILK_SCREEN},
          {"brd-Platinenumriss.gbr", GerberWith("G04 #@! TF.FileFunction,Profile,NP*"), L"Outline", LAYER_ROUT},
          {"brd-Bohrplan.gbr", GerberWith("G04 #@! TF.FileFunction,Drillmap*"), L"Drl Draw", LAYER_MASK}}},
        // The three non-empty files of a simple board, with and without the
        // attributes; the empty files of the set are not imported.
        {"three files x2",
         {{"brd-F_Cu.gbr", GerberWith(X2("Copper,L1,Top")), L"Top Layer", LAYER_SIGNAL},
          {"brd-Edge_Cuts.gbr", GerberWith(X2("Profile,NP")), L"Outline", LAYER_ROUT},
          {"brd-F_Silkscreen.gbr", GerberWith(X2("Legend,Top")), L"Top Silk", LAYER_SILK_SCREEN},
          {"brd-B_Cu.gbr", "G04 empty*\n%FSLAX46Y46*%\n%MOMM*%\nM02*\n", L"brd-B_Cu.gbr", LAYER_OTHER2}}},
        {"three files by name",
         {{"brd-F_Cu.gbr", GerberWith(""), L"Top Layer", LAYER_SIGNAL},
          {"brd-Edge_Cuts.gbr", GerberWith(""), L"Outline", LAYER_ROUT},
          {"brd-F_Silkscreen.gbr", GerberWith(""), L"Top Silk", LAYER_SILK_SCREEN}}},
        // Without attributes the name rules decide as before.
        {"names only",
         {{"brd-F_Cu.gbr", GerberWith(""), L"Top Layer", LAYER_SIGNAL},
          {"brd-B_Cu.gbr", GerberWith(""), L"Bot Layer", LAYER_SIGNAL},
          {"brd-F_Mask.gbr", GerberWith(""), L"Top Solder", LAYER_SOLDER_MASK},
          {"brd-B_Mask.gbr", GerberWith(""), L"Bot Solder", LAYER_SOLDER_MASK},
          {"brd-Edge_Cuts.gbr", GerberWith(""), L"Outline", LAYER_ROUT}}},
        // Only the files that declare a function follow it.
        {"mixed",
         {{"brd-F_Cu.gbr", GerberWith(""), L"Top Layer", LAYER_SIGNAL},
          {"brd-B_Cu.gbr", GerberWith(""), L"Bot Layer", LAYER_SIGNAL},
          {"brd-Power.gbr", GerberWith(X2("Copper,L2,Inr")), L"Inner2", LAYER_SIGNAL},
          {"brd-F_Mask.gbr", GerberWith(""), L"Top Solder", LAYER_SOLDER_MASK},
          {"brd-B_Mask.gbr", GerberWith(""), L"Bot Solder", LAYER_SOLDER_MASK}}},
    };
    for (const Set& set : sets) {
        // The empty file of a set is expected absent from the job.
        std::vector<SetFile> present;
        // For "three files x2" this leaves three of the four files, which is also the layer count
        // expected below.
        for (const SetFile& f : set.files)
            if (f.type != LAYER_OTHER2) present.push_back(f);
        TestBoard board;
        // The full set, empty file included, is imported here for the count. Check then writes and
        // imports the present files once more.
        ImportSet(board, set.files);
        EXPECT_EQ(board.job()->GetLayers().size(), present.size()) << set.what;
        Check(set.what, present);
    }
}

// Inner layers are numbered by their declared index and not by file order: b-Y.gbr is the first
// inner file by name but declares L4, so it must become Inner4 and not Inner2.
TEST_F(FileFunctionSets, StackOrderFollowsCopperIndexes) {
    TestBoard board;
    // File names sort against the stack order.
    ImportSet(board, {{"a-Z.gbr", GerberWith(X2("Copper,L1,Top")), nullptr, LAYER_SIGNAL},
                      {"b-Y.gbr", GerberWith(X2("Copper,L4,Inr")), nullptr, LAYER_SIGNAL},
                      {"c-X.gbr", GerberWith(X2("Copper,L3,Inr")), nullptr, LAYER_SIGNAL},
                      {"d-W.gbr", GerberWith(X2("Copper,L2,Inr")), nullptr, LAYER_SIGNAL},
                      {"e-V.gbr", GerberWith(X2("Copper,L5,Bot")), nullptr, LAYER_SIGNAL}});
    EXPECT_STREQ(ByFile(board, "d-W.gbr")->GetName(), L"Inner2");
    EXPECT_STREQ(ByFile(board, "c-X.gbr")->GetName(), L"Inner3");
    EXPECT_STREQ(ByFile(board, "b-Y.gbr")->GetName(), L"Inner4");
    // Three inner layers are an odd stack, and the set has no mask.
    EXPECT_EQ(message, L"内层个数不为偶数\n无阻焊层\n");
}

// The set has four copper layers, so a drill span of 1,4 runs through the whole stack and one of
// 1,2 does not. GerberWith takes a single string, so the polarity line is joined to the function
// with a line break.
TEST_F(FileFunctionSets, NegativeCopperAndDrillPlating) {
    TestBoard board;
    ImportSet(board, {{"a-F_Cu.gbr", GerberWith(X2("Copper,L1,Top")), nullptr, LAYER_SIGNAL},
                      {"a-Plane.gbr", GerberWith(X2("Copper,L2,Inr,Plane") + "\n%TF.FilePolarity,Negative*%"),
                       nullptr, LAYER_SIGNAL},
                      {"a-In2.gbr", GerberWith(X2("Copper,L3,Inr")), nullptr, LAYER_SIGNAL},
                      {"a-B_Cu.gbr", GerberWith(X2("Copper,L4,Bot")), nullptr, LAYER_SIGNAL},
                      {"a-holes.drl", DrillWith("NonPlated,1,4,NPTH"), nullptr, LAYER_DRILL},
                      {"a-blind.drl", DrillWith("Plated,1,2,Blind"), nullptr, LAYER_DRILL}});
    EXPECT_TRUE(ByFile(board, "a-Plane.gbr")->IsNegtive());
    EXPECT_FALSE(ByFile(board, "a-In2.gbr")->IsNegtive());
    // Gives -1 when the layer has no attribute object or the value is not set, so a missing value
    // cannot pass for 0, expected for plated, or 1, expected for non-plated.
    auto drillKind = [](ZrLayer* layer) {
        const Attribute* a = layer->GetObjectAttribute();
        ZrVariant value;
        return a && a->GetValue("int_DrillLayer_Attri", value) ? value.GetInt32() : -1;
    };
    ZrLayer* holes = ByFile(board, "a-holes.drl");
    EXPECT_EQ(drillKind(holes), 1);
    // The span 1,4 covers all four copper layers and is not stored as positions; the start is -1,
    // as for a through drill.
    EXPECT_EQ(holes->GetStartPos(), -1);
    ZrLayer* blind = ByFile(board, "a-blind.drl");
    EXPECT_EQ(drillKind(blind), 0);
    // A partial span shows in both the name and the positions: 1,2 gives "drl1-2" with start 1 and
    // end 2.
    EXPECT_STREQ(blind->GetName(), L"drl1-2");
    EXPECT_EQ(blind->GetStartPos(), 1);
    EXPECT_EQ(blind->GetEndPos(), 2);
}

// Real plots that declare their functions: KiCad's, with the attributes as
// commands and as comments, and EAGLE's (its paste files are empty and not
// imported): every file follows its declaration.
TEST_F(FileFunctionSets, RealPlotsFollowTheirAttributes) {
    const fs::path root = fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources";
    if (!fs::exists(root)) GTEST_SKIP() << "no test data";
    using Expected = std::vector<std::pair<const char*, const wchar_t*>>;
    const Expected kicad = {{"Flashpads-F_Cu.gbr", L"Top Layer"},        {"Flashpads-B_Cu.gbr", L"Bot Layer"},
                            {"Flashpads-F_Mask.gbr", L"Top Solder"},     {"Flashpads-B_Mask.gbr", L"Bot Solder"},
                            {"Flashpads-F_Silkscreen.gbr", L"Top Silk"}, {"Flashpads-F_Paste.gbr", L"Top Paste"},
                            {"Flashpads-B_Paste.gbr", L"Bot Paste"},     {"Flashpads-Edge_Cuts.gbr", L"Outline"}};
    const Expected eagle = {{"copper_top.gbr", L"Top Layer"},        {"copper_bottom.gbr", L"Bot Layer"},
                            {"soldermask_top.gbr", L"Top Solder"},   {"soldermask_bottom.gbr", L"Bot Solder"},
                            {"silkscreen_top.gbr", L"Top Silk"},     {"silkscreen_bottom.gbr", L"Bot Silk"},
                            {"profile.gbr", L"Outline"}};
    // Both KiCad folders are held against one list, so the command form and the comment form must
    // lead to the same names.
    const std::vector<std::pair<const char*, const Expected*>> sets = {
        {"kicad-x2-tests/x2ap", &kicad}, {"kicad-x2-tests/nox2ap", &kicad}, {"eagle-newer", &eagle}};
    for (const auto& set : sets) {
        TestBoard board;
        // The plots are imported from where they lie; ImportSet would write its own files to the
        // temporary folder instead.
        ImportSetFrom(board, root / set.first);
        // Only the listed files are checked, so a folder may bring more layers, such as
        // Flashpads-NPTH.drl, which is looked at separately below.
        for (const auto& e : *set.second) {
            ZrLayer* layer = ByFile(board, e.first);
            // In the test body this ends the whole test, so the null layer is not used in the next
            // line.
            ASSERT_NE(layer, nullptr) << set.first << " / " << e.first;
            EXPECT_STREQ(layer->GetName(), e.second) << set.first << " / " << e.first;
        }
    }
    // KiCad declares its non-plated drill file as such.
    TestBoard board;
    ImportSetFrom(board, root / "kicad-x2-tests/x2ap");
    ZrLayer* npth = ByFile(board, "Flashpads-NPTH.drl");
    ASSERT_NE(npth, nullptr);
    const Attribute* a = npth->GetObjectAttribute();
    ZrVariant value;
    // Both parts must hold before the value is read, since only a successful GetValue gives it a
    // meaning.
    ASSERT_TRUE(a && a->GetValue("int_DrillLayer_Attri", value));
    EXPECT_EQ(value.GetInt32(), 1);
}

}  // namespace
