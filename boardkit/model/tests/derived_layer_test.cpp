// The names of the layers a tool derives from the board: a tool replaces only
// its own earlier output and never a layer it did not make.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boardkit/model/ZrDerivedLayer.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"

namespace {

constexpr char kTool[] = "bool_layer_testTool";
constexpr char kOtherTool[] = "bool_layer_otherTool";

// A null mark leaves the layer unmarked, which stands for a layer the user made. The returned
// pointer is borrowed: the tests release the job and not the layers added here.
ZrLayer* Add(ZrJob* job, const wchar_t* name, const char* mark = nullptr) {
    ZrLayer* layer = ZrLayer::Create();
    layer->SetName(name);
    if (mark) MarkDerivedLayer(layer, mark);
    job->AppendLayer(layer);
    return layer;
}

// Copies the names in job order, so comparing the result with an expected list checks the order as
// well as which layers are left.
std::vector<std::wstring> Names(const ZrJob* job) {
    std::vector<std::wstring> out;
    for (ZrLayer* l : job->GetLayers()) out.emplace_back(l->GetName());
    return out;
}

}  // namespace

TEST(DerivedLayer, TheMarkNamesTheTool) {
    // This layer never joins a job, so the test has to release it itself.
    ZrLayer* layer = ZrLayer::Create();
    EXPECT_FALSE(IsDerivedLayer(layer, kTool));
    MarkDerivedLayer(layer, kTool);
    EXPECT_TRUE(IsDerivedLayer(layer, kTool));
    EXPECT_FALSE(IsDerivedLayer(layer, kOtherTool));
    EXPECT_FALSE(IsDerivedLayer(nullptr, kTool));
    layer->Release();
}

TEST(DerivedLayer, AClaimReplacesOnlyTheToolsOwnEarlierOutput) {
    struct Layer {
        const wchar_t* name;
        const char* mark;  // null: the user's layer
    };
    // Each row builds a fresh job and makes one claim. The claim yields a name and adds no layer:
    // the free name row still leaves just "top".
    const struct {
        const char* what;
        std::vector<Layer> layers;
        std::wstring wanted;
        // With Replace, the tool's own layer under the wanted name is removed and the name used
        // again. With Keep, the same layer counts as taken, and board.data becomes board-2.data.
        EarlierOutput earlier;
        int source;  // index of the layer the tool reads, -1 none
        // Numbering starts at 2 and goes before the extension, as in board-2.data. A name without
        // an extension gets it at the end: gdd+1_cpy with its -2 taken gives gdd+1_cpy-3.
        std::wstring claimed;
        std::vector<std::wstring> left;  // the job's layers after the claim
    } cases[] = {
        {"free name", {{L"top", nullptr}}, L"board.data", EarlierOutput::Replace, -1, L"board.data", {L"top"}},
        {"the user's layer stays",
         {{L"board.data", nullptr}},
         L"board.data",
         EarlierOutput::Replace,
         -1,
         L"board-2.data",
         {L"board.data"}},
        {"the tool's earlier output is replaced",
         {{L"board.data", kTool}},
         L"board.data",
         EarlierOutput::Replace,
         -1,
         L"board.data",
         {}},
        {"another tool's output stays",
         {{L"board.data", kOtherTool}},
         L"board.data",
         EarlierOutput::Replace,
         -1,
         L"board-2.data",
         {L"board.data"}},
        {"kept when the history takes it back",
         {{L"board.data", kTool}},
         L"board.data",
         EarlierOutput::Keep,
         -1,
         L"board-2.data",
         {L"board.data"}},
        {"the layer the tool reads stays",
         {{L"board.data", kTool}},
         L"board.data",
         EarlierOutput::Replace,
         0,
         L"board-2.data",
         {L"board.data"}},
        {"an earlier output under the free name is replaced",
         {{L"board.data", nullptr}, {L"board-2.data", kTool}},
         L"board.data",
         EarlierOutput::Replace,
         -1,
         L"board-2.data",
         {L"board.data"}},
        {"taken free names are passed",
         {{L"gdd+1_cpy", nullptr}, {L"gdd+1_cpy-2", nullptr}},
         L"gdd+1_cpy",
         EarlierOutput::Replace,
         -1,
         L"gdd+1_cpy-3",
         {L"gdd+1_cpy", L"gdd+1_cpy-2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZrJob* job = ZrJob::Create();
        std::vector<ZrLayer*> made;
        // The pointers are stored in row order so that the source index can pick one of them.
        for (const Layer& l : c.layers) made.push_back(Add(job, l.name, l.mark));
        const ZrLayer* source = c.source >= 0 ? made[static_cast<size_t>(c.source)] : nullptr;
        EXPECT_EQ(ClaimDerivedLayerName(job, c.wanted, kTool, c.earlier, source), c.claimed);
        // This has to follow the claim, which may have removed a layer.
        EXPECT_EQ(Names(job), c.left);
        job->Release();
    }
    // Without a job no name can be taken, so the wanted name comes back unchanged.
    EXPECT_EQ(ClaimDerivedLayerName(nullptr, L"x.rou", kTool, EarlierOutput::Replace), L"x.rou");
}
