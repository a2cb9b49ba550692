/*
 * Passes text from Qt code to the platform logger, either through the three level functions or,
 * once ZrInstallQtLogHandler has run, through a handler that maps Qt's message types to log
 * levels.
 */
#include "deskshell/shell/ZrLog.h"

#include "platform/Logger.h"

namespace {

using platform::log::Level;

Level LevelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return Level::Debug;
    case QtInfoMsg: return Level::Info;
    case QtWarningMsg: return Level::Warn;
    case QtCriticalMsg: return Level::Error;
    case QtFatalMsg: return Level::Fatal;
    }
    // A type outside the cases above is logged as information.
    return Level::Info;
}

void QtToLog(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    platform::log::Write(LevelOf(type), message.toStdString());
    // Comes after the write, so the fatal message is logged before the process ends.
    if (type == QtFatalMsg) abort();
}

}  // namespace

void ZrLogInfo(const QString& message)
{
    platform::log::Write(Level::Info, message.toStdString());
}

void ZrLogWarn(const QString& message)
{
    platform::log::Write(Level::Warn, message.toStdString());
}

void ZrLogError(const QString& message)
{
    platform::log::Write(Level::Error, message.toStdString());
}

void ZrInstallQtLogHandler()
{
    qInstallMessageHandler(QtToLog);
}
