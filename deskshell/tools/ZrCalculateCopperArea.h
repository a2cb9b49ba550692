#pragma once

#include <QMetaType>
#include <QPointer>
#include <QString>
#include <mutex>
#include <vector>

#include "deskshell/boardview/ZrBoardDialog.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"
#include "deskshell/tools/ZrToolWorker.h"

class QPushButton;
class QTextEdit;
class ZrJob;
class ZrLoadingDialog;

// The copper share of one measured signal layer, named as the job names it.
struct ZrCopperAreaShare {
    QString layerName;
    double share = 0;  // 0..1 of the board box
};
using ZrCopperAreaShares = std::vector<ZrCopperAreaShare>;
Q_DECLARE_METATYPE(ZrCopperAreaShares)

// Tells the copper coverage of every signal layer of the open design (top,
// bottom and inner layers, holes of the main drill layer removed) as whole
// percentages, one line per layer in the job's layer order. The measurement
// runs on the dialog's own worker thread while a modal busy dialog covers
// the dialog; one calculation runs at a time in the process.
class ZrCalculateCopperArea : public ZrDialog, public ZrAttachMsg, public ZrBoardDialog {
    Q_OBJECT
public:
    // ZrBoardDialog: the shares of the board as it was go.
    void BoardChanged(ZrBoardChange change) override;
    explicit ZrCalculateCopperArea(QWidget* parent = nullptr);
    // Waits for a calculation that still runs.
    ~ZrCalculateCopperArea() override;

    // The shares of the job's measured signal layers in job order: top and
    // bottom signal layers whenever they exist (with or without a solder
    // mask), and every inner signal layer. Safe on any thread that may read
    // the job.
    static ZrCopperAreaShares MeasureJob(ZrJob* job);
    // "Top Layer:  46%".
    static QString ResultLine(const ZrCopperAreaShare& share);

    // The process-wide lock that one calculation holds while it measures.
    static std::mutex& CalculationMutex();
    // A calculation is running.
    bool Busy() const { return m_worker.Busy(); }
    // The busy dialog of the running calculation; null when none runs.
    ZrLoadingDialog* BusyDialog() const;

    QTextEdit* textEdit = nullptr;
    QPushButton* ok_btn = nullptr;
    QPushButton* close_btn = nullptr;

public Q_SLOTS:
    void clearResult();
    // Measures the open design and lists the result lines; nothing without
    // a job or a work step.
    void on_ok_btn_clicked();
    void on_close_btn_clicked();

Q_SIGNALS:
    // Sent by the worker, queued to the dialog's thread, with the shares.
    void anlyzeSucceed(const ZrCopperAreaShares& shares);

private:
    void BuildForm();
    // Receives the worker's shares and ends the busy dialog's loop.
    void OnAreaResult(const ZrCopperAreaShares& shares);
    ZrLoadingDialog* ShowBusy();

    QPointer<ZrLoadingDialog> m_busy;
    ZrCopperAreaShares m_shares;
    bool m_resultArrived = false;
    ZrToolWorker m_worker;
};
