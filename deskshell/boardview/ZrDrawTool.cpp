/*
 * Shows one page for each drawing tool and keeps the workspace's current operation in step with
 * the checked radio button. A click makes the tool's operation current, brings its page to the
 * front and has the page hand over its fields. SetWinMsg gives the dialog and its pages the same
 * bridge, through which they find the workspace; while it is null, a click still switches pages
 * but reaches no operation. The Close button returns the board to single select before it closes
 * the dialog.
 */
#include "deskshell/boardview/ZrDrawTool.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "auditcore/workspace/ZrOperations.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrSpirit.h"
#include "platform/ViewHost.h"
#include "deskshell/boardview/ZrDrawToolPageArc.h"
#include "deskshell/boardview/ZrDrawToolPageLine.h"
#include "deskshell/boardview/ZrDrawToolPagePad.h"
#include "deskshell/boardview/ZrDrawToolPagePolygon.h"
#include "deskshell/boardview/ZrDrawToolPageText.h"

namespace {

QRadioButton* ToolButton(QWidget* parent, const char* name, const char* picture) {
    auto* button = new QRadioButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(QLatin1String(picture)));
    button->setIconSize(QSize(32, 32));
    return button;
}

}  // namespace

// BuildForm comes first because the group and the connections need its widgets. The buttons report
// clicked, not toggled: checking one from code starts no operation, while clicking the one already
// checked applies its tool again.
ZrDrawTool::ZrDrawTool(QWidget* parent) : ZrDialog(parent) {
    BuildForm();
    m_tools = new QButtonGroup(this);
    m_tools->setExclusive(true);
    for (QRadioButton* b : {radioButton_line, radioButton_arc, radioButton_pad, radioButton_polygon, radioButton_text}) {
        m_tools->addButton(b);
        connect(b, &QRadioButton::clicked, this, &ZrDrawTool::onRadioBtnClicked);
    }
    connect(close_btn, &QPushButton::clicked, this, &ZrDrawTool::onCloseBtnClicked);
    close_btn->setAutoDefault(false);
    // The page classes differ, so the list names their common base; a plain braced list would not
    // compile.
    for (ZrDrawToolPage* page : std::initializer_list<ZrDrawToolPage*>{page_line, page_pad, page_arc, page_text})
        connect(page, &ZrDrawToolPage::mouseChange, this, &ZrDrawTool::setmouseCursorChanged);
}

void ZrDrawTool::BuildForm() {
    setWindowTitle(tr("Dialog"));
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout();
    radioButton_line = ToolButton(this, "radioButton_line", ":/icon/img/tool_img/line_img.png");
    radioButton_pad = ToolButton(this, "radioButton_pad", ":/icon/img/tool_img/pad_img.png");
    radioButton_arc = ToolButton(this, "radioButton_arc", ":/icon/img/tool_img/arc_img.png");
    radioButton_polygon = ToolButton(this, "radioButton_polygon", ":/icon/img/tool_img/polugon_img.png");
    radioButton_text = ToolButton(this, "radioButton_text", ":/icon/img/tool_img/text_img.png");
    for (QRadioButton* b : {radioButton_line, radioButton_pad, radioButton_arc, radioButton_polygon, radioButton_text})
        tools->addWidget(b);
    tools->addStretch();
    // No handler is connected yet, so this starts no operation; it has to agree with page_line
    // being made current below.
    radioButton_line->setChecked(true);
    layout->addLayout(tools);

    line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: black;"));
    layout->addWidget(line);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // The pages are made without a parent; the stack takes them.
    page_line = new ZrDrawLineWidget();
    page_pad = new ZrDrawPadWidget();
    page_arc = new ZrDrawArcWidget();
    page_polygon = new ZrDrawPolygonWidget();
    page_text = new ZrDrawTextWidget();
    // Names and pages pair up by position: page_arc comes third, so it takes names[2]. A new page
    // has to go into the same place in both lists.
    const char* names[] = {"page_line", "page_pad", "page_arc", "page_polygon", "page_text"};
    int i = 0;
    for (QWidget* page : std::initializer_list<QWidget*>{page_line, page_pad, page_arc, page_polygon, page_text}) {
        page->setObjectName(QLatin1String(names[i++]));
        stackedWidget->addWidget(page);
    }
    stackedWidget->setCurrentWidget(page_line);
    layout->addWidget(stackedWidget, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    close_btn = new QPushButton(tr("Close"), this);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    buttons->addWidget(close_btn);
    layout->addLayout(buttons);
}

// The pages must have the bridge before onUnitChange runs, because they look up the unit through
// their own winMsg.
void ZrDrawTool::SetWinMsg(ZrWinMsg* bridge) {
    winMsg = bridge;
    for (ZrDrawToolPage* page :
         std::initializer_list<ZrDrawToolPage*>{page_line, page_pad, page_arc, page_polygon, page_text})
        page->winMsg = bridge;
    // The fields are read in the workspace's unit: the labels say which.
    onUnitChange(0);
}

void ZrDrawTool::RefreshTool() { onRadioBtnClicked(); }

void ZrDrawTool::onRadioBtnClicked() {
    // Takes back a pointing-hand cursor that an unfinished aperture grab may have left.
    Q_EMIT setmouseCursorChanged(1);
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    ZrDrawToolPage* page = nullptr;
    if (radioButton_line->isChecked()) {
        if (ws) ws->SetAddSegOperation();
        page = page_line;
    } else if (radioButton_arc->isChecked()) {
        if (ws) ws->SetAddArcOperation();
        page = page_arc;
    } else if (radioButton_pad->isChecked()) {
        if (ws) ws->SetAddPadSegOperation();
        page = page_pad;
    } else if (radioButton_polygon->isChecked()) {
        if (ws) ws->SetAddPolygonOperation();
        page = page_polygon;
    } else if (radioButton_text->isChecked()) {
        page = page_text;
    }
    if (!page) return;
    // The page has to be in front first: ZrDrawArcWidget's RefreshPage, for one, returns at once
    // while the page is not visible.
    stackedWidget->setCurrentWidget(page);
    page->RefreshPage();
}

void ZrDrawTool::onUnitChange(const int&) {
    page_line->ConvertUnit();
    page_pad->ConvertUnit();
    page_arc->ConvertUnit();
    page_text->ConvertUnit();
}

// Acts only on single select, so an add operation in progress is not replaced. Without a current
// operation the cast gives null and nothing happens.
void ZrDrawTool::Rearm() {
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    if (ws && dynamic_cast<ZrSingleSelectOperation*>(ws->getOperation())) onRadioBtnClicked();
}

void ZrDrawTool::mousePressEvent(QMouseEvent*) { Rearm(); }

void ZrDrawTool::focusInEvent(QFocusEvent*) { Rearm(); }

void ZrDrawTool::onCloseBtnClicked() {
    if (winMsg && winMsg->workspace) winMsg->workspace->SetSingleSelectOperation();
    Q_EMIT setmouseCursorChanged(1);
    close();
}

// The window's own close control arrives here without onCloseBtnClicked, so single select is set
// here too; after the button it may be set a second time. Without a spirit to clear, the base
// class handles the event.
void ZrDrawTool::closeEvent(QCloseEvent* event) {
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    if (ws && ws->GetSpirit()) {
        ws->GetSpirit()->ClearGeo();
        // The preview goes from the board at once, not at its next repaint.
        if (ws->GetClientWindow()) ws->GetClientWindow()->invalidate(true);
        ws->SetSingleSelectOperation();
        event->accept();
        return;
    }
    ZrDialog::closeEvent(event);
}
