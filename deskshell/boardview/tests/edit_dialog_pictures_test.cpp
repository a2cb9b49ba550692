// Each board edit dialog as the user sees it: shown on a loaded board,
// every caption fits its control, and a picture of it is written under the
// build tree for a look.
#include <QAbstractButton>
#include <QDir>
#include <QLabel>

#include "deskshell/boardview/ZrDrillFormat.h"
#include "deskshell/boardview/ZrMirrorDialog.h"
#include "deskshell/boardview/ZrMoveDialog.h"
#include "deskshell/boardview/ZrRotateDialog.h"
#include "deskshell/boardview/ZrStampHole.h"
#include "deskshell/boardview/ZrZoomDialog.h"
#include "deskshell/boardview/tests/dialog_look.h"
#include "deskshell/boardview/tests/edit_dialog_fixture.h"
#include "deskshell/shell/ZrTranslate.h"

using namespace editfix;

namespace {

void Look(QWidget* dialog, const QString& name) {
    dialoglook::Look(dialog, QString::fromUtf8(PELLORA_PICTURE_DIR), name);
}

}  // namespace

// English is set before a dialog is built, because the caption checks on the zoom dialog compare
// English words.
TEST(EditDialogPictures, EveryDialogShowsItsWholeForm) {
    ZrTranslate::GetInstance()->SetLanguage(QStringLiteral("en"));
    // The copper layer holds a 10 x 5 mm region with a pad inside it. The drill layer is there for
    // the last dialog, which shows the format of a drill file.
    EditRig b({{"w.gtl", Gerber(Region(2, 3, 12, 8) + Flash(4, 5))},
               {"d.drl", "M48\nINCH\nT1C0.0300\n%\nT1\nX15000Y5000\nM30\n"}});
    b.Roles(b.Layer("w.gtl"), {});
    auto* mirror = Attached<ZrMirrorDialog>(b);
    // Chosen before the look, so that the picture has the form in its typed-point state.
    mirror->base_combox->setCurrentIndex(ZrSelTransformFrame::kTypedPoint);
    Look(mirror, "mirror");
    auto* rotate = Attached<ZrRotateDialog>(b);
    rotate->center_combox->setCurrentIndex(ZrSelTransformFrame::kTypedPoint);
    Look(rotate, "rotate");
    auto* move = Attached<ZrMoveDialog>(b);
    move->pos_lineedit->setText("3,4");
    Look(move, "move");
    auto* zoom = Attached<ZrZoomDialog>(b);
    EXPECT_EQ(zoom->windowTitle(), "Zoom");
    EXPECT_EQ(zoom->label->text(), "Dimensions");
    EXPECT_EQ(zoom->cancel_btn->text(), "Cancel");
    EXPECT_EQ(zoom->ok_btn->text(), "OK");
    zoom->size_lineedit->setText("10");
    Look(zoom, "feature-size");
    auto* stamp = Attached<ZrStampHole>(b);
    stamp->SetArrayParam(3, 70, 2, 200);
    Look(stamp, "stamp-hole");
    // SetArrayParam started a stamp-hole placement in the view; closing the dialog ends it before
    // the next dialog is made.
    stamp->close();
    auto* drill = Attached<ZrDrillFormat>(b);
    // The dialog takes its values from a layer, so the layer has to be set before the dialog is
    // shown.
    drill->SetLayerref(b.Layer("d.drl"));
    Look(drill, "drill-format");
}
