#pragma once

#include <QDir>
#include <QFile>

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/net/tests/service_test_support.h"

inline QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The network facade against the loopback kit playing the service. The
// facade is made before the kit's settings are applied (its construction
// parametrises the client); the settings file of the client's folder points
// the service's HTTP API at the kit's HTTP server. Each test starts logged
// out with no pending usage record and without "basic.json" in the
// facade's data folder (the test process's own XDG_DATA_HOME).
class FacadeFixture : public ServiceFixture {
protected:
    void SetUp() override {
        Net();
        ServiceFixture::SetUp();
        QDir().mkpath(AppDir());
        WriteIni(m_http.BaseUrl());
        ServiceClientSettings::Instance().SetAppDir(AppDir().toStdString());
        QDir().mkpath(Net()->GetAppDataPath());
        QFile::remove(Basic());
        Net()->SetLoginState(0);
        Net()->UploadOperationRecords();
        m_mark = m_http.Requests().size();
        m_dispatchMark = m_dispatch.Calls().size();
    }
    void TearDown() override {
        Net()->SetLoginState(0);
        Net()->UploadOperationRecords();
        QFile::remove(Basic());
        ServiceClientSettings::Instance().SetAppDir(std::string());
        ServiceFixture::TearDown();
    }

    static ZrNetConnect* Net() { return ZrNetConnect::GetInstance(); }
    QString AppDir() const { return m_dir.path() + "/app"; }
    QString Basic() const { return Net()->GetAppDataPath() + "/basic.json"; }
    // The [service] group of the client's settings file: the service's API
    // host, followed by the extra lines.
    void WriteIni(const QString& apiHost, const QString& extra = QString()) const {
        WriteFileBytes(AppDir() + "/DataTransManagement.ini",
                       ("[service]\napi_host=" + apiHost + "\n" + extra).toUtf8());
    }
    void WriteBasic(const QByteArray& json) const { WriteFileBytes(Basic(), json); }

    // HTTP requests of the path since the test began.
    QList<netkit::HttpRequest> Posts(const QByteArray& path) const {
        QList<netkit::HttpRequest> list;
        const QList<netkit::HttpRequest> all = m_http.Requests();
        for (int i = m_mark; i < all.size(); ++i)
            if (all[i].Path() == path) list.append(all[i]);
        return list;
    }
    int DispatchCallsSinceStart() const { return static_cast<int>(m_dispatch.Calls().size()) - m_dispatchMark; }

    // A login reply of the service with the body code and data members.
    static std::string FacadeLoginReply(const char* code, const Json::Value& data) {
        Json::Value body(Json::objectValue);
        body["code"] = code;
        body["data"] = data;
        return ServiceReply(body);
    }
    // A user logs in with a reply that carries a token and the extra data.
    int LogInUser(Json::Value data = Json::Value(Json::objectValue)) {
        data["token"] = "TOKEN-F";
        m_dispatch.SetAnswer("LoginIn", FacadeLoginReply("0", data));
        ZrLoginAttempts attempts;
        return Net()->LoginIn("0", "86", " carol ", "pw", attempts, 1);
    }

    // The usage records of an enciphered upload body ({"log": Base64 of the
    // zero-filled CBC cipher under the service key}).
    static Json::Value UsageRecordsOf(const QByteArray& body) {
        const Json::Value outer = JsonOf(body.toStdString());
        const QByteArray cipher = QByteArray::fromBase64(QByteArray::fromStdString(outer["log"].asString()));
        const std::string key = ServiceState::Instance().ServiceKey();
        if (cipher.isEmpty() || cipher.size() % 16 != 0 || key.size() < 16) return Json::Value();
        std::string plain(static_cast<size_t>(cipher.size()), '\0');
        const auto* k = reinterpret_cast<const CryptoPP::byte*>(key.data());
        CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption decryption(k, 16, k);
        decryption.ProcessData(reinterpret_cast<CryptoPP::byte*>(&plain[0]),
                               reinterpret_cast<const CryptoPP::byte*>(cipher.constData()), plain.size());
        plain.resize(plain.find_last_not_of('\0') + 1);
        return JsonOf(plain)["optrecord"];
    }

    int m_mark = 0;
    int m_dispatchMark = 0;
};
