/*
 * Exercises the step that replaces drawn strokes by filled surfaces, first on solder mask layers
 * and then on signal layers lying under mask openings. Each test draws a small layer on a
 * TestBoard, runs a converter's StartLine2Pad and compares the entities left on the layer with
 * what was drawn. A result of 0 goes with strokes having been replaced, 1 with a layer left as it
 * was. The layer also carries a mark that it has been handled, which is set even when nothing was
 * converted, but not when the job was interrupted. The random tests derive their expected values
 * from net extraction and shape union, so they extract nets before they convert.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <map>
#include <random>
#include <vector>

#include "auditcore/intake/LayerLine2Pad.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/tests/model_bytes.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// The comparison adds 0 or 1 to the sum. The list is fetched anew on each call, so a count taken
// before a conversion says nothing about the layer after it.
int Count(ZrLayerref* layer, EntityType type) {
    int n = 0;
    for (ZrEntity* e : layer->GetAllEntity()) n += e->GetEntityType() == type;
    return n;
}

// A layer may have no attribute object, and the short circuit then makes it unmarked. The variant
// is read only after GetValue has reported success.
bool Marked(ZrLayerref* layer) {
    _variant_t v;
    return layer->GetObjectAttribute() && layer->GetObjectAttribute()->GetValue("bool_Layerref_Line2Pad", v) &&
           v.GetInt32() == 1;
}

// Each call builds a new converter, so whatever a second run knows about the first has to come
// from the layer itself. No job is handed over here, unlike in the interruption test.
int ConvertMask(ZrLayerref* mask) { return MaskLayerLine2Pad(mask).StartLine2Pad(); }

TEST(MaskLine2PadTest, LoneStrokeBecomesOneRegionOnce) {
    TestBoard b;
    ZrLayerref* mask = b.AddLayer(L"Top Solder", LAYER_SOLDER_MASK);
    b.AddLine(mask, AcGePoint2d(0, 0), AcGePoint2d(2, 0), 1.0);
    b.AddArc(mask, AcGePoint2d(20, 0), AcGePoint2d(10, 10), AcGePoint2d(10, 0), true, 1.0);
    EXPECT_FALSE(Marked(mask));
    EXPECT_EQ(ConvertMask(mask), 0);
    EXPECT_TRUE(Marked(mask));
    EXPECT_EQ(Count(mask, ENTITY_SEG), 0);
    EXPECT_EQ(Count(mask, ENTITY_ARC), 1);  // a lone arc stays
    ASSERT_EQ(Count(mask, ENTITY_SURFACE), 1);
    for (ZrEntity* e : mask->GetAllEntity()) {
        if (e->GetEntityType() != ENTITY_SURFACE) continue;
        ZrSurface* pad = static_cast<ZrSurface*>(e);
        EXPECT_TRUE(pad->IsLine2Pad());
        const BoundBox box = pad->GetBoundBox();  // the stadium of the stroke
        // The pen is 1.0 wide, so its round ends reach 0.5 past the stroke: 0 - 0.5 = -0.5 on the
        // left and 2 + 0.5 = 2.5 on the right.
        EXPECT_NEAR(box.minx, -0.5, 0.01);
        EXPECT_NEAR(box.maxx, 2.5, 0.01);
        EXPECT_NEAR(box.Height(), 1.0, 0.01);
    }
    // The second run has no stroke left to replace, so it reports 1 and must not lay another
    // region over the first.
    EXPECT_EQ(ConvertMask(mask), 1);
    EXPECT_EQ(Count(mask, ENTITY_SURFACE), 1);
}

// The limit on a group is exact and works as all or nothing: 300 strokes of one net are converted,
// while with 301 every stroke stays, not just the one above the limit.
TEST(MaskLine2PadTest, GroupLimitsAndZeroApertures) {
    struct Case {
        int strokes;
        double width;
        int result;
        const char* what;
    };
    const Case cases[] = {
        {300, 0.5, 0, "300 strokes are converted"},
        {301, 0.5, 1, "301 strokes stay"},
        {5, 0.0, 1, "zero-size apertures are never candidates"},
    };
    for (const Case& c : cases) {
        TestBoard b;
        ZrLayerref* mask = b.AddLayer(L"Top Solder", LAYER_SOLDER_MASK);
        ZrSymbol* round = b.Circle(mask, c.width);
        // Starts lie 0.01 apart and each stroke is 0.2 long, so each overlaps the next and the row
        // forms one net. With 301 strokes the last one starts at 3.0.
        for (int i = 0; i < c.strokes; ++i)
            b.AddLine(mask, AcGePoint2d(i * 0.01, 0), AcGePoint2d(i * 0.01 + 0.2, 0), round);
        EXPECT_EQ(ConvertMask(mask), c.result) << c.what;
        EXPECT_EQ(Count(mask, ENTITY_SEG), c.result == 0 ? 0 : c.strokes) << c.what;
        // The mark is expected for result 1 as well, since it records that the layer was looked
        // at, not that it changed.
        EXPECT_TRUE(Marked(mask)) << c.what;
    }
}

// Four strokes run round a 5 by 5 square and enclose a hole. The fifth touches the right side at x
// = 5 and so joins their net. One hole keeps the whole net from being converted, including the
// stroke that encloses nothing.
TEST(MaskLine2PadTest, RingLeavesTheWholeNet) {
    TestBoard b;
    ZrLayerref* mask = b.AddLayer(L"Top Solder", LAYER_SOLDER_MASK);
    ZrSymbol* round = b.Circle(mask, 0.5);
    const std::vector<AcGePoint2d> c = RectPoints(BoundBox(0, 5, 0, 5));
    // The modulo closes the ring: for the last corner, i = 3, the end index is (3 + 1) % 4 = 0,
    // the first corner again.
    for (std::size_t i = 0; i < c.size(); ++i) b.AddLine(mask, c[i], c[(i + 1) % c.size()], round);
    b.AddLine(mask, AcGePoint2d(5, 2), AcGePoint2d(8, 2), round);  // same net, no hole of its own
    EXPECT_EQ(ConvertMask(mask), 1);
    EXPECT_EQ(Count(mask, ENTITY_SEG), 5);
    EXPECT_EQ(Count(mask, ENTITY_SURFACE), 0);
}

using Outline = std::vector<std::pair<double, double>>;

// Copies the positions out, so the result stays valid after the loop's shape is released and can
// be sorted and compared. Two outlines are equal only if they start at the same vertex and run the
// same way round.
Outline OutlineOf(ZrGeoLoop* loop) {
    Outline out;
    for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v))
        out.emplace_back(v->GetPosition().x, v->GetPosition().y);
    return out;
}

// Many pads on one layer, each drawn by its own bunch of strokes, convert
// each into the union of its own strokes, vertex for vertex, however many
// nets the layer holds: the grouping by net keeps every net's strokes, in
// layer order, and takes away exactly the converted strokes.
TEST(MaskLine2PadTest, ManyNetsConvertEachPadIntoTheUnionOfItsStrokes) {
    TestBoard b;
    ZrLayerref* mask = b.AddLayer(L"Top Solder", LAYER_SOLDER_MASK);
    // The seed is fixed, so a failure can be repeated with the same engine sequence.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> off(-0.4, 0.4), width(0.1, 0.3);
    std::uniform_int_distribution<int> strokes(1, 6);
    std::map<ZrEntity*, int> padOf;
    const int pads = 150;
    for (int pad = 0; pad < pads; ++pad) {
        // Pads sit on a grid of 15 columns with a pitch of 3: pad 37 lies at (37 % 15) * 3 = 21
        // and (37 / 15) * 3 = 6. A stroke reaches at most 0.4 plus half a pen of 0.15 from the
        // centre along either axis, so neighbouring pads cannot touch and merge their nets.
        const AcGePoint2d c((pad % 15) * 3.0, (pad / 15) * 3.0);
        ZrSymbol* pen = b.Circle(mask, width(rng));
        // Every stroke crosses the centre: one net, no hole.
        for (int k = strokes(rng); k > 0; --k) {
            // The factor lies between 0.2 and 1.0, so the far end falls on the other side of the
            // centre. With dx = 0.2 and back = 0.5 the stroke runs from c.x + 0.2 to c.x - 0.1.
            // The three draws are made in this order because declarators are evaluated one after
            // the other.
            const double dx = off(rng), dy = off(rng), back = 0.2 + (off(rng) + 0.4);
            padOf[b.AddLine(mask, AcGePoint2d(c.x + dx, c.y + dy), AcGePoint2d(c.x - back * dx, c.y - back * dy),
                            pen)] = pad;
        }
        if (pad % 10 == 0) b.AddArc(mask, AcGePoint2d(c.x + 1.4, c.y), AcGePoint2d(c.x + 1.2, c.y + 0.2),
                                    AcGePoint2d(c.x + 1.2, c.y), true, 0.1);  // a lone arc stays
    }
    // The union of each pad's strokes, taken in layer order.
    mask->NetExtract(0.000254);
    std::vector<std::vector<ZrGeoShape*>> outlines(pads);
    list_head* head = mask->GetGeoShapeHead();
    // The list is circular and its head is no shape, so the walk ends on coming back to the head.
    // It has to happen before the conversion, which takes away the strokes whose addresses are the
    // keys of padOf. Arcs were never entered there and are passed over.
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrGeoShape* shape = ZrGeoShape::FromLink(p);
        auto it = padOf.find(shape->GetSourceEntity());
        if (it != padOf.end()) outlines[it->second].push_back(ZrGeoShape::Create(shape->GetGeoRef()->TransToSurface()));
    }
    std::vector<Outline> expected;
    for (std::vector<ZrGeoShape*>& group : outlines) {
        std::vector<ZrGeoShape*> united;
        // The union is built from the shapes in the order they were collected. Its results and its
        // inputs are separate references, so both groups are released, the results only after
        // their outline has been copied.
        Contourize(group, united);
        for (ZrGeoShape* u : united) {
            expected.push_back(OutlineOf(static_cast<ZrGeoSurface*>(u->GetGeoRef())->GetOutline()));
            u->Release();
        }
        for (ZrGeoShape* s : group) s->Release();
    }
    // Each pad has at least one stroke and so yields at least one outline. Without this check, two
    // empty lists would compare as equal further down.
    ASSERT_GE(expected.size(), static_cast<std::size_t>(pads));

    EXPECT_EQ(ConvertMask(mask), 0);
    std::vector<Outline> got;
    for (ZrEntity* e : mask->GetAllEntity()) {
        if (e->GetEntityType() != ENTITY_SURFACE) continue;
        list_head* loops = static_cast<ZrSurface*>(e)->GetLoopHead();
        // A loop list whose head points to itself is empty, and FromLink on the head would yield
        // no real loop.
        ASSERT_NE(loops->next, loops);
        got.push_back(OutlineOf(ZrGeoLoop::FromLink(loops->next)));
    }
    // The order of the surfaces on the layer need not follow the pad numbers, so both lists are
    // sorted before the exact comparison.
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(Count(mask, ENTITY_SEG), 0);
    EXPECT_EQ(Count(mask, ENTITY_ARC), pads / 10);
}

// The digest of a layer's entities with their marks and derived shapes.
std::string EntityDigest(ZrLayerref* layer) {
    // Entities are written in layer order, so a changed order alters the digest just as a changed
    // entity does.
    camio_test::ModelBytes out;
    for (ZrEntity* e : layer->GetAllEntity()) camio_test::PutEntity(out, e);
    return camio_test::Hex(camio_test::Digest(camio_test::kDigestStart, out.str()));
}

std::string ShapeDigest(ZrLayerref* layer) {
    return camio_test::Hex(camio_test::Digest(camio_test::kDigestStart, camio_test::ShapeBytes(layer)));
}

// Whether the layer waits for an update, and whether it has an entity index.
std::pair<bool, bool> IndexState(ZrLayerref* layer) {
    return {layer->IsDirty(), layer->GetEntSpaceIndex() != nullptr};
}

// The conversion of random mask layers gives the same entities, and the
// checks the same nets afterwards, whether the layer's nets were extracted
// before it or not. A layer without a candidate stroke (flashes, regions,
// strokes of zero-size apertures, negative strokes) is marked and keeps
// every entity as it was, its index in the state an extraction leaves; a
// layer with candidates is converted.
TEST(MaskLine2PadTest, ResultDoesNotDependOnNetsExtractedBefore) {
    using Draw = std::function<void(TestBoard&, ZrLayerref*, std::mt19937&)>;
    std::uniform_real_distribution<double> at(0, 20), size(0.2, 1.5);
    auto pads = [&](TestBoard& b, ZrLayerref* mask, std::mt19937& rng) {
        for (int i = 0; i < 40; ++i) b.AddRoundPad(mask, AcGePoint2d(at(rng), at(rng)), size(rng));
        for (int i = 0; i < 8; ++i) {
            const double x = at(rng), y = at(rng);
            b.AddRectRegion(mask, BoundBox(x, x + size(rng), y, y + size(rng)));
        }
    };
    auto strokes = [&](TestBoard& b, ZrLayerref* mask, std::mt19937& rng, double width, bool positive) {
        // The end lies 0.2 to 1.5 to the right of the start and between 0.6 below and 0.7 above
        // it, so strokes lean both ways and none has zero length.
        for (int i = 0; i < 30; ++i) {
            const AcGePoint2d from(at(rng), at(rng));
            const AcGePoint2d to(from.x + size(rng), from.y + size(rng) - 0.8);
            b.AddLine(mask, from, to, width)->SetPositive(positive);
        }
    };
    struct Case {
        const char* what;
        Draw draw;
        int result;
    };
    const Case cases[] = {
        {"empty layer", [](TestBoard&, ZrLayerref*, std::mt19937&) {}, 1},
        {"flashes and regions", pads, 1},
        {"zero-size strokes", [&](TestBoard& b, ZrLayerref* m, std::mt19937& r) { pads(b, m, r), strokes(b, m, r, 0, true); }, 1},
        {"negative strokes", [&](TestBoard& b, ZrLayerref* m, std::mt19937& r) { pads(b, m, r), strokes(b, m, r, 0.3, false); }, 1},
        {"strokes among pads", [&](TestBoard& b, ZrLayerref* m, std::mt19937& r) { pads(b, m, r), strokes(b, m, r, 0.3, true); }, 0},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            std::string digests[2];
            std::pair<bool, bool> state[2];
            // Round 0 converts the layer as drawn, round 1 extracts its nets first. Both build
            // their own board and restart the generator from the same seed, so they begin with the
            // same drawing.
            for (int extractedBefore = 0; extractedBefore < 2; ++extractedBefore) {
                TestBoard b;
                ZrLayerref* mask = b.AddLayer(L"Top Solder", LAYER_SOLDER_MASK);
                std::mt19937 rng(seed);
                c.draw(b, mask, rng);
                if (extractedBefore) mask->NetExtract(0.000254);
                // Taken after the optional extraction, so the derived shapes are part of it. In
                // round 0 they are not there yet, which is why only round 1 is compared with this
                // digest.
                const std::string before = EntityDigest(mask);
                EXPECT_EQ(ConvertMask(mask), c.result) << c.what << " " << seed;
                EXPECT_TRUE(Marked(mask)) << c.what;
                // Unconverted, with the derived shapes the extraction gave.
                if (c.result == 1 && extractedBefore) {
                    EXPECT_EQ(EntityDigest(mask), before) << c.what << " " << seed;
                }
                // Read before the next extraction, which would otherwise show its own effect on
                // the index instead of what the conversion left behind.
                state[extractedBefore] = IndexState(mask);
                mask->NetExtract(0.000254);
                digests[extractedBefore] = EntityDigest(mask) + ShapeDigest(mask);
            }
            EXPECT_EQ(state[0], state[1]) << c.what << " " << seed;
            EXPECT_EQ(digests[0], digests[1]) << c.what << " " << seed;
        }
    }
}

// A run under a set interrupt flag reports 1 and leaves the layer unmarked, which lets a later run
// still convert it once the flag is cleared.
TEST(MaskLine2PadTest, InterruptedExtractionLeavesTheLayerForLater) {
    TestBoard b;
    ZrLayerref* mask = b.AddLayer(L"Top Solder", LAYER_SOLDER_MASK);
    b.AddLine(mask, AcGePoint2d(0, 0), AcGePoint2d(2, 0), 1.0);
    b.job()->setInterrupt(true);
    MaskLayerLine2Pad first(mask);
    // The interrupt flag is held by the job, so the converter is given the job before it starts.
    first.job = b.job();
    EXPECT_EQ(first.StartLine2Pad(), 1);
    EXPECT_FALSE(Marked(mask));
    EXPECT_EQ(Count(mask, ENTITY_SEG), 1);
    // A layer without candidates is left for later too.
    ZrLayerref* padsOnly = b.AddLayer(L"Bot Solder", LAYER_SOLDER_MASK);
    b.AddRoundPad(padsOnly, AcGePoint2d(0, 0), 1.0);
    MaskLayerLine2Pad idle(padsOnly);
    idle.job = b.job();
    EXPECT_EQ(idle.StartLine2Pad(), 1);
    // The result 1 is also what a finished run gives for a layer without strokes. Only the missing
    // mark tells that this one was broken off.
    EXPECT_FALSE(Marked(padsOnly));
    b.job()->setInterrupt(false);
    MaskLayerLine2Pad second(mask);
    second.job = b.job();
    EXPECT_EQ(second.StartLine2Pad(), 0);
    EXPECT_EQ(Count(mask, ENTITY_SEG), 0);
}

// A signal layer under the openings of its mask.
class SignalLine2PadTest : public ::testing::Test {
protected:
    int Convert() { return SignalLayerLine2Pad(signal, mask).StartLine2Pad(); }
    // Members are initialised in the order of their declaration, so the board has to stand before
    // the two layers that it creates.
    TestBoard b;
    ZrLayerref* mask = b.AddLayer(L"Top Solder", LAYER_SOLDER_MASK);
    ZrLayerref* signal = b.AddLayer(L"Top Layer", LAYER_SIGNAL);
};

// An unmarked opening has to be neither too small nor too large: 1.0 converts the stroke under it,
// 0.29 and 6.0 do not. The line2pad attribute on the opening lifts both limits.
TEST_F(SignalLine2PadTest, OpeningSizes) {
    struct Case {
        double side;
        bool marked;
        bool converted;
    };
    const Case cases[] = {{0.29, false, false}, {6.0, false, false}, {1.0, false, true},
                          {0.29, true, true},   {6.0, true, true}};
    double x = 0;
    std::vector<ZrSeg*> strokes;
    for (const Case& c : cases) {
        ZrSurface* opening = b.AddRectRegion(mask, BoundBox(x, x + c.side, 0, c.side));
        if (c.marked) opening->SetLine2PadAttri();
        const double mid = c.side / 2;
        // The stroke is centred and, with its pen, fits the smallest opening too: for side 0.29 it
        // covers 0.045 to 0.245. The size of the opening is thus what separates the cases.
        strokes.push_back(b.AddLine(signal, AcGePoint2d(x + mid - 0.05, mid), AcGePoint2d(x + mid + 0.05, mid), 0.1));
        // Openings start 10 apart and are at most 6 wide, so none overlaps another.
        x += 10;
    }
    EXPECT_EQ(Convert(), 0);
    const std::vector<ZrEntity*> left = signal->GetAllEntity();
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        // Strokes are looked up by address only. A converted one is gone from the layer, so its
        // pointer is compared but never followed.
        const bool kept = std::find(left.begin(), left.end(), strokes[i]) != left.end();
        EXPECT_EQ(kept, !cases[i].converted) << i;
    }
}

// Strokes of one net under one opening are measured together. The 4 by 12 pair is converted
// although it is longer and larger in area than the diagonal stroke, which stays, so neither the
// longer side nor the area alone decides.
TEST_F(SignalLine2PadTest, CombinedBoxLimit) {
    ZrSurface* tall = b.AddRectRegion(mask, BoundBox(0, 5, 0, 13));
    tall->SetLine2PadAttri();
    ZrSymbol* round = b.Circle(signal, 1.0);
    b.AddLine(signal, AcGePoint2d(0.5, 0.5), AcGePoint2d(0.5, 11.5), round);   // 4 x 12 together
    b.AddLine(signal, AcGePoint2d(0.5, 0.5), AcGePoint2d(3.5, 0.5), round);
    ZrSurface* square = b.AddRectRegion(mask, BoundBox(20, 26, 0, 6));
    square->SetLine2PadAttri();
    b.AddLine(signal, AcGePoint2d(20.5, 0.5), AcGePoint2d(25.1, 5.1), round);  // 5.1 x 5.1
    EXPECT_EQ(Convert(), 0);
    // Three strokes were drawn: the two that meet at (0.5, 0.5) give way to a single surface, and
    // the diagonal one remains.
    EXPECT_EQ(Count(signal, ENTITY_SEG), 1);
    EXPECT_EQ(Count(signal, ENTITY_SURFACE), 1);
}

// The first stroke starts at 0.098 with a pen of 0.2, so it reaches to -0.002, outside the opening
// but within the tolerance. The flash under the same opening stays, since only strokes are
// replaced.
TEST_F(SignalLine2PadTest, EdgesFlashesAndHoles) {
    b.AddRectRegion(mask, BoundBox(0, 2, 0, 2));
    // Touching the left edge within 0.00254 counts as inside the box.
    ZrSeg* edge = b.AddLine(signal, AcGePoint2d(0.098, 1), AcGePoint2d(1, 1), 0.2);
    b.AddRoundPad(signal, AcGePoint2d(1.5, 1.5), 0.3);
    // The second outline cuts a hole into this opening. The stroke placed under it covers x from
    // 12.4 to 13.1 and y from 2.9 to 3.1, clear of the hole, and still stays: an opening with a
    // hole converts nothing.
    b.AddRegion(mask, {RectPoints(BoundBox(10, 14, 0, 4)), RectPoints(BoundBox(11, 12, 1, 2))});
    ZrSeg* underHoled = b.AddLine(signal, AcGePoint2d(12.5, 3), AcGePoint2d(13, 3), 0.2);
    EXPECT_EQ(Convert(), 0);
    const std::vector<ZrEntity*> left = signal->GetAllEntity();
    EXPECT_EQ(std::count(left.begin(), left.end(), edge), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), underHoled), 1);
    EXPECT_EQ(Count(signal, ENTITY_FLASH), 1);
}

// A null mask is a valid argument: no stroke can lie under an opening, so the result is 1, yet the
// layer is marked as handled.
TEST_F(SignalLine2PadTest, NoMaskStillMarks) {
    b.AddLine(signal, AcGePoint2d(0, 0), AcGePoint2d(1, 0), 0.2);
    EXPECT_EQ(SignalLayerLine2Pad(signal, nullptr).StartLine2Pad(), 1);
    EXPECT_TRUE(Marked(signal));
    EXPECT_EQ(Count(signal, ENTITY_SEG), 1);
}

}  // namespace
