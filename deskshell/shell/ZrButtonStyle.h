#pragma once

#include <QString>

// The grey push button of the small dialogs and the tutorial panel: grey
// with a thin border and round corners, white under the mouse, darker
// while pressed.
inline QString ZrGreyButtonStyle()
{
    return QStringLiteral(
        "QPushButton{background-color:#E4E4E4;border:1px solid #A9A9A9;color:black;padding:5px;min-height:15px;"
        "border-radius:5px;}\n"
        "QPushButton:hover{background-color:white;}\n"
        "QPushButton:pressed{background-color:#BDBDBD;}");
}
