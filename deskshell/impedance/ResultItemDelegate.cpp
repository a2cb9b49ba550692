/*
 * Paints a cell so that a selected one shows its own background, by swapping the highlight brush
 * in a copy of the style option.
 */
#include "deskshell/impedance/ResultItemDelegate.h"

#include <QBrush>

void ResultItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyleOptionViewItem copy(option);
    // The cell's own background, an invalid colour when it has none.
    const QVariant background = index.data(Qt::BackgroundRole);
    QColor colour;
    if (background.canConvert<QBrush>()) colour = background.value<QBrush>().color();
    else if (background.canConvert<QColor>()) colour = background.value<QColor>();
    // QItemDelegate fills a selected cell with the Highlight brush, so replacing that brush is
    // enough.
    copy.palette.setBrush(QPalette::All, QPalette::Highlight, QBrush(colour, Qt::SolidPattern));
    QItemDelegate::paint(painter, copy, index);
}
