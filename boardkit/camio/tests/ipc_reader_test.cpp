// The IPC-D-356 reader: factory, units, fixed-column fields, file limits and
// the real netlists of the shared test data.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boardkit/camio/IPCParseDevice.h"
#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/camio/tests/ipc_test_util.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;
using ipc_test::Line;
using ipc_test::Rec;

namespace {

// Ties a device from Create() to its Release(), so that a test which stops early at a failed
// assertion still gives it back. Create() returns null for a path it does not accept, and
// unique_ptr does not call the deleter for null. Most tests go through Read(), which parses a
// written file and returns copies of its records.
struct DeviceDeleter {
    void operator()(IPCParseDevice* d) const { IPCParseDevice::Release(d); }
};
using Device = std::unique_ptr<IPCParseDevice, DeviceDeleter>;

// Reads the lines through a device without a step.
std::vector<IPC_POINT_INFORMATION_EX> Read(const std::vector<std::string>& lines, bool crlf = false) {
    // Declared before the device, so the device is released first and the folder with its file is
    // removed after it.
    platform::testing::TestTempDir dir{"pellora_ipc"};
    Device d(IPCParseDevice::Create(nullptr, ipc_test::WriteFile(dir.path(), "n.ipc", lines, crlf)));
    // ASSERT_EQ cannot be used here because it returns without a value, which a function returning
    // a vector does not allow.
    EXPECT_EQ(d->ParseIPCFile(), 0);
    std::vector<IPC_POINT_INFORMATION_EX> out;
    IPC_POINT_INFORMATION_EX r;
    for (int i = 0; d->GetIPCDataBy(i, r); ++i) out.push_back(r);
    return out;
}

// The far coordinate is 1e23 units, about 2.5e20 mm, beyond even a 64-bit integer, which ends near
// 9.2e18. The near one is 762 mm. The bad record stands between two good ones to show that reading
// goes on after it, and its net name NX would reveal it among the results.
TEST(IpcReader, RecordsOutOfAnyBoardAreSkipped) {
    // A coordinate of 24 digits overflows every grid cell number; the
    // record is left out and the others are read.
    const std::string far = "327NX               U1    -1          A01X+100000000000000000000000Y+300000X0300Y0500R000 S1";
    const std::string near = "327N0               U1    -1          A01X+300000Y+300000X0300Y0500R000 S1";
    const std::vector<IPC_POINT_INFORMATION_EX> records = Read({"P  UNITS CUST 0", near, far, near, "999"});
    ASSERT_EQ(records.size(), 2u);
    for (const IPC_POINT_INFORMATION_EX& r : records) EXPECT_EQ(r.netName, "N0");
}

// The whole extension of the last path part has to fit, in any letter case: ipc2, d35 and d3566
// are refused, and a dot in a folder name does not count. None of these files is written, so the
// factory judges the path alone and does not need the file to exist.
TEST(IpcFactory, NetlistExtensionsInAnyCase) {
    const struct {
        const char* path;
        bool device;
    } cases[] = {{"board.IPC", true},   {"a/b.Ipc", true},     {"board.ipc2", false}, {"board.txt", false},
                 {"board", false},      {"x.ipc/b", false},    {"board.d356", true},  {"BOARD.D356", true},
                 {"panel.356", true},   {"board.d35", false},  {"board.d3566", false}, {"x.d356/b", false}};
    for (const auto& c : cases) {
        Device d(IPCParseDevice::Create(nullptr, c.path));
        EXPECT_EQ(d != nullptr, c.device) << c.path;
    }
}

TEST(IpcFactory, KiCadNetlistNameIsRead) {
    Rec r;
    r.net = "VCC";
    r.x = 1000;
    r.y = 2000;
    platform::testing::TestTempDir dir{"pellora_ipc"};
    // CUST 1 makes a unit 0.001 mm, so the 1000 and 2000 in the record become 1 mm and 2 mm.
    Device d(
        IPCParseDevice::Create(nullptr, ipc_test::WriteFile(dir.path(), "board.d356", {"P  UNITS CUST 1", Line(r)})));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ParseIPCFile(), 0);
    IPC_POINT_INFORMATION_EX got;
    ASSERT_TRUE(d->GetIPCDataBy(0, got));
    EXPECT_NEAR(got.point.x, 1.0, 1e-9);
    EXPECT_NEAR(got.point.y, 2.0, 1e-9);
}

// A device has a font parser of its own, set to the standard font. Creating one for a step must
// not change the font folder or font name of the job, which the job's own text relies on.
TEST(IpcFactory, JobFontIsLeftAlone) {
    ipc_test::Board b;
    b.job->GetFontParse()->SetFontDir("/odb/job/fonts/");
    Device d(IPCParseDevice::Create(b.step, "n.ipc"));
    ASSERT_TRUE(d);
    EXPECT_EQ(b.job->GetFontParse()->GetFontDir(), "/odb/job/fonts/");
    EXPECT_EQ(b.job->GetFontParse()->GetFontName(), "");
    EXPECT_EQ(d->GetFontParse()->GetFontName(), "standard");
}

TEST(IpcUnits, ParameterLineByWords) {
    Rec r;
    r.net = "N1";
    r.x = 24680;
    // A negative value checks that the sign is read as well.
    r.y = -1000;
    const double inch = 0.00254, metric = 0.001;
    const struct {
        const char* header;  // null: no parameter line
        bool crlf;
        double unit;
    } cases[] = {
        {"P  UNITS CUST 1", false, metric},   {"P  UNITS CUST 1     ", false, metric},
        {"P  UNITS CUST 1", true, metric},    {"P  UNITS CUST 1   ", true, metric},
        {"P  UNITS SI", false, metric},       {"P  UNITS CUST 0", false, inch},
        {"P  UNITS CUST 2", false, inch},     {"P  UNITS CUST 0       ", true, inch},
        {nullptr, false, inch},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        if (c.header) lines.push_back(c.header);
        lines.push_back(Line(r));
        const auto got = Read(lines, c.crlf);
        ASSERT_EQ(got.size(), 1u) << (c.header ? c.header : "none");
        EXPECT_NEAR(got[0].point.x, 24680 * c.unit, 1e-9) << (c.header ? c.header : "none") << c.crlf;
        EXPECT_NEAR(got[0].point.y, -1000 * c.unit, 1e-9);
    }
    // The worked example: +024680 at the default unit is 62.6872 mm, a hole
    // of 0040 is 0.1016 mm.
    r.hole = "0040";
    const auto got = Read({Line(r)});
    EXPECT_NEAR(got[0].point.x, 62.6872, 1e-9);
    EXPECT_NEAR(got[0].holeDiameter, 0.1016, 1e-12);
}

// The first record fills the optional columns and checks that each lands in its own field. The
// later ones leave columns blank and put the marking letters into names, so a reader that searched
// for letters instead of using positions would fail.
TEST(IpcFields, FixedColumns) {
    Rec full;
    full.code = "327";
    full.net = "GND";
    full.refDes = "U12";
    full.pin = "A7";
    full.mid = true;
    full.hole = "0040";
    full.plated = 'P';
    full.access = "02";
    full.x = 100;
    full.y = 200;
    full.sizeX = "0500";
    full.sizeY = "0300";
    full.rotation = "090";
    full.mask = "3";
    const auto a = Read({Line(full)});
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].recordDigit1, 3);
    EXPECT_EQ(a[0].recordKind, 2);
    EXPECT_EQ(a[0].netName, "GND");
    EXPECT_EQ(a[0].refDes, "U12");
    EXPECT_EQ(a[0].pin, "A7");
    EXPECT_TRUE(a[0].midPoint);
    // One P in the plating column sets both plating flags, and the hole size marks the record as
    // drilled.
    EXPECT_TRUE(a[0].drilled && a[0].plated && a[0].plated2);
    EXPECT_TRUE(a[0].hasAccess);
    EXPECT_EQ(a[0].accessSide, 2);
    EXPECT_TRUE(a[0].hasSizeX && a[0].hasSizeY && a[0].hasRotation && a[0].hasSolderMask);
    // Sizes use the same unit as coordinates: 0500 is 1.27 mm and 0300 is 0.762 mm. The rotation
    // stays in degrees.
    EXPECT_NEAR(a[0].sizeX, 500 * 0.00254, 1e-12);
    EXPECT_NEAR(a[0].sizeY, 300 * 0.00254, 1e-12);
    EXPECT_EQ(a[0].rotation, 90.0);
    EXPECT_EQ(a[0].solderMask, 3);
    EXPECT_EQ(a[0].recordText, Line(full));

    // Letters inside names are not the marks of later columns.
    Rec blank;  // blank net
    Rec m;      // "M" and "D" in the net (column 10)
    m.net = "ABCDEFMD";
    Rec vbat;  // an "A" in net, component and pin, no access column
    vbat.net = "VBAT";
    vbat.refDes = "BAT1";
    vbat.pin = "A";
    const auto b = Read({Line(blank), Line(m), Line(vbat)});
    ASSERT_EQ(b.size(), 3u);
    // A blank net gets this substitute name, so callers do not see an empty one.
    EXPECT_EQ(b[0].netName, "UnknowNet");
    EXPECT_EQ(b[1].netName, "ABCDEFMD");
    EXPECT_FALSE(b[1].midPoint);
    EXPECT_FALSE(b[1].drilled);
    EXPECT_FALSE(b[1].plated);
    EXPECT_EQ(b[2].netName, "VBAT");
    EXPECT_FALSE(b[2].hasAccess);
    // A missing access code is -1 and not 0, because 00 is a valid code of its own.
    EXPECT_EQ(b[2].accessSide, -1);
    for (const auto& r : b) EXPECT_FALSE(r.hasSizeX || r.hasSizeY || r.hasRotation || r.hasSolderMask || r.hasLayerSpan);
}

TEST(IpcFields, LayerSpanNeedsBothLayers) {
    Rec r;
    r.access = "00";
    std::string both = Line(r), start = Line(r);
    // The span is six characters from index 75, three for each layer. The second record gets only
    // the first three, and half a span must count as none.
    both.replace(75, 6, "L01L04");
    start.replace(75, 3, "L02");
    const auto got = Read({both, start});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].hasLayerSpan);
    EXPECT_EQ(got[0].startLayer, 1);
    EXPECT_EQ(got[0].endLayer, 4);
    EXPECT_FALSE(got[1].hasLayerSpan);
}

// One of these lines may become a record. The comment, the job parameter, the record without
// coordinates and the text that only begins like a record are passed over, and 999 ends the
// reading, so the good record after it is not seen.
TEST(IpcFile, LinesAndLimits) {
    Rec a;
    a.net = "A1";
    a.x = 10;
    Rec noXY;
    noXY.net = "LOST";
    noXY.hasXY = false;
    Rec after;
    after.net = "AFTER";
    std::string shortLine = Line(a);
    // Cuts the line after its last visible character, as editors and some writers do. The columns
    // that are gone must read as blank.
    shortLine.erase(shortLine.find_last_not_of(' ') + 1);  // trailing blanks gone
    const auto got = Read({"C comment", "P  JOB x", shortLine, Line(noXY), "327NOT A RECORD", "999", Line(after)});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].netName, "A1");
    EXPECT_NEAR(got[0].point.x, 10 * 0.00254, 1e-12);

    Device d(IPCParseDevice::Create(nullptr, "/nonexistent/x.ipc"));
    EXPECT_EQ(d->ParseIPCFile(), -1);
    IPC_POINT_INFORMATION_EX out;
    // A refused index must leave the caller's record untouched, and the marked name shows whether
    // it was. The indexes -1, 0 and 1 cover the values below, at and above the end of an empty
    // list.
    out.netName = "kept";
    for (int i : {-1, 0, 1}) EXPECT_FALSE(d->GetIPCDataBy(i, out));
    EXPECT_EQ(out.netName, "kept");
}

// The real netlists: every test-point line before "999" is one record,
// counted here independently of the reader.
TEST(IpcRealFiles, RecordsMatchTheFile) {
    const std::string root = camio_test::TestDataDir();
    if (root.empty()) GTEST_SKIP() << "shared test data absent";
    for (const char* rel :
         {"gerbonara/tests/resources/ipc-d-356.ipc", "gerbonara/tests/resources/allegro/08_057494d-ipc356.ipc"}) {
        const fs::path p = fs::path(root) / rel;
        if (!fs::exists(p)) continue;
        // Binary mode keeps carriage returns in the lines. The count is not affected, as it looks
        // only at the first three characters.
        std::ifstream in(p, std::ios::binary);
        std::string line;
        int expected = 0;
        while (std::getline(in, line)) {
            if (line.compare(0, 3, "999") == 0) break;
            // Test points are 3x7 records; 389 is the board outline, which
            // carries no test point position.
            if (line.size() > 3 && line[0] == '3' && line[2] == '7') ++expected;
        }
        Device d(IPCParseDevice::Create(nullptr, p.string()));
        ASSERT_EQ(d->ParseIPCFile(), 0) << rel;
        EXPECT_EQ(d->GetRecordCount(), expected) << rel;
        // Equal counts would also be reached if both were zero, so a minimum is required.
        EXPECT_GT(expected, 100);
        IPC_POINT_INFORMATION_EX r;
        for (int i = 0; d->GetIPCDataBy(i, r); ++i) {
            EXPECT_TRUE(std::isfinite(r.point.x) && std::isfinite(r.point.y)) << rel << " " << i;
            EXPECT_FALSE(r.netName.empty());
            // A carriage return from the file's line endings must not stay in the stored text of
            // the record.
            EXPECT_EQ(r.recordText.find('\r'), std::string::npos);
        }
    }
}

}  // namespace
