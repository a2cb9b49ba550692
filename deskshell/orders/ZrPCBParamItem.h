#pragma once

#include <QMetaType>
#include <QString>

// What the audit window learns from the order options after each save or
// usable load: the board thickness and the outer copper weight.
struct ZrPCBParamItem {
    double thickness = 0.0;                        // millimetres
    QString outerCopper = QStringLiteral("1oz");   // as shown, such as "1oz"
    QString thicknessText;                         // as shown, such as "1.6"
};

Q_DECLARE_METATYPE(ZrPCBParamItem)
