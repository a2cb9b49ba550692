#pragma once

#include <QColor>
#include <QMap>
#include <QWidget>

class QLabel;
class ZrLayer;

// One row of the layer editor: the layer's name on the colour of its type,
// with a square mark while the row is selected. A press asks the editor to
// make the layer current; the cursor entering or leaving asks it to repaint
// the rows.
class ZrLayerSortItem : public QWidget {
    Q_OBJECT
public:
    explicit ZrLayerSortItem(QWidget* parent = nullptr);

    // Binds the row to the layer (not owned) and shows its name.
    void SetLayer(ZrLayer* layer);
    ZrLayer* GetLayer() const { return m_layer; }
    void SetSelected(const bool& selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }

    // Paints the label's background before it draws its text.
    bool eventFilter(QObject* watched, QEvent* event) override;

    QLabel* label = nullptr;

Q_SIGNALS:
    void UpdateAll();
    void ClickLayer(ZrLayer* layer);

private:
    void PaintLabel();

    ZrLayer* m_layer = nullptr;
    QMap<int, QColor> m_typeColours;
    bool m_selected = false;
    bool m_hovered = false;
};
