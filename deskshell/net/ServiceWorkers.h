#pragma once

#include <cstdint>

#include <QString>

#include "deskshell/net/ServiceRecords.h"

class zrDataTransManagement;

// One pending conversion command of the result poll thread: the access token
// sent with the query, when the command was made, the earliest time the
// query may go out (seconds since 1970), the expected conversion time of
// the design's tool and whether it goes out at once whatever its due time.
struct ZrGetResultCmd {
    QString token;
    std::int64_t created = 0;
    std::int64_t due = 0;
    std::int64_t expectedSeconds = 0;
    bool force = false;

    // created and due are the current time.
    ZrGetResultCmd();
};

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
    // Queues a result under its key (a key already queued gets "_1", "_2"
    // ...); an empty key is not queued.
    virtual void AddResult(const QString& key, const ResultData& result) = 0;
};

// Polls the service for queued conversion results.
class ResultPollWorker : public ServiceWorker {
public:
    virtual void RemoveCmd(const QString& key) = 0;
    // Queues a command under its key, with a suffix when the key is taken.
    virtual void PushData(const QString& key, const ZrGetResultCmd& command) = 0;
    // Hands an answer that already holds the result to the client, as a
    // poll's answer would be; never called on the client's own thread.
    virtual void EmitHttpData(const QString& answer) = 0;
    // Cuts a dispatch call in progress short, so that a stop takes effect
    // at once rather than after the call's receive time-out.
    virtual void AbortDispatch() = 0;
};

// The workers a client gets at construction; either may be missing.
struct ServiceWorkers {
    ResultDownloadWorker* download = nullptr;
    ResultPollWorker* poll = nullptr;
};

// Creates, connects and starts the workers for the client (which becomes
// their parent). A test may install its own before the client is first
// made; otherwise the client gets the real result threads
// (CreateResultThreads).
using ServiceWorkerFactory = ServiceWorkers (*)(zrDataTransManagement& client);
void SetServiceWorkerFactory(ServiceWorkerFactory factory);
ServiceWorkerFactory GetServiceWorkerFactory();

// The download thread (with the current service key) and the poll thread,
// wired to the client's signal and slot and started.
ServiceWorkers CreateResultThreads(zrDataTransManagement& client);
