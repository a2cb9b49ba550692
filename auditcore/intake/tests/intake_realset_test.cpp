#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "auditcore/intake/LayerAutoRename.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

namespace fs = std::filesystem;

fs::path BoardDir(const char* name) {
    return fs::path(PELLORA_TESTDATA_DIR) / "tracespace/packages/fixtures/boards" / name;
}

// Imports every file of the folder into the board's step and renames the
// layers as the intake does.
bool ImportAndRename(TestBoard& b, const fs::path& dir) {
    GerberImport* import = GerberImport::Create();
    import->SetJobW(b.job());
    import->SetStep(b.step());
    import->paths.push_back(dir.wstring());
    std::atomic<int> done{0}, total{0};
    const bool ok = import->StartImport(done, total);
    LayerAutoRename rename;
    rename.vecGerber = import->gerberFormats;
    rename.vecDrill = import->drillFormats;
    rename.pJob = b.job();
    if (ok) rename.StartRename();
    import->Release();
    return ok;
}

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
        if (!fs::exists(dir)) GTEST_SKIP() << "no test data";
        TestBoard b;
        ASSERT_TRUE(ImportAndRename(b, dir)) << set.dir;
        for (const Named& n : set.layers) {
            ZrLayerref* found = nullptr;
            for (ZrLayerref* ref : b.step()->GetAllLayerref())
                if (std::wcscmp(ref->GetLayer()->GetOldName(), n.file) == 0) found = ref;
            ASSERT_NE(found, nullptr) << set.dir;
            EXPECT_STREQ(found->GetLayer()->GetName(), n.name) << set.dir;
            EXPECT_EQ(found->GetLayer()->GetLayerType(), n.type) << set.dir;
        }
    }
}

}  // namespace
