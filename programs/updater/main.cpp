// Update: brings the installation up to date from the update server.
// Without arguments it starts a copy of itself (so that the update can
// replace the updater's own file); with an argument it shows the progress
// window and runs the update worker, once per machine.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTextCodec>

#include "programs/updater/RIDeradivizEdadud.h"
#include "programs/updater/UpdateStart.h"
#include "programs/updater/ZRThreadDownLoad.h"
#include "programs/updater/ZRUpdateConfig.h"

int main(int argc, char* argv[]) {
    // Without a display the update still runs, its window drawn offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const QString program = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        update_start::StartWorkingCopy(program);
        return 0;
    }
    if (!update_start::AcquireSingleInstance()) return 0;

    ZRUpdateConfig::GetInstance().Init();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/RIDeradivizEdadud/skin/main.ico")));
    update_start::LoadStyleSheet(application, QStringLiteral(":/RIDeradivizEdadud/skin/gray.css"));
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    update_start::InstallTranslation(application);

    RIDeradivizEdadud window(new ZRThreadDownLoad());
    window.setWindowTitle(update_start::MainTitle());
    window.show();
    return QApplication::exec();
}
