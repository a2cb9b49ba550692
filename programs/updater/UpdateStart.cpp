/*
 * Helpers for the start of the updater: running it from a copy beside the program, allowing one
 * instance at a time, and setting up style and language. StartWorkingCopy gets its path from
 * WorkingCopyPath; the other functions do not depend on each other's results, except that
 * MainTitle gives a translated text only once a translation is installed. The style and
 * translation helpers change the application object passed to them, so it must exist first.
 */
#include "programs/updater/UpdateStart.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPalette>
#include <QTranslator>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "programs/updater/UpdateSystem.h"

namespace update_start {

QString WorkingCopyPath(const QString& programPath) {
    const QFileInfo info(programPath);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf('.');
    // A dot at index 0 does not start an extension: ".update" becomes ".update_Old", while
    // "a.b.bin" becomes "a.b_Old.bin".
    const QString copy = dot > 0 ? name.left(dot) + "_Old" + name.mid(dot) : name + "_Old";
    return info.absolutePath() + "/" + copy;
}

void StartWorkingCopy(const QString& programPath) {
    const QString copy = WorkingCopyPath(programPath);
    // QFile::copy refuses to overwrite, so an earlier copy has to go first.
    if (FileExists(copy)) QFile::remove(copy);
    QFile::copy(programPath, copy);
    RunProgram(copy, 0, QStringList{QStringLiteral("old")});
}

bool AcquireSingleInstance() {
    // The lock belongs to the open descriptor, not to the file's existence, so a leftover file
    // blocks nobody. O_CLOEXEC keeps programs started from here from inheriting the descriptor and
    // holding the lock on.
    const QByteArray path = QFile::encodeName(QDir::tempPath() + "/ZRZiviDuzorUpdate.exe.lock");
    // The descriptor stays open (and the lock held) until the process ends.
    const int fd = open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    return true;
}

void LoadStyleSheet(QApplication& application, const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) return;
    QByteArray text = file.readAll();
    const int nul = text.indexOf('\0');
    if (nul >= 0) text.truncate(nul);
    const QString sheet = QString::fromUtf8(text);
    // A sheet too short to reach index 20 gives an empty text, hence an invalid colour, and the
    // palette stays as it was.
    const QColor colour(sheet.mid(20, 7));
    if (colour.isValid()) application.setPalette(QPalette(colour));
    application.setStyleSheet(sheet);
}

void InstallTranslation(QApplication& application) {
    const bool chinese = QLocale::system().language() == QLocale::Chinese;
    const QString file = chinese ? QStringLiteral(":/RIDeradivizEdadud/RIDeradivizEdadud_zh.qm")
                                 : QStringLiteral(":/RIDeradivizEdadud/rideradivizedadud_en.qm");
    // installTranslator keeps only a pointer, so the translator is made a child of the application
    // and lives as long as it does.
    auto* translator = new QTranslator(&application);
    if (translator->load(file)) {
        application.installTranslator(translator);
    } else {
        delete translator;
    }
}

QString MainTitle() {
    return QCoreApplication::translate("QObject", "maintitle");
}

}  // namespace update_start
