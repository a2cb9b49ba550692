// User symbols (features placed at a pad) and the process-wide symbol cache.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "boardkit/model/SymbolManagement.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrFontParse.h"
#include "boardkit/model/ZrGlDraw.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolUser.h"
#include "boardkit/model/ZrText.h"
#include "boardkit/model/tests/entity_test_util.h"
#include "boardkit/model/tests/gl_test_util.h"
#include "geometry/testsupport/TestMath.h"

namespace {

using entity_fixture::Layer;
using entity_fixture::Rect;
using geo_test::Owned;
using gl_test::At;
using gl_test::BitmapCanvas;
using gl_test::CountColour;
using gl_test::CountLit;
using pellora_test::kPi;

// The caller takes over the returned flash and must pass it on, to Adopt, to AppendEntity or to an
// Owned.
ZrFlash* Pad(double x, double y, ZrSymbol* s, bool positive = true) {
    ZrFlash* f = ZrFlash::Create();
    f->SetPosition(AcGePoint2d(x, y));
    f->SetSymbol(s);
    f->SetPositive(positive);
    return f;
}

// A user symbol on layer in step `members` (positive 10 x 10 square at
// (-10, 0), negative one at (10, 0)), used by a pad at (50, 50) of layer in
// step `board`, whose layer is red.
struct Placed {
    // Declared before board and so destroyed after it: the user symbol held by board lists
    // entities that belong to this layer.
    Layer members;
    Layer board;
    ZrLayer* layer = ZrLayer::Create();
    ZrSymbolUser* user = ZrSymbolUser::Create();
    ZrFlash* pad = nullptr;
    // Red sits in the lowest byte, so the 0xFF0000 used as a pass colour below is blue.
    static constexpr std::uint32_t kRed = 0x0000FF;

    Placed() {
        // A 10 x 10 square reaches 5 to each side, so with the pad at (50, 50) the members cover x
        // 35 to 45 and x 55 to 65, both y 45 to 55.
        ZrSymbolRect* square = members.Add(Rect(10, 10));
        members.Adopt(Pad(-10, 0, square));
        members.Adopt(Pad(10, 0, square, false));
        user->SetLayer(members.layer);
        user->SetName(L"fid");
        board.Add(user);
        layer->SetColor(kRed);
        board.layer->SetLayer(layer);
        pad = board.Adopt(Pad(50, 50, user));
    }
    ~Placed() { layer->Release(); }
};

TEST(ZrSymbolUserTest, EmptySymbolDrawsAndMeasuresNothing) {
    BitmapCanvas canvas(64, 64);
    Owned<ZrSymbolUser> empty(ZrSymbolUser::Create());
    // The pad sits in the middle of the canvas, so anything it drew would show up in the count.
    Owned<ZrFlash> pad(Pad(32, 32, empty.get()));
    pad->Draw(canvas.ctx);
    EXPECT_EQ(CountLit(canvas.Picture()), 0);
    // The box has to be invalid, not a zero-sized one at the origin, which a caller could mistake
    // for a real extent.
    EXPECT_FALSE(empty->GetBoundBox().IsValid());
    std::vector<ZrGeoShape*> shapes;
    empty->TransToGeoShape(AcGePoint2d(1, 1), 0.5, shapes);
    EXPECT_TRUE(shapes.empty());
    EXPECT_EQ(empty->GetSymbolType(), SYMBOL_USER);
}

// The pad is drawn in the colour its layer's pass set for it: the layer's,
// the pad's own, or the channel colour of a measuring picture whatever the
// layer's colour (a picture whose pixels count must see the pad in it).
TEST(ZrSymbolUserTest, MembersDrawByPolarityColourAndHighlight) {
    struct Case {
        const char* name;
        bool negView, highlight;
        std::uint32_t pass;                // the colour the pass set
        // A negative member is expected as 0, black, except under highlight, where both polarities
        // turn white.
        std::uint32_t positive, negative;  // at the member centres
    } cases[] = {
        {"layer colour", false, false, Placed::kRed, Placed::kRed, 0},
        {"own colour", false, false, 0x00FF00, 0x00FF00, 0},
        {"channel of a measuring picture", false, false, 0xFF0000, 0xFF0000, 0},
        {"highlight", false, true, Placed::kRed, 0xFFFFFF, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh board for each case keeps the highlight flag set on one pad from reaching the
        // next case.
        Placed p;
        BitmapCanvas canvas(100, 100);
        // Grey background separates a member drawn in black (0) from pixels that were never
        // touched.
        canvas.ctx->SetBackgroundColor(0x404040);
        canvas.ctx->Clear();
        canvas.ctx->SetNegViewState(c.negView);
        p.pad->SetUsersymboldraw(c.highlight);
        // The pass colour has to be current before Draw. The layer stays red in all four cases, so
        // the green and blue rows show that the pad does not look up the layer's colour itself.
        SetGlColour(c.pass);
        p.pad->Draw(canvas.ctx);
        const platform::Bitmap& b = canvas.Picture();
        // One unit is one pixel here: pad (50, 50) plus member (-10, 0) gives (40, 50), and the
        // added 0.5 samples the middle of a pixel.
        EXPECT_EQ(At(b, 40.5, 50.5), c.positive);
        EXPECT_EQ(At(b, 60.5, 50.5), c.negative);
        EXPECT_EQ(At(b, 20.5, 20.5), 0x404040u);
    }

    // Negative view on: the negative member is drawn black, then once more
    // in the pad's colour through the checkerboard.
    Placed p;
    BitmapCanvas canvas(100, 100);
    canvas.ctx->SetBackgroundColor(0x404040);
    canvas.ctx->Clear();
    canvas.ctx->SetNegViewState(true);
    SetGlColour(Placed::kRed);
    p.pad->Draw(canvas.ctx);
    const platform::Bitmap& b = canvas.Picture();
    long red = 0, black = 0;
    // The window of 8 x 8 pixels stays one pixel inside the negative square (x 55 to 65, y 45 to
    // 55), so its edges cannot upset the counts.
    for (int y = 46; y < 54; ++y)
        for (int x = 56; x < 64; ++x) {
            const std::uint32_t px = At(b, x + 0.5, y + 0.5);
            red += px == Placed::kRed;
            black += px == 0;
            // The first column has no left neighbour inside the window; from the second on, a
            // checkerboard must change colour at each step.
            if (x > 56) {
                EXPECT_NE(px, At(b, x - 0.5, y + 0.5)) << x << "," << y;
            }
        }
    // Strict alternation splits each row of 8 into 4 and 4, which makes 32 of each colour over 8
    // rows.
    EXPECT_EQ(red, 32);
    EXPECT_EQ(black, 32);
    // Negative view leaves the positive member solid.
    EXPECT_EQ(At(b, 40.5, 50.5), Placed::kRed);
}

TEST(ZrSymbolUserTest, PlacementTurnsAndMovesEveryMember) {
    Layer members;
    ZrSymbolRect* bar = members.Add(Rect(2, 1));
    ZrFlash* member = members.Adopt(Pad(3, 0, bar));
    Owned<ZrSymbolUser> user(ZrSymbolUser::Create());
    user->SetLayer(members.layer);
    std::vector<ZrGeoShape*> shapes;
    // A quarter turn takes the member from (3, 0) to (0, 3), and the move by (10, 20) then puts it
    // at (10, 23). A turn the other way would give y = 17, and moving before turning would give
    // another centre altogether. The 2 x 1 bar ends up 1 wide and 2 high.
    user->TransToGeoShape(AcGePoint2d(10, 20), kPi / 2, shapes);
    ASSERT_EQ(shapes.size(), 1u);
    const BoundBox box = shapes[0]->GetBoundBox();
    EXPECT_NEAR(box.maxx - box.minx, 1, 1e-9);
    EXPECT_NEAR(box.maxy - box.miny, 2, 1e-9);
    EXPECT_NEAR(box.Center().x, 10, 1e-9);
    EXPECT_NEAR(box.Center().y, 23, 1e-9);
    // The converted shapes belong to the caller, who has to release them.
    for (ZrGeoShape* s : shapes) s->Release();
    // The member itself did not move.
    EXPECT_EQ(member->GetPosition().x, 3);
    // The symbol's box is in its own coordinates and ignores the placement above: centre 3 plus
    // half the width of 2 gives 4.
    EXPECT_NEAR(user->GetBoundBox().maxx, 4, 1e-12);

    // A clone lists the same members.
    Owned<ZrSymbol> clone(user->Clone());
    ASSERT_EQ(static_cast<ZrSymbolUser*>(clone.get())->GetEntities().size(), 1u);
    // Equal pointers mean that the clone shares the member, so a change to the member shows
    // through both symbols.
    EXPECT_EQ(static_cast<ZrSymbolUser*>(clone.get())->GetEntities()[0], member);
}

TEST(ZrSymbolUserTest, MirrorVariantsFormOneFamilyAndOwnTheirTextCopies) {
    Layer members;
    ZrSymbolRect* bar = members.Add(Rect(2, 1));
    members.Adopt(Pad(3, 1, bar));
    ZrFontParse font;
    ASSERT_TRUE(font.SetDirFont(GetBuiltinStandardFont(), "standard"));
    ZrText* label = ZrText::Create();
    label->SetFontParse(&font);
    label->SetFont("standard");
    label->SetSize(1, 1);
    label->SetText("R");
    label->SetPosition(AcGePoint2d(0, 2));
    // Comes last, once font, size, text and position are set.
    label->GenerateText();
    members.Adopt(label);

    ZrSymbolUser* user = members.Add(ZrSymbolUser::Create());
    user->SetName(L"logo");
    user->SetLayer(members.layer);
    ASSERT_EQ(user->GetEntities().size(), 2u);

    bool created = false;
    // The first argument picks the mirroring: 0 for X, 1 for Y, 2 for XY. The flag reports whether
    // the returned symbol is new; if so the caller has to give it an owner, as members.Add does
    // below.
    ZrSymbol* y = user->SetToMirroring(1, &created);
    ASSERT_NE(y, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(std::wstring(y->GetName()), L"logo_YMirror");
    EXPECT_EQ(y->GetSymbolIndex(), -1);
    members.Add(y);
    // With the flag false the result already has an owner and must not be added again.
    EXPECT_EQ(user->SetToMirroring(1, &created), y);
    EXPECT_FALSE(created);
    // Mirroring twice about the same axis cancels out, so the variant leads back to its source and
    // no third symbol is made.
    EXPECT_EQ(y->SetToMirroring(1, &created), user);
    EXPECT_FALSE(created);
    // 3 is outside the range of mirrorings and yields null.
    EXPECT_EQ(user->SetToMirroring(3, &created), nullptr);

    // The pad copy joined the members' layer in step, marked; the text copy
    // joined none and belongs to the variant.
    const auto& copies = static_cast<ZrSymbolUser*>(y)->GetEntities();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_TRUE(copies[0]->IsUsersymbolentity() && copies[1]->IsUsersymbolentity());
    EXPECT_EQ(copies[0]->GetParent(), members.layer);
    EXPECT_EQ(copies[1]->GetParent(), nullptr);
    // Y mirroring negates the member's y about the symbol's origin: 1 becomes -1.
    EXPECT_NEAR(static_cast<ZrFlash*>(copies[0])->GetPosition().y, -1, 1e-12);
    // The original pad, the label and the pad copy make 3; a text copy added to the layer would
    // have made it 4.
    EXPECT_EQ(members.EntityCount(), 3u);
    Owned<ZrSymbolUser> again(ZrSymbolUser::Create());
    again->SetLayer(members.layer);
    // The layer now holds 3 entities, yet a new symbol on it lists 2: marked copies are skipped.
    // Otherwise one symbol's mirrored members would turn up in another symbol on the same layer.
    EXPECT_EQ(again->GetEntities().size(), 2u);

    // X and Y variants know each other through XY.
    ZrSymbol* x = members.Add(user->SetToMirroring(0, &created));
    EXPECT_TRUE(created);
    // Undoing X while keeping Y is what XY does to an X variant, so the existing Y variant is
    // found although x and y were each made from user.
    EXPECT_EQ(x->SetToMirroring(2, &created), y);
    EXPECT_EQ(y->SetToMirroring(2, &created), x);
    EXPECT_EQ(x->SetToMirroring(0, &created), user);
}

TEST(ZrSymbolUserTest, ReleasedVariantLeavesNoLinkBehind) {
    Layer members;
    members.Adopt(Pad(3, 1, members.Add(Rect(2, 1))));
    ZrSymbolUser* user = members.Add(ZrSymbolUser::Create());
    user->SetLayer(members.layer);
    bool created = false;
    ZrSymbol* y = user->SetToMirroring(1, &created);
    // The variant was never added to a layer, so this release ends it, and user must forget it at
    // that moment.
    y->Release();
    ZrSymbol* fresh = user->SetToMirroring(1, &created);
    // The flag is checked because comparing pointers would prove nothing: the new variant may land
    // at the freed address. A stale link would have returned the old pointer with the flag false.
    EXPECT_TRUE(created);
    members.Add(fresh);
}

// A job whose user symbol "pad" is drawn by a circle of radius 0.5; two
// layers in step of its step each place it with a user symbol of their own.
struct ResizeBoard {
    ZrJob* job = ZrJob::Create();
    ZrStep* step = ZrStep::Create();
    ZrLayerref* drawing = ZrLayerref::Create();
    ZrLayerref* top = ZrLayerref::Create();
    ZrLayerref* bottom = ZrLayerref::Create();

    ResizeBoard() {
        job->AppendStep(step);
        ZrLayer* layer = ZrLayer::Create();
        layer->SetName(L"pad");
        drawing->SetLayer(layer);
        ZrSymbolCircle* r = entity_fixture::Circle(0.5);
        drawing->AppendMirrorSymbol(r);
        drawing->AppendEntity(Pad(0, 0, r));
        // The key matches the name L"pad" that Place gives its symbols; resizing finds the drawing
        // through that name.
        job->AppendSymbolUser("pad", drawing);
        step->AppendLayerref(top);
        step->AppendLayerref(bottom);
    }
    // Releasing the job is the whole teardown: the step, the drawing and the two layers have been
    // handed over to it, directly or through the step.
    ~ResizeBoard() { job->Release(); }
    ZrFlash* Place(ZrLayerref* l, double x) {
        // Each call makes a separate symbol, even for two pads on one layer, so pads that share a
        // symbol after a resize came to share it through the resize.
        ZrSymbolUser* user = ZrSymbolUser::Create();
        user->SetLayer(drawing);
        user->SetName(L"pad");
        l->AppendMirrorSymbol(user);
        ZrFlash* f = Pad(x, 0, user);
        l->AppendEntity(f);
        return f;
    }
    static double MemberRadius(ZrSymbol* s) {
        auto* user = dynamic_cast<ZrSymbolUser*>(s);
        // -1 stands for anything but a single circle member and fails the radius comparisons
        // without a crash.
        if (!user || user->GetEntities().size() != 1) return -1;
        auto* c = dynamic_cast<ZrSymbolCircle*>(user->GetEntities()[0]->GetSymbol());
        return c ? c->GetRadius() : -1;
    }
};

TEST(ZrSymbolUserTest, ResizingGoesThroughTheJobsDrawings) {
    ResizeBoard b;
    ZrFlash* first = b.Place(b.top, 0);
    ZrFlash* second = b.Place(b.top, 5);
    ZrFlash* other = b.Place(b.bottom, 0);
    ZrSymbol* original = first->GetSymbol();

    // The name counts in steps of 0.0254, so this resize gives the suffix ^1. The amount is added
    // to the diameter, hence half of it, 0.0127, to the radius.
    first->ResizeGlobal(0.0254, 0);
    ZrSymbol* grown = first->GetSymbol();
    ASSERT_NE(grown, original);
    EXPECT_EQ(std::wstring(grown->GetName()), L"pad^1");
    EXPECT_TRUE(b.top->IsSymbolIn(grown));
    EXPECT_NEAR(ResizeBoard::MemberRadius(grown), 0.5 + 0.0127, 1e-12);
    // The job keeps the resized drawing under the new name, where later resizes to that size look
    // it up.
    ZrLayerref* kept = b.job->GetSymbolUser("pad^1");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::wstring(kept->GetLayer()->GetName()), L"pad^1");
    EXPECT_NEAR(ResizeBoard::MemberRadius(original), 0.5, 1e-12) << "the source drawing is untouched";

    // The same size again finds the symbol and the drawing made before.
    second->ResizeGlobal(0.0254, 0);
    // second started with its own symbol, yet now shares grown: within a layer the match goes by
    // name.
    EXPECT_EQ(second->GetSymbol(), grown);
    other->ResizeGlobal(0.0254, 0);
    // Symbols are kept per layer, so bottom gets its own, while the members come from the one
    // drawing in the job; the entity lists are equal pointer by pointer.
    EXPECT_NE(other->GetSymbol(), grown);
    EXPECT_TRUE(b.bottom->IsSymbolIn(other->GetSymbol()));
    EXPECT_EQ(dynamic_cast<ZrSymbolUser*>(other->GetSymbol())->GetEntities(),
              dynamic_cast<ZrSymbolUser*>(grown)->GetEntities());
    EXPECT_EQ(b.job->GetSymbolUser("pad^1"), kept);

    // Sizes accumulate in the name.
    first->ResizeGlobal(0.0254, 0);
    // The second step is added to the first, giving ^2 and not a second suffix. The radius is 0.5
    // + 2 x 0.0127 = 0.5254.
    EXPECT_EQ(std::wstring(first->GetSymbol()->GetName()), L"pad^2");
    EXPECT_NEAR(ResizeBoard::MemberRadius(first->GetSymbol()), 0.5 + 0.0254, 1e-12);
}

TEST(ZrSymbolUserTest, ResizingWithoutJobOrDrawingLeavesThePad) {
    ResizeBoard b;
    ZrFlash* placed = b.Place(b.top, 0);
    // The new name has no drawing in the job, so there is nothing to resize.
    placed->GetSymbol()->SetName(L"unknown");
    ZrSymbol* before = placed->GetSymbol();
    placed->ResizeGlobal(0.1, 0);
    EXPECT_EQ(placed->GetSymbol(), before);
    // 0.1 / 0.0254 = 3.937008 is the suffix a successful resize would have used; a failed one must
    // not leave a drawing under it.
    EXPECT_EQ(b.job->GetSymbolUser("unknown^3.937008"), nullptr);

    Layer loose;  // in no step and no job
    ZrSymbolUser* user = loose.Add(ZrSymbolUser::Create());
    // The name would match a drawing in b's job, but this layer has no way to reach that job.
    user->SetName(L"pad");
    ZrFlash* pad = loose.Adopt(Pad(0, 0, user));
    pad->ResizeGlobal(0.1, 0);
    EXPECT_EQ(pad->GetSymbol(), user);
}

// ------------------------------------------------------------ symbol cache

TEST(SymbolManagementTest, SizesShareSymbolsPerKeyWithOneCounter) {
    // A local cache starts its counter afresh, which lets the test expect exact index numbers.
    SymbolManagement cache;
    // These made-up addresses serve purely as keys; the cache must not dereference them.
    auto* a = reinterpret_cast<ZrLayerref*>(0x1000);
    auto* b = reinterpret_cast<ZrLayerref*>(0x2000);
    auto* job = reinterpret_cast<ZrJob*>(0x3000);

    // The literal's type picks the overload: an int such as 3 looks up an index and makes nothing,
    // a double such as 0.1 asks for a size.
    EXPECT_EQ(cache.GetSymbolCircleInlayerrefBy(a, 3), nullptr);
    ZrSymbol* c = cache.GetSymbolCircleInlayerrefBy(a, 0.1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetSymbolIndex(), 1);
    EXPECT_EQ(c->GetSymbolType(), SYMBOL_CIRCLE);
    EXPECT_EQ(cache.GetSymbolCircleInlayerrefBy(a, 0.1), c);
    // Radii 5e-9 apart count as the same size.
    EXPECT_EQ(cache.GetSymbolCircleInlayerrefBy(a, 0.1 + 5e-9), c);
    ZrSymbol* other = cache.GetSymbolCircleInlayerrefBy(b, 0.1);
    EXPECT_NE(other, c);
    // The counter runs across keys and kinds, so an index is not repeated under another layer.
    EXPECT_EQ(other->GetSymbolIndex(), 2);

    // No side below 1e-8: nothing made, the counter stays.
    EXPECT_EQ(cache.GetSymbolRectInJobBy(job, 0.5, 0), nullptr);
    EXPECT_EQ(cache.GetSymbolObRoundInlayerrefBy(a, 0.0, 0.5), nullptr);
    ZrSymbol* r = cache.GetSymbolRectInJobBy(job, 0.5, 0.25);
    EXPECT_EQ(r->GetSymbolIndex(), 3);
    EXPECT_EQ(r->GetSymbolType(), SYMBOL_RECT);
    EXPECT_EQ(cache.GetSymbolRectInJobBy(job, 0.5, 0.25), r);
    // Width and height are not interchangeable. The turned rectangle is a new symbol and takes
    // index 4, which is why the obround below gets 5.
    EXPECT_NE(cache.GetSymbolRectInJobBy(job, 0.25, 0.5), r);
    ZrSymbol* o = cache.GetSymbolObRoundInJobBy(job, 0.5, 0.25);
    EXPECT_EQ(o->GetSymbolType(), SYMBOL_OBROUND);
    EXPECT_EQ(o->GetSymbolIndex(), 5);

    // A radius below 1e-8 gets the 0.01 circle, the same one every time (a
    // plain 0 would pick the index lookup).
    ZrSymbol* tiny = cache.GetSymbolCircleInJobBy(job, 0.0);
    EXPECT_DOUBLE_EQ(static_cast<ZrSymbolCircle*>(tiny)->GetRadius(), 0.01);
    EXPECT_EQ(cache.GetSymbolCircleInJobBy(job, 0.0), tiny);
    // The fallback circle is filed under its real radius, so asking for 0.01 outright finds it
    // too.
    EXPECT_EQ(cache.GetSymbolCircleInJobBy(job, 0.01), tiny);

    // Index lookups by kind and key.
    EXPECT_EQ(cache.GetSymbolCircleInlayerrefBy(a, 1), c);
    // Index 2 exists but belongs to b; a lookup must match the key as well as the number.
    EXPECT_EQ(cache.GetSymbolCircleInlayerrefBy(a, 2), nullptr);
    EXPECT_EQ(cache.GetSymbolCircleInlayerrefBy(b, 2), other);
    EXPECT_EQ(cache.GetSymbolRectInJobBy(job, 3), r);
    EXPECT_EQ(cache.GetSymbolObRoundInJobBy(job, 5), o);
    EXPECT_EQ(cache.GetSymbolObRoundInlayerrefBy(a, 5), nullptr);
    EXPECT_EQ(cache.GetSymbolRectInlayerrefBy(a, 3), nullptr);
    EXPECT_EQ(cache.GetSymbolCircleInJobBy(job, tiny->GetSymbolIndex()), tiny);
}

TEST(SymbolManagementTest, OneCacheServesEveryThread) {
    SymbolManagement* cache = SymbolManagement::GetSymbolManagement();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(SymbolManagement::m_SymbolManagement, cache);
    auto* key = reinterpret_cast<ZrLayerref*>(0x4000);
    // Sized up front and never resized, so each thread can append to its own list without a lock.
    std::vector<std::vector<ZrSymbol*>> got(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // The radii run from 0.05 to 0.5 in ten sizes, each requested 20 times per thread, so
            // the threads compete to create the same symbols.
            for (int i = 0; i < 200; ++i) got[t].push_back(cache->GetSymbolCircleInlayerrefBy(key, 0.05 * (i % 10 + 1)));
        });
    for (std::thread& t : threads) t.join();
    std::set<ZrSymbol*> distinct;
    std::set<int> indexes;
    for (const auto& list : got)
        for (ZrSymbol* s : list) distinct.insert(s), indexes.insert(s->GetSymbolIndex());
    // A race between lookup and creation would show as more than ten symbols. Counts are compared,
    // not index values, because other users of the shared cache may have advanced its counter.
    EXPECT_EQ(distinct.size(), 10u);
    EXPECT_EQ(indexes.size(), 10u);
    // All threads ask for the sizes in the same order, so their lists must match pointer by
    // pointer.
    for (int t = 1; t < 8; ++t) EXPECT_EQ(got[t], got[0]);
}

}  // namespace
