// Waiting for a result thread at exit, after the application object is gone:
// the client's threads are stopped while the facade is deleted with the
// application, when queued calls can no longer be delivered. A thread blocked
// in a waiting emission must still end. A program of its own, with no
// application object of the test runner.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>

#include "deskshell/net/ResultQueue.h"

TEST(WaitThreadFinishedAtExit, AThreadBlockedInAWaitingCallEndsOnceTheApplicationIsGone) {
    int argc = 1;
    char name[] = "thread_wait_exit_test";
    char* argv[] = {name, nullptr};
    auto* app = new QCoreApplication(argc, argv);

    QObject client;  // on this thread, as the service client is
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        while (!stop.load())
            QMetaObject::invokeMethod(&client, [&] { ++delivered; }, Qt::BlockingQueuedConnection);
    }));
    worker->start();
    while (delivered.load() < 3) QCoreApplication::processEvents(QEventLoop::AllEvents);

    // As the facade at exit: a child of the application object that stops
    // the thread and waits for it when it is deleted with the application.
    auto* owner = new QObject(app);
    bool waited = false;
    QObject::connect(owner, &QObject::destroyed, [&] {
        stop = true;
        WaitThreadFinished(*worker);
        waited = true;
    });
    delete app;
    EXPECT_TRUE(waited);
    EXPECT_TRUE(worker->isFinished());
}
