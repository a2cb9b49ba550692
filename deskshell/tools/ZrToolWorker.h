#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class ZrWorkspace;

// One worker thread of a tool dialog that reads a design's job: owned by the
// dialog and joined, never detached. Every worker is known by the workspace
// its last work read, so that whatever closes, replaces or changes that
// workspace's job, or releases the workspace, waits for the workers on it
// first (WaitForWorkspace; the design's event bridge does so whenever it
// closes the dialogs, before every such change). Start, Wait and the
// destructor are called on the user-interface thread.
class ZrToolWorker {
public:
    ZrToolWorker() = default;
    // Waits for the work to end.
    ~ZrToolWorker();
    ZrToolWorker(const ZrToolWorker&) = delete;
    ZrToolWorker& operator=(const ZrToolWorker&) = delete;

    // Runs the work on a new thread; a worker that ran before is joined
    // first (it waits for one that still runs).
    void Start(ZrWorkspace* workspace, std::function<void()> work);
    // The work started and has not returned yet.
    bool Busy() const;
    // Joins the thread; returns at once when none was started.
    void Wait();
    // The job that the last work read has been let go of since it started
    // (someone waited for its workspace): what it found refers to a job, or
    // layers, that may be gone. Cleared by the next Start.
    bool Outdated() const { return m_outdated; }

    // Joins every worker that reads the workspace and marks its outcome
    // outdated; called before the workspace's job is closed, replaced or
    // loses layers, and before the workspace goes.
    static void WaitForWorkspace(ZrWorkspace* workspace);

private:
    std::thread m_thread;
    // The workspace of the last work, kept after the join so that a later
    // change of its job still outdates the outcome; only compared.
    ZrWorkspace* m_workspace = nullptr;
    bool m_outdated = false;
    // Set by the thread when the work returned.
    std::shared_ptr<std::atomic<bool>> m_done;
};
