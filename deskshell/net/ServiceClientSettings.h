#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

// What one dispatch call connects with: the service host (an address text
// after setParameter) and port, the time-outs and the SOCKS5 proxy (empty
// proxy host: none). The receive time-out is an idle limit (each read);
// the total limit bounds the whole call, so that a peer sending a byte now
// and then cannot hold it: totalTimeoutMs, or when that is 0 or less
// kDispatchTotalFactor times the receive time-out.
constexpr int kDispatchTotalFactor = 4;
struct DispatchSettings {
    std::string host;
    int port = 0;
    int connectTimeoutMs = 1000;
    int receiveTimeoutMs = 25000;
    int totalTimeoutMs = 0;
    int TotalLimitMs() const {
        if (totalTimeoutMs > 0) return totalTimeoutMs;
        const long long total = static_cast<long long>(receiveTimeoutMs) * kDispatchTotalFactor;
        return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
    }
    std::string proxyHost;
    int proxyPort = 0;
    std::string proxyUser;
    std::string proxyPassword;
};

// The service client's process-wide settings (the protocol values of the
// envelope live in ServiceState). The facade writes them on the user
// interface's thread while the dispatch calls of the job-loading and the
// result-poll threads read them, so every text is read as a copy under one
// lock. Tests make their own instance; the program uses Instance().
class ServiceClientSettings {
public:
    ServiceClientSettings() = default;
    ServiceClientSettings(const ServiceClientSettings&) = delete;
    ServiceClientSettings& operator=(const ServiceClientSettings&) = delete;

    static ServiceClientSettings& Instance();

    DispatchSettings Dispatch() const;
    void SetService(const std::string& host, int port, int connectTimeoutMs, int receiveTimeoutMs);
    void SetProxy(const std::string& host, int port, const std::string& user, const std::string& password);

    // The idle limits of the impedance calculations' posts: a forward row's
    // (the solver's figure for one cross-section) and an inverse one's (a
    // search over several); the service answers once it has solved.
    int ImpedanceTimeoutMs(bool inverse) const;
    void SetImpedanceTimeouts(int forwardMs, int inverseMs);

    std::string UploadUrl() const;
    void SetUploadUrl(const std::string& url);
    std::string CacheDir() const;
    void SetCacheDir(const std::string& folder);
    // The root of the client's working folders: the cache folder, or the
    // application folder while no cache folder is set.
    std::string WorkingDir() const;

    // The folder of the settings file, the log and the fallback cache: the
    // program folder unless a test has set another one.
    std::string AppDir() const;
    void SetAppDir(const std::string& folder);

    // [configer] log of the settings file; non-zero: the client logs.
    unsigned LogSwitch() const { return m_logSwitch.load(); }
    void SetLogSwitch(unsigned value) { m_logSwitch.store(value); }

    // Whole seconds the service expects a conversion to take, per design
    // tool: "AD", "PADS", "Protel", "Allegro"; 0 for any other name.
    int TransTime(const std::string& tool) const;
    void SetTransTime(const std::string& tool, int seconds);

private:
    int* TransTimeSlot(const std::string& tool);

    mutable std::mutex m_mutex;
    DispatchSettings m_dispatch;
    std::string m_uploadUrl;
    std::string m_cacheDir;
    std::string m_appDir;
    std::atomic<unsigned> m_logSwitch{0};
    std::atomic<int> m_impedanceForwardMs{3000};
    std::atomic<int> m_impedanceInverseMs{7000};
    int m_transAd = 0;
    int m_transPads = 0;
    int m_transProtel = 0;
    int m_transAllegro = 0;
};

// Writes an info line to the program's logger when the client's log switch
// is on. Texts with requests or answers go through MaskSecrets first.
void ServiceLog(const std::string& line);
