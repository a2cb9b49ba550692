#pragma once

#include <QDialog>

class QMouseEvent;

// The common base of the program's dialogs: the same window flags and icon
// for all, the designed size scaled by the DPI factor when the dialog is
// first shown, and dragging with the left button for dialogs that install
// the dialog as event filter on themselves or on their title widgets.
class ZrDialog : public QDialog {
    Q_OBJECT
public:
    explicit ZrDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ZrDialog() override;

    // Drag handling for the watched objects; never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
    // The first call scales the current size by the DPI factor; later calls
    // keep size and position. Hides QWidget::show: call this one.
    void show();

protected:
    // A left press records the drag offset wherever it falls; other buttons
    // go to the base handler.
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Records the cursor's offset from the frame's top-left corner.
    void RecordDragOffset(const QPoint& globalPos);
    // True when `globalPos` lies in the band of the frame's top edge that a
    // press on a watched widget drags by.
    bool InDragBand(const QPoint& globalPos) const;

    bool m_firstShow = true;
    int m_dragOffsetX = 0;
    int m_dragOffsetY = 0;
    bool m_leftButtonDown = false;
    // Set by a press that recorded the offset: only such a press drags, so
    // a press outside the band (say in a text field) never moves the dialog
    // by an offset left over from an earlier press.
    bool m_dragArmed = false;
};
