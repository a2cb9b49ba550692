#pragma once

// The public Allegro four-layer set (with its IPC-D-356 netlist) read through
// the Gerber import, for the tests that compare real copper with a netlist.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"

namespace allegro_set {

inline std::filesystem::path Folder() {
    return std::filesystem::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/allegro";
}

// Imports the files of the set into the step: the drill file is read again
// in its format from nc_param.txt (inch 2.4, no zeros left out), the copper
// and paste layers are named by their file names as the layer recognition
// knows them. A file may stand in another folder under its own name.
inline void Import(ZrJob* job, ZrStep* step, const std::vector<std::filesystem::path>& files) {
    GerberImport* g = GerberImport::Create();
    g->SetJobW(job);
    g->SetStep(step);
    for (const std::filesystem::path& f : files) g->paths.push_back(ZrStringToWString(f.string()));
    std::atomic<int> done{0}, total{0};
    EXPECT_TRUE(g->StartImport(done, total));
    g->Release();
    const struct {
        const char* file;
        const wchar_t* name;
        LayerType type;
    } names[] = {
        {"l1_primary.art", L"gtl", LAYER_SIGNAL},      {"l2_gnd.art", L"l2", LAYER_SIGNAL},
        {"l3_vcc.art", L"l3", LAYER_SIGNAL},           {"l4_secondary.art", L"gbl", LAYER_SIGNAL},
        {"paste_prm.art", L"gtp", LAYER_SOLDER_PASTE}, {"paste_sec.art", L"gbp", LAYER_SOLDER_PASTE},
    };
    for (ZrLayerref* r : step->GetAllLayerref()) {
        ZrLayer* layer = r->GetLayer();
        if (r->GetFileFormat()->GetFileType() == FILE_EXCELLON) {
            FileFormat* f = r->GetFileFormat();
            f->SetDigtalFormatX(2, 4);
            f->SetDigtalFormatY(2, 4);
            f->SetUnitType(ZR_UNIT_INCH);
            f->SetToolUnit(ZR_UNIT_INCH);
            f->SetLZero(ZERO_NONE);
            r->ClearAllEntity();
            r->ClearAllSymbol();
            ExcellonParse(f, r).ImportExcellon();
            r->Update();
            layer->SetLayerType(LAYER_DRILL);
            layer->SetName(L"drl1-4");
            continue;
        }
        const std::string file = std::filesystem::path(ZrWStringToString(layer->GetOldName())).filename().string();
        for (const auto& n : names)
            if (file == n.file) {
                layer->SetLayerType(n.type);
                layer->SetName(n.name);
            }
    }
}

}  // namespace allegro_set
