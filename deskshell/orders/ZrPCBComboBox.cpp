/*
 * Offers order quantities in a combo box whose popup is a grid of standard counts with a field for
 * other counts beneath. A picked cell reaches the display through Onactivated. A typed count is
 * checked in ZrPCBUpWidget and comes back through EmitText, or through CanNotClose when refused.
 * The display line holds the current quantity, and Quantity reads it from there.
 */
#include "deskshell/orders/ZrPCBComboBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "deskshell/orders/OrderMessage.h"
#include "deskshell/shell/ZrDpi.h"

namespace {
constexpr int kGridColumns = 5;
constexpr int kQuantityRows = 8;
constexpr int kGridRows = 10;
}  // namespace

ZrPCBUpWidget::ZrPCBUpWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("ZrPCBUpWidget");
    resize(220, 37);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    m_caption = new QPushButton(tr("Other quantities"), this);
    m_caption->setObjectName("pushButton");
    m_caption->setEnabled(false);
    m_caption->setStyleSheet("border: none; background-color: white; color: black; text-align: left;");
    column->addWidget(m_caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName("lineEdit");
    m_lineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_lineEdit->setStyleSheet("border: 1px solid #A9A9A9;");
    m_validator = new QIntValidator(this);
    m_validator->setBottom(m_minimum.rounded);
    m_lineEdit->setValidator(m_validator);
    m_lineEdit->setPlaceholderText(QString::number(m_minimum.rounded));
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName("btn_ok1");
    row->addWidget(m_lineEdit);
    row->addWidget(m_ok);
    column->addLayout(row);
    // Connects on_btn_ok1_clicked to the child named "btn_ok1", so it must run after that button
    // exists and has its name; renaming either one breaks the link.
    QMetaObject::connectSlotsByName(this);
}

// An unusable size returns early and keeps the previous minimum, validator bottom and placeholder,
// which therefore stay in step.
void ZrPCBUpWidget::SetBoardSize(double length, double width) {
    if (!zrorders::ComputeQuantityMinimum(length, width, m_minimum)) return;
    m_validator->setBottom(m_minimum.rounded);
    m_lineEdit->setPlaceholderText(QString::number(m_minimum.rounded));
}

// Checks the field's text itself, since a click on this button can arrive while the validator
// still finds the text incomplete. With a minimum of 1429 and a rounded count of 1430, typing 1429
// is refused as no multiple of 5.
void ZrPCBUpWidget::on_btn_ok1_clicked() {
    const QString text = m_lineEdit->text();
    const auto verdict = zrorders::CheckQuantity(text, m_minimum.minimum);
    if (verdict == zrorders::QuantityVerdict::Accepted) {
        Q_EMIT EmitText(text);
        return;
    }
    // The message comes first, then the popup is reopened, and the focus is set last so that the
    // user can correct the count at once.
    zrorders::ShowOrderMessage(zrorders::QuantityMessage(verdict, m_minimum.minimum));
    Q_EMIT CanNotClose();
    m_lineEdit->setFocus();
}

const QList<int>& ZrPCBComboBox::StandardQuantities() {
    // Forty values fill the eight quantity rows of five columns exactly; more would run into the
    // row of the typed count.
    static const QList<int> quantities{5,    10,   15,   20,   25,   30,   40,   50,   75,   100,
                                       125,  150,  200,  250,  300,  350,  400,  450,  500,  600,
                                       700,  800,  900,  1000, 1500, 2000, 2500, 3000, 3500, 4000,
                                       4500, 5000, 5500, 6000, 6500, 7000, 7500, 8000, 9000, 10000};
    return quantities;
}

ZrPCBComboBox::ZrPCBComboBox(QWidget* parent) : QComboBox(parent) {
    m_display = new QLineEdit(this);
    m_display->setObjectName("quantity");
    // Disabled, so the text changes through the code here and not by typing.
    m_display->setEnabled(false);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    // The right margin of 20 leaves room for the combo's drop-down arrow beside the display.
    layout->setContentsMargins(0, 1, 20, 1);
    layout->addWidget(m_display);
    // Creates m_grid and m_other, so it must precede the connections that use them.
    BuildGrid();
    // The combo's own activation text is that of its (empty) model column:
    // the picked quantity is the text of the grid's current cell.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
        const QTableWidgetItem* item = m_grid->currentItem();
        Onactivated(item ? item->text() : QString());
    });
    connect(m_other, &ZrPCBUpWidget::CanNotClose, this, &ZrPCBComboBox::OnCanNotClose);
    connect(m_other, &ZrPCBUpWidget::EmitText, this, &ZrPCBComboBox::OnEmitText);
}

void ZrPCBComboBox::BuildGrid() {
    m_grid = new QTableWidget(kGridRows, kGridColumns, this);
    m_grid->horizontalHeader()->setVisible(false);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setShowGrid(false);
    const QList<int>& quantities = StandardQuantities();
    // Fills row by row: index 12, the value 200, lands in row 2, column 2.
    for (int i = 0; i < quantities.size(); ++i)
        m_grid->setItem(i / kGridColumns, i % kGridColumns, new QTableWidgetItem(QString::number(quantities[i])));
    for (int c = 0; c < kGridColumns; ++c) m_grid->setColumnWidth(c, ZrScaled(50));
    for (int r = 0; r < kQuantityRows; ++r) m_grid->setRowHeight(r, ZrScaled(30));
    // Joins the last two rows into one cell across all columns, where the widget for typed counts
    // sits.
    m_grid->setSpan(kQuantityRows, 0, kGridRows - kQuantityRows, kGridColumns);
    auto* otherItem = new QTableWidgetItem;
    // Without flags the cell under the widget can't be selected or picked as a quantity.
    otherItem->setFlags(Qt::NoItemFlags);
    m_grid->setItem(kQuantityRows, 0, otherItem);
    m_other = new ZrPCBUpWidget(m_grid);
    m_grid->setCellWidget(kQuantityRows, 0, m_other);
    // The combo must take the table's own model before the view is set, as Qt asks for convenience
    // views such as QTableWidget.
    setModel(m_grid->model());
    setView(m_grid);
    // One past the last column: the closed combo paints no text of its own.
    setModelColumn(kGridColumns);
    m_grid->setFixedSize(ZrScaled(252), ZrScaled(302));
}

QString ZrPCBComboBox::Quantity() const { return m_display->text(); }

// Shows the text as given, with no check against the grid or the minimum.
void ZrPCBComboBox::SetQuantity(const QString& text) { m_display->setText(text); }

void ZrPCBComboBox::SetBoardSize(double length, double width) { m_other->SetBoardSize(length, width); }

void ZrPCBComboBox::Onactivated(const QString& text) {
    // An empty text means no usable cell was current, and the earlier quantity stays.
    if (!text.isEmpty()) m_display->setText(text);
}

void ZrPCBComboBox::OnEmitText(const QString& text) {
    m_display->setText(text);
    // The OK button lies inside the popup and picks no item, so the popup has to be closed by
    // hand.
    hidePopup();
}

void ZrPCBComboBox::OnCanNotClose() { showPopup(); }
