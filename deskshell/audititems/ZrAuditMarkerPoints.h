#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <limits>

#include "deskshell/audititems/ZrAuditItem.h"

// "MarkerPoints": the fiducial marks of the outer signal layers, grouped by
// layer and diameter. Each group is filed as a record of its marks; fewer
// than two groups warn. Costs no points.
class ZrAuditMarkerPoints : public ZrAuditItem {
    Q_OBJECT

public:
    explicit ZrAuditMarkerPoints(ZrAuditContext* context);

    void Run() override;
    // Always 0.
    int GetScore() override;
    // The group count, the smallest mark size ("%0.2f") and the run time;
    // then one line per distinct mark diameter with the number of marks.
    void WriteLogValues(FILE* file) override;

    int groupCount = 0;
    double smallestMark = std::numeric_limits<double>::infinity();  // mm
    // Mark diameter ('g' 6) -> one empty entry per mark of that diameter.
    QMap<QString, QStringList> sizeMap;
    double markSize = 0.0;  // "marker_value", mm: marks are smaller
};
