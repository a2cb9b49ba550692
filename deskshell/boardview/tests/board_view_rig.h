#pragma once

#include <QSignalSpy>
#include <cstdio>
#include <cstdlib>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/boardview/tests/view_drawn.h"
#include "deskshell/testsupport/HangDeadline.h"

// One board view with its bridge and workspace, ready for a job, shown at a
// given size. A finished load lifts the input ban and sets the ready flag, as
// the document window does.
struct BoardViewRig {
    ZrWinMsg bridge;
    ZrGLWidget* view = nullptr;

    explicit BoardViewRig(int w = 320, int h = 240, ZrGLWidget* custom = nullptr) {
        bridge.workspace = ZrWorkspace::Create();
        bridge.ready = true;
        bridge.workspace->setWorkSpaceIsActive(true);
        view = custom ? custom : new ZrGLWidget();
        view->winMsg = &bridge;
        view->resize(w, h);
        QObject::connect(view, &ZrGLWidget::UpdateJobStep, &bridge, [this] { JobReady(); });
        QObject::connect(view, &ZrGLWidget::UpdateAppendJobStep, &bridge, [this] { JobReady(); });
    }
    ~BoardViewRig() {
        delete view;
        bridge.workspace->Release();
    }
    BoardViewRig(const BoardViewRig&) = delete;
    BoardViewRig& operator=(const BoardViewRig&) = delete;

    ZrWorkspace* ws() const { return bridge.workspace; }
    void JobReady() {
        ws()->SetBanMsg(false);
        bridge.ready = true;
    }
    void Show() {
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view, eventwaits::kHangMs));
    }
    // Opens the URLs and waits until the loading thread has finished.
    void OpenAndWait(const QList<QUrl>& urls) {
        QSignalSpy done(view, &ZrGLWidget::CloseProgressDlg);
        view->OpenFileUrl(urls);
        ASSERT_TRUE(view->IsLoading());
        ASSERT_TRUE(done.wait(60000));
        QCoreApplication::processEvents();
    }
};

inline QUrl FolderUrl(const QString& folder) { return QUrl::fromLocalFile(folder + QStringLiteral("/")); }

// Any Qt warning (a widget touched from the loading thread, a thread
// destroyed while running) ends the test program, as QT_FATAL_WARNINGS
// would; only the offscreen platform's notice that it cannot pass size
// hints on is let through. Installed before the application object exists.
inline void BoardTestMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (text.contains(QLatin1String("does not support propagateSizeHints"))) return;
    std::abort();
}
inline const QtMessageHandler kBoardTestsPreviousHandler = qInstallMessageHandler(BoardTestMessages);
