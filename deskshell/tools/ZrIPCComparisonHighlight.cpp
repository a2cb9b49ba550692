// The netlist comparison dialog's highlighting: a click on a layer button of
// a result row hides the step's layers and draws, as overlays, the copper of
// the result's nets on that layer in the result's colours, the layer's other
// nets in grey when asked, and stroke-font labels at the pads or netlist
// points.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <map>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/model/ZrSpirit.h"
#include "deskshell/tools/ZrIPCComparison.h"

namespace {

const int kBackgroundColor = 0x666666;
const char* const kWhiteStyle = "background-color: rgb(255, 255, 255); color: black;";
// The values are compared with the view combo box's current index, so they must follow the order
// of its entries.
enum LabelMode { kPositionLabels = 0, kNetNameLabels = 1, kNoLabels = 2 };

// Looks up without inserting; a key that has no colour gives 0.
template <typename Map, typename Key>
int ColourOf(const Map& map, const Key& key) {
    const auto found = map.find(key);
    return found == map.end() ? 0 : found->second;
}

}  // namespace

// One click of a layer button, from its properties to the redraw.
class ZrIPCHighlighter {
public:
    // Keeps the pointer to the property name, not a copy, so the name must outlive this object;
    // the handlers pass string literals. The property holds a net-list index for normal and open
    // rows and a board net id for short rows.
    ZrIPCHighlighter(ZrIPCComparison& dialog, const char* keyName) : d(dialog), m_keyName(keyName) {}

    // The common frame; false when the click draws nothing more.
    bool Begin() {
        // sender() is set only while a signal is being delivered, so a handler called directly
        // stops here.
        auto* button = qobject_cast<QPushButton*>(d.sender());
        if (!button) return false;
        // The previous button takes over the style this one still has, so this must come before
        // the white style is set. Clicking the same button again skips it.
        if (d.m_highlighted && d.m_highlighted != button) d.m_highlighted->setStyleSheet(button->styleSheet());
        button->setStyleSheet(QLatin1String(kWhiteStyle));
        // Recorded even if a later check fails, so a change of the view settings replays this
        // click.
        d.m_highlighted = button;
        bool keyOk = false, rowOk = false;
        key = button->property(m_keyName).toInt(&keyOk);
        const int row = button->property("RowIndex").toInt(&rowOk);
        const QVariant layerValue = button->property("Layer");
        colours = button->property("ColorMap");
        // The ok flags tell a missing or unusable property from a genuine 0, which is a valid
        // index.
        if (!keyOk || !rowOk || !layerValue.canConvert<ZrLayerref*>() || !colours.isValid()) return false;
        layer = layerValue.value<ZrLayerref*>();
        d.m_table->selectRow(row);
        ws = d.Workspace();
        if (!d.Job()) return false;
        ws->ClearAllSpirit();
        // Makes the first NextNetColor after Begin return table entry 0, on which
        // OnChickedShortResult relies.
        ResetNetColor();
        // A background left null tells Walk to skip the nets outside the result.
        if (d.m_background->isChecked()) background = AddOverlay(kBackgroundColor, true);
        // The button's index and layer must still name the current tool's
        // results and a layer of the work step.
        tool = d.CurrentTool();
        step = d.WorkStep();
        if (!tool || !step) return false;
        const std::vector<ZrLayerref*> layers = step->GetAllLayerref();
        // The clicked layer is only compared up to this point, never called, so one that has left
        // the step is turned down before use.
        return std::find(layers.begin(), layers.end(), layer) != layers.end();
    }

    // The workspace gets its own reference by PushBackSpiritPtr. The callers pass borrow as true
    // for overlays filled with the layer's own shapes and false for those filled by Label.
    std::shared_ptr<ZrSpirit> AddOverlay(int colour, bool borrow) {
        std::shared_ptr<ZrSpirit> overlay = ZrSpirit::CreatePtr(ws->GetActiveContext());
        overlay->SetColor(static_cast<std::uint32_t>(colour));
        overlay->SetBorrow(borrow);
        ws->PushBackSpiritPtr(overlay);
        return overlay;
    }

    // Hides the layers and hands every net of the clicked layer to `ofResult`
    // (net's board net, its shapes); true from it marks a net of the result,
    // the others go grey when the background is shown.
    template <typename Fn>
    void Walk(Fn ofResult) {
        step->SetAllLayerOff();
        for (const auto& net : layer->GetNets()) {
            if (net.second.empty() || !net.second.front()) continue;
            // As in ZrNetLayerIndex, the first shape's board net id stands for the whole group.
            // The callback does its own drawing and its return value only decides about the grey.
            if (ofResult(net.second.front()->GetBoardNetId(), net.second)) continue;
            if (background)
                for (ZrGeoShape* s : net.second) background->AppendGeo(s->GetGeoRef());
        }
    }

    int Mode() const { return d.m_viewType->currentIndex(); }

    void Label(ZrSpirit* overlay, const std::string& text, AcGePoint2d at) {
        // One label object of the dialog serves every label, so its fields are all set again
        // before its lines are rebuilt and added to the overlay.
        ZrString& l = d.m_label;
        const double size = d.m_fontSize->value();
        l.text = text;
        l.position = at;
        l.charWidth = size;
        l.charHeight = size;
        // Keeps the stroke in proportion to the character: a size of 2 gives a half width of
        // 0.1524.
        l.halfLineWidth = size * 0.0762;
        l.UpdataLineCollection();
        l.AddToSpirit(overlay, at);
    }

    void Finish() {
        if (d.winMsg) Q_EMIT d.winMsg->UpdateLP();
        ws->WorldRedraw();
    }

    // A click that draws nothing still shows what was cleared.
    void Abandon() {
        // A click that failed before the workspace was fetched has cleared nothing, so there is
        // nothing to redraw.
        if (ws && d.Job()) Finish();
    }

    // Reads the tool, so it may be called only after Begin has returned true.
    bool ValidIndex() const { return key >= 0 && key < static_cast<int>(tool->vecNetInfo.size()); }

    ZrIPCComparison& d;
    const char* m_keyName;
    int key = 0;
    ZrLayerref* layer = nullptr;
    QVariant colours;
    ZrWorkspace* ws = nullptr;
    IPCNetsComparisonTool* tool = nullptr;
    ZrStep* step = nullptr;
    std::shared_ptr<ZrSpirit> background;
};

void ZrIPCComparison::OnChickedNormalResult() {
    ZrIPCHighlighter h(*this, "ResultIndex");
    // The order of the tests matters: Begin fills in the colours, key and tool that the other two
    // read.
    const bool ready = h.Begin() && h.colours.canConvert<NetNameColorMap>() && h.ValidIndex();
    if (!ready) return h.Abandon();
    const IPC_NET_INFORMATION& net = h.tool->vecNetInfo[h.key];
    const int colour = ColourOf(h.colours.value<NetNameColorMap>(), net.strNetName);
    std::shared_ptr<ZrSpirit> copper = h.AddOverlay(colour, true);
    std::shared_ptr<ZrSpirit> labels = h.AddOverlay(InvertColor(colour), false);
    const std::string text = h.Mode() == kNetNameLabels ? net.strNetName : "A";
    h.Walk([&](int boardNet, const std::vector<ZrGeoShape*>& shapes) {
        if (!net.setBoardNet.count(boardNet)) return false;
        for (ZrGeoShape* s : shapes) {
            copper->AppendGeo(s->GetGeoRef());
            ZrEntity* e = s->GetSourceEntity();
            // Labels go only on shapes whose source entity is a flash; the copper of the others is
            // drawn without one.
            if (h.Mode() != kNoLabels && e && e->GetEntityType() == ENTITY_FLASH)
                h.Label(labels.get(), text, e->GetCenterPoint());
        }
        return true;
    });
    h.Finish();
}

void ZrIPCComparison::OnChickedOffResult() {
    ZrIPCHighlighter h(*this, "ResultIndex");
    const bool ready = h.Begin() && h.colours.canConvert<BoardNetColorMap>() && h.ValidIndex();
    if (!ready) return h.Abandon();
    const IPC_NET_INFORMATION& net = h.tool->vecNetInfo[h.key];
    const BoardNetColorMap colours = h.colours.value<BoardNetColorMap>();
    // One copper overlay per board net, since several net groups of the layer can carry the same
    // id.
    std::map<int, std::shared_ptr<ZrSpirit>> copper;
    h.Walk([&](int boardNet, const std::vector<ZrGeoShape*>& shapes) {
        if (!net.setBoardNet.count(boardNet)) return false;
        // operator[] inserts a null pointer for an id not met before, and that null marks the
        // first visit. The reference lets the new overlay land in the map.
        std::shared_ptr<ZrSpirit>& overlay = copper[boardNet];
        if (!overlay) {
            // The first net of this board net: its overlays and its labels.
            const int colour = ColourOf(colours, boardNet);
            overlay = h.AddOverlay(colour, true);
            if (h.Mode() != kNoLabels) {
                std::shared_ptr<ZrSpirit> labels = h.AddOverlay(InvertColor(colour), false);
                // In net name mode the label is the board net's number without the "KW-Net"
                // prefix, such as 0007 for net 7.
                const std::string text =
                    h.Mode() == kNetNameLabels ? QStringLiteral("%1").arg(boardNet, 4, 10, QLatin1Char('0')).toStdString()
                                               : "A";
                for (const IPC_POINT_INFORMATION_EX& p : net.vecIpcPoint) {
                    // The shape is tested before its net is read. The point must lie on the
                    // clicked layer and on this board net, or the labels of the other parts of the
                    // open would appear here too.
                    if (p.drillLayer != h.layer || !p.shape || p.shape->GetBoardNetId() != boardNet) continue;
                    if (ZrEntity* e = p.shape->GetSourceEntity()) h.Label(labels.get(), text, e->GetCenterPoint());
                }
            }
        }
        for (ZrGeoShape* s : shapes) overlay->AppendGeo(s->GetGeoRef());
        return true;
    });
    h.Finish();
}

void ZrIPCComparison::OnChickedShortResult() {
    ZrIPCHighlighter h(*this, "ResultKey");
    // The key is a board net id here, so it is looked up in the map instead of checked as an
    // index; this also ensures that at() below finds it.
    const bool ready = h.Begin() && h.colours.canConvert<NetNameColorMap>() && h.tool->mapBoardNet.count(h.key);
    if (!ready) return h.Abandon();
    const int boardNet = h.key;
    // Entry 0 of the colour table, which BuildShortRows gives to no net name, so the labels stand
    // out from the copper.
    std::shared_ptr<ZrSpirit> copper = h.AddOverlay(NextNetColor(), true);
    h.Walk([&](int b, const std::vector<ZrGeoShape*>& shapes) {
        if (b != boardNet) return false;
        for (ZrGeoShape* s : shapes) copper->AppendGeo(s->GetGeoRef());
        return true;
    });
    if (h.Mode() != kNoLabels) {
        const NetNameColorMap colours = h.colours.value<NetNameColorMap>();
        int letter = 0;
        for (const IPC_NET_INFORMATION* net : h.tool->mapBoardNet.at(boardNet)) {
            std::shared_ptr<ZrSpirit> labels;
            for (const IPC_POINT_INFORMATION_EX& p : net->vecIpcPoint) {
                if (!p.shape || p.drillLayer != h.layer || p.shape->GetBoardNetId() != boardNet) continue;
                // Created at the first matching point, so a net without a point on this layer adds
                // no empty overlay.
                if (!labels) labels = h.AddOverlay(ColourOf(colours, net->strNetName), false);
                h.Label(labels.get(), h.Mode() == kNetNameLabels ? p.netName : std::string(1, char('A' + letter)),
                        p.point);
            }
            // Advances even for a net without points here, so a net keeps its letter on each layer
            // of the row. The 27th net starts again at A.
            letter = (letter + 1) % 26;
        }
    }
    h.Finish();
}

void ZrIPCComparison::UpdataShowModel(int) {
    // Replays the last click through the signal, because the handlers find their button by
    // sender(). The new value is ignored; the handler reads the widgets afresh.
    if (m_highlighted) Q_EMIT m_highlighted->clicked(false);
}

void ZrIPCComparison::UpdataShowModel(double) {
    if (m_highlighted) Q_EMIT m_highlighted->clicked(false);
}
