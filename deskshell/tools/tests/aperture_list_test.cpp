// The aperture list over a document window: the groups and their order on
// a hand-written copper layer, surfaces-only and empty layers, highlighting
// and turning off rows, drill tool sizes edited with undo, typed sizes that
// are refused, a replaced job, and the tool counts of a real set of drill
// files against the Excellon text.

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "auditcore/copper/ApertureAnalyze.h"
#include "auditcore/workspace/ZrUndoStack.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "deskshell/tools/ZrApertureList.h"
#include "deskshell/tools/tests/dialog_rig.h"

using tools_fixture::ToolDocument;

namespace {

namespace fs = std::filesystem;

// One table row as shown: serial, type, size, attribute, count.
using Row = std::vector<QString>;

// Gives each test its own document with the three fixture layers and a dialog attached to its
// bridge. The document is declared before the dialog, so the dialog is destroyed first, while the
// bridge and the layers it refers to still exist.
struct ApertureRig {
    ToolDocument doc{false};
    ZrApertureList dlg;
    ApertureRig() {
        const QString folder = QString::fromStdString((tools_fixture::DataDir() / "apertures").string());
        std::wstring paths;
        // OpenFiles takes one text with a line break after each path.
        for (const char* ext : {"gtl", "gbl", "drl"}) paths += (folder + "/apertures." + ext).toStdWString() + L"\n";
        doc.OpenFiles(paths, folder);
        // The table shows sizes in the workspace's unit, so the unit is fixed before any test
        // fills the table.
        doc.ws()->SetCurUnitMode(ZR_UNIT_MM);
        dlg.SetBridge(doc.bridge);
    }
    QTableWidget* table() const { return dlg.Table(); }
    // The layer read from the fixture file of the extension.
    ZrLayerref* File(const char* ext) const {
        // The names passed over are collected so that a failure can say which layers did load.
        QStringList names;
        for (ZrLayerref* r : doc.step()->GetAllLayerref()) {
            const QString name = QString::fromWCharArray(r->GetLayer()->GetOldName());
            if (name.endsWith(QLatin1String(ext))) return r;
            names << name;
        }
        // ADD_FAILURE records the failure but does not stop the test, which goes on with the null
        // pointer returned below.
        ADD_FAILURE() << "no layer from " << ext << " in " << names.join(',').toStdString();
        return nullptr;
    }
    // Choosing a layer and rebuilding the table are separate steps in the dialog; tests that need
    // a filled table go through both here.
    void Open(ZrLayerref* layer) {
        dlg.SetLayer(layer);
        dlg.refreshApertureList();
    }
    // Cells without an item read as empty text, so rows can be compared as a whole with a written
    // list.
    std::vector<Row> Rows() const {
        std::vector<Row> out;
        for (int r = 0; r < table()->rowCount(); ++r) {
            Row row;
            for (int c = 0; c < 5; ++c) row.push_back(table()->item(r, c) ? table()->item(r, c)->text() : QString());
            out.push_back(row);
        }
        return out;
    }
    // The symbol pointer is stored on the Size cell. For surface rows the role holds none and the
    // result is null.
    ZrSymbol* Symbol(int row) const {
        return table()->item(row, 2)->data(ZrApertureList::kSymbolRole).value<ZrSymbol*>();
    }
    // The row whose size cell shows the text within the group.
    int RowOf(const QString& attribute, const QString& size) const {
        // The size alone is not enough: on the copper layer "r0.2mm" appears under both segPos and
        // arcPos.
        for (int r = 0; r < table()->rowCount(); ++r)
            if (table()->item(r, 3)->text() == attribute && table()->item(r, 2)->text() == size) return r;
        ADD_FAILURE() << "no row " << attribute.toStdString() << " " << size.toStdString();
        return -1;
    }
    // Replaces the current selection with whole rows, columns 0 to 4.
    void SelectRows(std::initializer_list<int> rows) {
        table()->clearSelection();
        for (int r : rows)
            table()->setRangeSelected(QTableWidgetSelectionRange(r, 0, r, 4), true);
    }
    // Types a size into a Size cell as an edit would.
    void Type(int row, const QString& text) { table()->item(row, 2)->setText(text); }
    int UndoCount() const { return doc.ws()->GetUndoStack()->count(); }
};

// Compares symbols by address, so a different symbol of the same size does not count. The entity
// pointers returned let a test follow the same features through an edit, an undo and a redo.
std::vector<ZrEntity*> FeaturesOf(ZrLayerref* layer, ZrSymbol* symbol) {
    std::vector<ZrEntity*> out;
    for (ZrEntity* e : layer->GetAllEntity())
        if (e->GetSymbol() == symbol) out.push_back(e);
    return out;
}

// For round symbols only: the result of the cast is used without a check.
double Radius(ZrSymbol* symbol) {
    return dynamic_cast<ZrSymbolCircle*>(symbol)->GetRadius();
}

// Checks the complete table of the copper layer, then the change of unit.
TEST(ApertureList, GroupsInOrderSortedBySizeWithSerialsPerGroup) {
    ApertureRig rig;
    ZrLayerref* top = rig.File("gtl");
    rig.Open(top);
    // The two rectangles of equal area keep the analysis order.
    std::vector<QString> equalArea;
    // Finds the two rectangles with an area of 0.16 square mm, one of them 0.4 x 0.4. Their
    // relative order is taken from the analysis, because sorting by size cannot decide between
    // them.
    for (const auto& entry : rig.dlg.Analysis()->mapPosPad) {
        const BoundBox box = entry.first->GetBoundBox();
        if (std::abs(box.Width() * box.Height() - 0.16) < 1e-9)
            equalArea.push_back(QString::fromStdWString(entry.first->getSizeStr(ZR_UNIT_MM)));
    }
    // Must stop the test on failure, since both entries are indexed in the expected table.
    ASSERT_EQ(equalArea.size(), 2u);
    // Serials start again at 1 in each aperture group, while the surface rows take their overall
    // row number: nine aperture rows come first, so they are 10 and 11. Within flashPos the areas
    // rise from 0.16 twice to 0.6 for 1 x 0.6 and 0.96 for the 1.2 x 0.8 oval.
    const std::vector<Row> expected = {
        {"1", "Round", "r0.2mm", "segPos", "2"},     {"2", "Round", "r0.5mm", "segPos", "1"},
        {"1", "Round", "r0.1mm", "segNeg", "1"},     {"1", "Round", "r0.2mm", "arcPos", "1"},
        {"1", "Rect", equalArea[0], "flashPos", equalArea[0] == "0.4X0.4mm" ? "1" : "2"},
        {"2", "Rect", equalArea[1], "flashPos", equalArea[1] == "0.4X0.4mm" ? "1" : "2"},
        {"3", "Rect", "1X0.6mm", "flashPos", "3"},  {"4", "Oval", "1.2X0.8mm", "flashPos", "1"},
        {"1", "Round", "r0.5mm", "flashNeg", "1"},   {"10", "surfPos", "", "", "2"},
        {"11", "surfNeg", "", "", "1"}};
    EXPECT_EQ(rig.Rows(), expected);
    // Every aperture row carries its symbol, the surface rows none; the
    // positive surfaces' Type and Size cells are only editable.
    for (int r = 0; r < 9; ++r) EXPECT_NE(rig.Symbol(r), nullptr) << r;
    EXPECT_EQ(rig.Symbol(9), nullptr);
    EXPECT_EQ(rig.table()->item(9, 1)->flags(), Qt::ItemIsEditable);
    EXPECT_EQ(rig.table()->item(9, 2)->flags(), Qt::ItemIsEditable);
    // The negative surfaces' Type cell can be selected, unlike the one in the row above it.
    EXPECT_TRUE(rig.table()->item(10, 1)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(rig.table()->item(0, 1)->textAlignment(), int(Qt::AlignCenter));

    rig.dlg.resize(497, 566);
    rig.dlg.grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + QStringLiteral("/ZrApertureList.png"));

    // In mil the sizes follow the workspace's unit.
    rig.doc.ws()->SetCurUnitMode(ZR_UNIT_INCH);
    rig.dlg.refreshApertureList();
    // The inch setting shows sizes in mil: 0.2 mm / 0.0254 = 7.87402.
    EXPECT_EQ(rig.table()->item(0, 2)->text(), QStringLiteral("r7.87402mil"));
    EXPECT_EQ(rig.table()->rowCount(), 11);
    rig.dlg.grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + QStringLiteral("/ZrApertureList_mil.png"));

}

// Covers three inputs without apertures: a layer holding one surface, no layer at all, and a layer
// without features.
TEST(ApertureList, SurfacesOnlyAndEmptyLayers) {
    ApertureRig rig;
    rig.Open(rig.File("gbl"));
    // With no aperture rows before it, the surface row has serial 1.
    EXPECT_EQ(rig.Rows(), (std::vector<Row>{{"1", "surfPos", "", "", "1"}}));
    // Without a layer the table keeps its rows.
    rig.Open(nullptr);
    EXPECT_EQ(rig.table()->rowCount(), 1);
    // An empty layer empties the table.
    ZrLayerref* empty = ZrLayerref::Create();
    rig.Open(empty);
    EXPECT_EQ(rig.table()->rowCount(), 0);
    // The dialog lets go of the layer before it is released, so it does not keep a pointer to a
    // layer that may be gone.
    rig.dlg.SetLayer(nullptr);
    empty->Release();
}

// Selects an aperture row and a surface row together, because their features are found
// differently: by symbol for the first, by type and polarity for the second.
TEST(ApertureList, HighlightThenTurnOffSelectsAndClearsOnlyTheRowsFeatures) {
    ApertureRig rig;
    ZrLayerref* top = rig.File("gtl");
    rig.Open(top);
    const int rects = rig.RowOf("flashPos", "1X0.6mm");
    // Row index of the positive surfaces, after the nine aperture rows of this layer.
    const int surfaces = 9;
    ZrSymbol* rect = rig.Symbol(rects);
    rig.SelectRows({rects, surfaces});
    rig.dlg.findChild<QPushButton*>("btn_highlight")->click();
    int selected = 0;
    for (ZrEntity* e : top->GetAllEntity()) {
        // The expected state is worked out for every feature, so one selected by mistake fails as
        // well as one left out.
        const bool wanted = e->GetSymbol() == rect || (e->GetEntityType() == ENTITY_SURFACE && e->IsPositive());
        EXPECT_EQ(e->IsSelected(), wanted);
        selected += e->IsSelected();
    }
    // Three flashes of the 1 x 0.6 rectangle and two positive surfaces.
    EXPECT_EQ(selected, 5);
    // The mark colours the first four cells; the count cell keeps no background at all, as the
    // next check shows.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(rig.table()->item(rects, c)->background().color(), QColor(223, 223, 223));
    EXPECT_EQ(rig.table()->item(rects, 4)->background().style(), Qt::NoBrush);
    EXPECT_TRUE(rig.table()->item(surfaces, 0)->flags() & Qt::ItemIsEnabled);

    rig.dlg.findChild<QPushButton*>("btn_turnoff")->click();
    for (ZrEntity* e : top->GetAllEntity()) EXPECT_FALSE(e->IsSelected());
    // Turning off paints the cells white and does not remove their background.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(rig.table()->item(rects, c)->background().color(), QColor(255, 255, 255));
    // Neither button changed a size, in the job or the table, or recorded an edit.
    EXPECT_EQ(rig.table()->item(rects, 2)->text(), QStringLiteral("1X0.6mm"));
    EXPECT_EQ(rig.UndoCount(), 0);
}

// Runs the edit three ways: a bare number, the text form that the table itself shows, and a number
// in mil.
TEST(ApertureList, DrillToolSizeEditChangesEveryHoleInOneUndoStep) {
    struct Case {
        ZRUnitType unit;
        const char* typed;
        double radius;
        const char* shown;
    };
    // The typed size is a diameter and the symbol stores a radius in mm. 15.748 mil x 0.0254 is
    // 0.3999992 mm, so the radius is 0.1999996, which is why the checks allow 1e-6.
    const Case cases[] = {{ZR_UNIT_MM, "0.4", 0.2, "r0.4mm"},
                          {ZR_UNIT_MM, "r0.5mm", 0.25, "r0.5mm"},
                          {ZR_UNIT_INCH, "15.748", 0.2, "r15.748mil"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new document per case, so each starts with the 0.3 mm tool and an empty undo stack.
        ApertureRig rig;
        rig.doc.ws()->SetCurUnitMode(c.unit);
        ZrLayerref* drill = rig.File("drl");
        rig.Open(drill);
        // Rows: the slot of T1, the three hits of T1, the two of T2.
        ASSERT_EQ(rig.table()->rowCount(), 3);
        const int row = 1;
        ZrSymbol* tool = rig.Symbol(row);
        // The slot and the hits of T1 are listed in separate rows but share one symbol, so editing
        // either row resizes both.
        ASSERT_EQ(rig.Symbol(0), tool);
        ZrSymbol* other = rig.Symbol(2);
        const std::vector<ZrEntity*> holes = FeaturesOf(drill, tool);
        // Three hits and the slot.
        EXPECT_EQ(holes.size(), 4u);
        EXPECT_DOUBLE_EQ(Radius(tool), 0.15);

        // Changing the item's text is what sets off the edit; no button is pressed.
        rig.Type(row, QString::fromLatin1(c.typed));
        EXPECT_NEAR(Radius(tool), c.radius, 1e-6);
        // The second tool, 0.8 mm in diameter, must not change with the first.
        EXPECT_DOUBLE_EQ(Radius(other), 0.4);
        // Every hole and the slot were marked for a new box.
        for (ZrEntity* e : holes) EXPECT_NEAR(e->GetBoundBox().Height(), 2 * c.radius, 1e-6);
        // Both rows of the tool show its new size.
        EXPECT_EQ(rig.table()->item(0, 2)->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(rig.table()->item(row, 2)->text(), QString::fromLatin1(c.shown));
        // One entry for all four features, so a single undo takes back the whole edit.
        ASSERT_EQ(rig.UndoCount(), 1);

        rig.doc.ws()->GetUndoStack()->undo();
        // Asks each hole for its present symbol and does not use the earlier pointer, so the check
        // holds whether undo changes the symbol or gives the holes another one.
        for (ZrEntity* e : holes) EXPECT_DOUBLE_EQ(Radius(e->GetSymbol()), 0.15);
        rig.doc.ws()->GetUndoStack()->redo();
        for (ZrEntity* e : holes) EXPECT_NEAR(Radius(e->GetSymbol()), c.radius, 1e-6);
    }
}

// After a refusal the cell must return to the old size, otherwise the table would show something
// the job does not have.
TEST(ApertureList, RefusedSizesLeaveTheJobAndTheCellAsTheyWere) {
    ApertureRig rig;
    ZrLayerref* drill = rig.File("drl");
    rig.Open(drill);
    const int row = 1;  // the hits of T1
    ZrSymbol* tool = rig.Symbol(row);
    // Covers text without a number, zero, a negative size, nothing, a lone prefix or unit, and a
    // number with two points. "inf" and "nan" are listed because Qt's number conversion accepts
    // both, so a successful conversion alone is not enough.
    for (const char* typed : {"abc", "0", "-1", "", "r", "mm", "inf", "nan", "0.4.1"}) {
        SCOPED_TRACE(typed);
        rig.Type(row, QString::fromLatin1(typed));
        EXPECT_DOUBLE_EQ(Radius(tool), 0.15);
        EXPECT_EQ(rig.table()->item(row, 2)->text(), QStringLiteral("r0.3mm"));
        EXPECT_EQ(rig.UndoCount(), 0);
    }
    // The same size again records nothing either.
    rig.Type(row, QStringLiteral("0.3"));
    EXPECT_EQ(rig.UndoCount(), 0);
    EXPECT_EQ(rig.table()->item(row, 2)->text(), QStringLiteral("r0.3mm"));
}

// An edit needs both a round symbol and a drill layer; the two halves of the test each take away
// one of these conditions.
TEST(ApertureList, NonRoundOrNonDrillSizesCannotBeEdited) {
    ApertureRig rig;
    ZrLayerref* top = rig.File("gtl");
    rig.Open(top);
    // A round aperture of a copper layer.
    const int round = 0;
    ZrSymbol* r = rig.Symbol(round);
    rig.Type(round, QStringLiteral("0.4"));
    EXPECT_DOUBLE_EQ(Radius(r), 0.1);
    EXPECT_EQ(rig.table()->item(round, 2)->text(), QStringLiteral("r0.2mm"));
    // A rectangle, even when the layer is a drill layer.
    top->GetLayer()->SetLayerType(LAYER_DRILL);
    const int rect = rig.RowOf("flashPos", "1X0.6mm");
    const BoundBox before = rig.Symbol(rect)->GetBoundBox();
    rig.Type(rect, QStringLiteral("0.4"));
    EXPECT_TRUE(rig.Symbol(rect)->GetBoundBox().isEqual(before, 1e-12));
    EXPECT_EQ(rig.table()->item(rect, 2)->text(), QStringLiteral("1X0.6mm"));
    // Other columns are free text.
    rig.table()->item(rect, 4)->setText(QStringLiteral("99"));
    EXPECT_EQ(rig.UndoCount(), 0);
    top->GetLayer()->SetLayerType(LAYER_SIGNAL);
}

TEST(ApertureList, AClosedJobLeavesNothingReferenced) {
    ApertureRig rig;
    rig.Open(rig.File("gtl"));
    ASSERT_GT(rig.table()->rowCount(), 0);
    // Only the signal is sent; the document itself stays open, which is why its layers can be
    // listed again further down.
    Q_EMIT rig.doc.bridge->CloseAllDlg();
    EXPECT_EQ(rig.table()->rowCount(), 0);
    EXPECT_EQ(rig.dlg.Layer(), nullptr);
    EXPECT_EQ(rig.dlg.Analysis(), nullptr);
    // With the layer gone, the button and the refresh must do nothing and leave the table empty.
    rig.dlg.findChild<QPushButton*>("btn_highlight")->click();
    rig.dlg.refreshApertureList();
    EXPECT_EQ(rig.table()->rowCount(), 0);
    // A dialog moved to another bridge no longer listens to the first.
    ToolDocument other(false);
    rig.dlg.SetBridge(other.bridge);
    // The layer still comes from the first document: what matters here is which bridge sends the
    // signal, not whose layer is shown.
    rig.Open(rig.File("gtl"));
    Q_EMIT rig.doc.bridge->CloseAllDlg();
    EXPECT_GT(rig.table()->rowCount(), 0);
}

// Hits per tool diameter (mm, to 1e-4) counted in the Excellon text: every
// coordinate line after a tool selection counts for that tool.
std::map<long, int> CountHits(const fs::path& file) {
    // An independent count to compare the table with: it reads the text line by line and uses none
    // of the import code.
    std::ifstream in(file);
    std::map<int, double> diameters;
    std::map<long, int> hits;
    // A definition line may go on after the diameter, so this pattern has no end anchor, while a
    // selection must be the tool number alone.
    const QRegularExpression definition(QStringLiteral("^T(\\d+)C([0-9.]+)"));
    const QRegularExpression selection(QStringLiteral("^T(\\d+)$"));
    int tool = -1;
    // Inch applies until a METRIC line is met. Diameters are converted when they are defined, so
    // the unit line has to come before the definitions.
    bool inch = true;
    for (std::string text; std::getline(in, text);) {
        const QString line = QString::fromStdString(text).trimmed();
        if (line.startsWith(QLatin1String("METRIC"))) inch = false;
        if (line == QLatin1String("M72")) inch = true;
        const QRegularExpressionMatch d = definition.match(line);
        if (d.hasMatch()) {
            // A definition T1C0.0315 in inch gives 0.8001 mm, which becomes the key 8001.
            // Whole-number keys keep tiny differences between doubles from splitting one diameter
            // into two.
            diameters[d.captured(1).toInt()] = d.captured(2).toDouble() * (inch ? 25.4 : 1.0);
            continue;
        }
        const QRegularExpressionMatch s = selection.match(line);
        // Coordinate lines before the first selection, or for a tool without a definition, are not
        // counted.
        if (s.hasMatch()) tool = s.captured(1).toInt();
        else if ((line.startsWith('X') || line.startsWith('Y')) && diameters.count(tool))
            ++hits[std::lround(diameters[tool] * 1e4)];
    }
    return hits;
}

// Compares the table with the text count for four drill files, then edits one tool among many
// holes.
TEST(ApertureList, RealDrillFilesCountEveryHitOfEachTool) {
    const fs::path folder = fs::path(PELLORA_TESTDATA_DIR) / "gerbv/example/ekf2";
    if (!fs::exists(folder / "drill0.exc")) GTEST_SKIP() << "no test data at " << folder;
    ToolDocument doc(false);
    std::wstring paths;
    const char* const files[] = {"drill0.exc", "drill1.exc", "drill20.exc", "drill30.exc"};
    for (const char* f : files) paths += (folder / f).wstring() + L"\n";
    doc.OpenFiles(paths, QString::fromStdString(folder.string()));
    doc.ws()->SetCurUnitMode(ZR_UNIT_MM);
    ZrApertureList dlg;
    dlg.SetBridge(doc.bridge);
    // Ordered by file name, which makes the first entry predictable for the edit at the end.
    std::map<std::wstring, ZrLayerref*> drills;
    for (ZrLayerref* r : doc.step()->GetAllLayerref())
        if (r->GetLayer()->GetLayerType() == LAYER_DRILL) drills[r->GetLayer()->GetOldName()] = r;
    ASSERT_EQ(drills.size(), 4u);
    int files_matched = 0;
    for (const char* f : files) {
        SCOPED_TRACE(f);
        ZrLayerref* layer = nullptr;
        // Matches on the name before the dot. "drill0" is not part of "drill20" or "drill30", so
        // each file finds its own layer.
        for (const auto& entry : drills)
            if (QString::fromStdWString(entry.first).contains(QString::fromLatin1(f).section('.', 0, 0))) layer = entry.second;
        ASSERT_NE(layer, nullptr);
        dlg.SetLayer(layer);
        dlg.refreshApertureList();
        std::map<long, int> shown;
        QTableWidget* t = dlg.Table();
        for (int r = 0; r < t->rowCount(); ++r) {
            // Every row must be a round tool; a row of another kind has no circle symbol and ends
            // the test here.
            auto* symbol = dynamic_cast<ZrSymbolCircle*>(t->item(r, 2)->data(ZrApertureList::kSymbolRole).value<ZrSymbol*>());
            ASSERT_NE(symbol, nullptr) << r;
            EXPECT_EQ(t->item(r, 3)->text(), QStringLiteral("flashPos"));
            // Adds up, because two tools of the same diameter have separate rows, and CountHits
            // merges them under one key too.
            shown[std::lround(symbol->GetRadius() * 2 * 1e4)] += t->item(r, 4)->text().toInt();
        }
        EXPECT_EQ(shown, CountHits(folder / f));
        ++files_matched;
    }
    EXPECT_EQ(files_matched, 4);

    // The busiest tool of the first file edited: every hit changes, one undo
    // restores them all.
    dlg.SetLayer(drills.begin()->second);
    dlg.refreshApertureList();
    QTableWidget* t = dlg.Table();
    int busiest = 0;
    for (int r = 1; r < t->rowCount(); ++r)
        if (t->item(r, 4)->text().toInt() > t->item(busiest, 4)->text().toInt()) busiest = r;
    ZrSymbol* tool = t->item(busiest, 2)->data(ZrApertureList::kSymbolRole).value<ZrSymbol*>();
    const double old = Radius(tool);
    const std::vector<ZrEntity*> hits = FeaturesOf(dlg.Layer(), tool);
    // The row's count must cover all features of the symbol, so that the loops below really check
    // every hit.
    ASSERT_EQ(int(hits.size()), t->item(busiest, 4)->text().toInt());
    // 1.5 mm gives a radius of 0.75, which a double holds exactly, so the comparison needs no
    // wider tolerance.
    t->item(busiest, 2)->setText(QStringLiteral("1.5"));
    for (ZrEntity* e : hits) EXPECT_DOUBLE_EQ(Radius(e->GetSymbol()), 0.75);
    doc.ws()->GetUndoStack()->undo();
    for (ZrEntity* e : hits) EXPECT_DOUBLE_EQ(Radius(e->GetSymbol()), old);
}

}  // namespace
