// The component search on boards loaded in the document window: the walk
// of the coordinate folder (order, links, depth), the table filled from the
// job's file record, the designator search with its messages, the marker,
// view window and side layers of a navigation, the keyboard and mouse, and
// the real pick-and-place file of a public board.
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "deskshell/boardview/tests/layer_fixture.h"
#include "deskshell/boardview/zrSearchPadPos.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "deskshell/testsupport/HangDeadline.h"
#include "platform/testsupport/TestPaths.h"

namespace fs = std::filesystem;

namespace {

using editfix::BoxAnswerer;
using editfix::Flash;
using editfix::Gerber;

// A placement CSV of the layout the converter writes.
const char* const kPlacement =
    "Designator,Footprint,Mid X,Mid Y,Ref X,Ref Y,Pad X,Pad Y,Layer,Rotation\n"
    "U1,SO-8,10mm,20mm,10mm,20mm,10mm,20mm,T,90\n"
    "R7,0805,40mm,15mm,40mm,15mm,40mm,15mm,B,180\n";

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

QStringList Relative(const QStringList& files, const fs::path& root) {
    QStringList out;
    for (const QString& f : files)
        out << QString::fromStdString(fs::path(f.toStdString()).lexically_relative(root).generic_string());
    return out;
}

STUACGEPOINTINFO Record(const char* designator, const char* layer, double x, double y) {
    STUACGEPOINTINFO r;
    r.designator = designator;
    r.layer = layer;
    r.package = "0603";
    r.rotation = "0";
    r.point = AcGePoint2d(x, y);
    return r;
}

// A board whose outline, and so its profile, spans x 0..60 (centre 30),
// with both copper and silkscreen sides and a drill file, and the search
// dialog bound to it.
// The board view draws into an offscreen window, so the view window is
// fitted to a real drawing context.
struct SearchRig : layerfix::LayerRig {
    zrSearchPadPos* dialog;
    SearchRig()
        : layerfix::LayerRig({{"top.gtl", Gerber(Flash(0, 0) + Flash(60, 40))},
                            {"bot.gbl", Gerber(Flash(6, 6))},
                            {"top.gto", Gerber(Flash(7, 7))},
                            {"bot.gbo", Gerber(Flash(8, 8))},
                            {"d.drl", "M48\nMETRIC\nT1C0.300\n%\nT1\nX15.0Y5.0\nM30\n"},
                            {"o.gko", Gerber("D11*\nX0Y0D02*\nX600000Y0D01*\nX600000Y400000D01*\nX0Y400000D01*\n"
                                             "X0Y0D01*\n")}}),
          dialog(editfix::Attached<zrSearchPadPos>(*this)) {}

    // The record of this job in the recent-file store.
    void StoreRecord(bool converted, const QStringList& paths) const {
        ZrJobFileInfo info;
        info.converted = converted;
        info.convertedPaths = paths;
        ZrRecentlyFile::GetInstance()->StoreJobFileInfo(ws()->getFileId(), info);
    }
    ZrLayerref* Standard(EnumStandardLayer index) const {
        return doc.step()->GetLayerrefByName(ZrLayer::GetLayerStandard(index).c_str());
    }
    std::vector<ZrGeoSeg*> MarkerStrokes() const {
        std::vector<ZrGeoSeg*> out;
        for (const auto& overlay : ws()->GetSharedSpirits()) {
            std::vector<ZrGeo*> shapes;
            overlay->GetGeoShps(shapes);
            for (ZrGeo* g : shapes) out.push_back(static_cast<ZrGeoSeg*>(g));
        }
        return out;
    }
    std::vector<EnumStandardLayer> ShownStandardLayers() const {
        std::vector<EnumStandardLayer> shown;
        for (int i = 0; i < STD_LAYER_COUNT; ++i) {
            const auto index = static_cast<EnumStandardLayer>(i);
            if (ZrLayerref* l = Standard(index))
                if (l->IsShow()) shown.push_back(index);
        }
        return shown;
    }
};

}  // namespace

TEST(PadSearchWalk, DepthFirstByNameWithoutFollowingLinks) {
    QTemporaryDir tmp;
    const fs::path root = tmp.path().toStdString();
    Write(root / "b.txt", "x");
    Write(root / "A" / "z.csv", "x");
    Write(root / "A" / "deep" / "y.csv", "x");
    Write(root / "c" / "x.csv", "x");
    // A loop back to the top, a link into a sibling folder and a link to a
    // file: listed by the folder listing, never followed.
    fs::create_directory_symlink(root, root / "A" / "loop");
    fs::create_directory_symlink(root / "c", root / "A" / "c-link");
    fs::create_symlink(root / "b.txt", root / "c" / "b-link.txt");
    EXPECT_EQ(Relative(zrSearchPadPos::CollectFiles(tmp.path()), root),
              QStringList({"A/deep/y.csv", "A/z.csv", "b.txt", "c/x.csv"}));
    EXPECT_TRUE(zrSearchPadPos::CollectFiles(tmp.path() + "/missing").isEmpty());
    EXPECT_TRUE(zrSearchPadPos::CollectFiles(QString()).isEmpty());
}

TEST(PadSearchWalk, StopsSixteenFolderLevelsDown) {
    QTemporaryDir tmp;
    fs::path folder = tmp.path().toStdString();
    for (int level = 1; level <= zrSearchPadPos::kMaxFolderDepth + 2; ++level) {
        folder /= "d";
        Write(folder / ("level" + std::to_string(level) + ".csv"), "x");
    }
    const QStringList files = zrSearchPadPos::CollectFiles(tmp.path());
    ASSERT_EQ(files.size(), zrSearchPadPos::kMaxFolderDepth);
    EXPECT_TRUE(files.front().endsWith("/level16.csv"));
    EXPECT_TRUE(files.back().endsWith("/level1.csv"));
}

TEST(PadSearchRefresh, FillsTheTableFromTheFirstFileWithComponents) {
    SearchRig rig;
    QTemporaryDir coords;
    const fs::path root = coords.path().toStdString();
    // The walk meets a file without components first, then the placement
    // file in a sub-folder, beside a link loop.
    Write(root / "a-notes.txt", "nothing to place here\n");
    Write(root / "pnp" / "board.csv", kPlacement);
    fs::create_directory_symlink(root, root / "pnp" / "again");
    rig.StoreRecord(true, {"gerber", "bom.xls", coords.path()});
    rig.dialog->refreshCoordInfo();
    QTableWidget* t = rig.dialog->tableWidgetCoordInfo;
    ASSERT_EQ(t->rowCount(), 2);
    ASSERT_EQ(rig.dialog->CoordInfo().size(), 2u);
    const QStringList first = {t->item(0, 0)->text(), t->item(0, 1)->text(), t->item(0, 2)->text(),
                               t->item(0, 3)->text()};
    EXPECT_EQ(first, QStringList({"r7", "0805", "bottom", "180"}));
    EXPECT_EQ(t->item(1, 0)->text(), "u1");
    EXPECT_EQ(t->item(1, 2)->text(), "top");
    EXPECT_NEAR(rig.dialog->CoordInfo()[1].point.x, 10.0, 1e-9);
    EXPECT_FALSE(t->item(0, 0)->flags().testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(t->verticalHeader()->isVisible());
    EXPECT_EQ(t->horizontalHeaderItem(0)->text(), "Designator");
    EXPECT_EQ(t->columnWidth(1), 100);
    // A caption wider than its designed column widens it.
    EXPECT_GE(t->columnWidth(0), t->horizontalHeader()->sectionSizeHint(0));

    // Every record that cannot name the folder leaves the table empty.
    const struct {
        const char* name;
        bool converted;
        QStringList paths;
        bool ready;
    } empty[] = {
        {"not converted", false, {"g", "b", coords.path()}, true},
        {"two paths", true, {"g", coords.path()}, true},
        {"missing folder", true, {"g", "b", coords.path() + "/gone"}, true},
        {"not ready", true, {"g", "b", coords.path()}, false},
    };
    for (const auto& c : empty) {
        SCOPED_TRACE(c.name);
        rig.StoreRecord(c.converted, c.paths);
        rig.bridge()->ready = c.ready;
        rig.dialog->refreshCoordInfo();
        EXPECT_EQ(t->rowCount(), 0);
        EXPECT_TRUE(rig.dialog->CoordInfo().empty());
        rig.bridge()->ready = true;
    }
}

TEST(PadSearchFind, WholeNameIgnoringCaseFirstDuplicateWins) {
    SearchRig rig;
    rig.dialog->SetCoordInfo({Record("C1", "top", 5, 5), Record("U1", "top", 10, 20), Record("u1", "bottom", 40, 15)});
    QTableWidget* t = rig.dialog->tableWidgetCoordInfo;
    const struct {
        const char* text;
        int row;              // selected row, -1 for none
        const char* message;  // the message shown, nullptr for none
    } cases[] = {
        {"u1", 1, nullptr},
        {"U1", 1, nullptr},
        {"c1", 0, nullptr},
        {"U", -1, "Not Found Designator"},
        {"U1 ", -1, "Not Found Designator"},
        {"", -1, "Designator Can Not Be Empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        t->selectRow(2);
        BoxAnswerer box;
        rig.dialog->searchlineEdit->setText(QString::fromUtf8(c.text));
        QTest::mouseClick(rig.dialog->search_pushButton, Qt::LeftButton);
        const QModelIndexList selected = t->selectionModel()->selectedRows();
        if (c.row < 0) {
            EXPECT_TRUE(selected.isEmpty());
        } else {
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(selected.front().row(), c.row);
            EXPECT_EQ(rig.MarkerStrokes().size(), 6u);
        }
        EXPECT_EQ(box.texts, c.message ? QStringList{c.message} : QStringList());
    }
}

TEST(PadSearchNavigate, MarkerViewWindowAndSideLayers) {
    SearchRig rig;
    ASSERT_NE(rig.Standard(STD_DRL), nullptr);
    rig.dialog->SetCoordInfo({Record("U1", "top", 10, 20), Record("R7", "bottom", 40, 15),
                              Record("J1", "inner", 25, 5)});
    QSignalSpy side(rig.dialog, &zrSearchPadPos::selectTopOrBot);
    QSignalSpy panel(rig.bridge(), &ZrWinMsg::UpdateLP);
    const struct {
        int row;
        double x, y;
        std::vector<EnumStandardLayer> shown;
        int signal;  // -1: none, else the bool emitted
    } cases[] = {
        {0, 10, 20, {STD_TOP_LAYER, STD_TOP_SILK, STD_DRL}, 1},
        {1, 40, 15, {STD_BOT_LAYER, STD_BOT_SILK, STD_DRL}, 0},
        {2, 25, 5, {STD_DRL}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        side.clear();
        panel.clear();
        rig.dialog->navigateToDesgnator(c.row);
        // A new marker replaces the old one: six strokes A-B, B-C, C-D, D-A,
        // A-C, B-D of the box p +/- 2 mm.
        const std::vector<ZrGeoSeg*> strokes = rig.MarkerStrokes();
        ASSERT_EQ(strokes.size(), 6u);
        const double x0 = c.x - 2, x1 = c.x + 2, y0 = c.y - 2, y1 = c.y + 2;
        const double ends[6][4] = {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1},
                                   {x0, y1, x0, y0}, {x0, y0, x1, y1}, {x1, y0, x0, y1}};
        for (int i = 0; i < 6; ++i) {
            EXPECT_AT(strokes[i]->GetStartPoint(), ends[i][0], ends[i][1]);
            EXPECT_AT(strokes[i]->GetEndPoint(), ends[i][2], ends[i][3]);
            EXPECT_DOUBLE_EQ(strokes[i]->GetHalfWidth(), 0.0508);
        }
        const BoundBox view = rig.ws()->GetActiveContext()->GetViewMatrix();
        EXPECT_NEAR(view.Center().x, c.x, 1e-9);
        EXPECT_NEAR(view.Center().y, c.y, 1e-9);
        EXPECT_NEAR(std::min(view.maxx - view.minx, view.maxy - view.miny), 14.0, 1e-9);
        std::vector<EnumStandardLayer> expected = c.shown;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rig.ShownStandardLayers(), expected);
        ASSERT_EQ(side.count(), c.signal < 0 ? 0 : 1);
        if (c.signal >= 0) {
            EXPECT_EQ(side.front().front().toBool(), c.signal == 1);
        }
        EXPECT_EQ(panel.count(), 1);
    }
    // Rows outside the list only remove the marker.
    for (int row : {-1, 3}) {
        rig.dialog->navigateToDesgnator(row);
        EXPECT_TRUE(rig.MarkerStrokes().empty()) << row;
    }
}

TEST(PadSearchNavigate, PictureViewMirrorsBottomComponentsAboutTheProfileCentre) {
    SearchRig rig;
    ASSERT_NEAR(rig.doc.step()->GetProfBox().Center().x, 30.0, 1e-9);
    rig.dialog->SetCoordInfo({Record("B1", "bottom", 10, 5), Record("B2", "bottom", 40, 5),
                              Record("T1", "top", 10, 5)});
    const struct {
        int row;
        bool picture;
        double markedX;
    } cases[] = {
        {0, true, 50}, {0, false, 10}, {1, true, 20}, {1, false, 40}, {2, true, 10}, {2, false, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " picture " << c.picture);
        rig.bridge()->showImage = c.picture;
        rig.dialog->navigateToDesgnator(c.row);
        const std::vector<ZrGeoSeg*> strokes = rig.MarkerStrokes();
        ASSERT_EQ(strokes.size(), 6u);
        // The diagonal A-C runs through the marked position.
        const AcGePoint2d mid((strokes[4]->GetStartPoint().x + strokes[4]->GetEndPoint().x) / 2,
                              (strokes[4]->GetStartPoint().y + strokes[4]->GetEndPoint().y) / 2);
        EXPECT_NEAR(mid.x, c.markedX, 1e-9);
    }
}

TEST(PadSearchKeys, UpAndDownNavigateOnPressAndReleaseMouseOnTheRow) {
    SearchRig rig;
    rig.dialog->SetCoordInfo({Record("U1", "top", 10, 20), Record("R7", "bottom", 40, 15)});
    rig.dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.dialog, eventwaits::kHangMs));
    QSignalSpy side(rig.dialog, &zrSearchPadPos::selectTopOrBot);
    // No selected cell: nothing happens.
    QTest::keyClick(rig.dialog, Qt::Key_Down);
    EXPECT_EQ(side.count(), 0);
    EXPECT_TRUE(rig.MarkerStrokes().empty());
    // A selected row: the press and the release each navigate to it.
    rig.dialog->tableWidgetCoordInfo->selectRow(1);
    QTest::keyClick(rig.dialog, Qt::Key_Up);
    ASSERT_EQ(side.count(), 2);
    EXPECT_FALSE(side.at(0).front().toBool());
    EXPECT_FALSE(side.at(1).front().toBool());
    // Other keys navigate nowhere.
    QTest::keyClick(rig.dialog, Qt::Key_Left);
    EXPECT_EQ(side.count(), 2);
    // A left press on a row navigates to it and selects it.
    side.clear();
    QTableWidget* t = rig.dialog->tableWidgetCoordInfo;
    const QRect cell = t->visualItemRect(t->item(0, 0));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_EQ(side.count(), 1);
    EXPECT_TRUE(side.front().front().toBool());
    EXPECT_EQ(t->selectionModel()->selectedRows().front().row(), 0);
    // Closing removes the marker.
    ASSERT_FALSE(rig.MarkerStrokes().empty());
    QTest::mouseClick(rig.dialog->pushButton_cancel, Qt::LeftButton);
    EXPECT_FALSE(rig.dialog->isVisible());
    EXPECT_TRUE(rig.MarkerStrokes().empty());
}

TEST(PadSearchRealData, ProtelPickAndPlaceFolder) {
    const QString folder = QString::fromUtf8(PELLORA_TESTDATA_DIR) + "/gerbv/example/protel-pnp";
    const std::string csv = folder.toStdString() + "/Pick_Place_for_SE_SG_IF_V2.csv";
    if (!std::ifstream(csv)) GTEST_SKIP() << "no " << csv;
    SearchRig rig;
    rig.StoreRecord(true, {"gerber", "bom", folder});
    rig.dialog->refreshCoordInfo();
    // The PDFs before it yield nothing; the CSV is the first file that does.
    SmtInquire direct;
    ASSERT_TRUE(direct.SetFileDir(QString::fromStdString(csv).toStdWString()));
    QTableWidget* t = rig.dialog->tableWidgetCoordInfo;
    ASSERT_GT(direct.GetDoorCount(), 100);
    EXPECT_EQ(t->rowCount(), direct.GetDoorCount());
    AcGePoint2d u202;
    ASSERT_TRUE(direct.GetInquirePoint("u202", 0, u202));
    rig.dialog->searchlineEdit->setText("U202");
    rig.dialog->searchBtnClicked();
    const QModelIndexList selected = t->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(t->item(selected.front().row(), 0)->text(), "u202");
    EXPECT_EQ(t->item(selected.front().row(), 1)->text(), "so-16");
    const BoundBox view = rig.ws()->GetActiveContext()->GetViewMatrix();
    EXPECT_NEAR(view.Center().x, u202.x, 1e-6);
    EXPECT_NEAR(view.Center().y, u202.y, 1e-6);
    EXPECT_NEAR(u202.x, 1240.496 * 0.0254, 1e-3);
    // The dialog as the user sees it after the search.
    rig.dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.dialog, eventwaits::kHangMs));
    t->scrollToItem(t->item(selected.front().row(), 0));
    QApplication::processEvents();
    EXPECT_TRUE(rig.dialog->grab().save(layerfix::PictureDir(PELLORA_PICTURE_DIR) + "/pad_search.png"));
}
