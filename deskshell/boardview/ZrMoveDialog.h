#pragma once

#include "deskshell/boardview/ZrSelTransformFrame.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Moves the selection of the work and affect layers (or those layers whole
// where nothing on them is selected) by a typed pair (relative
// coordinates) or so that the selection box's left-bottom corner lands on it
// (absolute coordinates), as one undoable edit. With the field left empty
// OK hands the selection to the workspace's interactive move instead.
class ZrMoveDialog : public ZrSelTransformFrame {
    Q_OBJECT
public:
    explicit ZrMoveDialog(QWidget* parent = nullptr);

    // Reads the pair: "x,y" with at least one part written.
    static bool ReadPair(const QString& text, ZRUnitType unit, AcGePoint2d& out);

    QToolButton* switch_btn = nullptr;
    QLabel* label = nullptr;
    QLineEdit* pos_lineedit = nullptr;
    QPushButton* ok_btn = nullptr;

public Q_SLOTS:
    void on_switch_btn_clicked();
    void on_ok_btn_clicked();

private:
    void MoveBy(const AcGePoint2d& pair);
};
