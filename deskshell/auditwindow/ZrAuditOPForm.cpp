/*
 * Builds the widget tree of the result and order panel in code and fills in its fixed texts.
 * setupUi creates the outer vertical layout first, because both builders append to it:
 * BuildResultTable adds the two tables, then BuildLowerArea adds the block with figures, prices
 * and buttons. The widgets that other code needs are handed out through the pointers of the
 * Ui_ZrAuditOP that is passed along. retranslateUi runs last, since it dereferences labels and
 * buttons that the builders must already have made.
 */
#include "deskshell/auditwindow/ZrAuditOPForm.h"

#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "deskshell/shell/ZrTableWidget.h"

namespace {

// The literal is not ASCII and setupUi decodes it with fromUtf8, so this source has to stay
// encoded as UTF-8.
const char* const kFontFamily = "微软雅黑";
// Alpha 142 of 255, as designed (Qt reads an alpha only in rgba()).
const char* const kPriceColour = "color: rgba(255, 51, 0, 142);";
// Hover and pressed repeat the normal look, so the button keeps its colours under the mouse. A
// change of colour has to be made in all three blocks.
const char* const kOrderStyle =
    "QPushButton{background-color: rgb(48, 168, 248); color: white; border: 1px solid rgb(0, 147, 221); "
    "border-radius: 3px;}\n"
    "QPushButton:hover{background-color: rgb(48, 168, 248); color: white; border: 1px solid rgb(0, 147, 221); "
    "border-radius: 3px;}\n"
    "QPushButton:pressed{background-color: rgb(48, 168, 248); color: white; border: 1px solid rgb(0, 147, 221); "
    "border-radius: 3px;}";
const char* const kLinkStyle =
    "QPushButton{color: rgb(0, 102, 255); text-decoration: underline; background: transparent; border: none;}";

// Looks the text up in the "ZrAuditOP" translation context and gives back the English source text
// when no translation is loaded. Changing a text here or the context name breaks the match with
// existing translations.
QString OPText(const char* text) { return QCoreApplication::translate("ZrAuditOP", text); }

// The label belongs to its parent widget. Without a style it gets no style sheet of its own and
// keeps the inherited look.
QLabel* NewLabel(QWidget* parent, const char* name, const char* style = nullptr) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    if (style) label->setStyleSheet(QString::fromUtf8(style));
    return label;
}

// A row widget of labels side by side, without margins.
QWidget* NewRow(QWidget* parent, const char* name, std::initializer_list<QLabel**> labels,
                std::initializer_list<const char*> names, const char* style) {
    // The labels become children of this row, so hiding or showing the row takes its labels along;
    // ShowValuation uses that for the discount.
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto label = labels.begin();
    auto labelName = names.begin();
    // Labels and names are paired by position, and the loop ends with the shorter list. A label
    // left without a name would keep its null pointer, so both lists need the same length.
    for (; label != labels.end() && labelName != names.end(); ++label, ++labelName) {
        **label = NewLabel(row, *labelName, style);
        layout->addWidget(**label);
    }
    return row;
}

// Needs ui.verticalLayout_2 to exist already. The result table goes in first and therefore stands
// above the price table.
void BuildResultTable(Ui_ZrAuditOP& ui, QWidget* panel) {
    ui.tableWidget = new ZrTableWidget(panel);
    ui.tableWidget->setObjectName(QStringLiteral("tableWidget"));
    ui.tableWidget->setColumnCount(3);
    ui.tableWidget->horizontalHeader()->setFixedHeight(10);
    ui.tableWidget->horizontalHeader()->setStretchLastSection(false);
    ui.tableWidget->verticalHeader()->setVisible(false);
    ui.tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A double click opens a cell's editor only if the cell's own flags allow editing;
    // SetAnalysisValues grants that flag to cells in column 1.
    ui.tableWidget->setEditTriggers(QAbstractItemView::DoubleClicked);
    ui.verticalLayout_2->addWidget(ui.tableWidget);

    ui.table_price = new QTableWidget(panel);
    ui.table_price->setObjectName(QStringLiteral("table_price"));
    // Four columns hold two pairs of caption and amount side by side, which is how ShowValuation
    // fills a row.
    ui.table_price->setColumnCount(4);
    ui.table_price->setRowCount(0);
    ui.table_price->horizontalHeader()->setVisible(false);
    ui.table_price->verticalHeader()->setVisible(false);
    ui.table_price->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, rows beyond the widget's height could not be reached, so
    // ResizePriceTable fixes the height to the number of rows.
    ui.table_price->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.table_price->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.verticalLayout_2->addWidget(ui.table_price);
}

void BuildLowerArea(Ui_ZrAuditOP& ui, QWidget* panel) {
    ui.verticalWidget = new QWidget(panel);
    ui.verticalWidget->setObjectName(QStringLiteral("verticalWidget"));
    // Equal minimum and maximum pin the height. The value holds only until ResizePriceTable
    // replaces both limits with one scaled by the screen factor.
    ui.verticalWidget->setMinimumHeight(200);
    ui.verticalWidget->setMaximumHeight(200);
    auto* lower = new QVBoxLayout(ui.verticalWidget);
    lower->setObjectName(QStringLiteral("verticalLayout"));
    lower->setContentsMargins(0, 6, 0, 0);
    lower->setSpacing(6);

    // Created without a parent; addLayout below hands it to the lower area's layout, which then
    // owns it.
    ui.gridLayout = new QGridLayout();
    ui.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    ui.label_area = NewLabel(ui.verticalWidget, "label_area");
    ui.label_weight = NewLabel(ui.verticalWidget, "label_weight");
    ui.label_cnt = NewLabel(ui.verticalWidget, "label_cnt");
    ui.pushButton_kw = new QPushButton(ui.verticalWidget);
    ui.pushButton_kw->setObjectName(QStringLiteral("pushButton_kw"));
    ui.pushButton_kw->setStyleSheet(QString::fromLatin1(kLinkStyle));
    ui.pushButton_kw->setCursor(Qt::PointingHandCursor);
    ui.pushButton_kw->setFlat(true);
    ui.gridLayout->addWidget(ui.label_area, 0, 0);
    ui.gridLayout->addWidget(ui.label_weight, 0, 1);
    ui.gridLayout->addWidget(ui.label_cnt, 1, 0);
    ui.gridLayout->addWidget(ui.pushButton_kw, 1, 1);
    lower->addLayout(ui.gridLayout);

    ui.label_delivery = NewLabel(ui.verticalWidget, "label_delivery");
    lower->addWidget(ui.label_delivery);

    auto* prices = new QHBoxLayout();
    prices->setObjectName(QStringLiteral("horizontalLayout"));
    prices->setSpacing(0);
    // NewRow writes the new labels through these addresses, so the order of the pointers must
    // match the order of the names after them. For example, the third pointer receives the label
    // named "original_price_label_5".
    ui.widget = NewRow(ui.verticalWidget, "widget", {&ui.label_13, &ui.label_14, &ui.original_price_label_5},
                       {"label_13", "label_14", "original_price_label_5"}, kPriceColour);
    ui.widget_discount =
        NewRow(ui.verticalWidget, "widget_discount", {&ui.label_3, &ui.label_2, &ui.discount_amount_label},
               {"label_3", "label_2", "discount_amount_label"}, kPriceColour);
    prices->addWidget(ui.widget);
    prices->addWidget(ui.widget_discount);
    // The expanding spacer takes up the spare width, which keeps both price rows at the left edge.
    prices->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    lower->addLayout(prices);

    ui.value_widget = NewRow(ui.verticalWidget, "value_widget", {&ui.label_value, &ui.label_4, &ui.label_price},
                             {"label_value", "label_4", "label_price"}, nullptr);
    ui.label_price->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // The cast holds because NewRow gives each row a QHBoxLayout; a different layout type there
    // would make it invalid.
    static_cast<QHBoxLayout*>(ui.value_widget->layout())->addStretch();
    lower->addWidget(ui.value_widget);

    ui.btn_craftParam = new QPushButton(ui.verticalWidget);
    ui.btn_craftParam->setObjectName(QStringLiteral("btn_craftParam"));
    lower->addWidget(ui.btn_craftParam);
    ui.btn_order = new QPushButton(ui.verticalWidget);
    ui.btn_order->setObjectName(QStringLiteral("btn_order"));
    ui.btn_order->setMinimumHeight(30);
    ui.btn_order->setMaximumHeight(30);
    ui.btn_order->setStyleSheet(QString::fromLatin1(kOrderStyle));
    lower->addWidget(ui.btn_order);
    // Takes up the height that remains, so that the buttons stay directly below the price instead
    // of spreading out.
    lower->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    ui.verticalLayout_2->addWidget(ui.verticalWidget);
}

}  // namespace

// Meant for one call on a panel that has no layout yet, because QWidget accepts a single top-level
// layout.
void Ui_ZrAuditOP::setupUi(QWidget* panel) {
    panel->setObjectName(QStringLiteral("ZrAuditOP"));
    panel->resize(292, 905);
    QFont font(QString::fromUtf8(kFontFamily));
    font.setPointSize(11);
    // Set on the panel so that its children inherit the font; the style sheets in this form change
    // colour and weight but not the family.
    panel->setFont(font);
    verticalLayout_2 = new QVBoxLayout(panel);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(9, 9, 9, 3);
    BuildResultTable(*this, panel);
    BuildLowerArea(*this, panel);
    retranslateUi(panel);
}

// Covers the fixed captions only. The area, quantity, weight, delivery and price labels get their
// text from the valuation code, caption included. The two "--" are placeholders until a valuation
// arrives, so calling this again puts them back over shown amounts.
void Ui_ZrAuditOP::retranslateUi(QWidget* panel) {
    panel->setWindowTitle(OPText("ZrAuditOP"));
    label_13->setText(OPText("Original Price:  "));
    label_14->setText(OPText("$"));
    original_price_label_5->setText(QStringLiteral("--"));
    label_3->setText(OPText(",Save"));
    label_2->setText(OPText("$"));
    discount_amount_label->setText(QStringLiteral("--"));
    label_value->setText(OPText("Value:"));
    label_4->setText(OPText("$"));
    btn_craftParam->setText(OPText("User Center"));
    btn_order->setText(OPText("Order"));
}
