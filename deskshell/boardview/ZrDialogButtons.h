#pragma once

#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

// One push button of a dialog's button row: where the dialog keeps it, its
// object name (for the name-based slot connection) and its caption.
struct ZrRowButton {
    QPushButton** button;
    const char* name;
    QString text;
};

// A row of the buttons after a stretch, in the order given; none of them is
// a default button, so Return in a text field presses nothing.
QHBoxLayout* NewButtonRow(QWidget* parent, std::initializer_list<ZrRowButton> buttons);
