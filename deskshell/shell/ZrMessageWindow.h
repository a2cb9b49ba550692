#pragma once

#include "platform/MessageTarget.h"

class DeskShell;

// The receiving end of the workspaces' messages for one document window: a
// message target on the main thread. Status texts, measure results and
// selection refreshes are handled here; every other code goes to the
// document window's hook. Messages sent from another thread are queued and
// delivered on the main thread.
class ZrMessageWindow : public platform::MessageTarget {
public:
    explicit ZrMessageWindow(DeskShell* window);
    ~ZrMessageWindow() override;

    // Whether the last message reached the hook and the hook handled it.
    bool LastHandledByHook() const { return m_hookHandled; }

protected:
    void Handle(const platform::Message& message) override;
    void OnQueued() override;

private:
    DeskShell* m_window;
    bool m_hookHandled = false;
};
