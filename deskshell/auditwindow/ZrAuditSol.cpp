// The lists of the result navigator: layers, entries and results, their
// modes and texts, and the step buttons.

#include "deskshell/auditwindow/ZrAuditSol.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPixmap>
#include <QTextEdit>
#include <algorithm>
#include <iterator>

#include "auditcore/framework/ResultBase.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/auditwindow/ZrResultListModel.h"

namespace {

// A record fails when overLimit is false; a null pointer counts as not failing, so lists with gaps
// can be tested directly.
bool Failing(const ResultBase* record) { return record && !record->overLimit; }

// The null character keeps the two names apart: without it layer "a" with entry "bc" and layer
// "ab" with entry "c" would share one key.
QString CacheKey(const QString& layer, const QString& entry) { return layer + QChar(0) + entry; }

// The value part of an entry text: ",0.10mm" or ",3.94mil"; unit 1 is
// millimetres.
QString ValuePart(double mm, int unit) {
    // Values are held in millimetres and rounded to two decimals only here; for mil, 0.1 becomes
    // 0.1 * 1000 / 25.4 = 3.937, shown as 3.94.
    if (unit == 1) return QStringLiteral(",") + QString::number(mm, 'f', 2) + QStringLiteral("mm");
    return QStringLiteral(",") + QString::number(mm * 1000.0 / 25.4, 'f', 2) + QStringLiteral("mil");
}

}  // namespace

int ZrAuditSol::ValueUnit() const {
    // Without a workspace the unit falls back to millimetres; inch mode is shown in mil.
    ZrWorkspace* ws = Workspace();
    return ws && ws->GetCurUnitMode() == ZR_UNIT_INCH ? 0 : 1;
}

void ZrAuditSol::OnUnitChange(const int& unittype) {
    // The units are read from the workspace at every refresh.
    Q_UNUSED(unittype);
}

// Pictures and tips are matched by position: ShowEntryHelp uses an entry's index in entryNames, so
// these lists must follow the order of the names passed to ShowResults.
void ZrAuditSol::SetEntryHelp(const QStringList& newPictures, const QStringList& newLinks,
                              const QStringList& newTips, const QStringList& newExtra) {
    if (pictures != newPictures) pictures = newPictures;
    if (links != newLinks) links = newLinks;
    if (tips != newTips) tips = newTips;
    if (extra != newExtra) extra = newExtra;
}

// Works as a set: only layers with at least one failing record get a key, so LayersToList can test
// with contains. The search of a layer stops at its first failing entry.
void ZrAuditSol::CollectFailingLayers() {
    failingLayers.clear();
    for (auto layer = resultMap.cbegin(); layer != resultMap.cend(); ++layer) {
        bool failing = false;
        for (const std::vector<ResultBase*>& records : layer.value()) {
            failing = std::any_of(records.begin(), records.end(), Failing);
            if (failing) break;
        }
        if (failing) failingLayers.insert(layer.key(), true);
    }
}

QStringList ZrAuditSol::LayersToList() const {
    QStringList layers;
    // Walks layerOrder because the map is sorted by name; a layer that has results but is absent
    // from layerOrder is not listed.
    for (const QString& name : layerOrder) {
        const bool listed = FailingOnly() ? failingLayers.contains(name) : resultMap.contains(name);
        if (listed) layers.append(name);
    }
    return layers;
}

// A cache miss builds both the full and the failing list, so switching the list mode needs no new
// sort. The returned reference points into the cache: read or copy it at once, and do not keep it
// across ShowResults or DropResults, which empty the cache.
const std::vector<ResultBase*>& ZrAuditSol::SortedRecords(const QString& layer, const QString& entry,
                                                          bool failingOnly) {
    // Gives the function something to refer to when the layer or entry has no records; such a miss
    // is not cached.
    static const std::vector<ResultBase*> none;
    const QString key = CacheKey(layer, entry);
    auto found = (failingOnly ? sortedFailing : sortedAll).constFind(key);
    if (found != (failingOnly ? sortedFailing : sortedAll).constEnd()) return found.value();
    const auto byLayer = resultMap.constFind(layer);
    if (byLayer == resultMap.constEnd()) return none;
    const auto byEntry = byLayer->constFind(entry);
    if (byEntry == byLayer->constEnd()) return none;
    // Sorts a copy, so resultMap keeps its order. Nulls are removed first so that CompareResult
    // receives only real records.
    std::vector<ResultBase*> all = byEntry.value();
    all.erase(std::remove(all.begin(), all.end(), nullptr), all.end());
    std::stable_sort(all.begin(), all.end(), CompareResult);
    // Filtering a sorted list keeps its order, so the failing list needs no sort of its own. It
    // has to be filled before the full list is moved into the cache.
    std::vector<ResultBase*> failing;
    std::copy_if(all.begin(), all.end(), std::back_inserter(failing), Failing);
    sortedAll.insert(key, std::move(all));
    sortedFailing.insert(key, std::move(failing));
    return (failingOnly ? sortedFailing : sortedAll)[key];
}

// The map is copied but the records are not. The caches must be emptied first, since they are
// keyed by name and the same layer and entry would otherwise return the previous item's records.
// CollectFailingLayers and the assignments must come before FillLayerList, which reads all of
// them.
void ZrAuditSol::ShowResults(const ResultMap& results, const QStringList& names, const QStringList& order,
                             const int& index) {
    resultMap = results;
    sortedAll.clear();
    sortedFailing.clear();
    CollectFailingLayers();
    entryNames = names;
    layerOrder = order;
    entryIndex = index;
    FillLayerList(LayersToList());
    show();
}

// Mode 2 shows only failing records, mode 0 shows every entry name even without records, and other
// values show the entries that have records. Refilling the layers also returns the entry list to
// the item's starting entry, if that is listed.
void ZrAuditSol::OnShowItemModeChange(int index) {
    listMode = index;
    FillLayerList(LayersToList());
}

void ZrAuditSol::FillLayerList(const QStringList& layers) {
    // The list is refilled and all of it selected in one go; the entry list
    // follows once, from the final selection.
    listWidget_layer->blockSignals(true);
    listWidget_layer->clear();
    if (!layers.isEmpty()) {
        UpdateLayerList(layers);
        listWidget_layer->selectAll();
    }
    listWidget_layer->blockSignals(false);
    // Called by hand because the signals were blocked; with no layers it empties the entry and
    // result lists.
    LayerChange();
    if (layers.isEmpty()) return;
    const QString wanted = entryNames.value(entryIndex);
    if (entryIndex < 0 || entryIndex >= entryNames.size()) return;
    // List texts carry a count and value, so the bare name is compared. If the wanted entry is not
    // listed, the choice made by UpdateEntryList stands.
    for (int row = 0; row < listWidget_entry->count(); ++row) {
        if (GetOrigEntryName(listWidget_entry->item(row)->text()) == wanted) {
            listWidget_entry->setCurrentRow(row);
            return;
        }
    }
}

void ZrAuditSol::UpdateLayerList(const QStringList& layers) {
    listWidget_layer->addItems(layers);
    if (listWidget_layer->count() > 0) listWidget_layer->setCurrentRow(0);
}

QStringList ZrAuditSol::SelectedLayers() const {
    QStringList layers;
    for (QListWidgetItem* item : listWidget_layer->selectedItems()) layers.append(item->text());
    return layers;
}

void ZrAuditSol::ClearHelpDisplay() {
    label_pic->clear();
    label_pic->setCursor(Qt::ArrowCursor);
    label_pic->setToolTip(QString());
    label_tip->setToolTip(QString());
    label_tip->clear();
}

// Runs in two passes: the first collects the distinct entries of the selected layers, the second
// walks entryNames to put them in the item's order, which drops any name not in it. The help is
// cleared first because selecting an entry fills it again through EntryChange.
void ZrAuditSol::LayerChange() {
    ClearHelpDisplay();
    QStringList collected;
    for (const QString& layer : SelectedLayers()) {
        const auto byLayer = resultMap.constFind(layer);
        if (byLayer == resultMap.constEnd()) continue;
        for (auto entry = byLayer->cbegin(); entry != byLayer->cend(); ++entry) {
            const std::vector<ResultBase*>& records = entry.value();
            const bool counted = FailingOnly() ? std::any_of(records.begin(), records.end(), Failing)
                                               : !records.empty();
            if (counted && !collected.contains(entry.key())) collected.append(entry.key());
        }
    }
    QStringList names;
    for (const QString& name : entryNames)
        if (collected.contains(name)) names.append(name);
    UpdateEntryList(names);
}

void ZrAuditSol::UpdateEntryList(const QStringList& names) {
    // Selection is remembered by bare name, since the count in the text can change with the
    // layers.
    QStringList remembered;
    for (QListWidgetItem* item : listWidget_entry->selectedItems()) remembered.append(GetOrigEntryName(item->text()));
    // Clearing while connected could run EntryChange with nothing selected, which would empty
    // listedResults and lose the selected result rows it tries to keep. The connection must be
    // back before setCurrentRow below, which relies on it.
    disconnect(listWidget_entry, &QListWidget::itemSelectionChanged, this, &ZrAuditSol::EntryChange);
    listWidget_entry->clear();
    connect(listWidget_entry, &QListWidget::itemSelectionChanged, this, &ZrAuditSol::EntryChange);
    listWidget_entry->addItems(GetEntryName(listMode == 0 ? entryNames : names));
    // The first row that matches a remembered name is made current; further entries of a multiple
    // selection are not selected again.
    for (int row = 0; row < listWidget_entry->count(); ++row) {
        const QString text = listWidget_entry->item(row)->text();
        for (const QString& name : remembered) {
            if (!text.contains(name)) continue;
            listWidget_entry->setCurrentRow(row);
            return;
        }
    }
    // Selecting a row brings EntryChange through the signal; an empty list sends none, so the
    // result list has to be refreshed directly.
    if (listWidget_entry->count() > 0)
        listWidget_entry->setCurrentRow(0);
    else
        EntryChange();
}

// Builds texts such as "X(3p,0.10mm)", which GetOrigEntryName takes apart again, so the two must
// change together. The count follows the failing filter, while the value is taken from the
// smallest of all records.
QStringList ZrAuditSol::GetEntryName(QStringList names) {
    const QStringList layers = SelectedLayers();
    const int unit = ValueUnit();
    QStringList texts;
    for (const QString& name : names) {
        // The smallest record over the selected layers, the first of equals
        // in selection order, as a stable sort of all of them would give.
        const ResultBase* smallest = nullptr;
        int count = 0;
        for (const QString& layer : layers) {
            const std::vector<ResultBase*>& all = SortedRecords(layer, name, false);
            count += static_cast<int>(FailingOnly() ? SortedRecords(layer, name, true).size() : all.size());
            // Each list is already sorted, so comparing the first records of the layers is enough
            // to find the overall smallest.
            if (!all.empty() && (!smallest || CompareResult(all.front(), const_cast<ResultBase*>(smallest))))
                smallest = all.front();
        }
        QString value;
        // Types 3 to 5 show the count alone, for example "X(2p)", and so does an entry with a
        // count of zero.
        if (count > 0 && smallest && (smallest->type < 3 || smallest->type > 5)) value = ValuePart(smallest->value, unit);
        texts.append(name + QStringLiteral("(") + QString::number(count) + tr("p") + value + QStringLiteral(")"));
    }
    return texts;
}

// Cuts at the last parenthesis so that a name with its own survives: "A(B)(3p,0.10mm)" gives
// "A(B)". Pass only texts with the suffix, as a bare "A(B)" would become "A".
QString ZrAuditSol::GetOrigEntryName(QString name) {
    const int open = name.lastIndexOf(QLatin1Char('('));
    return open < 0 ? name : name.left(open);
}

void ZrAuditSol::ShowEntryHelp(const QString& name) {
    const int position = entryNames.indexOf(name);
    if (position >= 0 && position < pictures.size())
        label_pic->setPixmap(QPixmap(pictures[position]));
    else
        label_pic->clear();
    if (position >= 0 && position < tips.size())
        label_tip->setText(tips[position]);
    else
        label_tip->clear();
}

void ZrAuditSol::EntryChange() {
    const QStringList layers = SelectedLayers();
    QStringList entries;
    for (QListWidgetItem* item : listWidget_entry->selectedItems()) entries.append(GetOrigEntryName(item->text()));
    // Each call overwrites the picture and tip, so with several entries selected the last one's
    // help stays visible.
    for (const QString& entry : entries) ShowEntryHelp(entry);
    QList<int> rememberedRows;
    for (const QModelIndex& index : listWidget_item->selectionModel()->selectedIndexes())
        rememberedRows.append(index.row());
    // Keeps the old list for the comparison below; the clear that follows puts the moved-from
    // vector into a known empty state.
    const std::vector<ResultBase*> before = std::move(listedResults);
    listedResults.clear();
    for (const QString& layer : layers)
        for (const QString& entry : entries) {
            const std::vector<ResultBase*>& records = SortedRecords(layer, entry, FailingOnly());
            listedResults.insert(listedResults.end(), records.begin(), records.end());
        }
    // Each appended piece is sorted but the joined list is not. The stable sort leaves equal
    // records in layer order, then entry order.
    std::stable_sort(listedResults.begin(), listedResults.end(), CompareResult);
    // The reset clears the selection without a signal.
    resultModel->SetRecords(listedResults, ValueUnit());
    // Row numbers mean the same records only if the list holds the same pointers in the same
    // order. Then the old rows are selected again one by one, Select adding to the selection
    // without clearing it; otherwise the new list starts at the top with nothing selected.
    if (listedResults == before && !rememberedRows.isEmpty()) {
        QItemSelectionModel* selection = listWidget_item->selectionModel();
        for (int row : rememberedRows) {
            const QModelIndex index = resultModel->index(row);
            selection->setCurrentIndex(index, QItemSelectionModel::Select);
        }
        return;
    }
    listWidget_item->scrollToTop();
}

// Rows index listedResults, which EntryChange keeps in step with the model. An empty selection
// leaves the board display as it is.
void ZrAuditSol::ItemChange() {
    std::vector<ResultBase*> shown;
    for (const QModelIndex& index : listWidget_item->selectionModel()->selectedIndexes()) {
        const int row = index.row();
        if (row >= 0 && row < static_cast<int>(listedResults.size())) shown.push_back(listedResults[row]);
    }
    if (!shown.empty()) ShowOnBoard(shown);
}

// Clicking the row that is already the only one selected changes no selection, so this overload
// shows it on the board again; with several rows selected it does nothing.
void ZrAuditSol::ItemChange(const QModelIndex& clicked) {
    const QModelIndexList selected = listWidget_item->selectionModel()->selectedIndexes();
    if (selected.size() == 1 && selected.front() == clicked) ItemChange();
}

void ZrAuditSol::on_btn_ok_clicked() { close(); }

void ZrAuditSol::on_checkBox_savelayer_clicked() { keepLayers = checkBox_savelayer->isChecked(); }

void ZrAuditSol::OnShowModeChange(int index) { viewMode = index; }

int ZrAuditSol::ResultCount() const { return resultModel->rowCount(); }

QString ZrAuditSol::ResultRowText(int row) const { return resultModel->RowText(row); }

// The row must exist, which the step buttons check first. If both flags are set, toTop wins.
void ZrAuditSol::SelectResultRow(int row, bool toTop, bool toBottom) {
    QItemSelectionModel* selection = listWidget_item->selectionModel();
    const QModelIndex index = resultModel->index(row);
    // One selection change: the new row replaces the old ones.
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (toTop)
        listWidget_item->scrollToTop();
    else if (toBottom)
        listWidget_item->scrollToBottom();
    else
        listWidget_item->scrollTo(index);
}

void ZrAuditSol::on_btn_first_clicked() {
    if (ResultCount() > 0) SelectResultRow(0, true, false);
}

void ZrAuditSol::on_btn_last_clicked() {
    if (ResultCount() > 0) SelectResultRow(ResultCount() - 1, false, true);
}

void ZrAuditSol::on_btn_pre_clicked() {
    const QModelIndexList selected = listWidget_item->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        on_btn_last_clicked();
        return;
    }
    // With several rows selected the step starts from the first index Qt returns and leaves one
    // row selected. At row 0 nothing happens; there is no wrap to the end.
    const int row = selected.front().row();
    if (row != 0) SelectResultRow(row - 1, false, false);
}

void ZrAuditSol::on_btn_next_clicked() {
    const QModelIndexList selected = listWidget_item->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        on_btn_first_clicked();
        return;
    }
    // Counterpart of the step back, starting from the last index returned: of five rows, row 2
    // goes to 3 and row 4 stays.
    const int row = selected.back().row();
    if (row != ResultCount() - 1) SelectResultRow(row + 1, false, false);
}

// Must run while the records are still alive, and clears the board display before forgetting them.
// Every holder of record pointers is emptied: the map, both caches, listedResults and the model.
void ZrAuditSol::DropResults() {
    ClearResultShow();
    resultMap.clear();
    sortedAll.clear();
    sortedFailing.clear();
    failingLayers.clear();
    listedResults.clear();
    resultModel->Clear();
    // Blocked so that emptying the lists does not start LayerChange or EntryChange halfway
    // through.
    listWidget_entry->blockSignals(true);
    listWidget_entry->clear();
    listWidget_entry->blockSignals(false);
    listWidget_layer->blockSignals(true);
    listWidget_layer->clear();
    listWidget_layer->blockSignals(false);
}
