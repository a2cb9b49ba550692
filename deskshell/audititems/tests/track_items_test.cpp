// The track width and spacing items: grading of findings tables, runs of the
// real analysers on builder boards, and the headless audit on a builder
// board and on a real KiCad set.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "auditcore/copper/MinLineSpace.h"
#include "auditcore/copper/MinLineWidth.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrSeg.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditMinLineSpace.h"
#include "deskshell/audititems/ZrAuditMinLineWidth.h"
#include "deskshell/audititems/tests/log_test_support.h"
#include "deskshell/testsupport/HeadlessAudit.h"

namespace fs = std::filesystem;

namespace {

const QString kTrack = QStringLiteral("Min Track");
const QString kSpacing = QStringLiteral("Min Spacing");

// The shipped rule of both items.
QJsonObject TrackRule(double gen) {
    // Both items share up and low and differ only in gen: 0.2032 mm (8 mil) for tracks, 0.254 mm
    // (10 mil) for spacing. With these limits 0.09 is an error, 0.11 a warning, and 0.15 passes.
    return QJsonObject{{"action", 1}, {"gen", gen}, {"up", 0.124}, {"low", 0.0990001}};
}

// Sets the process-wide interrupt flag for one scope.
struct Interrupted {
    Interrupted() { ZrWorkspace::setInterrupt(true); }
    // Lowers the flag whatever it was before, so scopes must not be nested: the inner one would
    // end the interrupt of the outer.
    ~Interrupted() { ZrWorkspace::setInterrupt(false); }
};

// The records an item filed under one layer and kind.
const std::vector<ResultBase*>& Filed(ZrAuditContext& context, const QString& item, const QString& layer,
                                      const QString& kind) {
    // Indexing creates missing entries, so merely asking for an unfiled kind leaves an empty list
    // in the context. Checks that results is empty or lacks an item must therefore run before a
    // call to this.
    return context.results[item][layer][kind];
}

std::vector<double> Values(const std::vector<ResultBase*>& records) {
    std::vector<double> values;
    for (ResultBase* r : records) values.push_back(r->value);
    return values;
}

// A true overLimit means the measured value lies above the limit, which for widths and gaps is the
// good case, so it is read here as passed.
std::vector<bool> PassFlags(const std::vector<ResultBase*>& records) {
    std::vector<bool> flags;
    for (ResultBase* r : records) flags.push_back(r->overLimit);
    return flags;
}

TEST(MinLineWidthItem, GradesOneFindingPerAperture) {
    const struct {
        const char* name;
        // 0.0 is the 1 oz case and 1.0 the 2 oz case. The factor raises the limits: 0.15 mm passes
        // at 0.0 but is a warning at 1.0, and the text for no findings goes from 8 to 10 mil.
        double copperFactor;
        std::vector<double> widths;
        int state;
        // Set by the worst finding, not summed: an error gives 3, a warning 1, a pass 0. The first
        // case holds an error and a warning and still scores 3.
        int score;
        const char* value;
        const char* compare;
        // The same result in mm, while the text is in mil: 0.09 / 0.0254 = 3.54.
        float number;
        std::vector<bool> passed;
        const char* message;
    } cases[] = {
        {"1 oz, error warning and pass", 0.0, {0.09, 0.11, 0.15}, 3, 3, "3.54mil", "", 0.09f, {false, false, true},
         "Your min Track is red3.54mil, min Track red"},
        {"2 oz raises 0.15 to a warning", 1.0, {0.15}, 2, 1, "5.91mil", "", 0.15f, {false},
         "Your min Track is yellow5.91mil, min Track yellow"},
        {"passing findings keep state 1", 0.0, {0.2, 0.15}, 1, 0, "5.91mil", "", 0.15f, {true, true}, ""},
        {"1 oz, nothing at or below gen", 0.0, {}, 1, 0, ">8mil", ">", 0.2032f, {}, ""},
        {"2 oz, nothing at or below gen", 1.0, {}, 1, 0, ">10mil", ">", 0.254f, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestBoard board;
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrAuditMinLineWidth::ApertureMap apertures;
        std::vector<ZrSymbol*> order;
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            // Each width needs its own symbol, because the map given to the item is keyed by
            // symbol and yields one finding per key.
            ZrSymbol* symbol = board.Circle(gtl, c.widths[i]);
            apertures[symbol].push_back(board.AddLine(gtl, {0, 2.0 * i}, {5, 2.0 * i}, symbol));
            order.push_back(symbol);
        }
        apertures[board.Circle(gtl, 0.05)];  // an aperture without tracks files nothing

        ZrAuditContext context;
        context.copperFactor = c.copperFactor;
        ZrAuditMinLineWidth item(&context);
        item.SetJsonObject(TrackRule(0.2032));
        item.Run();  // no step: the analyser finds nothing; this reads the limits
        ASSERT_EQ(item.state, 1);
        item.GradeApertures(apertures);

        EXPECT_EQ(item.state, c.state);
        EXPECT_EQ(item.GetScore(), c.score);
        EXPECT_EQ(item.resultValue.toString(), c.value);
        EXPECT_EQ(item.compareText, c.compare);
        EXPECT_FLOAT_EQ(item.resultNumber, c.number);
        EXPECT_EQ(item.worstKind, 0);
        EXPECT_EQ(item.GetMessages(), QStringList{c.message});
        EXPECT_EQ(context.kinds[kTrack], QStringList{kTrack});
        if (c.widths.empty()) {
            EXPECT_FALSE(context.results.contains(kTrack));
            continue;
        }
        // The map orders by symbol; compare in that order.
        std::vector<double> expected;
        std::vector<bool> passed;
        // Rebuilds the expected lists in the map's own order, which need not be the order of
        // insertion. The 0.05 mm symbol is absent from the order list and is skipped, as it has no
        // track and files nothing.
        for (const auto& entry : apertures) {
            const auto at = std::find(order.begin(), order.end(), entry.first);
            if (at == order.end()) continue;
            expected.push_back(c.widths[at - order.begin()]);
            passed.push_back(c.passed[at - order.begin()]);
        }
        const std::vector<ResultBase*>& filed = Filed(context, kTrack, "gtl", kTrack);
        EXPECT_EQ(Values(filed), expected);
        EXPECT_EQ(PassFlags(filed), passed);
        ASSERT_FALSE(filed.empty());
        EXPECT_EQ(filed[0]->type, 0);
    }
}

// A synthetic spacing finding of the distance on the layer.
struct Findings {
    // Owns the findings behind the bare pointers in the returned lists, so this object must
    // outlive the item's use of them. Growing the vector moves only the unique_ptrs; pointers
    // handed out earlier stay valid.
    std::vector<std::unique_ptr<MinLineSpaceResult>> owned;
    ZrAuditMinLineSpace::Findings Make(ZrLayerref* layer, const std::vector<double>& distances) {
        ZrAuditMinLineSpace::Findings list;
        for (double d : distances) {
            owned.push_back(std::make_unique<MinLineSpaceResult>());
            MinLineSpaceResult* f = owned.back().get();
            f->pLayer = layer;
            f->dDistance = d;
            f->point1 = AcGePoint2d(1.0, 1.0);
            f->point2 = AcGePoint2d(1.0, 1.0 + d);
            list.push_back(f);
        }
        return list;
    }
};

TEST(MinLineSpaceItem, GradesThreeKindsAndPicksTheReportedOne) {
    const QString kinds[] = {"SegToSeg", "PadToSeg", "PadToPad"};
    const struct {
        const char* name;
        std::vector<double> segSeg, padSeg, padPad;
        int state;
        // The kind holding the smallest distance is reported, and on a tie the higher number wins.
        // 0.1 and 0.1001 differ by 0.0001, less than the tolerance of 0.000254, so they count as
        // equal and pad to pad (2) is chosen.
        int worstKind;
        const char* value;
        // Kinds are judged by their own minimum, so one that is not reported can still carry a
        // message: a pad to track gap of 0.11 does beside a track gap of 0.09, while a pad to pad
        // gap of 0.15 does not.
        std::vector<int> kindsWithMessage;
    } cases[] = {
        {"only pad to pad", {}, {}, {0.1}, 2, 2, "3.94mil", {2}},
        {"track and pad-to-pad minima equal", {0.1, 0.2}, {0.15}, {0.1}, 2, 2, "3.94mil", {0, 2}},
        {"equal within the tolerance", {0.1}, {}, {0.1001}, 2, 2, "3.94mil", {0, 2}},
        {"pad to track equal to pad to pad", {0.2}, {0.1}, {0.1}, 2, 2, "3.94mil", {1, 2}},
        {"only pad to track holds the minimum", {0.2}, {0.1}, {0.15}, 2, 1, "3.94mil", {1}},
        {"track to track holds the minimum", {0.09}, {0.11}, {0.15}, 3, 0, "3.54mil", {0, 1}},
        {"passing findings", {0.2}, {}, {}, 1, 0, "7.87mil", {}},
        {"no findings", {}, {}, {}, 1, 0, ">10mil", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestBoard board;  // a new job sets the tolerance of 2.54e-4 mm
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        Findings make;
        // Every kind's findings alternate between the two layers.
        const auto split = [&](const std::vector<double>& d) {
            ZrAuditMinLineSpace::Findings list;
            for (std::size_t i = 0; i < d.size(); ++i) {
                // One finding per call, so that the layer can change with the index: even ones go
                // to gtl, odd ones to gbl. The pointer outlives this short list because make owns
                // the finding.
                const ZrAuditMinLineSpace::Findings one = make.Make(i % 2 ? gbl : gtl, {d[i]});
                list.push_back(one[0]);
            }
            return list;
        };
        ZrAuditContext context;
        ZrAuditMinLineSpace item(&context);
        item.SetJsonObject(TrackRule(0.254));
        item.Run();
        item.GradeFindings(split(c.segSeg), split(c.padSeg), split(c.padPad));

        EXPECT_EQ(item.state, c.state);
        EXPECT_EQ(item.GetWorstKind(), c.worstKind);
        EXPECT_EQ(item.resultValue.toString(), c.value);
        EXPECT_EQ(item.GetScore(), c.state == 3 ? 3 : c.state == 2 ? 1 : 0);
        EXPECT_EQ(context.kinds[kSpacing], QStringList({kinds[0], kinds[1], kinds[2]}));
        EXPECT_EQ(item.segSegCount, static_cast<int>(c.segSeg.size()));
        EXPECT_EQ(item.padSegCount, static_cast<int>(c.padSeg.size()));
        EXPECT_EQ(item.padPadCount, static_cast<int>(c.padPad.size()));
        const double minima[] = {item.segSegMin, item.padSegMin, item.padPadMin};
        const std::vector<double>* lists[] = {&c.segSeg, &c.padSeg, &c.padPad};
        if (c.segSeg.empty() && c.padSeg.empty() && c.padPad.empty()) {
            EXPECT_EQ(item.compareText, ">");
            EXPECT_FALSE(context.results.contains(kSpacing));
        }
        const QStringList messages = item.GetMessages();
        ASSERT_EQ(messages.size(), 3);
        for (int k = 0; k < 3; ++k) {
            const std::vector<double>& d = *lists[k];
            // A kind without findings has a minimum of 0, not a large start value, so its count
            // must be read as well to tell this from a real gap.
            EXPECT_NEAR(minima[k], d.empty() ? 0.0 : *std::min_element(d.begin(), d.end()), 1e-12) << k;
            const bool hasMessage =
                std::count(c.kindsWithMessage.begin(), c.kindsWithMessage.end(), k) > 0;
            EXPECT_EQ(!messages[k].isEmpty(), hasMessage) << k;
            // Every finding is filed, alternating between the layers, with
            // the pass flag above the up limit.
            std::vector<ResultBase*> filed = Filed(context, kSpacing, "gtl", kinds[k]);
            const std::vector<ResultBase*>& bottom = Filed(context, kSpacing, "gbl", kinds[k]);
            filed.insert(filed.end(), bottom.begin(), bottom.end());
            ASSERT_EQ(filed.size(), d.size()) << k;
            for (ResultBase* r : filed) {
                EXPECT_EQ(r->type, 2);
                EXPECT_EQ(r->overLimit, r->value > 0.124);
            }
        }
    }
}

TEST(MinLineSpaceItem, MessageTextsPerKind) {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    Findings make;
    ZrAuditContext context;
    ZrAuditMinLineSpace item(&context);
    item.SetJsonObject(TrackRule(0.254));
    item.Run();
    item.GradeFindings(make.Make(gtl, {0.09}), make.Make(gtl, {0.11}), make.Make(gtl, {0.09, 0.12}));
    EXPECT_EQ(item.GetMessages(),
              QStringList({"Your min track to track space is red3.54mil, min track to track space red",
                           "Your min pad to track is yellow4.33mil, min pad to track yellow",
                           "Your min pad to pad is red3.54mil, min pad to pad red"}));
    // Track to track and pad to pad share the minimum of 0.09, and the tie goes to the higher
    // kind. The extra 0.12 plays no part, since the message shows only the kind's minimum.
    EXPECT_EQ(item.GetWorstKind(), 2);
    EXPECT_FLOAT_EQ(item.resultNumber, 0.09f);
}

// Tracks of several widths between pads on "gtl", and three pairs of nets
// on "gtl" with gaps of 0.09 mm (track to track), 0.11 mm (pad to track)
// and 0.15 mm (pad to pad).
struct TrackBoard {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    void AddTracks(const std::vector<double>& widths) {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            // Rows start at y = 100 and lie 10 mm apart, far from the pairs of AddGaps near y = 0,
            // so they add no spacing finding.
            const double y = 100.0 + 10.0 * i;
            board.AddRoundPad(gtl, {0, y}, 1.0);
            board.AddRoundPad(gtl, {5, y}, 1.0);
            board.AddLine(gtl, {0, y}, {5, y}, widths[i]);
        }
    }
    void AddGaps() {
        board.AddLine(gtl, {0, 0}, {10, 0}, 0.2);
        // Centre distance 0.29 less half of each track (0.1 and 0.1) leaves 0.09.
        board.AddLine(gtl, {0, 0.29}, {10, 0.29}, 0.2);
        board.AddLine(gtl, {20, 0}, {30, 0}, 0.2);
        // Centre distance 0.46 less half the track (0.1) and the pad radius (0.25) leaves 0.11.
        board.AddRoundPad(gtl, {25, 0.46}, 0.5);
        board.AddRoundPad(gtl, {40, 0}, 0.5);
        // Centre distance 0.65 less two radii of 0.25 leaves 0.15, which is above up but within
        // gen: filed, and passed.
        board.AddRoundPad(gtl, {40.65, 0}, 0.5);
    }
};

TEST(TrackItemsOnBoards, RealAnalysersGradeBuilderBoards) {
    TrackBoard b;
    b.AddTracks({0.09, 0.11, 0.15, 0.25});
    b.AddGaps();
    b.board.Finish();
    // As before every run: the spacing item relies on its dead-copper marks.
    prepareAuditStep(b.board.step());
    ZrAuditContext context;
    context.job = b.board.job();
    context.step = b.board.step();

    ZrAuditMinLineWidth width(&context);
    width.SetJsonObject(TrackRule(0.2032));
    width.Run();
    EXPECT_EQ(width.state, 3);
    EXPECT_EQ(width.resultValue.toString(), "3.54mil");
    std::vector<double> widths = Values(Filed(context, kTrack, "gtl", kTrack));
    std::sort(widths.begin(), widths.end());
    // The 0.2 mm tracks of AddGaps lie below gen 0.2032 as well, but they end on no pad and are
    // not among the three records expected.
    ASSERT_EQ(widths.size(), 3u);  // the 0.25 mm track lies above gen
    EXPECT_NEAR(widths[0], 0.09, 1e-9);
    EXPECT_NEAR(widths[1], 0.11, 1e-9);
    EXPECT_NEAR(widths[2], 0.15, 1e-9);

    ZrAuditMinLineSpace space(&context);
    space.SetJsonObject(TrackRule(0.254));
    space.Run();
    EXPECT_EQ(space.state, 3);
    EXPECT_EQ(space.resultValue.toString(), "3.54mil");
    EXPECT_FALSE(space.analyser->bDeadCopper);
    const struct {
        const char* kind;
        double gap;
        bool passed;
    } gaps[] = {{"SegToSeg", 0.09, false}, {"PadToSeg", 0.11, false}, {"PadToPad", 0.15, true}};
    for (const auto& g : gaps) {
        const std::vector<ResultBase*>& filed = Filed(context, kSpacing, "gtl", g.kind);
        ASSERT_EQ(filed.size(), 1u) << g.kind;
        EXPECT_NEAR(filed[0]->value, g.gap, 1e-6) << g.kind;
        EXPECT_EQ(filed[0]->overLimit, g.passed) << g.kind;
    }
    EXPECT_EQ(space.segSegCount, 1);
    EXPECT_EQ(space.padSegCount, 1);
    EXPECT_EQ(space.padPadCount, 1);

    // The track item's log cell is the analyser's narrowest width in mil.
    LogFolder log;
    width.SetFilePath("/in");
    width.writeAuditLog();
    EXPECT_EQ(SplitCsv(log.Lines("Min Track").at(1)).at(1), "3.543");
}

TEST(TrackItemsOnBoards, InterruptedRunFilesNothing) {
    TrackBoard b;
    b.AddTracks({0.09});
    b.AddGaps();
    b.board.Finish();
    ZrAuditContext context;
    context.step = b.board.step();

    ZrAuditMinLineWidth width(&context);
    width.SetJsonObject(TrackRule(0.2032));
    width.Interrupt();  // the track item raises the process-wide flag
    EXPECT_TRUE(ZrWorkspace::getInterrupt());
    width.Run();
    // The item's interrupt has no scope object, so the flag is lowered by hand; left up, it would
    // reach the spacing item and later tests in this process.
    ZrWorkspace::setInterrupt(false);
    // 0 is neither pass, warning nor error: the run ended without a grade.
    EXPECT_EQ(width.state, 0);

    ZrAuditMinLineSpace space(&context);
    space.SetJsonObject(TrackRule(0.254));
    space.Interrupt();  // the spacing analyser's own interrupt does nothing
    EXPECT_FALSE(ZrWorkspace::getInterrupt());
    {
        Interrupted stop;
        space.Run();
    }
    EXPECT_EQ(space.state, 0);
    EXPECT_TRUE(context.results.isEmpty());
    EXPECT_TRUE(space.GetMessages().isEmpty());
}

// A rule file holding only the two track items, the track item with the
// general limit given.
std::string WriteTrackRules(const TempDir& dir, double trackGen) {
    const std::string path = dir.Path("sys.json");
    std::ostringstream text;
    // Beside the two track items stand SquareHole, which has no limits, and PadWidth with action
    // 0; neither adds to the count of 2 that the callers expect.
    text << "{\"ZiviDuzor\":{\"1oz\":[{\"MinLineWidth\":{\"action\":1,\"gen\":" << trackGen
         << ",\"up\":0.124,\"low\":0.0990001}},"
            "{\"MinLineSpace\":{\"action\":1,\"gen\":0.254,\"up\":0.124,\"low\":0.0990001}},"
            "{\"SquareHole\":{\"action\":1}},{\"PadWidth\":{\"action\":0}}]}}";
    WriteAll(path, text.str());
    return path;
}

TEST(HeadlessAudit, NoJobOrNoWorkStep) {
    // The rule file is missing in both calls, yet the codes speak of the job: -1 when there is
    // none, -2 when it has no work step.
    EXPECT_EQ(RunHeadlessAuditOnJob(nullptr, "/in", "/none.json"), -1);
    ZrJob* job = ZrJob::Create();
    EXPECT_EQ(RunHeadlessAuditOnJob(job, "/in", "/none.json"), -2);
    job->Release();
}

TEST(HeadlessAudit, BuilderBoardThroughTheRegistry) {
    // Its temporary folder also takes the rule file, so it must exist before WriteTrackRules and
    // live until the log has been read.
    LogFolder log;
    TrackBoard b;
    b.AddTracks({0.09, 0.3});
    b.AddGaps();
    b.board.Finish();
    const std::string rules = WriteTrackRules(log.temp, 0.2032);
    EXPECT_EQ(RunHeadlessAuditOnJob(b.board.job(), "/in/board", QString::fromStdString(rules)), 2);
    const std::vector<std::string> track = log.Lines("Min Track");
    ASSERT_EQ(track.size(), 2u);
    EXPECT_EQ(SplitCsv(track[1]).at(0), "/in/board");
    EXPECT_EQ(SplitCsv(track[1]).at(1), "3.543");
    const std::vector<std::string> space = log.Lines("Min Spacing");
    ASSERT_EQ(space.size(), 2u);
    const std::vector<std::string> cells = SplitCsv(space[1]);
    ASSERT_EQ(cells.size(), 9u) << space[1];
    // Between the path and the last cell stand the smallest gap in mil, then count and minimum in
    // mm for each kind, in the order track to track, pad to track, pad to pad: the three gaps of
    // AddGaps.
    EXPECT_EQ(std::vector<std::string>(cells.begin() + 1, cells.end() - 1),
              (std::vector<std::string>{"3.543", "1", "0.090", "1", "0.110", "1", "0.150"}));
}

// The smallest circular aperture of a copper Gerber file that draws a D01
// stroke of at least 0.15 mm, in mm (infinity without one). Reads the
// format statement, the unit, the circle apertures and the moves; enough
// for the KiCad files it is used on.
double SmallestStrokeAperture(const fs::path& file) {
    std::ifstream in(file);
    std::map<int, double> circles;
    // No aperture is selected yet; -1 is never a key of circles, so a stroke before the first
    // selection is ignored.
    int current = -1;
    int decimals = 6;
    double unit = 1.0;
    double x = 0, y = 0;
    double smallest = std::numeric_limits<double>::infinity();
    std::string line;
    while (std::getline(in, line)) {
        // The digit after the integer count gives the decimals: in "%FSLAX46Y46*%" character 7 is
        // 6.
        if (line.rfind("%FSLAX", 0) == 0 && line.size() > 7) decimals = line[7] - '0';
        if (line.rfind("%MOIN", 0) == 0) unit = 25.4;
        int code = 0;
        double size = 0;
        // Sizes are converted when read, so the unit statement must precede the definitions.
        // "%ADD10C,0.15*%" in a mm file stores 0.15 under 10; other aperture shapes do not match
        // and are left out.
        if (std::sscanf(line.c_str(), "%%ADD%dC,%lf", &code, &size) == 2) circles[code] = size * unit;
        // Codes below 10 are operations such as D01, not apertures, and must not change the
        // selection.
        if ((std::sscanf(line.c_str(), "D%d*", &code) == 1 || std::sscanf(line.c_str(), "G54D%d*", &code) == 1) &&
            code >= 10)
            current = code;
        if (line.empty() || (line[0] != 'X' && line[0] != 'Y')) continue;
        // Coordinates are modal: an axis missing from the line keeps its last value.
        double nx = x, ny = y;
        const std::size_t xp = line.find('X'), yp = line.find('Y'), dp = line.find('D');
        // Coordinates are integers without a point: X1500000 with 6 decimals is 1.5 mm in a mm
        // file.
        const double scale = unit / std::pow(10.0, decimals);
        if (xp != std::string::npos) nx = std::stod(line.substr(xp + 1)) * scale;
        if (yp != std::string::npos) ny = std::stod(line.substr(yp + 1)) * scale;
        // A line without a D code counts as a draw.
        const int d = dp == std::string::npos ? 1 : std::stoi(line.substr(dp + 1));
        // Strokes under 0.15 mm are passed over; an arc is measured by the chord between its ends,
        // not by its length.
        if (d == 1 && circles.count(current) && std::hypot(nx - x, ny - y) >= 0.15)
            smallest = std::min(smallest, circles[current]);
        // Updated for moves as well as draws, since the next stroke starts where this line ended.
        x = nx;
        y = ny;
    }
    return smallest;
}

TEST(HeadlessAudit, KicadSetWithTheTrackItems) {
    const fs::path set = fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/kicad-older";
    if (!fs::exists(set / "chibi_2024-F.Cu.gbr")) GTEST_SKIP() << "no test data at " << set;
    double smallest = std::numeric_limits<double>::infinity();
    for (const char* copper : {"chibi_2024-F.Cu.gbr", "chibi_2024-B.Cu.gbr"})
        smallest = std::min(smallest, SmallestStrokeAperture(set / copper));
    ASSERT_TRUE(std::isfinite(smallest));

    // A general limit above the narrowest stroke, so that its aperture is
    // collected and its width reaches the log cell.
    LogFolder log;
    const std::string rules = WriteTrackRules(log.temp, smallest + 0.05);
    const int filed = RunHeadlessAudit(QString::fromStdString(set.string()), QString::fromStdString(rules));
    EXPECT_EQ(filed, 2);

    const std::vector<std::string> track = log.Lines("Min Track");
    ASSERT_EQ(track.size(), 2u);
    EXPECT_EQ(track[0], ",\xD7\xEE\xD0\xA1\xCF\xDF\xBF\xED,time");
    const std::vector<std::string> cells = SplitCsv(track[1]);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0], set.string());
    // The cell holds mil with three decimals: 0.15 mm would read 5.906.
    EXPECT_EQ(cells[1], auditlog::Fixed3(smallest * 1000.0 / 25.4));
    EXPECT_EQ(log.Lines("Min Spacing").size(), 2u);
}

}  // namespace
