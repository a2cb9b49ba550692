/*
 * Builds the snap dialog from a table of snap types and passes each click on to the workspace,
 * which is looked up afresh every time. A clicked radio button is reported to the toolbar first
 * and then set in the workspace, while a clicked capture box copies all four boxes. Both paths
 * listen to click signals, which Qt does not send for a programmatic check, so the code can move
 * the buttons without setting off a new choice. The form has to be built before the signals are
 * connected, because the connections use its widgets.
 */
#include "deskshell/settings/ZrSnapTypeDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "auditcore/workspace/ZrWorkspace.h"

namespace {

// The radio buttons in snap-type order (the button's id is the type).
struct SnapChoice {
    // Becomes the widget's Qt object name, by which findChild can look the button up.
    const char* objectName;
    // Source text, marked here for translation and translated by tr() when the button is made. It
    // is also the lookup key, so a changed text needs its translations changed too.
    const char* text;
};
// The row number is the snap type: row 2, "snap_center", becomes the button with id 2. A new type
// needs its row at the matching place, since the form's loop indexes this table up to kLastType.
const SnapChoice kChoices[] = {
    {"snap_off", QT_TRANSLATE_NOOP("ZrSnapTypeDialog", "Sbap Off")},
    {"snap_grid", QT_TRANSLATE_NOOP("ZrSnapTypeDialog", "Snap Grid")},
    {"snap_center", QT_TRANSLATE_NOOP("ZrSnapTypeDialog", "Snap center")},
    {"snap_skeleton", QT_TRANSLATE_NOOP("ZrSnapTypeDialog", "Snap skeleton")},
    {"snap_edge", QT_TRANSLATE_NOOP("ZrSnapTypeDialog", "Snap edge")},
    {"snap_intersect", QT_TRANSLATE_NOOP("ZrSnapTypeDialog", "Snap Intersect")},
    {"snap_midpoint", QT_TRANSLATE_NOOP("ZrSnapTypeDialog", "Snap Midpoint")},
    {"snap_profile", QT_TRANSLATE_NOOP("ZrSnapTypeDialog", "Snap Profile")},
    {"snap_arc_center", QT_TRANSLATE_NOOP("ZrSnapTypeDialog", "Snap Arc Center")},
};
constexpr int kLastType = SNAP_ARC_CENTER;

// Starts checked, and since nothing is connected yet, that state reaches the workspace only
// through a later SetSnapObject. The parent widget owns the box; the row just places it.
QCheckBox* AddCaptureBox(QHBoxLayout* row, QWidget* parent, const char* objectName, const QString& text) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setChecked(true);
    row->addWidget(box);
    return box;
}

}  // namespace

ZrSnapTypeDialog::ZrSnapTypeDialog(QWidget* parent) : ZrDialog(parent) {
    BuildForm();
    connect(m_types, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &ZrSnapTypeDialog::onRadioBtnClicked);
    // Every box shares one slot, which rereads all four, so it need not know which was clicked.
    for (QCheckBox* box : {m_line, m_arc, m_pad, m_polygon})
        connect(box, &QCheckBox::clicked, this, &ZrSnapTypeDialog::SetSnapObject);
}

ZrSnapTypeDialog::~ZrSnapTypeDialog() = default;

void ZrSnapTypeDialog::BuildForm() {
    setObjectName(QStringLiteral("ZrSnapTypeDialog"));
    resize(253, 343);
    setWindowTitle(tr("Dialog"));
    auto* outer = new QVBoxLayout(this);
    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    outer->addWidget(widget);
    auto* column = new QVBoxLayout(widget);

    auto* label = new QLabel(tr("Capture Object:"), widget);
    label->setObjectName(QStringLiteral("label"));
    column->addWidget(label);
    auto* captures = new QHBoxLayout();
    m_line = AddCaptureBox(captures, widget, "line_box", tr("Line"));
    m_arc = AddCaptureBox(captures, widget, "arc_box", tr("Arc"));
    m_pad = AddCaptureBox(captures, widget, "pad_box", tr("Pad"));
    m_polygon = AddCaptureBox(captures, widget, "polygon_box", tr("polygon"));
    column->addLayout(captures);

    auto* group = new QGroupBox(tr("Type"), widget);
    group->setObjectName(QStringLiteral("groupBox"));
    auto* types = new QVBoxLayout(group);
    m_types = new QButtonGroup(this);
    m_types->setExclusive(true);
    for (int type = 0; type <= kLastType; ++type) {
        auto* button = new QRadioButton(tr(kChoices[type].text), group);
        button->setObjectName(QString::fromLatin1(kChoices[type].objectName));
        // The explicit id lets checkedId() return the snap type directly.
        m_types->addButton(button, type);
        types->addWidget(button);
    }
    // One button is checked from the start, and the exclusive group keeps it so; without this,
    // checkedId() would be -1 until the first click.
    m_types->button(SNAP_OFF)->setChecked(true);
    column->addWidget(group);

    auto* bottom = new QHBoxLayout();
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* ok = new QPushButton(tr("OK"), widget);
    ok->setObjectName(QStringLiteral("ok_btn"));
    connect(ok, &QPushButton::clicked, this, &ZrSnapTypeDialog::onOkBtnClicked);
    bottom->addWidget(ok);
    column->addLayout(bottom);
}

// Null both before a bridge is attached and while the bridge has no workspace; callers test for it
// on each use.
ZrWorkspace* ZrSnapTypeDialog::Workspace() const {
    return winMsg ? winMsg->workspace : nullptr;
}

int ZrSnapTypeDialog::SnapTypeShown() const {
    return m_types->checkedId();
}

void ZrSnapTypeDialog::onRadioBtnClicked() {
    const int type = m_types->checkedId();
    if (type >= SNAP_OFF && type <= kLastType) setSnapType(type);
}

// The report goes out before the workspace is looked up, so the toolbar follows even when there is
// no workspace. The type is not checked here: callers pass a value from SNAP_OFF to kLastType.
void ZrSnapTypeDialog::setSnapType(int type) {
    if (!m_following) Q_EMIT currentIndexChange(type);
    m_following = false;
    ZrWorkspace* ws = Workspace();
    if (!ws) return;
    ws->SetSnapType(static_cast<SnapType>(type));
    ws->ReDraw();
}

void ZrSnapTypeDialog::onCurrentIndexChange(int index) {
    m_following = true;
    // An index outside the range, such as the -1 of an empty combo box, leaves the checked button
    // as it was.
    if (index >= SNAP_OFF && index <= kLastType) m_types->button(index)->setChecked(true);
    m_following = false;
}

void ZrSnapTypeDialog::SetSnapObject() {
    ZrWorkspace* ws = Workspace();
    if (!ws) return;
    ws->snap.snapLine = m_line->isChecked();
    ws->snap.snapArc = m_arc->isChecked();
    ws->snap.snapPad = m_pad->isChecked();
    ws->snap.snapSurface = m_polygon->isChecked();
}

void ZrSnapTypeDialog::InitSnapState() {
    SetSnapObject();
    // The dialog shows "off" even when the toolbar already did and so does
    // not report a change back.
    m_types->button(SNAP_OFF)->setChecked(true);
    // Called directly because setChecked sends no buttonClicked, so the line above reaches neither
    // the toolbar nor the workspace.
    setSnapType(SNAP_OFF);
}

void ZrSnapTypeDialog::onOkBtnClicked() {
    // There is nothing to apply, as each click took effect at once; the hidden dialog keeps its
    // choices for the next showing.
    hide();
}
