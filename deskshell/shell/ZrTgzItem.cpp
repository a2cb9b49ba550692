#include "deskshell/shell/ZrTgzItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kRowHeight = 40;

}  // namespace

ZrTgzItem::ZrTgzItem(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    // No margin above and below: the 40-pixel button fills the row.
    layout->setContentsMargins(9, 0, 9, 0);
    m_label = new QLabel(text, this);
    m_button = new QPushButton(tr("open"), this);
    m_button->setFixedHeight(kRowHeight);
    layout->addWidget(m_label);
    layout->addStretch();
    layout->addWidget(m_button);
    setFixedHeight(kRowHeight);
    // The transparent background is the row's own: an unscoped rule would
    // reach the button too, which Qt then paints as a black block.
    setStyleSheet(QStringLiteral("ZrTgzItem{background:transparent;}"));
    connect(m_button, &QPushButton::clicked, this, [this]() { Q_EMIT openItem(m_id); });
}
