/*
 * Fills the panel utilisation dialog, runs its calculation and shows the outcome as a table and
 * two pictures. SetBoardParam is the way in: it puts the board into the edit fields and reloads
 * the JSON table, whose limits go to further fields and whose sheets go to the check list and
 * m_sheets. The Calculate button then reads the fields and the checked sheets, hands them to a
 * Utilization object and passes its results to FillResultTable. Each result travels whole inside
 * its table row, so a click on a row can redraw both pictures without a new calculation. winMsg
 * may be null or set late, so it is looked at each time a folder or scale is needed.
 */
#include "deskshell/tools/ZrUtilization.h"

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "boardkit/shapes/BoundBox.h"
#include "deskshell/boardview/ZrSetPicGen.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "geometry/ZrMath.h"

namespace {

// Data role under which the Factor cell of a row holds the complete result; AddResultRow writes it
// and OnItemClicked reads it.
const int kResultRole = Qt::UserRole + 1;
// Picture measures before display scaling; Finished multiplies the completed picture by the
// display factor.
const int kPictureWidth = 300;
const int kPictureMargin = 15;
const int kUtilizationRecord = 25;
// The leading slash joins the name directly to what ProgramFolder returns.
const char kTableFile[] = "/pinban.json";

// Fixed notation keeps two decimals and no exponent. The board fields are filled through this and
// read back by the calculation, so a length of 100.456 is calculated as 100.46 mm.
QString TwoDecimalText(double value) {
    return QString::number(value, 'f', 2);
}

// A table value: the file keeps numbers as texts; a plain JSON number is
// read as well.
QString JsonText(const QJsonValue& value) {
    // A missing value or another JSON type gives an empty text, which EditValue later reads as 0.
    return value.isDouble() ? QString::number(value.toDouble()) : value.toString();
}

// Text that is empty or not a number counts as 0. The conversion expects a decimal point in
// whatever locale, so "12,5" also gives 0.
double EditValue(const QLineEdit* edit) {
    return edit->text().toDouble();
}

QTableWidgetItem* CentredItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

}  // namespace

ZrUtilization::ZrUtilization(QWidget* parent) : ZrDialog(parent) {
    // The static initialiser registers the record type once, when the first dialog is constructed.
    static const int resultType = qRegisterMetaType<PbResult1>("PbResult1");
    Q_UNUSED(resultType);
    // Must come before the connects: it creates the widgets that they take as senders.
    BuildForm();
    connect(tableWidget, &QTableWidget::itemClicked, this, &ZrUtilization::OnItemClicked);
    connect(btn_cal, &QPushButton::clicked, this, &ZrUtilization::on_btn_cal_clicked);
}

ZrUtilization::~ZrUtilization() = default;

void ZrUtilization::BuildForm() {
    setObjectName(QStringLiteral("ZrUtilization"));
    setWindowTitle(tr("ZrUtilization"));
    resize(885, 475);
    auto* outer = new QVBoxLayout(this);

    auto* upper = new QHBoxLayout();
    auto* fields = new QGridLayout();
    // Each field takes three grid columns for label, edit and unit, so logical column 1 starts at
    // grid column 3. The edit is passed as a reference to the member pointer, which is how the
    // lambda sets the member.
    auto field = [this, fields](QLineEdit*& edit, const char* name, const QString& label, int row, int column) {
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        fields->addWidget(new QLabel(label, this), row, column * 3);
        fields->addWidget(edit, row, column * 3 + 1);
        fields->addWidget(new QLabel(tr(" mm"), this), row, column * 3 + 2);
    };
    field(lineEdit_length, "lineEdit_length", tr("Length"), 0, 0);
    field(lineEdit_width, "lineEdit_width", tr("Width"), 0, 1);
    field(lineEdit_gap, "lineEdit_gap", tr("Gap"), 1, 0);
    field(lineEdit_edgesize, "lineEdit_edgesize", tr("Edge Size"), 1, 1);
    field(lineEdit_maxL, "lineEdit_maxL", tr("Max Length"), 2, 0);
    field(lineEdit_minL, "lineEdit_minL", tr("Min Length"), 2, 1);
    field(lineEdit_maxW, "lineEdit_maxW", tr("Max Width"), 3, 0);
    field(lineEdit_minW, "lineEdit_minW", tr("Min Width"), 3, 1);
    upper->addLayout(fields);
    label_9 = new QLabel(tr("Orgianal"), this);
    label_9->setObjectName(QStringLiteral("label_9"));
    label_9->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    upper->addWidget(label_9);
    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    // The item text is the key into m_sheets, so it must not be edited; the check boxes still
    // work.
    listWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    upper->addWidget(listWidget);
    btn_cal = new QPushButton(tr("Calculate"), this);
    btn_cal->setObjectName(QStringLiteral("btn_cal"));
    upper->addWidget(btn_cal, 0, Qt::AlignBottom);
    outer->addLayout(upper, 1);

    auto* lower = new QHBoxLayout();
    tableWidget = new QTableWidget(0, 6, this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->horizontalHeader()->setDefaultSectionSize(100);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->verticalHeader()->hide();
    // Room for the six columns beside the two pictures.
    tableWidget->setMinimumWidth(6 * 100 + 2 * tableWidget->frameWidth());
    // Panel Count is the number of boards on one panel and Orgianal Count the number of panels on
    // one sheet, as AddResultRow fills them. The column order here must match the column numbers
    // used there.
    tableWidget->setHorizontalHeaderLabels(
        {tr("Orgianal"), tr("Factor"), tr("Panel"), tr("Panel Count"), tr("Orgianal Count"), tr("Layer Count")});
    lower->addWidget(tableWidget, 1);
    label_orig = new QLabel(this);
    label_orig->setObjectName(QStringLiteral("label_orig"));
    label_orig->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    label_panel = new QLabel(this);
    label_panel->setObjectName(QStringLiteral("label_panel"));
    label_panel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    lower->addWidget(label_orig);
    lower->addWidget(label_panel);
    outer->addLayout(lower, 3);
}

// The bridge's folder wins; without a bridge, or with an empty folder in it, the folder of the
// executable is used.
QString ZrUtilization::ProgramFolder() const {
    if (winMsg && !winMsg->appDir.isEmpty()) return winMsg->appDir;
    return QCoreApplication::applicationDirPath();
}

// A missing bridge or a factor that is not positive falls back to 1.0, so the pictures are never
// scaled down to nothing.
double ZrUtilization::ScaleFactor() const {
    return winMsg && winMsg->dpiFactor > 0 ? winMsg->dpiFactor : 1.0;
}

// Blocks in its own event loop until the user answers, so callers bring the dialog into a
// consistent state before calling it.
void ZrUtilization::ShowMessage(const QString& text) {
    ZrMessageBox box(this);
    box.setText(text);
    box.addButton(QMessageBox::Ok);
    box.exec();
}

QString ZrUtilization::GroupName(int layerCount) {
    if (layerCount <= 2) return QStringLiteral("2");
    if (layerCount > 4) return QStringLiteral("other");
    return QStringLiteral("4");
}

// Spaces around the numbers are allowed: "600 * 500" gives 600 and 500, while "600*500*2" splits
// into three parts and is refused. The outputs may already be overwritten when the result is
// false, so callers use them only after true.
bool ZrUtilization::ParseSize(const QString& text, double& length, double& width) {
    const QStringList parts = text.split(QLatin1Char('*'));
    if (parts.size() != 2) return false;
    bool lengthOk = false;
    bool widthOk = false;
    length = parts[0].trimmed().toDouble(&lengthOk);
    width = parts[1].trimmed().toDouble(&widthOk);
    return lengthOk && widthOk && length > 0 && width > 0;
}

// The corner is the one with the smallest x and y, and BoundBox takes minx, maxx, miny, maxy. An
// item of 100 x 60 turned at corner (10, 5) covers x 10 to 70 and y 5 to 105.
BoundBox ZrUtilization::PlacedBox(const Placement& p, double length, double width) {
    const double dx = p.turned ? width : length;
    const double dy = p.turned ? length : width;
    return BoundBox(p.corner.x, p.corner.x + dx, p.corner.y, p.corner.y + dy);
}

// ------------------------------------------------------------ board load

void ZrUtilization::SetBoardParam(const double& length, const double& width, const int& layerCount,
                                  const QString& key) {
    // The comparison is with the values of the last call and not with the fields, so an edited
    // Length does not make the same board look new. The members start at -1, which lets the first
    // real board through.
    if (ZrMath::Compare(length, m_length, COMPARE_EQUAL) && ZrMath::Compare(width, m_width, COMPARE_EQUAL) &&
        layerCount == m_layerCount && key == m_key)
        return;
    // The members are set before the table is applied because ApplyLimits picks its group and
    // limits by m_layerCount and m_key.
    m_length = length;
    m_width = width;
    m_layerCount = layerCount;
    m_key = key;
    lineEdit_length->setText(TwoDecimalText(length));
    lineEdit_width->setText(TwoDecimalText(width));

    QJsonObject table;
    if (!LoadTable(table)) {
        // The sheets and results of an earlier board must not pass for this
        // board's; the next opening reads the file again.
        ClearSheetsAndResults();
        // No real board has this length, so the comparison at the top fails next time even for the
        // same board. It is set before the message, which runs an event loop.
        m_length = -1.0;
        ShowMessage(tr("The panel table %1 is missing or unreadable: no sheet can be offered.")
                        .arg(ProgramFolder() + QLatin1String(kTableFile)));
        return;
    }
    ApplyLimits(table);
    // LoadSheets only adds, so the sheets of the previous board have to go first.
    ClearSheetsAndResults();
    LoadSheets(table);
}

// Reads the file afresh on each call, so a changed table takes effect with the next new board. On
// failure the caller's object stays untouched; a file whose top level is an array also counts as a
// failure.
bool ZrUtilization::LoadTable(QJsonObject& table) const {
    QFile file(ProgramFolder() + QLatin1String(kTableFile));
    if (!file.open(QIODevice::ReadOnly)) return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    table = doc.object();
    return true;
}

// Missing objects come back empty from QJsonObject, so a group that is not in the table empties
// the edge and gap fields, and the calculation then takes both as 0.
void ZrUtilization::ApplyLimits(const QJsonObject& table) {
    const QJsonObject group = table.value(GroupName(m_layerCount)).toObject();
    lineEdit_edgesize->setText(JsonText(group.value(QStringLiteral("boardedge"))));
    lineEdit_gap->setText(JsonText(group.value(QStringLiteral("boardspace"))));
    const QJsonObject limits = group.value(m_key).toObject();
    // A key without limits leaves the four size fields as they are; edge and gap have already been
    // set from the group.
    if (limits.isEmpty()) return;
    const QJsonObject lengths = limits.value(QStringLiteral("length")).toObject();
    const QJsonObject widths = limits.value(QStringLiteral("width")).toObject();
    lineEdit_maxL->setText(JsonText(lengths.value(QStringLiteral("max"))));
    lineEdit_minL->setText(JsonText(lengths.value(QStringLiteral("min"))));
    lineEdit_maxW->setText(JsonText(widths.value(QStringLiteral("max"))));
    lineEdit_minW->setText(JsonText(widths.value(QStringLiteral("min"))));
}

// The list and m_sheets are emptied together because the list texts are the map's keys. The edit
// fields are not touched.
void ZrUtilization::ClearSheetsAndResults() {
    listWidget->clear();
    m_sheets.clear();
    tableWidget->clearSpans();
    tableWidget->setRowCount(0);
    label_orig->clear();
    label_panel->clear();
}

// Expects an object that maps each sheet size to an array of panel sizes, such as "1200*1000":
// ["600*500"]. The spelling of the key "orginal" is part of the file format and must stay as the
// file has it.
void ZrUtilization::LoadSheets(const QJsonObject& table) {
    const QJsonObject sheets = table.value(QStringLiteral("orginal")).toObject();
    for (auto it = sheets.begin(); it != sheets.end(); ++it) {
        double sheetLength = 0.0;
        double sheetWidth = 0.0;
        // A sheet whose size cannot be read is not offered.
        if (!ParseSize(it.key(), sheetLength, sheetWidth)) continue;
        // Giving the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(it.key(), listWidget);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        QVector<PanelCandidate> candidates;
        for (const QJsonValue& panel : it.value().toArray()) {
            const QString name = JsonText(panel);
            double panelLength = 0.0;
            double panelWidth = 0.0;
            // An unreadable panel size drops only that panel. A sheet left without panels stays in
            // the list and simply adds no candidates.
            if (!ParseSize(name, panelLength, panelWidth)) continue;
            PanelCandidate c;
            c.sheetName = it.key().toStdString();
            c.sheetBox = BoundBox(0.0, sheetLength, 0.0, sheetWidth);
            c.panelName = name.toStdString();
            c.panelBox = BoundBox(0.0, panelLength, 0.0, panelWidth);
            candidates.append(c);
        }
        // Stored under the same text that the list item shows, which is how the calculation finds
        // the candidates of a checked sheet.
        m_sheets.insert(it.key(), candidates);
    }
}

// ------------------------------------------------------------ calculation

void ZrUtilization::on_btn_cal_clicked() {
    // Takes the fields and not m_length and m_width, so the user's edits count.
    const double boardLength = EditValue(lineEdit_length);
    const double boardWidth = EditValue(lineEdit_width);
    // Written as a negated comparison so that a NaN is refused along with 0 and negative numbers.
    if (!(boardLength > 0) || !(boardWidth > 0)) {
        ShowMessage(tr("The board Length and Width must be greater than 0 !"));
        return;
    }
    // When the run finds nothing, FillResultTable draws no pictures, and those of the previous run
    // would stay beside an empty table.
    label_orig->clear();
    label_panel->clear();
    Utilization utilization;
    utilization.boardLength = boardLength;
    utilization.boardWidth = boardWidth;
    utilization.edgeSize = EditValue(lineEdit_edgesize);
    utilization.boardGap = EditValue(lineEdit_gap);
    utilization.maxLength = EditValue(lineEdit_maxL);
    utilization.minLength = EditValue(lineEdit_minL);
    utilization.maxWidth = EditValue(lineEdit_maxW);
    utilization.minWidth = EditValue(lineEdit_minW);
    for (int i = 0; i < listWidget->count(); ++i) {
        const QListWidgetItem* item = listWidget->item(i);
        if (item->checkState() != Qt::Checked) continue;
        for (const PanelCandidate& c : m_sheets.value(item->text())) utilization.panelCandidates.push_back(c);
    }
    // Works on the inputs set above and leaves its findings in utilizationResults, so it has to
    // stand between filling the object and reading it.
    utilization.StartUtilization();
    FillResultTable(utilization.utilizationResults);
    ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(kUtilizationRecord));
}

// Gathers the rows of each sheet without sorting: the first result not yet placed opens a group,
// and a scan from there pulls in the later results of the same sheet. Results for sheets A, B, A
// become the rows A, A, B, and the order inside a group stays that of the input.
void ZrUtilization::FillResultTable(const std::vector<UtilizationResult>& results) {
    tableWidget->clearSpans();
    tableWidget->setRowCount(0);
    tableWidget->setRowCount(static_cast<int>(results.size()));
    std::vector<bool> placed(results.size(), false);
    int row = 0;
    for (std::size_t first = 0; first < results.size(); ++first) {
        if (placed[first]) continue;
        const int groupStart = row;
        for (std::size_t i = first; i < results.size(); ++i) {
            if (placed[i] || results[i].sheetName != results[first].sheetName) continue;
            placed[i] = true;
            AddResultRow(results[i], row++);
        }
        // One cell names the sheet for its whole group. Without flags it can be neither selected
        // nor edited.
        QTableWidgetItem* sheet = CentredItem(QString::fromStdString(results[first].sheetName));
        sheet->setFlags(Qt::NoItemFlags);
        tableWidget->setItem(groupStart, 0, sheet);
        // Spans are set only for groups of two or more rows, since Qt rejects a span of a single
        // cell with a warning. A first group of two rows gets the span (0, 0, 2, 1).
        if (row - groupStart > 1) tableWidget->setSpan(groupStart, 0, row - groupStart, 1);
    }
    for (int column : {3, 4, 5}) tableWidget->resizeColumnToContents(column);
    FitTableWidth();
    if (row > 0) {
        // Selecting a row from code does not emit itemClicked, so the signal is emitted by hand to
        // let OnItemClicked draw the first row's pictures. Column 1 is used because AddResultRow
        // fills it in each row.
        Q_EMIT tableWidget->itemClicked(tableWidget->item(0, 1));
        tableWidget->selectRow(0);
    }
}

void ZrUtilization::FitTableWidth() {
    // The sheet names in full, and every column without scrolling.
    tableWidget->resizeColumnToContents(0);
    const QHeaderView* header = tableWidget->horizontalHeader();
    // The last column stretches to fill the table, so its current size says nothing about the
    // width it needs; its size hint is taken instead.
    int width = header->sectionSizeHint(5);
    for (int column = 0; column < 5; ++column) width += header->sectionSize(column);
    // Space for the frame and a vertical scroll bar is included, so that the bar does not cover
    // part of the columns when there are many rows.
    tableWidget->setMinimumWidth(width + 2 * tableWidget->frameWidth() +
                                 tableWidget->verticalScrollBar()->sizeHint().width());
}

// Fills columns 1 to 5; column 0 belongs to the sheet group and is set by FillResultTable.
void ZrUtilization::AddResultRow(const UtilizationResult& result, int row) {
    // The utilisation is a fraction: 0.8567 shows as "85.67%".
    QTableWidgetItem* factor = CentredItem(TwoDecimalText(result.utilization * 100.0) + QStringLiteral("%"));
    // The variant holds its own copy, which is needed because the Utilization object that produced
    // the result ends with the button handler.
    factor->setData(kResultRole, QVariant::fromValue<PbResult1>(result));
    tableWidget->setItem(row, 1, factor);
    tableWidget->setItem(row, 2, CentredItem(QString::fromStdString(result.panelName)));
    tableWidget->setItem(row, 3, CentredItem(QString::number(result.boardPlacements.size())));
    tableWidget->setItem(row, 4, CentredItem(QString::number(result.panelPlacements.size())));
    tableWidget->setItem(row, 5, CentredItem(QString::number(m_layerCount)));
}

// ---------------------------------------------------------------- pictures

void ZrUtilization::OnItemClicked(QTableWidgetItem* item) {
    if (!item) return;
    // Whichever cell was clicked, the record sits in the Factor cell of its row.
    const QTableWidgetItem* factor = tableWidget->item(item->row(), 1);
    const QVariant data = factor ? factor->data(kResultRole) : QVariant();
    if (!data.canConvert<PbResult1>()) return;
    const PbResult1 result = data.value<PbResult1>();
    DrawSheetPicture(result);
    DrawPanelPicture(result);
}

namespace {

// The painter's picture, scaled by the display factor in both directions.
QPixmap Finished(ZrSetPicGen& gen, double factor) {
    // The picture belongs to the painter object, so a scaled copy is returned. A picture of 300 x
    // 200 at factor 1.5 becomes 450 x 300; without a picture the empty pixmap leaves the label
    // blank.
    const QPixmap* picture = gen.EndPicture();
    if (!picture || picture->isNull()) return QPixmap();
    return picture->scaled(qRound(picture->width() * factor), qRound(picture->height() * factor));
}

}  // namespace

// The sheet size is parsed again from the sheet's name, while the panel size comes with the
// result.
void ZrUtilization::DrawSheetPicture(const UtilizationResult& result) {
    double sheetLength = 0.0;
    double sheetWidth = 0.0;
    if (!ParseSize(QString::fromStdString(result.sheetName), sheetLength, sheetWidth)) {
        label_orig->clear();
        return;
    }
    ZrSetPicGen gen;
    // The size has to be known before BeginPicture, and Finished ends the picture, so all drawing
    // lies between the two.
    gen.SetSize(kPictureWidth, kPictureMargin, sheetLength, sheetWidth);
    gen.BeginPicture();
    gen.DrawRect(BoundBox(0.0, sheetLength, 0.0, sheetWidth), true);
    // The far edges of the area that the panels cover, measured from the sheet's origin. Two
    // unturned panels of 500 x 400 at x 0 and x 500 give right 1000 and top 400; without panels
    // both stay 0.
    double right = 0.0;
    double top = 0.0;
    for (const Placement& p : result.panelPlacements) {
        const BoundBox box = PlacedBox(p, result.panelLength, result.panelWidth);
        gen.DrawRect(box, false);
        right = std::max(right, box.maxx);
        top = std::max(top, box.maxy);
    }
    gen.DrawDimension(0.0, sheetWidth, TwoDecimalText(sheetWidth), 2);
    gen.DrawDimension(0.0, sheetLength, TwoDecimalText(sheetLength), 1);
    // After the full sheet sizes, these two dimensions show how much of the sheet the panels take
    // up.
    gen.DrawDimension(0.0, right, TwoDecimalText(right), 0);
    gen.DrawDimension(0.0, top, TwoDecimalText(top), 3);
    label_orig->setPixmap(Finished(gen, ScaleFactor()));
}

// Placements of boards are relative to the panel's own origin. The sizes come from the stored
// result and not from the fields, so the picture still fits its row after the fields were edited.
void ZrUtilization::DrawPanelPicture(const UtilizationResult& result) {
    ZrSetPicGen gen;
    gen.SetSize(kPictureWidth, kPictureMargin, result.panelLength, result.panelWidth);
    gen.BeginPicture();
    gen.DrawRect(BoundBox(0.0, result.panelLength, 0.0, result.panelWidth), true);
    for (const Placement& p : result.boardPlacements)
        gen.DrawRect(PlacedBox(p, result.boardLength, result.boardWidth), false);
    gen.DrawDimension(0.0, result.panelWidth, TwoDecimalText(result.panelWidth), 2);
    gen.DrawDimension(0.0, result.panelLength, TwoDecimalText(result.panelLength), 1);
    label_panel->setPixmap(Finished(gen, ScaleFactor()));
}
