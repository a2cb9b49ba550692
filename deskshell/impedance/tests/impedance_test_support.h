#pragma once

#include <QFileInfo>
#include <QJsonArray>
#include <QTextCodec>

#include "deskshell/shell/tests/shell_test_support.h"

// File helpers of the impedance tests, beside those of the shell tests.

// The text encoded as GB18030, as the material library files are; empty
// when the codec is missing (the tests check for it first).
inline QByteArray ImpGb18030(const QString& text)
{
    QTextCodec* codec = QTextCodec::codecForName("GB18030");
    return codec ? codec->fromUnicode(text) : QByteArray();
}

// The value of `key` in the "impedance_config" object of a settings file.
inline QString ImpStoredConstant(const QString& basicJson, const char* key)
{
    return ReadObject(basicJson)
        .value(QStringLiteral("impedance_config"))
        .toObject()
        .value(QLatin1String(key))
        .toString();
}
