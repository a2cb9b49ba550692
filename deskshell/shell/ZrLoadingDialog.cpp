/*
 * Builds a translucent frameless dialog with a picture label centred above a text label, and
 * switches both through SetState. The picture label can be fed in two ways: by the movie, which
 * SetState(0) starts, or by TimeOutSlot, which draws the still picture turned a little further on
 * each call. A QLabel holds one kind of content at a time, so the first pixmap set by TimeOutSlot
 * displaces the movie. The rotation timer is connected here but not started.
 */
#include "deskshell/shell/ZrLoadingDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The status lines of states 1..7; shown as they stand, never translated.
const char* const kStateTexts[] = {
    "\u767b\u5f55\u6210\u529f",                          // 1 login succeeded
    "\u7ec8\u7aef\u7f16\u53f7\u6216\u5bc6\u7801\u9519\u8bef",  // 2 terminal number or password wrong
    "\u6709\u672a\u586b\u5199\u5185\u5bb9",              // 3 some fields are not filled in
    "\u670d\u52a1\u5668\u4e0d\u53ef\u8bbf\u95ee",        // 4 the server cannot be reached
    "\u4e0e\u670d\u52a1\u5668\u65ad\u5f00\u8fde\u63a5",  // 5 disconnected from the server
    "\u5237\u65b0\u4e2d",                                // 6 refreshing
    "\u5237\u65b0\u5931\u8d25",                          // 7 refresh failed
};

// A full turn takes 360 / 3 = 120 ticks.
constexpr int kStepDegrees = 3;

// A row holding `child` centred between two stretches.
QHBoxLayout* CentredRow(QWidget* child)
{
    // The row has no parent yet; it gets its owner when the caller adds it to another layout.
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    row->addStretch();
    row->addWidget(child);
    row->addStretch();
    return row;
}

}  // namespace

ZrLoadingDialog::ZrLoadingDialog(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_still.load(QStringLiteral(":/icon/img/title_bar_img/assist_bar/update_select.png"));
    // Must come before setMovie below, because BuildForm creates busy_label.
    BuildForm();
    m_movie = new QMovie(QStringLiteral(":/icon/img/loading.gif"), QByteArray(), this);
    busy_label->setMovie(m_movie);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &ZrLoadingDialog::TimeOutSlot);
}

ZrLoadingDialog::~ZrLoadingDialog() = default;

void ZrLoadingDialog::BuildForm()
{
    setObjectName(QStringLiteral("ZrLoadingDialog"));
    resize(721, 510);
    setWindowTitle(tr("ZrLoadingDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setStyleSheet(QStringLiteral("QWidget#widget{background-color: rgba(255, 255, 255, 0);}"));
    outer->addWidget(widget);

    auto* column = new QVBoxLayout(widget);
    column->setSpacing(6);
    column->setContentsMargins(0, 0, 0, 0);
    busy_label = new QLabel(widget);
    busy_label->setObjectName(QStringLiteral("busy_label"));
    busy_label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    busy_label->setMinimumSize(66, 66);
    busy_label->setScaledContents(true);
    label = new QLabel(widget);
    label->setObjectName(QStringLiteral("label"));
    QFont font(QStringLiteral("\u5fae\u8f6f\u96c5\u9ed1"));
    font.setWeight(QFont::Normal);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("font:50px \"\u5fae\u8f6f\u96c5\u9ed1\";\nfont-weight:400;\n"
                                        "color:rgb(255, 255, 255);\nline-height:23px;"));
    label->setText(tr("Loading..."));

    column->addStretch();
    column->addLayout(CentredRow(busy_label));
    QHBoxLayout* textRow = CentredRow(label);
    textRow->setContentsMargins(6, 6, 6, 6);
    column->addLayout(textRow);
    column->addStretch();
}

void ZrLoadingDialog::SetState(int state)
{
    // Hiding first lets states 0 and 6 bring the spinner back while the others leave it hidden.
    // The movie itself is not stopped by this.
    busy_label->hide();
    if (state == 0) {
        busy_label->show();
        StartMovie();
        label->hide();
        return;
    }
    if (state < 1 || state > 7) return;
    // The check above keeps the index within 0..6: state 6 reads entry 5.
    label->setText(QString::fromUtf8(kStateTexts[state - 1]));
    if (state == 6) busy_label->show();
}

void ZrLoadingDialog::StartMovie()
{
    m_movie->start();
}

void ZrLoadingDialog::StopMovie()
{
    m_movie->stop();
}

void ZrLoadingDialog::TimeOutSlot()
{
    // The angle stays a multiple of 3 below 360: 357 + 3 wraps to 0.
    m_angle = (m_angle + kStepDegrees) % 360;
    // Each tick starts again from m_still with the whole angle, so smoothing losses do not add up
    // over the turns.
    QPixmap turned(m_still.size());
    turned.fill(Qt::transparent);
    // If the picture could not be loaded, its size is empty and there is nothing to paint on; the
    // label then gets an empty pixmap.
    if (!m_still.isNull()) {
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre(m_still.width() / 2.0, m_still.height() / 2.0);
        // The painter applies these steps to the picture in reverse: its centre moves to the
        // origin, it is turned there and moved back. With a 40 by 40 picture the point (20, 20)
        // stays in place, and corners that turn past the edge are cut off.
        painter.translate(centre);
        painter.rotate(m_angle);
        painter.translate(-centre);
        painter.drawPixmap(0, 0, m_still);
    }
    busy_label->setPixmap(turned);
}
