/*
 * Finds or lets the user pick a netlist file, runs the comparison with the current work step and
 * turns the outcome into table rows and a status line. InitDialog must run first, since it fills
 * in the captions, columns and connections that the constructor leaves out, and then settles
 * m_path through SelectIPCPath. A run goes from Comparison to InstallComparison, which stores the
 * tool and a snapshot of the step's layers in the view's audit state and sets m_resultsPending;
 * ShowResults consumes that flag, so one outcome fills the table once. Code that reads the tool's
 * results for the table goes through CurrentTool, which compares the snapshot with the present
 * board and empties the dialog when they differ.
 */
#include "deskshell/tools/ZrIPCComparison.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/camio/IPCParseDevice.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/auditwindow/ZrAnalysisItemSol.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/QPathSelectLineEdit.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "platform/ThreadHandOver.h"

namespace {

const char* const kRedStyle = "background-color: red; color: white;";
// The macro only marks the text for the translation tools; the lookup happens at each
// tr(kSelectText), so the context named here has to stay the class name.
const char* const kSelectText = QT_TRANSLATE_NOOP("ZrIPCComparison", "Select IPC File Please.");
const char* const kClickText = QT_TRANSLATE_NOOP("ZrIPCComparison", "Click To Comparison.");
// The order must match the header labels and the column count of four set in OneTimeSetUp.
enum Column { kIpcColumn = 0, kBoardColumn = 1, kResultColumn = 2, kDetailsColumn = 3 };

// The static initialiser runs the registrations once per process, however many dialogs are
// constructed.
void RegisterMetaTypes() {
    static const bool done = [] {
        qRegisterMetaType<BoardNetColorMap>("BoardNetColorMap");
        qRegisterMetaType<NetNameColorMap>("NetNameColorMap");
        qRegisterMetaType<ZrLayerref*>("ZrLayerref*");
        return true;
    }();
    (void)done;
}

// The flags leave out Qt::ItemIsEditable, so a double click cannot change a result cell. The table
// takes ownership of the item when AddRow sets it.
QTableWidgetItem* TextItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

ZrIPCComparison::ZrIPCComparison(QWidget* parent)
    : ZrDialog(parent), m_label("", "", AcGePoint2d(0, 0), 1.0, 1.0, 0.0, true, false, ROTATION_0) {
    RegisterMetaTypes();
    BuildForm();
}

ZrIPCComparison::~ZrIPCComparison() = default;

void ZrIPCComparison::BuildForm() {
    setObjectName(QStringLiteral("ZrIPCComparison"));
    setWindowTitle(tr("ZrIPCComparison"));
    resize(586, 600);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    // Gives back the plain QWidget pointer it was handed, which is why each caller casts to the
    // type it has just created.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto* fileRow = new QHBoxLayout();
    m_fileLabel = static_cast<QLabel*>(named(new QLabel(tr("TextLabel"), this), "label"));
    m_pathEdit = static_cast<QPathSelectLineEdit*>(named(new QPathSelectLineEdit(this), "IPCFilePathEdit"));
    m_pathEdit->setReadOnly(true);
    m_selectButton = static_cast<QPushButton*>(named(new QPushButton(this), "SelectFileButton"));
    fileRow->addWidget(m_fileLabel);
    fileRow->addWidget(m_pathEdit);
    fileRow->addWidget(m_selectButton);
    outer->addLayout(fileRow);

    m_group = static_cast<QGroupBox*>(named(new QGroupBox(this), "groupBox"));
    auto* groupLayout = new QVBoxLayout(m_group);
    auto* stateRow = new QHBoxLayout();
    m_stateLabel = static_cast<QLabel*>(named(new QLabel(m_group), "StateLabel"));
    m_checkTypeLabel = static_cast<QLabel*>(named(new QLabel(tr("CheckType"), m_group), "CheckTypeLabel"));
    m_viewModel = static_cast<QComboBox*>(named(new QComboBox(m_group), "ViewModelComBox"));
    stateRow->addWidget(m_stateLabel, 10);
    stateRow->addWidget(m_checkTypeLabel);
    stateRow->addWidget(m_viewModel, 3);
    m_table = static_cast<QTableWidget*>(named(new QTableWidget(m_group), "ComparisonResultTableWidget"));
    auto* optionRow = new QHBoxLayout();
    m_fontSizeLabel = static_cast<QLabel*>(named(new QLabel(tr("FontSize"), m_group), "FontSizeLabel"));
    m_fontSize = static_cast<QDoubleSpinBox*>(named(new QDoubleSpinBox(m_group), "FontSizeDoubleSpinBox"));
    m_showTypeLabel = static_cast<QLabel*>(named(new QLabel(tr("ShowType"), m_group), "ShowTypeLabel"));
    m_viewType = static_cast<QComboBox*>(named(new QComboBox(m_group), "ViewTypeComBox"));
    m_backgroundLabel =
        static_cast<QLabel*>(named(new QLabel(tr("BackgroundNets"), m_group), "BackgroundNetsLabel"));
    m_background = static_cast<QCheckBox*>(named(new QCheckBox(tr("CheckBox"), m_group), "BackgroundNetsCheckBox"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_fontSizeLabel, m_fontSize, m_showTypeLabel, m_viewType,
                                                      m_backgroundLabel, m_background})
        optionRow->addWidget(w);
    groupLayout->addLayout(stateRow, 1);
    groupLayout->addWidget(m_table, 20);
    groupLayout->addLayout(optionRow, 1);
    outer->addWidget(m_group);

    auto* buttonRow = new QHBoxLayout();
    m_startButton = static_cast<QPushButton*>(named(new QPushButton(this), "StartComparisonButton"));
    m_closeButton = static_cast<QPushButton*>(named(new QPushButton(this), "CloseButton"));
    buttonRow->addStretch(8);
    buttonRow->addWidget(m_startButton, 2);
    buttonRow->addWidget(m_closeButton, 2);
    outer->addLayout(buttonRow);
}

// Guarded by m_setUp in InitDialog: a second pass would add the combo box entries again and
// connect each signal twice, so that one click would start two comparisons.
void ZrIPCComparison::OneTimeSetUp() {
    m_setUp = true;
    // The stroke font beside the program: "simplex" where it is installed,
    // else the standard font that ships with the program.
    const QString fonts = QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/");
    const QString font = QFileInfo::exists(fonts + "simplex") ? fonts + "simplex" : fonts + "standard";
    m_label.SetFontFilePath(font.toStdString());
    m_label.halfLineWidth = 0.0762;
    m_label.alignCenter = true;

    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels({tr("IPC Nets"), tr("KW Nets"), tr("Result"), tr("Details")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(true);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The entries, the checked state and the font size are set before the connections below are
    // made, so these initial values do not trigger the Updata slots while there is nothing to
    // show.
    m_viewModel->addItems({tr("Off/Short"), tr("ALL")});
    m_viewModel->setCurrentIndex(0);
    m_viewType->addItems({tr("Position"), tr("Net Name"), tr("none")});
    m_viewType->setCurrentIndex(0);
    m_fileLabel->setText(tr("IPC File:"));
    m_selectButton->setText(tr("Select"));
    m_group->setTitle(tr("Comparison Result"));
    m_checkTypeLabel->setText(tr("Result Type:"));
    m_fontSizeLabel->setText(tr("FontSize:"));
    m_showTypeLabel->setText(tr("Show Label:"));
    m_backgroundLabel->setText(tr("OtherNets:"));
    m_background->setText(tr("Show"));
    m_background->setChecked(true);
    m_fontSize->setRange(0.1, 15.0);
    m_fontSize->setSingleStep(0.1);
    m_fontSize->setValue(1.0);
    m_startButton->setText(tr("Comparison"));
    m_closeButton->setText(tr("Close"));
    m_stateLabel->setText(tr(kSelectText));

    connect(m_selectButton, &QPushButton::clicked, this, &ZrIPCComparison::OnOpenFile);
    connect(m_pathEdit, &QPathSelectLineEdit::clicked, this, &ZrIPCComparison::OnOpenFile);
    connect(m_startButton, &QPushButton::clicked, this, &ZrIPCComparison::StartComparison);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(this, &ZrIPCComparison::ToClose, this, &QWidget::close);
    connect(m_viewModel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZrIPCComparison::UpdataViewModel);
    connect(m_viewType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            QOverload<int>::of(&ZrIPCComparison::UpdataShowModel));
    connect(m_background, &QCheckBox::stateChanged, this, QOverload<int>::of(&ZrIPCComparison::UpdataShowModel));
    connect(m_fontSize, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            QOverload<double>::of(&ZrIPCComparison::UpdataShowModel));
}

// The table is emptied when no netlist was found or a new one was taken, as its rows would belong
// to another file. With result 0 the rows stay, and ShowResults replaces them only if a comparison
// is still pending.
void ZrIPCComparison::InitDialog() {
    if (!m_setUp) OneTimeSetUp();
    const int found = SelectIPCPath();
    if (found == -1) {
        ClearTable();
        m_pathEdit->clear();
        SetStatus(tr(kSelectText), PlainStyle());
    } else if (found == 1) {
        ClearTable();
        m_pathEdit->setText(QFileInfo(m_path).fileName());
        SetStatus(tr(kClickText), PlainStyle());
    } else {
        m_pathEdit->setText(QFileInfo(m_path).fileName());
    }
    m_highlighted = nullptr;
    ShowResults();
}

// Handing in the record already held must do nothing: reset with the same pointer would delete it
// and keep the dangling address.
void ZrIPCComparison::SetItemSol(ZrAnalysisItemSol* sol) {
    if (sol == m_sol.get()) return;
    m_sol.reset(sol);
}

void ZrIPCComparison::TakeCurrentViewTool() {
    ZrGLWidget* view = BoardView();
    m_tool = view && view->AuditState() ? view->AuditState()->ipcTool.get() : nullptr;
}

ZrWorkspace* ZrIPCComparison::Workspace() const {
    return winMsg ? winMsg->workspace : nullptr;
}

ZrJob* ZrIPCComparison::Job() const {
    ZrWorkspace* ws = Workspace();
    return ws ? ws->GetCurJob() : nullptr;
}

// Gives null as soon as the bridge, workspace, job or step is absent, so callers need one test
// only. The chain is walked afresh at each call, so the answer follows a change of job; do not
// keep the pointer across one.
ZrStep* ZrIPCComparison::WorkStep() const {
    ZrJob* job = Job();
    return job ? job->GetWorkStep() : nullptr;
}

ZrGLWidget* ZrIPCComparison::BoardView() const {
    // The view of the dialog's own design: the tab in front, or the tab of
    // the run that asks.
    return winMsg && winMsg->mainWidget ? winMsg->mainWidget->ViewOf(winMsg) : nullptr;
}

QString ZrIPCComparison::JobFolder(bool) const {
    ZrWorkspace* ws = Workspace();
    if (!ws) return QString();
    const ZrJobFileInfo info = ZrRecentlyFile::GetInstance()->GetJobFileInfo(ws->getFileId());
    // A converted job is searched at its first converted path; a job that was not converted, or
    // has no such path recorded, uses its own path.
    QString folder = info.converted && !info.convertedPaths.isEmpty() ? info.convertedPaths.first() : info.path;
    // A record naming a file (an archive, a design file) searches its folder.
    const QFileInfo entry(folder);
    if (entry.isFile()) folder = entry.absolutePath();
    return folder;
}

// The file of a tool that is still current replaces m_path first, so the search result is compared
// with the netlist that the shown results came from. A different find is taken only when
// m_keepUserPath is off. For example, with m_path at a.ipc and b.ipc found, the result is 1 and
// m_path becomes b.ipc, but after a pick by the user it is 0 and a.ipc stays.
int ZrIPCComparison::SelectIPCPath() {
    // Runs on the analysis thread too: the tool is only compared, never
    // used, unless it is still the current view's.
    if (ToolIsCurrent()) m_path = QDir::toNativeSeparators(QString::fromStdString(m_tool->getFilePath()));
    const QString found = auditNetlist(FindIPCFile(JobFolder(false)), WorkStep());
    if (found.isEmpty()) {
        m_path.clear();
        return -1;
    }
    // Compared without regard to case, so the same file spelled with other capitals does not count
    // as new and does not cost the user the rows on show.
    if (found.compare(m_path, Qt::CaseInsensitive) == 0) return 0;
    if (m_keepUserPath) return 0;
    m_path = found;
    return 1;
}

// m_tool is left as it is here; CurrentTool decides at the next use whether it still fits the
// board.
void ZrIPCComparison::BoardChanged(ZrBoardChange change) {
    // What the dialog shows after a run is that run's own comparison.
    if (change == ZrBoardChange::RunEnded) return;
    ForgetHighlight();
    ClearOverlays();
    ClearTable();
    if (change == ZrBoardChange::Job || change == ZrBoardChange::OtherDesign) {
        // The netlist was the last design's, picked or found.
        clearResult();
        m_path.clear();
        if (m_pathEdit) m_pathEdit->clear();
    }
    ShowBoardNotice(this, change, false, false);
}

// Drops only the mark that the user picked the netlist, so the next SelectIPCPath may replace the
// path. Rows, counts and tool are untouched.
void ZrIPCComparison::clearResult() {
    m_keepUserPath = false;
}

QString ZrIPCComparison::ChooseIPCFile(const QString& startFolder) {
    return QFileDialog::getOpenFileName(this, tr("Select IPC File"), startFolder,
                                        tr("IPC-D-356 netlists (*.ipc *.d356 *.356)"));
}

// A cancelled file dialog returns before anything is changed, so the earlier path and its rows
// remain. A real choice empties the table, because its rows came from the previous file, and sets
// m_keepUserPath so that a later search does not override the choice.
void ZrIPCComparison::OnOpenFile() {
    if (!winMsg || !winMsg->ready) return;
    const QString chosen = ChooseIPCFile(JobFolder(true));
    if (chosen.isEmpty()) return;
    m_path = QDir::toNativeSeparators(chosen);
    m_pathEdit->setText(QFileInfo(chosen).fileName());
    ForgetHighlight();
    ClearTable();
    m_keepUserPath = true;
    SetStatus(tr(kClickText), PlainStyle());
}

void ZrIPCComparison::StartComparison() {
    if (m_path.isEmpty()) {
        m_stateLabel->setText(tr(kSelectText));
        return;
    }
    ForgetHighlight();
    m_stateLabel->setText(tr("Waiting..."));
    // Paints at once: the comparison below runs in this same call and keeps the event loop from
    // painting the text until it is over.
    m_stateLabel->repaint();
    ClearTable();
    if (!WorkStep()) return;
    Comparison();
    ShowResults();
    // Sent after ShowResults, which is where the held record is filled from the new results.
    if (m_sol) Q_EMIT UpdataResultToAuditOp(*m_sol);
}

// Computes on the calling thread and sets the counts and the summary before returning, so a caller
// on the analysis thread can read them straight away, although the tool itself reaches the view
// later.
void ZrIPCComparison::Comparison() {
    ZrStep* step = WorkStep();
    ZrGLWidget* view = BoardView();
    if (!step || !view) return;
    // Shared ownership keeps the result alive until the queued call has run, and lets the lambda
    // that captures it be copied although the tool inside is handed on by move.
    auto result = std::make_shared<ZrIPCComparisonResult>(ComputeIPCComparison(step, m_path));
    openCount = result->openCount;
    shortCount = result->shortCount;
    summary = result->summary;
    if (QThread::currentThread() == thread()) {
        InstallComparison(view, *result);
        return;
    }
    // On the analysis thread: the board view's record and the widgets are
    // the main thread's, which takes the result over when it gets to it.
    QPointer<ZrGLWidget> target(view);
    platform::EmitAcross([&] {
        // With the dialog as context object, Qt discards the queued call if the dialog is
        // destroyed first; the guarded pointer covers a view that was closed in the meantime, and
        // the result is then released unused.
        QMetaObject::invokeMethod(
            this, [this, target, result] {
                if (target) InstallComparison(target, *result);
            },
            Qt::QueuedConnection);
    });
}

// Highlight, overlays and rows go before the old tool is replaced, since they were made from it.
// The table is not refilled here: m_resultsPending leaves that to the next ShowResults. Must run
// on the dialog's thread.
void ZrIPCComparison::InstallComparison(ZrGLWidget* view, ZrIPCComparisonResult& result) {
    ZrViewAuditState* state = view->AuditState();
    if (!state) return;
    ForgetHighlight();
    ClearOverlays();
    ClearTable();
    // Read before the move in the next statement, which leaves result.tool empty.
    ZrStep* step = result.tool ? result.tool->pStep : nullptr;
    state->ipcTool = std::move(result.tool);
    state->ipcOpenCount = result.openCount;
    state->ipcShortCount = result.shortCount;
    state->ipcLayers = step ? step->GetAllLayerref() : std::vector<ZrLayerref*>();
    // Remembers whether the nets were up to date at this moment. If they already needed
    // extraction, that need says nothing about a later change, so ToolIsCurrent then ignores it.
    state->ipcNetsFresh = step && !step->NeedBoardNet(IPCParseDevice::kNetGap);
    m_tool = state->ipcTool.get();
    m_resultsPending = true;
}

bool ZrIPCComparison::ToolIsCurrent() const {
    if (!m_tool) return false;
    ZrGLWidget* view = BoardView();
    ZrViewAuditState* state = view ? view->AuditState() : nullptr;
    ZrStep* step = WorkStep();
    // The pointer is compared first: a tool released with its view's record
    // is never touched.
    if (!state || state->ipcTool.get() != m_tool || !step || m_tool->pStep != step) return false;
    // Rebuilt shapes (new layers, or nets marked for extraction again) leave
    // the tool's shape references dangling.
    if (step->GetAllLayerref() != state->ipcLayers) return false;
    // Stale only if the nets were fresh at installation and need extraction now; fresh then and
    // fresh now, or not fresh then, leaves the tool current.
    return !(state->ipcNetsFresh && step->NeedBoardNet(IPCParseDevice::kNetGap));
}

// A failed check drops the pointer and everything drawn or listed from it, so callers can simply
// return on null. It changes the widgets and therefore belongs on the dialog's thread, unlike
// ToolIsCurrent, which only reads.
IPCNetsComparisonTool* ZrIPCComparison::CurrentTool() {
    if (!m_tool) return nullptr;
    if (ToolIsCurrent()) return m_tool;
    m_tool = nullptr;
    m_resultsPending = false;
    ForgetHighlight();
    ClearOverlays();
    ClearTable();
    return nullptr;
}

// Does nothing unless a comparison is pending, which makes it harmless to call at each opening.
// The order of rows is fixed as opens, shorts, matches; UpdataViewModel relies on the matches
// being last.
void ZrIPCComparison::ShowResults() {
    if (!m_tool || !m_resultsPending) return;
    IPCNetsComparisonTool* tool = CurrentTool();
    if (!tool) return;
    ClearTable();
    // Built once and shared by the row builders below.
    const ZrNetLayerIndex layers(WorkStep());
    AddRows(BuildOffRows(*tool, layers));
    AddRows(BuildShortRows(*tool, layers));
    if (ShowsAll()) AddRows(BuildNormalRows(*tool, layers));
    m_resultsPending = false;
    // Taken from the tool instead of from the last Comparison call, because the tool may have been
    // handed over by SetTool or TakeCurrentViewTool without this dialog having run anything.
    const ZrIPCComparisonResult r = SummariseIPCTool(*tool);
    openCount = r.openCount;
    shortCount = r.shortCount;
    summary = r.summary;
    if (m_sol) FillIPCItemSol(*m_sol, r);
    // The error state is tested first, then the case with nothing to compare, so neither is
    // announced as a finished comparison. Of the finished ones, only a warning turns the line red.
    if (r.state == ZrAnalysisItemSol::kError)
        SetStatus(IPCUnreadableText(), QLatin1String(kRedStyle));
    else if (r.nothingToCompare)
        SetStatus(r.resultText, m_fileLabel->styleSheet());
    else
        SetStatus(tr("End Comparison: ") + r.summary,
                  r.state == ZrAnalysisItemSol::kWarning ? QLatin1String(kRedStyle) : m_fileLabel->styleSheet());
    m_stateLabel->repaint();
}

void ZrIPCComparison::SetStatus(const QString& text, const QString& style) {
    m_stateLabel->setText(text);
    m_stateLabel->setStyleSheet(style);
}

QString ZrIPCComparison::PlainStyle() const {
    return m_checkTypeLabel->styleSheet();
}

// Compares translated texts, so the literal here, the one in OneTimeSetUp and the one in
// UpdataViewModel have to stay identical.
bool ZrIPCComparison::ShowsAll() const {
    return m_viewModel->currentText() == tr("ALL");
}

// Removes the rows with their items and buttons but keeps the columns and header labels. Callers
// that may have a highlighted button forget it first.
void ZrIPCComparison::ClearTable() {
    m_table->setRowCount(0);
}

// Appends after the rows already there: with 3 rows present and 2 new ones, the table grows to 5
// in one step and rows 3 and 4 are filled. Heights are fitted last, when the texts and buttons
// that decide them are in place.
void ZrIPCComparison::AddRows(const std::vector<ZrNetResultRow>& rows) {
    // Thousands of rows: the table repaints and lays out once at the end.
    const bool updates = m_table->updatesEnabled();
    m_table->setUpdatesEnabled(false);
    const int first = m_table->rowCount();
    m_table->setRowCount(first + static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) AddRow(rows[i], first + static_cast<int>(i));
    for (int r = first; r < m_table->rowCount(); ++r) m_table->resizeRowToContents(r);
    m_table->setUpdatesEnabled(updates);
}

// Several nets in one cell are put on separate lines. Each button carries what its click handler
// needs as dynamic properties, so the handlers can be plain slots without arguments that ask the
// sender.
void ZrIPCComparison::AddRow(const ZrNetResultRow& row, int at) {
    const char* word = row.kind == ZrNetRowKind::Off ? "Off" : row.kind == ZrNetRowKind::Short ? "Short" : "Normal";
    m_table->setItem(at, kIpcColumn, TextItem(row.ipcNets.join(QLatin1Char('\n'))));
    m_table->setItem(at, kBoardColumn, TextItem(row.boardNets.join(QLatin1Char('\n'))));
    m_table->setItem(at, kResultColumn, TextItem(tr(word)));
    // The buttons go into the layout before it is installed: a layout
    // without a widget posts no layout request, and once invalidated it
    // posts none when installed either, so a row posts none at all. Each
    // request to a new widget would be checked against the whole queue of
    // posted events (every new widget has one), which grows with the table.
    auto* details = new QWidget(m_table);
    auto* box = new QVBoxLayout;
    // The type inside the variant depends on the kind: board net colours for opens, net name
    // colours for shorts and matches. A reader must unpack the matching type, or it gets an empty
    // map.
    const QVariant colours = row.kind == ZrNetRowKind::Off ? QVariant::fromValue(row.boardNetColors)
                                                           : QVariant::fromValue(row.netNameColors);
    for (ZrLayerref* layer : row.layers) {
        auto* button = new QPushButton(QString::fromStdWString(layer->GetLayer()->GetName()), details);
        // Shorts store their key under another property name than opens and matches, so a change
        // here has to be made in the click handlers too.
        button->setProperty(row.kind == ZrNetRowKind::Short ? "ResultKey" : "ResultIndex", row.key);
        // A bare pointer to a layer of the step, usable only while ToolIsCurrent holds.
        button->setProperty("Layer", QVariant::fromValue(layer));
        // Stays correct when matches are filtered out, because they stand below all opens and
        // shorts and their removal moves none of those.
        button->setProperty("RowIndex", at);
        button->setProperty("ColorMap", colours);
        if (row.kind == ZrNetRowKind::Off)
            connect(button, &QPushButton::clicked, this, &ZrIPCComparison::OnChickedOffResult);
        else if (row.kind == ZrNetRowKind::Short)
            connect(button, &QPushButton::clicked, this, &ZrIPCComparison::OnChickedShortResult);
        else
            connect(button, &QPushButton::clicked, this, &ZrIPCComparison::OnChickedNormalResult);
        box->addWidget(button);
    }
    details->setLayout(box);
    m_table->setCellWidget(at, kDetailsColumn, details);
}

void ZrIPCComparison::AddNormalRows() {
    IPCNetsComparisonTool* tool = CurrentTool();
    if (tool) AddRows(BuildNormalRows(*tool, ZrNetLayerIndex(WorkStep())));
}

// Works on the existing rows: ALL appends the matches, the other entry takes them away, and opens
// and shorts are not rebuilt. Without a current tool CurrentTool has already dealt with the table.
void ZrIPCComparison::UpdataViewModel(int index) {
    if (!CurrentTool()) return;
    if (m_viewModel->itemText(index) == tr("ALL")) {
        AddNormalRows();
        return;
    }
    // Items are collected first and removed afterwards, because removing a row inside the loop
    // would shift the next one past the counter.
    std::vector<QTableWidgetItem*> normal;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QTableWidgetItem* item = m_table->item(row, kResultColumn);
        if (!item || item->text() != tr("Normal")) continue;
        normal.push_back(item);
        QWidget* details = m_table->cellWidget(row, kDetailsColumn);
        // The highlighted button goes with its row, so it must not be restyled later by
        // closeEvent.
        if (m_highlighted && details && details->isAncestorOf(m_highlighted)) m_highlighted = nullptr;
    }
    // The row is asked for anew each time: with matches in rows 3, 4 and 5, removing row 3 moves
    // the next one up to 3.
    for (QTableWidgetItem* item : normal) m_table->removeRow(item->row());
}

void ZrIPCComparison::ForgetHighlight() {
    m_highlighted = nullptr;
}

void ZrIPCComparison::ClearOverlays() {
    if (ZrWorkspace* ws = Workspace()) ws->ClearAllSpirit();
}

// Overlays are cleared before the redraw so that the board is drawn without them. The rows outlive
// the closing, so the highlighted button gets its neutral colours back for the next opening.
void ZrIPCComparison::closeEvent(QCloseEvent* event) {
    ClearOverlays();
    if (m_highlighted) {
        m_highlighted->setStyleSheet(QStringLiteral("background-color: rgb(228, 228, 228); color: black;"));
        m_highlighted = nullptr;
    }
    if (winMsg) Q_EMIT winMsg->UpdateLP();
    if (ZrWorkspace* ws = Workspace()) ws->WorldRedraw();
    if (m_returnToPreview) {
        // Reset before the signal is sent, so the preview is asked for once per request, even if a
        // slot closes this dialog again.
        m_returnToPreview = false;
        Q_EMIT ShowAuditPreDlg();
    }
    ZrDialog::closeEvent(event);
}
