/*
 * Builds a document window, carries requests to the active design and takes everything down again.
 * No member names the current view: GetCurrentGLWidget finds it on each call by the active flag of
 * its workspace, and the handlers that use it return when there is none. Job loading runs through
 * two flags: OnDelJob clears ready and stepUpdated, OnJobReady sets ready, and UpdateJobStep sets
 * stepUpdated once the job is drawn. The destructor depends on its order, because dialogs, workers
 * and loading threads must let go of a workspace before it is released.
 */
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/ZrBasicSettings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrMeasure.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrMessageWindow.h"
#include "deskshell/tools/ZrToolWorker.h"
#include "ui_DeskShell.h"

namespace {

// The document windows ever constructed; the live ones are
// g_documentWindows (ZrApp.h).
int g_documentCount = 0;

}  // namespace

bool DeskShell::lastUnitIsMM = false;

const QList<DeskShell*>& DeskShell::DocumentWindows() { return g_documentWindows; }

int DeskShell::DocumentCount() { return g_documentCount; }

DeskShell::DeskShell(QWidget* parent, bool closeAllowed) : QMainWindow(parent), closeAllowed(closeAllowed) {
    // The form comes first because the bridge below stores label_info, which is null until
    // BuildForm has set it.
    BuildForm();
    setAcceptDrops(true);
    setMouseTracking(true);
    g_documentWindows.append(this);
    // The first window gets number 1. The destructor does not lower the counter, so a number is
    // not given out twice in one process.
    docNumber = ++g_documentCount;

    // The bridge is a direct child of the window, and the destructor finds it again that way. It
    // is filled and stored in winMsg before the tool dialogs are made.
    auto* bridge = new ZrWinMsg(this);
    bridge->mainWidget = this;
    bridge->parentWidget = parent;
    bridge->statusLabel = label_info;
    bridge->dpiFactor = ZrApp::GetInstance()->GetDpiScale();
    bridge->workspace = ZrWorkspace::Create();
    bridge->appDir = QCoreApplication::applicationDirPath();
    bridge->dataDir = ZrApp::GetInstance()->GetDataPath();
    winMsg = bridge;
    connect(bridge, &ZrWinMsg::UpdateSelCnt, this, &DeskShell::OnShowSelCnt);
    connect(bridge, &ZrWinMsg::SetLabel, this, &DeskShell::OnShowInfo);

    CreateToolDialogs();

    connect(ui->lineEdit_command, &QLineEdit::editingFinished, this, &DeskShell::onEditingFinished);
    // The shortcut only writes its key sequence to the debug output.
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("pqvwp")), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &DeskShell::onTest);
    connect(shortcut, &QShortcut::activatedAmbiguously, this, &DeskShell::ontest2);
    connect(ui->pushButton_command_ok, &QPushButton::clicked, this, &DeskShell::onCommandOkBtnClicked);
    // Connected before the saved index is set below, so restoring a value that differs from the
    // current one also runs the slot.
    connect(ui->comboBox_snap, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DeskShell::onSnapCurrentIndexChanged);
    // The snap type chosen before the last exit.
    ui->comboBox_snap->setCurrentIndex(ZrBasicSettings(bridge->dataDir).GetSnapType());
    connect(ZrNetConnect::GetInstance(), &ZrNetConnect::FileDownFinish, this, &DeskShell::OnFileDownFinish);

    msgWindow = std::make_unique<ZrMessageWindow>(this);
    bridge->workspace->SetMsgWindow(msgWindow.get());

    // No view exists yet: this hands nothing over.
    LoadStrokeFont();
    // Actions go first: the menus, the toolbars and the view connections all use the pointers that
    // CreateActions fills.
    CreateActions();
    CreateMenus();
    CreateToolBars();
    ConnectViewActions();
    tabWidget = new CTabWidget(this);
    tabWidget->setMovable(true);
    tabWidget->setTabPosition(QTabWidget::North);
    tabWidget->setDocumentMode(false);
    tabWidget->setElideMode(Qt::ElideRight);
    tabWidget->setUsesScrollButtons(true);
    // The tool dialogs act on the design in front.
    connect(tabWidget, &QTabWidget::currentChanged, this, [this](int index) {
        // Removing the last tab reports index -1, for which widget() gives null. The cast passes
        // the null on, and the dialogs then keep the bridge they had.
        auto* view = qobject_cast<ZrGLWidget*>(tabWidget->widget(index));
        if (view && view->winMsg) PointToolDialogs(view->winMsg);
    });
}

DeskShell::~DeskShell() {
    g_documentWindows.removeAll(this);
    // The tool dialogs that the window's parent holds point at this window's
    // bridges and workspaces: they go first (the comparison dialog waits for
    // its worker while the workspace is still there).
    ReleaseForeignToolDialogs();
    // The tool dialogs' workers that read a job of this window end first.
    for (ZrGLWidget* view : views)
        if (view->winMsg) ZrToolWorker::WaitForWorkspace(view->winMsg->workspace);
    // The views' loading threads end (their views interrupt and join them)
    // and no workspace reports to the message target once it is gone.
    for (ZrGLWidget* view : views)
        if (view->winMsg && view->winMsg->workspace) view->winMsg->workspace->SetMsgWindow(nullptr);
    // The views are pages of the tab widget and are deleted with it, so the raw pointers left in
    // the list are dropped at once.
    delete tabWidget;
    views.clear();
    // Searched among the direct children instead of taken from winMsg, so the result does not
    // depend on where winMsg points by now.
    ZrWinMsg* first = findChild<ZrWinMsg*>(QString(), Qt::FindDirectChildrenOnly);
    if (first && first->workspace) {
        ZrToolWorker::WaitForWorkspace(first->workspace);
        first->workspace->SetMsgWindow(nullptr);
        first->workspace->Release();
        // The bridge itself lives until Qt deletes the window's children, so it must not keep a
        // pointer to the released workspace.
        first->workspace = nullptr;
    }
}

// The Ui object only holds pointers. The widgets are Qt children of the window, and the three
// labels are aliases into them.
void DeskShell::BuildForm() {
    ui = std::make_unique<Ui_DeskShellClass>();
    ui->setupUi(this);
    label_info = ui->label_info;
    label_sel = ui->label_sel;
    label_cood = ui->label_cood;
}

// A returned view has a non-null bridge and workspace, which lets callers such as OnDelJob and
// CurrentWorkspace dereference both without testing.
ZrGLWidget* DeskShell::GetCurrentGLWidget() const {
    for (ZrGLWidget* view : views)
        if (view->winMsg && view->winMsg->workspace && view->winMsg->workspace->isActive()) return view;
    return nullptr;
}

ZrGLWidget* DeskShell::ViewOf(const ZrWinMsg* bridge) const {
    for (ZrGLWidget* view : views)
        if (view->winMsg == bridge) return view;
    return nullptr;
}

ZrWorkspace* DeskShell::CurrentWorkspace() const {
    ZrGLWidget* view = GetCurrentGLWidget();
    return view ? view->winMsg->workspace : nullptr;
}

QString DeskShell::StatusText() const { return label_info->text(); }

// OnInch and OnMM are virtual, so a derived window's versions run here as well.
void DeskShell::ReapplyUnit() {
    if (lastUnitIsMM)
        OnMM();
    else
        OnInch();
}

// The box index doubles as the enum value, so the entries must stay in the order of SnapType. An
// index outside the range, such as the -1 of an empty box, is not meant to reach the cast.
void DeskShell::ReapplySnapType() {
    const int type = ui->comboBox_snap->currentIndex();
    if (winMsg && winMsg->workspace && type >= SNAP_OFF && type <= SNAP_ARC_CENTER)
        winMsg->workspace->SetSnapType(static_cast<SnapType>(type));
}

// Opens the loading phase that OnJobReady closes: messages stay banned in between, and the cleared
// stepUpdated makes the new job be drawn again.
void DeskShell::OnDelJob() {
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    view->winMsg->workspace->SetBanMsg(true);
    stepUpdated = false;
    view->winMsg->ready = false;
    label_info->setText(tr("OnLoad Job, Please Wait"));
}

void DeskShell::OnJobReady() {
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    ZrWorkspace* ws = view->winMsg->workspace;
    ws->SetBanMsg(false);
    view->winMsg->ready = true;
    ReapplyUnit();
    UpdateJobStep();
    // A job without layers counts as failed. With no job at all the waiting text stays.
    if (ZrJob* job = ws->GetCurJob()) label_info->setText(job->GetLayers().empty() ? tr("OnLoad Failed") : tr("OnLoad Ok"));
}

// Each early return leaves stepUpdated as it was, so after a load that could not be drawn yet
// ActivateCurrentDesign tries again.
void DeskShell::UpdateJobStep() {
    qDebug() << "UpdateJobStep";
    if (!jobStepEnabled) return;
    ZrWorkspace* ws = CurrentWorkspace();
    if (!ws || !ws->GetCurJob() || !ws->GetCurJob()->GetWorkStep()) return;
    ws->WorldRedraw();
    stepUpdated = true;
    qDebug() << "UpdateJobStep: the job is drawn";
}

void DeskShell::ActivateCurrentDesign() {
    // Starts from winMsg and not from the active view, since this method is what sets the active
    // flag.
    if (!winMsg || !winMsg->workspace) return;
    ZrWorkspace* ws = winMsg->workspace;
    if (!stepUpdated && winMsg->ready) {
        ws->SetCurrentDC();
        UpdateJobStep();
    }
    ws->setWorkSpaceIsActive(true);
    // Tested afresh because UpdateJobStep may have set the flag a few lines above.
    if (stepUpdated) ws->SetCurrentDC();
    ReapplyUnit();
}

void DeskShell::OnShowMeasure() {
    measureDlg->ShowMeasure();
    ActivateCurrentDesign();
}

void DeskShell::OnMeasureStateChanged() { measureDlg->UpdateState(); }

void DeskShell::OnSetIsShowImg(const bool& isshow) {
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    // Set before the view switches, so OnShowInfo already drops status texts that arrive during
    // the switch.
    if (winMsg) winMsg->showImage = isshow;
    label_info->clear();
    label_sel->clear();
    label_cood->clear();
    view->SetIsShowImg(isshow);
}

// readLine keeps the line end, so each entry but possibly the last ends in a newline. If the
// resource cannot be opened the list is empty.
std::vector<std::string> DeskShell::StrokeFontLines() {
    std::vector<std::string> lines;
    QFile font(QStringLiteral(":/geofont/standard"));
    if (font.open(QIODevice::ReadOnly)) {
        while (!font.atEnd()) lines.push_back(font.readLine().toStdString());
    }
    return lines;
}

void DeskShell::LoadStrokeFont() {
    ZrWorkspace* ws = CurrentWorkspace();
    if (!ws) return;
    ws->SetDirFont(StrokeFontLines(), "standard");
}

void DeskShell::ShowMeasureText(bool measureRequested) {
    ZrWorkspace* ws = CurrentWorkspace();
    if (!ws || !ws->GetCurJob() || !ws->GetCurJob()->GetWorkStep()) return;
    double dx = std::fabs(measureFrom.x - measureTo.x);
    double dy = std::fabs(measureFrom.y - measureTo.y);
    QString unit = QStringLiteral("mm");
    if (ws->GetCurUnitMode() == ZR_UNIT_INCH) {
        unit = QStringLiteral("mil");
        // The points are in millimetres and 25.4 mm make 1000 mil. Distances of 0.762 and 1.016 mm
        // become 30 and 40 mil, and D, computed after the conversion, is 50 mil.
        dx = dx / 25.4 * 1000;
        dy = dy / 25.4 * 1000;
    }
    const double d = std::sqrt(dx * dx + dy * dy);
    QString text = QStringLiteral("DX = %1%2, DY = %3%4, D = %5%6")
                       .arg(dx, 0, 'f', 3)
                       .arg(unit)
                       .arg(dy, 0, 'f', 3)
                       .arg(unit)
                       .arg(d, 0, 'f', 3)
                       .arg(unit);
    if (measureRequested) text += tr(", Click the second point or press Esc to exit");
    // Sent through the bridge's signal so that it passes OnShowInfo, which holds it back while a
    // picture is shown.
    if (winMsg) Q_EMIT winMsg->SetLabel(text);
}

bool DeskShell::OnWorkspaceMessage(const platform::Message&) { return false; }

void DeskShell::OnShowInfo(const QString& text) {
    // While a picture replaces the board the status text is not shown.
    if (winMsg && winMsg->showImage) return;
    label_info->setText(text);
}

void DeskShell::OnFileDownFinish(QString) {}

void DeskShell::onTest() { qDebug() << QKeySequence(QStringLiteral("pqvwp")).toString(); }

void DeskShell::ontest2() { qDebug() << QKeySequence(QStringLiteral("pqvwp")).toString(); }

void DeskShell::closeEvent(QCloseEvent* event) {
    // A close request is ignored here (the derived window may accept it);
    // the tool dialogs are put away.
    event->ignore();
    for (QWidget* dialog : ToolDialogs()) dialog->hide();
}
