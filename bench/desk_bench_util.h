#pragma once

// What the DeskShell benchmarks that make widgets share: one QApplication
// on Qt's offscreen platform for the whole program, and a document window
// with one board view over a design opened from files.

#include <QApplication>

#include <string>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/shell/DeskShell.h"
#include "platform/ViewHost.h"

namespace desk_bench {

inline QApplication* OffscreenApp() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "desk_bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

// The files of the path list (each path ended by a line feed) opened as one
// job; with a view host the workspace draws into it.
class Document : public DeskShell {
public:
    explicit Document(const std::wstring& paths, platform::ViewHost* host = nullptr) : DeskShell(nullptr, false) {
        bridge = new ZrWinMsg(this);
        bridge->mainWidget = this;
        bridge->workspace = ZrWorkspace::Create();
        if (host) bridge->workspace->AttachClientWindow(host);
        bridge->workspace->setWorkSpaceIsActive(true);
        bridge->ready = true;
        view = new ZrGLWidget(tabWidget);
        view->winMsg = bridge;
        views.append(view);
        bridge->workspace->GerberFileOpen(paths, nullptr, nullptr, true);
    }
    ~Document() override {
        delete view;
        views.clear();
        bridge->workspace->Release();
    }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    ZrWinMsg* bridge = nullptr;
    ZrGLWidget* view = nullptr;
};

}  // namespace desk_bench
