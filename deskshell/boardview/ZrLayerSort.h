#pragma once

#include "deskshell/boardview/ZrBoardDialog.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class ZrJob;
class ZrLayer;
class ZrLayerSortItem;

// The layer editor: corrects what layer recognition decided about the
// layers of the open job. Name, type, attribute, polarity and a drill
// layer's span change the current layer at once; rows dragged into a new
// order reorder the job's layers on "OK" only; Delete removes the current
// layer from the job after a confirmation. The rows point at the job's
// layers: every change of the board (BoardChanged) makes them again from
// the job as it is now while the dialog is up, and drops them otherwise.
class ZrLayerSort : public ZrDialog, public ZrAttachMsg, public ZrBoardDialog {
    Q_OBJECT
public:
    explicit ZrLayerSort(QWidget* parent = nullptr);

    // Makes one row per layer of the job, in the job's order, and makes the
    // first layer current; false when there is no job or it has no layer.
    bool InitLayerList();
    // ZrBoardDialog: the rows again from the job, the same row current,
    // while the dialog is up; none while it is hidden.
    void BoardChanged(ZrBoardChange change) override;
    ZrLayer* CurrentLayer() const { return m_currentLayer; }
    ZrLayerSortItem* CurrentRow() const { return m_currentRow; }
    // The row at the index of the list, or null.
    ZrLayerSortItem* Row(int index) const;

    QListWidget* listWidget = nullptr;
    QLabel* label_layername = nullptr;
    QLineEdit* lineEdit_layername = nullptr;
    QLabel* label_layerorigname = nullptr;
    QLineEdit* lineEdit_layerorigname = nullptr;
    QLabel* label_type = nullptr;
    QComboBox* comboBox_type = nullptr;
    QLabel* label_attribute = nullptr;
    QComboBox* comboBox_attribute = nullptr;
    QLabel* label_polarity = nullptr;
    QComboBox* comboBox_polarity = nullptr;
    QLabel* label = nullptr;
    QLineEdit* lineEdit_s = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* lineEdit_e = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_close = nullptr;

public Q_SLOTS:
    void OnUpdateAll();
    void OnClickLayer(ZrLayer* layer);
    void OnNameChange(const QString& text);
    void OnTypeChanged(int index);
    void OnAttributeChanged(int index);
    void OnPolarityChanged(int index);
    void OnDrlStartChange(const QString& text);
    void OnDrlEndChange(const QString& text);
    void on_btn_ok_clicked();
    void on_btn_close_clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildForm();
    ZrJob* Job() const;
    // Deletes every row, no layer current.
    void ClearRows();
    // One row per layer of the job; current is the row of `prefer` when the
    // job still holds that layer (compared by address, never read), else
    // the row at `index` (or the last); false without a job or a layer.
    bool FillRows(int index, const ZrLayer* prefer = nullptr);
    int CurrentIndex() const;
    void ShowLayer(ZrLayer* layer);
    void ConnectCombos(bool on);
    // Repaints the rows and tells the windows that a layer changed.
    void EditDone();
    void DeleteCurrentLayer();

    ZrLayer* m_currentLayer = nullptr;
    ZrLayerSortItem* m_currentRow = nullptr;
};
