#pragma once

#include <QString>

// Lines of the program's diagnostic log (platform/Logger.h) from Qt code.
void ZrLogInfo(const QString& message);
void ZrLogWarn(const QString& message);
void ZrLogError(const QString& message);

// Routes Qt's own messages (qDebug, qWarning, ...) into the diagnostic log.
void ZrInstallQtLogHandler();
