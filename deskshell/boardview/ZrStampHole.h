#pragma once

#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QLineEdit;
struct StampHoleParam;

// The parameter panel of the workspace's stamp-hole placement: the count,
// size and gap of one group of holes and the panel array it repeats over.
// Every edit hands all seven values to the workspace, which starts the
// placement or updates the running one; values out of range end it.
// Closing the panel returns to single selection.
class ZrStampHole : public ZrDialog, public ZrAttachMsg {
    Q_OBJECT
public:
    // The largest count of holes in a row or of copies along an axis.
    static constexpr int kMaxCount = 1000;

    explicit ZrStampHole(QWidget* parent = nullptr);

    // Writes the array (counts whole, offsets with two decimals), then
    // applies the fields.
    void SetArrayParam(const int& xCount, const double& xOffset, const int& yCount, const double& yOffset);
    // The seven fields (unreadable text as 0) handed to the workspace when
    // it has a work step and they are in range: counts 1 to 1000, size
    // above 0, gap and offsets not below 0. Out of range, a running
    // placement is ended instead.
    void ApplyParam();
    // Reads the seven fields into the record; false when one is out of range.
    bool ReadParam(StampHoleParam& param) const;

    QLineEdit* lineEdit_holeCount = nullptr;
    QLineEdit* lineEdit_holeSize = nullptr;
    QLineEdit* lineEdit_holeGap = nullptr;
    QLineEdit* lineEdit_xCount = nullptr;
    QLineEdit* lineEdit_xOffset = nullptr;
    QLineEdit* lineEdit_yCount = nullptr;
    QLineEdit* lineEdit_yOffset = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private Q_SLOTS:
    void on_lineEdit_holeCount_textEdited(const QString&);
    void on_lineEdit_holeSize_textEdited(const QString&);
    void on_lineEdit_holeGap_textEdited(const QString&);
    void on_lineEdit_xCount_textEdited(const QString&);
    void on_lineEdit_xOffset_textEdited(const QString&);
    void on_lineEdit_yCount_textEdited(const QString&);
    void on_lineEdit_yOffset_textEdited(const QString&);

private:
    QLineEdit* AddField(class QGridLayout* grid, int row, int column, const char* name, const char* text);
};
