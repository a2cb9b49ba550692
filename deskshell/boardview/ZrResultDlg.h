#pragma once

#include "deskshell/shell/ZrDialog.h"

class QCloseEvent;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// A small list window through which the board tools step through their
// findings: the owner fills one text line per finding, and the window tells
// the owner which row the user picked (by the signal of `listKind`), so that
// the owner can show that finding on the board.
class ZrResultDlg : public ZrDialog {
    Q_OBJECT
public:
    explicit ZrResultDlg(QWidget* parent = nullptr);

    void AddListItem(QString text);
    void ClearList();

    // What the list shows: 0 features, 1 component counts, any other value
    // solder joints. Chooses the signal that reports a picked row.
    int listKind = 0;

    QListWidget* listWidget = nullptr;
    QPushButton* btn_first = nullptr;
    QPushButton* btn_pre = nullptr;
    QPushButton* btn_next = nullptr;
    QPushButton* btn_last = nullptr;
    QPushButton* pushButton = nullptr;

Q_SIGNALS:
    void showEntys(int row);
    void showSmtNum(int row);
    void showSolder(int row);
    // Sent before every report of a picked row.
    void updateLp();
    void closeEventSignals();

public Q_SLOTS:
    // The selection changed: reports the current row when exactly one row
    // is selected.
    void ItemChange();
    // A row was clicked: reports it when it is the one selected row.
    void ItemChange(QListWidgetItem* item);

    void on_btn_first_clicked();
    void on_btn_last_clicked();
    void on_btn_next_clicked();
    void on_btn_pre_clicked();
    void on_pushButton_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    // Emits the row signal that belongs to `listKind`.
    void ReportRow(int row);
    // Makes `row` the current and only selected row and scrolls to it.
    void SelectOnly(int row);
};
