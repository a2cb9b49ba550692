// Layer recognition of board sets as KiCad plots them: every Gerber file with
// KiCad's header (generation software, project, file function and polarity
// attributes, aperture list with aperture functions), the Excellon files with
// KiCad's header comments, and the layers that hold nothing written as KiCad
// writes them, without coordinates. Each set is read by the set intake (import,
// naming, stack order) as a real import is, and once more with every file
// attribute taken out, which must give what the name rules alone give.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "auditcore/intake/GerberSetIntake.h"
#include "auditcore/intake/tests/temp_folder_fixture.h"
#include "auditcore/outline/AutoPCBSize.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

namespace fs = std::filesystem;

// ---- KiCad's files ----------------------------------------------------------

// A KiCad 6 Gerber file: `function` is the value of its file function
// attribute ("" for none: the file then carries no attribute at all), and
// `body` its draws in D10 (a 0.25 mm track aperture) and D11 (a 1 mm pad);
// an empty body gives KiCad's file of a layer without anything on it.
std::string KiCadGerber(const std::string& function, const std::string& body, bool negative = false) {
    std::string text;
    if (!function.empty()) {
        text +=
            "%TF.GenerationSoftware,KiCad,Pcbnew,6.0.7*%\n"
            "%TF.CreationDate,2022-08-01T10:00:00+02:00*%\n"
            "%TF.ProjectId,brd,62726400-0000-4000-8000-000000000000,rev?*%\n"
            "%TF.SameCoordinates,Original*%\n"
            "%TF.FileFunction," +
            function + "*%\n";
        if (function.rfind("Profile", 0) != 0)
            text += std::string("%TF.FilePolarity,") + (negative ? "Negative" : "Positive") + "*%\n";
    }
    text +=
        "%FSLAX46Y46*%\n"
        "G04 Gerber Fmt 4.6, Leading zero omitted, Abs format (unit mm)*\n"
        "G04 Created by KiCad (PCBNEW 6.0.7) date 2022-08-01 10:00:00*\n"
        "%MOMM*%\n%LPD*%\nG01*\nG04 APERTURE LIST*\n";
    if (!body.empty()) {
        if (!function.empty()) text += "%TA.AperFunction,Conductor*%\n";
        text += "%ADD10C,0.250000*%\n";
        if (!function.empty()) text += "%TD*%\n%TA.AperFunction,ViaPad*%\n";
        text += "%ADD11C,1.000000*%\n";
        if (!function.empty()) text += "%TD*%\n";
    }
    text += "G04 APERTURE END LIST*\n" + body + "M02*\n";
    return text;
}

// KiCad's Excellon file with one 0.4 mm tool; `function` is the drill
// function of its attribute comment ("" for none).
std::string KiCadDrill(const std::string& function, const std::string& hits) {
    std::string text =
        "M48\n; DRILL file {KiCad 6.0.7} date Mon Aug  1 10:00:00 2022\n"
        "; FORMAT={-:-/ absolute / metric / decimal}\n";
    if (!function.empty())
        text +=
            "; #@! TF.CreationDate,2022-08-01T10:00:00+02:00\n"
            "; #@! TF.GenerationSoftware,Kicad,Pcbnew,6.0.7\n"
            "; #@! TF.FileFunction," +
            function + "\n";
    return text + "FMAT,2\nMETRIC\nT1C0.400\n%\nG90\nG05\nT1\n" + hits + "T0\nM30\n";
}

// A track from (x1, y) to (x2, y) in millimetres, in D10.
std::string Track(int x1, int x2, int y) {
    return "D10*\nX" + std::to_string(x1) + "000000Y" + std::to_string(y) + "000000D02*\nX" + std::to_string(x2) +
           "000000Y" + std::to_string(y) + "000000D01*\n";
}

// A pad flashed at (x, y) in D11.
std::string Pad(int x, int y) {
    return "D11*\nX" + std::to_string(x) + "000000Y" + std::to_string(y) + "000000D03*\n";
}

// The board edge: the rectangle (20, -70) to (100, -20), 80 x 50 mm.
const std::string kEdge =
    "D10*\nX20000000Y-20000000D02*\nX100000000Y-20000000D01*\nX100000000Y-70000000D01*\n"
    "X20000000Y-70000000D01*\nX20000000Y-20000000D01*\n";

// The via at (50, -40) joins the track ending there on the top copper with
// the one starting there on the third copper layer.
const std::string kTopCopper = Track(30, 50, -40) + Pad(50, -40);
const std::string kThirdCopper = Pad(50, -40) + Track(50, 70, -40);
const std::string kVia = "X50.0Y-40.0\n";

struct PlotFile {
    std::string file;
    std::string function;  // the file function attribute, "" for none
    std::string body;      // draws, or the hits of a drill file
    const wchar_t* name;   // expected name with the attributes
    LayerType type;        // expected kind with the attributes
    bool negative = false;
};

bool IsDrill(const std::string& file) { return file.size() > 4 && file.compare(file.size() - 4, 4, ".drl") == 0; }

struct Recognised {
    std::wstring name;
    LayerType type;
};

class KiCadPlotSets : public TempFolderTest {
protected:
    // Writes the set into a fresh folder below the test's, with or without the
    // file attributes, and reads it with the set intake into a new job.
    void ReadSet(const std::vector<PlotFile>& files, bool attributes) {
        Release();
        const fs::path dir = fs::path(m_dir) / (attributes ? "x2" : "plain");
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        for (const PlotFile& f : files) {
            const std::string function = attributes ? f.function : std::string();
            const std::string text =
                IsDrill(f.file) ? KiCadDrill(function, f.body) : KiCadGerber(function, f.body, f.negative);
            std::ofstream(dir / f.file, std::ios::binary) << text;
        }
        job = ZrJob::Create();
        std::string warning;
        ASSERT_TRUE(AutoTreatParsePost(job, {dir.wstring()}, warning));
    }

    void TearDown() override {
        Release();
        TempFolderTest::TearDown();
    }

    void Release() {
        if (job) job->Release();
        job = nullptr;
    }

    ZrLayer* ByFile(const std::string& file) const {
        const std::wstring wanted = fs::path(file).wstring();
        for (ZrLayer* layer : job->GetLayers())
            if (wanted == layer->GetOldName()) return layer;
        return nullptr;
    }

    ZrLayerref* RefByFile(const std::string& file) const {
        ZrLayer* layer = ByFile(file);
        for (ZrLayerref* ref : job->GetWorkStep()->GetAllLayerref())
            if (ref->GetLayer() == layer) return ref;
        return nullptr;
    }

    // Name and kind of every file of the set; files without a layer (the
    // empty ones, which the import leaves out) are absent.
    std::vector<std::pair<std::string, Recognised>> Recognition(const std::vector<PlotFile>& files) const {
        std::vector<std::pair<std::string, Recognised>> out;
        for (const PlotFile& f : files)
            if (ZrLayer* layer = ByFile(f.file)) out.push_back({f.file, {layer->GetName(), layer->GetLayerType()}});
        return out;
    }

    // The names of the copper layers in the job's layer order.
    std::vector<std::wstring> CopperOrder() const {
        std::vector<std::wstring> names;
        for (ZrLayer* layer : job->GetLayers())
            if (layer->GetLayerType() == LAYER_SIGNAL) names.push_back(layer->GetName());
        return names;
    }

    ZrJob* job = nullptr;
};

// The board net of the first shape of the first net of a layer.
int FirstBoardNet(ZrLayerref* ref) {
    if (!ref) return -1;
    for (const auto& net : ref->GetNets())
        if (!net.second.empty()) return net.second.front()->GetBoardNetId();
    return -1;
}

struct PlotSet {
    const char* what;
    std::vector<PlotFile> files;
};

// KiCad's own layer names, four copper layers, every kind it plots.
const PlotSet kStandardNames = {
    "standard names",
    {{"brd-F_Cu.gbr", "Copper,L1,Top", kTopCopper, L"Top Layer", LAYER_SIGNAL},
     {"brd-In1_Cu.gbr", "Copper,L2,Inr", Track(30, 70, -60), L"Inner2", LAYER_SIGNAL},
     {"brd-In2_Cu.gbr", "Copper,L3,Inr", kThirdCopper, L"Inner3", LAYER_SIGNAL},
     {"brd-B_Cu.gbr", "Copper,L4,Bot", Track(30, 70, -50), L"Bot Layer", LAYER_SIGNAL},
     {"brd-F_Mask.gbr", "Soldermask,Top", Pad(50, -40), L"Top Solder", LAYER_SOLDER_MASK, true},
     {"brd-B_Mask.gbr", "Soldermask,Bot", Pad(50, -40), L"Bot Solder", LAYER_SOLDER_MASK, true},
     {"brd-F_Silkscreen.gbr", "Legend,Top", Track(25, 35, -25), L"Top Silk", LAYER_SILK_SCREEN},
     {"brd-B_Silkscreen.gbr", "Legend,Bot", Track(25, 35, -65), L"Bot Silk", LAYER_SILK_SCREEN},
     {"brd-F_Paste.gbr", "Paste,Top", Pad(80, -30), L"Top Paste", LAYER_SOLDER_PASTE},
     {"brd-B_Paste.gbr", "Paste,Bot", Pad(80, -60), L"Bot Paste", LAYER_SOLDER_PASTE},
     {"brd-Edge_Cuts.gbr", "Profile,NP", kEdge, L"Outline", LAYER_ROUT},
     {"brd-PTH.drl", "Plated,1,4,PTH", kVia, L"Drl", LAYER_DRILL}}};

// The copper named in French, and two inner layers named by the user. The
// names sort against the stack order, and the name rules take
// "VDD_layer" for a drill drawing.
const PlotSet kFrenchNames = {
    "french and user names",
    {{"brd-Dessus.gbr", "Copper,L1,Top", kTopCopper, L"Top Layer", LAYER_SIGNAL},
     {"brd-GND_layer.gbr", "Copper,L2,Inr", Track(30, 70, -60), L"Inner2", LAYER_SIGNAL},
     {"brd-VDD_layer.gbr", "Copper,L3,Inr", kThirdCopper, L"Inner3", LAYER_SIGNAL},
     {"brd-Dessous.gbr", "Copper,L4,Bot", Track(30, 70, -50), L"Bot Layer", LAYER_SIGNAL},
     {"brd-Masque_Dessus.gbr", "Soldermask,Top", Pad(50, -40), L"Top Solder", LAYER_SOLDER_MASK, true},
     {"brd-Masque_Dessous.gbr", "Soldermask,Bot", Pad(50, -40), L"Bot Solder", LAYER_SOLDER_MASK, true},
     {"brd-Serigraphie_Dessus.gbr", "Legend,Top", Track(25, 35, -25), L"Top Silk", LAYER_SILK_SCREEN},
     {"brd-Creme_Dessus.gbr", "Paste,Top", Pad(80, -30), L"Top Paste", LAYER_SOLDER_PASTE},
     {"brd-Contours_PCB.gbr", "Profile,NP", kEdge, L"Outline", LAYER_ROUT},
     {"brd-PTH.drl", "Plated,1,4,PTH", kVia, L"Drl", LAYER_DRILL}}};

// German names, two copper layers, a drill map and a user drawing.
const PlotSet kGermanNames = {
    "german names",
    {{"brd-Kupfer_Oben.gbr", "Copper,L1,Top", kTopCopper, L"Top Layer", LAYER_SIGNAL},
     {"brd-Kupfer_Unten.gbr", "Copper,L2,Bot", Track(50, 70, -40) + Pad(50, -40), L"Bot Layer", LAYER_SIGNAL},
     {"brd-Loetstopp_Oben.gbr", "Soldermask,Top", Pad(50, -40), L"Top Solder", LAYER_SOLDER_MASK, true},
     {"brd-Loetstopp_Unten.gbr", "Soldermask,Bot", Pad(50, -40), L"Bot Solder", LAYER_SOLDER_MASK, true},
     {"brd-Bestueckung_Unten.gbr", "Legend,Bot", Track(25, 35, -65), L"Bot Silk", LAYER_SILK_SCREEN},
     {"brd-Lotpaste_Unten.gbr", "Paste,Bot", Pad(80, -60), L"Bot Paste", LAYER_SOLDER_PASTE},
     {"brd-Platinenumriss.gbr", "Profile,NP", kEdge, L"Outline", LAYER_ROUT},
     {"brd-Bohrplan.gbr", "Drillmap", Pad(50, -40), L"Drl Draw", LAYER_MASK},
     {"brd-Zeichnung.gbr", "Other,User", Track(10, 15, -5), L"brd-Zeichnung.gbr", LAYER_OTHER},
     {"brd-PTH.drl", "Plated,1,2,PTH", kVia, L"Drl", LAYER_DRILL}}};

// A simple board: only the top copper, the edge and the top legend hold
// anything; KiCad still writes every other layer, empty.
const PlotSet kThreeFiles = {
    "three non-empty files",
    {{"brd-F_Cu.gbr", "Copper,L1,Top", kTopCopper, L"Top Layer", LAYER_SIGNAL},
     {"brd-Edge_Cuts.gbr", "Profile,NP", kEdge, L"Outline", LAYER_ROUT},
     {"brd-F_Silkscreen.gbr", "Legend,Top", Track(25, 35, -25), L"Top Silk", LAYER_SILK_SCREEN},
     {"brd-B_Cu.gbr", "Copper,L2,Bot", "", nullptr, LAYER_OTHER2},
     {"brd-F_Mask.gbr", "Soldermask,Top", "", nullptr, LAYER_OTHER2, true},
     {"brd-B_Mask.gbr", "Soldermask,Bot", "", nullptr, LAYER_OTHER2, true},
     {"brd-F_Paste.gbr", "Paste,Top", "", nullptr, LAYER_OTHER2},
     {"brd-B_Paste.gbr", "Paste,Bot", "", nullptr, LAYER_OTHER2},
     {"brd-B_Silkscreen.gbr", "Legend,Bot", "", nullptr, LAYER_OTHER2}}};

TEST_F(KiCadPlotSets, AttributesGiveKindSideAndInnerIndex) {
    for (const PlotSet* set : {&kStandardNames, &kFrenchNames, &kGermanNames, &kThreeFiles}) {
        SCOPED_TRACE(set->what);
        ReadSet(set->files, true);
        std::size_t layers = 0;
        for (const PlotFile& f : set->files) {
            ZrLayer* layer = ByFile(f.file);
            if (!f.name) {
                // A layer file without coordinates is not imported.
                EXPECT_EQ(layer, nullptr) << f.file;
                continue;
            }
            ++layers;
            ASSERT_NE(layer, nullptr) << f.file;
            EXPECT_STREQ(layer->GetName(), f.name) << f.file;
            EXPECT_EQ(layer->GetLayerType(), f.type) << f.file;
        }
        EXPECT_EQ(job->GetLayers().size(), layers);
    }
}

// The copper stack follows the copper indexes L1 ... Ln, whatever the names.
TEST_F(KiCadPlotSets, StackOrderFollowsCopperIndexes) {
    const std::vector<std::wstring> four = {L"Top Layer", L"Inner2", L"Inner3", L"Bot Layer"};
    ReadSet(kStandardNames.files, true);
    EXPECT_EQ(CopperOrder(), four);
    ReadSet(kFrenchNames.files, true);
    EXPECT_EQ(CopperOrder(), four);
    EXPECT_EQ(ByFile("brd-GND_layer.gbr")->GetName(), std::wstring(L"Inner2"));
    ReadSet(kGermanNames.files, true);
    EXPECT_EQ(CopperOrder(), (std::vector<std::wstring>{L"Top Layer", L"Bot Layer"}));
}

// A user-named inner layer recognised as copper carries its nets: the track
// on the top copper and the one on the third layer meet at the via and are
// one board net.
TEST_F(KiCadPlotSets, UserNamedInnerLayerKeepsItsNets) {
    for (const PlotSet* set : {&kStandardNames, &kFrenchNames}) {
        SCOPED_TRACE(set->what);
        ReadSet(set->files, true);
        const bool french = set == &kFrenchNames;
        ZrLayerref* top = RefByFile(french ? "brd-Dessus.gbr" : "brd-F_Cu.gbr");
        ZrLayerref* third = RefByFile(french ? "brd-VDD_layer.gbr" : "brd-In2_Cu.gbr");
        ZrLayerref* second = RefByFile(french ? "brd-GND_layer.gbr" : "brd-In1_Cu.gbr");
        ASSERT_TRUE(top && third && second);
        job->GetWorkStep()->ExtractBoardNet(2.54e-4);
        EXPECT_EQ(top->GetNets().size(), 1u);
        EXPECT_EQ(third->GetNets().size(), 1u);
        EXPECT_GT(FirstBoardNet(top), 0);
        EXPECT_EQ(FirstBoardNet(top), FirstBoardNet(third));
        EXPECT_NE(FirstBoardNet(top), FirstBoardNet(second));
    }
}

// The small set is a set: the outline finder takes the edge layer and finds
// the 80 x 50 mm board, with the attributes and by the names alike.
TEST_F(KiCadPlotSets, ThreeFileSetHasItsOutline) {
    for (const bool attributes : {true, false}) {
        SCOPED_TRACE(attributes ? "attributes" : "names");
        ReadSet(kThreeFiles.files, attributes);
        ASSERT_EQ(job->GetLayers().size(), 3u);
        EXPECT_EQ(ByFile("brd-F_Cu.gbr")->GetLayerType(), LAYER_SIGNAL);
        EXPECT_EQ(ByFile("brd-F_Silkscreen.gbr")->GetLayerType(), LAYER_SILK_SCREEN);
        AutoPCBSize finder;
        ASSERT_TRUE(finder.AutoPCBSizeAnalyze(job->GetWorkStep()));
        EXPECT_EQ(finder.profileLayer, RefByFile("brd-Edge_Cuts.gbr"));
        const BoundBox size = finder.GetPCBSize();
        EXPECT_NEAR(size.minx, 20.0, 0.01);
        EXPECT_NEAR(size.maxx, 100.0, 0.01);
        EXPECT_NEAR(size.miny, -70.0, 0.01);
        EXPECT_NEAR(size.maxy, -20.0, 0.01);
    }
}

// Without attributes the name rules decide alone, as they always did: KiCad's
// standard names are recognised, the French copper and masks are not (raw
// layers keeping their file names), "GND_layer" is copper without a place in
// the stack, and the user's "VDD_layer" is taken for a drill drawing. The
// table is the name rules' result; the attributes are what changes it.
TEST_F(KiCadPlotSets, WithoutAttributesTheNameRulesDecide) {
    struct Expected {
        const PlotSet* set;
        std::vector<std::pair<std::string, Recognised>> layers;
    };
    const std::vector<Expected> table = {
        {&kStandardNames,
         {{"brd-F_Cu.gbr", {L"Top Layer", LAYER_SIGNAL}},
          {"brd-In1_Cu.gbr", {L"Inner2", LAYER_SIGNAL}},
          {"brd-In2_Cu.gbr", {L"Inner3", LAYER_SIGNAL}},
          {"brd-B_Cu.gbr", {L"Bot Layer", LAYER_SIGNAL}},
          {"brd-F_Mask.gbr", {L"Top Solder", LAYER_SOLDER_MASK}},
          {"brd-B_Mask.gbr", {L"Bot Solder", LAYER_SOLDER_MASK}},
          {"brd-F_Silkscreen.gbr", {L"Top Silk", LAYER_SILK_SCREEN}},
          {"brd-B_Silkscreen.gbr", {L"Bot Silk", LAYER_SILK_SCREEN}},
          {"brd-F_Paste.gbr", {L"Top Paste", LAYER_SOLDER_PASTE}},
          {"brd-B_Paste.gbr", {L"Bot Paste", LAYER_SOLDER_PASTE}},
          {"brd-Edge_Cuts.gbr", {L"Outline", LAYER_ROUT}},
          {"brd-PTH.drl", {L"Drl", LAYER_DRILL}}}},
        {&kFrenchNames,
         {{"brd-Dessus.gbr", {L"brd-Dessus.gbr", LAYER_OTHER2}},
          {"brd-GND_layer.gbr", {L"brd-GND_layer.gbr", LAYER_SIGNAL}},
          {"brd-VDD_layer.gbr", {L"Drl Draw", LAYER_MASK}},
          {"brd-Dessous.gbr", {L"brd-Dessous.gbr", LAYER_OTHER2}},
          {"brd-Masque_Dessus.gbr", {L"brd-Masque_Dessus.gbr", LAYER_OTHER2}},
          {"brd-Masque_Dessous.gbr", {L"brd-Masque_Dessous.gbr", LAYER_OTHER2}},
          {"brd-Serigraphie_Dessus.gbr", {L"brd-Serigraphie_Dessus.gbr", LAYER_OTHER2}},
          {"brd-Creme_Dessus.gbr", {L"brd-Creme_Dessus.gbr", LAYER_OTHER2}},
          {"brd-Contours_PCB.gbr", {L"Outline", LAYER_ROUT}},
          {"brd-PTH.drl", {L"Drl", LAYER_DRILL}}}},
        {&kThreeFiles,
         {{"brd-F_Cu.gbr", {L"Top Layer", LAYER_SIGNAL}},
          {"brd-Edge_Cuts.gbr", {L"Outline", LAYER_ROUT}},
          {"brd-F_Silkscreen.gbr", {L"Top Silk", LAYER_SILK_SCREEN}}}},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.set->what);
        ReadSet(e.set->files, false);
        const auto got = Recognition(e.set->files);
        ASSERT_EQ(got.size(), e.layers.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, e.layers[i].first);
            EXPECT_EQ(got[i].second.name, e.layers[i].second.name) << got[i].first;
            EXPECT_EQ(got[i].second.type, e.layers[i].second.type) << got[i].first;
        }
    }
}

}  // namespace
