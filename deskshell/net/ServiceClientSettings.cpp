/*
 * Holds the client's connection, folder and timing settings for use from several threads. Texts
 * and conversion times are guarded by one mutex and handed out as copies, so a caller keeps a
 * consistent value after the lock is gone. The impedance time-outs and the log switch are atomics
 * and need no lock. Folder lookups fall back in steps, from the cache folder to the application
 * folder to the program's own folder.
 */
#include "deskshell/net/ServiceClientSettings.h"

#include "platform/Folders.h"
#include "platform/Logger.h"

// The instance is built on the first call, and the language makes that safe when several threads
// arrive at once.
ServiceClientSettings& ServiceClientSettings::Instance() {
    static ServiceClientSettings settings;
    return settings;
}

DispatchSettings ServiceClientSettings::Dispatch() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dispatch;
}

// One lock covers all four values, so a Dispatch copy never mixes an old host with a new port.
// totalTimeoutMs is left alone; while it is 0, a receive time-out of 25000 gives a total limit of
// 100000.
void ServiceClientSettings::SetService(const std::string& host, int port, int connectTimeoutMs, int receiveTimeoutMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dispatch.host = host;
    m_dispatch.port = port;
    m_dispatch.connectTimeoutMs = connectTimeoutMs;
    m_dispatch.receiveTimeoutMs = receiveTimeoutMs;
}

void ServiceClientSettings::SetProxy(const std::string& host, int port, const std::string& user,
                                     const std::string& password) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dispatch.proxyHost = host;
    m_dispatch.proxyPort = port;
    m_dispatch.proxyUser = user;
    m_dispatch.proxyPassword = password;
}

int ServiceClientSettings::ImpedanceTimeoutMs(bool inverse) const {
    return inverse ? m_impedanceInverseMs.load() : m_impedanceForwardMs.load();
}

void ServiceClientSettings::SetImpedanceTimeouts(int forwardMs, int inverseMs) {
    m_impedanceForwardMs.store(forwardMs);
    m_impedanceInverseMs.store(inverseMs);
}

std::string ServiceClientSettings::UploadUrl() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_uploadUrl;
}

void ServiceClientSettings::SetUploadUrl(const std::string& url) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_uploadUrl = url;
}

std::string ServiceClientSettings::CacheDir() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cacheDir;
}

void ServiceClientSettings::SetCacheDir(const std::string& folder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cacheDir = folder;
}

// Takes no lock itself: CacheDir and AppDir each lock the mutex, which is not recursive, so
// holding it here would deadlock.
std::string ServiceClientSettings::WorkingDir() const {
    const std::string cache = CacheDir();
    return cache.empty() ? AppDir() : cache;
}

std::string ServiceClientSettings::AppDir() const {
    {
        // The inner block releases the lock before the platform is asked for the folder.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_appDir.empty()) return m_appDir;
    }
    return platform::ProgramDir();
}

void ServiceClientSettings::SetAppDir(const std::string& folder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_appDir = folder;
}

// The caller must hold m_mutex while using the returned pointer, as it points straight at a
// member. Names are compared with case, so "pads" gives null.
int* ServiceClientSettings::TransTimeSlot(const std::string& tool) {
    if (tool == "AD") return &m_transAd;
    if (tool == "PADS") return &m_transPads;
    if (tool == "Protel") return &m_transProtel;
    if (tool == "Allegro") return &m_transAllegro;
    return nullptr;
}

int ServiceClientSettings::TransTime(const std::string& tool) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The cast lets the const getter share the name lookup with the setter; the slot is only read
    // here.
    const int* slot = const_cast<ServiceClientSettings*>(this)->TransTimeSlot(tool);
    return slot ? *slot : 0;
}

void ServiceClientSettings::SetTransTime(const std::string& tool, int seconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (int* slot = TransTimeSlot(tool)) *slot = seconds;
}

void ServiceLog(const std::string& line) {
    if (ServiceClientSettings::Instance().LogSwitch() == 0) return;
    platform::log::Write(platform::log::Level::Info, line);
}
