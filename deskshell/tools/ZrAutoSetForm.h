#pragma once

class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The panel builder's form, top to bottom: source and set layer, mode with
// its direction boxes, the craft sides (rails) with the mark-point
// controls, the array (rail gaps, board gaps, counts, size) and the three
// buttons. The widgets belong to the dialog the form is set up on.
struct Ui_ZrAutoSet {
    QComboBox* comboBox = nullptr;
    QLineEdit* lineEdit_set = nullptr;
    QComboBox* combobox_setmode = nullptr;
    QFrame* frame_rot_mir = nullptr;
    QCheckBox* checkBox_xDir = nullptr;
    QCheckBox* checkBox_yDir = nullptr;
    QCheckBox* checkBox_fst = nullptr;
    QGroupBox* groupBox = nullptr;
    QLineEdit* lineEdit_L = nullptr;
    QLineEdit* lineEdit_R = nullptr;
    QLineEdit* lineEdit_T = nullptr;
    QLineEdit* lineEdit_B = nullptr;
    QWidget* widget_markpoint = nullptr;
    QCheckBox* checkBox_markPoint = nullptr;
    QWidget* widget_mark_point_param = nullptr;
    QLineEdit* lineEdit_markpoint_size = nullptr;
    QLineEdit* lineEdit_loc_point_size = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QLabel* label_6_x_gyb_gap = nullptr;
    QLineEdit* lineEdit_gyb_gap_x = nullptr;
    QLabel* label_15_y_gyb_gap = nullptr;
    QLineEdit* lineEdit_gyb_gap_y = nullptr;
    QLineEdit* lineEdit_xgap = nullptr;
    QLineEdit* lineEdit_ygap = nullptr;
    QLineEdit* lineEdit_xcnt = nullptr;
    QLineEdit* lineEdit_ycnt = nullptr;
    QLineEdit* lineEdit_size = nullptr;
    QPushButton* btn_apply = nullptr;
    QPushButton* pushButton_stampHole = nullptr;
    QPushButton* btn_utilization = nullptr;

    // Builds the widgets and layouts on `dialog` (374 x 405 before the DPI
    // scaling) and sets the texts.
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

private:
    QLabel* labelFrom = nullptr;
    QLabel* labelOrig = nullptr;
    QLabel* labelTo = nullptr;
    QLabel* labelSetName = nullptr;
    QLabel* labelMode = nullptr;
    QLabel* labelL = nullptr;
    QLabel* labelR = nullptr;
    QLabel* labelT = nullptr;
    QLabel* labelB = nullptr;
    QLabel* labelLocSize = nullptr;
    QLabel* labelXGap = nullptr;
    QLabel* labelYGap = nullptr;
    QLabel* labelXCount = nullptr;
    QLabel* labelYCount = nullptr;
    QLabel* labelSize = nullptr;
};
