/*
 * Drives a loading dialog from two timers, one for the bar and one for the dots of the text.
 * OnShowProgressDlg() resets the run, OnStartType() switches between following the workspace
 * counters (phase 0) and creeping without them, and OnCloseProgressDlg() stops both timers and
 * fills the bar. Once a conversion has begun, m_converted stays set until the next show, so the
 * import after it fills only the last fifth of the bar.
 */
#include "deskshell/boardview/ZrLoadFileProgress.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/net/ZrNetConnect.h"

namespace {

constexpr int kProgressTickMs = 250;
constexpr int kTextTickMs = 500;
constexpr int kCreepLimit = 80;

}  // namespace

ZrLoadFileProgress::ZrLoadFileProgress(QWidget* parent) : ZrDialog(parent) {
    BuildForm();
    m_progressTimer = new QTimer(this);
    connect(m_progressTimer, &QTimer::timeout, this, &ZrLoadFileProgress::OnUpdateProgress);
    m_textTimer = new QTimer(this);
    connect(m_textTimer, &QTimer::timeout, this, &ZrLoadFileProgress::OnUpdateUi);
    m_bar->setMaximum(100);
}

ZrLoadFileProgress::~ZrLoadFileProgress() = default;

void ZrLoadFileProgress::BuildForm() {
    setObjectName(QStringLiteral("ZrLoadFileProgress"));
    setWindowModality(Qt::WindowModal);
    resize(516, 138);
    setWindowTitle(tr("ZrLoadFileProgress"));
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(tr("Loading ..."), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setMaximumHeight(15);
    m_pause = new QPushButton(tr("Pause"), this);
    m_pause->setObjectName(QStringLiteral("btn_pause"));
    m_pause->setMaximumHeight(25);
    m_pause->setEnabled(false);
    // Named after the button, but connected here: the automatic connection
    // by name would need the form class.
    connect(m_pause, &QPushButton::clicked, this, &ZrLoadFileProgress::on_btn_pause_clicked);
    auto* row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(m_pause);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addLayout(row);
}

// With total 200 and done 50, a plain import gives 50 x 100 / 200 = 25 and a converted one 80 + 50
// x 20 / 200 = 85. The product is taken in 64 bits so that a large count cannot overflow before
// the division.
int ZrLoadFileProgress::ImportValue(int total, int done, bool converted, int current) {
    if (total <= 0) return converted ? current : 0;
    const qint64 share = static_cast<qint64>(done) * (converted ? 20 : 100) / total;
    return static_cast<int>(std::clamp<qint64>(share + (converted ? kCreepLimit : 0), 0, 100));
}

void ZrLoadFileProgress::OnShowProgressDlg() {
    m_converted = false;
    m_bar->setValue(0);
    m_pause->setEnabled(false);
    m_creepStep = 30;
    show();
    m_progressTimer->start(kProgressTickMs);
    m_textTimer->start(kTextTickMs);
}

void ZrLoadFileProgress::OnStartType(const int& type) {
    m_phase = type;
    if (type != 0) {
        m_pause->setEnabled(true);
        m_converted = true;
        return;
    }
    m_pause->setEnabled(false);
    // Starting again brings back the 250 ms tick that the creep may have stretched.
    m_progressTimer->start(kProgressTickMs);
    m_textTimer->start(kTextTickMs);
}

void ZrLoadFileProgress::OnCloseProgressDlg() {
    m_progressTimer->stop();
    m_textTimer->stop();
    // Has to come before close(), because closeEvent() refuses while the bar reads anything but
    // 100.
    m_bar->setValue(100);
    close();
}

void ZrLoadFileProgress::dynamicSetTimerTime(int value) {
    // The creep slows down at 30, 40, ... 80.
    if (value != m_creepStep) return;
    // At 30 the interval becomes (30 - 20) / 5 x 250 = 500 ms, at 40 it is 1000 ms and at 80 it is
    // 3000 ms. The step then moves on, so each threshold acts once per run.
    m_progressTimer->setInterval((m_creepStep - 20) / 5 * kProgressTickMs);
    m_creepStep += 10;
}

void ZrLoadFileProgress::OnUpdateProgress() {
    if (m_phase != 0) {
        dynamicSetTimerTime(m_bar->value());
        if (m_bar->value() < kCreepLimit) m_bar->setValue(m_bar->value() + 1);
        return;
    }
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    if (!ws) return;
    m_bar->setValue(ImportValue(ws->total.load(), ws->done.load(), m_converted, m_bar->value()));
}

void ZrLoadFileProgress::OnUpdateUi() {
    // Raised before it is shown and set back to 1 after 6, so the ticks cycle through two to six
    // dots.
    ++m_dots;
    m_label->setText(tr("Loading") + QString(m_dots, QLatin1Char('.')));
    if (m_dots >= 6) m_dots = 1;
}

void ZrLoadFileProgress::on_btn_pause_clicked() {
    // Disabled at once so that one conversion gets one stop request; the next nonzero
    // OnStartType() enables it again.
    m_pause->setEnabled(false);
    ZrNetConnect::GetInstance()->StopProcessResult();
}

void ZrLoadFileProgress::closeEvent(QCloseEvent* event) {
    if (m_bar->value() != 100) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT BeClosed();
}
