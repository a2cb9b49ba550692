#pragma once

// What the desktop tests against the local service share: the desktop's
// settings for a service on ports of its own choice, the wait for the
// desktop to settle, the shown top-level window of a kind, the program
// folder's service beside the test program, and pictures of the main window
// with its board view.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <cstdio>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/boardview/ZrBoardWindow.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrApp.h"
#include "fetchagent/FetchCommon.h"
#include "programs/service/tests/client_limits.h"

namespace desktopfix {

// The longest wait for what the desktop brings about (a window shown, a
// login, a load): only a hang reaches it, also in the sanitized build on a
// loaded machine.
constexpr int kWaitMs = 60000;

// Waits until what was done shows: no event, repaint or answer of the
// window system left to handle and the board view, when given, done
// drawing; false when `ms` ran out first.
inline bool Settle(ZrGLWidget* view = nullptr, int ms = kWaitMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Qt's events, then the window system's answers to them (exposes,
        // mappings), then the events those bring.
        QGuiApplication::sync();
        QCoreApplication::sendPostedEvents();
        const ZrWorkspace* workspace = view ? view->winMsg->workspace : nullptr;
        if (!QAbstractEventDispatcher::instance()->hasPendingEvents() && (!workspace || !workspace->IsDrawing()))
            return true;
        if (clock.elapsed() >= ms) return false;
        QTest::qWait(5);
    }
}

inline void WriteText(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text.toUtf8());
}

// The desktop's settings for its local service on 127.0.0.1: the ports in
// the settings file of `appDir` (api_host, upload_url and shop_api_host), in
// the client's dispatch port and upload address and, with `programDir`, in
// the job loader's settings file there (its job server); the client's
// limits generous (clientlimits).
inline void ConfigureServicePorts(const QString& appDir, const QString& programDir, int dispatchPort, int httpPort,
                                  int shopPort) {
    ASSERT_TRUE(QDir().mkpath(appDir));
    const QString http = QStringLiteral("http://127.0.0.1:%1").arg(httpPort);
    WriteText(appDir + "/DataTransManagement.ini",
              QStringLiteral("[service]\napi_host=%1\nupload_url=%1/upload\nshop_api_host=https://127.0.0.1:%2\n"
                             "login_timeout_ms=%3\n")
                  .arg(http)
                  .arg(shopPort)
                  .arg(clientlimits::kIdleMs));
    if (!programDir.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(programDir));
        WriteText(programDir + "/clientConfig.ini", QStringLiteral("[Client]\ndomainUrl=%1\n").arg(http));
        fetchagent::SetProgramFolderForTests(programDir.toStdString());
    }
    ServiceClientSettings& settings = ServiceClientSettings::Instance();
    settings.SetAppDir(appDir.toStdString());
    ZrApp::GetInstance()->InitDataFolder();
    // The facade parametrises the client from the settings file when it is
    // made, which may have been before.
    ZrNetConnect::GetInstance();
    clientlimits::Apply(dispatchPort);
    settings.SetUploadUrl((http + "/upload").toStdString());
}

// The settings for the local service that the desktop's start starts on
// ports the service picks: port 0 everywhere.
inline void ConfigurePortZero(const QString& appDir, const QString& programDir = QString()) {
    ConfigureServicePorts(appDir, programDir, 0, 0, 0);
}

template <class T>
T* Shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w))
            if (found->isVisible()) return found;
    return nullptr;
}

// The interactive start takes the service from its own folder: the program
// folder's service stands beside this test program as a link (the service
// finds its folder through the link's target).
inline void LinkServiceBesideTest() {
    const QString link = QCoreApplication::applicationDirPath() + "/PelloraService";
    const QString target = QString::fromUtf8(PELLORA_PROGRAM_DIR) + "/PelloraService";
    if (QFileInfo(link).symLinkTarget() == target) return;
    // Made under a name of its own (a folder beside it), then put in place.
    const QTemporaryDir partialDir(link + ".link-XXXXXX");
    ASSERT_TRUE(partialDir.isValid());
    const QString partial = partialDir.path() + "/PelloraService";
    ASSERT_TRUE(QFile::link(target, partial));
    ASSERT_EQ(std::rename(partial.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
}

// How many colours the picture holds (a drawn board: its layers' colours;
// an empty view: its background alone).
inline int Colours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    return colours.size();
}

// The window's picture with the board view's last frame where the view
// stands (the view paints through a window of its own).
inline QImage Picture(QWidget* window, ZrGLWidget* view) {
    QImage shot = window->grab().toImage();
    if (view && view->isVisible()) {
        QPainter painter(&shot);
        const QImage frame = view->BoardWindow()->Frame();
        painter.drawImage(view->mapTo(window, QPoint(0, 0)), frame.scaled(view->size() * shot.devicePixelRatio()));
    }
    return shot;
}

}  // namespace desktopfix
