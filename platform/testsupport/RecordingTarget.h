#pragma once

#include <mutex>
#include <vector>

#include "platform/MessageTarget.h"

namespace platform {

// A message target for tests: records every message it handles, in order.
// Thread-safe: senders on other threads queue, the test pumps with
// DeliverQueued on the thread that made the target.
class RecordingTarget : public MessageTarget {
public:
    std::vector<Message> Messages() const;
    // The codes handled so far, in order.
    std::vector<std::uint32_t> Codes() const;
    void Clear();

protected:
    void Handle(const Message& message) override;

private:
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
};

}  // namespace platform
