#pragma once

// Boards for the analysis dialogs: hand-written layers loaded through the
// board view of a document window, and the look of a shown dialog.
#include <QLineEdit>
#include <cmath>
#include <string>

#include "deskshell/boardview/tests/dialog_look.h"
#include "deskshell/boardview/tests/layer_fixture.h"

namespace analysisfix {

inline std::string C(double v) {
    return std::to_string(static_cast<long long>(std::llround(v * 10000)));
}

// Millimetre Gerber text: D10 a 0.2 mm round aperture, D11 a zero-size one,
// D12 a 1.0 x 0.6 mm rectangle and D13 a 2 x 2 mm square.
inline std::string Gerber(const std::string& body) {
    return "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,0.2000*%\n%ADD11C,0.0000*%\n%ADD12R,1.0000X0.6000*%\n"
           "%ADD13R,2.0000X2.0000*%\n" +
           body + "M02*\n";
}
inline std::string Flash(double x, double y, int dcode) {
    return "D" + std::to_string(dcode) + "*\nX" + C(x) + "Y" + C(y) + "D03*\n";
}
// Strokes of the aperture (zero-width D11 by default) along a closed rectangle.
inline std::string Rectangle(double x0, double y0, double x1, double y1, int dcode = 11) {
    return "D" + std::to_string(dcode) + "*\nX" + C(x0) + "Y" + C(y0) + "D02*\nX" + C(x1) + "Y" + C(y0) + "D01*\nX" +
           C(x1) + "Y" + C(y1) + "D01*\nX" + C(x0) + "Y" + C(y1) + "D01*\nX" + C(x0) + "Y" + C(y0) + "D01*\n";
}
// Millimetre Excellon text with `holes` holes of 0.8 mm in rows from (x, y).
inline std::string Drill(int holes, double x, double y) {
    std::string text = "M48\nMETRIC\nT1C0.800\n%\nT1\n";
    for (int i = 0; i < holes; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "X%.3fY%.3f\n", x + (i % 20) * 1.5, y + (i / 20) * 1.5);
        text += line;
    }
    return text + "M30\n";
}

// The dialog as the user sees it (see dialoglook::Look); no field cuts its
// text either. The picture goes to the picture folder `folder`.
inline void Look(QWidget* dialog, const char* folder, const QString& name) {
    dialoglook::Look(dialog, layerfix::PictureDir(folder), name);
    for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
        if (e->isVisibleTo(dialog))
            EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(e->text()))
                << name.toStdString() << ": " << e->text().toStdString();
}

}  // namespace analysisfix
