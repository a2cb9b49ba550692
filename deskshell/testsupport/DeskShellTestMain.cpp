// The main function of the DeskShell test programs: a QCoreApplication (or,
// for widget tests, a QApplication) exists for the whole run (resources,
// translations, queued signals and timers need one), then GoogleTest runs
// every test.
//
// Each test process gets a home and XDG folders of its own inside the build
// tree, removed at exit, so that the per-user data folder, the key folder and
// the caches of one test never meet another's and nothing is written outside
// the build tree. Text is drawn with the fonts of the project's font packages
// only (fonts.conf), so that sizes that follow text metrics do not depend on
// which other fonts a machine has.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/ThreadHandOver.h"
#include "platform/testsupport/TestPaths.h"
#include "platform/testsupport/TestShaderCache.h"

#ifdef PELLORA_TEST_WIDGETS
#include <QApplication>
using BaseApplication = QApplication;
#else
#include <QCoreApplication>
using BaseApplication = QCoreApplication;
#endif

#if defined(PELLORA_THREAD_HAND_OVER)
#include <QThread>
#include <dlfcn.h>

// Under ThreadSanitizer every event, on any thread, is delivered after what
// its sender released (platform/ThreadHandOver.h), and what the receiver did
// is released in turn (a blocking call's sender goes on after it).
class TestApplication : public BaseApplication {
public:
    using BaseApplication::BaseApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        platform::HandOverAcquire();
        const bool handled = BaseApplication::notify(receiver, event);
        platform::HandOverRelease();
        return handled;
    }
};

// QThread::wait in place of Qt's, for every caller in the test program and
// our libraries (the program's definition comes first): Qt's own wait, then
// what the ended thread released is acquired (our threads release as they
// finish, platform::ReleaseWhenFinished).
bool QThread::wait(QDeadlineTimer deadline) {
    using Wait = bool (*)(QThread*, QDeadlineTimer);
    static const Wait qtWait = reinterpret_cast<Wait>(dlsym(RTLD_NEXT, "_ZN7QThread4waitE14QDeadlineTimer"));
    const bool ended = qtWait(this, deadline);
    if (ended) platform::HandOverAcquire();
    return ended;
}

bool QThread::wait(unsigned long time) {
    return wait(time == ULONG_MAX ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(time));
}
#else
using TestApplication = BaseApplication;
#endif

namespace {

std::unique_ptr<QTemporaryDir> MakeOwnHome()
{
    const QString root = QString::fromUtf8(PELLORA_TEST_HOME_ROOT);
    QDir().mkpath(root);
    auto home = std::make_unique<QTemporaryDir>(root + QStringLiteral("/home-XXXXXX"));
    if (!home->isValid()) return nullptr;
    const QString base = home->path();
    const struct {
        const char* name;
        const char* folder;
    } vars[] = {{"HOME", ""},
                {"XDG_DATA_HOME", "/.local/share"},
                {"XDG_CONFIG_HOME", "/.config"},
                {"XDG_CACHE_HOME", "/.cache"},
                {"XDG_RUNTIME_DIR", "/runtime"}};
    for (const auto& v : vars) {
        const QString path = base + QLatin1String(v.folder);
        QDir().mkpath(path);
        qputenv(v.name, QFile::encodeName(path));
    }
    // Qt refuses a runtime folder that others may read.
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    platform::testing::UseTestShaderCache();
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE")) qputenv("FONTCONFIG_FILE", PELLORA_TEST_FONTS_CONF);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return home;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::unique_ptr<QTemporaryDir> home = MakeOwnHome();
    int result = 0;
    {
        TestApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
