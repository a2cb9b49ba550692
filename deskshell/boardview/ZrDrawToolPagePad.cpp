/*
 * Turns the pad form's widgets into settings of the workspace's add-pad operation, and shows a
 * grabbed aperture in those same widgets. The handlers get the operation through one helper, which
 * refreshes the page when there is none. Shape and size are tied together: a change of shape sends
 * the size again, and the size is read according to the shape selected in the combo. Sizes are
 * converted from the page's unit, while the array's pitches follow the unit written on their
 * label.
 */
#include "deskshell/boardview/ZrDrawToolPagePad.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "auditcore/workspace/ZrEditOperations.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "deskshell/boardview/ZrDrawToolPageForm.h"

namespace {

// By shape index: the operation's shape, whether the height shows, the picture.
struct PadShape {
    kShapType type;
    bool withHeight;
    const char* picture;
};

// The indexes follow the order of the items in the shape combo, so the two must change together.
// An index outside 0 to 2 gives the obround.
PadShape ShapeOf(int index) {
    switch (index) {
        case 0:
            return {SHAPE_ROUND, false, ":/icon/img/tool_img/pad.png"};
        case 1:
            return {SHAPE_SQUARE, false, ":/icon/img/tool_img/square.png"};
        case 2:
            return {SHAPE_RECTANGLE, true, ":/icon/img/tool_img/rect_2.png"};
        default:
            return {SHAPE_OBROUND, true, ":/icon/img/tool_img/ellipse.png"};
    }
}

}  // namespace

ZrDrawPadWidget::ZrDrawPadWidget(QWidget* parent) : ZrDrawToolPage(parent, true) {
    BuildForm();
    // The array fields are sent when their editing finishes, the two size fields at every change
    // of text.
    for (QLineEdit* f : {lineEdit_nx, lineEdit_yx, lineEdit_dx, lineEdit_dy})
        connect(f, &QLineEdit::editingFinished, this, &ZrDrawPadWidget::on_lineEdit_rowAndColFinished);
    connect(comboBox_polarity, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZrDrawPadWidget::on_comboBox_polarity_currentIndexChanged);
    connect(comboBox_shape_setting, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZrDrawPadWidget::on_comboBox_shape_setting_currentIndexChanged);
    // A typed rotation confirmed with Enter becomes an item and the current one.
    connect(comboBox_rotate, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { on_comboBox_rotate_currentIndexChanged(comboBox_rotate->currentText()); });
    connect(lineEdit_size, &QLineEdit::editingFinished, this, &ZrDrawPadWidget::on_lineEdit_size_editingFinished);
    // textChanged also fires for setText, which is how ShowGrabbed passes a grabbed size on to the
    // operation.
    connect(lineEdit_size, &QLineEdit::textChanged, this, &ZrDrawPadWidget::on_lineEdit_size_textChanged);
    connect(lineEdit_y_size, &QLineEdit::textChanged, this, &ZrDrawPadWidget::on_lineEdit_y_size_textChanged);
    connect(toolButton_grab_aperture, &QToolButton::clicked, this,
            &ZrDrawPadWidget::on_toolButton_grab_aperture_clicked);
}

void ZrDrawPadWidget::BuildForm() {
    setWindowTitle(tr("Form"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(pageform::Label(this, "label_5", tr("Attribute")), 0, 0);
    comboBox_polarity = pageform::Combo(this, "comboBox_polarity", {tr("Positive"), tr("Negative")});
    grid->addWidget(comboBox_polarity, 0, 1);
    grid->addWidget(pageform::Label(this, "label_7", tr("Type")), 0, 2);
    comboBox_shape_setting =
        pageform::Combo(this, "comboBox_shape_setting", {tr("Circle"), tr("Square"), tr("Rect"), tr("Oval")});
    grid->addWidget(comboBox_shape_setting, 0, 3);
    label_icon = pageform::Picture(this);
    grid->addWidget(label_icon, 0, 4);

    grid->addWidget(pageform::Label(this, "label_10", tr("Rotate")), 1, 0);
    comboBox_rotate = pageform::Combo(this, "comboBox_rotate", {"0", "45", "90", "180", "270"});
    // Editable, so that an angle missing from the list can be typed.
    comboBox_rotate->setEditable(true);
    grid->addWidget(comboBox_rotate, 1, 1);
    toolButton_grab_aperture = pageform::GrabButton(this, "toolButton_grab_aperture", QString());
    grid->addWidget(toolButton_grab_aperture, 1, 3, 2, 2);

    grid->addWidget(pageform::Label(this, "label_8", tr("width")), 2, 0);
    lineEdit_size = pageform::Field(this, "lineEdit_size", QStringLiteral("20"));
    grid->addWidget(lineEdit_size, 2, 1);
    label_width = pageform::Label(this, "label_width", tr("high"));
    grid->addWidget(label_width, 3, 0);
    lineEdit_y_size = pageform::Field(this, "lineEdit_y_size", QStringLiteral("20"));
    grid->addWidget(lineEdit_y_size, 3, 1);
    unit_label = pageform::Label(this, "unit_label", QStringLiteral("mil"));
    grid->addWidget(unit_label, 2, 2);

    grid->addWidget(pageform::Label(this, "label", tr("Nx")), 4, 0);
    lineEdit_nx = pageform::Field(this, "lineEdit_nx", QStringLiteral("1"));
    grid->addWidget(lineEdit_nx, 4, 1);
    grid->addWidget(pageform::Label(this, "label_4", tr("Yx")), 4, 2);
    lineEdit_yx = pageform::Field(this, "lineEdit_yx", QStringLiteral("1"));
    grid->addWidget(lineEdit_yx, 4, 3);
    grid->addWidget(pageform::Label(this, "label_2", tr("Dx")), 5, 0);
    lineEdit_dx = pageform::Field(this, "lineEdit_dx", QStringLiteral("0"));
    grid->addWidget(lineEdit_dx, 5, 1);
    label_3 = pageform::Label(this, "label_3", QStringLiteral("mil"));
    grid->addWidget(label_3, 5, 2);
    grid->addWidget(pageform::Label(this, "label_6", tr("Dy")), 6, 0);
    lineEdit_dy = pageform::Field(this, "lineEdit_dy", QStringLiteral("0"));
    grid->addWidget(lineEdit_dy, 6, 1);
    label_9 = pageform::Label(this, "label_9", QStringLiteral("mil"));
    grid->addWidget(label_9, 6, 2);
    grid->setRowStretch(7, 1);
}

// Null comes back even if the refresh has just made an operation, so a caller must stop on null;
// by then the refresh has sent polarity, shape, array and size.
ZrAddPadOperation* ZrDrawPadWidget::OperationOrRefresh() {
    if (!Workspace()) return nullptr;
    if (ZrAddPadOperation* op = Current<ZrAddPadOperation>()) return op;
    RefreshPage();
    return nullptr;
}

void ZrDrawPadWidget::RefreshPage() {
    if (!isVisible() || !GuardedWorkspace()) return;
    const RefreshScope scope(this);
    // The handlers below reach RefreshPage again through OperationOrRefresh when no operation is
    // current; a scope that was not entered stops here.
    if (!scope.Entered()) return;
    if (!Current<ZrAddPadOperation>()) Workspace()->SetAddPadSegOperation();
    if (!Current<ZrAddPadOperation>()) return;
    on_comboBox_polarity_currentIndexChanged(comboBox_polarity->currentIndex());
    // Shows or hides the height field to suit the shape and also sends the size.
    on_comboBox_shape_setting_currentIndexChanged(comboBox_shape_setting->currentIndex());
    on_lineEdit_rowAndColFinished();
    on_lineEdit_size_editingFinished();
}

void ZrDrawPadWidget::on_comboBox_polarity_currentIndexChanged(int index) {
    ZrAddPadOperation* op = OperationOrRefresh();
    if (!op) return;
    Q_EMIT mouseChange(1);
    op->SetPositive(index == 0);
}

void ZrDrawPadWidget::on_comboBox_rotate_currentIndexChanged(const QString& text) {
    ZrAddPadOperation* op = OperationOrRefresh();
    if (!op) return;
    Q_EMIT mouseChange(1);
    op->setAngle(WholeNumber(text));
}

// The operation gets the shape before the size. The size handler looks at the combo's current
// index, not at the index passed here, and the two differ while ShowGrabbed is running.
void ZrDrawPadWidget::on_comboBox_shape_setting_currentIndexChanged(int index) {
    ZrAddPadOperation* op = OperationOrRefresh();
    if (!op) return;
    const PadShape shape = ShapeOf(index);
    lineEdit_y_size->setVisible(shape.withHeight);
    label_width->setVisible(shape.withHeight);
    op->setShapType(shape.type);
    pageform::SetPicture(label_icon, shape.picture);
    on_lineEdit_size_editingFinished();
}

void ZrDrawPadWidget::on_lineEdit_size_editingFinished() {
    ZrAddPadOperation* op = OperationOrRefresh();
    if (!op) return;
    Q_EMIT mouseChange(1);
    // An empty width, as when the field is cleared before typing, leaves the operation's size
    // alone.
    if (lineEdit_size->text().isEmpty()) return;
    // Both sizes are read and sent for every shape, also when the height field is hidden.
    double w = Number(lineEdit_size), h = Number(lineEdit_y_size);
    // A circle is given by its radius (the hidden height is halved too).
    if (comboBox_shape_setting->currentIndex() == 0) {
        // A width of 20 mil becomes a radius of 10 mil, passed on as 0.254 mm.
        w *= 0.5;
        h *= 0.5;
    }
    // With both sizes zero the operation keeps the size it has.
    if (w == 0 && h == 0) return;
    op->setWidthAndHeigh(ToMM(w), ToMM(h));
}

// Typing "125" therefore sends 1, 12 and 125 in turn.
void ZrDrawPadWidget::on_lineEdit_size_textChanged(const QString&) { on_lineEdit_size_editingFinished(); }

void ZrDrawPadWidget::on_lineEdit_y_size_textChanged(const QString&) { on_lineEdit_size_editingFinished(); }

// The label decides the unit of both pitches: with "mil" shown, 100 becomes 2.54 mm, otherwise the
// numbers are taken as millimetres already.
void ZrDrawPadWidget::on_lineEdit_rowAndColFinished() {
    ZrAddPadOperation* op = OperationOrRefresh();
    if (!op) return;
    Q_EMIT mouseChange(1);
    double dx = Number(lineEdit_dx), dy = Number(lineEdit_dy);
    if (label_3->text() == UnitText(false)) {
        dx = MilToMM(dx);
        dy = MilToMM(dy);
    }
    // Rows come first and are read from the Yx field, columns from Nx: Nx 3 and Yx 2 make 2 rows
    // of 3 columns.
    op->setRowAndColum(WholeNumber(lineEdit_yx->text()), WholeNumber(lineEdit_nx->text()), dx, dy);
}

void ZrDrawPadWidget::on_toolButton_grab_aperture_clicked() {
    if (!GuardedWorkspace()) return;
    // The refresh comes before mouseChange(0) because its handlers emit mouseChange(1), which
    // would otherwise follow the 0.
    if (!Current<ZrAddPadOperation>()) RefreshPage();
    ZrAddPadOperation* op = Current<ZrAddPadOperation>();
    if (!op) return;
    Q_EMIT mouseChange(0);
    op->AgainSnatchSymbol();
}

// The sizes arrive as plain numbers in millimetres, read from the symbol before any handler runs,
// so it does not matter what the handlers do to the operation's symbol.
void ZrDrawPadWidget::ShowGrabbed(int shapeIndex, double w, double h, bool withHeight) {
    on_comboBox_shape_setting_currentIndexChanged(shapeIndex);
    unit_label->setText(UnitText(InMM()));
    lineEdit_size->setText(Format(FromMM(w)));
    if (withHeight) lineEdit_y_size->setText(Format(FromMM(h)));
    // Selecting the index last settles the size. If a circle is grabbed while Rect is selected,
    // the new width of 20 is first sent unhalved; the change of index then runs the shape handler,
    // which sends it again as a radius of 10.
    comboBox_shape_setting->setCurrentIndex(shapeIndex);
}

void ZrDrawPadWidget::onUpdatemMouseClcked() {
    ZrAddPadOperation* op = Workspace() ? Current<ZrAddPadOperation>() : nullptr;
    if (!op || !op->GetSymBol()) return;
    Q_EMIT mouseChange(1);
    ZrSymbol* symbol = op->GetSymBol();
    // The size fields' handlers give the operation the grabbed size.
    if (auto* c = dynamic_cast<ZrSymbolCircle*>(symbol)) {
        // The width field shows a circle's diameter, so the radius is doubled here and halved
        // again when sent.
        ShowGrabbed(0, 2 * c->GetRadius(), 0, false);
    } else if (auto* r = dynamic_cast<ZrSymbolRect*>(symbol)) {
        // A rectangle with equal sides is also shown as Rect, not as Square.
        ShowGrabbed(2, r->GetWidth(), r->GetHeight(), true);
    } else if (auto* o = dynamic_cast<ZrSymbolObRound*>(symbol)) {
        ShowGrabbed(3, o->GetWidth(), o->GetHeight(), true);
    }
}

void ZrDrawPadWidget::ConvertUnit() {
    if (!GuardedWorkspace()) return;
    // The labels change along with the numbers, before anything is sent below, because the array
    // handler reads its unit from label_3.
    ConvertFields(unit_label, {lineEdit_y_size, lineEdit_dx, lineEdit_dy, lineEdit_size}, {unit_label, label_3, label_9});
    // Without an operation the fields are still converted, but there is nothing to send them to.
    if (!Current<ZrAddPadOperation>()) return;
    on_comboBox_polarity_currentIndexChanged(comboBox_polarity->currentIndex());
    on_comboBox_shape_setting_currentIndexChanged(comboBox_shape_setting->currentIndex());
    on_lineEdit_rowAndColFinished();
    on_lineEdit_size_editingFinished();
}
