#pragma once

#include <QColor>
#include <QMap>
#include <QWidget>
#include <functional>

#include "deskshell/boardview/ZrWinMsg.h"

class QEvent;
class QLabel;
class QListWidget;
class QMouseEvent;
class QTimer;
class ZrLayer;
class ZrLayerref;
class ZrStep;

// One row of the layer panel beside the board: the row number, the affect
// cell, the show/work cell in the layer's colour and the layer name on the
// colour of its type. Clicks on the cells show and hide the layer, make it
// the work layer, mark it as affected by edits, choose its colour, show it
// alone (a double click on the name) or ask the panel for its context menu.
// The row reads the layer afresh at every paint; it owns nothing of it.
// While the board is held (a DFM run reads it or a job loads into it: its
// workspace bans edits), layers may be deleted and made on another thread,
// so the row then reads nothing of its layer: it paints what it last read,
// and clicks and hovering do nothing.
class ZrLayerItem : public QWidget, public ZrAttachMsg {
    Q_OBJECT
public:
    // The time a click on the name waits for a second click.
    static constexpr int kSingleClickMs = 200;

    explicit ZrLayerItem(QWidget* parent = nullptr);

    // Binds the row to the layer in step and shows its name; null unbinds
    // it and changes nothing else.
    void SetLayerref(ZrLayerref* ref);
    ZrLayerref* GetLayerref() const { return m_layerref; }
    void SetNumber(const int& n);
    void SetIsLast(const bool& last) { m_isLast = last; }
    bool IsLast() const { return m_isLast; }
    void SetListWidget(QListWidget* list) { m_listWidget = list; }
    QListWidget* GetListWidget() const { return m_listWidget; }
    QString GetName() const;
    // Lets the user choose a new colour for the layer in the colour dialog
    // and gives it to the layer (and the palette); null, with nothing
    // changed, when cancelled or when stillThere no longer gives the layer
    // once the dialog closed.
    static ZrLayer* AskLayerColour(QWidget* parent, ZrLayer* layer, const std::function<ZrLayer*()>& stillThere);

    // Paints the cells before the labels draw their text; never consumes
    // an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    QLabel* label_num = nullptr;
    QLabel* label_left = nullptr;
    QLabel* label_mid = nullptr;
    QLabel* label_right = nullptr;

public Q_SLOTS:
    // A single click on the name: toggles the layer's display.
    void OnSingleClick();
    // A double click on the name: shows the layer alone.
    void OnDBClick();

Q_SIGNALS:
    void DBClick();
    void UpdateAll();
    // True for a right press on the affect cell, false on the other cells.
    void RightClick(ZrLayerref* ref, bool affectCell);

private:
    // What the row shows of its layer, as last read.
    struct Look {
        bool work = false;
        bool affect = false;
        bool shown = false;
        bool selected = false;
        bool snap = false;
        QColor layerColour;
        QColor nameColour;
        QColor hoveredNameColour;
    };
    bool BoardHeld() const;
    void TakeLook();
    void PaintCell(QObject* cell);
    void PaintAffectCell();
    void PaintShowCell();
    void PaintNameCell();
    void AffectCellPress(QMouseEvent* event);
    void ShowCellPress(QMouseEvent* event);
    void NameCellEvent(QEvent* event);
    void ChooseColour();
    ZrStep* WorkStep() const;
    void WorldRedraw() const;
    // The layers shown changed and nothing else.
    void ShownRedraw() const;

    ZrLayer* m_layer = nullptr;
    ZrLayerref* m_layerref = nullptr;
    bool m_isLast = false;
    QTimer* m_singleClick = nullptr;
    QMap<int, QColor> m_typeColours;
    QListWidget* m_listWidget = nullptr;
    // Whether the cursor lies over the name cell (from its enter and leave
    // events).
    bool m_nameHovered = false;
    Look m_look;
};
