#pragma once

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <vector>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrMeasure.h"
#include "deskshell/boardview/tests/load_fixtures.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/ZrMessageWindow.h"
#include "deskshell/testsupport/HangDeadline.h"
#include "ui_DeskShell.h"

namespace {

// A document window as the audit window makes it, with one board view of
// its own bridge and workspace; the bridge's signals and the view's measure
// request reach the window as the audit window connects them.
class TestDocument : public DeskShell {
public:
    explicit TestDocument(bool withView = true) : DeskShell(nullptr, false) {
        jobStepEnabled = true;
        // Each test starts from the process's first unit.
        lastUnitIsMM = false;
        ui->verticalLayout_main->addWidget(tabWidget);
        if (!withView) return;
        view = AddView(true);
        winMsg = view->winMsg;
        measureDlg->winMsg = winMsg;
    }
    ZrGLWidget* AddView(bool active) {
        auto* bridge = new ZrWinMsg(this);
        bridge->mainWidget = this;
        bridge->statusLabel = label_info;
        bridge->workspace = ZrWorkspace::Create();
        bridge->workspace->SetMsgWindow(msgWindow.get());
        bridge->workspace->setWorkSpaceIsActive(active);
        bridge->ready = true;
        connect(bridge, &ZrWinMsg::SetLabel, this, &DeskShell::OnShowInfo);
        connect(bridge, &ZrWinMsg::UpdateSelCnt, this, &DeskShell::OnShowSelCnt);
        connect(bridge, &ZrWinMsg::PosInGL, this, &DeskShell::OnPosInGL);
        auto* v = new ZrGLWidget(tabWidget);
        v->winMsg = bridge;
        tabWidget->addTab(v, QStringLiteral("design"));
        views.append(v);
        connect(v, &ZrGLWidget::DelJob, this, &DeskShell::OnDelJob);
        connect(v, &ZrGLWidget::UpdateJobStep, this, &DeskShell::OnJobReady);
        connect(v, &ZrGLWidget::ShowMeasureDlg, this, &TestDocument::OnShowMeasure);
        bridges.append(bridge);
        return v;
    }
    ~TestDocument() override {
        for (ZrGLWidget* v : views) delete v;
        views.clear();
        for (ZrWinMsg* b : bridges) b->workspace->Release();
    }
    using DeskShell::OnInch;
    using DeskShell::OnMM;
    using DeskShell::OnSetIsShowImg;
    using DeskShell::OnShowMeasure;
    using DeskShell::RunBoardNetCheck;
    using DeskShell::onCommandOkBtnClicked;
    bool OnWorkspaceMessage(const platform::Message& m) override {
        hooked.push_back(m.code);
        return hookResult;
    }
    void Send(const platform::Message& m) { msgWindow->Send(m); }
    ZrWorkspace* ws() const { return view->winMsg->workspace; }
    ZrStep* step() const { return ws()->GetCurJob() ? ws()->GetCurJob()->GetWorkStep() : nullptr; }
    // Gives the view's workspace a job with a work step.
    void WorkStep() {
        ZrStep* step = ZrStep::Create();
        ws()->GetCurJob()->AppendStep(step);
        ws()->GetCurJob()->SetWorkStep(step->GetStepName());
    }
    // Shows the window so that the view's workspace gets its drawing context.
    void ShowWindow() {
        resize(1016, 751);
        show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(this, eventwaits::kHangMs));
        ASSERT_TRUE(QTest::qWaitFor([this] { return ws()->GetActiveContext() != nullptr; }, eventwaits::kHangMs));
    }
    // Opens the files in the view and waits for the loading thread.
    void Open(const QList<QUrl>& urls) {
        QSignalSpy done(view, &ZrGLWidget::CloseProgressDlg);
        view->OpenFileUrl(urls);
        ASSERT_TRUE(done.wait(eventwaits::kHangMs));
        QCoreApplication::processEvents();
        ASSERT_NE(step(), nullptr);
    }
    // The hand-written two-layer board of the loading tests, in `folder`.
    void OpenTwoLayerBoard(const QString& folder) {
        loadfix::WriteTwoLayerSet(folder);
        Open(loadfix::SetUrls(folder));
    }

    ZrGLWidget* view = nullptr;
    QList<ZrWinMsg*> bridges;
    std::vector<std::uint32_t> hooked;
    bool hookResult = false;
};

// The operation ids of the usage records offered while it lives.
class UsageRecords {
public:
    UsageRecords() {
        ZrNetConnect::GetInstance()->SetRecordHook([this](const ZrOperationInfo& r) { ids.push_back(r.operationId); });
    }
    ~UsageRecords() { ZrNetConnect::GetInstance()->SetRecordHook({}); }
    UsageRecords(const UsageRecords&) = delete;
    UsageRecords& operator=(const UsageRecords&) = delete;
    std::vector<int> ids;
};

}  // namespace
