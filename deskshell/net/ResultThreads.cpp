#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "deskshell/net/ResultQueue.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ZRThreadDownLoad.h"
#include "deskshell/net/ZRThreadGetResult.h"
#include "deskshell/net/zrDataTransManagement.h"

void WaitThreadFinished(QThread& thread) {
    while (thread.isRunning()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        thread.wait(kResultPassSleepMs);
    }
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
