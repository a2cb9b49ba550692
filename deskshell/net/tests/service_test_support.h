#pragma once

#include <functional>
#include <memory>
#include <string>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>

#include <json/json.h>

#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/tests/dispatch_test_support.h"
#include "deskshell/net/tests/http_test_support.h"
#include "deskshell/net/tests/net_test_support.h"
#include "deskshell/net/tests/result_test_support.h"
#include "deskshell/net/zrDataTransManagement.h"
#include "deskshell/testsupport/netkit/DispatchTestServer.h"

// A reply envelope of the service: the body object (its "data" may be an
// object) as the embedded body text.
inline std::string ServiceReply(const Json::Value& body) {
    Json::Value envelope(Json::objectValue);
    envelope["version"] = "V1.5";
    envelope["body"] = ServiceJsonWrite(body);
    return ServiceJsonWrite(envelope);
}

inline Json::Value JsonOf(const std::string& text) {
    Json::Value value;
    ServiceJsonRead(text, value);
    return value;
}

// The service played by the loopback kit: the client's process-wide
// settings point at a dispatch server and an HTTP server with the loopback
// time-outs (SetLoopbackService), the cache folder is a fresh folder, the user is logged in with
// token "TOKEN-A", and the client's results are collected on the test
// thread. Everything is put back afterwards.
class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        LoopbackHttp::Get();
        ServiceClientSettings& settings = ServiceClientSettings::Instance();
        m_savedUpload = settings.UploadUrl();
        m_savedCache = settings.CacheDir();
        m_savedAd = settings.TransTime("AD");
        SetLoopbackService(m_dispatch.Port());
        settings.SetUploadUrl(UploadUrl().toStdString());
        settings.SetCacheDir(Cache().toStdString());
        settings.SetTransTime("AD", 0);
        ServiceState::Instance().SetAccessToken("TOKEN-A");
        ServiceState::Instance().SetUserName("alice");
        m_connection = QObject::connect(Client(), &zrDataTransManagement::processResult, &m_collector,
                                        &ResultCollector::Result);
    }
    void TearDown() override {
        QObject::disconnect(m_connection);
        ServiceClientSettings& settings = ServiceClientSettings::Instance();
        settings.SetUploadUrl(m_savedUpload);
        settings.SetCacheDir(m_savedCache);
        settings.SetTransTime("AD", m_savedAd);
    }

    static zrDataTransManagement* Client() { return zrDataTransManagement::GetInstance(); }
    QString Cache() const { return m_dir.path() + "/cache"; }
    QString UploadUrl() const { return m_http.BaseUrl() + "/upload"; }
    QString Path(const QString& name) const { return m_dir.path() + "/" + name; }

    // Runs the operation on a thread of its own, as the job-loading thread
    // does, while the test thread serves the client's events.
    static void OnWorker(const std::function<void()>& operation) {
        std::unique_ptr<QThread> thread(QThread::create(operation));
        thread->start();
        // The client's events keep being served for as long as the worker
        // runs: a worker waiting on this thread must never meet a blocked one.
        if (!WaitUntil([&] { return thread->isFinished(); }, 60000)) {
            ADD_FAILURE() << "the operation on the worker thread took more than 60 s";
            while (!thread->isFinished()) WaitUntil([&] { return thread->isFinished(); }, 60000);
        }
        thread->wait();
    }
    int UpdateFile(const QString& path, QString& md5, QString& tool) {
        int code = -100;
        OnWorker([&] { code = Client()->updateFile(path, 7, md5, tool); });
        return code;
    }

    // A design file the detector takes for one of the AD tool.
    QString WriteDesign(const QString& name, const QByteArray& tail = "board body") {
        WriteFileBytes(Path(name), QByteArray("PCB 6.0 Binary File\n") + tail);
        return Path(name);
    }
    // Answers of a stored upload with a prepared conversion request and of
    // its forwarding.
    void AcceptUploads(const std::string& pushdata = "{\"job\":\"conv-1\"}") {
        Json::Value answer(Json::objectValue);
        answer["code"] = "0";
        answer["data"]["pcburl"] = "http://files.example/stored.zip";
        answer["data"]["pushdata"] = pushdata;
        m_http.SetReply("/upload", AnswerWith(QByteArray::fromStdString(ServiceJsonWrite(answer))));
        Json::Value forwarded(Json::objectValue);
        forwarded["code"] = "0";
        m_dispatch.SetAnswer("PcbTransRequest", ServiceReply(forwarded));
    }

    std::vector<netkit::DispatchCall> CallsOf(const std::string& method) const {
        std::vector<netkit::DispatchCall> calls;
        for (const netkit::DispatchCall& call : m_dispatch.Calls())
            if (call.method == method) calls.push_back(call);
        return calls;
    }

    QTemporaryDir m_dir;
    ServiceStateGuard m_state;
    DispatchSettingsGuard m_settings;
    netkit::DispatchTestServer m_dispatch;
    netkit::HttpTestServer m_http;
    ResultCollector m_collector;
    QMetaObject::Connection m_connection;
    std::string m_savedUpload;
    std::string m_savedCache;
    int m_savedAd = 0;
};
