/*
 * Builds the middle-mouse dialog in code and passes two booleans in and out. The owner calls
 * SetMouseState, the user edits, and the first button emits writeMsg before closing, while the
 * second only closes. The buttons reach their slots through their object names alone.
 */
#include "deskshell/settings/ZrMouseSettingWidget.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const char kButtonStyle[] = "QPushButton{border:1px solid rgb(124,124,124);border-radius:4px;}";

// The row is made without a parent: addLayout hands it to `layout`, which then owns it and its
// spacer.
QLabel* AddIndentedLine(QVBoxLayout* layout, QWidget* parent, const char* objectName, const QString& text) {
    auto* row = new QHBoxLayout();
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    row->addWidget(label);
    layout->addLayout(row);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* objectName, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setMinimumSize(80, 20);
    button->setStyleSheet(QString::fromLatin1(kButtonStyle));
    return button;
}

}  // namespace

ZrMouseSettingWidget::ZrMouseSettingWidget(QWidget* parent) : ZrDialog(parent) {
    BuildForm();
    // Has to follow BuildForm, as it searches the existing children: the button named "pushButton"
    // is tied to on_pushButton_clicked. Renaming a button or its slot breaks the link at run time,
    // with no compile error.
    QMetaObject::connectSlotsByName(this);
}

ZrMouseSettingWidget::~ZrMouseSettingWidget() = default;

void ZrMouseSettingWidget::BuildForm() {
    setObjectName(QStringLiteral("ZrMouseSettingWidget"));
    resize(449, 301);
    setWindowTitle(tr("ZrMouseSettingWidget"));
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);

    auto* inner = new QVBoxLayout(frame);
    m_doubleClick = new QCheckBox(tr("Middle click twice to center the view"), frame);
    m_doubleClick->setObjectName(QStringLiteral("checkBox_2"));
    // Holds until SetMouseState is called. Neither radio button is checked by then, so Ok on an
    // unfilled form reports true and false.
    m_doubleClick->setChecked(true);
    // Stretch 1 here against 3 for the group box shares spare height one to three.
    inner->addWidget(m_doubleClick, 1);

    auto* group = new QGroupBox(frame);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setStyleSheet(QStringLiteral("QGroupBox{border-radius:9px;border:1px solid rgb(124,124,124);}"));
    auto* modes = new QVBoxLayout(group);
    auto* heading = new QLabel(tr("ZoomIn and out shortcut setting"), group);
    heading->setObjectName(QStringLiteral("label_5"));
    modes->addWidget(heading);
    // Both radio buttons have `group` as parent, which is what makes Qt treat them as exclusive.
    m_mode1 = new QRadioButton(tr("Mode 1"), group);
    m_mode1->setObjectName(QStringLiteral("radioButton"));
    modes->addWidget(m_mode1);
    AddIndentedLine(modes, group, "label", tr("1.Scroll with the middle mouse button to zoom out"));
    AddIndentedLine(modes, group, "label_2", tr("2.Middle mouse button down to move view"));
    auto* line = new QFrame(group);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    modes->addWidget(line);
    m_mode2 = new QRadioButton(tr("Mode 2"), group);
    m_mode2->setObjectName(QStringLiteral("radioButton_2"));
    modes->addWidget(m_mode2);
    AddIndentedLine(modes, group, "label_3", tr("Press pull the middle mouse button to zoomin and out view"));
    AddIndentedLine(modes, group, "label_4", tr("Middle mouse button scroll,up and down view"));
    inner->addWidget(group, 3);

    auto* buttons = new QHBoxLayout();
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(MakeButton(frame, "pushButton", tr("Ok")));
    buttons->addWidget(MakeButton(frame, "pushButton_2", tr("Close")));
    inner->addLayout(buttons);
}

void ZrMouseSettingWidget::SetMouseState(bool centreOnDoubleClick, bool wheelZoomMode) {
    m_doubleClick->setChecked(centreOnDoubleClick);
    // Qt ignores unchecking the checked button of an exclusive set, so both calls are needed.
    // Going from mode 1 to mode 2, this line changes nothing and the next one checks m_mode2,
    // which unchecks m_mode1.
    m_mode1->setChecked(wheelZoomMode);
    m_mode2->setChecked(!wheelZoomMode);
}

void ZrMouseSettingWidget::on_pushButton_clicked() {
    // One radio button is enough to report the mode, since the other is its opposite once
    // SetMouseState has run.
    Q_EMIT writeMsg(m_doubleClick->isChecked(), m_mode1->isChecked());
    close();
}

void ZrMouseSettingWidget::on_pushButton_2_clicked() {
    close();
}
