#pragma once

#include <QObject>

#include "deskshell/boardview/ZrWinMsg.h"

// The view commands behind the navigation buttons of the audit window's
// panels and the fourth toolbar: fit the board, pan by a tenth of the
// drawing window less 10 pixels, zoom about the window's centre, and show
// the top or bottom board picture. Each acts on the workspace of the bridge
// held at the moment of the click and does nothing while that bridge is not
// ready or its workspace has no drawing context.
class ZrViewCommands : public QObject, public ZrAttachMsg {
    Q_OBJECT
public:
    explicit ZrViewCommands(QObject* parent = nullptr);

    // Pixels a pan moves for a window extent: extent / 10 - 10 (integer
    // division), so a small window pans backwards.
    static int PanStep(int extent) { return extent / 10 - 10; }

public Q_SLOTS:
    void on_btn_home_clicked();
    void on_btn_up_clicked();
    void on_btn_down_clicked();
    void on_btn_left_clicked();
    void on_btn_right_clicked();
    void on_btn_zoomIn_clicked();
    void on_btn_zoomOut_clicked();
    void on_btn_top_clicked();
    void on_btn_bottom_clicked();

private:
    void Pan(int stepsX, int stepsY);
    void ZoomAboutCentre(double factor);
    void ShowPicture(bool topSide);
};
