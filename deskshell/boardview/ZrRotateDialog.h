#pragma once

#include "deskshell/boardview/ZrSelTransformFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Turns the selection of the work and affect layers (or those layers whole
// where nothing on them is selected) by whole degrees, clockwise unless
// "Anti Clockwise" is ticked, about the centre or a corner of the work
// layer's selection box or about a typed point, as one undoable edit.
class ZrRotateDialog : public ZrSelTransformFrame {
    Q_OBJECT
public:
    explicit ZrRotateDialog(QWidget* parent = nullptr);

    // The box of the work layer's selection (or of the whole layer, which
    // is then selected), lines and arcs without their stroke width.
    static BoundBox SelectionBox(ZrLayerref* work);

    QComboBox* center_combox = nullptr;
    QLabel* pos_title_label = nullptr;
    QLineEdit* lineEdit_rotate_pos = nullptr;
    QCheckBox* anti_clockwise_combox = nullptr;
    QComboBox* rotate_combox = nullptr;
    QPushButton* ok_btn_2 = nullptr;
    QPushButton* ok_btn = nullptr;
    QPushButton* cancel_btn = nullptr;

public Q_SLOTS:
    // One rotation of the selection.
    void onOkBtnClicked();
    void on_center_combox_currentIndexChanged(int index);
};
