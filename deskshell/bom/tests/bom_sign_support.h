#pragma once

// The signature of a BOM information request recomputed in the tests by an
// MD5 apart from the one the code uses (Crypto++'s, not Qt's).
#include <QByteArray>
#include <QString>

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>

#include <string>

// Upper-case hex MD5 of the UTF-8 bytes of the text.
inline QString IndependentMd5(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    CryptoPP::Weak::MD5 md5;
    std::string digest;
    CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(bytes.constData()), bytes.size(), true,
                           new CryptoPP::HashFilter(md5, new CryptoPP::HexEncoder(new CryptoPP::StringSink(digest))));
    return QString::fromStdString(digest);
}
