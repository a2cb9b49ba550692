/*
 * Checks how layers get their name, type and attribute from file names alone. ImportedSet builds a
 * job in memory as if files had been imported, the run helpers start either the whole
 * LayerAutoRename or one recogniser on it, and CheckLayers compares the layers found by their old
 * names. Messages are compared as exact text, since the driver weighs them when it picks between
 * the suffix and the name recogniser. Further tests cover drill naming, the order-flow suffixes
 * and equal results under other locales.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auditcore/intake/GcFileRename.h"
#include "auditcore/intake/LayerAutoRename.h"
#include "auditcore/intake/LayerNameRecognizer.h"
#include "auditcore/intake/LayerSuffixRecognizer.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestLocale.h"
#include "boardkit/camio/DrrFileParse.h"
#include "boardkit/camio/ExtrepParse.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

// A technical-document file name that the document pattern must recognise.
const wchar_t* const kTechDocName = L"TechnicalSpec" L"ification.gbr";


// A job built from file names as the importer leaves it: every Gerber file a
// layer named after its file, of the importer's type, with its format record;
// drill files are drill layers.
struct ImportedSet {
    // The board holds the layers, while the format records belong to this struct and are released
    // in its destructor. refs lists the Gerber layers first and the drills after them.
    TestBoard board;
    std::vector<FileFormat*> formats;
    std::vector<ZrLayerref*> refs;

    ImportedSet(const std::vector<std::wstring>& gerbers, const std::vector<std::wstring>& drills = {}) {
        for (const auto& name : gerbers) {
            refs.push_back(board.AddLayer(name, LAYER_OTHER));
            FileFormat* format = FileFormat::Create();
            // The path is never opened. The shared folder part makes the code under test cut the
            // file name out of a full path.
            format->SetFilePath(L"C:\\jobs\\set\\" + name);
            formats.push_back(format);
        }
        // Drills get a layer but no format record, so they do not count as Gerber files in the
        // renaming.
        for (const auto& name : drills) refs.push_back(board.AddDrill(name));
    }
    ~ImportedSet() {
        for (FileFormat* f : formats) f->Release();
    }

    // Matches the old name exactly, upper and lower case included, and gives null when there is
    // none. Old names survive the renaming, so tests can use this before and after it.
    ZrLayer* Layer(const std::wstring& oldName) const {
        for (ZrLayer* layer : board.job()->GetLayers()) {
            if (oldName == layer->GetOldName()) return layer;
        }
        return nullptr;
    }

    // Runs the complete renaming and hands back its message. The renamer itself is gone
    // afterwards, so a test that needs its other results has to run it directly.
    std::wstring Rename() {
        LayerAutoRename rename;
        rename.vecGerber = formats;
        rename.pJob = board.job();
        rename.StartRename();
        return rename.message;
    }
};

// One expected layer. A table may list just the layers it cares about; the others go unchecked.
struct Expect {
    const wchar_t* oldName;
    const wchar_t* name;
    int type;
    int attr;
};

void CheckLayers(const ImportedSet& set, const std::vector<Expect>& expected, const std::string& where) {
    for (const Expect& e : expected) {
        ZrLayer* layer = set.Layer(e.oldName);
        // ASSERT returns from this function and not from the calling test, so a missing layer
        // skips the remaining rows while the test goes on.
        ASSERT_NE(layer, nullptr) << where;
        EXPECT_EQ(std::wstring(layer->GetName()), e.name)
            << where << " / " << testing::PrintToString(std::wstring(e.oldName));
        EXPECT_EQ(layer->GetLayerType(), e.type) << where;
        EXPECT_EQ(layer->GetLayerAttr(), e.attr) << where;
    }
}

constexpr int B = LAYER_ATTR_BOARD;
constexpr int M = LAYER_ATTR_MISC;

// Gives a layer a chosen mix of flashes and strokes for the rules that judge by content. Pads go
// along y = 0 and lines between y = 5 and 6, so they stay apart. The layer must already exist
// under this old name, and it is refreshed once all shapes are in.
void AddDrillHits(ImportedSet& set, const std::wstring& oldName, int flashes, int lines) {
    ZrLayerref* ref = set.board.step()->GetLayerrefByLayer(set.Layer(oldName));
    for (int i = 0; i < flashes; ++i) set.board.AddRoundPad(ref, AcGePoint2d(i, 0), 0.3);
    for (int i = 0; i < lines; ++i) set.board.AddLine(ref, AcGePoint2d(i, 5), AcGePoint2d(i, 6), 0.2);
    TestBoard::Refresh(ref);
}

// ---- Driver --------------------------------------------------------------

TEST(LayerAutoRenameDriver, FewerThanFourGerbersRenameNothing) {
    // Four layers but three Gerber files: the drill does not count towards the limit of four, so
    // each layer keeps its imported name and type.
    ImportedSet set({L"a.gtl", L"a.gbl", L"a.gts"}, {L"a.drl"});
    EXPECT_EQ(set.Rename(), L"");
    CheckLayers(set, {{L"a.gtl", L"a.gtl", LAYER_OTHER, M}, {L"a.drl", L"a.drl", LAYER_DRILL, B}}, "three");
}

TEST(LayerAutoRenameDriver, RecognizerChoiceAndFallback) {
    struct Case {
        const char* what;
        std::vector<std::wstring> files;
        std::wstring message;
        std::vector<Expect> layers;
    };
    const std::vector<Case> cases = {
        // Same base name, distinct suffixes: only the suffix recogniser.
        {"suffix only",
         {L"a.gtl", L"a.gbl", L"a.gts", L"a.gbs"},
         L"",
         {{L"a.gtl", L"Top Layer", 0, B}, {L"a.gbs", L"Bot Solder", 1, B}}},
        // One suffix, distinct base names: only the name recogniser.
        {"name only",
         {L"top.gbr", L"bot.gbr", L"smt.gbr", L"smb.gbr"},
         L"",
         {{L"top.gbr", L"Top Layer", 0, B}, {L"smt.gbr", L"Top Solder", 1, B}, {L"smb.gbr", L"Bot Solder", 1, B}}},
        // Names fail with two lines, suffixes succeed: the suffix result.
        {"suffix shorter",
         {L"a1.gtl", L"a2.gbl", L"a3.gts", L"a4.gbs"},
         L"",
         {{L"a1.gtl", L"Top Layer", 0, B}, {L"a4.gbs", L"Bot Solder", 1, B}}},
        // Both fail with messages of equal length: the suffix result stands.
        {"equal lengths",
         {L"top.gts", L"bot.gbs", L"x.abc", L"y.abd"},
         L"无线路层\n",
         {{L"top.gts", L"Top Solder", 1, B}, {L"bot.gbs", L"Bot Solder", 1, B}, {L"x.abc", L"x.abc", 10, M}}},
        // The suffix message is longer: reset and the name recogniser again.
        {"suffix longer",
         {L"top.a", L"bot.b", L"x.c", L"y.d"},
         L"无阻焊层\n",
         {{L"top.a", L"Top Layer", 0, B}, {L"bot.b", L"Bot Layer", 0, B}, {L"x.c", L"x.c", 10, M}}},
    };
    for (const Case& c : cases) {
        // A new set per case, as the renaming changes the job. Rename has to run before
        // CheckLayers reads the layers.
        ImportedSet set(c.files);
        EXPECT_EQ(set.Rename(), c.message) << c.what;
        CheckLayers(set, c.layers, c.what);
    }
}

TEST(LayerAutoRenameDriver, RepeatedNamesGetNumbered) {
    // Both top and cmp stand for the top layer. The first keeps the plain name, the second gets -1
    // added, and the message reports that the number of top signal layers is not 1.
    ImportedSet set({L"top.gbr", L"cmp.gbr", L"bot.gbr", L"gts.gbr", L"gbs.gbr"});
    EXPECT_EQ(set.Rename(), L"顶层线路不为1\n");
    CheckLayers(set, {{L"top.gbr", L"Top Layer", 0, B}, {L"cmp.gbr", L"Top Layer-1", 0, B}}, "repeat");
}

TEST(LayerAutoRenameText, CommonTextAndReplace) {
    // true looks for the common start, false for the common end. A list with a single name gives
    // nothing, otherwise the whole name would count as common text and be trimmed away.
    EXPECT_EQ(FindCommonString({L"abc", L"abd"}, true), L"ab");
    EXPECT_EQ(FindCommonString({L"abc"}, true), L"");
    EXPECT_EQ(FindCommonString({L"ab", L"ab"}, true), L"ab");
    EXPECT_EQ(FindCommonString({L"xtop", L"ytop", L"ztop"}, false), L"top");
    EXPECT_EQ(FindCommonString({L"", L"a"}, true), L"");

    std::vector<std::wstring> names = {L"pcb_top.gbr", L"pcb_bot.gbr"};
    // The common start pcb_ and the common end .gbr are cut from the names in place, leaving top
    // and bot. The cut pieces come back joined by an underscore, hence pcb__.gbr. Without a common
    // start, as with the .art names, the end comes back alone.
    EXPECT_EQ(TrimCommonString(names), L"pcb__.gbr");
    EXPECT_EQ(names, (std::vector<std::wstring>{L"top", L"bot"}));
    std::vector<std::wstring> tails = {L"top.art", L"bot.art"};
    EXPECT_EQ(TrimCommonString(tails), L".art");

    std::wstring text = L"aaaa";
    // The four letters hold two matches. The replaced text is not scanned again, or aa would
    // shrink further to a.
    EXPECT_EQ(ReplaceText(text, L"aa", L"a"), 2);
    EXPECT_EQ(text, L"aa");
    // An empty search text would match everywhere without moving on, so nothing is replaced.
    EXPECT_EQ(ReplaceText(text, L"", L"x"), 0);
    std::wstring grow = L"a-b";
    // The replacement contains the searched text. Going on behind it keeps the text from growing
    // without end.
    EXPECT_EQ(ReplaceText(grow, L"-", L"--"), 1);
    EXPECT_EQ(grow, L"a--b");
}

TEST(LayerAutoRenameText, ResetRestoresFileNames) {
    ImportedSet set({L"a.gtl", L"a.gbl", L"a.gts", L"a.gbs"}, {L"a.drl"});
    set.Rename();
    // Reset brings back the file name but not the imported state: the drill layer, a LAYER_DRILL
    // with the board attribute after import, ends with type 10 and the misc attribute like the
    // others. That gives the next recogniser a uniform start.
    ResetLayerNames(set.board.job());
    CheckLayers(set, {{L"a.gtl", L"a.gtl", 10, M}, {L"a.drl", L"a.drl", 10, M}}, "reset");
}

// ---- Names ---------------------------------------------------------------

struct NameRun {
    // Runs the name recogniser on its own. recognizer.pOwner points at the member beside it, so an
    // object of this type must stay where it was built and not be copied.
    ImportedSet set;
    LayerAutoRename owner;
    LayerNameRecognizer recognizer;
    explicit NameRun(const std::vector<std::wstring>& files) : set(files) {
        owner.vecGerber = set.formats;
        owner.pJob = set.board.job();
        recognizer.pJob = set.board.job();
        recognizer.pOwner = &owner;
    }
    // Expects the key the recogniser stores, which is the normalised name without extension, such
    // as l3 for l3.gbr. Using find keeps a failed lookup from adding an entry to the map.
    LayerNameEntry* Entry(const std::wstring& key) {
        auto it = recognizer.entryMap.find(key);
        return it == recognizer.entryMap.end() ? nullptr : it->second;
    }
};

TEST(LayerNameRecognizer, DuplicatesAndNormalisation) {
    // Lower-casing makes the first two names equal. In the third, the hyphen, the blank and both
    // brackets each become one underscore, which turns Top-Copper (1) into top_copper__1_.
    NameRun run({L"Board.GTL", L"board.gtl", L"Top-Copper (1).gbr", L"GTS.art"});
    run.recognizer.Recognize();
    EXPECT_NE(run.recognizer.nameMap.count(L"top_copper__1_"), 0u);
    const std::wstring line = L"board.gtl有相同层名，未识别\n";
    // The message must start with this line, and the search from position 1 shows that it occurs
    // once. The later of the two equal names is the one reported and left as imported.
    EXPECT_EQ(run.recognizer.message.find(line), 0u);
    EXPECT_EQ(run.recognizer.message.find(line, 1), std::wstring::npos);
    CheckLayers(run.set, {{L"board.gtl", L"board.gtl", LAYER_OTHER, M}, {L"GTS.art", L"Top Solder", 1, B}}, "dup");
}

TEST(LayerNameRecognizer, Classification) {
    struct Case {
        const char* what;
        std::vector<std::wstring> files;
        std::wstring message;
        std::vector<Expect> layers;
    };
    // Numbers carry most of these cases. l1 to l4 make a whole stack, the lowest becoming top and
    // the highest bottom. With top and bot named, l2 and l3 are inner layers. A gap such as l2 and
    // l4 leaves the file names but still sets the signal type. Three inner layers are named and
    // reported as an odd count.
    const std::vector<Case> cases = {
        {"strict",
         {L"gtl.gbr", L"gbl.gbr", L"gts.art", L"gbs.art"},
         L"",
         {{L"gtl.gbr", L"Top Layer", 0, B}, {L"gts.art", L"Top Solder", 1, B}}},
        {"after trimming",
         {L"pcb_top.gbr", L"pcb_bot.gbr", L"pcb_gts.gbr", L"pcb_gbs.gbr"},
         L"",
         {{L"pcb_top.gbr", L"Top Layer", 0, B},
          {L"pcb_bot.gbr", L"Bot Layer", 0, B},
          {L"pcb_gts.gbr", L"Top Solder", 1, B},
          {L"pcb_gbs.gbr", L"Bot Solder", 1, B}}},
        {"inner by number",
         {L"top.gbr", L"bot.gbr", L"l2.gbr", L"l3.gbr", L"gts.gbr", L"gbs.gbr"},
         L"",
         {{L"l2.gbr", L"Inner2", 0, B}, {L"l3.gbr", L"Inner3", 0, B}}},
        {"stack by number",
         {L"l1.gbr", L"l2.gbr", L"l3.gbr", L"l4.gbr", L"gts.gbr", L"gbs.gbr"},
         L"",
         {{L"l1.gbr", L"Top Layer", 0, B},
          {L"l2.gbr", L"Inner2", 0, B},
          {L"l3.gbr", L"Inner3", 0, B},
          {L"l4.gbr", L"Bot Layer", 0, B}}},
        {"lone art002", {L"art002.gbr", L"gts.gbr", L"gbs.gbr"}, L"", {{L"art002.gbr", L"Bot Layer", 0, B}}},
        {"inner gap",
         {L"top.gbr", L"bot.gbr", L"l2.gbr", L"l4.gbr", L"gts.gbr", L"gbs.gbr"},
         L"",
         {{L"l2.gbr", L"l2.gbr", 0, B}, {L"l4.gbr", L"l4.gbr", 0, B}}},
        {"odd inner",
         {L"top.gbr", L"bot.gbr", L"l2.gbr", L"l3.gbr", L"l4.gbr", L"gts.gbr", L"gbs.gbr"},
         L"内层个数不为偶数\n",
         {{L"l4.gbr", L"Inner4", 0, B}}},
        {"numbered masks",
         {L"top.gbr", L"bot.gbr", L"m1.gbr", L"m2.gbr"},
         L"",
         {{L"m1.gbr", L"Top Solder", 1, B}, {L"m2.gbr", L"Bot Solder", 1, B}}},
        {"no mask", {L"top.gbr", L"bot.gbr", L"gto.gbr", L"gbo.gbr"}, L"无阻焊层\n", {{L"gto.gbr", L"Top Silk", 2, B}}},
        {"silk counts",
         {L"top.gbr", L"bot.gbr", L"gts.gbr", L"gbs.gbr", L"gto.gbr", L"tss.gbr", L"gbo.gbr"},
         L"顶层或底层丝印层数大于1\n丝印层数大于1\n",
         {{L"gbo.gbr", L"Bot Silk", 2, B}}},
        {"outlines",
         {L"top.gbr", L"bot.gbr", L"gts.gbr", L"gbs.gbr", L"gm2.gbr", L"outline.gbr"},
         L"",
         {{L"outline.gbr", L"Outline", 5, B}, {L"gm2.gbr", L"Outline2", 5, B}}},
        {"document", {L"top.gbr", L"bot.gbr", L"gts.gbr", L"gbs.gbr", kTechDocName}, L"",
         {{kTechDocName, kTechDocName, 9, M}}},
        {"unrecognised",
         {L"top.gbr", L"bot.gbr", L"gts.gbr", L"gbs.gbr", L"qqq.gbr"},
         L"",
         {{L"qqq.gbr", L"qqq.gbr", 10, M}}},
    };
    for (const Case& c : cases) {
        // The recogniser is called directly, so the driver's minimum of four Gerber files does not
        // apply; the lone art002 case has three.
        NameRun run(c.files);
        run.recognizer.Recognize();
        EXPECT_EQ(run.recognizer.message, c.message) << c.what;
        CheckLayers(run.set, c.layers, c.what);
    }
}

TEST(LayerNameRecognizer, NumbersAndUnrecognisedList) {
    NameRun run({L"top.gbr", L"l3.gbr", L"qqq.gbr", L"gts.gbr"});
    run.recognizer.Recognize();
    // ASSERT guards the pointer that the next lines follow.
    ASSERT_NE(run.Entry(L"l3"), nullptr);
    EXPECT_EQ(run.Entry(L"l3")->number, 3);
    EXPECT_EQ(run.Entry(L"l3")->kind, 0);
    EXPECT_EQ(run.Entry(L"qqq")->kind, 10);
    // l3 is settled by its number and is not listed, so qqq is the sole entry.
    EXPECT_EQ(run.recognizer.unrecognised, std::vector<std::wstring>{L"qqq"});
}

TEST(LayerNameRecognizer, DrillDrawingOrDrillByFlashes) {
    // The share of flashes decides. 90 of 100 make a drill layer that keeps its file name at this
    // stage, 80 of 100 make a drill drawing, so the limit lies between the two. An empty layer,
    // where no share can be formed, counts as a drawing.
    struct Case {
        int flashes, lines;
        const wchar_t* name;
        int type, attr;
    } cases[] = {{90, 10, L"nc.gbr", LAYER_DRILL, B}, {80, 20, L"Drl Draw", LAYER_MASK, M}, {0, 0, L"Drl Draw", 8, M}};
    for (const Case& c : cases) {
        NameRun run({L"top.gbr", L"bot.gbr", L"gts.gbr", L"gbs.gbr", L"nc.gbr"});
        AddDrillHits(run.set, L"nc.gbr", c.flashes, c.lines);
        run.recognizer.Recognize();
        CheckLayers(run.set, {{L"nc.gbr", c.name, c.type, c.attr}}, std::to_string(c.flashes));
    }
}

// ---- Suffixes ------------------------------------------------------------

struct SuffixRun {
    // Runs the suffix recogniser on its own. It needs just the format records and the job, with no
    // owner set as NameRun does.
    ImportedSet set;
    LayerSuffixRecognizer recognizer;
    explicit SuffixRun(const std::vector<std::wstring>& files) : set(files) {
        recognizer.vecGerber = set.formats;
        recognizer.pJob = set.board.job();
    }
};

TEST(LayerSuffixRecognizer, Classification) {
    struct Case {
        const char* what;
        std::vector<std::wstring> files;
        std::wstring message;
        std::vector<Expect> layers;
    };
    // Here the suffix is the identity: x.abc and y.abc repeat each other although their base names
    // differ, and the later one is reported. Two files for the top signal, gtl and cmp, undo the
    // naming of all signal layers, which keep their file names but have the signal type. Of
    // several outlines gko gets the plain name, while gm1 and gm5 keep their suffix.
    const std::vector<Case> cases = {
        {"full set",
         {L"b.gtl", L"b.gbl", L"b.gts", L"b.gbs", L"b.gto", L"b.gbo", L"b.gko", L"b.g2", L"b.g3"},
         L"",
         {{L"b.gtl", L"Top Layer", 0, B},
          {L"b.gbl", L"Bot Layer", 0, B},
          {L"b.g2", L"Inner2", 0, B},
          {L"b.g3", L"Inner3", 0, B},
          {L"b.gts", L"Top Solder", 1, B},
          {L"b.gbs", L"Bot Solder", 1, B},
          {L"b.gto", L"Top Silk", 2, B},
          {L"b.gbo", L"Bot Silk", 2, B},
          {L"b.gko", L"Outline", 5, B}}},
        {"outlines",
         {L"b.gtl", L"b.gbl", L"b.gts", L"b.gbs", L"b.gm1", L"b.gm5", L"b.gko"},
         L"",
         {{L"b.gm1", L"gm1", 5, B}, {L"b.gm5", L"gm5", 5, B}, {L"b.gko", L"Outline", 5, B}}},
        {"two top signals",
         {L"b.gtl", L"b.cmp", L"b.gbl", L"b.gts", L"b.gbs"},
         L"无线路层\n",
         {{L"b.gtl", L"b.gtl", 0, B}, {L"b.cmp", L"b.cmp", 0, B}, {L"b.gbl", L"b.gbl", 0, B}}},
        {"repeated suffix",
         {L"b.gtl", L"b.gbl", L"b.gts", L"b.gbs", L"x.abc", L"y.abc"},
         L"y.abc有相同层名，未识别\n",
         {{L"y.abc", L"y.abc", LAYER_OTHER, M}}},
        {"paste documents",
         {L"b.gtl", L"b.gbl", L"b.gts", L"b.gbs", L"b.gpt", L"b.gpb"},
         L"",
         {{L"b.gpt", L"GPT", 9, M}, {L"b.gpb", L"GPB", 9, M}}},
    };
    for (const Case& c : cases) {
        SuffixRun run(c.files);
        run.recognizer.Recognize();
        EXPECT_EQ(run.recognizer.message, c.message) << c.what;
        CheckLayers(run.set, c.layers, c.what);
    }
}

TEST(LayerSuffixRecognizer, PlanesAreNegativeInners) {
    SuffixRun run({L"b.gtl", L"b.gbl", L"b.gts", L"b.gbs", L"b.gp1", L"b.gp2"});
    run.recognizer.Recognize();
    EXPECT_EQ(run.recognizer.message, L"");
    // The plane number gives the order and the name gives the place in the stack. The top layer is
    // place 1, so gp1 becomes Inner2 and gp2 Inner3.
    CheckLayers(run.set, {{L"b.gp1", L"Inner2", 0, B}, {L"b.gp2", L"Inner3", 0, B}}, "planes");
    EXPECT_TRUE(run.set.Layer(L"b.gp1")->IsNegtive());
    EXPECT_FALSE(run.set.Layer(L"b.gtl")->IsNegtive());
}

TEST(LayerSuffixRecognizer, RepeatedTxtBecomesDrill) {
    // Other repeated suffixes are reported and left alone, as the abc case above shows; a second
    // txt file is taken for a drill instead.
    SuffixRun run({L"b.gtl", L"b.gbl", L"b.gts", L"b.gbs", L"x.txt", L"y.txt"});
    run.recognizer.Recognize();
    EXPECT_EQ(run.set.Layer(L"y.txt")->GetLayerType(), LAYER_DRILL);
}

TEST(LayerSuffixRecognizer, DrillFileByContent) {
    struct Case {
        int flashes, lines;
        const wchar_t* name;
        int type, attr;
    } cases[] = {{10, 0, L"b.drl", LAYER_DRILL, B}, {0, 10, L"Drl Draw", 8, M}};
    for (const Case& c : cases) {
        SuffixRun run({L"b.gtl", L"b.gbl", L"b.gts", L"b.gbs", L"b.drl"});
        AddDrillHits(run.set, L"b.drl", c.flashes, c.lines);
        run.recognizer.Recognize();
        CheckLayers(run.set, {{L"b.drl", c.name, c.type, c.attr}}, std::to_string(c.flashes));
    }
}

TEST(LayerSuffixRecognizer, InnerOrderFromExtensionReport) {
    SuffixRun run({L"b.gtl", L"b.gbl", L"b.gts", L"b.gbs", L"b.g1", L"b.g2", L"b.g3"});
    // The attribute stores the address of this string and not its text, so the string must outlive
    // the job. Being static, it does.
    static const std::wstring order = L".G1.G3.G2";
    Attribute* attribute = Attribute::Create();
    attribute->SetValue("ptr_job_innerSignalSort", _variant_t::FromPointer(&order));
    run.set.board.job()->SetObjectAttribute(attribute);
    run.recognizer.Recognize();
    // The report lists G1, G3, G2, so g3 comes second and becomes Inner3, and g2 becomes Inner4.
    // Going by the suffix number would swap these two.
    CheckLayers(run.set, {{L"b.g1", L"Inner2", 0, B}, {L"b.g3", L"Inner3", 0, B}, {L"b.g2", L"Inner4", 0, B}},
                "extrep");
}

// ---- Drills --------------------------------------------------------------

struct DrillExpect {
    // One expected drill layer. start and end are -1 when the layer has no span of its own.
    const wchar_t* oldName;
    const wchar_t* name;
    int type;
    int attribute;  // -1: none
    int start, end;
};

int DrillAttribute(ZrLayer* layer) {
    _variant_t value;
    // The first test guards the second, as a layer may have no attribute object. -1 marks both a
    // missing object and a missing value, and lies outside the 0 to 3 used in the tables.
    if (!layer->GetObjectAttribute() || !layer->GetObjectAttribute()->GetValue("int_DrillLayer_Attri", value))
        return -1;
    return value.GetInt32();
}

// Six copper files and two masks. The copper count decides whether a drill span reaches the
// bottom, so the expected spans below hold for six layers.
const std::vector<std::wstring> kSixLayers = {L"a.gtl", L"a.g1",  L"a.g2",  L"a.g3",
                                              L"a.g4",  L"a.gbl", L"a.gts", L"a.gbs"};

TEST(DrillLayerNaming, NamesSpansAndPlating) {
    struct Case {
        std::vector<std::wstring> drills;
        std::vector<DrillExpect> expect;
    };
    // l2-l5 is a real span, stored as 2 and 5 and put into the name. l1-l6 runs through all six
    // layers and l1-l7 goes beyond them, so both are named as ordinary drills without a span.
    // Non-plated files are numbered after the rest: b and d take Drl and Drl1, then a-npth and
    // c-npth take Drl2 and Drl3.
    const std::vector<Case> cases = {
        {{L"holes.drl"}, {{L"holes.drl", L"Drl", 3, -1, -1, -1}}},
        {{L"board.rou", L"board2.rou"},
         {{L"board.rou", L"Mill", 4, -1, -1, -1}, {L"board2.rou", L"Mill1", 4, -1, -1, -1}}},
        {{L"a.drl", L"b.drl", L"slot.drl"},
         {{L"a.drl", L"Drl", 3, -1, -1, -1},
          {L"b.drl", L"Drl1", 3, -1, -1, -1},
          {L"slot.drl", L"Slot", 3, -1, -1, -1}}},
        // The plated drill is the main one whatever the file order.
        {{L"npth.drl", L"pth.drl"}, {{L"npth.drl", L"Drl1", 3, 1, -1, -1}, {L"pth.drl", L"Drl", 3, 0, -1, -1}}},
        {{L"ThruHoleNonPlated.ncd", L"ThruHolePlated.ncd"},
         {{L"ThruHoleNonPlated.ncd", L"Drl1", 3, 1, -1, -1}, {L"ThruHolePlated.ncd", L"Drl", 3, 0, -1, -1}}},
        {{L"a-npth.drl", L"b.drl", L"c-npth.drl", L"d.drl"},
         {{L"a-npth.drl", L"Drl2", 3, 1, -1, -1},
          {L"b.drl", L"Drl", 3, -1, -1, -1},
          {L"c-npth.drl", L"Drl3", 3, 1, -1, -1},
          {L"d.drl", L"Drl1", 3, -1, -1, -1}}},
        {{L"square_npth.drl", L"square.drl"},
         {{L"square_npth.drl", L"SqDrl", 3, 1, -1, -1}, {L"square.drl", L"SqDrl1", 3, 2, -1, -1}}},
        {{L"l2-l5.drl"}, {{L"l2-l5.drl", L"drl2-5", 3, 3, 2, 5}}},
        {{L"l1-l6.drl", L"l1-l7.drl"}, {{L"l1-l6.drl", L"Drl", 3, -1, -1, -1}, {L"l1-l7.drl", L"Drl1", 3, -1, -1, -1}}},
        {{L"drl1-2.txt"}, {{L"drl1-2.txt", L"Drl", 3, -1, -1, -1}}},
        // A version mark before the span is no span; a later span is found.
        {{L"boardvl1-l2.drl", L"blind_l2&l3.drl"},
         {{L"boardvl1-l2.drl", L"Drl", 3, -1, -1, -1}, {L"blind_l2&l3.drl", L"drl2-3", 3, 3, 2, 3}}},
    };
    for (const Case& c : cases) {
        // The copper files are the same each time, so a difference between cases comes from the
        // drill names alone.
        ImportedSet set(kSixLayers, c.drills);
        set.Rename();
        for (const DrillExpect& e : c.expect) {
            ZrLayer* layer = set.Layer(e.oldName);
            const std::string where = testing::PrintToString(std::wstring(e.oldName));
            EXPECT_EQ(std::wstring(layer->GetName()), e.name) << where;
            EXPECT_EQ(layer->GetLayerType(), e.type) << where;
            EXPECT_EQ(DrillAttribute(layer), e.attribute) << where;
            EXPECT_EQ(layer->GetStartPos(), e.start) << where;
            EXPECT_EQ(layer->GetEndPos(), e.end) << where;
        }
    }
}

TEST(DrillLayerNaming, RoutGerberIsNoMill) {
    ImportedSet set(kSixLayers);
    // Added straight to the board, so it has no format record. A layer of this type joins the
    // drill naming and becomes Drl, not Mill like the .rou files above, and keeps its type.
    ZrLayerref* rout = set.board.AddLayer(L"rout.gbr", LAYER_ROUTING);
    set.Rename();
    EXPECT_EQ(std::wstring(rout->GetLayer()->GetName()), L"Drl");
    EXPECT_EQ(rout->GetLayer()->GetLayerType(), LAYER_ROUTING);
}

TEST(DrillLayerNaming, LogRecords) {
    ImportedSet set(kSixLayers, {L"holes.drl", L"npth.drl", L"thru.gbr"});
    // Run by hand and not through set.Rename(), because the log is a member of the renamer and has
    // to be read while that still exists.
    LayerAutoRename rename;
    rename.vecGerber = set.formats;
    rename.pJob = set.board.job();
    rename.StartRename();
    // One record per drill in the order they were added. The categories read as other for
    // holes.drl and through hole for thru.gbr, and the plating of npth.drl as non-metal. The extra
    // suffix is filled for gbr but stays empty for the usual drl.
    ASSERT_EQ(rename.drillLog.size(), 3u);
    EXPECT_EQ(rename.drillLog[0].category, L"其他");
    EXPECT_EQ(rename.drillLog[0].otherSuffix, L"");
    EXPECT_EQ(rename.drillLog[1].plating, L"非金属");
    EXPECT_EQ(rename.drillLog[2].category, L"通孔");
    EXPECT_EQ(rename.drillLog[2].otherSuffix, L"gbr");
}

TEST(DrillLayerNaming, SpanFromDrillReport) {
    struct Case {
        const char* endLayer;
        const wchar_t* name;
        int start, end;
    } cases[] = {{"In1", L"drl1-2", 1, 2}, {"Bot", L"Drl", -1, -1}};
    // The name bd12.drl holds no span the renaming could use, so it must come from the reports.
    // One report ties suffixes to layer names, the other ties the drill file to a first and a last
    // layer name. Top to In1 are places 1 and 2 of four, giving drl1-2. Top to Bot is the full
    // stack, so the drill gets the plain name and no span.
    for (const Case& c : cases) {
        ImportedSet set({L"a.gtl", L"a.g1", L"a.g2", L"a.gbl", L"a.gts", L"a.gbs"}, {L"bd12.drl"});
        ExtrepParse* extrep = ExtrepParse::Create();
        for (auto [ext, name] :
             {std::pair{".GTL", "Top"}, {".G1", "In1"}, {".G2", "In2"}, {".GBL", "Bot"}, {".GTS", "Mask"}})
            extrep->AppendEntry(ext, name);
        set.board.step()->SetExtrepParse(extrep);
        DrrFileParse* drr = DrrFileParse::Create();
        drr->AppendHoleLayer({"Top", c.endLayer, {"bd12.drl"}, {}});
        // A through drill whose file is not in the set; its entry must not affect bd12.drl.
        drr->AppendHoleLayer({"Top", "Bot", {"thru.drl"}, {}});
        set.board.step()->SetDrrParse(drr);
        // Both reports have to be attached to the step before this call, which reads them.
        set.Rename();
        ZrLayer* layer = set.Layer(L"bd12.drl");
        EXPECT_EQ(std::wstring(layer->GetName()), c.name) << c.endLayer;
        EXPECT_EQ(layer->GetStartPos(), c.start) << c.endLayer;
        EXPECT_EQ(layer->GetEndPos(), c.end) << c.endLayer;
    }
}

// ---- Order-flow suffixes --------------------------------------------------

TEST(GcFileRename, SuffixNamesAndTypes) {
    // The name becomes the suffix in lower case, or the whole file name when it has no dot, as
    // with TOPLAYER. The rows also mark limits: drl2 is still a drill while drl3 is not, and ko
    // and xko2 get the type of gko.
    struct Case {
        const wchar_t* file;
        const wchar_t* name;
        int type, attr;
    } cases[] = {{L"Board.GTL", L"gtl", 0, B},   {L"board.l3", L"l3", 0, B},       {L"board.gko", L"gko", 5, B},
                 {L"board.ko", L"ko", 5, B},     {L"board.xko2", L"xko2", 5, B},   {L"board.drl2", L"drl2", 3, B},
                 {L"board.drl3", L"drl3", 9, M}, {L"TOPLAYER", L"toplayer", 9, M}, {L"board.gpt", L"gpt", 6, B},
                 {L"board.gbs", L"gbs", 1, B},   {L"board.gto", L"gto", 2, B}};
    TestBoard board;
    for (const Case& c : cases) board.AddLayer(c.file, LAYER_OTHER2);
    GcFileRename rename;
    rename.pJob = board.job();
    rename.StartRename();
    const std::vector<ZrLayer*> layers = board.job()->GetLayers();
    // Layers and rows are matched by position. This relies on one layer per row and on the job
    // keeping the order of adding, so a renaming that sorts would fail here.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        EXPECT_EQ(std::wstring(layers[i]->GetName()), cases[i].name);
        EXPECT_EQ(layers[i]->GetLayerType(), cases[i].type) << i;
        EXPECT_EQ(layers[i]->GetLayerAttr(), cases[i].attr) << i;
    }
}

// ---- Locale --------------------------------------------------------------

// Every layer's result and the message of a few sets, as one text.
std::wstring RenameDigest() {
    // The names are in upper case so that the recognisers must fold them. Many contain I, whose
    // lower case depends on the locale: Turkish rules give a dotless i, and SILK or INNER would
    // then no longer match.
    const std::vector<std::vector<std::wstring>> sets = {
        {L"BOARD.GTL", L"BOARD.GBL", L"BOARD.GTS", L"BOARD.GBS", L"BOARD.G1", L"BOARD.G2", L"BOARD.GKO"},
        {L"TOP.GBR", L"BOTTOM.GBR", L"SILK_TOP.GBR", L"SILK_BOTTOM.GBR", L"INNER1.GBR", L"INNER2.GBR",
         L"SOLDERMASK_TOP.GBR", L"SOLDERMASK_BOTTOM.GBR", L"OUTLINE.GBR"},
        {L"PCB_TOP.ART", L"PCB_BOT.ART", L"PCB_GTS.ART", L"PCB_GBS.ART", L"PCB_INT1.ART", L"PCB_INT2.ART"},
    };
    std::wstring digest;
    for (const auto& files : sets) {
        // The two drills add a span, a plating mark and a mill file, so the drill naming also runs
        // under each locale.
        ImportedSet set(files, {L"NPTH_L2-L3.DRL", L"BOARD.ROU"});
        digest += set.Rename() + L"|";
        for (ZrLayer* layer : set.board.job()->GetLayers()) {
            // One entry reads old name, new name, then type and attribute digits. Any change in a
            // layer therefore changes the text, and a single comparison covers all sets.
            digest += std::wstring(layer->GetOldName()) + L">" + layer->GetName() + L":" +
                      std::to_wstring(layer->GetLayerType()) + std::to_wstring(layer->GetLayerAttr()) + L";";
        }
    }
    return digest;
}

TEST(LayerAutoRenameLocale, SameResultsUnderTestLocales) {
    // Taken before a test locale is set, as the yardstick for the runs below.
    const std::wstring reference = RenameDigest();
    // Shows that recognition worked at all. If it failed in the same way everywhere, the texts
    // would still be equal and the comparison would pass.
    EXPECT_NE(reference.find(L"SILK_TOP.GBR>Top Silk"), std::wstring::npos) << testing::PrintToString(reference);
    EXPECT_NE(reference.find(L"INNER1.GBR>Inner2"), std::wstring::npos);
    // The whole renaming is repeated under each locale, and a mismatch prints the locale's name.
    // The return value counts the locales that could be set; with none, the comparison never ran
    // and the test is skipped.
    const int tried = ForEachTestLocale(PELLORA_TEST_LOCALE_DIR,
                                        [&](const char* name) { EXPECT_EQ(RenameDigest(), reference) << name; });
    if (tried == 0) GTEST_SKIP() << "no test locale could be set";
}

}  // namespace
