#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// The settings of the service client that its wire records draw on: group
// "service" of "DataTransManagement.ini" in the application folder. The
// client reads them at start and stores them in ServiceState.
namespace service_settings {
inline constexpr const char* kGroup = "service";
// The 16-byte key shared with the service (signatures, enciphered passwords,
// usage records).
inline constexpr const char* kServiceKey = "service_key";
inline constexpr const char* kServiceKeyDefault = "P94K2M7N3B8v5d6h";
// The access token of requests made before any login.
inline constexpr const char* kAccessToken = "access_token";
inline constexpr const char* kAccessTokenDefault = "5B8E1C4A9F2D7E3B6A0C8D5F1E4B7A29C3D6F0E8B2A5C7D9E1F4A6B8C0D3E5F7";
// The constant appended to the digested text of an impedance request; empty
// until the service's value is configured (an empty constant still signs).
inline constexpr const char* kImpedanceSign = "impedance_sign";
inline constexpr const char* kImpedanceSignDefault = "";
}  // namespace service_settings

// The client-wide values of the service protocol, one set per process: the
// service key, the access token, the logged-in user's name, the service clock
// offset and the impedance signing constant. They start at the settings'
// defaults. Several threads read them (the calling operation, the result-poll
// thread) while a login writes them, so the texts are read as copies under
// one lock and the offset is atomic.
class ServiceState {
public:
    static ServiceState& Instance();

    std::string ServiceKey() const;
    void SetServiceKey(const std::string& key);
    std::string AccessToken() const;
    void SetAccessToken(const std::string& token);
    std::string UserName() const;
    void SetUserName(const std::string& name);
    std::string ImpedanceSignKey() const;
    void SetImpedanceSignKey(const std::string& constant);

    // Local time minus service time, in seconds.
    std::int64_t ClockOffset() const { return m_clockOffset.load(); }
    void SetClockOffset(std::int64_t seconds) { m_clockOffset.store(seconds); }

    // Logout: token and user name empty, the clock offset kept.
    void ClearToken();

private:
    ServiceState();
    std::string Read(const std::string& value) const;
    void Write(std::string& target, const std::string& value);

    mutable std::mutex m_mutex;
    std::string m_serviceKey;
    std::string m_accessToken;
    std::string m_userName;
    std::string m_impedanceSignKey;
    std::atomic<std::int64_t> m_clockOffset{0};
};
