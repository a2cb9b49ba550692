/*
 * Checks QFlowLayout by filling it with items of known size, giving it a rectangle and reading
 * back where the items landed. setGeometry() has to run before the places are read, since it hands
 * the items their rectangles, while heightForWidth() is asked separately and must agree with the
 * same wrapping. A signal spy follows the row counts sent out. The remaining tests cover index
 * bounds, who deletes an item, the layout's own sizes and the spacing taken from the style.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QWidget>

#include <string>
#include <vector>

#include "deskshell/shell/QFlowLayout.h"

namespace {

// An item of a fixed size hint that writes its name into `deaths` when
// deleted.
class FixedItem : public QLayoutItem {
public:
    FixedItem(QSize size, std::string name = {}, std::vector<std::string>* deaths = nullptr)
        : m_size(size), m_name(std::move(name)), m_deaths(deaths)
    {
    }
    ~FixedItem() override
    {
        // A list that is given must outlive its items, because they write to it while being
        // deleted; without one they go silently.
        if (m_deaths) m_deaths->push_back(m_name);
    }
    QSize sizeHint() const override { return m_size; }
    QSize minimumSize() const override { return m_size / 2; }
    QSize maximumSize() const override { return m_size; }
    Qt::Orientations expandingDirections() const override { return Qt::Orientations(); }
    void setGeometry(const QRect& r) override { m_geometry = r; }
    QRect geometry() const override { return m_geometry; }
    bool isEmpty() const override { return false; }

private:
    QSize m_size;
    QRect m_geometry;
    std::string m_name;
    std::vector<std::string>* m_deaths;
};

// Lists the top-left corners in index order, as the last setGeometry() left them. An item not yet
// placed reports 0, 0, which looks like a genuine first place.
std::vector<QPoint> Places(const QFlowLayout& flow)
{
    std::vector<QPoint> places;
    for (int i = 0; i < flow.count(); ++i) places.push_back(flow.itemAt(i)->geometry().topLeft());
    return places;
}

}  // namespace

TEST(FlowLayout, PlacementWrapsWhenTheItemPassesTheRightEdge)
{
    // Three 100 x 40 items, gaps 10 across and 5 down. The right edge is
    // left + width - 1: at width 210 the second item ends on 210 > 209 and
    // wraps, at 211 it fits.
    const struct {
        int width;
        std::vector<QPoint> places;
        int rows;
        int height;
    } cases[] = {
        {400, {{0, 0}, {110, 0}, {220, 0}}, 1, 40},
        {321, {{0, 0}, {110, 0}, {220, 0}}, 1, 40},
        {320, {{0, 0}, {110, 0}, {0, 45}}, 2, 85},
        {211, {{0, 0}, {110, 0}, {0, 45}}, 2, 85},
        {210, {{0, 0}, {0, 45}, {0, 90}}, 3, 130},
        // Narrower than one item: one per row, each at the left edge.
        {50, {{0, 0}, {0, 45}, {0, 90}}, 3, 130},
        {0, {{0, 0}, {0, 45}, {0, 90}}, 3, 130},
    };
    for (const auto& c : cases) {
        QFlowLayout flow(0, 10, 5);
        for (int i = 0; i < 3; ++i) flow.addItem(new FixedItem(QSize(100, 40)));
        QSignalSpy rows(&flow, &QFlowLayout::YCntChange);
        EXPECT_EQ(flow.heightForWidth(c.width), c.height) << c.width;
        flow.setGeometry(QRect(0, 0, c.width, 500));
        EXPECT_EQ(Places(flow), c.places) << c.width;
        ASSERT_EQ(rows.count(), 1) << c.width;
        EXPECT_EQ(rows.at(0).at(0).toInt(), c.rows);
    }
}

TEST(FlowLayout, RowCountSentOnTheFirstPlacementAndOnChangesOnly)
{
    QFlowLayout flow(0, 10, 5);
    QSignalSpy rows(&flow, &QFlowLayout::YCntChange);
    flow.setGeometry(QRect(0, 0, 300, 100));  // no items: one row
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.at(0).at(0).toInt(), 1);
    for (int i = 0; i < 4; ++i) flow.addItem(new FixedItem(QSize(100, 40)));
    // The items end on 100, 210, 320 and 430, so 340 and 330 both hold three in the first row, 120
    // holds one and 1000 holds all four. The unchanged count at 330 is why five placements give
    // four signals.
    flow.setGeometry(QRect(0, 0, 340, 100));  // 3 + 1
    flow.setGeometry(QRect(0, 0, 330, 100));  // still 3 + 1
    flow.setGeometry(QRect(0, 0, 120, 100));  // 4 rows
    flow.setGeometry(QRect(0, 0, 1000, 100));
    std::vector<int> counts;
    for (const QList<QVariant>& call : rows) counts.push_back(call.at(0).toInt());
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 4, 1}));
}

TEST(FlowLayout, MarginsAndRowHeightOfTheTallestItem)
{
    QFlowLayout flow(7, 10, 5);
    flow.addItem(new FixedItem(QSize(50, 20)));
    flow.addItem(new FixedItem(QSize(50, 60)));
    flow.addItem(new FixedItem(QSize(50, 30)));
    // Width 125 leaves the area x 7 .. 117 (right edge 117): the second
    // item at 67 reaches exactly 117 and fits, the third wraps below the
    // taller second one.
    flow.setGeometry(QRect(0, 0, 125, 300));
    EXPECT_EQ(Places(flow), (std::vector<QPoint>{{7, 7}, {67, 7}, {7, 72}}));
    // y 72 + row 30 - top 0 + bottom margin 7.
    EXPECT_EQ(flow.heightForWidth(125), 109);
    // The placement rectangle's own top counts: it is subtracted again.
    flow.setGeometry(QRect(3, 40, 125, 300));
    // The offset 3, 40 shifts every place without changing the wrapping: the right edge is now 3 +
    // 125 - 1 - 7 = 120, and the second item ends on 70 + 50 = 120. The third item's y is 47 + 60
    // + 5 = 112.
    EXPECT_EQ(Places(flow), (std::vector<QPoint>{{10, 47}, {70, 47}, {10, 112}}));
}

TEST(FlowLayout, IndexesOutsideTheListGiveNull)
{
    QFlowLayout flow(0, 10, 5);
    EXPECT_EQ(flow.itemAt(0), nullptr);
    EXPECT_EQ(flow.takeAt(0), nullptr);
    auto* a = new FixedItem(QSize(10, 10));
    auto* b = new FixedItem(QSize(10, 10));
    flow.addItem(a);
    flow.addItem(b);
    for (int index : {-1, 2, 99, -100}) {
        EXPECT_EQ(flow.itemAt(index), nullptr) << index;
        EXPECT_EQ(flow.takeAt(index), nullptr) << index;
    }
    EXPECT_EQ(flow.count(), 2);
    EXPECT_EQ(flow.itemAt(1), b);
    EXPECT_EQ(flow.takeAt(0), a);
    EXPECT_EQ(flow.count(), 1);
    EXPECT_EQ(flow.itemAt(0), b);
    // takeAt() handed this item back to the caller, so the layout no longer deletes it; b is still
    // in the list and goes with the layout.
    delete a;
}

TEST(FlowLayout, SizesAndDirections)
{
    QFlowLayout empty(4, 10, 5);
    // A default QSize is -1 by -1, and with no item to enlarge it only the margins are added.
    EXPECT_EQ(empty.minimumSize(), QSize(7, 7));  // -1 + 2 x 4
    EXPECT_EQ(empty.sizeHint(), empty.minimumSize());
    EXPECT_EQ(empty.expandingDirections(), Qt::Orientations());
    EXPECT_TRUE(empty.hasHeightForWidth());

    QFlowLayout flow(4, 10, 5);
    flow.addItem(new FixedItem(QSize(100, 20)));  // minimum 50 x 10
    flow.addItem(new FixedItem(QSize(40, 80)));   // minimum 20 x 40
    // The largest minimum in each direction plus both margins: 50 + 8 wide from the first item, 40
    // + 8 high from the second. The size hint is the same figure and ignores the items' larger
    // hints.
    EXPECT_EQ(flow.minimumSize(), QSize(58, 48));
    EXPECT_EQ(flow.sizeHint(), QSize(58, 48));
}

TEST(FlowLayout, NegativeSpacingTakesTheStyleDefaults)
{
    QWidget owner;
    auto* flow = new QFlowLayout(0, -1, -1);
    // Without a parent there is no default; the items' style gives the gap.
    EXPECT_EQ(flow->horizontalSpacing(), -1);
    EXPECT_EQ(flow->verticalSpacing(), -1);
    // setLayout() makes owner the layout's parent, so owner deletes it, and the default spacing
    // can now come from that parent's style.
    owner.setLayout(flow);
    QStyle* style = owner.style();
    EXPECT_EQ(flow->horizontalSpacing(), style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &owner));
    EXPECT_EQ(flow->verticalSpacing(), style->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &owner));

    // Declared after owner, so it is destroyed first, while the buttons still exist. It has no
    // parent and thus no default gap across, which leaves the gap to the buttons' style.
    QFlowLayout loose(0, -1, 5);
    auto* button = new QPushButton(QStringLiteral("x"), &owner);
    button->setFixedSize(30, 20);
    loose.addWidget(button);
    loose.addWidget(new QPushButton(QStringLiteral("y"), &owner));
    loose.itemAt(1)->widget()->setFixedSize(30, 20);
    loose.setGeometry(QRect(0, 0, 500, 100));
    const int gap = button->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
    EXPECT_EQ(loose.itemAt(1)->geometry().x(), 30 + gap);
}

TEST(FlowLayout, DestructorDeletesEveryItemFirstIndexFirst)
{
    std::vector<std::string> deaths;
    {
        QFlowLayout flow(0, 10, 5);
        for (const char* name : {"a", "b", "c"}) flow.addItem(new FixedItem(QSize(10, 10), name, &deaths));
    }
    EXPECT_EQ(deaths, (std::vector<std::string>{"a", "b", "c"}));
}
