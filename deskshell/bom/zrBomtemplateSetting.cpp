/*
 * Builds an editable, ordered list of export columns, one list row per column, and turns it into a
 * saved column configuration or an exported workbook. The rows are the only store of the choice:
 * rowNames reads the combo texts back in list order, and both saveSetting and bomExport start from
 * it. createRowWidget makes the widgets of default, added and moved rows alike. setBomContext has
 * to come before the rows are filled, since without a window there are no titles to fill them
 * from.
 */
#include "deskshell/bom/zrBomtemplateSetting.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>

#include <string>
#include <vector>

#include "auditcore/bomsmt/FileEditOperate.h"
#include "deskshell/bom/BomTemplateConfig.h"
#include "deskshell/bom/zrBomFileAnalysis.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "ui_zrBomtemplateSetting.h"

namespace {

constexpr int kBlankCode = 100;
// Object name given to each row's combo; createRowWidget sets it and RowCombo searches for it.
const char* const kComboName = "comboBoxCol";
// Dynamic property holding an arrow's direction as text, written by SetArrow and read by
// moveRowWidget.
const char* const kTypeProperty = "btntype";

// The three rules of a button style: normal, hover and disabled pictures.
QString ButtonStyle(const char* normal, const char* hover, const char* disabled)
{
    // For arrow kind 0 the three rules show up.png normally, up1.png under the mouse and up2.png
    // when disabled.
    const QString rule = QStringLiteral(
        "%1{background-color:transparent;border-width:0px;border-style:solid;image:url(:/icon/img/%2.png);}");
    return rule.arg(QStringLiteral("QPushButton"), QLatin1String(normal)) + QLatin1Char(' ') +
           rule.arg(QStringLiteral("QPushButton:hover"), QLatin1String(hover)) + QLatin1Char(' ') +
           rule.arg(QStringLiteral("QPushButton:!enabled"), QLatin1String(disabled));
}

QComboBox* RowCombo(QWidget* rowWidget)
{
    return rowWidget ? rowWidget->findChild<QComboBox*>(QLatin1String(kComboName)) : nullptr;
}

// Sets one arrow button of a row: its style, its direction and its state.
void SetArrow(QPushButton* button, int kind, bool enabled)
{
    button->setStyleSheet(zrBomtemplateSetting::arrowStyle(kind));
    // The stored direction follows the picture, so a click does what the button shows at that
    // moment, whatever its object name says.
    button->setProperty(kTypeProperty, QString::number(kind));
    button->setEnabled(enabled);
    button->repaint();
}

}  // namespace

zrBomtemplateSetting::zrBomtemplateSetting(QWidget* parent) : ZrDialog(parent)
{
    form = new Ui_zrBomtemplateSetting;
    form->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    connect(form->pushButtonAdd, &QPushButton::clicked, this, &zrBomtemplateSetting::addNewWidget);
    connect(form->pushButtonDel, &QPushButton::clicked, this, &zrBomtemplateSetting::deleteRowWidget);
    connect(form->pushButtonRestore, &QPushButton::clicked, this, &zrBomtemplateSetting::restoreDefaultWidget);
    connect(form->pushButtonSave, &QPushButton::clicked, this, &zrBomtemplateSetting::saveSetting);
    connect(form->pushButtonExport, &QPushButton::clicked, this, &zrBomtemplateSetting::bomExport);
    form->pushButtonSave->hide();
    form->pushButtonDel->hide();

    QListWidget* list = form->listWidgetTitleData;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setDragEnabled(true);
    list->viewport()->setAcceptDrops(true);
    list->setDropIndicatorShown(true);
    // InternalMove keeps drags inside this list and makes a drop move the row instead of copying
    // it.
    list->setDragDropMode(QAbstractItemView::InternalMove);

    fileChooser = [this] {
        return QFileDialog::getSaveFileName(this, tr("Save BOM File"), QString(), QStringLiteral("xlsx (*.xlsx)"));
    };
}

zrBomtemplateSetting::~zrBomtemplateSetting()
{
    delete form;
}

void zrBomtemplateSetting::setBomContext(FileEditOperate* reader, zrBomFileAnalysis* window)
{
    bomReader = reader;
    bomWindow = window;
}

QString zrBomtemplateSetting::arrowStyle(int kind)
{
    switch (kind) {
    case 0:
        return ButtonStyle("up", "up1", "up2");
    case 1:
        return ButtonStyle("down", "down1", "down2");
    case 2:
        return ButtonStyle("bomclose2", "bomclose1", "bomclose2");
    default:
        return QString();
    }
}

QWidget* zrBomtemplateSetting::createRowWidget(const QStringList& names, const QString& currentName)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("widgetcoltitle"));
    auto* layout = new QHBoxLayout(row);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(6, 0, 0, 0);
    layout->setSpacing(10);

    auto* combo = new QComboBox(row);
    combo->setObjectName(QLatin1String(kComboName));
    combo->setFixedSize(100, 26);
    combo->setStyleSheet(QStringLiteral("QComboBox{border:1px solid gray;}"));
    // Routes the combo's events through eventFilter, which stops the wheel from changing the
    // choice.
    combo->installEventFilter(this);
    combo->addItems(names);
    // With the names A, B, C, the name B selects index 1, while X is not found (-1) and selects A.
    const int chosen = currentName.isEmpty() ? -1 : combo->findText(currentName, Qt::MatchExactly);
    combo->setCurrentIndex(chosen >= 0 ? chosen : 0);
    layout->addWidget(combo);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* close = new QPushButton(row);
    close->setObjectName(QStringLiteral("pushButtonClose"));
    close->setFixedSize(28, 30);
    close->setStyleSheet(arrowStyle(2));
    connect(close, &QPushButton::clicked, this, &zrBomtemplateSetting::deleteCurRowWidget);
    layout->addWidget(close);
    return row;
}

QWidget* zrBomtemplateSetting::cloneRowWidget(QListWidgetItem* item)
{
    if (!item)
        return nullptr;
    QComboBox* combo = RowCombo(form->listWidgetTitleData->itemWidget(item));
    if (!combo || combo->count() == 0)
        return nullptr;
    // The names come from the old combo, not from availableColumnNames, so a moved row keeps the
    // choices it was created with.
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    return createRowWidget(names, combo->currentText());
}

QStringList zrBomtemplateSetting::availableColumnNames() const
{
    QStringList names;
    if (bomReader) {
        std::vector<STUCOLNAME> entries;
        bomReader->GetBomTitleData(entries, 0);
        // The blank entry is left out here because it is prepended below; otherwise it would be
        // listed twice.
        for (const STUCOLNAME& entry : entries)
            if (entry.code != kBlankCode)
                names << QString::fromStdString(entry.name);
        const QString blank = QString::fromStdString(bomReader->GetNameByCode(kBlankCode));
        if (!blank.isEmpty())
            names.prepend(blank);
    }
    // Titles are compared by exact text: the names Blank, Name and the titles Name, Note give
    // Blank, Name, Note.
    if (bomWindow)
        for (const QString& title : bomWindow->currentColumnTitles())
            if (!names.contains(title))
                names << title;
    return names;
}

QListWidgetItem* zrBomtemplateSetting::insertRow(int row, QWidget* rowWidget)
{
    QListWidget* list = form->listWidgetTitleData;
    auto* item = new QListWidgetItem;
    item->setSizeHint(QSize(260, 35));
    // With three rows, both -1 and 3 append the new row as index 3.
    if (row < 0 || row >= list->count())
        list->addItem(item);
    else
        list->insertItem(row, item);
    // The item must already be in the list before it can carry a widget; the list then owns that
    // widget.
    list->setItemWidget(item, rowWidget);
    return item;
}

void zrBomtemplateSetting::fillDefaultRows()
{
    const QStringList titles = bomWindow ? bomWindow->currentColumnTitles() : QStringList();
    // Checked before clear(), which deletes the user's rows together with their widgets.
    if (titles.isEmpty())
        return;
    form->listWidgetTitleData->clear();
    // One list serves all rows. It includes the window's own titles, so every non-empty title is
    // found in its combo and selected.
    const QStringList names = availableColumnNames();
    for (const QString& title : titles)
        insertRow(-1, createRowWidget(names, title));
}

// Inserts above the selected row and makes the new row current. With row 2 selected, the new row
// becomes 2 and the old one 3, so a further add lands above the row just added. Without a
// selection the row goes to the end.
void zrBomtemplateSetting::addNewWidget()
{
    QListWidget* list = form->listWidgetTitleData;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    const int row = selected.isEmpty() ? -1 : list->row(selected.first());
    list->setCurrentItem(insertRow(row, createRowWidget(availableColumnNames(), QString())));
}

void zrBomtemplateSetting::deleteRowWidget()
{
    QListWidget* list = form->listWidgetTitleData;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // takeItem ends the list's ownership of the item, so it has to be deleted here.
    if (!selected.isEmpty())
        delete list->takeItem(list->row(selected.first()));
}

// Finds the row from the button that sent the signal, not from the selection, so the clicked row
// goes even when another one is selected. Without a sending button nothing is removed.
void zrBomtemplateSetting::deleteCurRowWidget()
{
    const int row = rowOfWidget(qobject_cast<QPushButton*>(sender()));
    if (row >= 0)
        delete form->listWidgetTitleData->takeItem(row);
}

int zrBomtemplateSetting::rowOfWidget(QWidget* widget) const
{
    if (!widget)
        return -1;
    // The row whose item widget is the button's row widget: exact whatever
    // the list's layout, also right after a drag moved the rows.
    QListWidget* list = form->listWidgetTitleData;
    // Compares with the direct parent only. A row's buttons qualify because a layout is not a
    // parent widget; a widget nested deeper would give -1.
    for (int row = 0; row < list->count(); ++row)
        if (list->itemWidget(list->item(row)) == widget->parentWidget())
            return row;
    return -1;
}

// The target counts rows after the item has been taken out. Moving row 0 of A, B, C to 1 leaves B,
// C and then gives B, A, C; moving row 2 to 1 gives A, C, B.
void zrBomtemplateSetting::moveRow(int row, int target)
{
    QListWidget* list = form->listWidgetTitleData;
    // The copy reads the old combo, so it has to be made before takeItem.
    QWidget* replacement = cloneRowWidget(list->item(row));
    // Taking the item out deletes its row widget; the copy takes its place.
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(target, item);
    if (replacement)
        list->setItemWidget(item, replacement);
    list->setCurrentItem(item);
}

void zrBomtemplateSetting::moveUpWidget(int row)
{
    if (row <= 0 || row >= form->listWidgetTitleData->count())
        return;
    moveRow(row, row - 1);
}

void zrBomtemplateSetting::moveDownWidget(int row)
{
    if (row < 0 || row >= form->listWidgetTitleData->count() - 1)
        return;
    moveRow(row, row + 1);
}

void zrBomtemplateSetting::moveRowWidget()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button) {
        updateMoveButtons();
        return;
    }
    // Type and row are read before the move, because the move discards the row widget this button
    // sits in.
    const QString type = button->property(kTypeProperty).toString();
    const int row = rowOfWidget(button);
    if (type.isEmpty() || row < 0)
        return;
    const int last = form->listWidgetTitleData->count() - 1;
    if (type == QLatin1String("0") && row != 0)
        moveUpWidget(row);
    else if (type == QLatin1String("1") && row != last)
        moveDownWidget(row);
    // A move can change which row is first or last, so pictures, directions and states are set
    // again.
    updateMoveButtons();
}

void zrBomtemplateSetting::updateMoveButtons()
{
    QListWidget* list = form->listWidgetTitleData;
    const int last = list->count() - 1;
    for (int row = 0; row <= last; ++row) {
        QWidget* rowWidget = list->itemWidget(list->item(row));
        auto* up = rowWidget ? rowWidget->findChild<QPushButton*>(QStringLiteral("pushButtonUp")) : nullptr;
        auto* down = rowWidget ? rowWidget->findChild<QPushButton*>(QStringLiteral("pushButtonDown")) : nullptr;
        // Rows without both arrows, such as those createRowWidget builds, are left alone.
        if (!up || !down)
            continue;
        // With a single row, row and last are both 0: the leading button is an enabled down arrow,
        // and the check against last in moveRowWidget keeps a click from moving anything.
        if (row == 0) {
            // The first row moves only down: its leading button does that.
            SetArrow(up, 1, true);
            SetArrow(down, 0, false);
        } else {
            SetArrow(up, 0, true);
            // With three rows, row 1 has both arrows enabled and row 2 only its up arrow.
            SetArrow(down, 1, row != last);
        }
    }
}

void zrBomtemplateSetting::restoreDefaultWidget()
{
    fillDefaultRows();
}

// Rows without a combo are skipped, so the result can be shorter than the list; repeated names are
// kept.
QStringList zrBomtemplateSetting::rowNames() const
{
    QStringList names;
    QListWidget* list = form->listWidgetTitleData;
    for (int row = 0; row < list->count(); ++row)
        if (QComboBox* combo = RowCombo(list->itemWidget(list->item(row))))
            names << combo->currentText();
    return names;
}

void zrBomtemplateSetting::saveSetting()
{
    if (!bomReader)
        return;
    QVector<int> codes;
    for (const QString& name : rowNames())
        codes << bomReader->GetCodeByName(name.toStdString());
    // Tested before setColumns, so an empty list leaves the configured columns untouched.
    if (codes.isEmpty()) {
        showMessage(tr("Export column can not be empty!"));
        return;
    }
    BomTemplateConfig* config = BomTemplateConfig::instance();
    config->setColumns(codes);
    showMessage(config->save(QString()) ? tr("File save successfully!") : tr("File save failed!"));
}

void zrBomtemplateSetting::bomExport()
{
    const QString path = fileChooser ? fileChooser() : QString();
    if (path.isEmpty())
        return;
    const QStringList names = rowNames();
    if (names.isEmpty()) {
        showMessage(tr("Export column can not be empty!"));
        return;
    }
    // A missing window counts as a failed export and gives the same message.
    const bool written = bomWindow && bomWindow->exportBomFile(path, names, 0, 0);
    showMessage(written ? tr("File save successfully!") : tr("File save failed!"));
}

bool zrBomtemplateSetting::eventFilter(QObject* watched, QEvent* event)
{
    // The exact class name is compared, so classes derived from QComboBox do not match. Returning
    // true ends the wheel event before the combo sees it; other events pass on.
    return qstrcmp(watched->metaObject()->className(), "QComboBox") == 0 && event->type() == QEvent::Wheel;
}

void zrBomtemplateSetting::showMessage(const QString& text)
{
    ZrMessageBox box(this);
    box.addButton(QMessageBox::Ok);
    box.setText(text);
    box.exec();
}
