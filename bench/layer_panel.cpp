// A layer panel of 64 rows beside the board, offscreen: the cursor enters
// one row's name cell and the panel repaints its rows, as it does on every
// hover change. One iteration is one hover change painted to the screen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QListWidget>

#include "auditcore/testsupport/TestBoard.h"
#include "bench/QtBenchMain.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/boardview/ZrLayerItem.h"

namespace {

constexpr int kRows = 64;

void BM_LayerPanelHoverRepaint(benchmark::State& state) {
    TestBoard board;
    ZrWinMsg bridge;
    bridge.ready = true;
    QListWidget panel;
    panel.resize(300, kRows * 20 + 4);
    std::vector<ZrLayerItem*> rows;
    for (int i = 0; i < kRows; ++i) {
        ZrLayerref* ref = board.AddLayer(L"layer" + std::to_wstring(i + 1), static_cast<LayerType>(i % 11));
        ref->GetLayer()->SetNegtive(i % 3 == 0);
        auto* item = new QListWidgetItem(&panel);
        item->setSizeHint(QSize(280, 20));
        auto* row = new ZrLayerItem();
        row->winMsg = &bridge;
        row->SetLayerref(ref);
        row->SetNumber(i + 1);
        panel.setItemWidget(item, row);
        rows.push_back(row);
    }
    // The panel repaints every row when one of them asks.
    for (ZrLayerItem* row : rows)
        QObject::connect(row, &ZrLayerItem::UpdateAll, &panel, [&rows] {
            for (ZrLayerItem* r : rows) r->update();
        });
    panel.show();
    QCoreApplication::processEvents();
    QLabel* name = rows[kRows / 2]->label_right;
    bool inside = false;
    for (auto _ : state) {
        inside = !inside;
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(name, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(name, &leave);
        }
        // The repaint of the rows is done before the next hover change.
        panel.repaint();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_LayerPanelHoverRepaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv, QDir::tempPath().toStdString() + "/pellora_bench_layer_panel");
}
