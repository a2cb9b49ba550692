/*
 * Builds a button whose face is three child labels arranged by nested layouts, and passes images
 * and texts on to them. The constructor creates labels and layouts once; later calls change only
 * what the labels show.
 */
#include "deskshell/shell/zrPushButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// The parent owns the label. The object name is what style sheets and findChild can address it by.
QLabel* NewLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

}  // namespace

zrPushButton::zrPushButton(QWidget* parent) : QPushButton(parent)
{
    m_image = NewLabel(this, "labelImage");
    m_image->setMinimumSize(32, 32);
    m_count = NewLabel(this, "labelNum");
    m_count->setMinimumSize(25, 18);
    m_count->setAlignment(Qt::AlignCenter);
    m_caption = NewLabel(this, "labelTest");
    m_caption->setAlignment(Qt::AlignCenter);

    // The badge sits in the top row of a column beside the picture.
    auto* badgeRow = new QHBoxLayout();
    badgeRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    badgeRow->addWidget(m_count);
    badgeRow->addStretch();
    auto* badgeColumn = new QVBoxLayout();
    badgeColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    badgeColumn->addLayout(badgeRow);
    badgeColumn->addStretch();

    auto* pictureRow = new QHBoxLayout();
    pictureRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    pictureRow->setSpacing(0);
    pictureRow->setContentsMargins(10, 0, 10, 0);
    pictureRow->addWidget(m_image, 3);
    pictureRow->addLayout(badgeColumn, 1);

    // Picture row and caption share the height 3 to 2, so a tile 100 pixels high gives about 60
    // and 40.
    auto* tile = new QVBoxLayout(this);
    tile->setObjectName(QStringLiteral("verticalLayout"));
    tile->setSpacing(0);
    tile->setContentsMargins(0, 0, 0, 0);
    tile->addLayout(pictureRow, 3);
    tile->addWidget(m_caption, 2);
}

// The button keeps ownership of the label, and callers must handle null for other numbers.
QLabel* zrPushButton::GetLabel(int which) const
{
    switch (which) {
    case 0: return m_image;
    case 1: return m_count;
    case 2: return m_caption;
    default: return nullptr;
    }
}

void zrPushButton::SetImage(const QString& path)
{
    if (path.isEmpty()) return;
    QPixmap picture;
    if (picture.load(path)) m_image->setPixmap(picture);
}

void zrPushButton::SetCountText(const QString& text)
{
    m_count->setText(text);
}

// Not the inherited setText, which would set the button's own text instead of the caption.
void zrPushButton::SetText(const QString& text)
{
    m_caption->setText(text);
}
