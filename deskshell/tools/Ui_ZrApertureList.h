#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

// The widgets of the aperture list, laid out by hand as a Designer form
// would be: the table over a row with the highlight and turn-off buttons and
// a row with the close button on the right. The form holds no behaviour;
// every widget belongs to its Qt parent.
class Ui_ZrApertureList {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QTableWidget* tableWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* btn_highlight = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QPushButton* btn_turnoff = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QSpacerItem* horizontalSpacer_2 = nullptr;
    QPushButton* btn_close = nullptr;

    // Builds the widgets into the dialog, sets their texts and connects the
    // dialog's on_<object>_<signal> slots by name.
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
