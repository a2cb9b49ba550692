#pragma once

#include <QString>

// The audit window's run record of one board view. The board view makes and
// deletes it; the three fields below survive the replacement done by each
// open. Later audit contents join it as the audit window needs them.
struct ZrViewAuditState {
    // Board thickness in millimetres.
    double boardThickness = 0.0;
    QString boardThicknessText;
    // Such as "1oz".
    QString copperWeightText;
};
