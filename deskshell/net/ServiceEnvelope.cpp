/*
 * Builds, signs and reads the envelope around a service message. Signing sets the timestamp and
 * the sign, so it comes before ToJson; the sign covers the timestamp and a nonce, not the body.
 * The clock offset and the key come from ServiceState at the moment of signing.
 */
#include "deskshell/net/ServiceEnvelope.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <random>

#include "deskshell/net/ServiceCipher.h"
#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ServiceState.h"

std::string ServiceEnvelope::ToJson() const {
    Json::Value object(Json::objectValue);
    SetTextMember(object, "version", version);
    SetTextMember(object, "timestamp", timestamp);
    SetTextMember(object, "sign", sign);
    SetEmbeddedMember(object, "body", body.ToJson());
    return ServiceJsonWrite(object);
}

int ServiceEnvelope::FromJson(const std::string& text) {
    // These defaults remain only when the text cannot be read; otherwise the three texts are taken
    // from the document.
    version = "V1.5";
    body.Reset();
    timestamp.clear();
    sign.clear();
    Json::Value root;
    if (!ServiceJsonRead(text, root)) return -1;
    version = TextMember(root, "version");
    timestamp = TextMember(root, "timestamp");
    sign = TextMember(root, "sign");
    const Json::Value* bodyValue = ServiceJsonMember(root, "body");
    // The body is JSON text inside a string. Its own read result is not passed on: an unreadable
    // body leaves its reset values and the envelope still returns 0.
    if (bodyValue && bodyValue->isString()) body.FromJson(bodyValue->asString());
    return 0;
}

std::string MakeTimestamp() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    // A positive offset moves the time back: 1000 seconds with an offset of 5 gives "995".
    return std::to_string(seconds - ServiceState::Instance().ClockOffset());
}

std::string MakeNonce(int count) {
    static const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static std::mutex mutex;
    // Seeded once, on the first call. Drawing numbers changes the generator's state, hence the
    // lock around the loop.
    static std::mt19937 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), static_cast<unsigned>(std::time(nullptr))};
        return std::mt19937(seed);
    }();
    std::string nonce;
    if (count <= 0) return nonce;
    // Both ends are included, matching the 62 characters and leaving out the terminating zero.
    std::uniform_int_distribution<int> pick(0, 61);
    std::lock_guard<std::mutex> lock(mutex);
    for (int i = 0; i < count; ++i) nonce.push_back(kAlphabet[pick(generator)]);
    return nonce;
}

// A 10-digit timestamp and a 16-character nonce make 26 bytes, padded to 32 and written as 64
// digits. A key under 16 bytes gives an empty sign.
std::string MakeSign(const std::string& timestamp, const std::string& nonce, const std::string& key) {
    return AesEcbEncryptHex(timestamp + nonce, key);
}

void SignEnvelope(ServiceEnvelope& envelope, const std::string& timestamp, const std::string& nonce) {
    envelope.timestamp = timestamp;
    envelope.sign = MakeSign(timestamp, nonce, ServiceState::Instance().ServiceKey());
}

void SignEnvelope(ServiceEnvelope& envelope) {
    SignEnvelope(envelope, MakeTimestamp(), MakeNonce(16));
}
