/*
 * Builds a chooser of numbered rows from fileList and turns a button press or a double click into
 * one emitted path. The owner fills fileList first and then calls FillFileList, which gives each
 * row its index as id. Both ways of opening end in OpenEntry, which looks the index up in
 * fileList, emits the joined path and closes the dialog. fileList must therefore keep its order
 * while the rows are shown.
 */
#include "deskshell/shell/ZrTgzFileAnalysisWidget.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "deskshell/shell/ZrTgzItem.h"

namespace {

const char* const kListStyle =
    "QListWidget{background-color: rgb(235, 235, 235);border:none;}\n"
    "QListWidget::item{height:40px;border-bottom:1px dashed rgb(136, 136, 136);}\n"
    "QListWidget::item:hover{background-color: qlineargradient(spread:reflect, x1:0.369773, y1:0.017, x2:1, y2:0, "
    "stop:0 rgba(14, 89, 153, 173), stop:1 rgba(255, 255, 255, 255));"
    "border-bottom:1px dashed rgb(136, 136, 136);}";

}  // namespace

ZrTgzFileAnalysisWidget::ZrTgzFileAnalysisWidget(QWidget* parent) : ZrDialog(parent)
{
    BuildForm();
    connect(listWidget, &QListWidget::itemDoubleClicked, this, &ZrTgzFileAnalysisWidget::OnitemDoubleClicked);
    setWindowTitle(tr("please select files"));
}

void ZrTgzFileAnalysisWidget::BuildForm()
{
    setObjectName(QStringLiteral("ZrTgzFileAnalysisWidget"));
    resize(495, 208);
    setStyleSheet(QStringLiteral("QDialog#ZrTgzFileAnalysisWidget{background-color: rgb(235, 235, 235);}"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setFrameShape(QFrame::NoFrame);
    listWidget->setLineWidth(0);
    listWidget->setStyleSheet(QString::fromLatin1(kListStyle));
    layout->addWidget(listWidget);
}

void ZrTgzFileAnalysisWidget::FillFileList()
{
    for (int i = 0; i < fileList.size(); ++i) {
        const QString text = QString::number(i + 1) + QStringLiteral("\u3001 ") + fileList.at(i).second;
        auto* item = new QListWidgetItem();
        item->setSizeHint(QSize(200, 40));
        listWidget->addItem(item);
        auto* row = new ZrTgzItem(text);
        // The item is already in the list, so count() - 1 is its row. Filling twice from three
        // entries gives the second batch the ids 3 to 5, which OpenEntry ignores.
        row->SetId(listWidget->count() - 1);
        connect(row, &ZrTgzItem::openItem, this, &ZrTgzFileAnalysisWidget::OpenEntry);
        listWidget->setItemWidget(item, row);
    }
}

void ZrTgzFileAnalysisWidget::OnitemDoubleClicked(QListWidgetItem* /*item*/)
{
    // Uses the current row rather than the item passed in; currentRow() is -1 when there is none,
    // and OpenEntry drops that.
    OpenEntry(listWidget->currentRow());
}

void ZrTgzFileAnalysisWidget::OpenEntry(int index)
{
    if (index < 0 || index >= fileList.size()) return;
    const QPair<QString, QString>& entry = fileList.at(index);
    QString path = entry.first;
    // ("D:/x", "y.gbr") gives "D:/x/y.gbr", while ("D:/x", "D:/x") stays "D:/x".
    if (entry.second != entry.first) path += QLatin1Char('/') + entry.second;
    Q_EMIT openUrlPath(path);
    close();
}
