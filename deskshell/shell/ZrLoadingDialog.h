#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QMovie;
class QTimer;

// The frameless, see-through busy indicator that a tool shows over its
// window while a computation runs: the spinner animation with an optional
// status line under it. A tool creates one per busy period, calls
// SetState(0), places and shows it (modal), and closes it when the work is
// done.
class ZrLoadingDialog : public QDialog {
    Q_OBJECT
public:
    explicit ZrLoadingDialog(QWidget* parent = nullptr);
    ~ZrLoadingDialog() override;

    // 0 shows the spinner alone (animation started, status line hidden);
    // 1..7 set one of the fixed status texts (6 shows the spinner again
    // without restarting it); any other state only hides the spinner.
    void SetState(int state);
    void StartMovie();
    void StopMovie();

    // The rotation of the still picture, 0..357 degrees.
    int RotationAngle() const { return m_angle; }
    QMovie* Movie() const { return m_movie; }
    // Connected to TimeOutSlot; created idle, with no interval set.
    QTimer* RotationTimer() const { return m_timer; }

    QWidget* widget = nullptr;
    QLabel* busy_label = nullptr;
    QLabel* label = nullptr;

public Q_SLOTS:
    // Turns the angle by 3 degrees and shows the still picture rotated by
    // the whole angle on busy_label.
    void TimeOutSlot();

private:
    void BuildForm();

    QPixmap m_still;
    int m_angle = 0;
    QMovie* m_movie = nullptr;
    QTimer* m_timer = nullptr;
};
