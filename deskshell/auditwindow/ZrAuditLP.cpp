/*
 * Keeps the side panel of the audit window in line with the job model and turns its clicks and
 * menu entries into changes of that model. SetJobStep collects the layer references of a step and
 * fits the list rows to them. Step-wide commands go through ApplyToStep, while the entries for a
 * single layer act on the reference stored by the last right click. The workspace is reached
 * through winMsg, which may be null, so the code asks Workspace() or Ready() first. The pointers
 * to job, step and layer are borrowed, and ClearItem drops them together with the rows.
 */
#include "deskshell/auditwindow/ZrAuditLP.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/auditwindow/ZrAuditLPForm.h"
#include "deskshell/boardview/ZrDrillFormat.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrLayerItem.h"
#include "deskshell/boardview/ZrLayerSort.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/tools/ZrApertureList.h"

namespace {

// The board colours and surface finishes of the simulation picture, at the
// indexes the workspace takes.
const char* const kBoardColours[] = {"Green", "Blue", "Black", "Red", "Yellow", "White"};
const char* const kFinishes[] = {"ENIG", "HASL", "OSP"};

}  // namespace

ZrAuditLP::ZrAuditLP(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui_ZrAuditLP>()) {
    ui->setupUi(this);
    // Page 0 is the layer list; setupUi leaves page 1, the picture settings, in front.
    ui->stackedWidget->setCurrentIndex(0);
    BuildMenus();
    // Both boxes are filled before ConnectForm, because the first item added moves the index from
    // -1 to 0 and would already call the change slots. The position in the array becomes the index
    // those slots receive, so reordering the names changes their meaning.
    for (const char* colour : kBoardColours) ui->comboBox_color->addItem(tr(colour));
    for (const char* finish : kFinishes) ui->comboBox_sur->addItem(tr(finish));
    ConnectForm();
    // A scale of 1.5 gives a height of 120, and fractions are cut off. A scale of zero or less
    // counts as 1.0, which keeps the 80 of the form.
    const double dpi = ZrApp::GetInstance()->GetDpiScale();
    ui->topwidget->setFixedHeight(static_cast<int>(80 * (dpi > 0 ? dpi : 1.0)));
    // The worker reports from its own thread; the message shows on this one.
    connect(this, &ZrAuditLP::outputFileSuccess, this, &ZrAuditLP::OnOutputFinished, Qt::QueuedConnection);
    // Both askers capture the panel as the parent of the dialog, so a copy of them must not
    // outlive it.
    askSavePath = [this](const QString& caption, const QString& proposed) {
        return QFileDialog::getSaveFileName(this, caption, proposed, QString());
    };
    askFolder = [this](const QString& caption, const QString& start) {
        return QFileDialog::getExistingDirectory(this, caption, start, QFileDialog::ShowDirsOnly);
    };
}

// Destroying a std::thread that is still joinable terminates the process, so the worker has to end
// before the members go.
ZrAuditLP::~ZrAuditLP() { JoinOutputWorker(true); }

void ZrAuditLP::BuildMenus() {
    layerMenu = new QMenu(this);
    connect(layerMenu->addAction(tr("Open All")), &QAction::triggered, this, &ZrAuditLP::OnOpenAll);
    connect(layerMenu->addAction(tr("Close All")), &QAction::triggered, this, &ZrAuditLP::OnCloseAll);
    QMenu* appearance = layerMenu->addMenu(tr("Appearance"));
    connect(appearance->addAction(tr("Color")), &QAction::triggered, this, &ZrAuditLP::OnColorDlg);
    showTracesAction = layerMenu->addAction(tr("Show Traces"));
    showFlashesAction = layerMenu->addAction(tr("Show Flashes"));
    // Both entries start ticked, but OnLayerRightClick sets them from the clicked layer each time
    // before the menu opens.
    for (QAction* toggle : {showTracesAction, showFlashesAction}) {
        toggle->setCheckable(true);
        toggle->setChecked(true);
    }
    // triggered, not toggled: checking the entries before the menu shows
    // changes no layer.
    connect(showTracesAction, &QAction::triggered, this, &ZrAuditLP::OnShowTraces);
    connect(showFlashesAction, &QAction::triggered, this, &ZrAuditLP::OnShowFlashes);
    connect(layerMenu->addAction(tr("ApertureList")), &QAction::triggered, this, &ZrAuditLP::OnApertureList);
    connect(layerMenu->addAction(tr("DrlFormat")), &QAction::triggered, this, &ZrAuditLP::OnDrlFormat);
    connect(layerMenu->addAction(tr("outputLayer")), &QAction::triggered, this, &ZrAuditLP::OutPutLayerGerber);

    affectedMenu = new QMenu(this);
    connect(affectedMenu->addAction(tr("Affected None")), &QAction::triggered, this, &ZrAuditLP::onAffectedNone);
    connect(affectedMenu->addAction(tr("Affected All")), &QAction::triggered, this, &ZrAuditLP::onAffectedAll);
    connect(affectedMenu->addAction(tr("Affected Board ")), &QAction::triggered, this, &ZrAuditLP::onAffectedBoard);
}

// The slots named on_..._clicked fit Qt's connection by object name, which setupUi does not switch
// on. A call of connectSlotsByName added there would make them run twice per click.
void ZrAuditLP::ConnectForm() {
    // Qt 5 has this signal with an int and with a string, so the overload must be picked
    // explicitly.
    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(ui->comboBox_color, indexChanged, this, &ZrAuditLP::OnPCBColChanged);
    connect(ui->comboBox_sur, indexChanged, this, &ZrAuditLP::OnSurfChanged);
    connect(ui->comboBox_step, &QComboBox::currentTextChanged, this, &ZrAuditLP::OnStepTextChanged);
    // This and the next two connect a signal to a signal: the panel only passes the click on to
    // whoever listens.
    connect(ui->btn_dfm, &QPushButton::clicked, this, &ZrAuditLP::Btn_dfm_clicked);
    connect(ui->btn_sizeCal, &QPushButton::clicked, this, &ZrAuditLP::Btn_sizeCal_clicked);
    connect(ui->btn_append, &QPushButton::clicked, this, &ZrAuditLP::Btn_append_clicked);
    connect(ui->btn_sim, &QPushButton::clicked, this, &ZrAuditLP::on_btn_sim_clicked);
    connect(ui->btn_sort, &QPushButton::clicked, this, &ZrAuditLP::on_btn_sort_clicked);
    // The clicked signal answers the user alone; setChecked calls from code do not reach these
    // slots.
    connect(ui->btn_top, &QRadioButton::clicked, this, &ZrAuditLP::on_btn_top_clicked);
    connect(ui->btn_bottom, &QRadioButton::clicked, this, &ZrAuditLP::on_btn_bottom_clicked);
    connect(ui->checkBox, &QCheckBox::clicked, this, &ZrAuditLP::on_checkBox_clicked);
    connect(ui->output_sum_dia_btn, &QPushButton::clicked, this, &ZrAuditLP::on_output_sum_dia_btn_clicked);
}

// ---- Rows ----

int ZrAuditLP::RowCount() const { return ui->listWidget->count(); }

// An index out of range gives a null item and so a null row, which lets callers loop without
// checking the range first.
ZrLayerItem* ZrAuditLP::Row(int index) const {
    QListWidgetItem* item = ui->listWidget->item(index);
    return item ? qobject_cast<ZrLayerItem*>(ui->listWidget->itemWidget(item)) : nullptr;
}

void ZrAuditLP::AppendRow() {
    // Constructing the item with the list appends it at the end. The row widget is made without a
    // parent because setItemWidget hands it to the list.
    auto* item = new QListWidgetItem(ui->listWidget);
    item->setSizeHint(QSize(200, 20));
    auto* row = new ZrLayerItem();
    row->winMsg = winMsg;
    row->SetListWidget(ui->listWidget);
    ui->listWidget->setItemWidget(item, row);
    connect(row, &ZrLayerItem::UpdateAll, this, &ZrAuditLP::OnUpdateAll);
    connect(row, &ZrLayerItem::RightClick, this, &ZrAuditLP::OnLayerRightClick);
}

void ZrAuditLP::RemoveRow(int index) {
    QListWidgetItem* item = ui->listWidget->item(index);
    if (!item) return;
    if (ZrLayerItem* row = Row(index)) {
        // Taken out first, so that the set never holds the pointer of a deleted row.
        appendedRows.remove(row);
        // Unbound at once, deleted once the event that removed it is over
        // (the row may be the sender).
        row->SetLayerref(nullptr);
        row->hide();
        row->deleteLater();
    }
    // Deleting the item takes it out of the list, and the rows behind it move up by one index.
    delete item;
}

void ZrAuditLP::NumberRows() {
    const int count = RowCount();
    for (int i = 0; i < count; ++i) {
        if (ZrLayerItem* row = Row(i)) {
            row->SetNumber(i + 1);
            row->SetIsLast(i == count - 1);
        }
    }
}

// Each row is given the reference it already holds, so the references must still be alive here;
// after a job change the rows need SetJobStep instead.
void ZrAuditLP::RebindRows() {
    for (int i = 0; i < RowCount(); ++i) {
        if (ZrLayerItem* row = Row(i)) {
            row->winMsg = winMsg;
            row->SetLayerref(row->GetLayerref());
            row->update();
        }
    }
}

bool ZrAuditLP::SetJobStep(ZrJob* newJob, ZrStep* newStep) {
    job = newJob;
    step = newStep;
    // Remembered for ShowsReplacedJob, which compares it with the serial the workspace has later.
    shownJobSerial = Workspace() ? Workspace()->GetJobSerial() : 0;
    // The job's order, not the step's.
    std::vector<ZrLayerref*> refs;
    // Without a job or a step the list stays empty, and the loops below then remove every row.
    if (job && step)
        for (ZrLayer* layer : job->GetLayers())
            if (ZrLayerref* ref = step->GetLayerrefByLayer(layer)) refs.push_back(ref);
    // Rows are reused rather than rebuilt. With 8 rows and 6 layers two rows go from the front,
    // with 5 rows and 7 layers two are added, and then each row is bound anew, so it does not
    // matter which ones survived.
    const int wanted = static_cast<int>(refs.size());
    while (RowCount() > wanted) RemoveRow(0);
    while (RowCount() < wanted) AppendRow();
    // A reused row may have stood for an appended file before, so the marks are collected afresh.
    appendedRows.clear();
    for (int i = 0; i < wanted; ++i) {
        ZrLayerItem* row = Row(i);
        row->winMsg = winMsg;
        row->SetLayerref(refs[i]);
        if (refs[i]->GetLayer() && refs[i]->GetLayer()->isAppendFile()) appendedRows.insert(row);
    }
    NumberRows();
    return true;
}

void ZrAuditLP::UpdateJobInfo() {
    // Clearing and filling the box changes its text, which would call OnStepTextChanged and switch
    // the work step to the first one added. The blocker lasts to the end of the method and so
    // covers the final selection too.
    const QSignalBlocker quiet(ui->comboBox_step);
    ui->label_job->setText(tr("Job:"));
    ui->comboBox_step->clear();
    if (!job) return;
    ui->label_job->setText(tr("Job: ") + QString::fromWCharArray(job->GetJobName()));
    // A long name runs past the frame: the tip shows it whole.
    ui->label_job->setToolTip(ui->label_job->text());
    for (ZrStep* s : job->GetSteps()) ui->comboBox_step->addItem(QString::fromWCharArray(s->GetStepName()));
    if (step) ui->comboBox_step->setCurrentText(QString::fromWCharArray(step->GetStepName()));
}

void ZrAuditLP::ClearItem() {
    {
        // Emptying the box must not reach OnStepTextChanged while job is still set.
        const QSignalBlocker quiet(ui->comboBox_step);
        ui->label_job->setText(tr("Job:"));
        ui->label_job->setToolTip(QString());
        ui->comboBox_step->clear();
    }
    while (RowCount() > 0) RemoveRow(0);
    appendedRows.clear();
    // Nothing of the job is kept: the commands that act on the step find
    // none until a job is shown again.
    job = nullptr;
    step = nullptr;
    currentLayerref = nullptr;
}

// Compares serials and not pointers, since a new job may lie at the address of the old one. Rows
// filled at serial 4 are outdated once the workspace reports 5; without a job or a workspace the
// answer is false.
bool ZrAuditLP::ShowsReplacedJob() const {
    const ZrWorkspace* ws = Workspace();
    return job && ws && ws->GetJobSerial() != shownJobSerial;
}

void ZrAuditLP::clearAppendLayerItem() {
    // Runs backwards because a removal shifts the rows behind it: with rows 2 and 3 marked, 3 goes
    // first and 2 keeps its index.
    for (int i = RowCount() - 1; i >= 0; --i)
        if (appendedRows.contains(Row(i))) {
            // The menu entries must not act on a layer whose row is gone.
            if (Row(i)->GetLayerref() == currentLayerref) currentLayerref = nullptr;
            RemoveRow(i);
        }
    NumberRows();
}

void ZrAuditLP::OnUpdateAll() { RebindRows(); }

void ZrAuditLP::OnUpdateLayer() {
    DeskShell* document = winMsg ? winMsg->mainWidget : nullptr;
    ZrGLWidget* view = document ? document->GetCurrentGLWidget() : nullptr;
    if (!view || !view->winMsg || !view->winMsg->workspace) return;
    winMsg = view->winMsg;
    ZrJob* current = winMsg->workspace->GetCurJob();
    ZrStep* work = current ? current->GetWorkStep() : nullptr;
    // Has to come before SetJobStep, as it resets job and step to null.
    ClearItem();
    SetJobStep(current, work);
    // ClearItem emptied the job line and the step list: they show the job
    // again.
    UpdateJobInfo();
}

void ZrAuditLP::OnStepTextChanged(const QString& text) {
    // When the job does not take the name, the panel keeps its step and rows.
    if (!job || !job->SetWorkStep(text.toStdWString().c_str())) return;
    step = job->GetWorkStep();
    // The rows move to the references of the new step before anything is redrawn.
    SetJobStep(job, step);
    Redraw();
    OnUpdateAll();
}

// ---- Menus ----

void ZrAuditLP::OnLayerRightClick(ZrLayerref* layerref, bool is_left_btn) {
    // popup returns at once and the chosen entry fires later, so the layer is kept in a member. A
    // null layer is stored too and makes the layer entries do nothing.
    currentLayerref = layerref;
    if (layerref) {
        showTracesAction->setChecked(layerref->GetShowTraces());
        showFlashesAction->setChecked(layerref->GetShowFlashes());
    }
    (is_left_btn ? affectedMenu : layerMenu)->popup(QCursor::pos());
}

// The model changes first, then the board and the rows follow, so both show the new state.
void ZrAuditLP::ApplyToStep(void (ZrStep::*command)()) {
    if (!step) return;
    (step->*command)();
    Redraw();
    RebindRows();
}

void ZrAuditLP::OnOpenAll() { ApplyToStep(&ZrStep::SetAllLayerOn); }

void ZrAuditLP::OnCloseAll() { ApplyToStep(&ZrStep::SetAllLayerOff); }

void ZrAuditLP::onAffectedAll() { ApplyToStep(&ZrStep::SetAllAffectOn); }

void ZrAuditLP::onAffectedNone() { ApplyToStep(&ZrStep::SetAllAffectOff); }

void ZrAuditLP::onAffectedBoard() { ApplyToStep(&ZrStep::SetAllAffectBoardOn); }

void ZrAuditLP::OnShowTraces(bool checked) {
    if (!currentLayerref) return;
    currentLayerref->SetShowTraces(checked);
    Redraw();
}

void ZrAuditLP::OnShowFlashes(bool checked) {
    if (!currentLayerref) return;
    currentLayerref->SetShowFlashes(checked);
    Redraw();
}

// Calling an empty std::function throws, so an unset callback counts as no run.
bool ZrAuditLP::RunHoldsBoard() const { return refuseDuringRun && refuseDuringRun(); }

void ZrAuditLP::OnApertureList() {
    // RunHoldsBoard comes last because it may show a message, which is pointless when there is no
    // layer to list.
    if (!currentLayerref || RunHoldsBoard()) return;
    Q_EMIT ApertureListRequested(currentLayerref);
    // Made on first use and kept as a child of the panel. The bridge and the layer are set on each
    // opening, since both may have changed since the last one.
    if (!apertureListDlg) apertureListDlg = new ZrApertureList(this);
    apertureListDlg->SetBridge(winMsg);
    apertureListDlg->SetLayer(currentLayerref);
    apertureListDlg->refreshApertureList();
    apertureListDlg->show();
}

void ZrAuditLP::on_btn_sort_clicked() {
    if (!Ready() || RunHoldsBoard()) return;
    if (!layerSortDlg) layerSortDlg = new ZrLayerSort(this);
    layerSortDlg->winMsg = winMsg;
    if (layerSortDlg->InitLayerList()) layerSortDlg->show();
}

QList<ZrBoardDialog*> ZrAuditLP::BoardDialogs() {
    QList<ZrBoardDialog*> dialogs;
    // A null pointer means the dialog has not been opened yet, so it is left out and not created
    // here.
    if (drillFormatDlg) {
        drillFormatDlg->winMsg = winMsg;
        dialogs << drillFormatDlg;
    }
    if (layerSortDlg) {
        layerSortDlg->winMsg = winMsg;
        dialogs << layerSortDlg;
    }
    if (apertureListDlg) {
        apertureListDlg->SetBridge(winMsg);
        dialogs << apertureListDlg;
    }
    return dialogs;
}

void ZrAuditLP::OnCloseAllDlg() {
    if (drillFormatDlg) drillFormatDlg->close();
    if (layerSortDlg) layerSortDlg->close();
    if (apertureListDlg) apertureListDlg->close();
}

// ---- Shared ----

ZrWorkspace* ZrAuditLP::Workspace() const { return winMsg ? winMsg->workspace : nullptr; }

// Stricter than a non-null Workspace(): the bridge must also be flagged as ready.
bool ZrAuditLP::Ready() const { return winMsg && winMsg->ready && winMsg->workspace; }

void ZrAuditLP::Redraw() const {
    if (ZrWorkspace* ws = Workspace()) ws->WorldRedraw();
}

void ZrAuditLP::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update();
}

// The button's position is relative to topwidget, so both tops are added, plus a fixed 70. With
// topwidget at 11, 11 and the button at 0 inside it, the result starts at 11, 81. The left edge is
// that of topwidget, which fits while its layout has no left margin.
QRect ZrAuditLP::GetDfmButtonRect() const {
    const QRect top = ui->topwidget->frameGeometry();
    const QRect button = ui->btn_dfm->frameGeometry();
    return QRect(top.left(), top.top() + button.top() + 70, button.width(), button.height());
}
