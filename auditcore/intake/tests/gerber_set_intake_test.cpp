#include <gtest/gtest.h>

#include "auditcore/intake/GerberSetIntake.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

TEST(LayerBackupTest, CopiesEveryEntityIntoANewLayerOfTheSameStep) {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"Top Layer", LAYER_SIGNAL);
    board.AddLine(top, {0, 0}, {10, 0}, 0.2);
    board.AddRoundPad(top, {5, 5}, 1.0);
    board.AddRectRegion(top, BoundBox(1, 3, 2, 4));
    board.Finish();

    ZrLayerref* copy = LayerBackup(top);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), board.step());
    ASSERT_NE(copy->GetLayer(), nullptr);
    EXPECT_STREQ(copy->GetLayer()->GetName(), L"Top Layer_cpy");
    EXPECT_EQ(board.job()->GetLayer(L"Top Layer_cpy"), copy->GetLayer());
    EXPECT_EQ(board.step()->GetLayerrefByLayer(copy->GetLayer()), copy);

    std::vector<ZrEntity*> src = top->GetAllEntity();
    std::vector<ZrEntity*> dst = copy->GetAllEntity();
    ASSERT_EQ(dst.size(), src.size());
    for (std::size_t i = 0; i < src.size(); ++i) {
        EXPECT_NE(dst[i], src[i]);
        EXPECT_EQ(dst[i]->GetEntityType(), src[i]->GetEntityType());
    }
    // The source is untouched.
    EXPECT_EQ(top->GetAllEntity().size(), 3u);
}

TEST(LayerBackupTest, NullWithoutLayerOrStep) {
    EXPECT_EQ(LayerBackup(nullptr), nullptr);
    ZrLayerref* loose = ZrLayerref::Create();
    EXPECT_EQ(LayerBackup(loose), nullptr);  // no layer, no step
    loose->Release();

    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayer* layer = top->GetLayer();
    top->SetLayer(nullptr);
    EXPECT_EQ(LayerBackup(top), nullptr);
    top->SetLayer(layer);
}

TEST(GetMaximumEntityTest, PicksTheFirstOfTheLargest) {
    TestBoard board;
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

    EXPECT_EQ(GetMaximumEntity({a, b, c}), b);
    EXPECT_EQ(GetMaximumEntity({}), nullptr);
    EXPECT_EQ(GetMaximumEntity({e1}), e1);  // a single one is returned as it is
    EXPECT_EQ(GetMaximumEntity({e1, e2}), nullptr);
}

}  // namespace
