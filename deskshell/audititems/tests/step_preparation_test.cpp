/*
 * Checks what has to happen to a board and its folders before an audit. The first tests build a
 * small board with pads drawn as strokes, run prepareAuditStep on it and read the outcome back
 * from the layers: conversion mark, entity counts and dead-copper marks. The others lay out
 * temporary folders of empty files and compare the netlist or BOM path that the search functions
 * pick. The last test joins both halves by preparing an imported board and then loading the
 * netlist found beside it. The interrupt flag and the job records are process-wide, so tests can
 * affect each other through them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <vector>

#include "auditcore/copper/tests/allegro_set_util.h"
#include "auditcore/copper/tests/core_helpers.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/tests/fake_audit_host.h"
#include "deskshell/shell/ZrRecentlyFile.h"

namespace {

// Reads the mark from the layer's attribute object. A layer without that object, or without the
// value in it, counts as not converted; the null test has to come first.
bool Converted(ZrLayerref* layer) {
    _variant_t v;
    return layer->GetObjectAttribute() && layer->GetObjectAttribute()->GetValue("bool_Layerref_Line2Pad", v) &&
           v.GetInt32() == 1;
}

int Count(ZrLayerref* layer, EntityType type) {
    int n = 0;
    for (ZrEntity* e : layer->GetAllEntity()) n += e->GetEntityType() == type;
    return n;
}

// Top mask, signal and paste with pads drawn as strokes, a drill layer, a
// drilled track and a copper island on an inner signal layer.
struct StrokeBoard {
    TestBoard board;
    ZrLayerref* gts = nullptr;
    ZrLayerref* gtl = nullptr;
    ZrLayerref* gtp = nullptr;
    ZrLayerref* in1 = nullptr;
    ZrLayerref* gbl = nullptr;
    ZrLayerref* drl = nullptr;
    ZrEntity* drilled = nullptr;
    ZrEntity* island = nullptr;

    explicit StrokeBoard(bool topCopper) {
        gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        if (topCopper) {
            gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
            gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
        }
        in1 = board.AddLayer(L"in1", LAYER_SIGNAL);
        gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        drl = board.AddDrill(L"drl");
        // gtl and gtp stay null on the mask-only board, so both loops skip null layers.
        for (ZrLayerref* layer : {gts, gtl, gtp})
            if (layer) StrokePad(layer, {0, 0});
        // The two tracks differ in one thing that matters: this one ends at (14, 0), where the
        // drill hole is placed, while the island touches no hole. The dead-copper search has to
        // tell them apart by that.
        drilled = board.AddLine(in1, {10, 0}, {14, 0}, 0.3);
        board.AddHole(drl, {14, 0}, 0.3);
        island = board.AddLine(in1, {10, 10}, {12, 10}, 0.3);
        for (ZrLayerref* layer : {gts, gtl, gtp, in1, gbl, drl})
            if (layer) TestBoard::Refresh(layer);
    }
    void StrokePad(ZrLayerref* layer, AcGePoint2d at) {
        board.AddLine(layer, at, {at.x + 1.0, at.y}, 1.0);
    }
    ZrStep* step() const { return board.step(); }
};

TEST(PrepareAuditStepTest, TopMaskOnlyConvertsOnlyTheMask) {
    StrokeBoard b(false);
    prepareAuditStep(b.step());
    EXPECT_TRUE(Converted(b.gts));
    // The stroke is replaced, not copied: no segment remains and one surface stands in its place.
    EXPECT_EQ(Count(b.gts, ENTITY_SEG), 0);
    EXPECT_EQ(Count(b.gts, ENTITY_SURFACE), 1);
    EXPECT_FALSE(Converted(b.gbl));  // no bottom mask: nothing on that side
    EXPECT_FALSE(b.step()->NeedBoardNet(2.54e-4));
}

TEST(PrepareAuditStepTest, FullRunConvertsAllTopLayersAndFindsDeadCopper) {
    StrokeBoard b(true);
    prepareAuditStep(b.step());
    for (ZrLayerref* layer : {b.gts, b.gtl, b.gtp}) EXPECT_TRUE(Converted(layer));
    ASSERT_NE(ShapeOf(b.in1, b.island), nullptr);
    EXPECT_TRUE(ShapeOf(b.in1, b.island)->IsDeadCopper());
    EXPECT_FALSE(ShapeOf(b.in1, b.drilled)->IsDeadCopper());
}

TEST(PrepareAuditStepTest, InterruptSkipsOnlyTheDeadCopperSearch) {
    StrokeBoard b(true);
    {
        Interrupted stop;
        prepareAuditStep(b.step());
    }
    for (ZrLayerref* layer : {b.gts, b.gtl, b.gtp}) EXPECT_TRUE(Converted(layer));
    EXPECT_FALSE(b.step()->NeedBoardNet(2.54e-4));
    // The dead-copper search clears the mark of every drilled net; it did
    // not run, so the drilled track keeps it.
    ASSERT_NE(ShapeOf(b.in1, b.drilled), nullptr);
    // Until the search has run, true is just the starting mark and says nothing about the track;
    // the full run above gives false for the same one.
    EXPECT_TRUE(ShapeOf(b.in1, b.drilled)->IsDeadCopper());
}

TEST(PrepareAuditStepTest, SecondPreparationConvertsNothing) {
    StrokeBoard b(false);
    prepareAuditStep(b.step());
    // Added after the first preparation. The second leaves the layer alone, so this stroke stays a
    // segment beside the surface made from the earlier one, which gives one of each.
    b.StrokePad(b.gts, {20, 0});
    TestBoard::Refresh(b.gts);
    prepareAuditStep(b.step());
    EXPECT_EQ(Count(b.gts, ENTITY_SEG), 1);
    EXPECT_EQ(Count(b.gts, ENTITY_SURFACE), 1);
    // A null step is accepted and must simply return.
    prepareAuditStep(nullptr);
}

// Creates an empty file, since only names matter to the searches. The assertion needs a function
// returning void, and a failure leaves this helper only, not the calling test.
void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(FindIpcNetlistTest, FirstNetlistFileBySortedName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("x.ipc"));
    Touch(dir.filePath("b.ipc"));
    Touch(dir.filePath("A.IPC"));
    Touch(dir.filePath(".hidden.ipc"));
    Touch(dir.filePath("a.gbr"));
    Touch(dir.filePath("ipc"));
    // Of the files only A.IPC and b.ipc qualify: the extension is matched without regard to case,
    // the hidden file is skipped, and a bare "ipc" has no extension. A sorts before b.
    EXPECT_EQ(findIpcNetlist(dir.path()), dir.filePath("A.IPC"));
    EXPECT_EQ(findIpcNetlist(dir.path() + "/"), dir.filePath("A.IPC"));

    QTemporaryDir none;
    ASSERT_TRUE(QDir(none.path()).mkdir("x.ipc"));
    // Only the last extension counts, so net.ipc.txt is no netlist.
    Touch(none.filePath("net.ipc.txt"));
    EXPECT_EQ(findIpcNetlist(none.path()), QString());
    EXPECT_EQ(findIpcNetlist(none.filePath("missing")), QString());
    EXPECT_EQ(findIpcNetlist(QString()), QString());
}

TEST(FindIpcNetlistTest, CommonNetlistExtensions) {
    struct Case {
        QStringList files;
        QString expected;
    };
    const std::vector<Case> cases = {
        {{"board.d356", "board-F_Cu.gbr"}, "board.d356"},
        {{"BOARD.D356"}, "BOARD.D356"},
        {{"panel.356"}, "panel.356"},
        // Every netlist extension takes part in one sorted order.
        {{"b.ipc", "a.d356"}, "a.d356"},
        {{"b.d356", "a.356", "c.ipc"}, "a.356"},
        {{"board.d35", "board.d3566", "board.d356.bak"}, QString()},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const QString& f : c.files) Touch(dir.filePath(f));
        // Joining an empty name would yield the folder path, so the case without a match needs its
        // own empty string.
        const QString expected = c.expected.isEmpty() ? QString() : dir.filePath(c.expected);
        EXPECT_EQ(findIpcNetlist(dir.path()), expected) << c.files.join(",").toStdString();
    }
}

TEST(BomFolderTest, OnlyAGerberComponentBecomesBom) {
    const struct {
        const char* input;
        const char* folder;
    } cases[] = {
        {"/jobs/job/Gerber", "/jobs/job/BOM"},
        {"/jobs/job/Gerber/", "/jobs/job/BOM/"},
        {"Gerber/x", "BOM/x"},
        {"C:\\jobs\\Gerber\\board", "C:\\jobs\\BOM\\board"},
        {"/Gerber/a/Gerber", "/BOM/a/BOM"},
        // Names that merely contain the word stay as they are.
        {"MyGerberFiles/x", "MyGerberFiles/x"},
        {"/jobs/Gerbers", "/jobs/Gerbers"},
        {"/jobs/gerber", "/jobs/gerber"},  // case-sensitive
        {"", ""},
    };
    // Works on the text alone: these folders need not exist, both kinds of separator are
    // understood, and each whole component named Gerber is replaced, so /Gerber/a/Gerber changes
    // twice.
    for (const auto& c : cases) EXPECT_EQ(headlessBomFolder(c.input), QString(c.folder)) << c.input;
}

TEST(BomFolderTest, FirstVisibleFileBySortedName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("a-folder"));
    Touch(dir.filePath("c.csv"));
    Touch(dir.filePath("B.xlsx"));
    Touch(dir.filePath(".hidden.csv"));
    EXPECT_EQ(visibleFolderFiles(dir.path()), (QStringList{"B.xlsx", "c.csv"}));
    EXPECT_EQ(firstFolderFile(dir.path()), dir.filePath("B.xlsx"));
    EXPECT_EQ(firstFolderFile(dir.path() + "/"), dir.filePath("B.xlsx"));
    EXPECT_EQ(firstFolderFile(dir.filePath("missing")), QString());
    EXPECT_EQ(firstFolderFile(QString()), QString());
    QTemporaryDir empty;
    ASSERT_TRUE(QDir(empty.path()).mkdir("only-a-folder"));
    EXPECT_EQ(firstFolderFile(empty.path()), QString());
}

TEST(BomFolderTest, TheWindowsBomFolderOrTheOneBesideTheInput) {
    QTemporaryDir job;
    ASSERT_TRUE(QDir(job.path()).mkpath("Gerber"));
    ASSERT_TRUE(QDir(job.path()).mkpath("BOM"));
    ASSERT_TRUE(QDir(job.path()).mkpath("window"));
    Touch(job.filePath("BOM/parts.csv"));
    Touch(job.filePath("window/list.xlsx"));
    ZrAuditContext context;
    // No host is set yet, so the folder comes from the input path: Gerber becomes BOM and the
    // first file there is taken. A null context falls back the same way.
    EXPECT_EQ(findAuditBomFile(&context, job.filePath("Gerber")), job.filePath("BOM/parts.csv"));
    EXPECT_EQ(findAuditBomFile(nullptr, job.filePath("Gerber")), job.filePath("BOM/parts.csv"));
    // Without a Gerber component the input folder itself holds no file.
    EXPECT_EQ(findAuditBomFile(&context, job.filePath("window2")), QString());

    FakeAuditHost host;
    host.bomPath = job.filePath("window");
    context.setAuditHost(&host);
    // The folder named by the host wins over the BOM folder beside the input, although parts.csv
    // still exists there.
    EXPECT_EQ(findAuditBomFile(&context, job.filePath("Gerber")), job.filePath("window/list.xlsx"));
    EXPECT_EQ(host.calls, QStringList{"GetBomFilePath"});
}

TEST(FindIpcNetlistTest, JobRecordChoosesTheFolder) {
    QTemporaryDir gerber;
    QTemporaryDir converted;
    Touch(gerber.filePath("board.ipc"));
    Touch(converted.filePath("design.ipc"));

    ZrJobFileInfo plain;
    plain.path = gerber.path();
    // The records go into a process-wide store and are not removed by this test, so other tests in
    // this program must use other ids.
    ZrRecentlyFile::GetInstance()->StoreJobFileInfo(7001, plain);
    ZrJobFileInfo design;
    design.path = "/nowhere/board.pcbdoc";
    design.converted = true;
    // For a converted design, path names the design file, so the netlist is looked for in the
    // converted folders instead; here only the first of them exists.
    design.convertedPaths = QStringList{converted.path(), "/nowhere/bom", "/nowhere/xy"};
    ZrRecentlyFile::GetInstance()->StoreJobFileInfo(7002, design);

    EXPECT_EQ(findJobIpcNetlist(7001), gerber.filePath("board.ipc"));
    EXPECT_EQ(findJobIpcNetlist(7002), converted.filePath("design.ipc"));
    // An unknown id gives an empty path, and the store answers with a record whose valid is false.
    EXPECT_EQ(findJobIpcNetlist(7003), QString());
    EXPECT_FALSE(ZrRecentlyFile::GetInstance()->GetJobFileInfo(7003).valid);
}

TEST(FindIpcNetlistTest, RealBoardNetlistLoadsAfterPreparation) {
    namespace fs = std::filesystem;
    const fs::path set = allegro_set::Folder();
    if (!fs::is_directory(set)) GTEST_SKIP() << "shared test data absent";
    const QString netlist = findIpcNetlist(QString::fromStdString(set.string()));
    EXPECT_EQ(netlist, QString::fromStdString((set / "08_057494d-ipc356.ipc").string()));

    TestBoard board;
    std::vector<fs::path> files;
    for (const char* f : {"l1_primary.art", "l4_secondary.art", "paste_prm.art", "paste_sec.art", "mask_prm.art",
                          "mask_sec.art", "ncdrill-1-4.drl"})
        files.push_back(set / f);
    allegro_set::Import(board.job(), board.step(), files);
    ZrLayerref* topMask = nullptr;
    for (ZrLayerref* r : board.step()->GetAllLayerref()) {
        ZrLayer* layer = r->GetLayer();
        const std::wstring old = layer->GetOldName();
        const bool top = old.find(L"mask_prm") != std::wstring::npos;
        if (top || old.find(L"mask_sec") != std::wstring::npos) {
            // The two masks get their type and names by hand, matched by the imported file name.
            // This has to come before prepareAuditStep, whose conversion of gts is checked below.
            layer->SetLayerType(LAYER_SOLDER_MASK);
            layer->SetName(top ? L"gts" : L"gbs");
            if (top) topMask = r;
        }
    }
    ASSERT_NE(topMask, nullptr);
    prepareAuditStep(board.step());
    EXPECT_TRUE(Converted(topMask));
    board.step()->setDefaultPathAndAnalysis(netlist.toStdString());
    ZrLayerref* points = board.step()->GetIPCDataLayerref();
    ASSERT_NE(points, nullptr);
    EXPECT_FALSE(points->GetAllEntity().empty());
}

}  // namespace
