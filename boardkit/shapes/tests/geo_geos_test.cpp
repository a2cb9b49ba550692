// Shape clearances against a reference table computed once with GEOS
// (make_geos_pairs.py): random pairs of stroked segments and arcs, circles,
// turned rectangles and surfaces with holes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// A failed read leaves the stream in its failed state, so callers need no check here. ReadTable
// tests the stream once at the end of the line.
AcGePoint2d ReadPoint(std::istream& in) {
    double x = 0, y = 0;
    in >> x >> y;
    return AcGePoint2d(x, y);
}

// Reads a kind word and then its numbers, and hands the new shape to the caller to release. An
// unknown word gives null.
ZrGeo* ReadShape(std::istream& in) {
    std::string kind;
    in >> kind;
    if (kind == "seg") {
        // Separate declarations fix the order of the reads. As two arguments of one call they
        // could be read in either order, which would exchange the ends.
        const AcGePoint2d s = ReadPoint(in), e = ReadPoint(in);
        double h = 0;
        in >> h;
        return new ZrGeoSeg(s, e, h);
    }
    if (kind == "arc") {
        const AcGePoint2d s = ReadPoint(in), e = ReadPoint(in), c = ReadPoint(in);
        int ccw = 0, full = 0;
        double h = 0;
        in >> ccw >> full >> h;
        return new ZrGeoArc(s, e, c, ccw != 0, h, full != 0);
    }
    if (kind == "circle") {
        const AcGePoint2d c = ReadPoint(in);
        double r = 0;
        in >> r;
        return new ZrGeoCircle(c, r);
    }
    if (kind == "quad") {
        ZrGeoQuad* q = ZrGeoQuad::Create();
        for (int i = 0; i < 4; ++i) q->m_points.push_back(ReadPoint(in));
        return q;
    }
    if (kind == "surface") {
        ZrGeoSurface* s = ZrGeoSurface::Create();
        int loops = 0;
        in >> loops;
        // Each loop starts with its own word: "poly" is followed by a count and that many points,
        // and any other word is read as a circle with centre and radius.
        for (int i = 0; i < loops; ++i) {
            std::string type;
            in >> type;
            if (type == "poly") {
                int n = 0;
                in >> n;
                std::vector<AcGePoint2d> pts;
                for (int k = 0; k < n; ++k) pts.push_back(ReadPoint(in));
                s->AppendLoop(PointListToLoop(pts));
            } else {
                const AcGePoint2d c = ReadPoint(in);
                double r = 0;
                in >> r;
                s->AppendLoop(CircleToLoop(c, r, false));
            }
        }
        return s;
    }
    return nullptr;
}

// Holds plain pointers, so copies share the shapes and the test releases them once. The clearance
// is compared for pairs that do not touch.
struct Pair {
    std::string text;
    ZrGeo* a = nullptr;
    ZrGeo* b = nullptr;
    double clearance = 0;
    bool touching = false;
};

std::vector<Pair> ReadTable() {
    std::ifstream file(std::string(PELLORA_SOURCE_DIR) + "/boardkit/shapes/tests/data/geos_pairs.txt");
    std::vector<Pair> pairs;
    std::string line;
    while (std::getline(file, line)) {
        // Bars become blanks so that the stream reads over them like other white space.
        for (char& c : line)
            if (c == '|') c = ' ';
        std::istringstream in(line);
        Pair p;
        p.text = line.substr(0, 120);
        p.a = ReadShape(in);
        p.b = ReadShape(in);
        int touching = 0;
        in >> p.clearance >> touching;
        p.touching = touching != 0;
        // Reads after a failure fail too, so this single check covers the whole line. A bad line
        // is reported and the rest of the table is still read.
        if (!in || !p.a || !p.b) {
            ADD_FAILURE() << "unreadable line: " << line;
            ZrGeo::Release(p.a);
            ZrGeo::Release(p.b);
            continue;
        }
        pairs.push_back(p);
    }
    return pairs;
}

// Clearances agree within 1e-4 mm, both ways; overlapping pairs give 0
// exactly; apart, the nearest points lie on both shapes, the result apart.
TEST(ZrGeoGeosTableTest, ClearancesAgreeWithGeos) {
    std::vector<Pair> pairs = ReadTable();
    // A table that cannot be opened gives no pairs and would otherwise pass without checking
    // anything.
    ASSERT_GE(pairs.size(), 300u);
    int touching = 0;
    for (Pair& p : pairs) {
        SCOPED_TRACE(p.text);
        // The second turn exchanges the shapes, so the points are checked against first and second
        // and not against a and b.
        for (int way = 0; way < 2; ++way) {
            ZrGeo* first = way ? p.b : p.a;
            ZrGeo* second = way ? p.a : p.b;
            AcGePoint2d p1, p2;
            const double d = first->DistanceTo(second, p1, p2);
            if (p.touching) {
                EXPECT_EQ(d, 0) << "way " << way;
                // Leaves this turn alone, so the other order is still measured and the shapes are
                // still released below.
                continue;
            }
            EXPECT_NEAR(d, p.clearance, 1e-4) << "way " << way;
            EXPECT_NEAR(p1.distanceTo(p2), d, 1e-9);
            AcGePoint2d unused;
            EXPECT_NEAR(first->DistanceToPoint(p1, unused), 0, 1e-9);
            EXPECT_NEAR(second->DistanceToPoint(p2, unused), 0, 1e-9);
        }
        touching += p.touching;
        p.a->Release();
        p.b->Release();
    }
    // Makes sure the table holds enough overlapping pairs for the exact 0 to be tested as well.
    EXPECT_GT(touching, 50);
}

}  // namespace
