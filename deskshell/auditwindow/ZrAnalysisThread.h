#pragma once

#include <QString>
#include <QThread>
#include <QVector>
#include <atomic>
#include <mutex>
#include <vector>

#include "auditcore/intake/LayerLine2Pad.h"
#include "deskshell/auditwindow/ZrAnalysisItemSol.h"

class ZrAuditItem;
class ZrWorkspace;

// Runs one DFM check of the workspace's current job away from the user
// interface: prepares the work step, loads a netlist found for the job,
// recomputes the hole statistics once and runs the items in order. Every
// step is reported through the signals below, which reach receivers of the
// main thread queued, in emission order.
//
// The items belong to the board view's audit record; the thread only keeps
// copies of their pointers. While a run is in progress nobody may delete or
// rebuild the items, their context or the job.
class ZrAnalysisThread : public QThread {
    Q_OBJECT

public:
    explicit ZrAnalysisThread(QObject* parent = nullptr);
    ~ZrAnalysisThread() override;

    // Set before each start; not owned.
    void SetWorkspace(ZrWorkspace* value) { workspace = value; }
    // A copy of the item list in run order, made before each start.
    void SetItems(const std::vector<ZrAuditItem*>& value) { items = value; }
    // A copy of the summaries of the items finished so far in the current
    // or last run, taken under the lock the worker appends under.
    QVector<ZrAnalysisItemSol> Results() const;
    bool IsStopRequested() const { return stop.load(); }
    // True unless the last run went through every item without a stop or
    // an interrupt (also while a run works).
    bool WasInterrupted() const { return interrupted.load(); }

    // The pads the last run made of strokes, the strokes (now the caller's)
    // and the layers it marked; empty after the first call. For the main
    // thread once the run ended.
    Line2PadChanges TakeConversions();

    // Exchanges the stop flag with `value`; when an item runs, asks it to
    // interrupt its analyser. Called from the main thread.
    void SetStop(const bool& value);

Q_SIGNALS:
    void ProgressRate(int curr, int all);
    void AddEntry(QString name);
    void scoreChanged(int score);
    void AddItem(QString name);
    void ItemStateChange(int state, QString dir);
    void ItemSolAdd(ZrAnalysisItemSol sol);
    void StopState(bool isstop);
    void Pretreatment();

protected:
    void run() override;

private:
    // Everything of a run between its start and its end.
    void RunItems();
    // Step preparation, netlist and the one general hole analysis.
    void PrepareStep();
    // Sets the stop flag, emits StopState(true), forgets the category and
    // marks the run's end.
    void EndRun();
    // Runs one item with its signals; `index` counts from 0. True when a
    // stop or an interrupt cut the item short.
    bool RunItem(ZrAuditItem* item, int index, int count);

    ZrWorkspace* workspace = nullptr;
    std::vector<ZrAuditItem*> items;
    QString currentCategory;
    QVector<ZrAnalysisItemSol> results;
    Line2PadChanges conversions;  // the worker's until the run ended
    mutable std::mutex resultsLock;
    std::atomic<bool> stop{false};
    std::atomic<bool> interrupted{false};
    // Written by the worker, read by SetStop on the main thread.
    std::atomic<ZrAuditItem*> currentItem{nullptr};
    // Stored last by every run and loaded before the main thread reads what
    // the run wrote. Waiting on the thread orders the same, but through Qt's
    // own locks, which race checkers cannot see; this pair they can.
    std::atomic<bool> runEnded{true};
};

// The summary of an item after its run, with `state` as the state shown.
ZrAnalysisItemSol summarizeAuditItem(ZrAuditItem* item, int state);
