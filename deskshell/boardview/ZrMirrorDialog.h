#pragma once

#include "deskshell/boardview/ZrSelTransformFrame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Mirrors the selection of the work and affect layers (or those layers
// whole where nothing on them is selected) left-right, top-bottom or both,
// about a line through the centre or a corner of the selection's box or
// through a typed point, as one undoable edit.
class ZrMirrorDialog : public ZrSelTransformFrame {
    Q_OBJECT
public:
    explicit ZrMirrorDialog(QWidget* parent = nullptr);

    // The axis code of the check boxes: 0 x only, 1 y only, 2 both; -1 when
    // neither is checked.
    int AxisCode() const;

    QComboBox* base_combox = nullptr;
    QWidget* custom_widget = nullptr;
    QLineEdit* lineEdit_custom_pos = nullptr;
    QCheckBox* mirror_x = nullptr;
    QCheckBox* mirror_y = nullptr;
    QPushButton* confirm_btn = nullptr;
    QPushButton* ok_btn = nullptr;
    QPushButton* cancel_btn = nullptr;

public Q_SLOTS:
    // One mirror of the selection.
    void on_ok_btn_clicked();
    // Hides the dialog and clears the selection overlay.
    void on_cancel_btn_clicked();
    void onCurrentIndexChanged(int index);

private:
    void ClearOverlay() const;
};
