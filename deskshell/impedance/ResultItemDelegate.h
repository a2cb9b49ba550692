#pragma once

#include <QItemDelegate>

// The painter of the impedance table's result column: a selected result
// cell keeps its own background (red or green) instead of the selection
// colour.
class ResultItemDelegate : public QItemDelegate {
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
