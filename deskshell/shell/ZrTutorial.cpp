/*
 * Draws a grey veil with an optional red frame and holds a tip panel whose buttons drive a guided
 * tour. The constructor builds the form and then turns the widget into a frameless translucent
 * window that stays on top. Button presses leave only through CurrentStep, and the owner answers
 * by moving the panel, setting the text and placing the frame. The step counter lives here, so a
 * new tour has to begin with ResetSteps.
 */
#include "deskshell/shell/ZrTutorial.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "deskshell/shell/ZrButtonStyle.h"
#include "deskshell/shell/ZrDpi.h"

namespace {

constexpr int kPanelWidth = 481;
constexpr int kPanelHeight = 161;

}  // namespace

ZrTutorial::ZrTutorial(QWidget* parent) : QWidget(parent)
{
    BuildForm();
    setWindowFlags(Qt::Drawer | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Needed for the half-transparent veil of paintEvent: without it the window beneath would not
    // show through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setOffset(5, 5);
    shadow->setColor(QColor(150, 150, 150, 125));
    shadow->setBlurRadius(5);
    widget->setGraphicsEffect(shadow);
    // Replaces the unscaled size that BuildForm set; the position stays at (180, 260) until the
    // owner calls MovePanel.
    widget->resize(ZrScaled(kPanelWidth), ZrScaled(kPanelHeight));
}

void ZrTutorial::BuildForm()
{
    setObjectName(QStringLiteral("ZrTutorial"));
    resize(859, 680);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(180, 260, kPanelWidth, kPanelHeight);
    widget->setStyleSheet(QStringLiteral("background-color: rgb(242, 242, 242);\nborder-radius:5px;"));
    auto* column = new QVBoxLayout(widget);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(6);
    column->setContentsMargins(12, 12, 12, 12);
    label = new QLabel(widget);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    column->addWidget(label, 1);

    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addStretch();
    skip_pushButton = new QPushButton(tr("Skip"), widget);
    skip_pushButton->setObjectName(QStringLiteral("skip_pushButton"));
    btn_step = new QPushButton(tr("Next"), widget);
    btn_step->setObjectName(QStringLiteral("btn_step"));
    for (QPushButton* b : {skip_pushButton, btn_step}) {
        b->setStyleSheet(ZrGreyButtonStyle());
        row->addWidget(b);
    }
    column->addLayout(row);
    // Connects by object name: "btn_step" goes to on_btn_step_clicked, "skip_pushButton" to
    // on_skip_pushButton_clicked. It has to run after the buttons are created and named, and
    // renaming either side breaks the link silently.
    QMetaObject::connectSlotsByName(this);
}

void ZrTutorial::GetPanelSize(int& width, int& height)
{
    width = widget->width();
    height = widget->height();
}

QPoint ZrTutorial::GetPanelPos()
{
    return widget->pos();
}

void ZrTutorial::MovePanel(const QPoint& pos)
{
    widget->move(pos);
}

void ZrTutorial::SetTipText(const QString& text)
{
    label->setText(text);
}

void ZrTutorial::SetHighlight(const QRect& rect, const bool& show)
{
    m_highlight = rect;
    m_showHighlight = show;
    update();
}

void ZrTutorial::ResetSteps()
{
    m_step = 0;
    // The button is public, so an owner can relabel it during a tour; this puts the first caption
    // back.
    btn_step->setText(tr("Next"));
}

void ZrTutorial::on_btn_step_clicked()
{
    // Counts before reporting: after ResetSteps the first press emits 1, so step 0 is never
    // announced. There is no upper bound here; the owner decides when the tour ends.
    ++m_step;
    Q_EMIT CurrentStep(m_step);
}

void ZrTutorial::on_skip_pushButton_clicked()
{
    Q_EMIT CurrentStep(-1);
}

void ZrTutorial::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(125, 125, 125, 100));
    if (m_showHighlight) {
        painter.setPen(QPen(Qt::red, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_highlight);
    }
}
