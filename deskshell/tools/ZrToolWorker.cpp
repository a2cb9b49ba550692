/*
 * Runs a dialog's work on one thread per worker and keeps a list of workers, so that a change to a
 * workspace can first join the threads reading it. Start joins the earlier run, resets the flags
 * and registers the worker before launching; the destructor joins before it unregisters.
 */
#include "deskshell/tools/ZrToolWorker.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The workers that have run, with the workspace each read last.
std::mutex g_registryMutex;
std::vector<ZrToolWorker*> g_workers;

void Register(ZrToolWorker* worker) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    if (std::find(g_workers.begin(), g_workers.end(), worker) == g_workers.end()) g_workers.push_back(worker);
}

void Unregister(ZrToolWorker* worker) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_workers.erase(std::remove(g_workers.begin(), g_workers.end(), worker), g_workers.end());
}

}  // namespace

ZrToolWorker::~ZrToolWorker() {
    Wait();
    Unregister(this);
}

void ZrToolWorker::Start(ZrWorkspace* workspace, std::function<void()> work) {
    Wait();
    m_workspace = workspace;
    m_outdated = false;
    // A new flag for each run; the thread holds its own reference and never reads the worker's
    // members.
    m_done = std::make_shared<std::atomic<bool>>(false);
    auto done = m_done;
    Register(this);
    m_thread = std::thread([work = std::move(work), done] {
        work();
        done->store(true);
    });
}

bool ZrToolWorker::Busy() const {
    // A finished thread stays joinable until joined, so the flag has to decide.
    return m_thread.joinable() && m_done && !m_done->load();
}

void ZrToolWorker::Wait() {
    if (m_thread.joinable()) m_thread.join();
}

void ZrToolWorker::WaitForWorkspace(ZrWorkspace* workspace) {
    if (!workspace) return;
    std::vector<ZrToolWorker*> waiting;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        for (ZrToolWorker* worker : g_workers)
            if (worker->m_workspace == workspace) waiting.push_back(worker);
    }
    // The threads never touch the registry, so joining outside its lock
    // cannot block them.
    for (ZrToolWorker* worker : waiting) {
        worker->Wait();
        // Also set for work that had already finished, since its results refer to the same job.
        worker->m_outdated = true;
    }
}
