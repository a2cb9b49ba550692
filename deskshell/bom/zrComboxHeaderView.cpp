/*
 * Lays live combo boxes over the sections of a table header and reports the choices made in them
 * by column. A combo's place in the list is the logical index of its section, while a column combo
 * also carries its own column number, which goes out with its signals. Painting drives the layout:
 * painting a section moves its combo into place and shows it.
 */
#include "deskshell/bom/zrComboxHeaderView.h"

#include <QMouseEvent>

zrComboxHeaderView::zrComboxHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

zrComboxHeaderView::~zrComboxHeaderView()
{
    clearCombos();
}

void zrComboxHeaderView::appendCombo(QComboBox* combo)
{
    combo->setParent(this);
    m_combos.append(combo);
}

void zrComboxHeaderView::insertCombo(int index, QComboBox* combo)
{
    combo->setParent(this);
    // A negative index inserts at the front, one past the end appends.
    m_combos.insert(qBound(0, index, m_combos.size()), combo);
}

void zrComboxHeaderView::removeCombo(int index)
{
    if (index < 0 || index >= m_combos.size())
        return;
    delete m_combos.takeAt(index);
    // Removing index 1 from columns 0, 1, 2, 3 leaves 0, 2, 3, renumbered to 0, 1, 2.
    for (int i = index; i < m_combos.size(); ++i) {
        if (auto* combo = qobject_cast<zrCustomizeCombox*>(m_combos[i]))
            combo->setColumn(combo->column() - 1);
    }
}

void zrComboxHeaderView::clearCombos()
{
    qDeleteAll(m_combos);
    m_combos.clear();
}

QComboBox* zrComboxHeaderView::comboAt(int index) const
{
    return index >= 0 && index < m_combos.size() ? m_combos[index] : nullptr;
}

void zrComboxHeaderView::mousePressEvent(QMouseEvent* event)
{
    QHeaderView::mousePressEvent(event);
}

void zrComboxHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QComboBox* combo = comboAt(logicalIndex);
    if (!combo) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The combo covers the section but for a pixel at the left and two at
    // the right, so that the section borders stay visible and draggable.
    combo->setGeometry(QRect(QPoint(rect.left() + 1, rect.top()), QPoint(rect.right() - 2, rect.bottom())));
    combo->show();
}

zrCustomizeCombox::zrCustomizeCombox(QWidget* parent) : QComboBox(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &zrCustomizeCombox::currentIndexChanged);
}

zrCustomizeCombox::~zrCustomizeCombox() = default;

void zrCustomizeCombox::currentIndexChanged(int)
{
    if (!m_reporting)
        return;
    const QString text = currentText();
    // While reporting is off m_lastText stays unchanged, so the comparison is with the last
    // reported text, not with the previous choice.
    if (text == m_lastText)
        return;
    m_lastText = text;
    Q_EMIT currentColTextChanged(m_column, text);
}

void zrCustomizeCombox::mousePressEvent(QMouseEvent* event)
{
    QComboBox::mousePressEvent(event);
    // The combo covers its section and takes the press, so the header's signal is emitted from
    // here.
    if (auto* header = qobject_cast<zrComboxHeaderView*>(parentWidget()))
        Q_EMIT header->sectionPressed(m_column);
    if (event->button() == Qt::RightButton)
        Q_EMIT showWidgetExcelMenu(event->pos());
}
