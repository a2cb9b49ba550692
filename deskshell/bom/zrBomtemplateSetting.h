#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "deskshell/shell/ZrDialog.h"

class FileEditOperate;
class QEvent;
class QListWidgetItem;
class QObject;
class QWidget;
class Ui_zrBomtemplateSetting;
class zrBomFileAnalysis;

// The BOM export template dialog: one row per export column, each a combo
// of the column names the BOM window knows and a close button. Rows are
// added with "Add Title", removed with their close button, reordered by
// dragging and reset to the window's current columns with "Restore
// Default"; "Export BOM" writes the window's BOM with the listed columns.
// The window owns the dialog and refills it before every showing.
class zrBomtemplateSetting : public ZrDialog {
    Q_OBJECT
public:
    explicit zrBomtemplateSetting(QWidget* parent = nullptr);
    ~zrBomtemplateSetting() override;

    // The window's sheet model and the window; neither is owned.
    void setBomContext(FileEditOperate* reader, zrBomFileAnalysis* window);
    // One row per column the window's header shows, in table order; a
    // window without data columns leaves the rows as they are.
    void fillDefaultRows();

    // A row widget whose combo offers the names with currentName selected
    // (the first name when currentName is empty or not offered).
    QWidget* createRowWidget(const QStringList& names, const QString& currentName);
    // A new row widget with the names and choice of the item's row widget;
    // null when the item, its widget or its combo entries are missing.
    QWidget* cloneRowWidget(QListWidgetItem* item);
    // The BLANK name first, then the catalogue's other names, then the
    // window's column titles not among them.
    QStringList availableColumnNames() const;
    // The list row of the row widget that holds the widget; -1 for null or
    // a widget outside every row.
    int rowOfWidget(QWidget* widget) const;
    // Style of an arrow or close button: 0 up, 1 down, 2 close; any other
    // kind gives an empty style.
    static QString arrowStyle(int kind);
    // Sets style, "btntype" and state of the arrow buttons of every row
    // that has them.
    void updateMoveButtons();

    // Drops wheel events over the row combos.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Chooses the workbook "Export BOM" writes; tests replace it. An empty
    // answer cancels.
    std::function<QString()> fileChooser;

    Ui_zrBomtemplateSetting* ui() const { return form; }

public Q_SLOTS:
    void addNewWidget();
    void deleteRowWidget();
    void deleteCurRowWidget();
    void moveUpWidget(int row);
    void moveDownWidget(int row);
    void moveRowWidget();
    void restoreDefaultWidget();
    void saveSetting();
    void bomExport();

private:
    // Puts a row holding the widget at the row (-1 or past the end:
    // appended) and returns its item.
    QListWidgetItem* insertRow(int row, QWidget* rowWidget);
    // Moves the item at row to target with a fresh copy of its widget.
    void moveRow(int row, int target);
    // The current texts of the rows' combos in list order.
    QStringList rowNames() const;
    void showMessage(const QString& text);

    Ui_zrBomtemplateSetting* form = nullptr;
    FileEditOperate* bomReader = nullptr;
    zrBomFileAnalysis* bomWindow = nullptr;
};
