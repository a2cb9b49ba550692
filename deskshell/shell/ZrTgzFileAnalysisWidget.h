#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "deskshell/shell/ZrDialog.h"

class QListWidget;
class QListWidgetItem;

// Lets the user pick one of several candidate designs found in an archive
// or folder: a numbered list with an "open" button per row. Opening a row
// (its button, or a double click) emits the candidate's full path and
// closes the chooser.
class ZrTgzFileAnalysisWidget : public ZrDialog {
    Q_OBJECT
public:
    explicit ZrTgzFileAnalysisWidget(QWidget* parent = nullptr);

    // Appends one row per entry of `fileList`, in order; earlier rows stay.
    void FillFileList();

    // The candidates as (location, name); a candidate without a separate
    // name has the name equal to the location. The owner fills it.
    QList<QPair<QString, QString>> fileList;

    QListWidget* listWidget = nullptr;

Q_SIGNALS:
    void openUrlPath(QString path);

public Q_SLOTS:
    // Opens the entry of the list's current row (none: nothing happens).
    void OnitemDoubleClicked(QListWidgetItem* item);

private:
    void BuildForm();
    // Emits the path of entry `index` and closes; an index outside the list
    // does nothing.
    void OpenEntry(int index);
};
