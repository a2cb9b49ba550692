// The ring of a plated hole in a rounded-rectangle pad (a custom symbol, as
// an aperture macro gives) with a wide track ending on the pad: every ring
// check measures the pad's own ring, never the narrower one the track alone
// would leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "auditcore/drillmask/DrillAnalyze.h"
#include "auditcore/drillmask/DrillRingSizeClassify.h"
#include "auditcore/drillmask/GcDrillCopperAnalyze.h"
#include "auditcore/drillmask/tests/gcdrill_fixture.h"
#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrStep.h"
#include "platform/testsupport/TestTempDir.h"

// A namespace of its own: the test sources of the program are compiled as
// one unit.
namespace track_on_pad {

// A 0.75 mm plated hole at (10, 10) in a square pad with rounded corners: a
// 1.3 mm pad with 0.325 mm corners leaves a ring of 0.275; a 2.0 mm one with
// 0.2 mm corners 0.625, its outline farther from the hole than the limits
// below all round. A 1.016 mm track ending inside the pad would leave 0.133
// alone.
struct PadRow {
    double size, corner, ring;
};
const PadRow kPads[] = {{1.3, 0.325, 0.275}, {2.0, 0.2, 0.625}};

struct TrackRow {
    const char* name;
    AcGePoint2d from, to;  // equal ends: no track
};

const TrackRow kTracks[] = {
    {"pad alone", {0, 0}, {0, 0}},
    {"track ending at the pad's centre", {10, 10}, {15, 10}},
    {"track ending at the pad's edge", {10.65, 10}, {15, 10}},
    {"track ending inside the pad, off the hole", {10.4, 10}, {15, 10}},
    {"track passing over the pad", {5, 10}, {15, 10}},
};

void PadWithTrack(GcBoard& b, const PadRow& pad, const TrackRow& row) {
    b.board.AddHole(b.drl, AcGePoint2d(10, 10), 0.75, 0);
    b.board.AddPad(b.gtl, AcGePoint2d(10, 10), b.board.RoundRect(b.gtl, pad.size, pad.size, pad.corner));
    if (!(row.from == row.to)) b.Track(b.gtl, row.from, row.to, 1.016);
    b.board.Finish();
}

// Every case of a pad, a track and a limit: a limit above the pad's ring
// lists the pad's ring; one below it lists nothing, track or not.
struct Case {
    PadRow pad;
    TrackRow track;
    double limit;
    bool Filed() const { return pad.ring < limit; }
    std::string Name() const {
        return std::to_string(pad.size) + " mm pad, " + track.name + ", limit " + std::to_string(limit);
    }
};

std::vector<Case> Cases() {
    std::vector<Case> out;
    for (double limit : {0.3, 0.2})
        for (const PadRow& pad : kPads)
            for (const TrackRow& track : kTracks) out.push_back({pad, track, limit});
    return out;
}

// Builds the board of every case and checks the rings an analysis lists
// there: what `rings` gives for the case and its board.
template <typename Rings>
void CheckEveryCase(Rings rings) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.Name());
        GcBoard b;
        PadWithTrack(b, c.pad, c.track);
        const std::vector<double> listed = rings(c, b);
        ASSERT_EQ(listed.size(), c.Filed() ? 1u : 0u);
        if (c.Filed()) {
            EXPECT_NEAR(listed[0], c.pad.ring, 1e-6);
        }
    }
}

TEST(RingWithTrackOnPad, ReportAudit) {
    CheckEveryCase([](const Case& c, GcBoard& b) {
        DrillAnalyze a;
        a.step = b.board.step();
        a.ringLimit = c.limit;
        a.startAnalyzeRingHole();
        std::vector<double> out;
        for (const HoleSegDistResult* r : a.pthRing) out.push_back(r->dist);
        return out;
    });
}

TEST(RingWithTrackOnPad, OrderAudit) {
    CheckEveryCase([](const Case& c, GcBoard& b) {
        GcDrillCopperAnalyze a;
        a.step = b.board.step();
        a.holeToCopper = false;
        a.ringPthOutLimit = c.limit;
        a.StartAnalyze();
        std::vector<double> out;
        for (const DistResult* r : a.ringPthOut) out.push_back(r->distance);
        return out;
    });
}

TEST(RingWithTrackOnPad, RingSizeClasses) {
    const platform::testing::TestTempDir dir("ring_track_on_pad");
    const std::filesystem::path json = dir / "ring_track_on_pad.json";
    CheckEveryCase([&](const Case& c, GcBoard& b) {
        DrillRingSizeClassify ring;
        ring.step = b.board.step();
        ring.ringLimit = c.limit;
        ring.jsonPath = json.wstring();
        EXPECT_TRUE(ring.StartAnalyze());
        std::vector<double> out;
        for (const RingInfo& r : ring.rings["drl"]) out.push_back(r.ring);
        return out;
    });
}

}  // namespace track_on_pad
