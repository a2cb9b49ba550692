#pragma once

#include <functional>
#include <string>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QThread>

#include "deskshell/net/ServiceEnvelope.h"
#include "deskshell/net/ServiceRecords.h"
#include "deskshell/testsupport/HangDeadline.h"

// Runs the test thread's events until the condition holds; false when it
// still does not after timeoutMs.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = eventwaits::kHangMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Receives what the result threads emit: poll answers (answered "0") and
// downloaded results, on the test thread.
class ResultCollector : public QObject {
    Q_OBJECT
public:
    QList<QString> answers;
    QList<ResultData> results;

public Q_SLOTS:
    void Answer(const QString& answer, QString* reply) {
        answers.append(answer);
        if (reply) *reply = QStringLiteral("0");
    }
    void Result(ResultData result) { results.append(result); }
};

// The body of an answer envelope as a poll or a reader sees it.
inline ServiceBody BodyOf(const QString& answer) {
    ServiceEnvelope envelope;
    envelope.FromJson(answer.toStdString());
    return envelope.body;
}

// A result message of the service: the envelope whose body carries the
// token, the md5 and, for each kind given, its result code and URL.
struct ResultMessage {
    std::string token;
    std::string md5;
    std::string code = "0";
    std::string gerberresult, gerberurl, bomresult, bomurl, coordresult, coordurl;

    std::string ToJson() const {
        ServiceEnvelope envelope;
        ServiceBody& body = envelope.body;
        body.token = token;
        body.md5 = md5;
        body.code = code;
        body.gerberresult = gerberresult;
        body.gerberurl = gerberurl;
        body.bomresult = bomresult;
        body.bomurl = bomurl;
        body.coordresult = coordresult;
        body.coordurl = coordurl;
        SignEnvelope(envelope);
        return envelope.ToJson();
    }
};

inline QByteArray FileMd5(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
}

inline void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

// Packs the files of `folder` (names relative to it) into `archive` with
// Debian's zip and the traditional password; false when zip is missing or
// fails.
inline bool ZipWithPassword(const QString& folder, const QString& archive, const QString& password) {
    if (!QFile::exists(QStringLiteral("/usr/bin/zip"))) return false;
    QProcess zip;
    zip.setWorkingDirectory(folder);
    zip.start(QStringLiteral("/usr/bin/zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-P"),
                                               password, archive, QStringLiteral(".")});
    return zip.waitForFinished(30000) && zip.exitStatus() == QProcess::NormalExit && zip.exitCode() == 0;
}

// Every file below the folder (relative names) with its MD5.
inline QMap<QString, QByteArray> TreeDigests(const QString& folder) {
    QMap<QString, QByteArray> digests;
    QDir dir(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        digests.insert(dir.relativeFilePath(path), FileMd5(path));
    }
    return digests;
}
