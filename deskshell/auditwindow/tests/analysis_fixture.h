#pragma once

// Fake audit items, a small Gerber set imported into a workspace, and a
// recorder that receives the analysis thread's signals queued on the main
// thread, as the audit window's receivers do.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QVector>
#include <atomic>
#include <memory>
#include <vector>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/auditwindow/ZrAnalysisThread.h"
#include "deskshell/testsupport/HeadlessAudit.h"

namespace analysisfix {

// An item with a fixed category, name, key, final state and score. With a
// run time it waits in small steps and gives up, leaving its state at 0,
// once interrupted or once the process-wide flag is set.
class FakeItem : public ZrAuditItem {
public:
    FakeItem(ZrAuditContext* context, const QString& category, const QString& name, const QString& itemKey,
             int finalState, int score, int runMs = 0)
        : ZrAuditItem(context), m_category(category), m_name(name), m_finalState(finalState), m_score(score),
          m_runMs(runMs) {
        key = itemKey;
    }

    void Run() override {
        ++runs;
        state = 0;
        if (m_runMs > 0) {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < m_runMs) {
                if (interrupted.load() || ZrWorkspace::getInterrupt()) return;
                QThread::usleep(200);
            }
        }
        // An analyser that stops on the flag leaves it for the thread to clear.
        if (raiseFlag) ZrWorkspace::setInterrupt(true);
        state = m_finalState;
        resultValue = QStringLiteral("%1 found").arg(m_name);
        compareText = QStringLiteral(">");
        resultNumber = 0.25f;
        isLength = true;
    }
    void Interrupt() override { interrupted.store(true); }
    QString GetCategory() override { return m_category; }
    QString GetName() override { return m_name; }
    int GetScore() override { return m_score; }
    QString GetDescription() override { return m_name + QStringLiteral(" description"); }
    void GetInputValidator(bool* editable, QString* pattern, QString* hint) override {
        *editable = true;
        *pattern = QStringLiteral("^([0-9.]+)(mil|mm)");
        *hint = QStringLiteral("Input example: 8mil Or 0.2mm");
    }

    bool raiseFlag = false;
    std::atomic<int> runs{0};
    std::atomic<bool> interrupted{false};

private:
    QString m_category;
    QString m_name;
    int m_finalState;
    int m_score;
    int m_runMs;
};

inline void WriteText(const QString& path, const char* text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text);
}

// A 25 x 15 mm board: a 0.08 mm and a 0.3 mm track, each between two 1 mm
// pads, and two 1.5 mm pads on the top copper, an outline, and two 0.8 mm holes 1 mm apart (0.2 mm between their
// edges).
inline void WriteBoardSet(const QString& folder) {
    QDir().mkpath(folder);
    WriteText(folder + "/demo.gtl",
              "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.080000*%\n%ADD11C,0.300000*%\n%ADD12C,1.500000*%\n%ADD13C,1.000000*%\n"
              "D10*\nX1000000Y1000000D02*\nX20000000Y1000000D01*\n"
              "D11*\nX1000000Y5000000D02*\nX20000000Y5000000D01*\n"
              "D12*\nX5000000Y10000000D03*\nX6000000Y10000000D03*\n"
              "D13*\nX1000000Y1000000D03*\nX20000000Y1000000D03*\nX1000000Y5000000D03*\nX20000000Y5000000D03*\n"
              "M02*\n");
    WriteText(folder + "/demo.gko",
              "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\n"
              "X0Y0D02*\nX25000000Y0D01*\nX25000000Y15000000D01*\nX0Y15000000D01*\nX0Y0D01*\nM02*\n");
    WriteText(folder + "/demo.drl", "M48\nMETRIC,TZ\nT1C0.800\n%\nT1\nX5.0Y10.0\nX6.0Y10.0\nM30\n");
}

// A workspace holding the board set's job; released with the fixture.
struct BoardWorkspace {
    BoardWorkspace() {
        folder = dir.path() + QStringLiteral("/set");
        WriteBoardSet(folder);
        workspace = ImportHeadlessSet(folder);
    }
    ~BoardWorkspace() { workspace->Release(); }
    BoardWorkspace(const BoardWorkspace&) = delete;
    BoardWorkspace& operator=(const BoardWorkspace&) = delete;

    QTemporaryDir dir;
    QString folder;
    ZrWorkspace* workspace = nullptr;
};

// Receives every signal of a thread on the main thread and writes it down
// as one line, such as "AddEntry(Signal Check)".
class Recorder : public QObject {
public:
    explicit Recorder(ZrAnalysisThread* thread) {
        connect(thread, &ZrAnalysisThread::ProgressRate, this,
                [this](int curr, int all) { Log(QStringLiteral("ProgressRate(%1,%2)").arg(curr).arg(all)); });
        connect(thread, &ZrAnalysisThread::AddEntry, this,
                [this](const QString& name) { Log(QStringLiteral("AddEntry(%1)").arg(name)); });
        connect(thread, &ZrAnalysisThread::scoreChanged, this,
                [this](int score) { Log(QStringLiteral("scoreChanged(%1)").arg(score)); });
        connect(thread, &ZrAnalysisThread::AddItem, this,
                [this](const QString& name) { Log(QStringLiteral("AddItem(%1)").arg(name)); });
        connect(thread, &ZrAnalysisThread::ItemStateChange, this, [this](int state, const QString& dir) {
            Log(QStringLiteral("ItemStateChange(%1,%2)").arg(state).arg(dir));
        });
        connect(thread, &ZrAnalysisThread::ItemSolAdd, this, [this](const ZrAnalysisItemSol& sol) {
            sols.append(sol);
            Log(QStringLiteral("ItemSolAdd(%1)").arg(sol.name));
        });
        connect(thread, &ZrAnalysisThread::StopState, this, [this](bool isstop) {
            Log(QStringLiteral("StopState(%1)").arg(isstop ? "true" : "false"));
            if (isstop) ended = true;
        });
        connect(thread, &ZrAnalysisThread::Pretreatment, this, [this] { Log(QStringLiteral("Pretreatment")); });
    }

    void Clear() {
        lines.clear();
        sols.clear();
        ended = false;
        mainThreadOnly = true;
    }

    QStringList lines;
    QVector<ZrAnalysisItemSol> sols;
    bool ended = false;
    // Every signal arrived on the thread of the recorder.
    bool mainThreadOnly = true;

private:
    void Log(const QString& line) {
        mainThreadOnly = mainThreadOnly && QThread::currentThread() == thread();
        lines << line;
    }
};

// Starts the thread and waits until it has finished and every queued
// signal has been delivered.
inline void RunToEnd(ZrAnalysisThread& thread) {
    thread.start(QThread::InheritPriority);
    thread.wait();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// The lines one item with these texts produces when it runs to its end.
inline QStringList ItemLines(const QString& name, const QString& key, int state, int score, bool summary,
                             int curr, int all) {
    QStringList lines;
    lines << QStringLiteral("AddItem(%1)").arg(name)
          << QStringLiteral("ItemStateChange(0,:/icon/img/%1%2)").arg(key, QStringLiteral("0.gif"))
          << QStringLiteral("scoreChanged(%1)").arg(score)
          << QStringLiteral("ItemStateChange(%1,:/icon/img/%2%3.png)").arg(state).arg(key).arg(state);
    if (summary) lines << QStringLiteral("ItemSolAdd(%1)").arg(name);
    lines << QStringLiteral("ProgressRate(%1,%2)").arg(curr).arg(all);
    return lines;
}

}  // namespace analysisfix
