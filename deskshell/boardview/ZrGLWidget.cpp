/*
 * Hosts the native board window, turns mouse events into workspace calls and runs the loading of
 * designs. Mouse input passes through two delay timers that tell a single click from a double
 * click and a held right button from a menu click, and positions are scaled to device pixels
 * before the workspace gets them. Opening goes through StartLoad, which wires a thread's signals
 * to this view and leaves starting it to the caller; m_loadThread stays set until the thread has
 * finished and blocks a second load meanwhile. The workspace is reached through winMsg, and the
 * board window is attached to it on the first show or resize that finds one.
 */
#include "deskshell/boardview/ZrGLWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <ctime>

#include "auditcore/intake/OpenInputCheck.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "deskshell/boardview/ZrBoardWindow.h"
#include "deskshell/boardview/ZrLoadJobThread.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrIconHelper.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/ZrRecentlyFile.h"

namespace {

// Shared by the left and right click timers. Raising it makes single clicks feel slower; lowering
// it leaves less time for a double click to cancel the first click.
constexpr int kClickDelayMs = 200;

}  // namespace

ZrGLWidget::ZrGLWidget(QWidget* parent) : QWidget(parent), m_auditState(std::make_unique<ZrViewAuditState>()) {
    setFocusPolicy(Qt::StrongFocus);
    // The menu is opened by mouseReleaseEvent, which can tell a click from the end of a pan; Qt's
    // own context menu event could not.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    // Without tracking, Qt sends move events only while a button is down, and the position readout
    // would stand still in between.
    setMouseTracking(true);
    // Needed for URL lists to travel as arguments of queued signals.
    qRegisterMetaType<QList<QUrl>>("QList<QUrl>");
    m_appDir = QCoreApplication::applicationDirPath();

    m_menu = new QMenu(this);
    m_zoomArea = AddAction("Zoomarea", 0xE862, &ZrGLWidget::OnZoomarea);
    m_singleSelect = AddAction("Singleselect", 0xE861, &ZrGLWidget::OnSingleselect);
    m_rectSelect = AddAction("Rectselect", 0xE864, &ZrGLWidget::OnRectselect);
    m_netSelect = AddAction("Netselect", 0xE86A, &ZrGLWidget::OnNetselect);
    m_boardNetSelect = AddAction("Boardnetselect", 0xE866, &ZrGLWidget::OnBoardnetselect);
    m_polylineSelect = AddAction("Polylineselect", 0xE865, &ZrGLWidget::OnPolylineSelect);
    m_measure = AddAction("Measure", 0xE858, &ZrGLWidget::OnMeasure);

    m_singleClickTimer = new QTimer(this);
    // Single shot, so one press gives at most one delayed click; a new press restarts the wait.
    m_singleClickTimer->setSingleShot(true);
    connect(m_singleClickTimer, &QTimer::timeout, this, &ZrGLWidget::OnSingleClick);
    m_rightClickTimer = new QTimer(this);
    m_rightClickTimer->setSingleShot(true);
    connect(m_rightClickTimer, &QTimer::timeout, this, &ZrGLWidget::OnRightClick);

    // The board window fills the widget; the container sizes it.
    m_window = new ZrBoardWindow();
    m_window->SetMouseReceiver(this);
    // The container takes ownership of the window, so m_window is a plain pointer and is not
    // deleted here.
    m_container = QWidget::createWindowContainer(m_window, this);
    m_container->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_container);
}

ZrGLWidget::~ZrGLWidget() {
    // The loading thread writes into the workspace and may post redraws to
    // the board window: it ends before the window goes.
    if (m_loadThread) {
        m_loadThread->requestInterruption();
        m_loadThread->wait();
    }
    // Detaches only if the workspace still draws on this window, so a window attached later by
    // someone else stays. The window itself goes afterwards with the child widgets, when nothing
    // in the workspace should point at it any more.
    if (ZrWorkspace* ws = Workspace()) {
        if (ws->GetClientWindow() == m_window) ws->AttachClientWindow(nullptr);
    }
    m_window->SetInputSink(nullptr);
}

// Entries appear in the menu in the order of these calls. The text is looked up at run time in the
// "ZrGLWidget" translation context, and the glyph is a character code handed to the icon helper.
QAction* ZrGLWidget::AddAction(const char* text, ushort glyph, void (ZrGLWidget::*slot)()) {
    auto* action = new QAction(QCoreApplication::translate("ZrGLWidget", text), this);
    ZrIconHelper::GetInstance()->SetIcon(action, QStringLiteral("#000000"), QChar(glyph), 12, 18);
    connect(action, &QAction::triggered, this, slot);
    m_menu->addAction(action);
    return action;
}

bool ZrGLWidget::SingleClickPending() const { return m_singleClickTimer->isActive(); }

QList<QAction*> ZrGLWidget::MenuActions() const { return m_menu->actions(); }

ZrWorkspace* ZrGLWidget::Workspace() const { return winMsg ? winMsg->workspace : nullptr; }

// Stricter than a non-null Workspace(): the bridge must also have been marked ready. Mouse presses
// and loads ask for this, while the mode commands only need a workspace.
bool ZrGLWidget::Ready() const { return winMsg && winMsg->ready && winMsg->workspace; }

// Scales logical widget coordinates to device pixels and cuts off the fraction: at a ratio of 1.5,
// (101, 40) becomes (151, 60).
platform::Point ZrGLWidget::BoardPoint(const QPoint& widgetPos) const {
    const qreal r = devicePixelRatioF();
    return platform::Point{static_cast<int>(widgetPos.x() * r), static_cast<int>(widgetPos.y() * r)};
}

// Called from both show and resize because the bridge may be set late. Without a workspace
// m_attached stays false, so the next event tries again; after one success further calls do
// nothing.
void ZrGLWidget::AttachBoardWindow() {
    ZrWorkspace* ws = Workspace();
    if (m_attached || !ws) return;
    m_attached = true;
    ws->AttachClientWindow(m_window);
    m_window->SetInputSink(ws);
}

void ZrGLWidget::showEvent(QShowEvent* event) {
    AttachBoardWindow();
    QWidget::showEvent(event);
}

void ZrGLWidget::resizeEvent(QResizeEvent* event) {
    AttachBoardWindow();
    QWidget::resizeEvent(event);
}

// Image mode disables the selection commands but leaves zoom area and measure usable. It also
// changes the left button: a press goes to the workspace without delay and a double click is
// ignored.
void ZrGLWidget::SetIsShowImg(const bool& on) {
    m_showImg = on;
    for (QAction* a : {m_singleSelect, m_rectSelect, m_netSelect, m_boardNetSelect, m_polylineSelect})
        a->setEnabled(!on);
}

quint32 ZrGLWidget::NextJobId() {
    static bool started = false;
    static quint32 id = 0;
    if (!started) {
        started = true;
        // The shift is done in 64 bits and then cut to 32: a clock of 600000000 seconds gives
        // 4800000000, which wraps to 505032704, and the next call returns 505032705. A process
        // started one second later begins 8 higher.
        id = static_cast<quint32>(static_cast<quint64>(std::time(nullptr)) << 3);
    } else {
        ++id;
    }
    return id;
}

// ---- Menu commands ----

void ZrGLWidget::QueueUsage(int operationId) const {
    ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(operationId));
}

void ZrGLWidget::OnZoomarea() {
    if (ZrWorkspace* ws = Workspace()) ws->SetZoomAreaOperation();
}

void ZrGLWidget::OnSingleselect() {
    if (ZrWorkspace* ws = Workspace()) ws->SetSingleSelectOperation();
}

void ZrGLWidget::OnRectselect() {
    if (ZrWorkspace* ws = Workspace()) {
        ws->SetRectSelectOperation();
        // Workspace() returned non-null, which implies winMsg is set, so it can be used here
        // without a test.
        Q_EMIT winMsg->UpdateSelCnt();
    }
}

// Has no entry in the context menu built by the constructor; it is reached as a slot.
void ZrGLWidget::OnInverseselect() {
    if (ZrWorkspace* ws = Workspace()) {
        ws->SetInverseSelectOperation();
        Q_EMIT winMsg->UpdateSelCnt();
    }
}

void ZrGLWidget::OnNetselect() {
    if (ZrWorkspace* ws = Workspace()) {
        ws->SetNetSelectOperation();
        QueueUsage(13);
    }
}

void ZrGLWidget::OnBoardnetselect() {
    if (ZrWorkspace* ws = Workspace()) {
        ws->SetBoardNetSelectOperation();
        QueueUsage(14);
    }
}

void ZrGLWidget::OnPolylineSelect() {
    if (ZrWorkspace* ws = Workspace()) {
        ws->SetPolylineSelectOperation();
        QueueUsage(15);
        Q_EMIT winMsg->UpdateSelCnt();
    }
}

void ZrGLWidget::OnMeasure() { Q_EMIT ShowMeasureDlg(); }

void ZrGLWidget::OnStampHole() {}

void ZrGLWidget::OnUpdateFWState() {
    if (!Ready() || !Workspace()->GetActiveContext()) return;
    ZrContext* context = Workspace()->GetActiveContext();
    const int mode = context->GetDrawMode();
    // Cycles 0, 1, 2 and back to 0; any other mode also returns to 0. The new mode becomes visible
    // through the redraw that follows.
    context->SetDrawMode(mode == 0 ? 1 : mode == 1 ? 2 : 0);
    Workspace()->WorldRedraw();
}

void ZrGLWidget::OnUpdateNegState() {
    if (!Ready() || !Workspace()->GetActiveContext()) return;
    ZrContext* context = Workspace()->GetActiveContext();
    context->SetNegViewState(!context->GetNegViewState());
    Workspace()->WorldRedraw();
}

void ZrGLWidget::onMouseCursorChanged(int type) {
    // Set on the native window, which covers this widget; a cursor set on the widget would not
    // show over the board.
    m_window->QWindow::setCursor(type == 0 ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

QString ZrGLWidget::ConvertMessage(int code, int& width) {
    // Cleared first so that the codes without a width of their own, and unknown codes, report the
    // default size.
    width = 0;
    switch (code) {
        case 2:
            width = 460;
            return QCoreApplication::translate(
                "ZrGLWidget",
                "Only AD, 99SE, PADS files are supported for the time being, if there is a problem with the file !");
        case 6:
            width = 460;
            return QCoreApplication::translate(
                "ZrGLWidget", "The service cannot convert this design format: it converts KiCad boards (.kicad_pcb) "
                              "where KiCad is installed.");
        case 8:
            return QCoreApplication::translate("ZrGLWidget", "Account is logged in elsewhere !");
        case 12:
            return QCoreApplication::translate("ZrGLWidget", "The design could not be converted.");
        case 13:
            return QCoreApplication::translate("ZrGLWidget", "The design conversion took too long and was stopped.");
        case 10:
            return QCoreApplication::translate("ZrGLWidget", "Your network may be malfunctioning, please check!");
        case -76:
            return QCoreApplication::translate("ZrGLWidget",
                                               "There is a blind buried hole in you file. PADS blind buried hole "
                                               "analysis is not supported at this time !");
        default:
            return QString();
    }
}

void ZrGLWidget::OnConvertCount(int code) {
    int width = 0;
    const QString text = ConvertMessage(code, width);
    // Codes without a text end silently, without an empty box.
    if (!text.isEmpty()) ShowConvertMessage(text, width);
}

QString ZrGLWidget::EndsEarlyMessage(const QStringList& paths) {
    QStringList names;
    // Only file names are shown, so "jobs/top.gbr" and "jobs/drill.txt" become "top.gbr,
    // drill.txt".
    for (const QString& path : paths) names << QFileInfo(path).fileName();
    return QCoreApplication::translate("ZrGLWidget",
                                       "The file ends early (its end-of-file command is missing), only what it holds "
                                       "was loaded: %1")
        .arg(names.join(QStringLiteral(", ")));
}

// The whole list is judged together, but the message names only its first entry. An empty result
// is what lets OpenFileUrl go on to close the current design.
QString ZrGLWidget::OpenInputProblem(const QList<QUrl>& urls) {
    std::vector<std::string> paths;
    for (const QUrl& url : urls) paths.push_back(url.toLocalFile().toLocal8Bit().toStdString());
    const QString first = urls.isEmpty() ? QString() : QDir::toNativeSeparators(urls.first().toLocalFile());
    const char* text = nullptr;
    // Each result either returns or sets the text. A new OpenInput value needs its own case, or
    // the message would be built from a null text.
    switch (intake::CheckOpenInput(paths)) {
        case intake::OpenInput::Board:
        case intake::OpenInput::DesignFile: return QString();
        case intake::OpenInput::Missing: text = "The file or folder does not exist: %1"; break;
        case intake::OpenInput::EmptyFile: text = "The file is empty: %1"; break;
        case intake::OpenInput::FolderWithoutBoard: text = "No board data was found in the folder: %1"; break;
        case intake::OpenInput::NotBoardFile: text = "The file is not a Gerber, Excellon or ODB++ file: %1"; break;
    }
    return QCoreApplication::translate("ZrGLWidget", text).arg(first);
}

void ZrGLWidget::OnFilesEndEarly(const QStringList& paths) { ShowConvertMessage(EndsEarlyMessage(paths), 460); }

void ZrGLWidget::OnLoadWarning(const QString& text) { ShowConvertMessage(text, 460); }

QString ZrGLWidget::ArchiveDamageMessage(const ZrArchiveDamage& damage) {
    // An empty reason is the sign of an undamaged archive; the list of missing parts alone does
    // not decide.
    if (damage.reason.empty()) return QString();
    QStringList missing;
    for (const std::string& part : damage.missing) missing << QString::fromStdString(part);
    // An archive can be damaged without lacking a listed part, and the sentence still needs
    // something after "missing:".
    const QString lacks = missing.isEmpty() ? QCoreApplication::translate("ZrGLWidget", "nothing the job lists")
                                            : missing.join(QStringLiteral(", "));
    // The three values are filled in by one arg() call, so a "%2" inside an archive name is not
    // taken for a placeholder, as it could be with chained calls.
    return QCoreApplication::translate("ZrGLWidget",
                                       "The archive %1 is damaged or ends early (%2): what it holds was loaded; "
                                       "missing: %3")
        .arg(QFileInfo(QString::fromStdWString(damage.archive)).fileName(), QString::fromStdString(damage.reason),
             lacks);
}

void ZrGLWidget::ShowConvertMessage(const QString& text, int width) {
    ZrMessageBox box(this);
    box.addButton(QMessageBox::Ok);
    box.setText(text);
    if (width) box.setBoxWidth(width);
    // Blocks the caller but runs its own event loop, so signals of a running load can still arrive
    // while the box is open.
    box.exec();
}

// ---- Mouse routing ----

void ZrGLWidget::mousePressEvent(QMouseEvent* event) {
    if (!Ready()) return;
    ZrWorkspace* ws = Workspace();
    const QPoint p = event->pos();
    switch (event->button()) {
        case Qt::LeftButton:
            // Kept because OnSingleClick runs later, when the pointer may have moved on.
            m_leftPress = p;
            if (m_showImg)
                ws->MyMsgLButtonDown(BoardPoint(p));
            else
                m_singleClickTimer->start(kClickDelayMs);
            break;
        case Qt::RightButton:
            m_buttonName = "right";
            m_buttonHeld = true;
            m_rightPress = p;
            // The right action waits too: a release within the delay opens the menu and stops the
            // timer, so a short click does not start the held-button action.
            m_rightClickTimer->start(kClickDelayMs);
            break;
        case Qt::MiddleButton:
            ws->MyProcMsgMButtonDown(BoardPoint(p));
            // The middle button passes the name "right", so the workspace's mouse operators treat
            // both buttons alike. It counts as held only in mouse mode.
            m_buttonName = "right";
            if (ws->getIsMouseMode()) {
                m_buttonHeld = true;
                ws->MouseOperatorFun("right", BoardPoint(p));
            }
            break;
        default:
            break;
    }
}

void ZrGLWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!Ready()) return;
    switch (event->button()) {
        case Qt::LeftButton:
            if (m_showImg) return;
            // Cancels the first press of the pair while it is still waiting. If the second press
            // comes after more than 200 ms but within the system's double-click time, the single
            // click has already been delivered and both take effect.
            m_singleClickTimer->stop();
            Workspace()->MyMsgLButtonDbClick(BoardPoint(event->pos()));
            break;
        case Qt::MiddleButton:
            Workspace()->MidZoomHome();
            break;
        default:
            // Qt replaces the second press of a right double click by this
            // event: it is a press like the first.
            mousePressEvent(event);
            break;
    }
}

// Readiness is tested again because the bridge may have changed since the press that started the
// timer.
void ZrGLWidget::OnSingleClick() {
    if (!Ready()) return;
    Workspace()->MyMsgLButtonDown(BoardPoint(m_leftPress));
    if (m_buttonHeld) Workspace()->MouseOperatorFun(m_buttonName, BoardPoint(m_leftPress));
}

// Reached when no release has stopped the timer within the delay. The action starts from the press
// position, not from where the pointer is now, so a drag keeps its true origin.
void ZrGLWidget::OnRightClick() {
    if (!Ready()) return;
    Workspace()->MyProcMsgRButtonDown(BoardPoint(m_rightPress));
    Workspace()->MouseOperatorFun(m_buttonName, BoardPoint(m_rightPress));
}

void ZrGLWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!Ready()) return;
    const QPoint p = event->pos();
    // Sent in unscaled widget coordinates, unlike the points given to the workspace, and on each
    // move whether or not a button is down.
    Q_EMIT winMsg->PosInGL(p.x(), p.y());
    ZrWorkspace* ws = Workspace();
    // Outside a zoom or pan, moves are not passed to the mouse operators here.
    if (ws->GetIsZoom() || ws->GetIsPan()) ws->MouseOperatorFun(m_buttonName, BoardPoint(p));
}

void ZrGLWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared before the workspace test, so the held state cannot outlive a release that finds no
    // workspace.
    m_buttonHeld = false;
    ZrWorkspace* ws = Workspace();
    if (!ws) return;
    const platform::Point p = BoardPoint(event->pos());
    if (Ready()) {
        if (event->button() == Qt::RightButton) {
            // A release that ends a pan must not open the menu; any other right release counts as
            // a click.
            if (ws->GetIsPan()) {
                ws->MyProcMsgRButtonUp(p);
            } else {
                m_rightClickTimer->stop();
                PopupMenu(QCursor::pos());
            }
        } else if (event->button() == Qt::MiddleButton) {
            ws->MyProcMsgMButtonUp(p);
        }
    }
    ws->MyProcMsgRButtonUp(p);
}

// popup() returns at once, unlike exec(), so the release handler finishes while the menu is open.
void ZrGLWidget::PopupMenu(const QPoint& screen) { m_menu->popup(screen); }

// ---- Opening ----

ZrLoadJobThread* ZrGLWidget::CreateLoadThread() { return new ZrLoadJobThread(this); }

// Prepares a load without starting it. The caller adds its own connections and then calls start(),
// so no early signal is missed. The fields the thread works from are filled in before that.
ZrLoadJobThread* ZrGLWidget::StartLoad(const QList<QUrl>& urls, quint32 jobId, bool appendFiles) {
    ZrLoadJobThread* thread = CreateLoadThread();
    thread->urls = urls;
    thread->workspace = Workspace();
    thread->jobId = jobId;
    thread->append = appendFiles;
    ZrNetConnect::GetInstance()->SetLoadJobThread(thread);
    // Set before the thread runs, so IsLoading() already refuses another load between here and
    // start().
    m_loadThread = thread;
    // The view accepts the next load once this one has finished; the flag
    // goes before the relays so that their receivers may start one.
    connect(thread, &QThread::finished, this, [this, thread] {
        // Compared first so that a late signal of one thread cannot clear the entry of another.
        if (m_loadThread == thread) m_loadThread = nullptr;
    });
    // The thread object deletes itself through the event loop after finishing; callers must not
    // delete it or keep a plain pointer beyond that.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // A signal is connected straight to a signal: the end of the load is passed on as an append
    // step or an open step, and the progress dialog is closed after it.
    connect(thread, &QThread::finished, this, appendFiles ? &ZrGLWidget::UpdateAppendJobStep : &ZrGLWidget::UpdateJobStep);
    connect(thread, &QThread::finished, this, &ZrGLWidget::CloseProgressDlg);
    connect(thread, &ZrLoadJobThread::StartType, this, &ZrGLWidget::StartType);
    connect(thread, &ZrLoadJobThread::ConvertCount, this, &ZrGLWidget::OnConvertCount);
    connect(thread, &ZrLoadJobThread::FilesEndEarly, this, &ZrGLWidget::OnFilesEndEarly);
    connect(thread, &ZrLoadJobThread::LoadWarning, this, &ZrGLWidget::OnLoadWarning);
    connect(thread, &ZrLoadJobThread::OpenFailed, this, [this](const QString& text) { ShowConvertMessage(text, 460); });
    return thread;
}

void ZrGLWidget::OpenFileUrl(QList<QUrl> urls) {
    // An empty list, a view that is not ready and a running load are all ignored without a
    // message.
    if (urls.isEmpty() || !Ready() || IsLoading()) return;
    // An input without board data leaves the open design as it is.
    const QString problem = OpenInputProblem(urls);
    if (!problem.isEmpty()) {
        ShowConvertMessage(problem, 460);
        return;
    }
    // From here the old design is given up. Dialogs close first, then DelJob lets its receivers
    // release the old audit record, and only then does ReplaceAuditState destroy it.
    Q_EMIT winMsg->CloseAllDlg();
    Q_EMIT DelJob();
    ReplaceAuditState();
    Q_EMIT ShowProgressDlg();
    ZrWorkspace* ws = Workspace();
    // The progress counters start from zero before the thread runs; otherwise the progress dialog
    // could show the previous load's numbers.
    ws->done = 0;
    ws->total = 0;
    const quint32 id = NextJobId();
    ws->setFileId(id);
    ZrLoadJobThread* thread = StartLoad(urls, id, false);
    // The recent-file lists and the initial board size are connected only for opening, not for
    // appending.
    ZrRecentlyFile* recent = ZrRecentlyFile::GetInstance();
    connect(thread, &ZrLoadJobThread::UpdateFileList, recent, &ZrRecentlyFile::OnUpdateFileList);
    connect(thread, &ZrLoadJobThread::UpdatePCBFileList, recent, &ZrRecentlyFile::OnUpdatePCBFileList);
    connect(thread, &ZrLoadJobThread::InitialPCBSize, this, &ZrGLWidget::InitialPCBSize);
    thread->start(QThread::InheritPriority);
}

// Builds the new record completely before the move, because that move destroys the old one.
// Pointers taken earlier from AuditState() are invalid afterwards and must be fetched again.
void ZrGLWidget::ReplaceAuditState() {
    auto fresh = std::make_unique<ZrViewAuditState>();
    fresh->boardThickness = m_auditState->boardThickness;
    fresh->boardThicknessText = m_auditState->boardThicknessText;
    fresh->copperWeightText = m_auditState->copperWeightText;
    m_auditState = std::move(fresh);
}

// Adds files to the open design, so unlike OpenFileUrl it keeps the audit record and does not run
// OpenInputProblem first.
void ZrGLWidget::AppendFileUrl(QList<QUrl> urls) {
    if (urls.isEmpty() || !Ready() || IsLoading()) return;
    Q_EMIT winMsg->CloseAllDlg();
    Q_EMIT DelAppendJob();
    ZrWorkspace* ws = Workspace();
    ws->SetBanMsg(true);
    // The status label is optional; the load goes on without it.
    if (winMsg->statusLabel)
        winMsg->statusLabel->setText(QCoreApplication::translate("ZrGLWidget", "OnLoad Job, Please Wait"));
    Q_EMIT ShowProgressDlg();
    ws->done = 0;
    ws->total = 0;
    // The files join the existing job, so its id is reused and NextJobId is not called.
    ZrLoadJobThread* thread = StartLoad(urls, ws->getFileId(), true);
    thread->start(QThread::InheritPriority);
}
