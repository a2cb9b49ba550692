/*
 * Keeps a copy of each handled message in order of handling, under one mutex. Messages and Codes
 * build their results while holding it, so a caller gets a snapshot that later messages do not
 * change.
 */
#include "platform/testsupport/RecordingTarget.h"

namespace platform {

std::vector<Message> RecordingTarget::Messages() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

std::vector<std::uint32_t> RecordingTarget::Codes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::uint32_t> codes;
    for (const Message& m : m_messages) codes.push_back(m.code);
    return codes;
}

void RecordingTarget::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.clear();
}

void RecordingTarget::Handle(const Message& message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(message);
}

}  // namespace platform
