/*
 * Builds the update window and ties it to the download worker it owns. The constructor lays out
 * the form, connects the worker's signals and only then starts the thread; from then on progress
 * and status texts arrive as queued calls. Closing the window and destroying it both set the
 * worker's stop flag and wait for the thread to end, so the worker does not outlive the window.
 */
#include "programs/updater/RIDeradivizEdadud.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "programs/updater/UpdateSystem.h"
#include "programs/updater/ZRThreadDownLoad.h"

void RIDeradivizEdadudClass::setupUi(QWidget* window) {
    window->setObjectName(QStringLiteral("RIDeradivizEdadud"));
    window->resize(600, 83);
    verticalLayout = new QVBoxLayout(window);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    displaywidget = new QWidget(window);
    displaywidget->setObjectName(QStringLiteral("displaywidget"));
    labelTip = new QLabel(displaywidget);
    labelTip->setObjectName(QStringLiteral("labelTip"));
    labelTip->setGeometry(10, 20, 561, 21);
    labelTip->setAlignment(Qt::AlignCenter);
    labelProgress = new QLabel(displaywidget);
    labelProgress->setObjectName(QStringLiteral("labelProgress"));
    labelProgress->setGeometry(10, 50, 61, 21);
    labelProgress->setAlignment(Qt::AlignCenter);
    progressDown = new QProgressBar(displaywidget);
    progressDown->setObjectName(QStringLiteral("progressDown"));
    progressDown->setGeometry(80, 50, 520, 23);
    progressDown->setValue(0);
    verticalLayout->addWidget(displaywidget);
    retranslateUi(window);
}

void RIDeradivizEdadudClass::retranslateUi(QWidget* window) {
    window->setWindowTitle(QCoreApplication::translate("RIDeradivizEdadudClass", "RIDeradivizEdadud"));
    labelTip->setText(QString());
    labelProgress->setText(QCoreApplication::translate("RIDeradivizEdadudClass", "Progress:"));
}

RIDeradivizEdadud::RIDeradivizEdadud(ZRThreadDownLoad* worker) : QWidget(nullptr), m_worker(worker) {
    ui.setupUi(this);
    ui.labelProgress->setText(QCoreApplication::translate("QObject", "progress"));
    ui.progressDown->setRange(0, 100);
    resize(630, 110);
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint & ~Qt::WindowMaximizeButtonHint);
    if (!m_worker) return;
    // Queued delivery runs the slot in the window's thread, the only place widgets may be touched,
    // even when the worker thread emits the signal. The connections come before start() so that no
    // early signal is lost.
    connect(m_worker, &ZRThreadDownLoad::onDownLoadProgress, this, &RIDeradivizEdadud::downLoadProgress,
            Qt::QueuedConnection);
    connect(m_worker, &ZRThreadDownLoad::setTip, this, &RIDeradivizEdadud::setTip, Qt::QueuedConnection);
    m_worker->start(QThread::InheritPriority);
}

RIDeradivizEdadud::~RIDeradivizEdadud() {
    if (!m_worker) return;
    // The flag must come before wait(), which has no time limit and returns only when the thread
    // has ended. Deleting a QThread that is still running would abort the program.
    m_worker->SetStopFlag(true);
    m_worker->wait();
    delete m_worker;
}

void RIDeradivizEdadud::downLoadProgress(const QString& name, double percent) {
    if (percent < 0) {
        ui.progressDown->setRange(0, 0);
        ui.progressDown->setFormat(name);
        return;
    }
    // An earlier call with a negative percent may have left the range at 0 to 0, so it is set
    // again before the value.
    ui.progressDown->setRange(0, 100);
    ui.progressDown->setValue(static_cast<int>(percent));
    // Both values go into one arg() call, so a "%2" inside the file name is not taken for a
    // placeholder. 35.507 puts the bar at 35 and shows "name:35.51".
    ui.progressDown->setFormat(QStringLiteral("%1:%2").arg(name, QString::number(percent, 'f', 2)));
}

void RIDeradivizEdadud::setTip(const QString& text) {
    ui.labelTip->setText(text);
}

void RIDeradivizEdadud::closeEvent(QCloseEvent* event) {
    if (m_worker) {
        // Short local event loops keep the window painting and the queued signals arriving until
        // the thread has finished; a blocking wait would freeze it.
        m_worker->SetStopFlag(true);
        while (!m_worker->isFinished()) SleepWithEvents(10);
    }
    event->accept();
}
