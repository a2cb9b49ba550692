#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QRect>

class QMouseEvent;

// The base of the frameless main window: it supplies what a system frame
// would. Dragging the top band moves the window, dragging an edge or a
// corner resizes it (with the matching resize cursor), and its own
// maximise fills the available area of the screen under the cursor and
// restores the geometry it had before.
class MainWindowX : public QMainWindow {
    Q_OBJECT
public:
    // Resize regions under the cursor.
    enum Region { None = 0, Left, Right, Top, Bottom, TopLeft, BottomLeft, TopRight, BottomRight };

    explicit MainWindowX(QWidget* parent);
    ~MainWindowX() override;

    // Switches between the own maximised state and the normal geometry.
    void toggleMaximize();
    bool IsMaximized() const { return m_maximized; }
    bool IsResizeCursorShown() const { return m_resizeCursor; }
    int ResizeRegion() const { return m_region; }
    // The geometry to return to when leaving the maximised state.
    const QRect& NormalGeometry() const { return m_normalGeometry; }

    // The region of the global point for the window geometry `geometry`,
    // with a margin of 10 pixels inside each edge.
    static int RegionAt(const QPoint& global, const QRect& geometry);
    // The cursor shape of a region (Qt::ArrowCursor for none).
    static Qt::CursorShape CursorOf(int region);

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // The new top-left position after each drag move.
    void windowPosChanged(QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // A drag took the window out of its maximised state.
    virtual void OnLeftMaximized() = 0;

    // Sets the state that a geometry restore establishes.
    void SetNormalGeometry(const QRect& geometry) { m_normalGeometry = geometry; }
    void SetMaximizedFlag(bool maximized) { m_maximized = maximized; }

private:
    // True when the global point lies in the top 34 pixels of the frame.
    bool InTopBand(const QPoint& global) const;
    void RecordDragOffset(const QPoint& global);
    void UpdateRegion(const QPoint& global);
    void ResizeTo(const QPoint& global);
    void DragTo(const QPoint& global);

    int m_dragOffsetX = 0;
    int m_dragOffsetY = 0;
    bool m_maximized = false;
    QRect m_normalGeometry;
    int m_region = None;
    bool m_leftButtonDown = false;
    bool m_pressInBand = false;
    bool m_movable = true;
    bool m_resizeCursor = true;
};
