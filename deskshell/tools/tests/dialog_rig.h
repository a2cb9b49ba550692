#pragma once

// A document window with one board view whose workspace opens the
// hand-made component board from its Gerber and Excellon files, as the
// audit window's tool dialogs see it.

#include <QDir>
#include <QObject>
#include <QTest>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "auditcore/workspace/ZrWorkspace.h"
#include "platform/testsupport/OsMesaViewHost.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "deskshell/tools/tests/tools_fixture.h"

namespace tools_fixture {

// Counts the emissions of a signal that a tool's worker thread emits, as
// they reach the test's thread. A QSignalSpy would record them on the
// worker thread while the test reads its count: a race.
class ArrivalCount : public QObject {
public:
    template <typename Sender, typename Signal>
    ArrivalCount(const Sender* sender, Signal signal) {
        QObject::connect(sender, signal, this, [this] { ++m_count; }, Qt::QueuedConnection);
    }
    int count() const { return m_count; }
    // Handles events until one more emission arrived or `ms` have passed.
    bool wait(int ms) {
        const int before = m_count;
        return QTest::qWaitFor([&] { return m_count > before; }, ms);
    }

private:
    int m_count = 0;
};

class ToolDocument : public DeskShell {
public:
    // The files of the board folder opened unless `open` is false.
    explicit ToolDocument(bool open = true) : DeskShell(nullptr, false) {
        jobStepEnabled = true;
        bridge = new ZrWinMsg(this);
        bridge->mainWidget = this;
        bridge->workspace = ZrWorkspace::Create();
        // An offscreen board window gives the workspace its drawing context.
        bridge->workspace->AttachClientWindow(&host);
        bridge->workspace->MsgWndProc(host.Resize(320, 240));
        bridge->workspace->setWorkSpaceIsActive(true);
        bridge->ready = true;
        view = new ZrGLWidget(tabWidget);
        view->winMsg = bridge;
        views.append(view);
        winMsg = bridge;
        if (open) Open(QString::fromStdString((DataDir() / "devices").string()));
    }
    ~ToolDocument() override {
        delete view;
        views.clear();
        bridge->workspace->Release();
    }
    ToolDocument(const ToolDocument&) = delete;
    ToolDocument& operator=(const ToolDocument&) = delete;

    // Opens the board files of the folder and records the folder as the
    // job's file record, as a finished load does.
    void Open(const QString& folder) {
        std::wstring paths;
        for (const char* ext : {"gtl", "gbl", "gtp", "gbp", "drl"})
            paths += (folder + "/devices." + ext).toStdWString() + L"\n";
        OpenFiles(paths, folder);
    }
    // Opens the listed files (each path ended by a line feed) as one job
    // whose file record is the folder.
    void OpenFiles(const std::wstring& paths, const QString& folder) {
        ws()->GerberFileOpen(paths, nullptr, nullptr, true);
        static uint nextId = 9000;
        ws()->setFileId(++nextId);
        ZrJobFileInfo info;
        info.path = folder;
        info.folder = folder;
        ZrRecentlyFile::GetInstance()->StoreJobFileInfo(ws()->getFileId(), info);
    }
    ZrWorkspace* ws() const { return bridge->workspace; }
    ZrStep* step() const { return ws()->GetCurJob() ? ws()->GetCurJob()->GetWorkStep() : nullptr; }
    // The layer of the work step by its name ("Top Layer", "Bot Layer",
    // "Top Paste", "Bot Paste", "Drl" after the layer recognition).
    ZrLayerref* Layer(const std::wstring& name) const {
        for (ZrLayerref* r : step()->GetAllLayerref())
            if (r->GetLayer()->GetName() == name) return r;
        ADD_FAILURE() << "no layer " << QString::fromStdWString(name).toStdString();
        return nullptr;
    }

    platform::OsMesaViewHost host{320, 240};
    ZrWinMsg* bridge = nullptr;
    ZrGLWidget* view = nullptr;
};

// Any Qt warning (a widget touched off the main thread, a timer started
// from another thread) ends the test program; the offscreen platform's
// notice about size hints and the netlist search's notice about a folder
// with several netlists are let through.
inline void ToolTestMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (text.contains(QLatin1String("does not support propagateSizeHints"))) return;
    if (text.contains(QLatin1String(" netlists in "))) return;
    std::abort();
}
inline const QtMessageHandler kToolTestsPreviousHandler = qInstallMessageHandler(ToolTestMessages);

}  // namespace tools_fixture
