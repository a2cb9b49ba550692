#pragma once

#include <string>

#include "deskshell/net/ServiceBody.h"

// The envelope of every dispatch request and reply and of the upload's
// request text: version, timestamp, signature and the body as an embedded
// JSON string.
struct ServiceEnvelope {
    std::string version = "V1.5";
    ServiceBody body;
    std::string timestamp;
    std::string sign;

    ServiceEnvelope() { body.Reset(); }

    // Compact JSON; empty version, timestamp and sign are left out.
    std::string ToJson() const;
    // 0 read; -1 empty or not JSON, with version "V1.5", a reset body and
    // empty timestamp and sign.
    int FromJson(const std::string& text);
};

// Seconds since 1970 on the service's clock (the local clock minus the clock
// offset), in decimal.
std::string MakeTimestamp();
// count characters of 0-9, a-z and A-Z from one generator seeded once per
// process; safe on any thread.
std::string MakeNonce(int count);
// AES-128 ECB of timestamp + nonce under the key, zero-filled, upper-case
// hexadecimal.
std::string MakeSign(const std::string& timestamp, const std::string& nonce, const std::string& key);

// Sets timestamp and sign of a request: the given timestamp and nonce, signed
// with the service key.
void SignEnvelope(ServiceEnvelope& envelope, const std::string& timestamp, const std::string& nonce);
// The same with the current timestamp and a fresh 16-character nonce.
void SignEnvelope(ServiceEnvelope& envelope);
