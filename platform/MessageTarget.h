#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Messages from the libraries to the user interface, in place of window
// messages sent to a message-only window. A message carries its code, two
// integer parameters and, copied by value, the payloads that a window message
// would pass by address: a wide text or two board points. A receiver never
// depends on the sender's storage, so a message may cross threads.
namespace platform {

// A board point of a message: x then y, in board units.
struct MessagePoint {
    double x = 0.0;
    double y = 0.0;
};

struct Message {
    std::uint32_t code = 0;
    std::intptr_t wparam = 0;
    std::intptr_t lparam = 0;
    // The status or report text; absent stands for a null text pointer.
    std::optional<std::wstring> text;
    // The two points of a measurement, when the code carries them.
    std::optional<std::array<MessagePoint, 2>> points;

    static Message Plain(std::uint32_t code, std::intptr_t wparam = 0, std::intptr_t lparam = 0) {
        Message m;
        m.code = code;
        m.wparam = wparam;
        m.lparam = lparam;
        return m;
    }
    static Message Text(std::uint32_t code, std::wstring text, std::intptr_t lparam = 0) {
        Message m = Plain(code, 1, lparam);
        m.text = std::move(text);
        return m;
    }
    static Message Points(std::uint32_t code, MessagePoint first, MessagePoint second) {
        Message m = Plain(code, 1, 1);
        m.points = std::array<MessagePoint, 2>{first, second};
        return m;
    }
};

// A receiver of messages, bound to one thread (the one that constructed it,
// in practice the user interface's main thread).
//
// Send on the receiver's thread handles the message at once (after anything
// still queued, so that the order per receiver is kept). Send from another
// thread queues a copy and returns without waiting: no sender uses a result,
// and waiting would deadlock while the receiver's thread waits for the sender.
// Post always queues. Queued messages are handled in order by DeliverQueued
// on the receiver's thread; OnQueued tells the receiver that there is
// something to deliver. Messages still queued when the target is destroyed
// are dropped with it.
class MessageTarget {
public:
    MessageTarget();
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    void Send(const Message& message);
    void Post(Message message);
    // Handles every queued message in order; on the receiver's thread only
    // (from another thread it does nothing). Returns how many were handled.
    std::size_t DeliverQueued();
    bool IsReceiverThread() const { return std::this_thread::get_id() == m_receiver; }

protected:
    virtual void Handle(const Message& message) = 0;
    // Called on the sending thread after a message was queued; the receiver
    // arranges for DeliverQueued to run on its own thread. Default: nothing.
    virtual void OnQueued() {}

private:
    void Enqueue(Message message);

    std::thread::id m_receiver;
    std::mutex m_mutex;
    std::deque<Message> m_queue;
};

// Sending to a null target loses the message, as sending to a null window does.
inline void SendTo(MessageTarget* target, const Message& message) {
    if (target) target->Send(message);
}

}  // namespace platform
