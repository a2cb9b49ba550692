#pragma once

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The widgets of the audit layer panel, built in code with the object
// names, texts and style sheets of the designed form (276 x 802): the
// three buttons on top, the job and step, and a stacked widget whose first
// page holds the layer rows and whose second the board picture settings.
struct Ui_ZrAuditLP {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* topwidget = nullptr;
    QPushButton* btn_dfm = nullptr;
    QPushButton* btn_sim = nullptr;
    QPushButton* btn_sizeCal = nullptr;
    QWidget* widget_LPframe = nullptr;
    QLabel* label_job = nullptr;
    QLabel* label_step = nullptr;
    QComboBox* comboBox_step = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* page = nullptr;
    QPushButton* btn_append = nullptr;
    QPushButton* btn_sort = nullptr;
    QListWidget* listWidget = nullptr;
    QWidget* page_2 = nullptr;
    QRadioButton* btn_top = nullptr;
    QRadioButton* btn_bottom = nullptr;
    QLabel* label = nullptr;
    QComboBox* comboBox_color = nullptr;
    QLabel* label_2 = nullptr;
    QComboBox* comboBox_sur = nullptr;
    QLabel* label_3 = nullptr;
    QCheckBox* checkBox = nullptr;
    QPushButton* output_sum_dia_btn = nullptr;

    // Builds the widgets into the panel and gives them their texts; the form
    // ends on the picture page, as designed.
    void setupUi(QWidget* panel);
    void retranslateUi(QWidget* panel);
};
