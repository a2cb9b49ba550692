/*
 * Formats audit results for display: the number, converted through mmToMil when mil is wanted,
 * comes first and its unit is appended.
 */
#include "deskshell/auditwindow/AuditValueText.h"

#include "deskshell/audititems/AuditGrading.h"

QString auditLengthText(double mm, bool inMm) {
    return inMm ? QString::number(mm, 'f', 2) + QLatin1String("mm")
                : QString::number(mmToMil(mm), 'f', 2) + QLatin1String("mil");
}

QString auditValueText(const QString& prefix, float value, bool mil) {
    // -1 is exact in a float, so a direct compare is reliable.
    if (value == -1.0f) return prefix;
    if (mil) return prefix + QString::number(mmToMil(value), 'g', 6) + QLatin1String(" mil");
    return prefix + QString::number(static_cast<double>(value), 'g', 6) + QLatin1String(" mm");
}
