/*
 * Turns request text into envelopes and result bodies into signed reply text, and gives request
 * handlers their token lookup and decoding. A handler reads the text, starts a body with CodeBody,
 * fills in its data and hands it to ReplyOf. The key comes from the shared ServiceState, so it
 * must be set before the first request.
 */
#include "programs/service/ServiceWire.h"

#include <crypto++/aes.h>
#include <crypto++/base64.h>
#include <crypto++/filters.h>
#include <crypto++/modes.h>

#include "deskshell/net/ServiceCipher.h"
#include "deskshell/net/ServiceState.h"
#include "programs/service/ServiceContext.h"
#include "programs/service/ServiceSecrets.h"
#include "programs/service/ServiceStore.h"

namespace service_wire {

namespace {

constexpr std::size_t kNonceLength = 16;

}  // namespace

bool ReadRequest(const std::string& text, ServiceEnvelope& request) {
    return request.FromJson(text) == 0;
}

ServiceBody CodeBody(const std::string& code, const std::string& message) {
    ServiceBody body;
    body.Reset();
    // A reply carries no conversion results unless it is about one.
    body.gerberresult.clear();
    body.bomresult.clear();
    body.coordresult.clear();
    body.code = code;
    body.msg = message;
    return body;
}

std::string ReplyOf(const ServiceBody& body) {
    ServiceEnvelope reply;
    reply.body = body;
    // Signed before the JSON is made, so that the text carries the signature.
    SignEnvelope(reply);
    return reply.ToJson();
}

std::string BadRequestReply() {
    return ReplyOf(CodeBody(kBadRequest, kBadRequestText));
}

bool SignatureHolds(const ServiceEnvelope& request) {
    if (request.timestamp.empty() || request.sign.empty()) return false;
    const std::string plain = AesEcbDecryptHex(request.sign, ServiceState::Instance().ServiceKey());
    // With a 10-character timestamp the deciphered text must have 26 characters and begin with
    // those 10; the nonce's own characters are not compared.
    return plain.size() == request.timestamp.size() + kNonceLength &&
           plain.compare(0, request.timestamp.size(), request.timestamp) == 0;
}

std::int64_t AccountOfToken(ServiceContext& context, const std::string& token) {
    if (token.empty()) return 0;
    return context.store.SessionAccount(service_secrets::TokenDigest(token));
}

bool Base64Decode(const std::string& text, std::string& bytes) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    // Checked beforehand because the decoder skips characters it does not know instead of failing.
    // "QUI=" passes and gives "AB"; "QUI" is refused for its length.
    if (text.empty() || text.size() % 4 != 0 || text.find_first_not_of(kAlphabet) != std::string::npos) return false;
    bytes.clear();
    // The source owns the decoder and the sink and deletes them; `true` pumps the whole text
    // through at once.
    CryptoPP::StringSource(text, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(bytes)));
    return true;
}

bool AesCbcDecrypt(const std::string& cipher, std::string& plain) {
    const std::string key = ServiceState::Instance().ServiceKey();
    const std::size_t block = CryptoPP::AES::BLOCKSIZE;
    if (cipher.empty() || cipher.size() % block != 0 || key.size() < block) return false;
    plain.assign(cipher.size(), '\0');
    try {
        CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption decryption;
        const auto* raw = reinterpret_cast<const CryptoPP::byte*>(key.data());
        decryption.SetKeyWithIV(raw, block, raw, block);
        decryption.ProcessData(reinterpret_cast<CryptoPP::byte*>(&plain[0]),
                               reinterpret_cast<const CryptoPP::byte*>(cipher.data()), cipher.size());
    } catch (const std::exception&) {
        return false;
    }
    // "abc" followed by 13 zero bytes becomes 3 bytes. If all bytes are zero, npos + 1 wraps to 0
    // and the text becomes empty.
    plain.erase(plain.find_last_not_of('\0') + 1);
    return true;
}

}  // namespace service_wire
