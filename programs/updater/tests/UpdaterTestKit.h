#pragma once

// Shared pieces of the updater tests: a program folder and an update server
// folder in a temporary folder, the signing key made with openssl at test
// time, update lists and their signatures, and the stand-in main program.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/testsupport/TestPaths.h"

namespace updater_test {

inline QString Md5Hex(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

inline bool WriteBytes(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The openssl command, or "" when it is not installed.
inline QString Openssl() {
    return QStandardPaths::findExecutable(QStringLiteral("openssl"));
}

// Runs a program to its end; true when it exits with 0.
inline bool RunTool(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray()) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) return false;
    if (!input.isEmpty()) process.write(input);
    process.closeWriteChannel();
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An RSA key pair in a folder: key.pem (private) and key.der (public,
// SubjectPublicKeyInfo).
struct SigningKey {
    QString folder;
    bool ok = false;

    explicit SigningKey(const QString& where) : folder(where) {
        QDir().mkpath(folder);
        const QString openssl = Openssl();
        ok = !openssl.isEmpty() &&
             RunTool(openssl, {"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out",
                               PrivatePath()}) &&
             RunTool(openssl, {"pkey", "-in", PrivatePath(), "-pubout", "-outform", "DER", "-out", PublicPath()});
    }
    QString PrivatePath() const { return folder + "/key.pem"; }
    QString PublicPath() const { return folder + "/key.der"; }

    // Signs the file into <file>.sig (RSA PKCS#1 v1.5, SHA-256).
    bool Sign(const QString& file) const {
        return RunTool(Openssl(), {"dgst", "-sha256", "-sign", PrivatePath(), "-out", file + ".sig", file});
    }
};

struct ListEntry {
    QString path;
    QString ver;
    QString md5;
    QString type;  // empty: no attribute
};

inline QByteArray ListXml(const QList<ListEntry>& entries) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<update>\n<files>\n";
    for (const ListEntry& entry : entries) {
        xml += "<file path=\"" + entry.path.toUtf8() + "\" ver=\"" + entry.ver.toUtf8() + "\" md5=\"" +
               entry.md5.toUtf8() + "\"";
        if (!entry.type.isEmpty()) xml += " type=\"" + entry.type.toUtf8() + "\"";
        xml += "/>\n";
    }
    return xml + "</files>\n</update>\n";
}

// Writes a zip archive of (name, content) pairs with Python's zipfile.
inline bool MakeZip(const QString& path, const QList<QPair<QString, QByteArray>>& members) {
    QString script = QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n");
    for (const auto& member : members) {
        script += QStringLiteral("z.writestr(%1, bytes.fromhex('%2'))\n")
                      .arg("'" + member.first + "'", QString::fromLatin1(member.second.toHex()));
    }
    script += QStringLiteral("z.close()\n");
    QDir().mkpath(QFileInfo(path).absolutePath());
    return RunTool(QStringLiteral("python3"), {"-c", script, path});
}

// The stand-in main program of the tests' build folder.
inline QString StandinProgram() {
    return QString::fromUtf8(PELLORA_TEST_BIN_DIR) + QStringLiteral("/updater_standin");
}

// How many lines of the stand-in's log equal the text.
inline int StandinCount(const QString& programFolder, const QByteArray& line) {
    int count = 0;
    for (const QByteArray& text : ReadBytes(programFolder + "/standin.log").split('\n')) count += text == line;
    return count;
}

}  // namespace updater_test
