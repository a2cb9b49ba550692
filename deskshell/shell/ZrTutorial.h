#pragma once

#include <QRect>
#include <QWidget>

class QLabel;
class QPushButton;
class QPaintEvent;

// The step-by-step guide laid over a window: a translucent grey veil, an
// optional red frame around one control and a tip panel with the step's
// text and the buttons "Skip" and "Next". The overlay knows nothing of the
// steps: it counts the presses of "Next" and reports each new step number
// (or -1 for "Skip"); its owner moves the panel, sets the text and places
// the frame.
class ZrTutorial : public QWidget {
    Q_OBJECT
public:
    explicit ZrTutorial(QWidget* parent = nullptr);

    void GetPanelSize(int& width, int& height);
    QPoint GetPanelPos();
    void MovePanel(const QPoint& pos);
    // The owner passes rich text.
    void SetTipText(const QString& text);
    // Stores the frame (overlay coordinates) and whether to draw it.
    void SetHighlight(const QRect& rect, const bool& show);
    // A new tour: the counter back to 0.
    void ResetSteps();

    QWidget* widget = nullptr;
    QLabel* label = nullptr;
    QPushButton* skip_pushButton = nullptr;
    QPushButton* btn_step = nullptr;

Q_SIGNALS:
    void CurrentStep(int step);

public Q_SLOTS:
    void on_btn_step_clicked();
    void on_skip_pushButton_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildForm();

    int m_step = 0;
    QRect m_highlight;
    bool m_showHighlight = false;
};
