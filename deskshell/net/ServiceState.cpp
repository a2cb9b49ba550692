/*
 * Keeps the protocol's shared texts in one process-wide object behind one mutex. The text getters
 * and setters hand their member to Read or Write, which take the lock, while ClearToken locks for
 * itself. The user name starts empty; the other three texts start at their defaults.
 */
#include "deskshell/net/ServiceState.h"

ServiceState::ServiceState()
    : m_serviceKey(service_settings::kServiceKeyDefault),
      m_accessToken(service_settings::kAccessTokenDefault),
      m_impedanceSignKey(service_settings::kImpedanceSignDefault) {}

ServiceState& ServiceState::Instance() {
    static ServiceState state;
    return state;
}

// The returned copy is complete before the lock is released, so a later Write cannot change what
// the caller holds.
std::string ServiceState::Read(const std::string& value) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return value;
}

void ServiceState::Write(std::string& target, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    target = value;
}

std::string ServiceState::ServiceKey() const {
    return Read(m_serviceKey);
}
void ServiceState::SetServiceKey(const std::string& key) {
    Write(m_serviceKey, key);
}
std::string ServiceState::AccessToken() const {
    return Read(m_accessToken);
}
void ServiceState::SetAccessToken(const std::string& token) {
    Write(m_accessToken, token);
}
std::string ServiceState::UserName() const {
    return Read(m_userName);
}
void ServiceState::SetUserName(const std::string& name) {
    Write(m_userName, name);
}
std::string ServiceState::ImpedanceSignKey() const {
    return Read(m_impedanceSignKey);
}
void ServiceState::SetImpedanceSignKey(const std::string& constant) {
    Write(m_impedanceSignKey, constant);
}

// Clears both members directly under one lock: calling Write here would lock the non-recursive
// mutex a second time.
void ServiceState::ClearToken() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accessToken.clear();
    m_userName.clear();
}
