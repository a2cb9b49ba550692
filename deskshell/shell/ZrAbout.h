#pragma once

#include "deskshell/shell/ZrDialog.h"

class QLabel;
class QPushButton;

// The second About dialog, with its own product name and version line;
// OK closes it.
class ZrAbout : public ZrDialog {
    Q_OBJECT
public:
    explicit ZrAbout(QWidget* parent = nullptr);

    QLabel* label_icon = nullptr;
    QLabel* label_name = nullptr;
    QLabel* label_version = nullptr;
    QPushButton* btn_ok = nullptr;

public Q_SLOTS:
    void on_btn_ok_clicked();

private:
    void BuildForm();
};
