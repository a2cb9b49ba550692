#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

// The result summary of one audit item after a run: what the result panel
// shows for the item and how the user may edit its value. A copyable value
// record (Qt Core only) that travels through queued signals between the
// analysis thread and the windows.
class ZrAnalysisItemSol {
public:
    // The item's check states.
    enum State { kNotRun = 0, kNormal = 1, kWarning = 2, kError = 3 };

    QString name;         // display name of the item
    int state = kNotRun;  // 1 normal, 2 findings (warning), 3 error
    QVariant result;      // the text (or value) shown for the item
    QString valuePrefix;  // comparison prefix of the value, such as ">"
    float value = -1.0f;  // numeric result value; -1 while unset
    bool isLength = false;  // value is a length in millimetres (shown in mm or mil)
    QString description;
    // The item's value may be edited in the result panel; false when the
    // item has no input validator.
    bool editable = false;
    QString inputPattern;  // an edited value must match it, such as "^([0-9.]+)(mil|mm)"
    QString inputHint;     // example text shown while editing
    QString key;           // item key, such as "IPCComparison"
};

Q_DECLARE_METATYPE(ZrAnalysisItemSol)
