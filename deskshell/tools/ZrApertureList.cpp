/*
 * Lists the apertures and surfaces of one board layer with their feature counts, highlights the
 * features behind selected rows, and lets the user resize round drill tools. refreshApertureList
 * analyses the layer and fills the table; the buttons go back from selected rows to features
 * through the same analysis. A row finds its features by the symbol pointer stored in its Size
 * cell and by its group word. m_busy marks the dialog's own changes, so that the cell and board
 * notices they cause are not taken for user edits or outside changes.
 */
#include "deskshell/tools/ZrApertureList.h"

#include <QColor>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

#include "auditcore/copper/ApertureAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "deskshell/tools/Ui_ZrApertureList.h"

namespace {

// Column indexes, not a total: kCount is the fifth column, the one that shows the number of
// features.
enum Column { kSerial = 0, kType = 1, kSize = 2, kAttribute = 3, kCount = 4 };

// The symbol groups in table order, each with its kind word.
struct SymbolGroup {
    // The translated word is also the key by which AppendFeatures finds the group again, so
    // translations must keep the words of these groups distinct.
    const char* word;
    ApertureAnalyze::SymbolMap ApertureAnalyze::*map;
};
const SymbolGroup kSymbolGroups[] = {
    {QT_TRANSLATE_NOOP("ZrApertureList", "segPos"), &ApertureAnalyze::mapPosLine},
    {QT_TRANSLATE_NOOP("ZrApertureList", "segNeg"), &ApertureAnalyze::mapNegLine},
    {QT_TRANSLATE_NOOP("ZrApertureList", "arcPos"), &ApertureAnalyze::mapPosArc},
    {QT_TRANSLATE_NOOP("ZrApertureList", "arcNeg"), &ApertureAnalyze::mapNegArc},
    {QT_TRANSLATE_NOOP("ZrApertureList", "flashPos"), &ApertureAnalyze::mapPosPad},
    {QT_TRANSLATE_NOOP("ZrApertureList", "flashNeg"), &ApertureAnalyze::mapNegPad},
};

struct SurfaceGroup {
    const char* word;
    std::vector<ZrEntity*> ApertureAnalyze::*list;
};
// The positive group has to stay first: AddSurfaceRow compares with entry 0 to decide which cells
// to disable.
const SurfaceGroup kSurfaceGroups[] = {
    {QT_TRANSLATE_NOOP("ZrApertureList", "surfPos"), &ApertureAnalyze::vecPosSurface},
    {QT_TRANSLATE_NOOP("ZrApertureList", "surfNeg"), &ApertureAnalyze::vecNegSurface},
};

const QColor kOnBackground(223, 223, 223);
const QColor kOffBackground(255, 255, 255);

// Used only as a sort key: a box of 2 by 3 gives 6 and comes after one of 1 by 4.
double BoxArea(ZrSymbol* symbol) {
    const BoundBox box = symbol->GetBoundBox();
    return box.Width() * box.Height();
}

// Holds the area so that each box is measured once and not again in every comparison of the sort.
struct SymbolRow {
    double area;
    ZrSymbol* symbol;
    int count;
};

// The symbols of a group with their feature counts, smallest box first;
// equal areas keep the order of the analysis.
std::vector<std::pair<ZrSymbol*, int>> SortedSymbols(const ApertureAnalyze::SymbolMap& map) {
    std::vector<SymbolRow> rows;
    rows.reserve(map.size());
    for (const auto& entry : map)
        rows.push_back({BoxArea(entry.first), entry.first, static_cast<int>(entry.second.size())});
    std::stable_sort(rows.begin(), rows.end(), [](const SymbolRow& a, const SymbolRow& b) { return a.area < b.area; });
    std::vector<std::pair<ZrSymbol*, int>> out;
    out.reserve(rows.size());
    for (const SymbolRow& row : rows) out.emplace_back(row.symbol, row.count);
    return out;
}

// Three known symbol names get a translated word; any other name is shown as it is.
QString TypeText(ZrSymbol* symbol) {
    const QString name = QString::fromWCharArray(symbol->GetName());
    if (name == QLatin1String("r")) return ZrApertureList::tr("Round");
    if (name == QLatin1String("oval")) return ZrApertureList::tr("Oval");
    if (name == QLatin1String("rect")) return ZrApertureList::tr("Rect");
    return name;
}

// The item has no owner until setItem hands it to the table.
QTableWidgetItem* Item(const QString& text) {
    return new QTableWidgetItem(text);
}

// The item of a cell, made when the cell has none.
QTableWidgetItem* ItemAt(QTableWidget* table, int row, int column) {
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem();
        table->setItem(row, column, item);
    }
    return item;
}

// Sets a flag for the lifetime of a scope.
class BusyScope {
public:
    // Restores the old value instead of clearing the flag, so scopes can nest: when ShowSize ends
    // inside onCellChanged's own scope, the flag stays set until the outer one ends.
    explicit BusyScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~BusyScope() { m_flag = m_old; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

}  // namespace

void ZrApertureList::AnalysisRelease::operator()(ApertureAnalyze* analysis) const {
    // The analysis is given back through its own Release() and not by delete.
    if (analysis) analysis->Release();
}

ZrApertureList::ZrApertureList(QWidget* parent) : ZrDialog(parent), ui(std::make_unique<Ui_ZrApertureList>()) {
    // Registers the pointer type so that it can travel in a QVariant; the static makes this happen
    // once per process.
    static const int symbolType = qRegisterMetaType<ZrSymbol*>("ZrSymbol*");
    (void)symbolType;
    ui->setupUi(this);
    ui->tableWidget->setHorizontalHeaderLabels(
        QStringList{tr("Serial"), tr("Type"), tr("Size"), tr("Attribute"), tr("Count")});
    // Connected by hand because the slot's name lacks the "on_" form that setupUi's connection by
    // name looks for.
    connect(ui->tableWidget, &QTableWidget::cellChanged, this, &ZrApertureList::onCellChanged);
}

// Defined here, where Ui_ZrApertureList is a complete type, as the unique_ptr needs to delete it.
ZrApertureList::~ZrApertureList() = default;

void ZrApertureList::SetBridge(ZrWinMsg* bridge) {
    // Drops the link to the former bridge first, or its signal would still empty this dialog. A
    // null bridge just detaches.
    disconnect(m_bridgeConnection);
    winMsg = bridge;
    if (bridge) m_bridgeConnection = connect(bridge, &ZrWinMsg::CloseAllDlg, this, &ZrApertureList::OnJobReplaced);
}

QTableWidget* ZrApertureList::Table() const {
    return ui->tableWidget;
}

// Null without a bridge or without an open workspace, so callers test the result before use.
ZrWorkspace* ZrApertureList::Workspace() const {
    return winMsg ? winMsg->workspace : nullptr;
}

QString ZrApertureList::SizeText(ZrSymbol* symbol) const {
    ZrWorkspace* ws = Workspace();
    // Without a workspace there is no unit mode to ask for, and sizes are shown in millimetres.
    const ZRUnitType unit = ws ? ws->GetCurUnitMode() : ZR_UNIT_MM;
    return QString::fromStdWString(symbol->getSizeStr(unit));
}

void ZrApertureList::refreshApertureList() {
    // Filling the table emits cellChanged for the new items; with the flag set, onCellChanged
    // ignores them.
    BusyScope busy(m_busy);
    if (!m_layer) return;
    HideBoardNotice();
    // Create runs before reset lets go of the former analysis, whose rows are cleared at the start
    // of FillTable.
    m_analysis.reset(ApertureAnalyze::Create(m_layer));
    m_analysis->StartAnalyze();
    FillTable();
}

void ZrApertureList::FillTable() {
    QTableWidget* table = ui->tableWidget;
    table->setUpdatesEnabled(false);
    // Removing the rows deletes their items, and with them the symbol pointers of the former
    // analysis.
    table->setRowCount(0);
    for (const SymbolGroup& group : kSymbolGroups)
        AddSymbolRows(tr(group.word), SortedSymbols((*m_analysis).*group.map));
    for (const SurfaceGroup& group : kSurfaceGroups) {
        // All surfaces of one polarity share a single row with their number; an empty group gets
        // no row.
        const std::vector<ZrEntity*>& surfaces = (*m_analysis).*group.list;
        if (!surfaces.empty()) AddSurfaceRow(tr(group.word), static_cast<int>(surfaces.size()));
    }
    table->resizeColumnToContents(kType);
    // Sizes in mil run longer than the default width.
    table->resizeColumnToContents(kSize);
    table->setUpdatesEnabled(true);
}

// Appends one row per symbol below those already there. A symbol used in several groups, say for
// lines and for flashes, gets a row in each, told apart by the word in the Attribute column.
void ZrApertureList::AddSymbolRows(const QString& word, const std::vector<std::pair<ZrSymbol*, int>>& symbols) {
    QTableWidget* table = ui->tableWidget;
    int row = table->rowCount();
    table->setRowCount(row + static_cast<int>(symbols.size()));
    // Numbering starts again for each group, so groups of 3 and 2 symbols show 1, 2, 3, 1, 2.
    int serial = 0;
    for (const auto& entry : symbols) {
        table->setItem(row, kSerial, Item(QString::number(++serial)));
        QTableWidgetItem* type = Item(TypeText(entry.first));
        type->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, kType, type);
        QTableWidgetItem* size = Item(SizeText(entry.first));
        // Only the Size cell carries the symbol. That is how onCellChanged tells an edited size
        // from any other cell, and how AppendFeatures tells an aperture row from a surface row.
        size->setData(kSymbolRole, QVariant::fromValue(entry.first));
        table->setItem(row, kSize, size);
        table->setItem(row, kAttribute, Item(word));
        table->setItem(row, kCount, Item(QString::number(entry.second)));
        ++row;
    }
}

void ZrApertureList::AddSurfaceRow(const QString& word, int count) {
    QTableWidget* table = ui->tableWidget;
    const int row = table->rowCount();
    table->setRowCount(row + 1);
    // Surface rows show their position in the whole table: after five aperture rows the first one
    // reads 6.
    table->setItem(row, kSerial, Item(QString::number(row + 1)));
    // The word stands under Type here, not under Attribute as in aperture rows; AppendFeatures
    // reads it from there.
    table->setItem(row, kType, Item(word));
    table->setItem(row, kSize, Item(QString()));
    table->setItem(row, kAttribute, Item(QString()));
    table->setItem(row, kCount, Item(QString::number(count)));
    // The positive surfaces' Type and Size cells show disabled.
    if (word == tr(kSurfaceGroups[0].word)) {
        table->item(row, kType)->setFlags(Qt::ItemIsEditable);
        table->item(row, kSize)->setFlags(Qt::ItemIsEditable);
    }
}

// Adds the features behind one row to `out` without clearing it, so that several rows can be
// gathered. A row with a symbol looks that symbol up in the group its word names; a row without
// one takes the whole surface list of its group.
void ZrApertureList::AppendFeatures(int row, std::vector<ZrEntity*>& out) const {
    if (!m_analysis) return;
    QTableWidget* table = ui->tableWidget;
    QTableWidgetItem* sizeCell = table->item(row, kSize);
    ZrSymbol* symbol = sizeCell ? sizeCell->data(kSymbolRole).value<ZrSymbol*>() : nullptr;
    QTableWidgetItem* wordCell = table->item(row, symbol ? kAttribute : kType);
    const QString word = wordCell ? wordCell->text() : QString();
    if (symbol) {
        for (const SymbolGroup& group : kSymbolGroups) {
            if (word != tr(group.word)) continue;
            const ApertureAnalyze::SymbolMap& map = (*m_analysis).*group.map;
            const auto it = map.find(symbol);
            if (it != map.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        }
        return;
    }
    for (const SurfaceGroup& group : kSurfaceGroups) {
        if (word != tr(group.word)) continue;
        const std::vector<ZrEntity*>& surfaces = (*m_analysis).*group.list;
        out.insert(out.end(), surfaces.begin(), surfaces.end());
    }
}

// Colours the selected rows and returns their features. The Count column keeps its background,
// since the loop ends at Attribute. ItemAt makes up for cells that have no item, so the colouring
// never meets a null.
std::vector<ZrEntity*> ZrApertureList::CollectSelected(bool on) {
    QTableWidget* table = ui->tableWidget;
    std::vector<ZrEntity*> out;
    for (const QTableWidgetSelectionRange& range : table->selectedRanges()) {
        for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
            for (int column = kSerial; column <= kAttribute; ++column)
                ItemAt(table, row, column)->setBackground(on ? kOnBackground : kOffBackground);
            QTableWidgetItem* serial = ItemAt(table, row, kSerial);
            // Changing flags emits cellChanged just as the background does; SelectFeatures holds
            // the busy flag around both.
            serial->setFlags(serial->flags() | Qt::ItemIsEditable | Qt::ItemIsEnabled);
            AppendFeatures(row, out);
        }
    }
    return out;
}

void ZrApertureList::SelectFeatures(bool on) {
    BusyScope busy(m_busy);
    for (ZrEntity* feature : CollectSelected(on)) feature->SetSelected(on);
    // One redraw after the loop shows all the changed features together.
    if (ZrWorkspace* ws = Workspace()) ws->WorldRedraw();
}

void ZrApertureList::on_btn_highlight_clicked() {
    SelectFeatures(true);
}

void ZrApertureList::on_btn_turnoff_clicked() {
    SelectFeatures(false);
}

void ZrApertureList::on_btn_close_clicked() {
    close();
}

double ZrApertureList::TypedRadius(QString text) const {
    text.remove(QLatin1String("r")).remove(QLatin1String("mil")).remove(QLatin1String("mm"));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0.0) return 0.0;
    ZrWorkspace* ws = Workspace();
    if (ws && ws->GetCurUnitMode() == ZR_UNIT_INCH) return value * 25.4 / 1000.0 * 0.5;
    return value * 0.5;
}

void ZrApertureList::ShowSize(ZrSymbol* symbol) {
    // setText emits cellChanged, which would bring control back to onCellChanged as if the user
    // had typed.
    BusyScope busy(m_busy);
    const QString text = SizeText(symbol);
    QTableWidget* table = ui->tableWidget;
    // Goes through all rows because one symbol can stand in several groups, and each of its rows
    // must show the same size.
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem* cell = table->item(row, kSize);
        if (cell && cell->data(kSymbolRole).value<ZrSymbol*>() == symbol) cell->setText(text);
    }
}

void ZrApertureList::onCellChanged(int row, int column) {
    // With the flag set the change comes from this dialog itself; without a layer there is nothing
    // to edit.
    if (!m_layer || m_busy) return;
    QTableWidgetItem* cell = ui->tableWidget->item(row, column);
    ZrSymbol* symbol = cell ? cell->data(kSymbolRole).value<ZrSymbol*>() : nullptr;
    if (!symbol) return;  // not the Size cell of an aperture row
    ZrWorkspace* ws = Workspace();
    // Null for any symbol that is not a circle, which the check below then turns away.
    auto* round = dynamic_cast<ZrSymbolCircle*>(symbol);
    const double newRadius = TypedRadius(cell->text());
    // Only a round drill tool takes a new size, and only a positive one that
    // differs from the old; anything else leaves the job as it was and the
    // cell showing the tool's real size.
    if (!ws || !round || m_layer->GetLayer()->GetLayerType() != LAYER_DRILL || newRadius <= 0.0 ||
        newRadius == round->GetRadius()) {
        ShowSize(symbol);
        return;
    }
    // Read before SetRadius overwrites it, since dCodeModify needs both the old and the new
    // radius.
    const double oldRadius = round->GetRadius();
    // The radius belongs to the symbol, so the features that share it change size together; the
    // loop below finds them to mark them dirty.
    round->SetRadius(newRadius);
    std::vector<ZrEntity*> holes;
    for (ZrEntity* feature : m_layer->GetAllEntity()) {
        if (feature->GetSymbol() != symbol) continue;
        feature->SetDirty(true);
        holes.push_back(feature);
    }
    {
        // The table already shows the new size: the edit's change notice
        // leaves it as it is.
        BusyScope busy(m_busy);
        ws->dCodeModify(ws, holes, oldRadius, newRadius);
        ShowSize(symbol);
    }
    ws->WorldRedraw();
}

void ZrApertureList::BoardChanged(ZrBoardChange change) {
    // A change made by this dialog reports back here while the flag is set; refreshing then would
    // rebuild the table in the middle of the edit.
    if (m_busy) return;
    // Taken now because OnJobReplaced sets m_layer to null before the notice at the end needs to
    // know.
    const bool held = m_layer != nullptr;
    // Only an edit can keep the list, and only while the work step still holds the layer; any
    // other change empties it.
    const bool kept = change == ZrBoardChange::Edit && WorkStepHolds(winMsg, m_layer);
    if (kept)
        refreshApertureList();
    else
        OnJobReplaced();
    ShowBoardNotice(this, change, kept, held);
}

void ZrApertureList::OnJobReplaced() {
    BusyScope busy(m_busy);
    // Without a layer the list is already empty, so a repeated call shows no second notice.
    if (m_layer) ShowBoardNotice(this, ZrBoardChange::Job, false);
    // From here on refreshApertureList and onCellChanged return early.
    m_layer = nullptr;
    // The rows go before the analysis, so no cell is left with a symbol pointer once it is
    // released.
    ui->tableWidget->setRowCount(0);
    m_analysis.reset();
}
