/*
 * Runs a dialog that lists the job's layers as draggable rows and edits the clicked one in the
 * fields below. Edits are written to the layer as they are made, while a new row order reaches the
 * job only on OK. m_currentLayer and m_currentRow tie the fields to the list: OnClickLayer sets
 * them, ClearRows resets them and the edit slots do nothing without a layer. Reloads clear the
 * rows and then call FillRows, which picks the current row by emitting that row's own click
 * signal. The constructor makes no rows, so InitLayerList has to run before the list shows
 * anything.
 */
#include "deskshell/boardview/ZrLayerSort.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>
#include <algorithm>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "deskshell/boardview/ZrDialogButtons.h"
#include "deskshell/boardview/ZrLayerSortItem.h"
#include "deskshell/shell/ZrMessageBox.h"

namespace {

// The type items, in the order of the layer type numbers 0 to 9.
const char* const kTypeItems[] = {QT_TRANSLATE_NOOP("ZrLayerSort", "signal"),
                                  QT_TRANSLATE_NOOP("ZrLayerSort", "solder_mask"),
                                  QT_TRANSLATE_NOOP("ZrLayerSort", "silk_screen"),
                                  QT_TRANSLATE_NOOP("ZrLayerSort", "drill"),
                                  QT_TRANSLATE_NOOP("ZrLayerSort", "rout"),
                                  QT_TRANSLATE_NOOP("ZrLayerSort", "frame"),
                                  QT_TRANSLATE_NOOP("ZrLayerSort", "solder_paster"),
                                  QT_TRANSLATE_NOOP("ZrLayerSort", "drill_Mark"),
                                  QT_TRANSLATE_NOOP("ZrLayerSort", "other"),
                                  QT_TRANSLATE_NOOP("ZrLayerSort", "unknown")};

QLineEdit* NewEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QComboBox* NewCombo(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    return combo;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

ZrLayerSort::ZrLayerSort(QWidget* parent) : ZrDialog(parent) {
    // Comes first, because the lines below use the widgets it creates.
    BuildForm();
    // The combos are filled before their slots are connected, since adding the first item already
    // changes the current index.
    for (const char* item : kTypeItems) comboBox_type->addItem(tr(item));
    comboBox_attribute->addItems({QStringLiteral("board"), QStringLiteral("misc")});
    comboBox_polarity->addItems({tr("positive"), tr("negative")});
    // textEdited comes from typing and not from setText, so ShowLayer can fill the edits without
    // writing back to the layer.
    connect(lineEdit_layername, &QLineEdit::textEdited, this, &ZrLayerSort::OnNameChange);
    connect(lineEdit_s, &QLineEdit::textEdited, this, &ZrLayerSort::OnDrlStartChange);
    connect(lineEdit_e, &QLineEdit::textEdited, this, &ZrLayerSort::OnDrlEndChange);
    ConnectCombos(true);
    // The span is read as a whole number in the C locale.
    auto* whole = new QIntValidator(this);
    whole->setLocale(QLocale::c());
    lineEdit_s->setValidator(whole);
    lineEdit_e->setValidator(whole);
    // Links on_btn_ok_clicked and on_btn_close_clicked by the object names btn_ok and btn_close,
    // so the buttons must exist by now and renaming one side alone breaks the link without a
    // compile error.
    QMetaObject::connectSlotsByName(this);
}

void ZrLayerSort::BuildForm() {
    setWindowTitle(tr("ZrLayerSort"));
    resize(369, 368);
    auto* layout = new QVBoxLayout(this);
    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setDragEnabled(true);
    // Dragging moves rows within the list; the job's own order stays as it was until
    // on_btn_ok_clicked reads the rows back.
    listWidget->setDragDropMode(QAbstractItemView::InternalMove);
    listWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listWidget->setSpacing(0);
    listWidget->setBatchSize(100);
    listWidget->setStyleSheet(QStringLiteral(
        "QListView { background: #F0F0F0; }"
        "QListView::item { background: #F0F0F0; padding: 0px; margin: 0px; }"
        "QListView::item:selected { background: #F0F0F0; }"
        "QListView::item:hover { background: #F0F0F0; }"));
    layout->addWidget(listWidget);

    auto* grid = new QGridLayout();
    label_layername = NewLabel(this, "label_layername", tr("Layer Name"));
    lineEdit_layername = NewEdit(this, "lineEdit_layername");
    label_layerorigname = NewLabel(this, "label_layerorigname", tr("Original Name"));
    lineEdit_layerorigname = NewEdit(this, "lineEdit_layerorigname");
    lineEdit_layerorigname->setReadOnly(true);
    label_type = NewLabel(this, "label_type", tr("Type"));
    comboBox_type = NewCombo(this, "comboBox_type");
    label_attribute = NewLabel(this, "label_attribute", tr("Attribute"));
    comboBox_attribute = NewCombo(this, "comboBox_attribute");
    label_polarity = NewLabel(this, "label_polarity", tr("Polarity"));
    comboBox_polarity = NewCombo(this, "comboBox_polarity");
    const std::pair<QLabel*, QWidget*> rows[] = {{label_layername, lineEdit_layername},
                                                 {label_layerorigname, lineEdit_layerorigname},
                                                 {label_type, comboBox_type},
                                                 {label_attribute, comboBox_attribute},
                                                 {label_polarity, comboBox_polarity}};
    // The loop leaves this at 5, the grid row where the hole span goes.
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(r.first, row, 0);
        grid->addWidget(r.second, row, 1);
        ++row;
    }
    label = NewLabel(this, "label", tr("HoleStack"));
    lineEdit_s = NewEdit(this, "lineEdit_s");
    label_2 = NewLabel(this, "label_2", QStringLiteral("-"));
    lineEdit_e = NewEdit(this, "lineEdit_e");
    auto* span = new QHBoxLayout();
    span->addWidget(lineEdit_s, 1);
    span->addWidget(label_2);
    span->addWidget(lineEdit_e, 1);
    grid->addWidget(label, row, 0);
    grid->addLayout(span, row, 1);
    layout->addLayout(grid);
    layout->addLayout(NewButtonRow(this, {{&btn_ok, "btn_ok", tr("OK")}, {&btn_close, "btn_close", tr("Close")}}));
}

// Null without a window, a workspace or a current job. A job returned here also means winMsg is
// set, which on_btn_ok_clicked and DeleteCurrentLayer rely on.
ZrJob* ZrLayerSort::Job() const {
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    return ws ? ws->GetCurJob() : nullptr;
}

// Null for an index outside the list, -1 included, so callers need no range check of their own.
ZrLayerSortItem* ZrLayerSort::Row(int index) const {
    QListWidgetItem* item = listWidget->item(index);
    return item ? qobject_cast<ZrLayerSortItem*>(listWidget->itemWidget(item)) : nullptr;
}

// False when there is no job or it has no layers; the list is then empty.
bool ZrLayerSort::InitLayerList() {
    HideBoardNotice();
    ClearRows();
    return FillRows(0);
}

void ZrLayerSort::ClearRows() {
    while (listWidget->count() > 0) {
        QListWidgetItem* item = listWidget->item(0);
        // The widget has to be fetched while its item still exists. It is deleted later rather
        // than at once, so a clear reached from a row's own signal does not destroy that row in
        // the middle of its call.
        if (QWidget* w = listWidget->itemWidget(item)) w->deleteLater();
        // Deleting an item also takes it out of the list, which is what ends the loop.
        delete item;
    }
    // Stops the edit slots from writing to a layer whose row is gone.
    m_currentLayer = nullptr;
    m_currentRow = nullptr;
}

// Expects cleared rows, since it appends. The layer to prefer is compared by address and never
// read, so it may point to one already deleted; if the job no longer holds it, the row at index is
// taken instead.
bool ZrLayerSort::FillRows(int index, const ZrLayer* prefer) {
    ZrJob* job = Job();
    if (!job) return false;
    const std::vector<ZrLayer*> layers = job->GetLayers();
    const auto kept = std::find(layers.begin(), layers.end(), prefer);
    if (prefer && kept != layers.end()) index = static_cast<int>(kept - layers.begin());
    for (ZrLayer* layer : layers) {
        // Giving the list as parent appends the item, so rows start in the order of the job's
        // layers.
        auto* item = new QListWidgetItem(listWidget);
        item->setSizeHint(QSize(100, 18));
        auto* row = new ZrLayerSortItem(listWidget);
        row->SetLayer(layer);
        listWidget->setItemWidget(item, row);
        connect(row, &ZrLayerSortItem::UpdateAll, this, &ZrLayerSort::OnUpdateAll);
        connect(row, &ZrLayerSortItem::ClickLayer, this, &ZrLayerSort::OnClickLayer);
    }
    // The index is held within the list: 5 with four rows gives 3. With no layers it becomes -1,
    // Row returns null and the result is false.
    ZrLayerSortItem* current = Row(std::min(std::max(index, 0), listWidget->count() - 1));
    if (!current) return false;
    // Emitted after the connections above, so OnClickLayer runs as for a real click and finds the
    // row through sender().
    Q_EMIT current->ClickLayer(current->GetLayer());
    return true;
}

// Compares row pointers without reading a layer; 0 when there is no current row.
int ZrLayerSort::CurrentIndex() const {
    for (int i = 0; i < listWidget->count(); ++i)
        if (Row(i) == m_currentRow) return i;
    return 0;
}

void ZrLayerSort::BoardChanged(ZrBoardChange change) {
    // The rows are not read here: their layers may be gone.
    const int index = CurrentIndex();
    // The layer, like the index and the count, is taken before ClearRows, which resets it. A
    // hidden dialog stays empty and reports itself as not refreshed.
    const ZrLayer* current = m_currentLayer;
    const bool held = listWidget->count() > 0;
    ClearRows();
    const bool refreshed = isVisible() && FillRows(index, current);
    ShowBoardNotice(this, change, refreshed, held);
}

void ZrLayerSort::OnUpdateAll() {
    for (int i = 0; i < listWidget->count(); ++i)
        if (ZrLayerSortItem* row = Row(i)) row->update();
}

void ZrLayerSort::OnClickLayer(ZrLayer* layer) {
    // Null when the slot is called directly rather than by a row's signal; no row is then marked
    // or current.
    auto* sending = qobject_cast<ZrLayerSortItem*>(sender());
    m_currentLayer = layer;
    for (int i = 0; i < listWidget->count(); ++i)
        if (ZrLayerSortItem* row = Row(i)) row->SetSelected(false);
    if (sending) sending->SetSelected(true);
    m_currentRow = sending;
    ShowLayer(layer);
    OnUpdateAll();
}

void ZrLayerSort::ShowLayer(ZrLayer* layer) {
    // Setting a combo's index emits the same signal as a choice by the user. m_currentLayer is
    // already the new layer here, so with the slots connected, filling the form would write to it.
    ConnectCombos(false);
    lineEdit_layername->setText(QString::fromWCharArray(layer->GetName()));
    lineEdit_layerorigname->setText(QString::fromWCharArray(layer->GetOldName()));
    comboBox_attribute->setCurrentIndex(layer->GetLayerAttr());
    // The type and attribute numbers serve directly as combo indexes, so the items must stay in
    // the order of those numbers.
    comboBox_type->setCurrentIndex(layer->GetLayerType());
    comboBox_polarity->setCurrentIndex(layer->IsNegtive() ? 1 : 0);
    // The hole span belongs to drill layers. For other types the edits are hidden and the two
    // labels emptied.
    const bool drill = layer->GetLayerType() == LAYER_DRILL;
    lineEdit_s->setVisible(drill);
    lineEdit_e->setVisible(drill);
    label_2->setText(drill ? QStringLiteral("-") : QString());
    label->setText(drill ? tr("HoleStack") : QString());
    lineEdit_s->setText(drill ? QString::number(layer->GetStartPos()) : QString());
    lineEdit_e->setText(drill ? QString::number(layer->GetEndPos()) : QString());
    ConnectCombos(true);
}

void ZrLayerSort::ConnectCombos(bool on) {
    // Picks the int version, as currentIndexChanged also has a QString one in Qt 5.
    const auto changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    if (!on) {
        disconnect(comboBox_type, changed, this, &ZrLayerSort::OnTypeChanged);
        disconnect(comboBox_attribute, changed, this, &ZrLayerSort::OnAttributeChanged);
        disconnect(comboBox_polarity, changed, this, &ZrLayerSort::OnPolarityChanged);
        return;
    }
    // With UniqueConnection a repeated call adds no second connection, so one change never runs a
    // slot twice.
    connect(comboBox_type, changed, this, &ZrLayerSort::OnTypeChanged, Qt::UniqueConnection);
    connect(comboBox_attribute, changed, this, &ZrLayerSort::OnAttributeChanged, Qt::UniqueConnection);
    connect(comboBox_polarity, changed, this, &ZrLayerSort::OnPolarityChanged, Qt::UniqueConnection);
}

void ZrLayerSort::EditDone() {
    OnUpdateAll();
    if (winMsg) Q_EMIT winMsg->UpdateLP();
}

// Runs at each keystroke, so the layer also takes the unfinished names on the way.
void ZrLayerSort::OnNameChange(const QString& text) {
    if (!m_currentLayer) return;
    m_currentLayer->SetName(text.toStdWString().c_str());
    if (m_currentRow) m_currentRow->SetLayer(m_currentLayer);
    EditDone();
}

void ZrLayerSort::OnTypeChanged(int index) {
    // An index of -1 means that the combo has no current item, which is no type to store.
    if (!m_currentLayer || index < 0) return;
    // The type decides the attribute: the two other kinds and masks are
    // misc, every other kind is board.
    m_currentLayer->SetLayerType(static_cast<LayerType>(index));
    EditDone();
}

void ZrLayerSort::OnAttributeChanged(int index) {
    if (!m_currentLayer || index < 0) return;
    m_currentLayer->SetLayerAttr(static_cast<LayerAttr>(index));
    EditDone();
}

void ZrLayerSort::OnPolarityChanged(int index) {
    if (!m_currentLayer || index < 0) return;
    m_currentLayer->SetNegtive(index != 0);
    EditDone();
}

void ZrLayerSort::OnDrlStartChange(const QString& text) {
    // Text that is not yet a number, such as an empty edit or a lone minus sign, is stored as 0.
    // Unlike the other edits, the span does not call EditDone, so neither the rows nor the window
    // are told.
    if (m_currentLayer) m_currentLayer->SetStartPos(text.toInt());
}

void ZrLayerSort::OnDrlEndChange(const QString& text) {
    if (m_currentLayer) m_currentLayer->SetEndPos(text.toInt());
}

void ZrLayerSort::on_btn_ok_clicked() {
    ZrJob* job = Job();
    // Without a job or rows nothing is reordered and the dialog stays open.
    if (!job || listWidget->count() == 0) return;
    // A copy of the job's list, so unlinking the layers below does not disturb the loops over it.
    const std::vector<ZrLayer*> before = job->GetLayers();
    std::vector<ZrLayer*> order;
    for (int i = 0; i < listWidget->count(); ++i) {
        ZrLayerSortItem* row = Row(i);
        // Only layers still in the job are put back; the rows never own one.
        if (row && std::find(before.begin(), before.end(), row->GetLayer()) != before.end())
            order.push_back(row->GetLayer());
    }
    // A layer the job gained after the rows were made keeps its place
    // after them rather than dropping out of the list.
    for (ZrLayer* layer : before)
        if (std::find(order.begin(), order.end(), layer) == order.end()) order.push_back(layer);
    // All layers are unlinked before the first is appended, so their new sequence follows order
    // alone. Each one unlinked here is also in order and is linked again: with rows dragged to C,
    // A, B and a later layer D, the job ends as C, A, B, D.
    for (ZrLayer* layer : before) list_del(layer->GetLink());
    for (ZrLayer* layer : order) job->AppendLayer(layer);
    Q_EMIT winMsg->UpdateLayer();
    close();
}

// Drops a changed row order, but edits made in the fields are already in the layers and stay.
void ZrLayerSort::on_btn_close_clicked() { close(); }

void ZrLayerSort::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && m_currentLayer) DeleteCurrentLayer();
    // The base class gets the key in either case, after a deletion too.
    ZrDialog::keyPressEvent(event);
}

void ZrLayerSort::DeleteCurrentLayer() {
    ZrJob* job = Job();
    if (!job) return;
    ZrMessageBox box(this);
    box.setText(tr("Will delete the layer !"));
    box.addButton(QMessageBox::Ok);
    box.addButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Ok) return;
    // The windows let go of everything that points into the layer (the
    // audit results on its features, the undo commands on them) while the
    // layer is still there.
    Q_EMIT winMsg->UpdateLayer();
    // Read after the notice above, whose slots may have reset it. A null here is not found in the
    // job's list, so nothing is deleted.
    ZrLayer* gone = m_currentLayer;
    // Taken before ClearRows, after which it would be 0.
    const int index = CurrentIndex();
    ZrWorkspace* ws = winMsg->workspace;
    if (ws) ws->GetUndoStack()->clear();
    // The clear's notice may have made the rows again; the layer is deleted
    // only while the job still holds it.
    ClearRows();
    // Fetched anew, because the steps above may have changed the job's list.
    const std::vector<ZrLayer*> layers = job->GetLayers();
    if (std::find(layers.begin(), layers.end(), gone) != layers.end()) job->DeleteLayer(gone);
    // The layer that followed the deleted one has moved into its index and becomes current; after
    // deleting the last, the new last one does.
    FillRows(index);
    // Sent a second time so that the windows take up the list without the layer; the first was for
    // letting go of it.
    Q_EMIT winMsg->UpdateLayer();
    if (!ws) return;
    // Every dialog that shows part of the board lets go of the layer.
    ws->NotifyBoardChanged(ZrWorkspace::BoardChange::Layers);
    ws->WorldRedraw();
}
