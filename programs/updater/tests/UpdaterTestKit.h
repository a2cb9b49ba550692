#pragma once

// Shared pieces of the updater tests: a program folder and an update server
// folder in a temporary folder, the signing key made with openssl at test
// time, update lists and their signatures, and the stand-in main program.
#include <QCryptographicHash>
#include <QDeadlineTimer>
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
#include "programs/updater/UpdateSystem.h"

namespace updater_test {

// How long a test waits for something that must happen: only a hang takes
// this long, however loaded the machine is.
constexpr int kHangMs = 60000;

// Waits until the condition holds, keeping this thread's events flowing
// (the worker's queued reports are delivered here); false when the time
// runs out first.
template <typename Condition>
bool WaitFor(Condition condition, int ms = kHangMs) {
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        SleepWithEvents(10);
    }
    return true;
}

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
    if (!process.waitForStarted(kHangMs)) return false;
    if (!input.isEmpty()) process.write(input);
    process.closeWriteChannel();
    return process.waitForFinished(kHangMs) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An RSA key pair in a folder: key.pem (private) and key.der (public,
// SubjectPublicKeyInfo). Making a pair is the slowest step of a test, and
// its time varies: each pair is made once per test program, on first use,
// and copied into the folder. `pair` chooses one, so that a test can hold
// two different keys.
struct SigningKey {
    QString folder;
    bool ok = false;

    explicit SigningKey(const QString& where, int pair = 0) : folder(where) {
        QDir().mkpath(folder);
        const QString made = MadePair(pair);
        ok = !made.isEmpty() && QFile::copy(made + "/key.pem", PrivatePath()) &&
             QFile::copy(made + "/key.der", PublicPath());
    }
    QString PrivatePath() const { return folder + "/key.pem"; }
    QString PublicPath() const { return folder + "/key.der"; }

    // Signs the file into <file>.sig (RSA PKCS#1 v1.5, SHA-256).
    bool Sign(const QString& file) const {
        return RunTool(Openssl(), {"dgst", "-sha256", "-sign", PrivatePath(), "-out", file + ".sig", file});
    }

private:
    // The folder of the program's pair number `pair`; empty when openssl
    // could not make it (it is tried again at the next use).
    static QString MadePair(int pair) {
        static QTemporaryDir pairs;
        const QString made = pairs.path() + "/pair" + QString::number(pair);
        if (QFileInfo::exists(made + "/key.der")) return made;
        const QString openssl = Openssl();
        QDir().mkpath(made);
        const bool ok = pairs.isValid() && !openssl.isEmpty() &&
                        RunTool(openssl, {"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out",
                                          made + "/key.pem"}) &&
                        RunTool(openssl, {"pkey", "-in", made + "/key.pem", "-pubout", "-outform", "DER", "-out",
                                          made + "/key.der.part"}) &&
                        QFile::rename(made + "/key.der.part", made + "/key.der");
        return ok ? made : QString();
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
