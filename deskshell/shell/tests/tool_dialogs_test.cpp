// The document window's tool dialogs: made in their order (the drawing tool
// and the rotate dialog on first use, once), pointed at the design in
// front, the snap dialog and the snap combo box in step, all put away when
// the window is asked to close, and none left behind by the window.
#include <QComboBox>
#include <QPointer>
#include <QRadioButton>

#include "deskshell/boardview/ZrDrawTool.h"
#include "deskshell/boardview/ZrDrawToolPageArc.h"
#include "deskshell/boardview/ZrDrawToolPageLine.h"
#include "deskshell/boardview/ZrDrawToolPagePad.h"
#include "deskshell/boardview/ZrDrawToolPagePolygon.h"
#include "deskshell/boardview/ZrDrawToolPageText.h"
#include "deskshell/boardview/ZrMirrorDialog.h"
#include "deskshell/boardview/ZrMoveDialog.h"
#include "deskshell/boardview/ZrRotateDialog.h"
#include "deskshell/boardview/ZrZoomDialog.h"
#include "deskshell/settings/ZrSnapTypeDialog.h"
#include "deskshell/shell/tests/document_fixture.h"
#include "deskshell/tools/ZrCompareFileDialog.h"

namespace {

std::vector<ZrAttachMsg*> Bridged(TestDocument& doc) {
    return {doc.measureDlg, doc.mirrorDlg, doc.rotateDlg, doc.zoomDlg, doc.snapTypeDlg,
            doc.moveDlg,    doc.compareFileDlg, doc.drawTool};
}

}  // namespace

TEST(ToolDialogs, MadeInOrderTheLazyOnesOnFirstUseAndOnce) {
    TestDocument doc;
    // Children of the window (it has no parent), in the order made.
    std::vector<QObject*> made;
    for (QObject* child : doc.children())
        if (qobject_cast<ZrDialog*>(child)) made.push_back(child);
    const std::vector<QObject*> expected = {doc.measureDlg, doc.mirrorDlg, doc.compareFileDlg,
                                            doc.zoomDlg,    doc.snapTypeDlg, doc.moveDlg};
    EXPECT_EQ(made, expected);
    EXPECT_TRUE(doc.rotateDlg.isNull());
    EXPECT_TRUE(doc.drawTool.isNull());

    doc.ShowRotateDialog();
    doc.ShowDrawTool();
    ZrRotateDialog* rotate = doc.rotateDlg;
    ZrDrawTool* draw = doc.drawTool;
    ASSERT_NE(rotate, nullptr);
    doc.ShowRotateDialog();
    doc.ShowDrawTool();
    EXPECT_EQ(doc.rotateDlg, rotate);
    EXPECT_EQ(doc.drawTool, draw);
    EXPECT_EQ(doc.findChildren<ZrRotateDialog*>().size(), 1);
    EXPECT_EQ(doc.findChildren<ZrDrawTool*>().size(), 1);
    EXPECT_EQ(draw->parent(), &doc);
    EXPECT_TRUE(draw->isVisible());
}

TEST(ToolDialogs, EveryDialogWorksOnTheDesignInFront) {
    TestDocument doc;
    doc.ShowDrawTool();
    doc.ShowRotateDialog();
    for (ZrAttachMsg* d : Bridged(doc)) EXPECT_EQ(d->winMsg, doc.view->winMsg);
    ZrGLWidget* second = doc.AddView(false);
    doc.tabWidget->setCurrentWidget(second);
    for (ZrAttachMsg* d : Bridged(doc)) EXPECT_EQ(d->winMsg, second->winMsg);
    for (ZrDrawToolPage* page : std::initializer_list<ZrDrawToolPage*>{
             doc.drawTool->page_line, doc.drawTool->page_pad, doc.drawTool->page_arc, doc.drawTool->page_polygon,
             doc.drawTool->page_text})
        EXPECT_EQ(page->winMsg, second->winMsg);
}

TEST(ToolDialogs, TheSnapDialogAndTheSnapComboFollowEachOther) {
    QTemporaryDir dir;
    TestDocument doc;
    doc.OpenTwoLayerBoard(dir.path());
    doc.ui->comboBox_snap->setCurrentIndex(3);
    EXPECT_EQ(doc.snapTypeDlg->SnapTypeShown(), 3);
    EXPECT_EQ(doc.ws()->GetSnapType(), 3);
    const QList<QRadioButton*> types = doc.snapTypeDlg->findChildren<QRadioButton*>();
    ASSERT_GT(types.size(), 5);
    types[5]->click();
    EXPECT_EQ(doc.ui->comboBox_snap->currentIndex(), 5);
    EXPECT_EQ(doc.ws()->GetSnapType(), 5);
}

TEST(ToolDialogs, ClosingTheWindowPutsEveryDialogAwayAndKeepsTheWindow) {
    for (bool lazyOnesMade : {false, true}) {
        SCOPED_TRACE(lazyOnesMade ? "all dialogs made" : "rotate and drawing tool never opened");
        TestDocument doc;
        doc.show();
        if (lazyOnesMade) {
            doc.ShowRotateDialog();
            doc.ShowDrawTool();
        }
        for (QWidget* d : std::initializer_list<QWidget*>{doc.measureDlg, doc.mirrorDlg, doc.zoomDlg,
                                                         doc.snapTypeDlg, doc.moveDlg, doc.compareFileDlg})
            d->show();
        doc.close();
        EXPECT_TRUE(doc.isVisible());
        for (QWidget* d : doc.findChildren<ZrDialog*>()) EXPECT_FALSE(d->isVisible()) << d->metaObject()->className();
    }
}

// A window with a parent leaves its tool dialogs with that parent while it
// lives; they go with the window, since they point at its bridges, whether
// the window is deleted alone or with its parent.
TEST(ToolDialogs, AWindowTakesItsDialogsWithItFromItsParent) {
    for (bool withParent : {false, true}) {
        SCOPED_TRACE(withParent ? "the parent deleted" : "the window deleted");
        auto* host = new QWidget;
        auto* doc = new DeskShell(host, false);
        QList<QPointer<QWidget>> dialogs;
        for (QWidget* d : std::initializer_list<QWidget*>{doc->measureDlg, doc->mirrorDlg, doc->compareFileDlg,
                                                         doc->zoomDlg, doc->snapTypeDlg, doc->moveDlg}) {
            EXPECT_EQ(d->parent(), host);
            dialogs.append(d);
        }
        doc->ShowDrawTool();
        doc->ShowRotateDialog();
        dialogs.append(doc->drawTool.data());
        dialogs.append(doc->rotateDlg.data());
        if (!withParent) delete doc;
        if (!withParent) {
            for (const QPointer<QWidget>& d : dialogs) EXPECT_TRUE(d.isNull());
            EXPECT_TRUE(host->findChildren<ZrDialog*>().isEmpty());
        }
        delete host;
        for (const QPointer<QWidget>& d : dialogs) EXPECT_TRUE(d.isNull());
    }
}
