/*
 * Shows a list of text lines and reports the picked row to its owner through signals. Clicks and
 * selection changes both end in ReportRow, which picks the signal by listKind. The step buttons do
 * not report by themselves: they change the selection through SelectOnly, and the resulting
 * selection signal does it. The owner should set listKind before a row can be picked, as it is
 * read at each report.
 */
#include "deskshell/boardview/ZrResultDlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ZrResultDlg::ZrResultDlg(QWidget* parent) : ZrDialog(parent)
{
    BuildForm();
    // The casts pick one of the two ItemChange overloads. Both connections are needed: clicking
    // the row that is already selected changes no selection, and only itemClicked then reports it
    // again.
    connect(listWidget, &QListWidget::itemClicked, this,
            static_cast<void (ZrResultDlg::*)(QListWidgetItem*)>(&ZrResultDlg::ItemChange));
    connect(listWidget, &QListWidget::itemSelectionChanged, this,
            static_cast<void (ZrResultDlg::*)()>(&ZrResultDlg::ItemChange));
}

void ZrResultDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZrResultDlg"));
    resize(260, 360);
    auto* outer = new QVBoxLayout(this);
    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    outer->addWidget(listWidget);

    auto* steps = new QHBoxLayout();
    const auto makeButton = [this](QPushButton*& button, const char* name) {
        button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
    };
    makeButton(btn_first, "btn_first");
    makeButton(btn_pre, "btn_pre");
    makeButton(btn_next, "btn_next");
    makeButton(btn_last, "btn_last");
    for (QPushButton* b : {btn_first, btn_pre, btn_next, btn_last}) steps->addWidget(b);
    outer->addLayout(steps);

    auto* closeRow = new QHBoxLayout();
    makeButton(pushButton, "pushButton");
    closeRow->addStretch();
    closeRow->addWidget(pushButton);
    outer->addLayout(closeRow);

    setWindowTitle(tr("ZrResultDlg"));
    btn_first->setText(tr("first"));
    btn_pre->setText(tr("<<"));
    btn_next->setText(tr(">>"));
    btn_last->setText(tr("last"));
    pushButton->setText(tr("Close"));
    // Connects the on_..._clicked slots by object name, so the names given in makeButton must
    // match the slot names and be set before this call.
    QMetaObject::connectSlotsByName(this);
}

void ZrResultDlg::AddListItem(QString text)
{
    listWidget->addItem(text);
}

void ZrResultDlg::ClearList()
{
    listWidget->clear();
}

void ZrResultDlg::ReportRow(int row)
{
    if (listKind == 0)
        Q_EMIT showEntys(row);
    else if (listKind == 1)
        Q_EMIT showSmtNum(row);
    else
        Q_EMIT showSolder(row);
}

// updateLp goes out even when the selection has become empty, so the owner hears of that too,
// without a row following.
void ZrResultDlg::ItemChange()
{
    Q_EMIT updateLp();
    if (listWidget->selectedItems().size() == 1) ReportRow(listWidget->currentRow());
}

// The comparison with the clicked item skips a click that left that item unselected or selected
// along with others.
void ZrResultDlg::ItemChange(QListWidgetItem* item)
{
    Q_EMIT updateLp();
    const QList<QListWidgetItem*> selected = listWidget->selectedItems();
    if (selected.size() == 1 && selected.first() == item) ReportRow(listWidget->currentRow());
}

// Clearing first makes the selection really change even when the row was already selected, so
// stepping to the same row reports it again. The clearing itself sends an updateLp without a row
// when something was selected.
void ZrResultDlg::SelectOnly(int row)
{
    listWidget->clearSelection();
    listWidget->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void ZrResultDlg::on_btn_first_clicked()
{
    // An empty list has no row 0 to select. The next button also relies on this check when nothing
    // is selected.
    if (listWidget->count() == 0) return;
    SelectOnly(0);
    listWidget->scrollToTop();
}

void ZrResultDlg::on_btn_last_clicked()
{
    if (listWidget->count() == 0) return;
    SelectOnly(listWidget->count() - 1);
    listWidget->scrollToBottom();
}

// Steps on from the selected row, or starts at the first when there is none. In a list of 5, row 3
// leads to row 4, and row 4 stays put without wrapping round.
void ZrResultDlg::on_btn_next_clicked()
{
    const QList<QListWidgetItem*> selected = listWidget->selectedItems();
    if (selected.isEmpty()) {
        on_btn_first_clicked();
        return;
    }
    const int row = listWidget->row(selected.last());
    if (row >= listWidget->count() - 1) return;
    SelectOnly(row + 1);
    listWidget->scrollToItem(listWidget->item(row + 1));
}

// Mirrors the next button: without a selection it starts at the last row, and at row 0 it stops.
void ZrResultDlg::on_btn_pre_clicked()
{
    const QList<QListWidgetItem*> selected = listWidget->selectedItems();
    if (selected.isEmpty()) {
        on_btn_last_clicked();
        return;
    }
    const int row = listWidget->row(selected.first());
    if (row <= 0) return;
    SelectOnly(row - 1);
    listWidget->scrollToItem(listWidget->item(row - 1));
}

// Goes through close() so that closeEvent runs and the owner is told, which a plain hide() would
// not do.
void ZrResultDlg::on_pushButton_clicked()
{
    close();
}

void ZrResultDlg::closeEvent(QCloseEvent* event)
{
    Q_EMIT closeEventSignals();
    event->accept();
}
