#pragma once

#include <QObject>
#include <QString>

class DeskShell;
class QLabel;
class QWidget;
class ZrWorkspace;

class ZrWinMsg;

// The second base of every widget that acts on the current design: it knows
// that design's event bridge. Not owned; the owner sets and re-points it.
class ZrAttachMsg {
public:
    ZrWinMsg* winMsg = nullptr;
};

// The event bridge of one design: its workspace, ready flag, status label and
// environment values, and the signals through which views, tools and dialogs
// tell the windows to refresh.
class ZrWinMsg : public QObject {
    Q_OBJECT
public:
    explicit ZrWinMsg(QObject* parent = nullptr);

    DeskShell* mainWidget = nullptr;
    QWidget* parentWidget = nullptr;
    QLabel* statusLabel = nullptr;
    // Created together with the bridge by its creator; not released here.
    ZrWorkspace* workspace = nullptr;
    bool showImage = false;
    int layerClickMode = 0;
    // Set while the workspace holds a loaded job that may be drawn and used.
    bool ready = false;
    QString appDir;
    QString dataDir;
    double dpiFactor = 0.0;
    // Whether a user is logged in, as the audit window last wrote it.
    bool login = true;
    // The design's path text; cleared when an order is placed without a job.
    QString pathText;
    // The text that starts the page headers of the layer PDF export; empty
    // unless the document window gives one.
    QString caption;

Q_SIGNALS:
    void SetLabel(const QString& msg);
    void PosInGL(const int& x, const int& y);
    void UpdateSelCnt();
    void UpdateLP();
    void UpdateShowPic(const bool& isshow);
    // Closes the design's dialogs. Sent before the job is closed, replaced
    // or loses its appended layers (opening, dropping or appending files,
    // closing the job); the bridge first waits for the tool workers that
    // read its workspace (ZrToolWorker::WaitForWorkspace).
    void CloseAllDlg();
    void UpdateLayer();
};
