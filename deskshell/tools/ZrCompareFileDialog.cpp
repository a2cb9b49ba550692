/*
 * Finds the layers of the open job that have a copy named with a suffix, compares them on a worker
 * thread and shows which ones differ. A click starts StartComparison, whose worker sends its
 * records by queued signal to onUpdateResultSignal; that slot drops, repeats or accepts the run,
 * and showResults fills the table. A row's check button outlines the differences on the board and
 * centres the view on one. Records hold raw layer pointers, so each run remembers its bridge,
 * workspace, job and serial, and results are used only while these still match.
 */
#include "deskshell/tools/ZrCompareFileDialog.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "platform/ThreadHandOver.h"

namespace {

// This suffix alone ties a copy to its original: "top" is paired with "top_1".
const QString kCopySuffix = QStringLiteral("_1");

// Dereferences the layer reference, so it may be called only for records known to be current. A
// null reference, or one without a layer, gives an empty name.
QString LayerName(const ZrLayerref* ref) {
    return ref && ref->GetLayer() ? QString::fromWCharArray(ref->GetLayer()->GetName()) : QString();
}

// Blocks in a nested event loop until the user dismisses the box, so other events can be handled
// before it returns.
void ShowCompareMessage(QWidget* parent, const QString& text) {
    ZrMessageBox box(parent);
    box.setText(text);
    box.addButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

ZrCompareFileDialog::ZrCompareFileDialog(QWidget* parent) : ZrDialog(parent) {
    // The queued updateResultSignal can carry the records only once their type is registered; the
    // static does this once per process.
    static const int registered = qRegisterMetaType<ZrCompareRecords>("ZrCompareRecords");
    Q_UNUSED(registered);
    setObjectName(QStringLiteral("ZrCompareFileDialog"));
    resize(538, 441);
    BuildForm();
    // Has to follow BuildForm, which creates the table this call resets.
    initCompareTable();
    connect(pushButton_compare, &QPushButton::clicked, this, &ZrCompareFileDialog::on_pushButton_compare_clicked);
    connect(pushButton_open, &QPushButton::clicked, this, &ZrCompareFileDialog::on_pushButton_open_clicked);
    connect(close_btn, &QPushButton::clicked, this, &ZrCompareFileDialog::on_close_btn_clicked);
    connect(this, &ZrCompareFileDialog::showDifferentBtnClicked, this,
            &ZrCompareFileDialog::onShowDifferentBtnClicked);
    // Always queued: the worker's records become the results on this
    // dialog's thread.
    connect(this, &ZrCompareFileDialog::updateResultSignal, this, &ZrCompareFileDialog::onUpdateResultSignal,
            Qt::QueuedConnection);
    setWindowTitle(tr("Compare File"));
}

// One mutex for the whole process, so comparisons started from different dialogs run one after
// another.
std::mutex& ZrCompareFileDialog::ComparisonMutex() {
    static std::mutex mutex;
    return mutex;
}

ZrCompareFileDialog::~ZrCompareFileDialog() {
    // The worker's lambda emits through this object, so it must have ended before the members are
    // destroyed.
    m_worker.Wait();
}

void ZrCompareFileDialog::BuildForm() {
    auto* outer = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout();
    label = new QLabel(tr("File"), this);
    label->setObjectName(QStringLiteral("label"));
    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    pushButton_open = new QPushButton(tr("open"), this);
    pushButton_open->setObjectName(QStringLiteral("pushButton_open"));
    fileRow->addWidget(label);
    fileRow->addWidget(lineEdit, 1);
    fileRow->addWidget(pushButton_open);
    outer->addLayout(fileRow);
    groupBox = new QGroupBox(tr("List"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* inside = new QVBoxLayout(groupBox);
    tableWidget = new QTableWidget(groupBox);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Cell texts double as keys, since markDifferent finds rows by the name in column 0; an edited
    // cell would no longer match.
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    inside->addWidget(tableWidget);
    outer->addWidget(groupBox, 1);
    auto* bottom = new QHBoxLayout();
    state_label = new QLabel(this);
    state_label->setObjectName(QStringLiteral("state_label"));
    pushButton_compare = new QPushButton(tr("Compare"), this);
    pushButton_compare->setObjectName(QStringLiteral("pushButton_compare"));
    close_btn = new QPushButton(tr("Close"), this);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    bottom->addWidget(state_label, 1);
    for (QPushButton* b : {pushButton_compare, close_btn}) {
        b->setMinimumSize(120, 30);
        // Enter in the file edit should not press a button, so auto-default is switched off here
        // and for the open button below.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    pushButton_open->setAutoDefault(false);
    outer->addLayout(bottom);
}

// Lists pairs in the job's layer order. The result is empty without a job, without a work step or
// when no layer has a copy, and the compare button treats these cases alike.
std::vector<std::pair<QString, QString>> ZrCompareFileDialog::LayerPairs(ZrJob* job) {
    std::vector<std::pair<QString, QString>> pairs;
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return pairs;
    for (ZrLayer* layer : job->GetLayers()) {
        // A layer of the job counts only if the work step references it, and the copy is looked up
        // in the same step.
        if (!step->GetLayerrefByLayer(layer)) continue;
        // For a layer "l2" this looks up "l2_1". A copy is itself tested as an original too, so
        // "l2_1" would pair with "l2_1_1" if that existed.
        const std::wstring copy = std::wstring(layer->GetName()) + kCopySuffix.toStdWString();
        if (!step->GetLayerrefByName(copy.c_str())) continue;
        const QString name = QString::fromWCharArray(layer->GetName());
        pairs.emplace_back(name, name + kCopySuffix);
    }
    return pairs;
}

// Resets the table only and leaves m_results alone, because showResults calls it just before
// reading the records.
void ZrCompareFileDialog::ResetTable() {
    tableWidget->setColumnCount(4);
    tableWidget->setRowCount(0);
    // clear() removes the header texts as well, so the labels have to be set after it. The fourth
    // column holds the check buttons and has no title.
    tableWidget->clear();
    tableWidget->setHorizontalHeaderLabels({tr("Orginal File"), tr("Compare File"), tr("State"), QString()});
}

// Unlike ResetTable, this also forgets the last outcome, taking the dialog back to the state of
// nothing compared yet.
void ZrCompareFileDialog::initCompareTable() {
    ResetTable();
    m_allEqual = false;
    m_results.clear();
}

// Fills the two name columns only; the state item and the check button are added by showResults.
void ZrCompareFileDialog::addResultRow(const QString& layerName, const QString& compareName) {
    const int row = tableWidget->rowCount();
    tableWidget->insertRow(row);
    tableWidget->setItem(row, 0, new QTableWidgetItem(layerName));
    tableWidget->setItem(row, 1, new QTableWidgetItem(compareName));
}

void ZrCompareFileDialog::setCompareFilePath(const QString& path) {
    lineEdit->setText(path);
}

// Forgets the outcome and any waiting repeat request. When a run is still going, m_discard makes
// onUpdateResultSignal drop its records on arrival; when idle, the flag stays false.
void ZrCompareFileDialog::clearResult() {
    // A comparison that still runs read the job before the change.
    m_discard = m_worker.Busy();
    m_rerun = false;
    m_allEqual = false;
    m_results.clear();
}

int ZrCompareFileDialog::updateCompareLayers() {
    DropStaleResults();
    // Held results keep their table, and the return value counts records rather than layers: two
    // records of one layer give 2. An all-equal outcome holds no records, so it is replaced by the
    // plain list of pairs.
    if (!m_results.empty()) return static_cast<int>(m_results.size());
    ZrJob* job = winMsg && winMsg->workspace ? winMsg->workspace->GetCurJob() : nullptr;
    if (!job) return 0;
    state_label->clear();
    initCompareTable();
    for (const auto& pair : LayerPairs(job)) addResultRow(pair.first, pair.second);
    showResults();
    return 0;
}

void ZrCompareFileDialog::SetBusy(bool busy) {
    // No second comparison and no new append while the worker reads the job.
    pushButton_compare->setEnabled(!busy);
    pushButton_open->setEnabled(!busy);
}

void ZrCompareFileDialog::on_pushButton_compare_clicked() {
    // A request during a run is remembered as one flag, so several such requests lead to a single
    // further run, started by onUpdateResultSignal.
    if (m_worker.Busy()) {
        m_rerun = true;
        return;
    }
    ZrJob* job = winMsg && winMsg->workspace ? winMsg->workspace->GetCurJob() : nullptr;
    m_results.clear();
    m_allEqual = false;
    // LayerPairs accepts a null job. Getting past this check proves that the bridge, workspace,
    // job and work step exist, which StartComparison relies on without testing again.
    if (LayerPairs(job).empty()) {
        // Without a single pair there is no outcome to report as normal.
        ResetTable();
        state_label->setText(tr("Nothing to compare"));
        ShowCompareMessage(this, tr("There is nothing to compare: no layer has a compared copy."));
        return;
    }
    StartComparison();
}

// Callers must have made sure of a bridge, a workspace and a current job. The compare click does
// so through LayerPairs, the repeat run through RunStillCurrent.
void ZrCompareFileDialog::StartComparison() {
    ZrJob* job = winMsg->workspace->GetCurJob();
    state_label->setText(tr("Comparing..."));
    // Paints the label at once instead of waiting for the next pass of the event loop.
    state_label->repaint();
    SetBusy(true);
    m_discard = false;
    // Remembers what this run belongs to. The serial is kept beside the job pointer because a new
    // job may be allocated at the address of an old one.
    m_runBridge = winMsg;
    m_runWorkspace = winMsg->workspace;
    m_runJob = job;
    m_runSerial = winMsg->workspace->GetJobSerial();
    m_worker.Start(winMsg->workspace, [this, job] {
        ZrCompareRecords records;
        {
            // The lock ends with this block, before the signal is sent, so the next comparison
            // need not wait for the delivery.
            std::lock_guard<std::mutex> lock(ComparisonMutex());
            ZrComapreLayerref compare;
            compare.pJob = job;
            compare.startCompare();
            records = std::move(compare.vecResults);
        }
        platform::EmitAcross([&] { Q_EMIT updateResultSignal(records); });
    });
}

// Runs on the dialog's thread and decides in a fixed order: repeat if asked to, drop if stale,
// otherwise accept. The buttons are enabled again only when no further run starts.
void ZrCompareFileDialog::onUpdateResultSignal(const ZrCompareRecords& records) {
    // The worker has sent its last word; joining it takes no time.
    m_worker.Wait();
    // A second request runs again over the same job only: a job let go of
    // meanwhile may still be loading.
    if (m_rerun && RunStillCurrent()) {
        // Cleared before the restart, or each finished run would start another one. The records
        // just received are dropped in favour of the new run's.
        m_rerun = false;
        StartComparison();
        return;
    }
    m_rerun = false;
    SetBusy(false);
    // The job was replaced, closed or appended to meanwhile, or the dialog
    // now shows another design: the records name layers that may be gone.
    const bool stale = m_discard || !RunStillCurrent() ||
                       !std::all_of(records.begin(), records.end(), [this](const auto& r) { return CurrentRecord(r); });
    // A single outdated record discards the whole set, so the held results always come from one
    // consistent run.
    if (stale) {
        m_discard = false;
        state_label->clear();
        return;
    }
    m_results = records;
    // A run starts only when at least one pair exists, so no records means that the pairs matched.
    // m_allEqual tells this apart from nothing compared yet, which also has empty results.
    if (m_results.empty()) {
        m_allEqual = true;
        ShowCompareMessage(this, tr("File comparison is normal"));
    }
    showResults();
    state_label->setText(m_allEqual ? tr("Comparing Finish File comparison is normal") : tr("Comparing Finish"));
}

// Does nothing until there is an outcome. It first collects one row per layer name, then gives the
// rows their button and state, and last marks the names that have records.
void ZrCompareFileDialog::showResults() {
    if (!m_allEqual && m_results.empty()) return;
    ResetTable();
    QStringList names;
    for (const auto& record : m_results) {
        const QString name = LayerName(record.pLayer);
        // One layer can have several records: three for "top" still make one row, and its check
        // button goes through all three.
        if (names.contains(name)) continue;
        names.append(name);
        addResultRow(name, LayerName(record.pCopyLayer));
    }
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        // Created without a parent because setCellWidget hands ownership to the table; removing
        // the row deletes the button.
        auto* check = new QPushButton(tr("check"));
        check->setStyleSheet(QStringLiteral("background-color: green; color: white;"));
        // The lambda captures the name by value, so it does not depend on the row number or on the
        // table item still existing.
        const QString name = tableWidget->item(row, 0)->text();
        connect(check, &QPushButton::clicked, this, [this, name] { Q_EMIT showDifferentBtnClicked(name); });
        tableWidget->setCellWidget(row, 3, check);
        tableWidget->setItem(row, 2, new QTableWidgetItem(tr("Equal")));
    }
    for (const QString& name : names) markDifferent(name);
}

// Expects the state item in column 2 to exist already, so showResults has to create it before
// calling this.
void ZrCompareFileDialog::markDifferent(const QString& layerName) {
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        if (tableWidget->item(row, 0)->text() != layerName) continue;
        tableWidget->item(row, 2)->setText(tr("different"));
        if (auto* check = qobject_cast<QPushButton*>(tableWidget->cellWidget(row, 3))) {
            check->setStyleSheet(QStringLiteral("background-color: red; color: white;"));
            check->setText(tr("check"));
        }
    }
}

// Compares the stored pointers with the step's present references by address and never
// dereferences them, so the test also works for records whose layers have been deleted.
bool ZrCompareFileDialog::CurrentRecord(const ZrComapreLayerref::CompareResult& record) const {
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    ZrStep* step = ws && ws->GetCurJob() ? ws->GetCurJob()->GetWorkStep() : nullptr;
    if (!step || !record.pLayer || !record.pCopyLayer) return false;
    const std::vector<ZrLayerref*> refs = step->GetAllLayerref();
    auto holds = [&refs](const ZrLayerref* ref) { return std::find(refs.begin(), refs.end(), ref) != refs.end(); };
    return holds(record.pLayer) && holds(record.pCopyLayer);
}

// True only while the dialog shows the same bridge, workspace, job and serial as when the run
// began. The null test on winMsg stands before the accesses that need it.
bool ZrCompareFileDialog::RunStillCurrent() const {
    if (m_worker.Outdated() || !winMsg || winMsg != m_runBridge || winMsg->workspace != m_runWorkspace) return false;
    ZrWorkspace* ws = winMsg->workspace;
    return ws && ws->GetCurJob() == m_runJob && ws->GetJobSerial() == m_runSerial;
}

void ZrCompareFileDialog::DropStaleResults() {
    // Without an outcome there is nothing to drop. Otherwise both members are cleared together,
    // which leads back to nothing compared yet.
    if ((m_results.empty() && !m_allEqual) || RunStillCurrent()) return;
    m_results.clear();
    m_allEqual = false;
}

// Outlines the record's boxes in every case, but moves the view and switches layers only when
// centre is set and a box exists. Returns true only if it did so. The caller must have checked
// winMsg and its workspace.
bool ZrCompareFileDialog::ShowRecord(const ZrComapreLayerref::CompareResult& record, bool centre) {
    ZrWorkspace* ws = winMsg->workspace;
    for (const BoundBox& box : record.boxes) SingleCheck::OutlineBox(ws, box, kBoxHalfWidth);
    if (!centre || record.boxes.empty()) return false;
    if (ZrContext* context = ws->GetActiveContext()) {
        // Shifts the view by the distance between the two centres and keeps its size, and so the
        // zoom. A view of x 0..100, y 0..80 has its centre at (50, 40); for a box centred at (70,
        // 30) it becomes x 20..120, y -10..70. The constructor takes both x limits before the y
        // limits.
        BoundBox view = context->GetViewMatrix();
        const AcGePoint2d from = view.Center();
        const AcGePoint2d to = record.boxes.front().Center();
        view = BoundBox(view.minx + to.x - from.x, view.maxx + to.x - from.x, view.miny + to.y - from.y,
                        view.maxy + to.y - from.y);
        context->SetViewMatrix(view);
    }
    ZrStep* step = ws->GetCurJob()->GetWorkStep();
    // Everything goes off first, then the compared pair comes on; the other way round the pair
    // would be hidden too.
    step->SetAllLayerOff();
    step->SetShowLayerref(record.pCopyLayer, true);
    step->SetShowLayerref(record.pLayer, true);
    Q_EMIT winMsg->UpdateLP();
    return true;
}

void ZrCompareFileDialog::onShowDifferentBtnClicked(const QString& layerName) {
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    if (!ws) return;
    // Earlier outlines are removed first, so only those of the clicked layer remain, even when no
    // record matches.
    if (ZrSpirit* overlay = ws->GetSpirit()) overlay->ClearGeo();
    DropStaleResults();
    bool centred = false;
    // CurrentRecord has to be tested before LayerName, which dereferences the layer pointer.
    for (const auto& record : m_results) {
        // Results of a job that has since been replaced are not drawn.
        if (!CurrentRecord(record) || LayerName(record.pLayer) != layerName) continue;
        // Centres on the first matching record that has boxes. ShowRecord stands on the left so
        // that it is called for each match, and "|| centred" keeps an earlier success. With
        // records of 0, 2 and 1 boxes, the second centres the view, the third is only outlined and
        // centred stays true.
        centred = ShowRecord(record, !centred) || centred;
    }
    // Zooming to the whole board would undo the centring on the first box.
    if (centred)
        ws->WorldRedraw();
    else
        ws->ZoomHome();
}

void ZrCompareFileDialog::on_pushButton_open_clicked() {
    // The dialog loads nothing itself: it passes the request on as a signal, without the text
    // typed in the file edit.
    Q_EMIT openUrl(QString());
}

void ZrCompareFileDialog::on_close_btn_clicked() {
    // Going through close() rather than hide() triggers closeEvent, which clears the outlines.
    close();
}

// The outlines lie on the workspace's overlay, not in this dialog, so they would stay on the board
// unless cleared here. Held results are kept, and a running comparison is not stopped.
void ZrCompareFileDialog::closeEvent(QCloseEvent* event) {
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    if (ws && ws->GetSpirit()) ws->GetSpirit()->ClearGeo();
    event->accept();
}
