/*
 * Shows how many part types, components and solder joints a board has on each side and through the
 * board, and leads from a figure to its pads in the board view. An analysis, on the main thread or
 * another one, yields either BOM statistics or a paste pad fallback; Install takes the result over
 * on the dialog's own thread, and updateCounts writes the figures. A type or component button
 * records the side and list mode and fills the result list. A picked row comes back as a bare
 * index, resolved by walking the same groups in the same order. The pads belong to the job, so the
 * dialog forgets its lists when the job is replaced.
 */
#include "deskshell/tools/ZrTypesDevicesDlg.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "auditcore/bomsmt/SmtAnalyze.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrResultDlg.h"
#include "deskshell/shell/DeskShell.h"
#include "platform/ThreadHandOver.h"

namespace {

// Added around the selected pads before the view is fitted to them. A single designator framed
// from the whole-board list gets the wider kFrameMargin, 4.318 instead of 2.54.
const double kZoomMargin = 2.54;
const double kFrameMargin = 4.318;
const double kFrameHalfWidth = 0.0762;
// Stored in m_side and passed to the lookups. kWhole means top and bottom together, without the
// plug-in parts; no single map holds it, so SideGroups returns an empty map for it and callers
// join the two sides themselves.
enum Side { kTop = 0, kBottom = 1, kWhole = 2, kPlug = 3 };

// One row of a box: label, count field, "Check" button.
struct FieldRow {
    const char* label;
    const char* text;
    // Object name by which Field() finds the line edit again; the button handlers and updateCounts
    // repeat the same string.
    const char* field;
    // Object name that connectSlotsByName pairs with a slot: "pushButton_sm_num" reaches
    // on_pushButton_sm_num_clicked. Renaming one without the other leaves the button dead.
    const char* button;
};

// Each row table must hold three entries, because the fill step in BuildForm reads indexes 0 to 2
// without knowing the length. The order is part types, components, joints.
const FieldRow kTopRows[] = {{"label_2", "SMT components", "lineEdit_top_smt", "pushButton_top_smt_components"},
                             {"label_3", "SMT Num", "lineEdit_top_smt_num", "pushButton_sm_num"},
                             {"label_4", "solder Num", "lineEdit_top_solder_num", "pushButton_topsolder"}};
const FieldRow kBottomRows[] = {{"label_8", "SMT components", "lineEdit_bot_smt", "pushButton_bot_com"},
                                {"label_6", "SMT Num", "lineEdit_bot_smt_num", "pushButton_bot_num"},
                                {"label_7", "solder Num", "lineEdit_bot_solder_num", "pushButton_bot_sloder"}};
const FieldRow kAllRows[] = {{"label_12", "SMT components", "lineEdit_all_smt", "pushButton_all_com"},
                             {"label_10", "SMT Num", "lineEdit_all_smt_num", "pushButton_all_num"},
                             {"label_11", "solder Num", "lineEdit_all_solder_num", "pushButton_all_solder"}};
const FieldRow kPlugRows[] = {{"label_13", "plug components", "lineEdit_all_plug", "pushButton_plug_com"},
                              {"label_14", "plug Num", "lineEdit_all_plug_num", "pushButton_plug_count"},
                              {"label_15", "solder plug Num", "lineEdit_solder_plug_num", "pushButton_plug_solid"}};

// The map is static so that SideGroups can return a reference to it that stays valid after the
// call.
const QMap<QString, ZrDeviceGroup>& EmptyGroups() {
    static const QMap<QString, ZrDeviceGroup> none;
    return none;
}

}  // namespace

// The result list is created under the dialog's parent, not under the dialog itself, so destroying
// the dialog does not free it automatically. BuildForm runs first and wires only the dialog's own
// buttons; the list's signals are connected by hand.
ZrTypesDevicesDlg::ZrTypesDevicesDlg(QWidget* parent) : ZrDialog(parent) {
    BuildForm();
    m_resultDlg = new ZrResultDlg(parent);
    connect(m_resultDlg, &ZrResultDlg::showEntys, this, &ZrTypesDevicesDlg::onShowEntys);
    connect(m_resultDlg, &ZrResultDlg::showSmtNum, this, &ZrTypesDevicesDlg::onShowSmtNum);
    connect(m_resultDlg, &ZrResultDlg::showSolder, this, &ZrTypesDevicesDlg::onShowSolder);
    connect(m_resultDlg, &ZrResultDlg::closeEventSignals, this, &ZrTypesDevicesDlg::onCloseEventSignals);
    connect(m_resultDlg, &ZrResultDlg::updateLp, this, &ZrTypesDevicesDlg::ShowSideLayers);
}

ZrTypesDevicesDlg::~ZrTypesDevicesDlg() {
    // Without a parent the result list is the dialog's to free.
    if (!m_resultDlg->parent()) delete m_resultDlg;
}

// Builds the form in code. Object names matter here beyond styling: both the automatic slot
// connection and Field() depend on them.
void ZrTypesDevicesDlg::BuildForm() {
    setObjectName(QStringLiteral("ZrTypesDevicesDlg"));
    setWindowTitle(tr("ZrTypesDevicesDlg"));
    resize(611, 437);
    auto* outer = new QVBoxLayout(this);
    auto box = [this](const char* name, const char* titleName, const QString& title) {
        auto* w = new QWidget(this);
        w->setObjectName(QLatin1String(name));
        // The "#name" selector keeps the border on the box; a rule without a selector would also
        // be inherited by the labels and fields inside it.
        w->setStyleSheet(QStringLiteral("#%1 { border: 1px solid rgb(77, 77, 77); border-radius: 10px; }")
                             .arg(QLatin1String(name)));
        auto* v = new QVBoxLayout(w);
        auto* t = new QLabel(title, w);
        t->setObjectName(QLatin1String(titleName));
        t->setAlignment(Qt::AlignCenter);
        auto* line = new QFrame(w);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setStyleSheet(QStringLiteral("border-color: rgb(0, 0, 0);"));
        v->addWidget(t);
        v->addWidget(line);
        auto* grid = new QGridLayout();
        v->addLayout(grid);
        return std::make_pair(w, grid);
    };
    // Places three rows of label, field and button in the columns from the given one on, so two
    // tables can share a grid.
    auto fill = [this](QWidget* parent, QGridLayout* grid, const FieldRow* rows, int column) {
        for (int r = 0; r < 3; ++r) {
            auto* label = new QLabel(tr(rows[r].text), parent);
            label->setObjectName(QLatin1String(rows[r].label));
            auto* field = new QLineEdit(parent);
            field->setObjectName(QLatin1String(rows[r].field));
            auto* button = new QPushButton(tr("Check"), parent);
            button->setObjectName(QLatin1String(rows[r].button));
            grid->addWidget(label, r, column);
            grid->addWidget(field, r, column + 1);
            grid->addWidget(button, r, column + 2);
        }
    };
    auto* sides = new QHBoxLayout();
    auto top = box("widget_2", "label", tr("TopLayer"));
    fill(top.first, top.second, kTopRows, 0);
    auto bottom = box("widget_3", "label_5", tr("BotLayer"));
    fill(bottom.first, bottom.second, kBottomRows, 0);
    sides->addWidget(top.first);
    sides->addWidget(bottom.first);
    outer->addLayout(sides);
    auto all = box("widget_4", "label_9", tr("AllLayer"));
    fill(all.first, all.second, kAllRows, 0);
    // The first table takes columns 0 to 2, this spacer column 3, and the plug-in table starts at
    // 4 and ends at 6. Moving one means moving the others.
    all.second->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding), 0, 3);
    fill(all.first, all.second, kPlugRows, 4);
    outer->addWidget(all.first);
    auto* closeRow = new QHBoxLayout();
    closeRow->addStretch();
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("pushButton_close"));
    closeRow->addWidget(close);
    outer->addLayout(closeRow);
    // Has to come last: it connects only children that already exist and have their object names.
    QMetaObject::connectSlotsByName(this);
}

// Drops the old bridge's connection first, so that closing jobs there no longer empties this
// dialog. A null bridge is allowed and leaves the dialog without workspace, step or view.
void ZrTypesDevicesDlg::SetBridge(ZrWinMsg* bridge) {
    disconnect(m_bridgeConnection);
    winMsg = bridge;
    if (bridge) m_bridgeConnection = connect(bridge, &ZrWinMsg::CloseAllDlg, this, &ZrTypesDevicesDlg::OnJobReplaced);
}

ZrWorkspace* ZrTypesDevicesDlg::Workspace() const {
    return winMsg ? winMsg->workspace : nullptr;
}

// Null when the bridge, workspace, current job or work step is absent. A non-null step therefore
// also proves that winMsg and Workspace() are usable, which several methods below rely on.
ZrStep* ZrTypesDevicesDlg::WorkStep() const {
    ZrWorkspace* ws = Workspace();
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    return job ? job->GetWorkStep() : nullptr;
}

ZrGLWidget* ZrTypesDevicesDlg::BoardView() const {
    // The view of the dialog's own design.
    return winMsg && winMsg->mainWidget ? winMsg->mainWidget->ViewOf(winMsg) : nullptr;
}

// Callable from the analysis thread as well as the dialog's thread. False means either that no
// step or view was there and nothing was analysed, or that the BOM did not read and the result
// holds paste pad counts.
bool ZrTypesDevicesDlg::analyzeComponents(QString path) {
    ZrStep* step = WorkStep();
    ZrGLWidget* view = BoardView();
    if (!step || !view) return false;
    m_last = ZrTypesDevices::ComputeAnalysis(step, path);
    // Install changes state the widgets use, so it runs directly only on the dialog's own thread
    // and is queued to it otherwise.
    if (QThread::currentThread() == thread()) {
        Install(view, m_last);
    } else {
        // The board view analysed, even when another tab is in front by the
        // time the main thread takes the result over.
        const ZrComponentAnalysis result = m_last;
        // The view may be closed before the queued call runs. The QPointer then turns null and
        // Install returns at once, where a plain pointer would dangle.
        QPointer<ZrGLWidget> target(view);
        platform::EmitAcross([&] {
            QMetaObject::invokeMethod(this, [this, target, result] { Install(target, result); }, Qt::QueuedConnection);
        });
    }
    return m_last.bomRead;
}

// Stores the statistics with the analysed view in any case, but changes the dialog's own state
// only when that view is the one it shows. Otherwise a run finishing for a background tab would
// replace the figures of the tab in front.
void ZrTypesDevicesDlg::Install(ZrGLWidget* view, const ZrComponentAnalysis& analysis) {
    if (!view) return;
    if (view->AuditState()) view->AuditState()->typesDevices = analysis.devices;
    if (view != BoardView()) return;  // the dialog shows the view in front
    // The old lists refer to the pads the old statistics came from.
    m_highlight.clear();
    m_allGroups.clear();
    statistics = analysis.devices;
    if (analysis.bomRead) {
        fallback = false;
        fallbackAnalysis.reset();
    } else {
        // The flag decides where updateCounts and the solder buttons get their data, so it is set
        // together with the analysis it refers to.
        fallback = true;
        fallbackAnalysis = analysis.fallback;
    }
}

// Setting the same object again keeps the highlight and merged groups, since they still name its
// pads. A different object drops them without touching the entities.
void ZrTypesDevicesDlg::SetStatistics(std::shared_ptr<ZrTypesDevices> devices) {
    if (devices != statistics) {
        m_highlight.clear();
        m_allGroups.clear();
    }
    statistics = std::move(devices);
}

void ZrTypesDevicesDlg::BoardChanged(ZrBoardChange change) {
    if (change == ZrBoardChange::RunEnded) return;
    // Read before OnJobReplaced, which resets both pointers; afterwards the notice could no longer
    // tell whether results were lost.
    const bool held = statistics != nullptr || fallbackAnalysis != nullptr;
    OnJobReplaced();
    ShowBoardNotice(this, change, false, held);
}

// Reached from the bridge's CloseAllDlg, from BoardChanged and from Stats. It clears the result
// list too, because its rows are positions in groups that are gone.
void ZrTypesDevicesDlg::OnJobReplaced() {
    // The entities may be freed already: forget them without touching them.
    m_highlight.clear();
    m_allGroups.clear();
    statistics.reset();
    fallbackAnalysis.reset();
    fallback = false;
    m_resultDlg->ClearList();
}

QLineEdit* ZrTypesDevicesDlg::Field(const char* name) const {
    return findChild<QLineEdit*>(QLatin1String(name));
}

// With a fallback only the four joint fields are written; the type and component fields keep their
// text, as paste pads say nothing about parts. Without any result nothing changes.
void ZrTypesDevicesDlg::updateCounts() {
    if (fallback) {
        if (!fallbackAnalysis) return;
        const ZrDeviceCounts c = CountPastePads(*fallbackAnalysis);
        Field("lineEdit_top_solder_num")->setText(QString::number(c.topJoints));
        Field("lineEdit_bot_solder_num")->setText(QString::number(c.bottomJoints));
        Field("lineEdit_all_solder_num")->setText(QString::number(c.allJoints));
        Field("lineEdit_solder_plug_num")->setText(QString::number(c.plugJoints));
        return;
    }
    if (!statistics) return;
    // If the statistics belong to another step, Stats returns an empty set, so the fields get the
    // figures of an empty classification rather than those of the old job.
    const ZrDeviceCounts c = CountDevices(Stats());
    const std::pair<const char*, int> fields[] = {
        {"lineEdit_top_smt", c.topTypes},           {"lineEdit_top_smt_num", c.topComponents},
        {"lineEdit_top_solder_num", c.topJoints},   {"lineEdit_bot_smt", c.bottomTypes},
        {"lineEdit_bot_smt_num", c.bottomComponents}, {"lineEdit_bot_solder_num", c.bottomJoints},
        {"lineEdit_all_smt", c.allTypes},           {"lineEdit_all_smt_num", c.allComponents},
        {"lineEdit_all_solder_num", c.allJoints},   {"lineEdit_all_plug", c.plugTypes},
        {"lineEdit_all_plug_num", c.plugComponents}, {"lineEdit_solder_plug_num", c.plugJoints},
    };
    for (const auto& f : fields) Field(f.first)->setText(QString::number(f.second));
}

// Returns a copy of the maps, but the entity pointers in them still refer to the job. The call can
// also clear the result list and m_allGroups, so callers fetch the statistics before they fill
// either.
ZrDeviceStatistics ZrTypesDevicesDlg::Stats() {
    if (!statistics) return ZrDeviceStatistics();
    // Statistics of another step (a job since replaced) name pads that may
    // no longer exist.
    if (statistics->step != WorkStep()) {
        OnJobReplaced();
        return ZrDeviceStatistics();
    }
    return statistics->GetStatistics();
}

// The reference points into s, so callers keep the statistics in a named local for as long as they
// use the groups.
const QMap<QString, ZrDeviceGroup>& ZrTypesDevicesDlg::SideGroups(const ZrDeviceStatistics& s, int side) const {
    switch (side) {
    case kTop:
        return s.topGroups;
    case kBottom:
        return s.bottomGroups;
    case kPlug:
        return s.plugGroups;
    default:
        return EmptyGroups();
    }
}

// Compares the shown text, not the statistics. A field that has not been filled yet is empty and
// does not count as zero.
bool ZrTypesDevicesDlg::IsZero(const char* field) const {
    return Field(field)->text() == QLatin1String("0");
}

// Rows follow the map's key order, and onShowEntys later uses the row as an offset into the same
// map. Sorting or filtering the rows here would make a click select another part's pads.
void ZrTypesDevicesDlg::ShowTypeList(int side) {
    m_side = side;
    m_resultDlg->listKind = 0;
    m_resultDlg->ClearList();
    m_listMode = 0;
    const ZrDeviceStatistics s = Stats();
    for (auto it = SideGroups(s, side).begin(); it != SideGroups(s, side).end(); ++it) m_resultDlg->AddListItem(it.key());
    m_resultDlg->activateWindow();
    m_resultDlg->show();
}

// Lists group by group and, within a group, by designator. With C1 and C2 under the first key and
// R1 under the second, R1 is row 2; onShowSmtNum counts through the groups the same way.
void ZrTypesDevicesDlg::ShowDesignatorList(int side) {
    m_side = side;
    m_resultDlg->listKind = 1;
    m_resultDlg->ClearList();
    m_listMode = 1;
    const ZrDeviceStatistics s = Stats();
    for (const ZrDeviceGroup& g : SideGroups(s, side))
        for (auto it = g.pads.begin(); it != g.pads.end(); ++it) m_resultDlg->AddListItem(it.key());
    m_resultDlg->activateWindow();
    m_resultDlg->show();
}

// Finds the layers anew on each call, so no layer pointer is kept across a job change. An entry
// can be null when the board lacks that layer; ShowLayers skips it.
std::vector<ZrLayerref*> ZrTypesDevicesDlg::SideLayers(int side) const {
    LayerAnalyze a;
    a.pStep = WorkStep();
    a.StartAnalyze();
    switch (side) {
    case kTop:
        return {a.pTopSignal, a.pTopSilk};
    case kBottom:
        return {a.pBotSignal, a.pBotSilk};
    case kWhole:
        return {a.pBotSignal, a.pBotSilk, a.pTopSignal, a.pTopSilk};
    case kPlug:
        return {a.pMainDrill};
    default:
        return {};
    }
}

// Hides everything first, so exactly the given layers remain visible, then redraws and has the
// layer panel updated through the bridge.
void ZrTypesDevicesDlg::ShowLayers(const std::vector<ZrLayerref*>& layers) {
    ZrStep* step = WorkStep();
    if (!step) return;
    step->SetAllLayerOff();
    for (ZrLayerref* layer : layers)
        if (layer) step->SetShowLayerref(layer, true);
    Workspace()->WorldRedraw();
    Q_EMIT winMsg->UpdateLP();
}

void ZrTypesDevicesDlg::ShowSideLayers() {
    if (WorkStep()) ShowLayers(SideLayers(m_side));
}

// Dereferences every remembered entity, so it may only run while they exist. When they may be
// freed, m_highlight is cleared directly instead.
void ZrTypesDevicesDlg::Unselect() {
    for (ZrEntity* e : m_highlight) e->SetSelected(false);
    m_highlight.clear();
}

// Adds to the selection and grows the caller's box, so several calls with one box end in a zoom
// that covers all their pads. It does not undo an earlier selection; that is Unselect's part.
void ZrTypesDevicesDlg::Select(const std::vector<ZrEntity*>& pads, BoundBox& box) {
    for (ZrEntity* e : pads) {
        if (!e) continue;
        e->SetSelected(true);
        m_highlight.push_back(e);
        box.Combine(e->GetBoundBox());
    }
}

void ZrTypesDevicesDlg::SelectGroups(const QMap<QString, ZrDeviceGroup>& groups, BoundBox& box) {
    for (const ZrDeviceGroup& g : groups)
        for (const std::vector<ZrEntity*>& pads : g.pads) Select(pads, box);
}

// Takes the box by value, so the margin does not reach the caller's copy. An invalid box, as when
// nothing was selected, leaves the view where it is.
void ZrTypesDevicesDlg::Zoom(BoundBox box, double margin) {
    ZrWorkspace* ws = Workspace();
    if (!ws || !box.IsValid()) return;
    box.Extend(margin);
    if (ZrContext* context = ws->GetActiveContext()) context->SetViewMatrix(box);
    ws->WorldRedraw();
}

void ZrTypesDevicesDlg::FrameAndZoom(const BoundBox& box) {
    ZrWorkspace* ws = Workspace();
    if (!ws || !box.IsValid()) return;
    if (ZrSpirit* overlay = ws->GetSpirit()) {
        // Removes what the overlay held, so frames of earlier picks do not pile up.
        overlay->ClearGeo();
        const AcGePoint2d corners[] = {{box.minx, box.miny}, {box.maxx, box.miny}, {box.maxx, box.maxy},
                                       {box.minx, box.maxy}};
        // The modulo closes the outline: segment 3 runs from corner 3 to corner (3 + 1) % 4 = 0.
        for (int i = 0; i < 4; ++i) overlay->AppendGeo(new ZrGeoSeg(corners[i], corners[(i + 1) % 4], kFrameHalfWidth));
    }
    Zoom(box, kFrameMargin);
}

void ZrTypesDevicesDlg::ListButton(const char* field, int side, bool designators) {
    if (IsZero(field)) return;
    if (designators)
        ShowDesignatorList(side);
    else
        ShowTypeList(side);
    // Must follow the list call, because ShowSideLayers takes the side from m_side, which that
    // call has just set.
    ShowSideLayers();
}

void ZrTypesDevicesDlg::on_pushButton_top_smt_components_clicked() {
    ListButton("lineEdit_top_smt", kTop, false);
}

void ZrTypesDevicesDlg::on_pushButton_sm_num_clicked() {
    ListButton("lineEdit_top_smt_num", kTop, true);
}

void ZrTypesDevicesDlg::on_pushButton_bot_com_clicked() {
    ListButton("lineEdit_bot_smt", kBottom, false);
}

void ZrTypesDevicesDlg::on_pushButton_bot_num_clicked() {
    ListButton("lineEdit_bot_smt_num", kBottom, true);
}

void ZrTypesDevicesDlg::on_pushButton_plug_com_clicked() {
    ListButton("lineEdit_all_plug", kPlug, false);
}

void ZrTypesDevicesDlg::on_pushButton_plug_count_clicked() {
    ListButton("lineEdit_all_plug_num", kPlug, true);
}

// Merges both sides by part key. With "0603;10k" holding R1 on top and R2 on the bottom, the list
// gets one row whose click selects both, while the type figure counts that key twice.
void ZrTypesDevicesDlg::on_pushButton_all_com_clicked() {
    m_allGroups.clear();
    if (IsZero("lineEdit_all_smt")) return;
    m_side = kWhole;
    m_resultDlg->ClearList();
    m_resultDlg->listKind = 0;
    m_listMode = 0;
    const ZrDeviceStatistics s = Stats();
    // A designator under the same key on both sides keeps its bottom pads.
    for (const QMap<QString, ZrDeviceGroup>* side : {&s.topGroups, &s.bottomGroups})
        for (auto g = side->begin(); g != side->end(); ++g)
            for (auto d = g->pads.begin(); d != g->pads.end(); ++d) m_allGroups[g.key()].pads[d.key()] = d.value();
    for (auto it = m_allGroups.begin(); it != m_allGroups.end(); ++it) m_resultDlg->AddListItem(it.key());
    m_resultDlg->activateWindow();
    m_resultDlg->show();
    if (!WorkStep()) return;
    LayerAnalyze a;
    a.pStep = WorkStep();
    a.StartAnalyze();
    // This list opens on the mask and silk layers, unlike SideLayers(kWhole), which gives signal
    // and silk.
    ShowLayers({a.pBotMask, a.pTopMask, a.pBotSilk, a.pTopSilk});
}

// Top designators come first, then bottom ones, the order onShowSmtNum expects. The visible layers
// stay as they are until a row is picked, since only then is the side known.
void ZrTypesDevicesDlg::on_pushButton_all_num_clicked() {
    if (IsZero("lineEdit_all_smt_num")) return;
    m_side = kWhole;
    m_resultDlg->listKind = 1;
    m_listMode = 1;
    m_resultDlg->ClearList();
    const ZrDeviceStatistics s = Stats();
    for (const QMap<QString, ZrDeviceGroup>* side : {&s.topGroups, &s.bottomGroups})
        for (const ZrDeviceGroup& g : *side)
            for (auto d = g.pads.begin(); d != g.pads.end(); ++d) m_resultDlg->AddListItem(d.key());
    m_resultDlg->activateWindow();
    m_resultDlg->show();
}

// Selects all joints behind a figure without opening a list. In a fallback there are no groups, so
// the given method shows the paste pads and m_side and m_listMode keep their values.
void ZrTypesDevicesDlg::SolderButton(const char* field, int side, void (ZrTypesDevicesDlg::*fallbackShow)()) {
    if (IsZero(field)) return;
    if (fallback) {
        (this->*fallbackShow)();
        return;
    }
    m_side = side;
    m_listMode = 0;
    Unselect();
    const ZrDeviceStatistics s = Stats();
    BoundBox box;
    // The whole board needs both maps here, because SideGroups would return an empty one for
    // kWhole.
    if (side == kWhole) {
        SelectGroups(s.topGroups, box);
        SelectGroups(s.bottomGroups, box);
    } else {
        SelectGroups(SideGroups(s, side), box);
        // A side without groups leaves the view and the layers alone.
        if (SideGroups(s, side).isEmpty()) return;
    }
    Zoom(box, kZoomMargin);
    ShowSideLayers();
}

void ZrTypesDevicesDlg::on_pushButton_topsolder_clicked() {
    SolderButton("lineEdit_top_solder_num", kTop, &ZrTypesDevicesDlg::ShowTopPastePads);
}

void ZrTypesDevicesDlg::on_pushButton_bot_sloder_clicked() {
    SolderButton("lineEdit_bot_solder_num", kBottom, &ZrTypesDevicesDlg::ShowBottomPastePads);
}

void ZrTypesDevicesDlg::on_pushButton_plug_solid_clicked() {
    SolderButton("lineEdit_solder_plug_num", kPlug, &ZrTypesDevicesDlg::ShowPlugPads);
}

void ZrTypesDevicesDlg::on_pushButton_all_solder_clicked() {
    SolderButton("lineEdit_all_solder_num", kWhole, &ZrTypesDevicesDlg::ShowAllPastePads);
}

void ZrTypesDevicesDlg::on_pushButton_close_clicked() {
    close();
}

void ZrTypesDevicesDlg::ShowPastePads(const std::vector<const std::vector<SmtShpShow>*>& lists) {
    ZrStep* step = WorkStep();
    // The shapes belong to the step that was analysed; after a job change they may be gone, so a
    // different step ends the call before they are touched.
    if (!fallbackAnalysis || !step || fallbackAnalysis->step != step) return;
    bool any = false;
    for (const auto* list : lists) any = any || !list->empty();
    // Checked before the layers are switched off; otherwise empty lists would leave a blank board.
    if (!any) {
        Workspace()->WorldRedraw();
        return;
    }
    step->SetAllLayerOff();
    BoundBox box;
    for (const auto* list : lists)
        for (const SmtShpShow& entry : *list)
            for (ZrGeoShape* shape : entry.shapes) {
                shape->SetSelected(true);
                box.Combine(shape->GetBoundBox());
            }
    // The whole board lists bottom then top; the first entry's layer of each.
    for (auto it = lists.rbegin(); it != lists.rend(); ++it)
        if (!(*it)->empty() && (*it)->front().layerref) step->SetShowLayerref((*it)->front().layerref, true);
    box.Extend(kZoomMargin);
    if (ZrContext* context = Workspace()->GetActiveContext()) context->SetViewMatrix(box);
    Q_EMIT winMsg->UpdateLP();
    Workspace()->WorldRedraw();
}

// Tests the analysis itself, because the address of its list is formed before ShowPastePads can
// make its own check. Only the pointer is passed; the list is not copied.
void ZrTypesDevicesDlg::ShowTopPastePads() {
    if (fallbackAnalysis) ShowPastePads({&fallbackAnalysis->topPasteList});
}

void ZrTypesDevicesDlg::ShowBottomPastePads() {
    if (fallbackAnalysis) ShowPastePads({&fallbackAnalysis->botPasteList});
}

void ZrTypesDevicesDlg::ShowPlugPads() {
    if (fallbackAnalysis) ShowPastePads({&fallbackAnalysis->topPlugList});
}

void ZrTypesDevicesDlg::ShowAllPastePads() {
    if (fallbackAnalysis) ShowPastePads({&fallbackAnalysis->topPasteList, &fallbackAnalysis->botPasteList});
}

void ZrTypesDevicesDlg::onShowEntys(int row) {
    Unselect();
    const ZrDeviceStatistics s = Stats();
    if (m_listMode != 0) return;
    // The whole-board list was filled from m_allGroups, so the row counts in that merged map; a
    // single side is looked up in the current statistics.
    const QMap<QString, ZrDeviceGroup>& groups = m_side == kWhole ? m_allGroups : SideGroups(s, m_side);
    // Also catches a row from a list whose groups have since been dropped: the map is then empty
    // and no row is in range.
    if (row < 0 || row >= groups.size()) return;
    BoundBox box;
    for (const std::vector<ZrEntity*>& pads : (groups.begin() + row)->pads) Select(pads, box);
    Zoom(box, kZoomMargin);
}

// Rebuilds the row order of the designator list and takes the entry at the row. With three
// designators on top and two on the bottom, row 3 of the whole-board list is the first bottom one
// and is shown on the bottom layers.
void ZrTypesDevicesDlg::onShowSmtNum(int row) {
    Unselect();
    const ZrDeviceStatistics s = Stats();
    if (m_listMode != 1 || row < 0) return;
    const bool whole = m_side == kWhole;
    std::vector<std::pair<int, const std::vector<ZrEntity*>*>> designators;  // side, pads
    const int sides[] = {kTop, kBottom};
    for (int side : sides) {
        // A single side needs one pass only: the first pass already reads the groups of m_side,
        // and a second would add them again. The stored side then has no meaning and is not used.
        if (!whole && side != kTop) break;
        const QMap<QString, ZrDeviceGroup>& groups = whole ? SideGroups(s, side) : SideGroups(s, m_side);
        for (const ZrDeviceGroup& g : groups)
            for (const std::vector<ZrEntity*>& pads : g.pads) designators.emplace_back(side, &pads);
    }
    if (row >= static_cast<int>(designators.size())) return;
    BoundBox box;
    Select(*designators[row].second, box);
    // The layers of a single side were switched when its list opened, so only the view moves.
    if (!whole) {
        Zoom(box, kZoomMargin);
        return;
    }
    ZrStep* step = WorkStep();
    if (!step) return;
    LayerAnalyze a;
    a.pStep = step;
    a.StartAnalyze();
    const bool top = designators[row].first == kTop;
    // Shows mask and silk of the picked designator's side alone, so that pads of the other side do
    // not cover it.
    step->SetAllLayerOff();
    for (ZrLayerref* layer : {top ? a.pTopMask : a.pBotMask, top ? a.pTopSilk : a.pBotSilk})
        if (layer) step->SetShowLayerref(layer, true);
    Q_EMIT winMsg->UpdateLP();
    FrameAndZoom(box);
}

void ZrTypesDevicesDlg::onShowSolder(int) {}

// Stats has to come before Unselect: on a changed step it empties m_highlight, and Unselect would
// otherwise write to entities of the old job.
void ZrTypesDevicesDlg::onCloseEventSignals() {
    ZrStep* step = WorkStep();
    if (!step) return;
    Stats();  // forgets the lists of a job since replaced
    // The step clears the layers it shows; the pads selected here may lie on
    // layers hidden since, so they are unselected by name as well.
    Unselect();
    step->ClearEntitySelected();
    Workspace()->WorldRedraw();
}
