#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class ZrWorkspace;

// One worker thread of a tool dialog that reads a design's job: owned by the
// dialog and joined, never detached. Every running worker is known by the
// workspace it reads, so that whoever releases a workspace (the document
// window) waits for the workers on it first. Start, Wait and the destructor
// are called on the user-interface thread.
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

    // Joins every worker that reads the workspace.
    static void WaitForWorkspace(ZrWorkspace* workspace);

private:
    std::thread m_thread;
    ZrWorkspace* m_workspace = nullptr;
    // Set by the thread when the work returned.
    std::shared_ptr<std::atomic<bool>> m_done;
};
