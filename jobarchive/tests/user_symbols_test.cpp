/*
 * Checks how a layer's "$" lines resolve to drawings stored under the job's symbols folder. Each
 * test writes small feature files, reads a layer through the fixture, then compares the layer's
 * symbol table, the job's shared drawings and the counts of dropped lines. The cases cover reuse
 * between layers, names that must not resolve, and symbols that refer to themselves, to each other
 * or through a long chain.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "boardkit/model/ZrSymbolUser.h"
#include "feature_fixture.h"
#include "test_packing.h"

namespace {

TEST(UserSymbols, ReadOncePerJobAndReused) {
    FeatureFixture f;
    f.dir.Write("symbols/pad_a/features", "$0 r10\nP 0 0 0 P 0 0\nL 0 0 1 0 0 P 0\n");
    // This symbol exists only in packed form, and its content is gzip although the name ends in
    // ".Z".
    f.dir.Write("symbols/pad_z/features.Z", PackText("$0 r20\nP 0 0 0 P 0 0\n", PackKind::kGzip));
    ASSERT_TRUE(f.Read("$0 pad_a\n$1 pad_z\nP 1 1 0 P 0 0\nP 2 2 1 P 0 0\n", 2));
    ZrSymbol* symbol = f.layerref->GetSymbol(0);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->GetSymbolType(), SYMBOL_USER);
    EXPECT_STREQ(symbol->GetName(), L"pad_a");
    EXPECT_EQ(static_cast<ZrSymbolUser*>(symbol)->GetEntities().size(), 2u);
    ASSERT_NE(f.layerref->GetSymbol(1), nullptr);
    EXPECT_EQ(f.Entities().size(), 2u);
    ZrLayerref* drawing = f.job->GetSymbolUser("pad_a");
    ASSERT_NE(drawing, nullptr);
    // Reading the packed symbol must leave no unpacked copy beside it in the job folder.
    EXPECT_FALSE(std::filesystem::exists(f.dir.Path("symbols/pad_z/features")));

    // A second layer finds the symbol in the job; the folder is not read again.
    std::filesystem::remove_all(f.dir.Path("symbols"));
    ZrLayerref* second = ZrLayerref::Create();
    // Symbol numbers belong to one layer: pad_a was 0 in the first and is 4 here, yet both lead to
    // the same drawing in the job.
    f.dir.Write("steps/pcb/layers/bot/features", "$4 pad_a\nP 1 1 4 P 0 0\n");
    ASSERT_TRUE(f.ReadFile("steps/pcb/layers/bot/features", 2, second));
    ASSERT_NE(second->GetSymbol(4), nullptr);
    EXPECT_EQ(second->GetAllEntity().size(), 1u);
    EXPECT_EQ(f.job->GetSymbolUser("pad_a"), drawing);
    second->Release();
}

TEST(UserSymbols, MissingOrRefusedNamesStayUndefined) {
    FeatureFixture f;
    // Files the hostile names would reach.
    f.dir.Write("evil/features", "$0 r10\nP 0 0 0 P 0 0\n");
    f.dir.Write("abs/features", "$0 r10\nP 0 0 0 P 0 0\n");
    f.dir.Write("symbols/a/b/features", "$0 r10\nP 0 0 0 P 0 0\n");
    // The explicit length 3 keeps the zero byte inside the last name; without it the string would
    // end after "a".
    const std::string names[] = {"missing", "../evil", f.dir.Path("abs"), "a/b", "..", std::string("a\0b", 3)};
    std::string text;
    for (std::size_t i = 0; i < std::size(names); ++i) text += "$" + std::to_string(i) + " " + names[i] + "\n";
    for (std::size_t i = 0; i < std::size(names); ++i) text += "P 0 0 " + std::to_string(i) + " P 0 0\n";
    ASSERT_TRUE(f.Read(text, 2));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(f.layerref->GetSymbol(static_cast<int>(i)), nullptr) << names[i];
        EXPECT_EQ(f.job->GetSymbolUser(names[i]), nullptr) << names[i];
    }
    EXPECT_TRUE(f.Entities().empty());
    // Six names give six dropped "$" lines, and the six pads that use those numbers are dropped
    // with them.
    EXPECT_EQ(f.drops['$'], std::size(names));
    EXPECT_EQ(f.drops['P'], std::size(names));
}

TEST(UserSymbols, SelfReferenceIsRefusedWithoutRecursion) {
    FeatureFixture f;
    f.dir.Write("symbols/self/features", "$0 self\n$1 r10\nP 0 0 0 P 0 0\nP 0 0 1 P 0 0\n");
    f.dir.Write("symbols/b/features", "$0 c\n$1 r10\nP 0 0 0 P 0 0\nP 0 0 1 P 0 0\n");
    f.dir.Write("symbols/c/features", "$0 b\n$1 r10\nP 0 0 0 P 0 0\nP 0 0 1 P 0 0\n");
    // A chain deeper than the cap.
    for (int i = 0; i < 40; ++i)
        f.dir.Write("symbols/d" + std::to_string(i) + "/features",
                    "$0 d" + std::to_string(i + 1) + "\n$1 r10\nP 0 0 0 P 0 0\nP 0 0 1 P 0 0\n");
    ASSERT_TRUE(f.Read("$0 self\n$1 b\n$2 d0\nP 0 0 0 P 0 0\nP 0 0 1 P 0 0\nP 0 0 2 P 0 0\n", 2));
    for (int i = 0; i < 3; ++i) ASSERT_NE(f.layerref->GetSymbol(i), nullptr) << i;
    // A refused inner reference does not undo the outer symbol, so all three pads of the layer
    // stay.
    EXPECT_EQ(f.Entities().size(), 3u);
    // Inside "self" the reference to itself is undefined: only its own pad.
    EXPECT_EQ(static_cast<ZrSymbolUser*>(f.layerref->GetSymbol(0))->GetEntities().size(), 1u);
    // Reading b leads to c while b is still unfinished, so c's own reference back to b is the one
    // left undefined.
    ZrLayerref* c = f.job->GetSymbolUser("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetSymbol(0), nullptr);
    // The chain has folders d0 to d39 only, so this tests the cap just as long as the cap plus one
    // stays below 40.
    EXPECT_EQ(f.job->GetSymbolUser("d" + std::to_string(FeatureContext::kMaxUserSymbolDepth + 1)), nullptr);
}

}  // namespace
