#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <string>

#include "auditcore/workspace/ZrArchiveDamage.h"
#include "deskshell/boardview/ZrLoadJobThread.h"
#include "deskshell/boardview/ZrViewAuditState.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "platform/ViewHost.h"

class QAction;
class QMenu;
class QTimer;
class ZrBoardWindow;

// The widget that shows one design. It hosts the board window on which the
// design's workspace draws, routes the mouse to the workspace, offers the
// context menu of selection and measure modes, and starts opening a design:
// OpenFileUrl and AppendFileUrl hand URL lists to a loading thread whose
// signals it relays. Everything it does to the workspace goes through the
// bridge (winMsg), which the creator sets before the view is used.
class ZrGLWidget : public QWidget, public ZrAttachMsg {
    Q_OBJECT
public:
    explicit ZrGLWidget(QWidget* parent = nullptr);
    ~ZrGLWidget() override;

    void SetIsShowImg(const bool& on);
    bool IsShowImg() const { return m_showImg; }
    ZrViewAuditState* AuditState() const { return m_auditState.get(); }
    // A fresh record for another design; board thickness and copper weight
    // stay. The owner lets go of the old record's run first (DelJob).
    void ReplaceAuditState();
    // The board window; it is handed to the workspace on first show.
    ZrBoardWindow* BoardWindow() const { return m_window; }
    QMenu* ContextMenu() const { return m_menu; }
    const std::string& ButtonName() const { return m_buttonName; }
    bool ButtonHeld() const { return m_buttonHeld; }
    // Whether a left press waits for its single-click delay.
    bool SingleClickPending() const;
    QList<QAction*> MenuActions() const;
    // True from the start of a load until its thread finished.
    bool IsLoading() const { return m_loadThread != nullptr; }
    ZrLoadJobThread* LoadThread() const { return m_loadThread; }
    // Hands the board window to the bridge's workspace (once).
    void AttachBoardWindow();

    // The next job id of the process: the time in seconds times 8 (modulo
    // 2^32) for the first, then one more each time.
    static quint32 NextJobId();
    // The message for a conversion code, "" for codes that show nothing;
    // `width` receives the box width, 0 for the default size.
    static QString ConvertMessage(int code, int& width);
    // Why the URLs cannot be opened, "" when they hold board data or a
    // design file for the conversion. Nothing open is touched for them.
    static QString OpenInputProblem(const QList<QUrl>& urls);
    // The warning for files that end before their end-of-file command.
    static QString EndsEarlyMessage(const QStringList& paths);
    // The warning for an ODB++ archive read as far as it was sound, naming
    // what it lacks; "" when the last archive was whole.
    static QString ArchiveDamageMessage(const ZrArchiveDamage& damage);

public Q_SLOTS:
    void OpenFileUrl(QList<QUrl> urls);
    void AppendFileUrl(QList<QUrl> urls);
    void OnZoomarea();
    void OnSingleselect();
    void OnRectselect();
    void OnInverseselect();
    void OnNetselect();
    void OnBoardnetselect();
    void OnPolylineSelect();
    void OnMeasure();
    void OnStampHole();
    void OnUpdateFWState();
    void OnUpdateNegState();
    void OnConvertCount(int code);
    // Tells which files ended early: what they held was loaded.
    void OnFilesEndEarly(const QStringList& paths);
    // Shows a warning of the load (a damaged archive read as far as sound).
    void OnLoadWarning(const QString& text);
    void onMouseCursorChanged(int type);
    void OnSingleClick();
    void OnRightClick();

Q_SIGNALS:
    void UpdateJobStep();
    void UpdateAppendJobStep();
    void ShowMeasureDlg();
    void DelJob();
    void DelAppendJob();
    void ShowProgressDlg();
    void StartType(const int& type);
    void CloseProgressDlg();
    void InitialPCBSize(const double& width, const double& height);
    void DelLayerShow();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Shows the context menu at a screen position; tests override it.
    virtual void PopupMenu(const QPoint& screen);
    // Shows a conversion message in a modal box; tests override it.
    virtual void ShowConvertMessage(const QString& text, int width);
    // Creates a loading thread; tests substitute their own.
    virtual ZrLoadJobThread* CreateLoadThread();

private:
    QAction* AddAction(const char* text, ushort glyph, void (ZrGLWidget::*slot)());
    bool Ready() const;
    ZrWorkspace* Workspace() const;
    platform::Point BoardPoint(const QPoint& widgetPos) const;
    ZrLoadJobThread* StartLoad(const QList<QUrl>& urls, quint32 jobId, bool appendFiles);
    void QueueUsage(int operationId) const;

    QMenu* m_menu = nullptr;
    QString m_appDir;
    QTimer* m_singleClickTimer = nullptr;
    QTimer* m_rightClickTimer = nullptr;
    QPoint m_leftPress;
    QPoint m_rightPress;
    bool m_showImg = false;
    QAction* m_zoomArea = nullptr;
    QAction* m_singleSelect = nullptr;
    QAction* m_rectSelect = nullptr;
    QAction* m_netSelect = nullptr;
    QAction* m_boardNetSelect = nullptr;
    QAction* m_measure = nullptr;
    QAction* m_polylineSelect = nullptr;
    std::string m_buttonName = "left";
    bool m_buttonHeld = false;
    std::unique_ptr<ZrViewAuditState> m_auditState;
    ZrBoardWindow* m_window = nullptr;
    QWidget* m_container = nullptr;
    bool m_attached = false;
    QPointer<ZrLoadJobThread> m_loadThread;
};
