#pragma once

#include <QByteArray>
#include <QString>

namespace update_signature {

// Whether `signature` is a valid RSA PKCS#1 v1.5 signature with SHA-256 of
// exactly the bytes of `data`, made with the private half of the public key
// in `publicKeyDer` (a DER SubjectPublicKeyInfo, as `openssl rsa -pubout
// -outform DER` writes it). An empty or unreadable key or signature is
// never valid.
bool Verify(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyDer);

// Reads the three files and checks them as Verify does; false when one of
// them cannot be read.
bool VerifyFile(const QString& dataPath, const QString& signaturePath, const QString& publicKeyPath);

}  // namespace update_signature
