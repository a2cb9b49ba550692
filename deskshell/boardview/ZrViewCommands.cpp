#include "deskshell/boardview/ZrViewCommands.h"

#include <cmath>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"

namespace {

// The workspace of a ready bridge that has a drawing context, else null.
ZrWorkspace* ReadyWorkspace(const ZrWinMsg* bridge) {
    if (!bridge || !bridge->ready || !bridge->workspace) return nullptr;
    return bridge->workspace->GetActiveContext() ? bridge->workspace : nullptr;
}

// The board pictures are drawn at 20 pixels per millimetre.
constexpr double kPictureScale = 20.0;

}  // namespace

ZrViewCommands::ZrViewCommands(QObject* parent) : QObject(parent) {}

void ZrViewCommands::on_btn_home_clicked() {
    // ZoomHome redraws by itself.
    if (ZrWorkspace* ws = ReadyWorkspace(winMsg)) ws->ZoomHome();
}

void ZrViewCommands::on_btn_up_clicked() { Pan(0, 1); }
void ZrViewCommands::on_btn_down_clicked() { Pan(0, -1); }
void ZrViewCommands::on_btn_left_clicked() { Pan(-1, 0); }
void ZrViewCommands::on_btn_right_clicked() { Pan(1, 0); }
void ZrViewCommands::on_btn_zoomIn_clicked() { ZoomAboutCentre(0.9); }
void ZrViewCommands::on_btn_zoomOut_clicked() { ZoomAboutCentre(1.1); }
void ZrViewCommands::on_btn_top_clicked() { ShowPicture(true); }
void ZrViewCommands::on_btn_bottom_clicked() { ShowPicture(false); }

void ZrViewCommands::Pan(int stepsX, int stepsY) {
    ZrWorkspace* ws = ReadyWorkspace(winMsg);
    if (!ws) return;
    ZrContext* context = ws->GetActiveContext();
    const int dx = stepsX * PanStep(context->GetWindowWidth());
    const int dy = stepsY * PanStep(context->GetWindowHeight());
    context->Panning(dx, dy);
    ws->ViewRedraw();
}

void ZrViewCommands::ZoomAboutCentre(double factor) {
    ZrWorkspace* ws = ReadyWorkspace(winMsg);
    if (!ws) return;
    const ZrContext* context = ws->GetActiveContext();
    const platform::Point centre{static_cast<int>(std::trunc(context->GetWindowWidth() * 0.5)),
                                 static_cast<int>(std::trunc(context->GetWindowHeight() * 0.5))};
    ws->Zoom(centre, factor);
    ws->ViewRedraw();
}

void ZrViewCommands::ShowPicture(bool topSide) {
    ZrWorkspace* ws = ReadyWorkspace(winMsg);
    if (!ws) return;
    // The workspace's side flag is true for the top side. Zooming stays
    // allowed in the picture view.
    ws->SetShowImage(true, topSide, true, kPictureScale);
    ws->WorldRedraw();
}
