// The report actions run on builder boards, and their result rules on
// analyser output filled by hand where a board would only restate the
// analyser's own tests.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "auditcore/copper/AreaAnalyze.h"
#include "auditcore/copper/MinLineWidth.h"
#include "auditcore/copper/PadWidthAnalyze.h"
#include "auditcore/copper/TestPoint.h"
#include "auditcore/drillmask/DrillAnalyze.h"
#include "auditcore/drillmask/SilkAnalyze.h"
#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/ReportActions.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestLocale.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"
#include "platform/CodePage936.h"
#include "auditcore/framework/tests/packed_copy_util.h"
#include "auditcore/framework/tests/report_text_util.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

// Holds one action for the length of a test: the pointer comes from T::Create() and goes back
// through Release() in the destructor. Copies are deleted because two holders would release the
// same action twice. Declare the board before this holder, so that reverse destruction order
// releases the action while its job still exists. The job may stay null in tests that fill the
// analyser by hand and call FillResult directly.
template <typename T>
struct Action {
    T* a = static_cast<T*>(T::Create());
    explicit Action(ZrJob* job = nullptr) { a->job = job; }
    ~Action() { a->Release(); }
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
    T* operator->() const { return a; }
};

// Text that does not parse marks the test as failed but does not stop it, so the caller still goes
// on with whatever value was left in v.
Json::Value Config(const std::string& text) {
    Json::Value v;
    EXPECT_TRUE(JsonFromText(text, v)) << text;
    return v;
}

// Returns what the command printed. A pipe that cannot be opened gives an empty string and no
// error, and the exit status is dropped, so the caller has to check the length of the output
// before it relies on it.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        // fgets hands over at most 255 characters at a time. Longer lines arrive in pieces and are
        // joined again by the append, so the buffer size does not limit the output.
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        ::pclose(p);
    }
    return out;
}

// Sets nothing but the path, which is enough for the packing cases. The tests pass the result
// straight to SetFileFormat and do not release it themselves.
FileFormat* FormatFor(const fs::path& path) {
    FileFormat* f = FileFormat::Create();
    f->SetFilePath(path.wstring().c_str());
    return f;
}

// ------------------------------------------------------------------ layer data

TEST(LayerDataAction, ListsLayersWithFormatsAndDigestsOfThePackedCopies) {
    // The packed copy is written next to its source, so the sources need a folder of their own
    // that the test may fill.
    const platform::testing::TestTempDir s("report_actions");
    // The format line declares absolute coordinates, while the format object below is set to
    // SetAbsCoord(false). The later check for absCoord 0 therefore shows that the report takes its
    // values from the object and does not read them out of the file.
    const std::string gerber = "G04 top*\n%FSLAX24Y24*%\n%MOMM*%\nX0Y0D02*\nX1000Y0D01*\nM02*\n";
    const fs::path topFile = s.Write("top.gbr", gerber);
    const fs::path emptyFile = s.Write("empty.gbr", "");

    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"Top Layer", LAYER_SIGNAL);
    top->GetLayer()->SetOldName(L"top.gbr");
    FileFormat* format = FormatFor(topFile);
    format->SetFileType(FILE_RS274X);
    format->SetOffset(1.5, -2.25);
    format->SetDigtalFormatX(2, 4);
    format->SetLZero(ZERO_LEADING);
    format->SetAbsCoord(false);
    format->SetUnitType(ZR_UNIT_MM);
    top->SetFileFormat(format);
    ZrLayerref* bottom = board.AddLayer(L"Bot Layer", LAYER_SIGNAL);
    bottom->SetFileFormat(FormatFor(emptyFile));  // packing an empty file fails
    ZrLayerref* mask = board.AddLayer(L"Top Solder", LAYER_SOLDER_MASK);
    mask->SetFileFormat(FormatFor(s / "missing.gbr"));      // no such file
    board.AddLayer(L"\u5916\u5f62", LAYER_ROUT);            // made here, no file

    Action<ActionLayerData> action(board.job());
    ASSERT_TRUE(action->StartAction());
    const Json::Value& r = action->result;
    // Four layers are listed but two are counted: the signal layers Top Layer and Bot Layer count,
    // the solder mask and the rout layer do not.
    EXPECT_EQ(r["LayerCount"].asInt(), 2);
    ASSERT_TRUE(r["LayerInfo"].isArray());
    ASSERT_EQ(r["LayerInfo"].size(), 4u);

    const Json::Value& first = r["LayerInfo"][0];
    EXPECT_EQ(first["name"].asString(), "Top Layer");
    EXPECT_EQ(first["oldName"].asString(), "top.gbr");
    // Layer types are compared with plain numbers, 0 here for a signal layer and 5 below for the
    // rout layer, because these are the values a reader of the report gets. Changing the numbering
    // breaks such readers even where the C++ code still compiles.
    EXPECT_EQ(first["layerType"].asInt(), 0);
    EXPECT_EQ(first["attri"].asInt(), static_cast<int>(LAYER_ATTR_BOARD));
    const Json::Value& ff = first["fileFormat"];
    // Offsets go out as text with three decimals, so 1.5 becomes "1.500", while the digit counts
    // and flags next to them stay integers.
    EXPECT_EQ(ff["OffsetX"].asString(), "1.500");
    EXPECT_EQ(ff["OffsetY"].asString(), "-2.250");
    EXPECT_EQ(ff["interBit"].asInt(), 2);
    EXPECT_EQ(ff["decimalBit"].asInt(), 4);
    EXPECT_EQ(ff["zeroOmitted"].asInt(), 1);
    EXPECT_EQ(ff["fileType"].asInt(), 0);
    EXPECT_EQ(ff["absCoord"].asInt(), 0);
    EXPECT_EQ(ff["unit"].asInt(), static_cast<int>(ZR_UNIT_MM));

    // The packed copy sits beside the source, unpacks to its bytes, and the
    // digest is that of the packed copy.
    const fs::path packed = topFile.string() + ".zip";
    // The suffix is added to the full name, giving top.gbr.zip, and does not replace the
    // extension. The test stops here if the file is missing, since the next checks read it.
    ASSERT_TRUE(fs::exists(packed));
    EXPECT_EQ(UnpackedBytes(packed.string()), gerber);
    // The path stands in single quotes so that blanks in the temporary folder's name survive the
    // shell.
    const std::string md5sum = Shell("md5sum '" + packed.string() + "'");
    // md5sum prints 32 hexadecimal digits before the file name. Without this stop, a machine
    // lacking the command would compare an empty text with the report, and an empty digest there
    // would pass.
    ASSERT_GE(md5sum.size(), 32u);
    EXPECT_EQ(first["fileMD5"].asString(), md5sum.substr(0, 32));

    // No packed copy, no digest: never the digest of no bytes.
    for (int i = 1; i < 4; ++i) {
        // The key is checked on its own because reading a missing key of a constant Json::Value
        // gives null, whose text is also "". The comparison in the next line alone could not tell
        // an empty digest from an absent one.
        EXPECT_TRUE(r["LayerInfo"][i].isMember("fileMD5")) << i;
        EXPECT_EQ(r["LayerInfo"][i]["fileMD5"].asString(), "") << i;
    }
    EXPECT_FALSE(fs::exists(emptyFile.string() + ".zip"));
    // A format is reported even though packing this layer's file failed. It is the layer without
    // any format object, index 3, that lacks the key.
    EXPECT_TRUE(r["LayerInfo"][1].isMember("fileFormat"));
    EXPECT_FALSE(r["LayerInfo"][3].isMember("fileFormat"));
    // The name was set with escapes and is expected here as UTF-8 text turned into code page 936,
    // so the check covers the conversion on the way into the report.
    EXPECT_EQ(r["LayerInfo"][3]["name"].asString(), Gbk(u8"外形"));
    EXPECT_EQ(r["LayerInfo"][3]["layerType"].asInt(), 5);
}

// StartAction still succeeds when there is nothing to list. The isNull check accepts a key holding
// null as well as no key at all, but not an empty array.
TEST(LayerDataAction, StepWithoutLayersGivesANullList) {
    TestBoard board;
    Action<ActionLayerData> action(board.job());
    ASSERT_TRUE(action->StartAction());
    EXPECT_EQ(action->result["LayerCount"].asInt(), 0);
    EXPECT_TRUE(action->result["LayerInfo"].isNull());
}

// ------------------------------------------------------------------ track width

// Tracks between 1 mm pads, one round aperture per width.
struct WidthBoard {
    // The board has to stay the first member: the initialiser of top already calls it, and members
    // are built in the order of declaration.
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"Top Layer", LAYER_SIGNAL);
    // Keyed by the exact double. Two tracks share an aperture only if they are given the very same
    // value, as happens when both take the width from one table row.
    std::map<double, ZrSymbol*> symbols;
    void Track(AcGePoint2d a, AcGePoint2d b, double width) {
        board.AddRoundPad(top, a, 1.0);
        board.AddRoundPad(top, b, 1.0);
        // A reference into the map: a new width inserts a null pointer, and the assignment below
        // fills that slot, so the next track of this width finds the symbol.
        ZrSymbol*& symbol = symbols[width];
        if (!symbol) symbol = board.Circle(top, width);
        board.AddLine(top, a, b, symbol);
    }
};

TEST(TrackWidthAction, LimitDecidesTheListAndTheSmallestWidthIsShownInMil) {
    // Two separate comparisons are covered. A width up to and including the limit is shown in
    // "val", and only a width strictly below it brings the "arr" list. The figure is in mil: 0.2
    // mm / 0.0254 = 7.874. A null val in the table stands for the text "正常".
    struct Case {
        const char* config;
        double width;
        bool listed;
        const char* val;
    } cases[] = {
        {"{}", 0.2, true, "7.874"},                 // no "limit": 0.254 stays
        {"{\"limit\": 0.2}", 0.2, false, "7.874"},  // equal to the limit: reported, not listed
        {"{\"limit\": \"10mil\"}", 0.254, false, "10.000"},
        {"{\"limit\": \"0.3\"}", 0.2, true, "7.874"},
        {"{\"limit\": 0.1}", 0.2, false, nullptr},  // nothing up to the limit
    };
    for (const Case& c : cases) {
        WidthBoard b;
        // Two tracks of one width must end up as a single list item with count 2 and two
        // coordinate pairs, not as two items.
        b.Track({0, 0}, {5, 0}, c.width);
        b.Track({0, 10}, {5, 10}, c.width);
        b.board.Finish();
        Action<ActionMinSegWidth> action(b.board.job());
        Json::Value config = Config(c.config);
        action->SetConfig(config);
        ASSERT_TRUE(action->StartAction()) << c.config;
        const Json::Value& r = action->result;
        EXPECT_EQ(r["val"].asString(), c.val ? std::string(c.val) : Gbk(u8"正常")) << c.config;
        EXPECT_EQ(r.isMember("arr"), c.listed) << c.config;
        if (!c.listed) continue;
        ASSERT_EQ(r["arr"].size(), 1u);
        const Json::Value& item = r["arr"][0];
        // Fixed figures are enough here because the rows that expect a list all use a width of
        // 0.2. The item gives the width in millimetres, whereas "val" gives it in mil.
        EXPECT_EQ(item["width"].asString(), "0.200");
        EXPECT_EQ(item["layer"].asString(), "Top Layer");
        EXPECT_EQ(item["count"].asInt(), 2);
        ASSERT_EQ(item["coord"].size(), 2u);
        // Index 1 is the second track, the one at y = 10, so the coordinates keep the order in
        // which the tracks were drawn.
        EXPECT_EQ(item["coord"][1]["fst"]["y"].asString(), "10.000");
        EXPECT_EQ(item["coord"][1]["snd"]["x"].asString(), "5.000");
    }
}

TEST(TrackWidthAction, EveryFindingIsListedWhenTheSmallestIsBelowTheLimit) {
    Action<ActionMinSegWidth> action;
    // Without a job there is no StartAction, so the test supplies the analyser itself and then
    // goes straight to FillResult. The findings are handed over as raw pointers and are not
    // deleted here.
    action->analyser = MinLineWidth::Create();
    // With no configuration the limit stays at 0.254. Only 0.2 lies below it, yet 0.3 and 0.4 are
    // expected in the list too: the limit decides whether there is a list, and does not filter its
    // items.
    for (double w : {0.2, 0.3, 0.4}) {
        auto* r = new MinLineWidthResult();
        r->dWidth = w;
        r->ptFirst = AcGePoint2d(w, 1);
        action->analyser->vecResult.push_back(r);
    }
    action->FillResult();
    const Json::Value& r = action->result;
    ASSERT_EQ(r["arr"].size(), 3u);
    EXPECT_EQ(r["arr"][2]["width"].asString(), "0.400");
    EXPECT_EQ(r["arr"][2]["fst"]["x"].asString(), "0.400");
    // The findings made by hand carry a width and a first point but no list of tracks, hence a
    // count of 0.
    EXPECT_EQ(r["arr"][0]["count"].asInt(), 0);
    EXPECT_EQ(r["val"].asString(), "7.874");
}

// ------------------------------------------------------------------ spacing

TEST(SpacingAction, FindingsByKindAndTheSmallestInMil) {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"Top Layer", LAYER_SIGNAL);
    board.AddLine(top, {0, 0}, {10, 0}, 0.2);
    // The centre lines are 0.35 apart and each track takes 0.1 of that, which leaves 0.35 - 0.1 -
    // 0.1 = 0.15. In mil this is 0.15 / 0.0254 = 5.906.
    board.AddLine(top, {0, 0.35}, {10, 0.35}, 0.2);  // 0.15 apart
    board.Finish();
    Action<ActionMinSegDistance> action(board.job());
    ASSERT_TRUE(action->StartAction());
    const Json::Value& r = action->result;
    ASSERT_TRUE(r["segseg"].isArray());
    ASSERT_EQ(r["segseg"].size(), 1u);
    EXPECT_EQ(r["segseg"][0]["dist"].asString(), "0.150");
    EXPECT_EQ(r["segseg"][0]["layer"].asString(), "Top Layer");
    // The board has no pads, and a kind without findings leaves its key out.
    EXPECT_FALSE(r.isMember("segPad"));
    EXPECT_FALSE(r.isMember("padPad"));
    EXPECT_EQ(r["val"].asString(), "5.906");

    // The same action runs a second time with a limit below the gap of 0.15. The old "segseg" list
    // must be gone afterwards, so a run has to start from a fresh result and not add to the
    // previous one.
    Json::Value config = Config("{\"limit\": 0.1}");
    action->SetConfig(config);
    ASSERT_TRUE(action->StartAction());
    EXPECT_EQ(action->result["val"].asString(), Gbk(u8"正常"));
    EXPECT_FALSE(action->result.isMember("segseg"));
}

// ------------------------------------------------------------------ smallest pad

TEST(PadAction, SmallestPadWidthAsTextAndTheLimitsReachTheAnalyser) {
    TestBoard board;
    board.SetProfile(BoundBox(0, 20, 0, 20));
    board.AddLayer(L"gtl", LAYER_SIGNAL);
    board.Finish();
    Action<ActionMinPad> action(board.job());
    // One limit is given as text with a unit, the other as a plain number in millimetres. 12 mil
    // becomes 12 x 0.0254 = 0.3048, and the check allows a tiny difference because of that
    // multiplication.
    Json::Value config = Config("{\"regLimit\": \"12mil\", \"tripLimit\": 0.15}");
    action->SetConfig(config);
    ASSERT_TRUE(action->StartAction());
    EXPECT_EQ(action->result.asString(), Gbk(u8"正常"));
    EXPECT_NEAR(action->analyser->regLimit, 0.3048, 1e-12);
    EXPECT_DOUBLE_EQ(action->analyser->tripLimit, 0.15);

    // The analyser remains usable after the run, so pads can be added to it and the result built
    // again. FillResult must replace the earlier "正常" with the smaller of the two widths, in
    // millimetres this time, and as a bare string with no object around it.
    for (double w : {0.3, 0.5}) {
        auto* r = new MinPadResult();
        r->dWidth = w;
        action->analyser->vecAllPad.push_back(r);
    }
    action->FillResult();
    ASSERT_TRUE(action->result.isString());
    EXPECT_EQ(action->result.asString(), "0.300");
}

// ------------------------------------------------------------------ copper to edge

TEST(CopperEdgeAction, TouchingLayersAreNamedInTheMessage) {
    TestBoard board;
    board.SetProfile(BoundBox(0, 20, 0, 10));
    ZrLayerref* top = board.AddLayer(L"Top Layer", LAYER_SIGNAL);
    ZrLayerref* bot = board.AddLayer(L"Bot Layer", LAYER_SIGNAL);
    // The track is 0.2 wide and centred at y = 0.2, so its lower side lies at 0.2 - 0.1 = 0.1.
    // This is a near miss and not a contact; the two pads centred on the profile lines are the
    // contacts that name their layers in the message.
    board.AddLine(top, {5, 0.2}, {8, 0.2}, 0.2);  // 0.1 from the bottom edge
    board.AddRoundPad(top, {10, 0}, 1.0);         // over the edge
    board.AddRoundPad(bot, {0, 5}, 1.0);
    board.Finish();
    Action<ActionCopperToEdge> action(board.job());
    ASSERT_TRUE(action->StartAction());
    EXPECT_EQ(action->message, "Top Layer / Bot Layer" + Gbk(u8" 与profile有接触\n"));
    // "Top Layer / Bot Layer" has 9 + 3 + 9 = 21 characters, so the rest starts at 21. It is
    // compared with literal bytes so that the check does not depend on the Gbk helper used in the
    // line above.
    EXPECT_EQ(action->message.substr(21),
              "\x20\xd3\xeb"
              "profile"
              "\xd3\xd0\xbd\xd3\xb4\xa5\n");
    const Json::Value& r = action->result;
    // Copper touching the profile counts as distance zero, and zero wins over the 0.1 of the
    // track.
    EXPECT_EQ(r["result"].asString(), "0.000");
    ASSERT_TRUE(r["valRst"].isArray());
    // The last finding is the track. Its first point lies on the profile at y = 0 and its second
    // on the lower side of the track at y = 0.1, so the two points span the distance.
    const Json::Value& last = r["valRst"][r["valRst"].size() - 1];
    EXPECT_EQ(last["dist"].asString(), "0.100");
    EXPECT_EQ(last["signLrName"].asString(), "Top Layer");
    EXPECT_EQ(last["fst"]["y"].asString(), "0.000");
    EXPECT_EQ(last["snd"]["y"].asString(), "0.100");
    EXPECT_EQ(r["gkoLrf"].asString(), "");
}

TEST(CopperEdgeAction, NothingNearTheEdgeIsNormalWithoutMessage) {
    TestBoard board;
    board.SetProfile(BoundBox(0, 20, 0, 10));
    ZrLayerref* top = board.AddLayer(L"Top Layer", LAYER_SIGNAL);
    board.AddLine(top, {5, 5}, {8, 5}, 0.2);
    board.Finish();
    Action<ActionCopperToEdge> action(board.job());
    // A text left from an earlier run must not survive a run without contact. The nearest copper
    // here is 4.9 from an edge, so the run has nothing to say and has to clear the message.
    action->message = "old";
    ASSERT_TRUE(action->StartAction());
    EXPECT_EQ(action->result["result"].asString(), Gbk(u8"正常"));
    EXPECT_FALSE(action->result.isMember("valRst"));
    EXPECT_EQ(action->message, "");
}

// ------------------------------------------------------------------ size

void Frame(TestBoard& board, ZrLayerref* layer, const BoundBox& box, double width) {
    const std::vector<AcGePoint2d> c = RectPoints(box);
    for (std::size_t i = 0; i < c.size(); ++i) board.AddLine(layer, c[i], c[(i + 1) % c.size()], width);
}

// Puts a pad in the centre of each cell of a 5 x 5 grid, which spreads copper over the box without
// touching its border. For a box of 100 x 50 the cells are 20 x 10, and the pads run from (10, 5)
// to (90, 45).
void Copper(TestBoard& board, ZrLayerref* layer, const BoundBox& box) {
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            board.AddRoundPad(layer, {box.minx + (i + 0.5) * box.Width() / 5, box.miny + (j + 0.5) * box.Height() / 5},
                              0.5);
}

TEST(SizeAction, ProfileFromTheOutlineLayer) {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* out = board.AddLayer(L"gko", LAYER_ROUT);
    // SetProfile is not called, so the action has to find the profile from the layers. The line
    // width of 0.2 must not enter the size: 100.000 x 50.000 is expected, not 100.2 x 50.2.
    Frame(board, out, BoundBox(0, 100, 0, 50), 0.2);
    Copper(board, top, BoundBox(0, 100, 0, 50));
    board.Finish();
    Action<ActionPCBSize> action(board.job());
    ASSERT_TRUE(action->StartAction());
    const Json::Value& r = action->result;
    EXPECT_EQ(r["XSize"].asString(), "100.000");
    EXPECT_EQ(r["YSize"].asString(), "50.000");
    EXPECT_TRUE(r["BoardOrSet"].isBool());
    EXPECT_EQ(r["profLayer"].asString(), "gko");
    ASSERT_EQ(r["Profile"].size(), 4u);
    EXPECT_TRUE(r["Profile"][0].isMember("X"));
    EXPECT_EQ(r["areaBoxRate"].asString(), "1.000");
    EXPECT_EQ(r["groove"]["count"].asInt(), 1);
    // 300 mm of profile: 0.3 m, per (101.6 x 51.6) mm².
    EXPECT_EQ(r["groove"]["travel"].asString(), "0.300");
    // 101.6 x 51.6 = 5242.56 mm², or 0.00524256 m², and 0.3 / 0.00524256 = 57.224 metres per
    // square metre.
    EXPECT_EQ(r["groove"]["unitTravel"].asString(), "57.224");
    EXPECT_EQ(action->message, "");
}

TEST(SizeAction, ProfileFromTheSilkscreenAsksForACheckAndNoProfileDoesNotRun) {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* silk = board.AddLayer(L"gto", LAYER_SILK_SCREEN);
    // The only closed frame is on the silkscreen. It still serves as the profile and the run
    // succeeds, but the message asks for a check and no profile layer is named.
    Frame(board, silk, BoundBox(0, 60, 0, 40), 0.15);
    Copper(board, top, BoundBox(2, 58, 2, 38));
    board.Finish();
    Action<ActionPCBSize> action(board.job());
    ASSERT_TRUE(action->StartAction());
    EXPECT_EQ(action->message, Gbk(u8"请检查profile"));
    EXPECT_EQ(action->result["profLayer"].asString(), "");

    TestBoard bare;
    bare.AddLayer(L"gtl", LAYER_SIGNAL);
    bare.Finish();
    Action<ActionPCBSize> none(bare.job());
    // With no profile at all the action returns false and leaves its result null. A caller has to
    // look at the return value before it stores the result, as ReportOf does further down.
    EXPECT_FALSE(none->StartAction());
    EXPECT_TRUE(none->result.isNull());
}

// ------------------------------------------------------------------ holes

// Two outer layers, one through drill and a 100 x 100 profile.
struct HoleBoard {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* bot = board.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* drl = board.AddDrill(L"drl");
    // Runs after the layers have been made by the member initialisers above. The board is not
    // finished yet: a test adds its holes and slots first and then calls Finish.
    HoleBoard() { board.SetProfile(BoundBox(0, 100, 0, 100)); }
};

TEST(HoleAction, DifferentNetGapAloneAndSlotLengths) {
    struct Case {
        double slotLength;  // 0: no slot
        // The limit includes its own value: 7.999 gives no message and 8.0 gives one.
        bool message;
    } cases[] = {{0.0, false}, {7.999, false}, {8.0, true}};
    for (const Case& c : cases) {
        HoleBoard b;
        b.board.AddHole(b.drl, {20, 10}, 0.3, 2);
        b.board.AddHole(b.drl, {20.55, 10}, 0.3, 2);  // 0.25 apart, different nets
        // The round ends add half a width each, so the centre line has to be one width shorter
        // than the slot. A slot of 8.0 with width 1.0 runs from x = 50 to 57.
        if (c.slotLength > 0) b.board.AddSlot(b.drl, {50, 50}, {50 + c.slotLength - 1.0, 50}, 1.0);
        b.board.Finish();
        Action<ActionHoleData> action(b.board.job());
        ASSERT_TRUE(action->StartAction());
        const Json::Value& r = action->result;
        EXPECT_EQ(r["drlLayer"].asInt(), 1);
        EXPECT_EQ(r["minDia"].asString(), "0.300");
        const Json::Value& hh = r["holehole"];
        EXPECT_TRUE(hh["sameNetVia"].isNull());
        EXPECT_TRUE(hh["plugNet"].isNull());
        ASSERT_EQ(hh["difNetVia"].size(), 1u);
        EXPECT_EQ(hh["difNetVia"][0]["dist"].asString(), "0.250");
        EXPECT_EQ(hh["difNetVia"][0]["drlLrName"].asString(), "drl");
        // Gaps between two holes name just the drill layer. The entries for hole to track do carry
        // "signLrName", which a later test checks.
        EXPECT_FALSE(hh["difNetVia"][0].isMember("signLrName"));
        EXPECT_EQ(hh["minDist"].asString(), "0.250");
        EXPECT_EQ(r["holeSeg"]["minDist"].asString(), Gbk(u8"正常"));
        EXPECT_TRUE(r["holeSeg"]["via"].isNull());
        EXPECT_TRUE(r["ring"].isNull());
        EXPECT_FALSE(r["halfHole"].asBool());
        EXPECT_FALSE(r["blindHole"].asBool());
        const Json::Value& slot = r["slot"];
        if (c.slotLength > 0) {
            EXPECT_EQ(slot["count"].asInt(), 1);
            EXPECT_EQ(slot["minWidth"].asString(), "1.000");
            EXPECT_EQ(slot["maxLen"].asString(), DoubleToString(c.slotLength, 3));
            // Two holes and one slot would make 3 if a slot counted like a hole. More than 3 is
            // required, so a slot has to weigh more than one hole in this sum.
            EXPECT_GT(r["drl+slot"].asInt(), 3);
        } else {
            EXPECT_EQ(slot["count"].asInt(), 0);
            // With no slot the figures are the text "-1", and the keys stay in place. The hole
            // diameters behave differently and are left out when they have no value.
            EXPECT_EQ(slot["minWidth"].asString(), "-1");
            EXPECT_EQ(slot["maxLen"].asString(), "-1");
            EXPECT_EQ(r["drl+slot"].asInt(), 2);
        }
        EXPECT_EQ(action->message, c.message ? Gbk(u8"槽长大于8") : std::string()) << c.slotLength;
    }
}

// Without a single-pad hole the diameters are no figures: the keys are left
// out rather than showing the search's start values.
TEST(HoleAction, DiametersAbsentWithoutHoles) {
    enum Drill { None, Empty, SlotOnly, OneHole };
    for (Drill d : {None, Empty, SlotOnly, OneHole}) {
        TestBoard board;
        board.SetProfile(BoundBox(0, 100, 0, 100));
        board.AddLayer(L"gtl", LAYER_SIGNAL);
        board.AddLayer(L"gbl", LAYER_SIGNAL);
        if (d != None) {
            ZrLayerref* drl = board.AddDrill(L"drl");
            // The slot has a width of 1.0, which must not turn up as a hole diameter.
            if (d == SlotOnly) board.AddSlot(drl, {50, 50}, {53, 50}, 1.0);
            if (d == OneHole) board.AddHole(drl, {20, 10}, 0.4, 2);
        }
        board.Finish();
        Action<ActionHoleData> action(board.job());
        ASSERT_TRUE(action->StartAction());
        const Json::Value& r = action->result;
        EXPECT_EQ(r.isMember("minDia"), d == OneHole) << d;
        EXPECT_EQ(r.isMember("maxDia"), d == OneHole) << d;
        if (d == OneHole) {
            EXPECT_EQ(r["minDia"].asString(), "0.400");
            EXPECT_EQ(r["maxDia"].asString(), "0.400");
        }
        // The drill layer counts as soon as it exists, even when it holds no hole.
        EXPECT_EQ(r["drlLayer"].asInt(), d == None ? 0 : 1) << d;
    }
}

TEST(HoleAction, MinimumGapsStartFromTheFirstListBelowTheCeiling) {
    struct Case {
        // The expected figure is the smallest of 100 and the first distances of the filled lists.
        // So 150 and 120 together give 100.000, while a single 0.3 gives 0.300. "正常" is kept for
        // the case that all three lists are empty, not for large gaps.
        double same, dif, plug;  // first distance of each list, < 0: empty
        const char* want;        // nullptr: "正常"
    } cases[] = {
        {-1, -1, -1, nullptr},    {-1, 0.3, -1, "0.300"},   {150, -1, -1, "100.000"}, {150, 120, -1, "100.000"},
        {0.5, 0.4, 0.2, "0.200"}, {0.1, 0.4, 0.2, "0.100"}, {-1, -1, 250, "100.000"},
    };
    for (const Case& c : cases) {
        Action<ActionHoleData> action;
        DrillAnalyze& a = *action->analyser;
        // One element has to spell out std::pair, since bare brace lists give the loop no type to
        // deduce. The others convert to it, which works because the lists share one type.
        for (auto [d, list] : {std::pair{c.same, &a.sameNetVia}, {c.dif, &a.difNetVia}, {c.plug, &a.plugNet}}) {
            // The table uses a negative number for an empty list, so that 0 stays free as a real
            // distance.
            if (d < 0) continue;
            auto* r = new HoleHoleDistResult();
            r->dist = d;
            list->push_back(r);
        }
        action->FillResult();
        const Json::Value& hh = action->result["holehole"];
        EXPECT_EQ(hh["minDist"].asString(), c.want ? std::string(c.want) : Gbk(u8"正常"))
            << c.same << " " << c.dif << " " << c.plug;
        EXPECT_EQ(hh["sameNetVia"].isNull(), c.same < 0);
        EXPECT_EQ(hh["plugNet"].isNull(), c.plug < 0);
    }
    struct SegCase {
        double via, plug;
        const char* want;
    } segCases[] = {
        {-1, -1, nullptr}, {0.2, -1, "0.200"}, {150, 0.3, "0.300"}, {150, -1, "100.000"}, {0.2, 0.1, "0.100"}};
    for (const SegCase& c : segCases) {
        Action<ActionHoleData> action;
        DrillAnalyze& a = *action->analyser;
        for (auto [d, list] : {std::pair{c.via, &a.holeSegVia}, {c.plug, &a.holeSegPlug}}) {
            if (d < 0) continue;
            auto* r = new HoleSegDistResult();
            r->dist = d;
            list->push_back(r);
        }
        action->FillResult();
        const Json::Value& hs = action->result["holeSeg"];
        EXPECT_EQ(hs["minDist"].asString(), c.want ? std::string(c.want) : Gbk(u8"正常")) << c.via << " " << c.plug;
        if (c.via >= 0) {
            // The key is there even though the finding made by hand has no layer set, so a reader
            // can count on it in each "via" entry.
            EXPECT_TRUE(hs["via"][0].isMember("signLrName"));
        }
    }
}

// ------------------------------------------------------------------ silkscreen, test points, gold

TEST(SilkAction, SizeTextFromTheSharesAndLargeBlocksInTheMessage) {
    // Width and height are judged separately, and either one falling short brings the size text.
    // Nine of ten passing is enough and eight of ten is not, so these rows place the required
    // share above 80 % and no higher than 90 %.
    struct Case {
        int widthPass, widthFail, heightPass, heightFail;
        int block;
        bool normal;
    } cases[] = {
        {9, 1, 9, 1, 0, true},
        {7, 3, 9, 1, 0, false},
        {9, 1, 8, 2, 2, false},
        {0, 0, 0, 0, 1, true},  // no characters: nothing falls short
    };
    for (const Case& c : cases) {
        Action<ActionSilkAnalyze> action;
        SilkAnalyze& a = *action->analyser;
        a.nWidthPass = c.widthPass;
        a.nWidthFail = c.widthFail;
        a.nHeightPass = c.heightPass;
        a.nHeightFail = c.heightFail;
        a.nLargeBlock = c.block;
        // Both texts are set in each row, also in the normal ones, which shows that they are
        // ignored while the shares suffice. Otherwise they are joined with a comma, which is why
        // the expected text ends in one.
        a.strWidthList = L"字符宽0.10mm有30% ";
        a.strHeightList = L"";
        action->FillResult();
        const Json::Value& r = action->result;
        EXPECT_EQ(r["size"].asString(), c.normal ? Gbk(u8"正常") : Gbk(u8"字符宽0.10mm有30% ,")) << c.widthPass;
        EXPECT_EQ(r["block"].asInt(), c.block);
        // The block value goes into the result as it is, but only 1 brings a message. The row with
        // 2 expects none.
        EXPECT_EQ(action->message, c.block == 1 ? Gbk(u8"有大白块") : std::string());
    }
}

TEST(SilkAction, WidthAndHeightLimitsReachTheAnalyser) {
    struct Case {
        const char* config;
        bool normal;
    } cases[] = {
        {"{\"widLimit\": 0.1, \"hetLimit\": 0.1}", true},  // 0.12 strokes pass 0.1
        {"{\"widLimit\": \"0.15\", \"hetLimit\": 0.1}", false},
        {"{\"widLimit\": 0.1, \"hetLimit\": \"2\"}", false},
    };
    for (const Case& c : cases) {
        TestBoard board;
        board.SetProfile(BoundBox(0, 50, 0, 50));
        ZrLayerref* silk = board.AddLayer(L"gto", LAYER_SILK_SCREEN);
        // Each pass draws one character as an L of two strokes meeting at a point, with 3 mm
        // between characters. The strokes are 0.12 wide, which fails a limit of 0.15, and the
        // characters are far lower than 2 mm.
        for (int i = 0; i < 5; ++i) {
            const AcGePoint2d at(3 + 3 * i, 3);
            board.AddLine(silk, at, AcGePoint2d(at.x, at.y + 0.6), 0.12);
            board.AddLine(silk, at, AcGePoint2d(at.x + 0.3, at.y), 0.12);
        }
        board.Finish();
        Action<ActionSilkAnalyze> action(board.job());
        Json::Value config = Config(c.config);
        action->SetConfig(config);
        ASSERT_TRUE(action->StartAction());
        EXPECT_EQ(action->result["size"].asString() == Gbk(u8"正常"), c.normal) << c.config;
        EXPECT_DOUBLE_EQ(action->analyser->widLimit, action->widLimit);
        EXPECT_DOUBLE_EQ(action->analyser->hetLimit, action->hetLimit);
        // Ten lines have to count as five characters, so strokes that touch are judged together.
        EXPECT_EQ(action->analyser->nWidthPass + action->analyser->nWidthFail, 5);
    }
}

TEST(CountActions, TestPointsAreFourInFiveAndGoldIsAPercentage) {
    struct Case {
        int points;
        // Four fifths of the count, cut down and not rounded: 9 gives 7.2 and so 7, and a single
        // point gives 0.8 and so 0. The result is a bare integer, whereas the gold share below is
        // text: 0.0456 x 100 = "4.560".
        int want;
    } cases[] = {{9, 7}, {10, 8}, {1, 0}, {0, 0}, {5, 4}};
    for (const Case& c : cases) {
        Action<ActionTestPoint> action;
        action->analyser->nTestPointCount = c.points;
        action->FillResult();
        ASSERT_TRUE(action->result.isInt());
        EXPECT_EQ(action->result.asInt(), c.want) << c.points;
    }
    struct Gold {
        double ratio;
        const char* want;
    } golds[] = {{0.0456, "4.560"}, {0.0, "0.000"}, {1.0, "100.000"}};
    for (const Gold& g : golds) {
        Action<ActionGoldArea> action;
        action->analyser->dGoldRatio = g.ratio;
        action->FillResult();
        EXPECT_EQ(action->result.asString(), g.want);
    }
}

TEST(GoldAction, UsesTheOuterLayersAndTheFullestDrill) {
    struct Case {
        int first, second;
        // The drill with more holes wins, the first one on a tie, and a drill without holes is not
        // chosen at all.
        int chosen;  // 0 first drill, 1 second, -1 none
    } cases[] = {{10, 12, 1}, {12, 12, 0}, {0, 0, -1}, {3, 0, 0}};
    for (const Case& c : cases) {
        TestBoard board;
        board.SetProfile(BoundBox(0, 20, 0, 20));
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        ZrLayerref* gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        // Elements of a brace list are evaluated from left to right, so "drl" is added before
        // "drl2". The tie case depends on this order.
        ZrLayerref* drills[2] = {board.AddDrill(L"drl"), board.AddDrill(L"drl2")};
        // The holes of the two drills lie in separate rows, y = 2 and y = 5, a millimetre apart,
        // so even 12 of them fit on the board without overlapping.
        for (int i = 0; i < c.first; ++i) board.AddHole(drills[0], {1.0 + i, 2}, 0.3);
        for (int i = 0; i < c.second; ++i) board.AddHole(drills[1], {1.0 + i, 5}, 0.3);
        board.AddRectRegion(gtl, BoundBox(0, 10, 10, 20));
        board.AddRectRegion(gts, BoundBox(0, 10, 10, 20));
        board.Finish();
        Action<ActionGoldArea> action(board.job());
        action->thickness = 2.0;
        ASSERT_TRUE(action->StartAction());
        AreaAnalyze& a = *action->analyser;
        EXPECT_EQ(a.pDrillLayer, c.chosen < 0 ? nullptr : drills[c.chosen]) << c.first << " " << c.second;
        EXPECT_EQ(a.pTopSignal, gtl);
        EXPECT_EQ(a.pTopMask, gts);
        EXPECT_EQ(a.pBotSignal, nullptr);  // no bottom mask: the bottom side is left out
        EXPECT_DOUBLE_EQ(a.dThickness, 2.0);
        EXPECT_TRUE(a.box.isEqual(BoundBox(0, 20, 0, 20), 1e-9));
        EXPECT_TRUE(action->result.isString());
        (void)gbl;
    }
}

// ------------------------------------------------------------------ locale

// The results of a run on one board as report text.
std::string ReportOf(const char* config) {
    TestBoard board;
    board.SetProfile(BoundBox(0, 20, 0, 10));
    ZrLayerref* top = board.AddLayer(L"Top Layer", LAYER_SIGNAL);
    board.AddRoundPad(top, {2, 2}, 1.0);
    board.AddRoundPad(top, {8, 2}, 1.0);
    board.AddLine(top, {2, 2}, {8, 2}, 0.15);
    board.AddLine(top, {2, 2.4}, {8, 2.4}, 0.15);
    board.AddLine(top, {10, 0.2}, {14, 0.2}, 0.2);
    board.Finish();
    Json::Value all(Json::objectValue);
    Json::Value settings = Config(config);
    for (int i = 0; i < kReportActionCount; ++i) {
        ActionBase* a = ReportActionTable()[i]();
        a->SetConfig(settings);
        a->job = board.job();
        // The index is tested first so that the skipped action never starts. It is still created
        // and released like the others, and the result is copied out before Release.
        if (i != 9 && a->StartAction()) all[a->GetActionKey()] = a->result;  // no gold: it renders
        a->Release();
    }
    return JsonToText(all, JsonLayout::OneLine);
}

TEST(ReportActionsLocale, DecimalCommaLocalesWriteTheSameBytes) {
    const char* config = "{\"action\": true, \"limit\": \"0.3\", \"regLimit\": \"10mil\"}";
    const std::string want = ReportOf(config);
    // Makes sure there is a decimal figure to compare. Without it, two reports lacking any number
    // would agree under each locale and prove nothing.
    ASSERT_NE(want.find("\"0.150\""), std::string::npos) << want;
    // The limits in the configuration are texts, so the locale could harm both directions: reading
    // "0.3" and writing "0.150".
    const int tried = ForEachTestLocale(PELLORA_TEST_LOCALE_DIR,
                                        [&](const char* name) { EXPECT_EQ(ReportOf(config), want) << name; });
    // With no locale installed nothing was compared, so the test is shown as skipped and not as
    // passed.
    if (tried == 0) GTEST_SKIP() << "no test locale";
}

}  // namespace
