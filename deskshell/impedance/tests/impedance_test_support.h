#pragma once

#include <QFileInfo>
#include <QJsonArray>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTextCodec>
#include <QTimer>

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

// Answers every message box that runs modally while it lives, keeping
// their texts.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            m_texts.append(box->text().trimmed());
            box->button(QMessageBox::Ok)->click();
        });
        m_timer.start();
    }
    const QStringList& Texts() const { return m_texts; }

private:
    QTimer m_timer;
    QStringList m_texts;
};
