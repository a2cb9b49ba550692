/*
 * Wraps a list of layout items into rows. One routine, DoLayout, both measures and places:
 * heightForWidth uses it as a dry run to answer Qt's height query, and setGeometry uses it to move
 * the items, then signals a changed row count. Gaps come from the set spacing, then the parent,
 * then the style.
 */
#include "deskshell/shell/QFlowLayout.h"

#include <QApplication>
#include <QWidget>

QFlowLayout::QFlowLayout(int margin, int hSpacing, int vSpacing) : m_hSpace(hSpacing), m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

// The layout owns its items; takeAt hands each one over and returns null once the list is empty,
// which ends the loop.
QFlowLayout::~QFlowLayout()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void QFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int QFlowLayout::count() const
{
    return m_items.size();
}

QLayoutItem* QFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* QFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations QFlowLayout::expandingDirections() const
{
    return Qt::Orientations();
}

bool QFlowLayout::hasHeightForWidth() const
{
    return true;
}

int QFlowLayout::heightForWidth(int width) const
{
    int rows = 0;
    return DoLayout(QRect(0, 0, width, 0), true, &rows);
}

QSize QFlowLayout::minimumSize() const
{
    QSize size(-1, -1);
    for (const QLayoutItem* item : m_items) size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    // Twice the left and top margins covers all four sides because the constructor makes them
    // equal.
    return size + QSize(2 * margins.left(), 2 * margins.top());
}

QSize QFlowLayout::sizeHint() const
{
    return minimumSize();
}

void QFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    int rows = 0;
    DoLayout(rect, false, &rows);
    // m_rowCount starts at 0 and DoLayout reports at least 1, so the first placement signals too.
    if (rows != m_rowCount) {
        m_rowCount = rows;
        Q_EMIT YCntChange(rows);
    }
}

int QFlowLayout::horizontalSpacing() const
{
    return m_hSpace >= 0 ? m_hSpace : SmartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int QFlowLayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : SmartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int QFlowLayout::SmartSpacing(QStyle::PixelMetric metric) const
{
    QObject* owner = parent();
    if (!owner) return -1;
    if (owner->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    // A layout's parent is either a widget or an enclosing layout, which makes this cast valid.
    return static_cast<QLayout*>(owner)->spacing();
}

int QFlowLayout::Gap(QLayoutItem* item, int spacing, Qt::Orientation orientation) const
{
    if (spacing != -1) return spacing;
    QWidget* widget = item->widget();
    QStyle* style = widget ? widget->style() : QApplication::style();
    return style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, orientation);
}

int QFlowLayout::DoLayout(const QRect& rect, bool testOnly, int* rows) const
{
    int left = 0, top = 0, right = 0, bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect area = rect.adjusted(left, top, -right, -bottom);
    const int hSpacing = horizontalSpacing();
    const int vSpacing = verticalSpacing();
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    int rowY = area.y();
    *rows = 1;
    for (QLayoutItem* item : m_items) {
        const int gapX = Gap(item, hSpacing, Qt::Horizontal);
        const int gapY = Gap(item, vSpacing, Qt::Vertical);
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + gapX;
        // The height test keeps a row's first item in place even when it is too wide. With width
        // 200, no margins, gaps of 10 and three 90 by 20 items, the third would start at 200 and
        // moves to (0, 30), for a height of 50.
        if (x + hint.width() > area.right() && rowHeight > 0) {
            x = area.x();
            y = y + rowHeight + gapY;
            nextX = x + hint.width() + gapX;
            rowHeight = 0;
        }
        // Rows are counted only when placing, so a dry run leaves the count at 1.
        if (!testOnly) {
            item->setGeometry(QRect(QPoint(x, y), hint));
            if (y != rowY) {
                rowY = y;
                ++*rows;
            }
        }
        x = nextX;
        rowHeight = qMax(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y() + bottom;
}
