/*
 * Gives each test a temporary folder for the desktop's settings, the client's cache and the
 * service's own files. SetUp starts nothing: the test calls StartService with its own options,
 * then LogIn, which needs the ports applied there. StartService replaces the whole settings file,
 * so a test that needs further settings writes them afterwards. TearDown clears the paths held by
 * singletons, which outlive the folder.
 */
#pragma once

// A started PelloraService with the desktop's client pointed at it and
// logged in, for the tests of the service's areas.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/net/zrDataTransManagement.h"
#include "fetchagent/FetchCommon.h"
#include "programs/service/tests/client_limits.h"
#include "programs/service/tests/service_process.h"

namespace clientfix {

// Replaces what the file held. A failed ASSERT leaves only this function, so the caller runs on
// with the test marked as failed.
inline void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, like an empty one.
inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ServiceClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Made before anything is set, since its construction parametrises the client and would
        // undo later settings.
        ZrNetConnect::GetInstance();
        QDir().mkpath(AppDir());
        ServiceClientSettings::Instance().SetAppDir(AppDir().toStdString());
    }
    void TearDown() override {
        ServiceClientSettings::Instance().SetAppDir(std::string());
        ServiceClientSettings::Instance().SetCacheDir(std::string());
        fetchagent::SetProgramFolderForTests(std::string());
    }
    // Starts the service (with the options) and points the client at it.
    void StartService(const QStringList& options = QStringList()) {
        ASSERT_TRUE(m_service.Start(options)) << m_service.Process().readAllStandardError().toStdString();
        WriteAll(AppDir() + "/DataTransManagement.ini", ("[service]\napi_host=" + m_service.HttpBase() + "\n").toUtf8());
        ServiceClientSettings& settings = ServiceClientSettings::Instance();
        clientlimits::Apply(m_service.dispatchPort);
        settings.SetUploadUrl((m_service.HttpBase() + "/upload").toStdString());
        settings.SetCacheDir((m_dir.path() + "/cache").toStdString());
    }
    void LogIn() {
        ZrLoginAttempts attempts;
        ASSERT_EQ(ZrNetConnect::GetInstance()->LoginIn(QStringLiteral("0"), QString(), QStringLiteral("buyer@example.com"),
                                                       QStringLiteral("pw"), attempts, 1),
                  0);
    }
    QString PricesPath() const { return m_service.DataDir() + "/prices.json"; }
    QString AppDir() const { return m_dir.path() + "/app"; }

    QTemporaryDir m_dir;
    ServiceProcess m_service{m_dir.path() + "/service"};
};

}  // namespace clientfix
