#pragma once

#include "deskshell/boardview/ZrSelTransformFrame.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Grows or shrinks the selected features of the work layer (or every
// feature of it, left selected, when none is) by an amount typed in mil, as
// one undoable resize that gives back the exact geometry.
class ZrZoomDialog : public ZrSelTransformFrame {
    Q_OBJECT
public:
    explicit ZrZoomDialog(QWidget* parent = nullptr);

    QWidget* widget = nullptr;
    QLabel* label = nullptr;
    QLineEdit* size_lineedit = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* ok_btn = nullptr;

public Q_SLOTS:
    void on_cancel_btn_clicked();
    // Applies the amount; the dialog stays open.
    void on_ok_btn_clicked();
};
