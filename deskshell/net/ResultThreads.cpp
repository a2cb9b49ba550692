#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "deskshell/net/ResultQueue.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ZRThreadDownLoad.h"
#include "deskshell/net/ZRThreadGetResult.h"
#include "deskshell/net/zrDataTransManagement.h"

namespace {

// Delivers the calls the ending thread queued for this thread; a thread
// blocked in a waiting emission goes on once its call has run. At exit the
// client goes with the application object, and once that object is gone
// nothing can be delivered any more: the queued calls are dropped instead,
// which frees a blocked thread all the same, so that it sees its stop flag.
void DeliverQueuedCalls() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    else
        QCoreApplication::removePostedEvents(nullptr, QEvent::MetaCall);
}

}  // namespace

void WaitThreadFinished(QThread& thread) {
    while (thread.isRunning()) {
        DeliverQueuedCalls();
        thread.wait(kResultPassSleepMs);
    }
    // Returns at once; a wait that saw the end is what orders the thread's
    // last writes before ours for the race checker (isRunning does not).
    thread.wait();
    // What the thread posted just before it ended is delivered too.
    DeliverQueuedCalls();
}

ServiceWorkers CreateResultThreads(zrDataTransManagement& client) {
    auto* download = new ZRThreadDownLoad(&client, QString::fromStdString(ServiceState::Instance().ServiceKey()));
    QObject::connect(download, SIGNAL(processResult(ResultData)), &client, SIGNAL(processResult(ResultData)));
    download->start();

    auto* poll = new ZRThreadGetResult(&client);
    // The slot is the client's private one; the connection waits until it
    // has run on the client's thread.
    QObject::connect(poll, SIGNAL(processHttpData(QString, QString*)), &client,
                     SLOT(processHttpData(QString, QString*)), Qt::BlockingQueuedConnection);
    poll->start();
    return {download, poll};
}
