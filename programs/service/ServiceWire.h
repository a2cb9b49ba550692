#pragma once

#include <cstdint>
#include <string>

#include "deskshell/net/ServiceEnvelope.h"

struct ServiceContext;

// The service's side of the desktop's wire records: the same envelope and
// body records (and so the same writer and reader) as the client, with the
// checks a service makes of a request.
namespace service_wire {

// The service's result codes and texts (besides "0", success).
inline constexpr const char* kBadRequest = "1001";
inline constexpr const char* kBadRequestText = "incorrect data format";
inline constexpr const char* kRefused = "1004";
inline constexpr const char* kInvalidToken = "1005";
inline constexpr const char* kInvalidTokenText = "invalid token";
inline constexpr const char* kNotOffered = "1007";

// Reads a request envelope; false for a text that is empty or no JSON.
bool ReadRequest(const std::string& text, ServiceEnvelope& request);
// A body with only a result code and message.
ServiceBody CodeBody(const std::string& code, const std::string& message);
// The reply envelope of a body: version, the service's time and a
// signature made with the service key (set in ServiceState at start).
std::string ReplyOf(const ServiceBody& body);
// The reply to a request that could not be read.
std::string BadRequestReply();
// True when the request's sign deciphers, under the service key, to its
// timestamp followed by the 16 characters of a nonce.
bool SignatureHolds(const ServiceEnvelope& request);
// The account whose session the body's token names; 0 for none.
std::int64_t AccountOfToken(ServiceContext& context, const std::string& token);

// Standard Base64 to bytes; false for text that is no Base64.
bool Base64Decode(const std::string& text, std::string& bytes);
// AES-128 in CBC mode under the service key, which is the vector too, with
// the zero fill taken off; false when the ciphertext is no whole blocks.
bool AesCbcDecrypt(const std::string& cipher, std::string& plain);

}  // namespace service_wire
