/*
 * Checks that the bytes of a file carry a valid RSA signature for a given public key. VerifyFile
 * loads data, signature and key into memory and passes them to Verify, which does the
 * cryptographic work. A file that cannot be opened, a malformed key and a wrong signature all end
 * in the same false, so callers cannot tell them apart.
 */
#include "programs/updater/UpdateSignature.h"

#include <QFile>

#include <cryptopp/filters.h>
#include <cryptopp/pssr.h>
#include <cryptopp/queue.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

namespace update_signature {

namespace {

bool ReadWhole(const QString& path, QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    content = file.readAll();
    return true;
}

// The pointer refers to the array's own buffer, so it holds only while the array lives unchanged.
const CryptoPP::byte* Bytes(const QByteArray& data) {
    return reinterpret_cast<const CryptoPP::byte*>(data.constData());
}

}  // namespace

bool Verify(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyDer) {
    if (signature.isEmpty() || publicKeyDer.isEmpty()) return false;
    // Crypto++ reports a key it cannot decode by throwing; the catch turns that into a plain
    // refusal.
    try {
        CryptoPP::ByteQueue queue;
        queue.Put(Bytes(publicKeyDer), static_cast<std::size_t>(publicKeyDer.size()));
        queue.MessageEnd();
        CryptoPP::RSA::PublicKey key;
        key.Load(queue);
        CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA256>::Verifier verifier(key);
        // The length is fixed by the key: a 2048-bit key needs exactly 256 bytes, so a signature
        // file with one extra newline is refused.
        if (static_cast<std::size_t>(signature.size()) != verifier.SignatureLength()) return false;
        return verifier.VerifyMessage(Bytes(data), static_cast<std::size_t>(data.size()), Bytes(signature),
                                      static_cast<std::size_t>(signature.size()));
    } catch (const CryptoPP::Exception&) {
        return false;
    }
}

bool VerifyFile(const QString& dataPath, const QString& signaturePath, const QString& publicKeyPath) {
    QByteArray data;
    QByteArray signature;
    QByteArray key;
    if (!ReadWhole(dataPath, data) || !ReadWhole(signaturePath, signature) || !ReadWhole(publicKeyPath, key)) {
        return false;
    }
    return Verify(data, signature, key);
}

}  // namespace update_signature
