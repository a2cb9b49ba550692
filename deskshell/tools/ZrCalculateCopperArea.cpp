/*
 * Measures the copper coverage of a job's signal layers and lists it as percentages. A click on
 * the calculation button starts a worker that runs MeasureJob under a process-wide lock and sends
 * the shares back through a queued signal. Meanwhile the click handler sits in the nested event
 * loop of a modal busy dialog. OnAreaResult stores the shares and hides that dialog, after which
 * the handler prints one line per share and joins the worker.
 */
#include "deskshell/tools/ZrCalculateCopperArea.h"

#include <QTextDocument>

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <map>

#include "auditcore/copper/AreaAnalyze.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/shell/ZrLoadingDialog.h"
#include "platform/ThreadHandOver.h"

namespace {

// Yields null when the bridge, its workspace or the current job is absent, so callers need a
// single check.
ZrJob* JobOf(const ZrWinMsg* bridge) {
    ZrWorkspace* ws = bridge ? bridge->workspace : nullptr;
    return ws ? ws->GetCurJob() : nullptr;
}

}  // namespace

ZrCalculateCopperArea::ZrCalculateCopperArea(QWidget* parent) : ZrDialog(parent) {
    // A queued signal needs its argument type registered by name, or Qt cannot deliver it. The
    // static makes this happen once per process.
    static const int registered = qRegisterMetaType<ZrCopperAreaShares>("ZrCopperAreaShares");
    Q_UNUSED(registered);
    setObjectName(QStringLiteral("ZrCalculateCopperArea"));
    setWindowTitle(tr("ZrCalculateCopperArea"));
    resize(400, 291);
    BuildForm();
    connect(ok_btn, &QPushButton::clicked, this, &ZrCalculateCopperArea::on_ok_btn_clicked);
    connect(close_btn, &QPushButton::clicked, this, &ZrCalculateCopperArea::on_close_btn_clicked);
    // The worker's signal is always queued, so the shares reach this
    // dialog on its own thread.
    connect(this, &ZrCalculateCopperArea::anlyzeSucceed, this, &ZrCalculateCopperArea::OnAreaResult,
            Qt::QueuedConnection);
}

// The function-local static is shared by all instances of the dialog and is initialised once even
// when threads race for it.
std::mutex& ZrCalculateCopperArea::CalculationMutex() {
    static std::mutex mutex;
    return mutex;
}

ZrCalculateCopperArea::~ZrCalculateCopperArea() {
    // The worker's lambda uses this object, so it has to end before the members go. The busy
    // dialog has no parent and must be deleted by hand; deleting null does nothing.
    m_worker.Wait();
    delete m_busy.data();
}

void ZrCalculateCopperArea::BuildForm() {
    auto* outer = new QVBoxLayout(this);
    textEdit = new QTextEdit(this);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setReadOnly(true);
    outer->addWidget(textEdit, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    ok_btn = new QPushButton(tr("Calculation"), this);
    ok_btn->setObjectName(QStringLiteral("ok_btn"));
    close_btn = new QPushButton(tr("Close"), this);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    for (QPushButton* b : {ok_btn, close_btn}) {
        // Keeps the Enter key from pressing either button in the dialog.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
}

ZrCopperAreaShares ZrCalculateCopperArea::MeasureJob(ZrJob* job) {
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return {};
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    AreaAnalyze area;
    area.bCopperArea = true;
    area.bGoldArea = false;
    // Inner layers come back in mapLayerRatio, whereas top and bottom have their own ratio fields
    // and are merged into the map below.
    area.vecOtherLayer = layers.vecInnerSignal;
    area.pTopSignal = layers.pTopSignal;
    area.pBotSignal = layers.pBotSignal;
    area.pTopMask = layers.pTopMask;
    area.pBotMask = layers.pBotMask;
    area.pDrillLayer = layers.pMainDrill;
    area.StartAnalyze();
    // The copper pass measures the bottom signal layer whenever it is set,
    // whether or not a bottom solder mask exists.
    std::map<const ZrLayerref*, double> shares(area.mapLayerRatio.begin(), area.mapLayerRatio.end());
    if (area.pTopSignal) shares[area.pTopSignal] = area.dTopCopperRatio;
    if (area.pBotSignal) shares[area.pBotSignal] = area.dBotCopperRatio;
    ZrCopperAreaShares out;
    // Walking the job's layers gives a stable order; the map itself is sorted by pointer address.
    // Layers without a measured share are left out.
    for (ZrLayer* layer : job->GetLayers()) {
        const auto found = shares.find(step->GetLayerrefByLayer(layer));
        if (found != shares.end()) out.push_back({QString::fromWCharArray(layer->GetName()), found->second});
    }
    return out;
}

QString ZrCalculateCopperArea::ResultLine(const ZrCopperAreaShare& share) {
    // The share is a fraction shown without decimals: 0.456 becomes 45.6 and prints as 46%.
    return share.layerName + QStringLiteral(":  ") + QString::number(share.share * 100, 'f', 0) +
           QStringLiteral("%");
}

ZrLoadingDialog* ZrCalculateCopperArea::BusyDialog() const {
    return m_busy.data();
}

void ZrCalculateCopperArea::BoardChanged(ZrBoardChange change) {
    // Has to be read before the clearing below, which would make it false every time.
    const bool held = !m_shares.empty() || !textEdit->document()->isEmpty();
    m_shares.clear();
    clearResult();
    ShowBoardNotice(this, change, false, held);
}

void ZrCalculateCopperArea::clearResult() {
    textEdit->clear();
}

ZrLoadingDialog* ZrCalculateCopperArea::ShowBusy() {
    // Created without a parent, so its lifetime rests on the click handler's deleteLater or on the
    // destructor.
    auto* busy = new ZrLoadingDialog(nullptr);
    busy->SetState(0);
    busy->setGeometry(QRect(frameGeometry().topLeft(), size()));
    busy->setModal(true);
    return busy;
}

void ZrCalculateCopperArea::on_ok_btn_clicked() {
    ZrJob* job = JobOf(winMsg);
    // Events still run during the busy loop, so a second call is refused while a worker or a busy
    // dialog exists.
    if (!job || !job->GetWorkStep() || m_worker.Busy() || m_busy) return;
    m_busy = ShowBusy();
    // Reset before the worker starts; a flag left from the previous run would end the waiting loop
    // at once.
    m_resultArrived = false;
    ok_btn->setEnabled(false);
    m_worker.Start(winMsg->workspace, [this, job] {
        ZrCopperAreaShares shares;
        {
            // The lock covers the measurement only and is released before the signal goes out.
            std::lock_guard<std::mutex> lock(CalculationMutex());
            shares = MeasureJob(job);
        }
        platform::EmitAcross([&] { Q_EMIT anlyzeSucceed(shares); });
    });
    // The dialog can be deleted inside exec(), so no member may be touched afterwards until this
    // pointer has been checked.
    const QPointer<ZrCalculateCopperArea> self(this);
    m_busy->StartMovie();
    // A busy dialog put away early (Escape) comes back until the shares
    // arrive; the dialog may go away meanwhile with the window that owns it.
    while (self && !m_resultArrived && m_busy) m_busy->exec();
    if (!self) return;
    textEdit->clear();
    for (const ZrCopperAreaShare& share : m_shares) textEdit->append(ResultLine(share));
    if (m_busy) {
        m_busy->StopMovie();
        m_busy->deleteLater();
    }
    // deleteLater acts only later, and until then the pointer would stay set and make the next
    // click return early.
    m_busy = nullptr;
    m_worker.Wait();
    ok_btn->setEnabled(true);
}

// The flag and the hide belong together: hiding ends exec(), and the flag keeps the waiting loop
// from opening the busy dialog again.
void ZrCalculateCopperArea::OnAreaResult(const ZrCopperAreaShares& shares) {
    m_shares = shares;
    m_resultArrived = true;
    if (m_busy) m_busy->hide();
}

void ZrCalculateCopperArea::on_close_btn_clicked() {
    // Only hides the dialog, so the listed lines are still there when it is shown again.
    hide();
}
