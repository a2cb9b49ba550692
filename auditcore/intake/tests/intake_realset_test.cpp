/*
 * Checks the renaming of layers on real board sets that were read from disk. GerberImport fills
 * the step of a TestBoard, and LayerAutoRename then names the layers from the format records the
 * import has gathered. The results are compared with a table of names and types, or used to count
 * the board nets with and without the non-plated drill file. Both tests skip when their folder is
 * absent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "auditcore/intake/LayerAutoRename.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/BoardNet.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

namespace fs = std::filesystem;

// Joins the path without touching the disk, so callers test whether the folder exists.
fs::path BoardDir(const char* name) {
    return fs::path(PELLORA_TESTDATA_DIR) / "tracespace/packages/fixtures/boards" / name;
}

// Imports the files (or every file of a folder) into the board's step and
// renames the layers as the intake does.
bool ImportAndRename(TestBoard& b, const std::vector<fs::path>& paths) {
    GerberImport* import = GerberImport::Create();
    import->SetJobW(b.job());
    import->SetStep(b.step());
    for (const fs::path& p : paths) import->paths.push_back(p.wstring());
    // StartImport needs the two counters by reference; nothing here reads them.
    std::atomic<int> done{0}, total{0};
    const bool ok = import->StartImport(done, total);
    // The renamer works on format records taken from the import object, so that object is released
    // after StartRename and not right after the import. A failed import skips the renaming but
    // still reaches the release.
    LayerAutoRename rename;
    rename.vecGerber = import->gerberFormats;
    rename.vecDrill = import->drillFormats;
    rename.pJob = b.job();
    if (ok) rename.StartRename();
    import->Release();
    return ok;
}

// One row per file: the name it had on disk, the name it must get and the type it must have.
struct Named {
    const wchar_t* file;
    const wchar_t* name;
    LayerType type;
};

// Name and kind the renaming gives each file of real sets; the kinds and
// sides agree with each set's manifest.
TEST(IntakeRealSets, LayerAutoRenameNamesAndKinds) {
    struct Set {
        const char* dir;
        std::vector<Named> layers;
    };
    const std::vector<Set> sets = {
        {"arduino-uno",
         {{L"arduino-uno.cmp", L"Top Layer", LAYER_SIGNAL},
          {L"arduino-uno.sol", L"Bot Layer", LAYER_SIGNAL},
          {L"arduino-uno.stc", L"Top Solder", LAYER_SOLDER_MASK},
          {L"arduino-uno.sts", L"Bot Solder", LAYER_SOLDER_MASK},
          {L"arduino-uno.plc", L"Top Silk", LAYER_SILK_SCREEN},
          {L"arduino-uno.gko", L"Outline", LAYER_ROUT},
          {L"arduino-uno.drd", L"Drl", LAYER_DRILL}}},
        {"clockblock",
         {{L"clockblock-F_Cu.gbr", L"Top Layer", LAYER_SIGNAL},
          {L"clockblock-B_Cu.gbr", L"Bot Layer", LAYER_SIGNAL},
          {L"clockblock-F_Mask.gbr", L"Top Solder", LAYER_SOLDER_MASK},
          {L"clockblock-B_Mask.gbr", L"Bot Solder", LAYER_SOLDER_MASK},
          {L"clockblock-F_SilkS.gbr", L"Top Silk", LAYER_SILK_SCREEN},
          {L"clockblock-B_SilkS.gbr", L"Bot Silk", LAYER_SILK_SCREEN},
          {L"clockblock-F_Paste.gbr", L"Top Paste", LAYER_SOLDER_PASTE},
          {L"clockblock-Edge_Cuts.gbr", L"Outline", LAYER_ROUT}}},
    };
    for (const Set& set : sets) {
        const fs::path dir = BoardDir(set.dir);
        // Skipping leaves the whole test, so a missing second folder also ends the loop here.
        if (!fs::exists(dir)) GTEST_SKIP() << "no test data";
        TestBoard b;
        ASSERT_TRUE(ImportAndRename(b, {dir})) << set.dir;
        for (const Named& n : set.layers) {
            // Looked up by old name, as the present name is what the test is about.
            ZrLayerref* found = nullptr;
            for (ZrLayerref* ref : b.step()->GetAllLayerref())
                if (std::wcscmp(ref->GetLayer()->GetOldName(), n.file) == 0) found = ref;
            ASSERT_NE(found, nullptr) << set.dir;
            EXPECT_STREQ(found->GetLayer()->GetName(), n.name) << set.dir;
            EXPECT_EQ(found->GetLayer()->GetLayerType(), n.type) << set.dir;
        }
    }
}

// The number of distinct board nets on the signal layers.
std::size_t SignalBoardNets(ZrStep* step) {
    // Needs ExtractBoardNet to have run on the step. The first shape of each layer net supplies
    // the board net id, and the set merges layers: a board net present on three signal layers
    // counts once. Nets without shapes are passed over, as front() needs an element.
    std::set<int> nets;
    for (ZrLayerref* lr : step->GetAllLayerref()) {
        if (!lr->GetLayer() || lr->GetLayer()->GetLayerType() != LAYER_SIGNAL) continue;
        for (const auto& net : lr->GetNets())
            if (!net.second.empty()) nets.insert(net.second.front()->GetBoardNetId());
    }
    return nets.size();
}

// A 12-layer set with a plated and a non-plated through drill whose
// non-plated file sorts first: the plated drill is the main one, and the
// non-plated holes join no nets, so the board nets are those of the set
// without the non-plated file.
TEST(IntakeRealSets, NonPlatedDrillJoinsNoNets) {
    const fs::path dir = fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/siemens";
    if (!fs::exists(dir)) GTEST_SKIP() << "no test data";
    std::vector<fs::path> all, withoutNpth;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Plain text that comes with the set and is no layer data.
        if (name == "LICENSE" || name == "README") continue;
        all.push_back(entry.path());
        if (name.find("NonPlated") == std::string::npos) withoutNpth.push_back(entry.path());
    }
    // A directory listing has no fixed order. Sorting gives the same import order in each run and
    // puts ThruHoleNonPlated before ThruHolePlated, the harder case for choosing the main drill.
    std::sort(all.begin(), all.end());
    std::sort(withoutNpth.begin(), withoutNpth.end());
    // Indexed by the loop flag: nets[1] is the count with the non-plated file, nets[0] the count
    // without it.
    std::size_t nets[2] = {0, 0};
    for (int withNpth : {1, 0}) {
        TestBoard b;
        ASSERT_TRUE(ImportAndRename(b, withNpth ? all : withoutNpth));
        if (withNpth) {
            ZrLayer* plated = nullptr;
            ZrLayer* nonPlated = nullptr;
            for (ZrLayer* layer : b.job()->GetLayers()) {
                const std::wstring old = layer->GetOldName();
                // ThruHolePlated is not contained in ThruHoleNonPlated, so the two searches cannot
                // pick the same layer.
                if (old.find(L"ThruHolePlated") != std::wstring::npos) plated = layer;
                if (old.find(L"ThruHoleNonPlated") != std::wstring::npos) nonPlated = layer;
            }
            ASSERT_TRUE(plated && nonPlated);
            EXPECT_EQ(std::wstring(plated->GetName()), L"Drl");
            EXPECT_EQ(std::wstring(nonPlated->GetName()), L"Drl1");
            EXPECT_TRUE(IsNonPlatedDrillLayer(nonPlated));
        }
        // Runs after the renaming, because the plating found there decides which holes may join
        // nets. SignalBoardNets reads the ids assigned here.
        b.step()->ExtractBoardNet(2.54e-4);
        nets[withNpth] = SignalBoardNets(b.step());
    }
    // A lower bound on the count keeps the equality below from passing on two sets without nets.
    EXPECT_GT(nets[0], 100u);
    EXPECT_EQ(nets[1], nets[0]) << nets[0];
}

}  // namespace
