/*
 * Fills a table with the components of a design's coordinate file and moves the board view to the
 * one picked. refreshCoordInfo chains CoordFolder, CollectFiles, ReadFirstComponents and
 * SetCoordInfo, which stores the records in m_coordInfo and adds one table row for each. A search,
 * a left click or an arrow key ends in navigateToDesgnator, which reads m_coordInfo by row number,
 * so table rows and records must stay in the same order. The marker is a spirit of the shared
 * workspace, cleared before each new one and when the dialog closes.
 */
#include "deskshell/boardview/zrSearchPadPos.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/BoundBox.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "platform/Folders.h"

namespace {

// Depth-first collection of the regular files below `folder`; `depth` is
// the level of `folder` under the walk's start.
void CollectInto(const std::string& folder, int depth, QStringList& files)
{
    std::vector<platform::DirEntry> entries;
    // A folder that cannot be listed adds nothing, and the walk goes on with its siblings.
    if (!platform::ListDir(folder, entries)) return;
    for (const platform::DirEntry& e : entries) {
        if (e.isSymlink) continue;  // never followed: a link may lead back up
        const std::string path = folder + "/" + e.name;
        // The start folder has depth 0, so files in a folder at depth 16 are still collected, but
        // that folder's own subfolders are not entered.
        if (e.isFile)
            files << QString::fromStdString(path);
        else if (e.isDir && depth < zrSearchPadPos::kMaxFolderDepth)
            CollectInto(path, depth + 1, files);
    }
}

QTableWidgetItem* ReadOnlyItem(const std::string& text)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The result can be null when the step has no such layer; ShowSideLayers tests for that before
// showing it.
ZrLayerref* StandardLayer(ZrStep* step, EnumStandardLayer index)
{
    return step->GetLayerrefByName(ZrLayer::GetLayerStandard(index).c_str());
}

}  // namespace

zrSearchPadPos::zrSearchPadPos(QWidget* parent) : ZrDialog(parent)
{
    BuildForm();
    SetUpTable();
    // Mouse presses in a table arrive at its viewport, not at the table widget, so the viewport
    // needs the filter for clicks to be seen.
    tableWidgetCoordInfo->viewport()->installEventFilter(this);
    tableWidgetCoordInfo->installEventFilter(this);
    installEventFilter(this);
    connect(search_pushButton, &QPushButton::clicked, this, &zrSearchPadPos::searchBtnClicked);
}

void zrSearchPadPos::BuildForm()
{
    setObjectName(QStringLiteral("zrSearchPadPos"));
    resize(536, 651);
    setWindowTitle(tr("zrSearchPadPos"));
    auto* outer = new QVBoxLayout(this);
    groupBox = new QGroupBox(tr("Coordinate Info"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    outer->addWidget(groupBox);

    auto* inside = new QVBoxLayout(groupBox);
    auto* searchRow = new QHBoxLayout();
    label = new QLabel(tr("Tag"), groupBox);
    label->setObjectName(QStringLiteral("label"));
    searchlineEdit = new QLineEdit(groupBox);
    searchlineEdit->setObjectName(QStringLiteral("searchlineEdit"));
    search_pushButton = new QPushButton(tr("Search"), groupBox);
    search_pushButton->setObjectName(QStringLiteral("search_pushButton"));
    searchRow->addWidget(label, 1);
    searchRow->addWidget(searchlineEdit, 3);
    searchRow->addWidget(search_pushButton, 2);
    searchRow->addStretch(5);
    inside->addLayout(searchRow);
    tableWidgetCoordInfo = new QTableWidget(groupBox);
    tableWidgetCoordInfo->setObjectName(QStringLiteral("tableWidgetCoordInfo"));
    inside->addWidget(tableWidgetCoordInfo);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->addStretch();
    pushButton_cancel = new QPushButton(tr("Cancel"), this);
    pushButton_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    buttonRow->addWidget(pushButton_cancel);
    outer->addLayout(buttonRow);
    // Connects on_pushButton_cancel_clicked by matching the slot's name to the child's object
    // name, so it must run after the names are set. Renaming pushButton_cancel would silently
    // disconnect the button.
    QMetaObject::connectSlotsByName(this);
}

void zrSearchPadPos::SetUpTable()
{
    QTableWidget* t = tableWidgetCoordInfo;
    t->setColumnCount(4);
    t->setHorizontalHeaderLabels({tr("Designator"), tr("Footprint"), tr("Layer"), tr("Rotation")});
    // The designed widths, widened where a header caption would be cut.
    const int widths[] = {80, 100, 80, 80};
    // The captions must already be set, because the size hint is measured from them: a hint of 95
    // against a designed 80 gives a column of 95.
    for (int c = 0; c < 4; ++c) t->setColumnWidth(c, std::max(widths[c], t->horizontalHeader()->sectionSizeHint(c)));
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
}

QStringList zrSearchPadPos::CollectFiles(const QString& folder)
{
    QStringList files;
    if (!folder.isEmpty()) CollectInto(folder.toStdString(), 0, files);
    return files;
}

std::vector<STUACGEPOINTINFO> zrSearchPadPos::ReadFirstComponents(const QStringList& files)
{
    std::vector<STUACGEPOINTINFO> points;
    if (files.isEmpty()) return points;
    SmtInquire inquire;
    for (const QString& file : files) {
        inquire.SetFileDir(file.toStdWString());
        // The first file that reads successfully and holds at least one record wins; later files
        // are not opened.
        if (inquire.GetAllPoint(0, std::string(), points) && !points.empty()) return points;
    }
    // The last read may have reported failure and still left records behind, so the list is
    // emptied before it is returned as "nothing found".
    points.clear();
    return points;
}

QString zrSearchPadPos::CoordFolder() const
{
    // Uses winMsg and its workspace unchecked; refreshCoordInfo tests both before it calls this.
    const ZrJobFileInfo info = ZrRecentlyFile::GetInstance()->GetJobFileInfo(winMsg->workspace->getFileId());
    if (!info.valid || !info.converted || info.convertedPaths.size() < 3) return QString();
    return info.convertedPaths.at(2);
}

void zrSearchPadPos::refreshCoordInfo()
{
    // Emptying the table first means that an early return below leaves no rows of an earlier job.
    SetCoordInfo({});
    if (!winMsg || !winMsg->ready || !winMsg->workspace) return;
    SetCoordInfo(ReadFirstComponents(CollectFiles(CoordFolder())));
}

void zrSearchPadPos::SetCoordInfo(std::vector<STUACGEPOINTINFO> records)
{
    QTableWidget* t = tableWidgetCoordInfo;
    t->clearContents();
    // clearContents keeps the rows, so the count is set to 0 as well.
    t->setRowCount(0);
    m_coordInfo = std::move(records);
    // Painting is held back while the rows are filled, so a long list is drawn once at the end; it
    // must be switched on again below.
    t->setUpdatesEnabled(false);
    t->setRowCount(static_cast<int>(m_coordInfo.size()));
    // Row n shows record n. Sorting the table would break this link, since navigateToDesgnator
    // takes the row as an index into m_coordInfo.
    for (int row = 0; row < t->rowCount(); ++row) {
        const STUACGEPOINTINFO& r = m_coordInfo[static_cast<std::size_t>(row)];
        t->setItem(row, 0, ReadOnlyItem(r.designator));
        t->setItem(row, 1, ReadOnlyItem(r.package));
        t->setItem(row, 2, ReadOnlyItem(r.layer));
        t->setItem(row, 3, ReadOnlyItem(r.rotation));
    }
    t->setUpdatesEnabled(true);
}

void zrSearchPadPos::ShowMessage(const QString& text)
{
    ZrMessageBox box(this);
    box.setText(text);
    box.addButton(QMessageBox::Ok);
    box.exec();
}

void zrSearchPadPos::searchBtnClicked()
{
    QTableWidget* t = tableWidgetCoordInfo;
    t->clearSelection();
    const QString text = searchlineEdit->text();
    if (text.isEmpty()) {
        ShowMessage(tr("Designator Can Not Be Empty"));
        return;
    }
    for (int row = 0; row < t->rowCount(); ++row) {
        const QTableWidgetItem* item = t->item(row, 0);
        // The whole text must match apart from case: "r1" finds "R1" but not "R10". With duplicate
        // designators the topmost row is taken.
        if (!item || item->text().compare(text, Qt::CaseInsensitive) != 0) continue;
        navigateToDesgnator(row);
        t->selectRow(row);
        return;
    }
    ShowMessage(tr("Not Found Designator"));
}

void zrSearchPadPos::navigateToDesgnator(int row)
{
    if (!winMsg || !winMsg->ready || !winMsg->workspace) return;
    ZrWorkspace* ws = winMsg->workspace;
    // The old marker goes before the row is checked, so an invalid row still removes it from the
    // workspace.
    ws->ClearAllSpirit();
    if (row < 0 || row >= static_cast<int>(m_coordInfo.size())) return;
    ZrJob* job = ws->GetCurJob();
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return;
    // The profile centre is the mirror axis for bottom components in the picture view: with
    // centre.x 50, a part at x 30 is marked at 2 * 50 - 30 = 70.
    const AcGePoint2d centre = step->GetProfBox().Center();
    // Copied, so the record stays valid even if a slot run by the signals below replaces
    // m_coordInfo.
    const STUACGEPOINTINFO record = m_coordInfo[static_cast<std::size_t>(row)];

    std::shared_ptr<ZrSpirit> overlay = ZrSpirit::CreatePtr(ws->GetActiveContext());
    ws->PushBackSpiritPtr(overlay);
    AcGePoint2d p = record.point;
    // The picture view shows the bottom side mirrored about the profile centre.
    if (winMsg->showImage && record.layer == "bottom") p.x = 2 * centre.x - p.x;
    // A part at (10, 20) gets a marker from 8 to 12 in x and from 18 to 22 in y.
    BoundBox box(p.x - kMarkerMargin, p.x + kMarkerMargin, p.y - kMarkerMargin, p.y + kMarkerMargin);
    const AcGePoint2d a(box.minx, box.miny), b(box.maxx, box.miny), c(box.maxx, box.maxy), d(box.minx, box.maxy);
    // The four sides in turn, then the two diagonals.
    const AcGePoint2d strokes[][2] = {{a, b}, {b, c}, {c, d}, {d, a}, {a, c}, {b, d}};
    for (const auto& s : strokes) overlay->AppendGeo(new ZrGeoSeg(s[0], s[1], kMarkerHalfWidth));
    // Done after the strokes are built, so only the view grows: the 4 wide marker box becomes a
    // window 14 wide.
    box.Extend(kViewMargin);
    if (ZrContext* context = ws->GetActiveContext()) context->SetViewMatrix(box);

    ShowSideLayers(step, record.layer);
    Q_EMIT winMsg->UpdateLP();
    // Comes last, so that one redraw shows the marker, the new window and the layer choice
    // together.
    ws->WorldRedraw();
}

void zrSearchPadPos::ShowSideLayers(ZrStep* step, const std::string& layerText)
{
    // Both stay null for a layer text other than exactly "top" or "bottom"; then no side signal is
    // sent and only the drill layer is shown.
    ZrLayerref* signal = nullptr;
    ZrLayerref* silk = nullptr;
    if (layerText == "top") {
        signal = StandardLayer(step, STD_TOP_LAYER);
        silk = StandardLayer(step, STD_TOP_SILK);
        Q_EMIT selectTopOrBot(true);
    } else if (layerText == "bottom") {
        signal = StandardLayer(step, STD_BOT_LAYER);
        silk = StandardLayer(step, STD_BOT_SILK);
        Q_EMIT selectTopOrBot(false);
    }
    ZrLayerref* drill = StandardLayer(step, STD_DRL);
    // Everything is hidden first, so layers left on by an earlier component or by the user do not
    // remain visible.
    step->SetAllLayerOff();
    for (ZrLayerref* layer : {signal, drill, silk})
        if (layer) step->SetShowLayerref(layer, true);
}

void zrSearchPadPos::NavigateToSelection()
{
    const QModelIndexList selected = tableWidgetCoordInfo->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    // Selection is by single rows, so all selected cells share one row and any of them would give
    // it.
    const int row = selected.last().row();
    navigateToDesgnator(row);
    tableWidgetCoordInfo->selectRow(row);
}

bool zrSearchPadPos::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress && watched == tableWidgetCoordInfo->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // itemAt expects viewport coordinates, which the position already has because the
            // event was sent to the viewport. A press on empty space finds no item and does
            // nothing.
            if (QTableWidgetItem* item = tableWidgetCoordInfo->itemAt(mouse->pos())) {
                navigateToDesgnator(item->row());
                tableWidgetCoordInfo->selectRow(item->row());
            }
        }
    } else if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched == this) {
        // The table moves its selection on the key press; the release it leaves unhandled passes
        // up to the dialog, so navigation then uses the new row.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) NavigateToSelection();
    }
    // The dialog base's drag handling is left out on purpose.
    return QObject::eventFilter(watched, event);
}

void zrSearchPadPos::closeEvent(QCloseEvent* event)
{
    if (winMsg && winMsg->workspace) {
        winMsg->workspace->ClearAllSpirit();
        winMsg->workspace->WorldRedraw();
    }
    event->accept();
}

void zrSearchPadPos::on_pushButton_cancel_clicked()
{
    close();
}
