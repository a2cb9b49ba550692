#pragma once

#include <QString>

class zrDataTransManagement;

// What the service client asks of its two worker threads: the result
// download thread and the result poll thread. Both stop on request, can be
// waited for and are deleted on their own thread's terms.
class ServiceWorker {
public:
    virtual ~ServiceWorker() = default;
    virtual void SetStop() = 0;
    virtual void WaitFinished() = 0;
    // Schedules the deferred deletion of the thread object.
    virtual void ScheduleDeletion() = 0;
};

// Fetches and unpacks result archives with the service key as password.
class ResultDownloadWorker : public ServiceWorker {
public:
    virtual void SetKey(const QString& key) = 0;
};

// Polls the service for queued conversion results.
class ResultPollWorker : public ServiceWorker {
public:
    virtual void RemoveCmd(const QString& key) = 0;
};

// The workers a client gets at construction; either may be missing.
struct ServiceWorkers {
    ResultDownloadWorker* download = nullptr;
    ResultPollWorker* poll = nullptr;
};

// Creates, connects and starts the workers for the client (which becomes
// their parent). Installed once by the code that provides the threads; while
// none is installed the client has no worker thread.
using ServiceWorkerFactory = ServiceWorkers (*)(zrDataTransManagement& client);
void SetServiceWorkerFactory(ServiceWorkerFactory factory);
ServiceWorkerFactory GetServiceWorkerFactory();
