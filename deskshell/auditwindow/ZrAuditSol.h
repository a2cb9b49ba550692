#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLabel;
class QListView;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QPushButton;
class QTextEdit;
class ZrEntity;
class ZrLayerref;
class ZrResultListModel;
class ZrSpirit;
class ZrWorkspace;
struct ResultBase;

// The result navigator: the modeless dialog in which the user walks through
// the findings of one audit item and sees each of them on the board. Three
// lists side by side: the layers that carry results of the item, the item's
// entries (its result kinds) with their count and smallest value, and the
// single results of the selected entries on the selected layers, smallest
// value first. Selecting results marks their features or draws overlay
// strokes for them, frames or pans the view to them and switches their
// layers on.
//
// The records belong to the run context; the navigator only reads them and
// never deletes them. Whoever frees them first calls DropResults.
class ZrAuditSol : public ZrDialog, public ZrAttachMsg {
    Q_OBJECT
public:
    // Layer name -> entry (kind) name -> records.
    using ResultMap = QMap<QString, QMap<QString, std::vector<ResultBase*>>>;

    explicit ZrAuditSol(QWidget* parent = nullptr);
    ~ZrAuditSol() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    bool ReopenPreview() const { return reopenPreview; }
    void SetReopenPreview(const bool& value) { reopenPreview = value; }
    // Removes everything the navigator shows on the board; the lists stay.
    void ClearResultShow();
    // Stores the help lists, each only when it differs; pictures and tips
    // are shown, the links and extra messages are kept only.
    void SetEntryHelp(const QStringList& pictures, const QStringList& links, const QStringList& tips,
                      const QStringList& extra);
    // Fills the navigator for one item and shows it.
    void ShowResults(const ResultMap& results, const QStringList& names, const QStringList& layerOrder,
                     const int& entryIndex);
    // The records are about to be freed: clears the board display, forgets
    // every record and empties the lists. The dialog stays as it is.
    void DropResults();

    // The widgets, for the audit window and the tests.
    QListWidget* LayerList() const { return listWidget_layer; }
    QListWidget* EntryList() const { return listWidget_entry; }
    QListView* ResultList() const { return listWidget_item; }
    QCheckBox* KeepLayerBox() const { return checkBox_savelayer; }
    QComboBox* ViewModeBox() const { return comboBox_layer; }
    QComboBox* ListModeBox() const { return comboBox_item; }
    QTextEdit* TipView() const { return label_tip; }
    QLabel* PictureView() const { return label_pic; }
    const std::vector<ResultBase*>& ListedResults() const { return listedResults; }
    const std::vector<ZrEntity*>& MarkedEntities() const { return markedEntities; }
    // The text of result row `row` as the list shows it.
    QString ResultRowText(int row) const;

Q_SIGNALS:
    void ShowAuditPreDlg();

public Q_SLOTS:
    void OnUnitChange(const int& unittype);
    void LayerChange();
    void EntryChange();
    void ItemChange();
    void ItemChange(const QModelIndex& clicked);
    void on_btn_ok_clicked();
    void on_checkBox_savelayer_clicked();
    void OnShowModeChange(int index);
    void OnShowItemModeChange(int index);
    QStringList GetEntryName(QStringList names);
    QString GetOrigEntryName(QString name);
    void on_btn_first_clicked();
    void on_btn_last_clicked();
    void on_btn_pre_clicked();
    void on_btn_next_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Form set-up (ZrAuditSolForm.cpp).
    void BuildForm();
    void ConnectLists();

    // Lists (ZrAuditSol.cpp).
    void CollectFailingLayers();
    QStringList LayersToList() const;
    void FillLayerList(const QStringList& layers);
    void UpdateLayerList(const QStringList& layers);
    void UpdateEntryList(const QStringList& names);
    void ShowEntryHelp(const QString& name);
    void ClearHelpDisplay();
    QStringList SelectedLayers() const;
    // The records of one layer and entry, smallest value first, made once
    // per ShowResults; only the failing ones when `failingOnly`.
    const std::vector<ResultBase*>& SortedRecords(const QString& layer, const QString& entry, bool failingOnly);
    bool FailingOnly() const { return listMode == 2; }
    // The unit argument of the records' value texts: 1 millimetres, 0 mil.
    int ValueUnit() const;
    void SelectResultRow(int row, bool toTop, bool toBottom);
    int ResultCount() const;

    // Board display (ZrAuditSolBoard.cpp).
    void ShowOnBoard(const std::vector<ResultBase*>& results);
    ZrWorkspace* Workspace() const;
    void PrepareOverlay(ZrWorkspace* ws);
    void UnmarkEntities();
    void SetProfileShow(ZrWorkspace* ws, bool on);
    void ShowRecordLayers(ZrWorkspace* ws, const std::vector<ZrLayerref*>& layers);

    // The form.
    QListWidget* listWidget_layer = nullptr;
    QListWidget* listWidget_entry = nullptr;
    QListView* listWidget_item = nullptr;
    ZrResultListModel* resultModel = nullptr;
    QCheckBox* checkBox_savelayer = nullptr;
    QComboBox* comboBox_layer = nullptr;
    QComboBox* comboBox_item = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_first = nullptr;
    QPushButton* btn_pre = nullptr;
    QPushButton* btn_next = nullptr;
    QPushButton* btn_last = nullptr;
    QTextEdit* label_tip = nullptr;
    QLabel* label_pic = nullptr;

    ResultMap resultMap;
    std::vector<ResultBase*> listedResults;
    std::vector<ZrEntity*> markedEntities;
    std::shared_ptr<ZrSpirit> overlay;
    bool keepLayers = false;
    int viewMode = 0;
    int listMode = 2;
    QStringList entryNames;
    QStringList layerOrder;
    QStringList pictures;
    QStringList links;
    QStringList tips;
    QStringList extra;
    bool reopenPreview = false;
    int entryIndex = 0;
    QMap<QString, bool> failingLayers;
    // Sorted records per layer and entry, all and failing only; emptied by
    // ShowResults and DropResults.
    QHash<QString, std::vector<ResultBase*>> sortedAll;
    QHash<QString, std::vector<ResultBase*>> sortedFailing;
};
