#pragma once

#include <QString>

#include "auditcore/outline/RoutTravel.h"
#include "deskshell/boardview/ZrBoardDialog.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class ZrJob;
class ZrLayerref;
class ZrStep;

// Makes the work step's board profile from the outline strokes selected on
// the work layer (or from the whole work layer when nothing is selected):
// their bounding rectangle, or the loops of one of the two rout-path
// algorithms. The board's width and height go out in millimetres. A change
// of the board (BoardChanged) lets go of the job, step and layer taken, and
// takes them again while the dialog is up.
class ZrCalPCBSize : public ZrDialog, public ZrAttachMsg, public ZrBoardDialog {
    Q_OBJECT
public:
    // Asked before a rout-path algorithm runs over the whole work layer.
    static const char* const kWholeLayerQuestion;
    static const char* const kFailedText;
    // The usage record of a board-size calculation.
    static constexpr int kUsageRecord = 22;

    explicit ZrCalPCBSize(QWidget* parent = nullptr);

    // Takes the job, its work step and the step's work layer; false, and
    // nothing kept, when one is missing. Shows "0X0" as the size.
    bool InitFromWorkLayer();
    // ZrBoardDialog.
    void BoardChanged(ZrBoardChange change) override;
    // The size text: "0X0" without a size, else as in 100.00X80.00mm.
    static QString SizeText(double width, double height);
    double Width() const { return m_width; }
    double Height() const { return m_height; }

    QLabel* label_note = nullptr;
    QLineEdit* lineEdit_size = nullptr;
    QPushButton* btn_box = nullptr;
    QPushButton* btn_alg1 = nullptr;
    QPushButton* btn_alg2 = nullptr;

public Q_SLOTS:
    void on_btn_box_clicked();
    void on_btn_alg1_clicked();
    void on_btn_alg2_clicked();
    // Keeps the document's unit; the size is always shown in millimetres.
    void OnUnitChange(int unittype);

Q_SIGNALS:
    // Width and height in millimetres; -2 and -1 when no profile was made.
    void UpdatePCBSize(double w, double h);

private:
    enum class Method { Boundbox, ClosedRout, OpenRout };
    void MakeProfile(Method method);
    ZrLayerref* FindWorkLayer() const;
    // Asks whether the whole work layer is to be used; true for Yes.
    bool AskWholeLayer();
    void ReportSize();

    RoutTravel m_travel;
    ZrJob* m_job = nullptr;
    ZrStep* m_step = nullptr;
    ZrLayerref* m_workLayer = nullptr;
    int m_unitType = 0;
    double m_width = -2.0;
    double m_height = -1.0;
};
