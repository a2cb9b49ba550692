/*
 * Shows an item's picture above its name and turns clicks on the picture into signals. The
 * constructor builds the labels and filters the events of the picture label. SetState switches
 * between a running animation and a still picture and stores the state, which the event filter
 * reads to decide whether the picture reacts to the pointer.
 */
#include "deskshell/shell/ZrPreItemWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QVBoxLayout>

namespace {

constexpr int kIconWidth = 60;

}  // namespace

ZrPreItemWidget::ZrPreItemWidget(QWidget* parent) : QWidget(parent)
{
    BuildForm();
    // The picture is stretched to the label, whatever its own size, so its file need not match the
    // tile.
    label_icon->setScaledContents(true);
    label_icon->installEventFilter(this);
}

void ZrPreItemWidget::BuildForm()
{
    setObjectName(QStringLiteral("ZrPreItemWidget"));
    resize(471, 428);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* pictureRow = new QHBoxLayout();
    pictureRow->setSpacing(0);
    pictureRow->setContentsMargins(0, 0, 0, 0);
    label_icon = new QLabel(this);
    label_icon->setObjectName(QStringLiteral("label_icon"));
    label_icon->setMinimumSize(kIconWidth, 0);
    label_icon->setMaximumSize(kIconWidth, QWIDGETSIZE_MAX);
    // The width is pinned to 60, while the ignored height leaves the vertical share to the layout.
    label_icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    label_icon->setMouseTracking(true);
    // Hover enter and leave reach the filter only with this attribute.
    label_icon->setAttribute(Qt::WA_Hover);
    pictureRow->addStretch();
    pictureRow->addWidget(label_icon);
    pictureRow->addStretch();

    auto* nameColumn = new QVBoxLayout();
    nameColumn->setSpacing(6);
    nameColumn->setContentsMargins(3, 1, 3, 3);
    label_name = new QLabel(this);
    label_name->setObjectName(QStringLiteral("label_name"));
    label_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    label_name->setAlignment(Qt::AlignCenter);
    label_name->setStyleSheet(QStringLiteral("QLabel{\n\tcolor: rgb(0, 0, 0);\n\n}"));
    nameColumn->addWidget(label_name);

    // Three parts picture to one part name: a tile 80 pixels high gives about 60 to the picture,
    // which makes it square, and 20 to the name.
    outer->addLayout(pictureRow, 3);
    outer->addLayout(nameColumn, 1);
}

void ZrPreItemWidget::SetText(const QString& text)
{
    label_name->setText(text);
}

void ZrPreItemWidget::SetState(const int& state, const QString& picture)
{
    if (state == 0) {
        // A new QMovie is made on each change to state 0, so the animation starts from its first
        // frame with the given file. Deleting the old one first keeps a single movie per tile.
        delete m_movie;
        m_movie = new QMovie(picture, QByteArray(), this);
        label_icon->setMovie(m_movie);
        m_movie->start();
    } else {
        // A finished item's picture replaces the animation, which need not
        // run on unseen.
        if (m_movie) m_movie->stop();
        // The stopped movie stays owned by the tile until the next state 0 or the tile's end.
        label_icon->setPixmap(QPixmap(picture));
    }
    m_state = state;
}

bool ZrPreItemWidget::eventFilter(QObject* watched, QEvent* event)
{
    // State 0 is also the initial value, so a tile does not react to clicks before SetState has
    // given it another state.
    if (watched != label_icon || m_state == 0) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::MouseMove:
        label_icon->setCursor(Qt::PointingHandCursor);
        return false;
    case QEvent::HoverLeave:
        label_icon->setCursor(Qt::ArrowCursor);
        return false;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The displayed name is the key: the "Size" tile is recognised only if its text equals
            // this class's translation of "Size". Other names are sent on unchanged.
            if (label_name->text() != tr("Size"))
                Q_EMIT ShowAuditSolDlg(label_name->text());
            else
                Q_EMIT PCBSizeCal(true);
        }
        return false;
    default:
        return QWidget::eventFilter(watched, event);
    }
}
