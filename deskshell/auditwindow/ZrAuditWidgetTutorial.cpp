// The built-in tutorial of the audit window: the overlay walks through
// opening a design, the supported file types, a DFM run, its results, the
// tool menu and the help menu. The overlay counts the steps; the window
// answers each one by placing the frame and the tip panel.

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/auditwindow/ZrAuditSol.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrLoadFileProgress.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrTutorial.h"

namespace {

constexpr int kTutorialUsage = 39;
// The overlay reaches 28 pixels below the window.
constexpr int kOverlayExtra = 28;

// The demo design: the bundled sample board (a Gerber and Excellon folder)
// in the program folder.
const char* const kDemoFolder = "/demo";
const char* const kDemoDesign = "arduino-uno";

const char* const kFileTypesTip =
    "<html><head / ><body><p><span style = \" font-size:14pt; font-weight:600; \">Support file type</span><br/>"
    "PCB:Allegro<img src = \":/icon/img/icon_allegro.png\"/> /Protel99se <img src = \":/icon/img/Protel99SE.png\"/> "
    "/ Altium Designer <img src = \":/icon/img/ad.png\"/ > / Pads <img src = \":/icon/img/PADS.png\" / ></p>"
    "<p>Gerber : Gerber RS 274-X</p></body></html>";

// A frame given by two corners, in either order.
QRect Corners(int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized(); }


}  // namespace

QString ZrAuditWidget::DemoFolder() const {
    return (winMsg ? winMsg->appDir : QCoreApplication::applicationDirPath()) + QLatin1String(kDemoFolder);
}

QString ZrAuditWidget::DemoPath() const { return DemoFolder() + QLatin1Char('/') + QLatin1String(kDemoDesign); }

QString ZrAuditWidget::TutorialTip(const QString& words) {
    return QStringLiteral("<html><head/><body><p><span style=\" font-size:14pt; font-weight:600; \">") + words +
           QStringLiteral("</span></p></body></html>");
}

template <class Sender, class Signal>
bool ZrAuditWidget::WaitFor(Sender* sender, Signal signal) {
    QPointer<ZrAuditWidget> self(this);
    QEventLoop loop;
    connect(sender, signal, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    return !self.isNull();
}

void ZrAuditWidget::OnShowTutorialDlg() {
    ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(kTutorialUsage));
    Q_EMIT winMsg->CloseAllDlg();
    rightPanel->on_btn_actual_clicked();
    tutorial->setGeometry(TutorialRectangle());
    tutorial->show();
    tutorial->raise();
    tutorial->ResetSteps();
    // The first press of "Next" shows the second step.
    tutorial->on_btn_step_clicked();
}

void ZrAuditWidget::OnCurrentStep(int step) {
    tutorialStep = step;
    switch (step) {
        case 1: ShowTutorialOpenStep(); return;
        case 2: ShowTutorialFileTypesStep(); return;
        case 3: ShowTutorialLoadStep(); return;
        case 4: ShowTutorialRunStep(); return;
        case 5: {
            const QRect button = menuBar()->actionGeometry(menuTool->menuAction());
            menuTool->popup(menuBar()->mapToGlobal(button.bottomLeft()));
            tutorial->SetHighlight(Corners(180, 50, 249, 26), true);
            tutorial->MovePanel(QPoint(200, 200));
            tutorial->SetTipText(TutorialTip(QStringLiteral("Click the tool")));
            return;
        }
        case 6:
            tutorial->SetHighlight(Corners(300, 30, 340, 49), true);
            tutorial->MovePanel(QPoint(200, 200));
            tutorial->SetTipText(
                TutorialTip(QStringLiteral("Click help tool -- tutorial to view the software instructions")));
            return;
        case 7:
            tutorial->SetHighlight(QRect(), false);
            rightPanel->ClickRowCheckButton(2);
            CloseTutorial();
            navigator->hide();
            return;
        case -1:
            tutorial->SetHighlight(QRect(), false);
            CloseTutorial();
            navigator->close();
            return;
        default:
            navigator->close();
            CloseTutorial();
            return;
    }
}

void ZrAuditWidget::CloseTutorial() {
    // The open step pops its menu up beside the overlay: it goes with it.
    tutorialMenu->hide();
    tutorial->close();
}

QRect ZrAuditWidget::TutorialRectangle() const {
    return QRect(mapToGlobal(QPoint(0, 0)), size()).adjusted(0, 0, 0, kOverlayExtra);
}

void ZrAuditWidget::FollowWithTutorial() {
    if (!tutorial || !tutorial->isVisible()) return;
    tutorial->setGeometry(TutorialRectangle());
    // The steps that only place the frame, the tip and a menu show again;
    // the load and the run of steps 3 and 4 are not started a second time,
    // and their frames keep their place on the overlay.
    switch (tutorialStep) {
        case 1:
        case 5:
        case 6: OnCurrentStep(tutorialStep); return;
        case 2: PlaceFileTypesTip(); return;
        default: return;
    }
}

void ZrAuditWidget::ShowTutorialOpenStep() {
    tutorialMenu->popup(tutorial->pos() + QPoint(0, kOverlayExtra));
    tutorial->raise();
    tutorial->SetHighlight(Corners(0, 50, 69, 26), true);
    tutorial->MovePanel(QPoint(200, 200));
    tutorial->SetTipText(TutorialTip(QStringLiteral("Click:\"Open\" under \"File\" to import the file")));
}

void ZrAuditWidget::ShowTutorialFileTypesStep() {
    tutorial->SetHighlight(QRect(), false);
    tutorialMenu->hide();
    // The dialog shows where the demo design lies; the next step opens it.
    demoFileDialog->setFileMode(QFileDialog::Directory);
    demoFileDialog->setDirectory(DemoFolder());
    demoFileDialog->selectFile(QLatin1String(kDemoDesign));
    demoFileDialog->show();
    tutorial->raise();
    PlaceFileTypesTip();
}

void ZrAuditWidget::PlaceFileTypesTip() {
    int width = 0;
    int height = 0;
    tutorial->GetPanelSize(width, height);
    tutorial->MovePanel(QPoint((tutorial->width() - width) / 2, tutorial->height() - height - 60));
    tutorial->SetTipText(QLatin1String(kFileTypesTip));
}

void ZrAuditWidget::ShowTutorialLoadStep() {
    demoFileDialog->hide();
    loadProgress->move(mapToGlobal(rect().center()) - QPoint(loadProgress->width() / 2, loadProgress->height() / 2 + 10));
    ZrGLWidget* view = GetCurrentGLWidget();
    if (view && QFileInfo(DemoPath()).isDir()) {
        view->OpenFileUrl({QUrl::fromLocalFile(DemoPath())});
        // Only a load that started reports its end.
        if (view->IsLoading() && !WaitFor(loadProgress, &ZrLoadFileProgress::BeClosed)) return;
    }
    view = GetCurrentGLWidget();
    ZrJob* job = view ? view->winMsg->workspace->GetCurJob() : nullptr;
    if (!job || job->GetLayers().empty()) {
        CloseTutorial();
        return;
    }
    QRect button = leftPanel->GetDfmButtonRect();
    button.setTop(button.top() + kOverlayExtra);
    tutorial->SetHighlight(button, true);
    tutorial->MovePanel(button.bottomRight() + QPoint(21, 41));
    tutorial->SetTipText(TutorialTip(QStringLiteral("One-click for \"DFM\"")));
}

void ZrAuditWidget::ShowTutorialRunStep() {
    preview->move(mapToGlobal(rect().center()) - QPoint(preview->width() / 2, preview->height() / 2));
    tutorial->SetTipText(TutorialTip(QStringLiteral("One-click for \"DFM\"")));
    OnShowAuditPreDlg();
    // Only a shown progress dialog is closed by the user.
    if (preview->isVisible() && !WaitFor(preview, &ZrAuditPreview::CloseAuditPreDlg)) return;
    QRect button = rightPanel->GetCheckButtonRect(2);
    if (QWidget* holder = rightPanel->parentWidget()) button.translate(holder->mapTo(this, QPoint(0, 0)));
    tutorial->SetHighlight(button, true);
    int width = 0;
    int height = 0;
    tutorial->GetPanelSize(width, height);
    tutorial->MovePanel(QPoint(button.left() - width - 10, button.top() + 30));
    tutorial->SetTipText(TutorialTip(QStringLiteral("Click \"Check\" for detailed analysis results")));
}
