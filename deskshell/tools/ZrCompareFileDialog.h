#pragma once

#include <QMetaType>
#include <QString>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "auditcore/outline/ZrComapreLayerref.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"
#include "deskshell/tools/ZrToolWorker.h"

class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class ZrJob;
class ZrWorkspace;

using ZrCompareRecords = std::vector<ZrComapreLayerref::CompareResult>;
Q_DECLARE_METATYPE(ZrCompareRecords)

// Compares the open design with another version of its files appended to
// the job (each appended layer named after its layer with "_1"): lists the
// layer pairs, compares them pixel by pixel on the dialog's own worker
// thread, lists the pairs that differ and on request outlines the areas
// that differ and shows just the two layers of the pair.
//
// A document window creates one with itself as parent and sets `winMsg`:
//     auto* compare = new ZrCompareFileDialog(this);
//     compare->winMsg = bridge;
// and, before it releases its workspace, waits for the worker through
// ZrToolWorker::WaitForWorkspace (the document window does so; the bridge
// does so before the job is closed, replaced or appended to). Records of a
// comparison whose job has since been let go of, or that another design's
// bridge replaced, are dropped, never shown.
class ZrCompareFileDialog : public ZrDialog, public ZrAttachMsg {
    Q_OBJECT
public:
    explicit ZrCompareFileDialog(QWidget* parent = nullptr);
    // Waits for a comparison that still runs.
    ~ZrCompareFileDialog() override;

    // Lists the layer pairs while there are no results; returns the number
    // of results.
    int updateCompareLayers();
    void setCompareFilePath(const QString& path);
    // Forgets the results and the all-equal flag, as a finished append of
    // new comparison files does before updateCompareLayers.
    void clearResult();

    // (layer, layer + "_1") for every layer of the job, in job order, whose
    // work step holds both.
    static std::vector<std::pair<QString, QString>> LayerPairs(ZrJob* job);

    const ZrCompareRecords& Results() const { return m_results; }
    bool AllEqual() const { return m_allEqual; }
    bool Busy() const { return m_worker.Busy(); }
    // The process-wide lock that one comparison holds while it runs.
    static std::mutex& ComparisonMutex();

    // Outline half width of the difference boxes: lines 0.0127 mm wide.
    static constexpr double kBoxHalfWidth = 0.00635;

    QLabel* label = nullptr;
    QLineEdit* lineEdit = nullptr;
    QPushButton* pushButton_open = nullptr;
    QGroupBox* groupBox = nullptr;
    QTableWidget* tableWidget = nullptr;
    QLabel* state_label = nullptr;
    QPushButton* pushButton_compare = nullptr;
    QPushButton* close_btn = nullptr;

public Q_SLOTS:
    void on_pushButton_compare_clicked();
    void on_pushButton_open_clicked();
    void on_close_btn_clicked();
    void onShowDifferentBtnClicked(const QString& layerName);
    void onUpdateResultSignal(const ZrCompareRecords& records);

Q_SIGNALS:
    void openUrl(const QString& url);
    void showDifferentBtnClicked(const QString& layerName);
    // Sent by the worker, queued to the dialog's thread, with its records.
    void updateResultSignal(const ZrCompareRecords& records);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    void initCompareTable();
    // The table's reset without touching the results and the flag.
    void ResetTable();
    void addResultRow(const QString& layerName, const QString& compareName);
    void showResults();
    void markDifferent(const QString& layerName);
    void SetBusy(bool busy);
    void StartComparison();
    // The record still refers to layers of the current work step.
    bool CurrentRecord(const ZrComapreLayerref::CompareResult& record) const;
    // The last comparison read the job that the bridge shows now, and
    // nothing has let go of that job or its layers since it started.
    bool RunStillCurrent() const;
    // Forgets results of a job that is no longer the one shown.
    void DropStaleResults();
    // Outlines the record's boxes; centres the view on its first box and
    // shows only its two layers when `centre` is set. True when it centred.
    bool ShowRecord(const ZrComapreLayerref::CompareResult& record, bool centre);

    bool m_allEqual = false;
    ZrCompareRecords m_results;
    // Compare asked again while a comparison runs: its outcome is dropped
    // and the comparison runs once more, so the table shows the last one.
    bool m_rerun = false;
    // The running comparison read the job before clearResult: its outcome
    // is dropped.
    bool m_discard = false;
    ZrToolWorker m_worker;
    // What the last comparison read: the bridge, its workspace, the job and
    // the workspace's job serial at the start.
    ZrWinMsg* m_runBridge = nullptr;
    ZrWorkspace* m_runWorkspace = nullptr;
    ZrJob* m_runJob = nullptr;
    std::uint64_t m_runSerial = 0;
};
