// A set read on several threads gives the model a read on one thread gives:
// the same layers in the same order, with the same names, colours, kinds,
// symbols and entities, bit for bit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boardkit/camio/ExtrepParse.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/camio/tests/import_new_job.h"
#include "boardkit/camio/tests/set_reads.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

using camio_test::ImportText;
using camio_test::ImportWithThreads;

// Serial and parallel imports agree in every respect: the serial import's
// result against those on two threads and on every core.
void ExpectSameAsSerial(const ImportText& serial, const std::vector<std::wstring>& paths, const std::string& what) {
    EXPECT_TRUE(serial.imported) << what;
    EXPECT_EQ(serial.done, serial.total) << what;
    for (int threads : {2, 0}) {
        const ImportText parallel = ImportWithThreads(paths, threads);
        EXPECT_TRUE(parallel.imported) << what << " on " << threads;
        EXPECT_EQ(parallel.done, serial.done) << what << " on " << threads;
        EXPECT_EQ(parallel.total, serial.total) << what << " on " << threads;
        EXPECT_EQ(parallel.skipped, serial.skipped) << what << " on " << threads;
        EXPECT_EQ(parallel.extensions, serial.extensions) << what << " on " << threads;
        EXPECT_EQ(parallel.jobLayers, serial.jobLayers) << what << " on " << threads;
        EXPECT_EQ(parallel.stepLayers, serial.stepLayers) << what << " on " << threads;
        if (parallel.stepLayers != serial.stepLayers) continue;
        // Compared without printing: a layer's bytes run to megabytes.
        for (std::size_t i = 0; i < serial.layerBytes.size(); ++i)
            EXPECT_TRUE(parallel.layerBytes[i] == serial.layerBytes[i])
                << what << ": layer " << serial.stepLayers[i] << " differs on " << threads << " threads";
    }
}

// A set with what the readers keep per file: aperture macros, regions with
// arcs, step and repeat, a negative image, clear polarity, attributes, a drill
// file with its own header and one with slots and routs, and files of very
// different sizes so that the threads finish out of order.
class ParallelImport : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    platform::testing::TestTempDir folder{"camio_parallel"};
    fs::path dir = folder.path();
};

std::string ManyTracks(int n) {
    std::string text = "%FSLAX26Y26*%\n%MOMM*%\n%TF.FileFunction,Copper,L1,Top*%\n%ADD10C,0.2*%\n%ADD11R,1X0.5*%\n";
    for (int i = 0; i < n; ++i) {
        const std::string x = std::to_string(1000000 + i * 25400), y = std::to_string((i % 97) * 130000);
        text += "D10*\nX" + x + "Y" + y + "D02*\nX" + std::to_string(1500000 + i * 25400) + "Y" + y + "D01*\n";
        if (i % 7 == 0) text += "%TO.N,net" + std::to_string(i) + "*%\nD11*\nX" + x + "Y" + y + "D03*\n%TD*%\n";
    }
    return text + "M02*\n";
}

TEST_F(ParallelImport, FixtureSetGivesTheSameModelOnAnyThreadCount) {
    Write("big_copper.gtl", ManyTracks(3000));
    Write("mid_copper.gbl", ManyTracks(700));
    Write("macros.gto",
          "%FSLAX25Y25*%\n%MOIN*%\n%AMTHERM*7,0,0,0.08,0.06,0.01,45*%\n%AMBOX*21,1,$1,$2,0,0,$3*1,0,0.01,0,0*%\n"
          "%ADD20THERM*%\n%ADD21BOX,0.1X0.05X30*%\n%ADD22C,0.01*%\nD20*\nX10000Y10000D03*\nD21*\nX20000Y10000D03*\n"
          "%SRX3Y2I0.1J0.2*%\nD22*\nX0Y0D02*\nX5000Y0D01*\n%SR*%\n%LPC*%\nD21*\nX30000Y30000D03*\n%LPD*%\nM02*\n");
    Write("region.gko",
          "%FSLAX26Y26*%\n%MOMM*%\nG75*\nG36*\nX0Y0D02*\nX10000000Y0D01*\nG03X10000000Y10000000I0J5000000D01*\n"
          "G01X0Y10000000D01*\nX0Y0D01*\nG37*\n%ADD10C,0.15*%\nD10*\nG02X5000000Y0I2500000J0D01*\nM02*\n");
    Write("negative.gts", "%FSLAX25Y25*%\n%MOIN*%\n%IPNEG*%\n%ADD10C,0.050*%\nD10*\nX1000Y1000D03*\nX4000Y1000D03*\nM02*\n");
    Write("holes.drl",
          "M48\nMETRIC,TZ\nFILE_FORMAT=3:3\nT1C0.300\nT2C1.000\n%\nT1\nX010000Y010000\nX020000Y010000\nT2\n"
          "X030000Y030000G85X040000Y030000\nM30\n");
    Write("rout.txt",
          "M48\nINCH,LZ\nT3C0.0394\n%\nT3\nG00X001000Y001000\nM15\nG01X002000Y001000\nG03X003000Y002000A0.0100\nM16\nM30\n");
    Write("readme.txt", "not a fabrication file\n");
    Write("empty.gbr", "");
    Write("plain.cmp", "G04 no format*\nD10*\nX0Y0D02*\nX100000Y0D01*\nM02*\n");
    Write("layers.EXTREP", "Layer Extension Report\n.GTL Top Layer\n.G1 Inner 1\n.GBL Bottom Layer\n");
    const std::vector<std::wstring> paths{ZrStringToWString(dir.string())};
    const ImportText serial = ImportWithThreads(paths, 1);
    ExpectSameAsSerial(serial, paths, "fixture");
    EXPECT_EQ(serial.stepLayers, (std::vector<std::string>{"big_copper.gtl", "macros.gto", "mid_copper.gbl",
                                                            "negative.gts", "region.gko", "holes.drl", "rout.txt"}));
    std::vector<std::string> skipped;
    for (const std::wstring& k : serial.skipped) skipped.push_back(fs::path(ZrWStringToString(k)).filename().string());
    // By extension, in byte order.
    EXPECT_EQ(skipped, (std::vector<std::string>{"layers.EXTREP", "plain.cmp", "empty.gbr", "readme.txt"}));
    EXPECT_EQ(serial.extensions, (std::vector<std::string>{".GTL", ".G1", ".GBL"}));
}

// The shared data's largest sets and a few with macros, step and repeat and
// drill quirks, each read whole.
TEST(ParallelImportData, RealSetsGiveTheSameModelOnAnyThreadCount) {
    const std::string root = camio_test::TestDataDir();
    if (root.empty()) GTEST_SKIP() << "shared test data absent";
    int read = 0;
    for (const char* set : {"gerbonara/tests/resources/siemens", "gerbonara/tests/resources/allegro",
                            "gerbonara/tests/resources/orcad", "gerbonara/tests/resources/pads",
                            "gerbonara/tests/resources/kicad-older", "gerbv/example/ekf2"}) {
        const fs::path folder = fs::path(root) / set;
        if (!fs::is_directory(folder)) continue;
        // The read on one thread is the one the digest test checks.
        ExpectSameAsSerial(camio_test::SerialRead(folder.string()), {ZrStringToWString(folder.string())}, set);
        ++read;
    }
    if (read == 0) GTEST_SKIP() << "none of the sets is present";
}

}  // namespace
