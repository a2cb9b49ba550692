// The stack table of the impedance calculator: its rows, the pressing and
// complete board thickness under it and the stack-up picture of the report.
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include "deskshell/impedance/StackUpRules.h"
#include "deskshell/impedance/zrImpedanceCalcu.h"
#include "deskshell/impedance/zrImpedanceConfigSetting.h"

namespace {

// The two core types share the taller table row and show their material name over the picture.
bool IsCoreType(int code) { return code == kMaterialCore || code == kMaterialNoCore; }

// The caller hands the item to a table, which then owns it.
QTableWidgetItem* ReadOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The text of stack column `column` for one layer; empty for the picture column.
QString StackColumnText(const StackUpTemplate& layer, int column)
{
    // The thickness is the only derived text; the others are copied from the layer. Column 1 falls
    // to the default because its content is a label widget.
    switch (column) {
    case 0: return layer.layer_name;
    case 2: return layer.material;
    case 3: return layer.material_properties;
    case 4: return stackup::FormatMillimetres(stackup::LayerThickness(layer));
    default: return QString();
    }
}

void SetItemText(QTableWidget* table, int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = table->item(row, column)) item->setText(text);
}

}  // namespace

// An unknown type gives an empty path, and both users then leave the picture out.
QString zrImpedanceCalcu::stackPicturePath(int materialType)
{
    switch (materialType) {
    case kMaterialPp: return QStringLiteral(":/icon/img/impedance/stack/pp.png");
    case kMaterialCopper: return QStringLiteral(":/icon/img/impedance/stack/mid-copper.png");
    case kMaterialCore: return QStringLiteral(":/icon/img/impedance/stack/core.png");
    case kMaterialNoCore: return QStringLiteral(":/icon/img/impedance/stack/nocore.png");
    default: return QString();
    }
}

// Before the configuration dialog exists, the default rate of ImpedanceConfig applies.
double zrImpedanceCalcu::copperRate() const
{
    return configSettingDlg ? configSettingDlg->config().copper_rate : ImpedanceConfig().copper_rate;
}

// Fills a row that must already exist. Setting items and the label again replaces the old ones,
// which the table deletes.
void zrImpedanceCalcu::fillStackRow(int row, const StackUpTemplate& layer)
{
    QTableWidget* table = ui.tableWidgetStack;
    const int code = stackup::TypeCode(layer);
    table->setRowHeight(row, IsCoreType(code) ? 35 : 20);
    table->setItem(row, 0, ReadOnlyItem(layer.layer_name));
    auto* picture = new QLabel(IsCoreType(code) ? layer.material_name : QString());
    picture->setAlignment(Qt::AlignCenter);
    const QString path = stackPicturePath(code);
    // Without a path no style is set, so the label stays plain.
    if (!path.isEmpty())
        picture->setStyleSheet(QStringLiteral("border-image: url(%1) 0 0 0 0 stretch stretch").arg(path));
    table->setCellWidget(row, 1, picture);
    for (int column : {2, 3, 4}) table->setItem(row, column, ReadOnlyItem(StackColumnText(layer, column)));
}

void zrImpedanceCalcu::refreshStackTable()
{
    QTableWidget* table = ui.tableWidgetStack;
    table->clearContents();
    table->setRowCount(0);
    // An empty stack ends here with an empty table; the layer names and thickness labels are not
    // renewed.
    if (stackLayers.isEmpty()) return;
    table->setRowCount(stackLayers.size());
    for (int row = 0; row < stackLayers.size(); ++row) fillStackRow(row, stackLayers.at(row));
    refreshLayerNameList();
    showPressThickness(stackup::PressingThickness(stackLayers, copperRate()));
}

void zrImpedanceCalcu::insertStackRow(int row, const StackUpTemplate& layer)
{
    ui.tableWidgetStack->insertRow(row);
    fillStackRow(row, layer);
    // The thickness is summed over stackLayers and not over the table, so the caller must have put
    // the layer in that list first.
    refreshPressThick();
}

// Renews the texts of an existing row. Name, row height and picture are left alone, so it suits a
// changed material but not a changed layer type; that needs fillStackRow.
void zrImpedanceCalcu::updateStackRow(int row, const StackUpTemplate& layer)
{
    QTableWidget* table = ui.tableWidgetStack;
    if (row < 0 || row >= table->rowCount()) return;
    if (IsCoreType(stackup::TypeCode(layer)))
        if (auto* picture = qobject_cast<QLabel*>(table->cellWidget(row, 1))) picture->setText(layer.material_name);
    for (int column : {2, 3, 4}) SetItemText(table, row, column, StackColumnText(layer, column));
    refreshPressThick();
}

void zrImpedanceCalcu::refreshPressThick()
{
    showPressThickness(stackup::PressingThickness(stackLayers, copperRate()));
}

// Shows the given pressing thickness and, as long as the stack has not been edited, the nominal
// board thickness from the selector with its tolerance. After an edit the nominal value is hidden.
void zrImpedanceCalcu::showPressThickness(double pressing)
{
    ui.labelPressingThickNessValue->setText(stackup::FormatMillimetres(pressing));
    const bool complete = !stackEdited;
    ui.labelCompleteBoardThickNessValue->setVisible(complete);
    ui.labelCompleteBoardThickness->setVisible(complete);
    if (complete)
        ui.labelCompleteBoardThickNessValue->setText(
            stackup::FormatMillimetres(stackup::FieldValue(ui.comboBoxBoardThickness->currentText())) +
            QStringLiteral(" +/-10%"));
}

// Pixel width of the widest text in a column, used to place the columns of the report picture.
// Column 1 has no text here and gives 0, as does a column whose texts are all empty.
int zrImpedanceCalcu::stackColumnWidth(int column, const QFont& font) const
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const StackUpTemplate& layer : stackLayers) {
        const QString text = StackColumnText(layer, column == 1 ? -1 : column);
        if (!text.isEmpty()) widest = qMax(widest, metrics.boundingRect(text).width());
    }
    return widest;
}

// Draws the stack for the report and returns an image the caller owns. Null means a size of zero
// or less, an empty stack or an image that could not be created; the two texts are then left
// unset. Either text pointer may be null.
std::unique_ptr<QImage> zrImpedanceCalcu::drawStackPicture(int width, int height, QString* pressing,
                                                           QString* complete, int whiteBackground)
{
    if (width <= 0 || height <= 0 || stackLayers.isEmpty()) return nullptr;
    QImage full(width, height, QImage::Format_RGB32);
    if (full.isNull()) return nullptr;
    full.fill(whiteBackground == 1 ? Qt::white : Qt::black);
    const int rowHeight = stackup::PictureRowHeight(stackLayers.size(), height);
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPointSize(16);
    const int w0 = stackColumnWidth(0, font), w2 = stackColumnWidth(2, font);
    const int w3 = stackColumnWidth(3, font), w4 = stackColumnWidth(4, font);
    // Text starts at 10, and each column is followed by a gap of 5; the picture column is 500
    // wide. With w0 = 40, w2 = 60 and w3 = 80 this gives x1 = 55, x2 = 560, x3 = 625 and x4 = 710.
    const int x1 = w0 + 15, x2 = x1 + 505, x3 = x2 + w2 + 5, x4 = x3 + w3 + 5;
    double sum = 0.0;
    int y = 10;
    {
        // The inner block ends the painter before the image is copied below.
        QPainter painter(&full);
        painter.setFont(font);
        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        for (const StackUpTemplate& layer : stackLayers) {
            painter.drawText(QRect(10, y, w0, rowHeight), left, layer.layer_name);
            const QString path = stackPicturePath(stackup::TypeCode(layer));
            const QImage picture = path.isEmpty() ? QImage() : QImage(path);
            if (!picture.isNull()) painter.drawImage(QRect(x1, y, 500, rowHeight), picture);
            // The name is written after the picture, so it lies on top, and it is drawn even when
            // there is no picture.
            painter.drawText(QRect(x1, y, 500, rowHeight), Qt::AlignCenter, layer.material_name);
            painter.drawText(QRect(x2, y, w2, rowHeight), left, layer.material);
            painter.drawText(QRect(x3, y, w3, rowHeight), left, layer.material_properties);
            painter.drawText(QRect(x4, y, w4, rowHeight), left, StackColumnText(layer, 4));
            // Each layer adds its share while it is drawn, so the total covers the same layers as
            // the picture.
            sum += stackup::PressingContribution(layer, copperRate());
            y += rowHeight + 5;
        }
    }
    if (pressing) *pressing = QString::number(sum, 'f', 4) + QStringLiteral(" mm");
    if (complete)
        *complete = stackup::FormatMillimetres(stackup::FieldValue(ui.comboBoxBoardThickness->currentText())) +
                    QStringLiteral(" +/-10%");
    // Cuts off the unused lower part. After the loop y is 10 plus the row height and 5 for each
    // layer: four layers of 20 give 110, so 115 lines remain, or the full height if that is less.
    return std::make_unique<QImage>(full.copy(0, 0, width, qMin(height, y + 5)));
}
