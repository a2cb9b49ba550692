#include "deskshell/shell/ZrLoginRun.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <memory>

#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/zrDataTransManagement.h"

namespace zrloginrun {

namespace {

enum State { kRunning = 0, kDone = 1, kCancelled = 2 };

// What the dialog and the login's thread share; the thread keeps it alive
// after a cancelled wait.
struct Shared {
    Request request;
    std::atomic<int> state{kRunning};
    int result = -1;
    ZrLoginAttempts attempts;
};

// Cancelled logins that have not returned yet.
std::atomic<int> g_ending{0};

// The facade's login with the login's own receive time-out, then the
// client's again.
int LoginOnce(Shared& shared) {
    ServiceClientSettings& settings = ServiceClientSettings::Instance();
    const DispatchSettings before = settings.Dispatch();
    settings.SetService(before.host, before.port, before.connectTimeoutMs, shared.request.receiveTimeoutMs);
    const int result = ZrNetConnect::GetInstance()->LoginIn(QStringLiteral("0"), QString(), shared.request.user,
                                                            shared.request.password, shared.attempts, 1);
    const DispatchSettings after = settings.Dispatch();
    settings.SetService(after.host, after.port, after.connectTimeoutMs, before.receiveTimeoutMs);
    return result;
}

// A login that returned after its wait was cancelled: what it did is undone.
void UndoCancelled(const Shared& shared) {
    if (shared.result == 0) {
        ZrNetConnect::GetInstance()->SetLoginState(0);
        zrDataTransManagement::GetInstance()->clearToken();
    }
}

}  // namespace

int Run(const Request& request, QDialog& busy, ZrLoginAttempts& attempts, int cancelledCode) {
    static const bool waitAtQuit = [] {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &WaitForEnding);
        return true;
    }();
    Q_UNUSED(waitAtQuit);
    auto shared = std::make_shared<Shared>();
    shared->request = request;
    QThread* thread = QThread::create([shared] {
        shared->result = LoginOnce(*shared);
        int running = kRunning;
        if (shared->state.compare_exchange_strong(running, kDone)) return;
        UndoCancelled(*shared);
        --g_ending;
    });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QObject::connect(&busy, &QDialog::finished, &loop, &QEventLoop::quit);
    thread->start();
    busy.setModal(true);
    busy.show();
    loop.exec();
    busy.hide();

    // Counted before the thread can see the cancellation, so that its own
    // count down always comes after.
    ++g_ending;
    int running = kRunning;
    if (shared->state.compare_exchange_strong(running, kCancelled)) {
        ZrNetConnect::GetInstance()->SetLoginState(0);
        // The thread deletes itself once it has ended (at once if it has).
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        if (thread->isFinished()) thread->deleteLater();
        return cancelledCode;
    }
    --g_ending;
    thread->wait();
    delete thread;
    attempts = shared->attempts;
    return shared->result;
}

bool Ending() {
    return g_ending.load() > 0;
}

void WaitForEnding() {
    while (Ending()) QThread::msleep(50);
}

}  // namespace zrloginrun
