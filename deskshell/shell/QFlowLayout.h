#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// A layout that places its items left to right and wraps them into rows
// as the width allows. It reports the number of rows after each placement
// that changes it.
class QFlowLayout : public QLayout {
    Q_OBJECT
public:
    // A negative spacing takes the style's default gap.
    QFlowLayout(int margin, int hSpacing, int vSpacing);
    ~QFlowLayout() override;
    QFlowLayout(const QFlowLayout&) = delete;
    QFlowLayout& operator=(const QFlowLayout&) = delete;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    int horizontalSpacing() const;
    int verticalSpacing() const;

Q_SIGNALS:
    void YCntChange(int cnt);

private:
    // Places the items in `rect` (only measures when `testOnly`); returns
    // the height needed and stores the number of rows in `rows`.
    int DoLayout(const QRect& rect, bool testOnly, int* rows) const;
    // The parent's default gap for `metric`, or -1 without a parent.
    int SmartSpacing(QStyle::PixelMetric metric) const;
    // The gap before an item: the set spacing, else the parent's default,
    // else the item's style's gap between two push buttons.
    int Gap(QLayoutItem* item, int spacing, Qt::Orientation orientation) const;

    QList<QLayoutItem*> m_items;
    int m_hSpace;
    int m_vSpace;
    int m_rowCount = 0;
};
