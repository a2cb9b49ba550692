/*
 * Keeps a locked queue that any thread may fill but only the constructing thread empties, with
 * Send bypassing it on that thread once older messages are handled.
 */
#include "platform/MessageTarget.h"

namespace platform {

MessageTarget::MessageTarget() : m_receiver(std::this_thread::get_id()) {}

MessageTarget::~MessageTarget() = default;

void MessageTarget::Send(const Message& message) {
    if (!IsReceiverThread()) {
        Enqueue(message);
        return;
    }
    DeliverQueued();
    Handle(message);
}

void MessageTarget::Post(Message message) {
    Enqueue(std::move(message));
}

void MessageTarget::Enqueue(Message message) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(message));
    }
    OnQueued();
}

std::size_t MessageTarget::DeliverQueued() {
    if (!IsReceiverThread()) return 0;
    std::size_t handled = 0;
    for (;;) {
        Message next;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_queue.empty()) break;
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Runs without the lock, so a handler may itself Send or Post; messages queued meanwhile
        // are picked up by this same loop.
        Handle(next);
        ++handled;
    }
    return handled;
}

}  // namespace platform
