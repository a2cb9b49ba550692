#pragma once

#include "deskshell/shell/ZrDialog.h"

class QLabel;
class QPushButton;

// The About dialog in use: product name, version line, the maker's names
// and contact lines on a dark panel. OK hides it; it can be shown again.
class AboutCorvaneDlg : public ZrDialog {
    Q_OBJECT
public:
    explicit AboutCorvaneDlg(QWidget* parent = nullptr);

    QLabel* label_icon = nullptr;
    QLabel* label_name = nullptr;
    QLabel* label_version = nullptr;
    QPushButton* btn_ok = nullptr;

private:
    void BuildForm();
};
