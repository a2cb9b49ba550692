#pragma once

class QGridLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;
class ZrTableWidget;

// The widgets of the result and order panel, built in code with the object
// names, texts and style sheets of the designed form (292 x 905).
struct Ui_ZrAuditOP {
    QVBoxLayout* verticalLayout_2 = nullptr;
    ZrTableWidget* tableWidget = nullptr;  // the result table
    QTableWidget* table_price = nullptr;   // the price breakdown
    QWidget* verticalWidget = nullptr;     // the lower area
    QGridLayout* gridLayout = nullptr;
    QLabel* label_area = nullptr;
    QLabel* label_weight = nullptr;
    QLabel* label_cnt = nullptr;
    QPushButton* pushButton_kw = nullptr;
    QLabel* label_delivery = nullptr;
    QWidget* widget = nullptr;  // the price before the discount
    QLabel* label_13 = nullptr;
    QLabel* label_14 = nullptr;
    QLabel* original_price_label_5 = nullptr;
    QWidget* widget_discount = nullptr;  // the saving
    QLabel* label_3 = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* discount_amount_label = nullptr;
    QWidget* value_widget = nullptr;  // the price
    QLabel* label_value = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_price = nullptr;
    QPushButton* btn_craftParam = nullptr;
    QPushButton* btn_order = nullptr;

    void setupUi(QWidget* panel);
    // The translatable texts, again after a language change.
    void retranslateUi(QWidget* panel);
};
