// The service client's uploads: a design file for conversion, a file as it
// is, the PCB data of an order; the background download; and the slot that
// checks the conversion results the poll thread hands over.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "deskshell/net/LogMasking.h"
#include "deskshell/net/QHttpDownLoad.h"
#include "deskshell/net/ServiceCipher.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceRequests.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ServiceText.h"
#include "deskshell/net/ThriftDispatch.h"
#include "deskshell/net/ZrDesignFileDetector.h"
#include "deskshell/net/ZrZipUtil.h"
#include "deskshell/net/zrDataTransManagement.h"
#include "deskshell/net/zrHttpUploadManage.h"
#include "platform/Logger.h"

namespace {

constexpr const char* kPcbUploadType = "pcbfile";

// The design tools the service converts, by the name it knows them by.
const char* const kConversionTools[] = {"AD", "Protel", "PADS", "Allegro", "KiCad"};

// The upload's codes of uploadFileWithRetry.
enum UploadCode { kStored = 0, kNoUrl = 1, kFailed = 2, kCodeFive = 3, kImmediate = 4, kToken = 5, kCode1011 = 6 };

// <working folder>/tmpUpdateDir/, created with its parents.
QString UploadFolder() {
    const QString folder =
        QString::fromStdString(ServiceClientSettings::Instance().WorkingDir()) + QStringLiteral("/tmpUpdateDir/");
    QDir().mkpath(folder);
    return folder;
}

// The text before the last "." (the whole text without one).
QString StemOf(const QString& fileName) {
    const int dot = fileName.lastIndexOf('.');
    return dot < 0 ? fileName : fileName.left(dot);
}

// "updatefile code <n>"; the results that name a local fault of the file
// reach the program's log whether or not the client's log is on.
int UpdateFileResult(int result) {
    const std::string line = "updatefile code " + IntToText(result);
    if (result >= 2 && result <= 4) {
        platform::log::Write(platform::log::Level::Info, line);
    } else {
        ServiceLog(line);
    }
    return result;
}

// A signed request of the logged-in user, written as JSON.
std::string SignedUploadRequest() {
    ServiceEnvelope request = MakeUploadRequest();
    SignEnvelope(request);
    return request.ToJson();
}

// Uploads a file with the upload request; the stored file's address, empty
// when none came back.
std::string UploadForAddress(const QString& file, const std::string& type) {
    std::string pcburl;
    std::string pushdata;
    std::string result;
    uploadFileWithRetry(SignedUploadRequest(), QStringToAnsi(file), pcburl, pushdata, result, type);
    return pcburl;
}

}  // namespace

std::string ConversionTool(const std::string& tool) {
    const QString name = AnsiStringToQString(tool);
    for (const char* known : kConversionTools) {
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return known;
    }
    return std::string();
}

int zrDataTransManagement::updateFile(QString path, int kind, QString& md5, QString& tool) {
    ServiceLog("start updatefile");
    if (path.isEmpty()) return 1;
    tool.clear();
    ZrDesignFileDetector detector(QStringToAnsi(path));
    if (detector.Detect()) tool = AnsiStringToQString(detector.tool());
    const std::string known = ConversionTool(QStringToAnsi(tool));
    if (known.empty()) return UpdateFileResult(2);

    const QString folder = UploadFolder();
    if (!FileMd5Hex(path, md5) || md5.isEmpty()) return UpdateFileResult(3);
    const QString archive = folder + StemOf(QFileInfo(path).fileName()) + '_' + md5 + QStringLiteral(".zip");
    // An archive of the same name holds the same bytes: it is sent again.
    if (!QFileInfo::exists(archive) && !ZrZipUtil().ZipFile(path.toStdWString(), archive.toStdWString(), "")) {
        return UpdateFileResult(4);
    }

    ServiceEnvelope request = MakeConversionRequest(kind, QStringToAnsi(tool), QStringToAnsi(md5));
    SignEnvelope(request);
    const std::string text = request.ToJson();
    ServiceLog("updateFile " + MaskSecrets(text));
    std::string pcburl;
    std::string pushdata;
    std::string immediate;
    const int upload = uploadFileWithRetry(text, QStringToAnsi(archive), pcburl, pushdata, immediate, kPcbUploadType);
    switch (upload) {
        case kStored:
        case kImmediate:
            break;
        case kCodeFive:
            return UpdateFileResult(6);
        case kToken:
            return UpdateFileResult(8);
        case kCode1011:
            return UpdateFileResult(9);
        default:
            return UpdateFileResult(5);
    }
    if (upload == kStored) {
        const int forwarded = pushDataToServer(pushdata);
        ServiceLog("pushdatatoserver " + MaskSecrets(pushdata) + " code " + IntToText(forwarded));
        if (forwarded != 0) return UpdateFileResult(7);
    }

    ZrGetResultCmd command;
    command.token = AnsiStringToQString(ServiceState::Instance().AccessToken());
    command.expectedSeconds = ServiceClientSettings::Instance().TransTime(known);
    command.due = command.created + command.expectedSeconds;
    if (m_poll) {
        if (upload == kImmediate) {
            m_poll->EmitHttpData(AnsiStringToQString(immediate));
        } else {
            m_poll->PushData(md5, command);
        }
    }
    return UpdateFileResult(0);
}

int zrDataTransManagement::uploadFileServer(QString path, QString& url, QString&, QString type) {
    url.clear();
    const QString native = QDir::toNativeSeparators(path);
    if (path.isEmpty() || !QFileInfo::exists(native)) return 1;
    const std::string address = UploadForAddress(native, QStringToAnsi(type));
    if (address.empty()) return 2;
    url = AnsiStringToQString(address);
    return 0;
}

int zrDataTransManagement::uploadPcbFileServer(QString path, QString& url, QString& name) {
    url.clear();
    const QString native = QDir::toNativeSeparators(path);
    if (path.isEmpty() || !QFileInfo::exists(native)) return 1;
    const QFileInfo info(QDir::cleanPath(native));
    QString upload = native;
    const QString suffix = info.suffix();
    const bool archive = info.isFile() && (suffix.contains(QLatin1String("rar"), Qt::CaseInsensitive) ||
                                           suffix.contains(QLatin1String("zip"), Qt::CaseInsensitive) ||
                                           suffix.contains(QLatin1String("7z"), Qt::CaseInsensitive));
    if (archive) {
        name = info.fileName();
    } else {
        name = (info.isFile() ? StemOf(info.fileName()) : info.fileName()) + QStringLiteral(".zip");
        upload = UploadFolder() + name;
        if (QFileInfo::exists(upload)) {
            QFile::setPermissions(upload, QFile::permissions(upload) | QFileDevice::WriteOwner);
            QFile::remove(upload);
        }
        ZrZipUtil zip;
        const bool zipped = info.isFile() ? zip.ZipFile(native.toStdWString(), upload.toStdWString(), "")
                                          : zip.ZipFolder(native.toStdWString(), upload.toStdWString(), "");
        if (!zipped) return 2;
    }
    const std::string address = UploadForAddress(upload, kPcbUploadType);
    if (address.empty()) return 3;
    url = AnsiStringToQString(address);
    return 0;
}

void zrDataTransManagement::FileDown(QString url, QString path) {
    auto* thread = new QSimpleFileDownThread(nullptr);
    connect(thread, &QSimpleFileDownThread::fileDownFinish, this, &zrDataTransManagement::fileDownFinish);
    // Nobody else keeps the thread: it goes once it has reported.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->SetParam(url, path);
    thread->start();
}

void zrDataTransManagement::processHttpData(const QString& answer, QString* reply) {
    ResultData result;
    ServiceEnvelope envelope;
    const bool readable = envelope.FromJson(QStringToAnsi(answer)) == 0;
    const ServiceBody& body = envelope.body;
    const QString token = AnsiStringToQString(body.token);
    const bool accepted =
        readable && !token.isEmpty() && token == AnsiStringToQString(ServiceState::Instance().AccessToken());
    if (!accepted) {
        // Rejected (a foreign token, say after a re-login): nothing of it is
        // taken, but a readable message still reaches the waiting view under
        // its md5 with code 1, so that it ends with an error.
        if (reply) *reply = QStringLiteral("1");
        result.code = 1;
        if (readable) result.md5 = AnsiStringToQString(body.md5);
        if (m_download) m_download->AddResult(result.md5, result);
        return;
    }
    result.code = TextToInt(body.code);
    result.pcbcount = TextToInt(body.pcbcount);
    result.gerbercount = TextToInt(body.gerbercount);
    result.level = TextToInt(body.level);
    result.md5 = AnsiStringToQString(body.md5);
    result.gerberurl = AnsiStringToQString(body.gerberurl);
    result.bomurl = AnsiStringToQString(body.bomurl);
    result.coordurl = AnsiStringToQString(body.coordurl);
    if (!body.gerberresult.empty()) result.gerberresult = TextToInt(body.gerberresult);
    if (!body.bomresult.empty()) result.bomresult = TextToInt(body.bomresult);
    if (!body.coordresult.empty()) result.coordresult = TextToInt(body.coordresult);
    if (reply) *reply = QStringLiteral("0");
    if (m_download) m_download->AddResult(result.md5, result);
}
