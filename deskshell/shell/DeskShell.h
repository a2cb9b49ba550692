#pragma once

#include <QList>
#include <QMainWindow>
#include <memory>

#include "deskshell/boardview/ZrWinMsg.h"
#include "geometry/AcGePoint2d.h"
#include "platform/MessageTarget.h"

class CTabWidget;
class QLabel;
class ZrGLWidget;
class ZrMessageWindow;

// The document window: holds the designs the user has open and what acts
// on the current one. It owns the first event bridge, the message target
// the workspaces report to, the list of board views and their tab widget.
// Never shown on its own: the audit window derives from it, creates one
// board view (with its own bridge and workspace) per design and keeps
// exactly one workspace active, the one of the tab in front.
class DeskShell : public QMainWindow, public ZrAttachMsg {
    Q_OBJECT
public:
    DeskShell(QWidget* parent, bool closeAllowed);
    ~DeskShell() override;

    // The live document windows, and how many were ever constructed.
    static const QList<DeskShell*>& DocumentWindows();
    static int DocumentCount();
    // The last unit the user chose, for every window of the process.
    static bool lastUnitIsMM;

    // The first view in `views` whose workspace is active, or null.
    ZrGLWidget* GetCurrentGLWidget() const;
    // Makes the current design the one drawn and operated on.
    void ActivateCurrentDesign();
    // Formats the last measure report and shows it as status text.
    void ShowMeasureText(bool measureRequested);
    QString StatusText() const;

    // Workspace messages the message target does not handle itself; true
    // when handled. The document window handles none.
    virtual bool OnWorkspaceMessage(const platform::Message& message);
    // Hands the built-in stroke font to the current view's workspace.
    virtual void LoadStrokeFont();
    // The workspace replaced its operation by one of its tools: the measure
    // panel refreshes its state. Nothing until the panel exists.
    virtual void OnMeasureStateChanged() {}

    QLabel* label_info = nullptr;
    QLabel* label_sel = nullptr;
    QLabel* label_cood = nullptr;
    bool closeAllowed;
    std::unique_ptr<ZrMessageWindow> msgWindow;
    // The two points of the last measure report, in millimetres.
    AcGePoint2d measureFrom;
    AcGePoint2d measureTo;
    bool jobStepEnabled = false;
    bool stepUpdated = false;
    QList<ZrGLWidget*> views;
    CTabWidget* tabWidget = nullptr;
    int docNumber = 0;

Q_SIGNALS:
    void UnitChange(const int& unittype);
    void newUrlTab(int type, QString url);
    void signalOpenUrlToBrower(int type, bool is_new_tab);
    void sendBomAnalysis();

public Q_SLOTS:
    void OnPosInGL(const int& x, const int& y);
    void OnShowInfo(const QString& text);
    void OnShowSelCnt();
    void OnJobReady();
    void OnDelJob();
    void OnFileDownFinish(QString filePath);
    void onSnapCurrentIndexChanged(int type);

protected Q_SLOTS:
    virtual void OnInch() {}
    virtual void OnMM() {}
    void OnShowMeasure();
    void OnSetIsShowImg(const bool& isshow);
    virtual void UpdateJobStep();
    void onTest();
    void ontest2();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    void ReapplyUnit();
    ZrWorkspace* CurrentWorkspace() const;
};
