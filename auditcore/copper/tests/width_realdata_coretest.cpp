// Track widths on real top copper layers: the smallest width found equals
// the smallest round aperture that draws a track in the file, read by this
// test straight from the Gerber text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "auditcore/copper/MinLineWidth.h"
#include "auditcore/copper/tests/core_helpers.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace fs = std::filesystem;

namespace {

// The smallest round aperture (at most `limit`) that draws a track: a dark
// straight stroke, outside regions, of length `minLength` or more, running
// from one flashed pad to another. Strokes that paint pours or draw marks do
// not end on pads, so they stay out. Modal coordinates and modal D01 are
// followed.
double SmallestTrackAperture(const fs::path& file, double limit, double minLength) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::smatch m;
    int decimals = 4;
    // The second digit of the X format gives the decimals for both axes. FSLAX24 means 4 decimals,
    // so one count in an inch file is 25.4 / 10000 = 0.00254 mm.
    if (std::regex_search(s, m, std::regex("%FSLAX(\\d)(\\d)Y"))) decimals = m[2].str()[0] - '0';
    const double unit = s.find("%MOMM") != std::string::npos ? 1.0 : 25.4;
    const double scale = unit / std::pow(10.0, decimals);

    std::map<int, double> round;  // aperture number -> diameter in mm
    const std::regex ad("%ADD(\\d+)C,([0-9.]+)");
    // Only circles enter the map, so a stroke drawn with another aperture shape fails the
    // round.count test below and drops out.
    for (auto it = std::sregex_iterator(s.begin(), s.end(), ad); it != std::sregex_iterator(); ++it)
        round[std::stoi((*it)[1].str())] = std::stod((*it)[2].str()) * unit;

    // End points stay in raw file counts so that they compare exactly with the flash positions;
    // only the diameter is in mm.
    struct Stroke {
        long x0, y0, x1, y1;
        double dia;
    };
    std::vector<Stroke> strokes;
    std::set<std::pair<long, long>> flashes;
    long x = 0, y = 0;
    // Until the file selects something, no aperture matches and coordinates count as moves.
    int aperture = -1, op = 2;
    bool region = false, dark = true, linear = true;
    const std::regex num("([XYDG])(-?\\d+)");
    std::size_t start = 0;
    while (start < s.size()) {
        const std::size_t end = s.find('*', start);
        if (end == std::string::npos) break;
        std::string block = s.substr(start, end - start);
        start = end + 1;
        block.erase(std::remove_if(block.begin(), block.end(), [](char c) { return c == '\r' || c == '\n'; }),
                    block.end());
        if (block.empty()) continue;
        if (block[0] == '%') block.erase(0, 1);
        if (block.rfind("LPD", 0) == 0) dark = true;
        if (block.rfind("LPC", 0) == 0) dark = false;
        if (block.rfind("AD", 0) == 0 || block.rfind("AM", 0) == 0 || block.rfind("FS", 0) == 0 ||
            block.rfind("G04", 0) == 0)
            continue;
        long nx = x, ny = y;
        bool moved = false;
        int d = -1;
        for (auto it = std::sregex_iterator(block.begin(), block.end(), num); it != std::sregex_iterator(); ++it) {
            const char c = (*it)[1].str()[0];
            const long v = std::stol((*it)[2].str());
            // The comma puts both assignments under the if, so moved is set only by a coordinate.
            // An axis the block leaves out keeps its last value.
            if (c == 'X') nx = v, moved = true;
            if (c == 'Y') ny = v, moved = true;
            if (c == 'G' && v == 36) region = true;
            if (c == 'G' && v == 37) region = false;
            // G01 is straight, G02 and G03 are arcs; other G codes leave the mode as it was.
            if (c == 'G' && v >= 1 && v <= 3) linear = v == 1;
            if (c == 'D') d = static_cast<int>(v);
        }
        // D10 and up select an aperture; the current operation and position stay as they are.
        if (d >= 10) {
            aperture = d;
            continue;
        }
        // A block without D01 to D03 keeps the last operation, which is how modal strokes are
        // caught.
        if (d >= 1 && d <= 3) op = d;
        if (!moved) continue;
        // The stroke runs from the old position to the new one, so this test must come before x
        // and y are updated below.
        if (op == 1 && !region && dark && linear && round.count(aperture)) {
            const double len = std::hypot((nx - x) * scale, (ny - y) * scale);
            const double dia = round[aperture];
            if (len >= minLength && dia <= limit && dia > 0) strokes.push_back({x, y, nx, ny, dia});
        }
        if (op == 3 && dark) flashes.insert({nx, ny});
        // Moves, arcs and region contours advance the position as well, or the next stroke would
        // start from the wrong point.
        x = nx, y = ny;
    }
    double best = 1e300;
    // A pad may be flashed after the track that ends on it, so matching waits until the whole file
    // is read. With no match 1e300 is returned, and the caller must check for it.
    for (const Stroke& t : strokes)
        if (flashes.count({t.x0, t.y0}) && flashes.count({t.x1, t.y1})) best = std::min(best, t.dia);
    return best;
}

struct TopCopper {
    const char* name;
    const char* file;
};

// The file path is relative to PELLORA_TESTDATA_DIR; the name only labels failures.
const TopCopper kFiles[] = {
    {"gerbonara", "gerbonara/tests/resources/top_copper.GTL"},
};

TEST(MinLineWidthRealData, SmallestWidthIsTheSmallestRoundTrackAperture) {
    const fs::path root(PELLORA_TESTDATA_DIR);
    // Counts the files present, so that the test reports a skip and not a pass when there are
    // none.
    int tried = 0;
    for (const TopCopper& t : kFiles) {
        const fs::path file = root / t.file;
        if (!fs::exists(file)) continue;
        ++tried;
        SCOPED_TRACE(t.name);
        TestBoard board;
        board.ImportFiles({file.wstring()});
        board.Finish();
        ASSERT_EQ(board.step()->GetAllLayerref().size(), 1u);
        ZrLayerref* gtl = board.step()->GetAllLayerref().front();
        // The type is set by hand, so the analysis does not depend on what the import chose.
        gtl->GetLayer()->SetLayerType(LAYER_SIGNAL);
        gtl->GetLayer()->SetName(L"gtl");

        MinLineWidth* w = MinLineWidth::Create();
        w->pStep = board.step();
        // The reference takes the analyzer's own dLimit, so both sides work to the same bound.
        // Strokes shorter than 0.15 mm do not count as tracks.
        const double want = SmallestTrackAperture(file, w->dLimit, 0.15);
        ASSERT_LT(want, 1e300) << "the file has no round track aperture under the limit";
        w->AnalyzeAllLayers();
        ASSERT_FALSE(w->vecResult.empty());
        EXPECT_NEAR(w->vecResult.front()->dWidth, want, 1e-6);
        // Ascending, one record per aperture, each on the copper layer.
        for (std::size_t i = 0; i < w->vecResult.size(); ++i) {
            EXPECT_EQ(w->vecResult[i]->pLayer, gtl);
            if (i > 0) {
                // The 1e-12 slack lets two equal widths pass.
                EXPECT_LT(w->vecResult[i - 1]->dWidth, w->vecResult[i]->dWidth + 1e-12);
            }
        }
        w->Release();
    }
    if (tried == 0) GTEST_SKIP() << "real copper layers not present";
}

}  // namespace
