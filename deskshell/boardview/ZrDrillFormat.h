#pragma once

#include "deskshell/boardview/ZrBoardDialog.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class FileFormat;
class QComboBox;
class QLabel;
class QPushButton;
class ZrLayerref;

// Shows the number format an Excellon drill layer was read with and reads
// the file again under the format the user sets. The new reading replaces
// the layer's features only when it gives holes, as one undoable edit;
// otherwise the layer keeps its holes and format and the user is told.
// After an edit the dialog stays on its layer while the work step holds it;
// any other change of the board (BoardChanged) lets go of the layer, and
// Apply does nothing until a layer is set again.
class ZrDrillFormat : public ZrDialog, public ZrAttachMsg, public ZrBoardDialog {
    Q_OBJECT
public:
    // Shown when the chosen format reads no holes from the file.
    static const char* const kUnreadableText;

    explicit ZrDrillFormat(QWidget* parent = nullptr);

    // The layer the next showing and the next apply work on; not owned.
    void SetLayerref(ZrLayerref* layer);
    // ZrBoardDialog.
    void BoardChanged(ZrBoardChange change) override;
    ZrLayerref* GetLayerref() const { return m_layer; }
    // Sets the combo boxes from an Excellon format; other formats leave
    // them as they are.
    void ShowFormat(const FileFormat* format);
    // Writes the combo boxes' choice into the format, offsets 0.
    void WriteFormat(FileFormat* format) const;

    QLabel* label_number = nullptr;
    QLabel* label_omitzero = nullptr;
    QComboBox* comboBox_interDig = nullptr;
    QComboBox* comboBox_decimalDig = nullptr;
    QComboBox* comboBox_decimal = nullptr;
    QComboBox* comboBox_omitzero = nullptr;
    QComboBox* comboBox_cood = nullptr;
    QComboBox* comboBox_coodunit = nullptr;
    QComboBox* comboBox_toolunit = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_apply = nullptr;
    QPushButton* btn_close = nullptr;

public Q_SLOTS:
    void OnDecimalChanged(int index);
    void on_btn_apply_clicked();
    void on_btn_ok_clicked();
    void on_btn_close_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    // Tells the user that the format reads nothing (a modal message box).
    virtual void ShowUnreadable();

private:
    ZrLayerref* m_layer = nullptr;
};
