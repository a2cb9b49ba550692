#pragma once

#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The window-modal dialog shown while a design loads: the bar follows the
// workspace's progress counters while files are imported, creeps on its own
// towards 80 while the online service converts a design file, a "Loading"
// text animates, and "Pause" gives up the wait for a conversion. A close is
// accepted, with BeClosed, only once the bar reads 100.
class ZrLoadFileProgress : public ZrDialog, public ZrAttachMsg {
    Q_OBJECT
public:
    explicit ZrLoadFileProgress(QWidget* parent = nullptr);
    ~ZrLoadFileProgress() override;

    // The bar while importing: done x 100 / total, or 80 + done x 20 / total
    // for the import of converted data (which then leaves `current` when the
    // total is 0); clamped to 0..100.
    static int ImportValue(int total, int done, bool converted, int current);

    QLabel* Label() const { return m_label; }
    QProgressBar* ProgressBar() const { return m_bar; }
    QPushButton* PauseButton() const { return m_pause; }
    QTimer* ProgressTimer() const { return m_progressTimer; }
    QTimer* TextTimer() const { return m_textTimer; }

public Q_SLOTS:
    void OnShowProgressDlg();
    void OnStartType(const int& type);
    void OnCloseProgressDlg();
    void OnUpdateProgress();
    void OnUpdateUi();
    void dynamicSetTimerTime(int value);
    void on_btn_pause_clicked();

Q_SIGNALS:
    void BeClosed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();

    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_pause = nullptr;
    int m_phase = 0;
    QTimer* m_progressTimer = nullptr;
    bool m_converted = false;
    int m_creepStep = 30;
    QTimer* m_textTimer = nullptr;
    int m_dots = 1;
};
