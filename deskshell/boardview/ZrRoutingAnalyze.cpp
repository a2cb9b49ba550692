/*
 * Runs the rout analysis on a chosen frame layer and an optional drill layer, then builds cutter
 * paths from the data layer and shows their count and length. The two buttons are two stages
 * linked only through the board: Analysis leaves layers whose names end in "data", and Generate
 * looks for exactly one of them. Before either stage replaces layers, the other windows are told
 * to let go of them; afterwards LayersChanged announces the new state. InitLayers fills the
 * choices and is run again when the board changes from elsewhere.
 */
#include "deskshell/boardview/ZrRoutingAnalyze.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "auditcore/outline/RoutingAnalyze.h"
#include "auditcore/outline/RoutingToolPath.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/ZrAuditRout.h"
#include "deskshell/boardview/ZrDialogButtons.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrMessageBox.h"

// These texts are only marked for translation here, since no translator is loaded when static data
// is set up. Tell receives them through tr() at the time they are shown.
const char* const ZrRoutingAnalyze::kNoOutlineText =
    QT_TR_NOOP("No closed board outline was found on the rout data layer, so no rout length can be given.");
const char* const ZrRoutingAnalyze::kBadDiameterText = QT_TR_NOOP("Every knife diameter must be greater than 0 mm.");

namespace {

// The layer of a combo entry, as a plain pointer value.
QVariant LayerData(ZrLayer* layer) {
    // findData and currentData depend on this one form of wrapping: an entry must be stored,
    // searched and read back as void*, or it will not match.
    return QVariant::fromValue(static_cast<void*>(layer));
}

QLineEdit* MakeField(QWidget* parent, const char* name, const QString& text, bool readOnly) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(readOnly);
    return field;
}

// A field with its unit after it, as one form row.
QWidget* WithUnit(QWidget* parent, QLineEdit* field, const QString& unit) {
    // Adding the field to this layout makes the row its parent, whatever parent it was created
    // with, so the row owns both field and unit label.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    auto* label = new QLabel(unit, row);
    label->setMinimumWidth(24);
    layout->addWidget(label);
    return row;
}

}  // namespace

ZrRoutingAnalyze::ZrRoutingAnalyze(QWidget* parent) : ZrDialog(parent) {
    setObjectName(QStringLiteral("ZrRoutingAnalyze"));
    setWindowTitle(tr("ZrRoutingAnalyze"));
    resize(336, 361);
    BuildForm();
    // Runs after BuildForm because it finds btn_rout and btn_gen by the object names set there.
    QMetaObject::connectSlotsByName(this);
}

void ZrRoutingAnalyze::BuildForm() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);

    auto* params = new QGroupBox(tr("Params"), this);
    auto* paramForm = new QFormLayout(params);
    comboBox_gko = new QComboBox(params);
    comboBox_gko->setObjectName(QStringLiteral("comboBox_gko"));
    comboBox_drl = new QComboBox(params);
    comboBox_drl->setObjectName(QStringLiteral("comboBox_drl"));
    paramForm->addRow(tr("Frame :"), comboBox_gko);
    paramForm->addRow(tr("Drill :"), comboBox_drl);
    lineEdit_big = MakeField(params, "lineEdit_big", QStringLiteral("1.6"), false);
    lineEdit_mid = MakeField(params, "lineEdit_mid", QStringLiteral("1.0"), false);
    lineEdit_small = MakeField(params, "lineEdit_small", QStringLiteral("0.8"), false);
    // One validator serves all three fields. It has no lower limit, so 0 and negative numbers can
    // be typed and ReadDiameters has to test for them.
    auto* validator = new QDoubleValidator(this);
    const QString mm = tr("mm");
    paramForm->addRow(tr("Big Knife Diameter :"), WithUnit(params, lineEdit_big, mm));
    paramForm->addRow(tr("Mid Knife Diameter :"), WithUnit(params, lineEdit_mid, mm));
    paramForm->addRow(tr("Small Knife Diameter :"), WithUnit(params, lineEdit_small, mm));
    for (QLineEdit* field : {lineEdit_big, lineEdit_mid, lineEdit_small}) field->setValidator(validator);
    outer->addWidget(params);

    auto* solution = new QGroupBox(tr("Solution"), this);
    auto* solutionForm = new QFormLayout(solution);
    lineEdit_routcnt = MakeField(solution, "lineEdit_routcnt", QStringLiteral("0"), true);
    lineEdit_routlen = MakeField(solution, "lineEdit_routlen", QString(), true);
    lineEdit_unitrout = MakeField(solution, "lineEdit_unitrout", QString(), true);
    solutionForm->addRow(tr("Rout Count"), lineEdit_routcnt);
    solutionForm->addRow(tr("Rout Len"), lineEdit_routlen);
    solutionForm->addRow(tr("Unit Rout"), lineEdit_unitrout);
    outer->addWidget(solution);
    outer->addStretch(1);

    QHBoxLayout* buttons =
        NewButtonRow(this, {{&btn_rout, "btn_rout", tr("Analysis")}, {&btn_gen, "btn_gen", tr("Generate")}});
    outer->addLayout(buttons);
}

// Uses two decimals and no space before the unit: 12.3 becomes "12.30m".
QString ZrRoutingAnalyze::MetreText(double metres) {
    return QString::number(metres, 'f', 2) + QStringLiteral("m");
}

// Gives null when any link from the window messages to the work step is absent. A non-null result
// therefore also tells callers that winMsg and its workspace exist.
ZrStep* ZrRoutingAnalyze::WorkStep() const {
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    return job ? job->GetWorkStep() : nullptr;
}

// Rebuilds both layer lists and preselects likely layers. Returns false when there is no job or it
// has no layers; the lists then hold only the <NULL> entry.
bool ZrRoutingAnalyze::InitLayers() {
    HideBoardNotice();
    for (QComboBox* combo : {comboBox_gko, comboBox_drl}) {
        combo->clear();
        // Carries no data and sits at index 0, which the other methods read as no layer chosen.
        combo->addItem(tr("<NULL>"));
    }
    ZrStep* step = WorkStep();
    ZrJob* job = step ? step->GetJob() : nullptr;
    if (!job) return false;
    const ZrLayerref* frameRef = ZrAuditRout::FrameLayer(step);
    // A layer named "set" takes precedence; the one found by FrameLayer is used only when the job
    // has none.
    ZrLayer* frame = job->GetLayer(L"set");
    if (!frame && frameRef) frame = frameRef->GetLayer();
    const std::vector<ZrLayer*> layers = job->GetLayers();
    if (layers.empty()) return false;
    for (ZrLayer* layer : layers) {
        const QVariant data = LayerData(layer);
        const QString name = QString::fromWCharArray(layer->GetName());
        comboBox_gko->addItem(name, data);
        comboBox_drl->addItem(name, data);
        // The entry just added is the last one, so its index is the count less one: after <NULL>,
        // a first layer and the frame, the count is 3 and index 2 is selected. Without a match the
        // combo stays on <NULL>.
        if (layer == frame) comboBox_gko->setCurrentIndex(comboBox_gko->count() - 1);
    }
    const ZrLayerref* drill = ZrAuditRout::BusiestDrillLayer(step);
    const int drillIndex = drill ? comboBox_drl->findData(LayerData(drill->GetLayer())) : -1;
    // findData gives -1 for a layer that is not listed, and index 0 is <NULL>, so only an index
    // above 0 is a real drill layer.
    comboBox_drl->setCurrentIndex(drillIndex > 0 ? drillIndex : 0);
    lineEdit_routlen->setText(QStringLiteral("0.0"));
    lineEdit_unitrout->setText(QStringLiteral("0.0"));
    return true;
}

bool ZrRoutingAnalyze::CurrentLayerref(QComboBox* combo, ZrStep* step, ZrLayerref*& out) const {
    out = nullptr;
    // The <NULL> entry has no data, so its value reads back as a null pointer and the lookup fails
    // here.
    auto* layer = static_cast<ZrLayer*>(combo->currentData().value<void*>());
    if (!layer) return false;
    // Looked up by identity only: an entry whose layer has since gone finds nothing.
    out = step->GetLayerrefByLayer(layer);
    return out != nullptr;
}

// The match is on the end of the name and is case-sensitive: "setdata" counts, "setDATA" does not.
// A null step gives an empty list.
std::vector<ZrLayerref*> ZrRoutingAnalyze::DataLayers(ZrStep* step) {
    std::vector<ZrLayerref*> out;
    if (!step) return out;
    for (ZrLayerref* l : step->GetAllLayerref())
        if (l->GetLayer() && QString::fromWCharArray(l->GetLayer()->GetName()).endsWith(QLatin1String("data")))
            out.push_back(l);
    return out;
}

void ZrRoutingAnalyze::Tell(const QString& text) {
    ZrMessageBox box(this);
    box.setBoxWidth(450);
    box.setText(text);
    box.addButton(QMessageBox::Ok);
    box.exec();
}

// Queued, so the modal box opens once control is back in the event loop and not in the middle of
// the running analysis. The text is copied into the call, and with the dialog as context the call
// is dropped if the dialog is destroyed first.
void ZrRoutingAnalyze::QueueWarning(const QString& text) {
    QMetaObject::invokeMethod(
        this, [this, text] { Tell(text); }, Qt::QueuedConnection);
}

void ZrRoutingAnalyze::LayersChanged() {
    Q_EMIT winMsg->UpdateLayer();
    // The flag is up only during the notification, so that BoardChanged ignores the dialog's own
    // change and the chosen layers and figures stay. It relies on that call arriving before
    // NotifyBoardChanged returns. Callers must have a workspace, as nothing is checked here.
    m_ownChange = true;
    winMsg->workspace->NotifyBoardChanged(ZrWorkspace::BoardChange::Layers);
    m_ownChange = false;
    winMsg->workspace->WorldRedraw();
}

void ZrRoutingAnalyze::BoardChanged(ZrBoardChange change) {
    // Its own analysis keeps the choices and the figures it shows.
    if (m_ownChange) return;
    // InitLayers resets the two length fields but not the count, which is why the count is cleared
    // separately. Its result tells the notice whether there are layers to choose from.
    const bool listed = InitLayers();
    lineEdit_routcnt->setText(QStringLiteral("0"));
    ShowBoardNotice(this, change, listed, false);
}

void ZrRoutingAnalyze::on_btn_rout_clicked() {
    ZrStep* step = WorkStep();
    if (!step || comboBox_gko->currentIndex() <= 0) return;
    ZrLayerref* frame = nullptr;
    ZrLayerref* drill = nullptr;
    if (!CurrentLayerref(comboBox_gko, step, frame)) return;
    // The drill layer is optional: <NULL> leaves it null and the analysis goes on. A drill layer
    // that was chosen but no longer exists on the step stops it instead.
    if (comboBox_drl->currentIndex() > 0 && !CurrentLayerref(comboBox_drl, step, drill)) return;

    RoutingAnalyze analysis;
    analysis.routLayer = frame;
    analysis.drillLayer = drill;
    analysis.warningCallback = [this](const std::wstring& text) { QueueWarning(QString::fromStdWString(text)); };
    // The analysis replaces an earlier data layer of the same name: the
    // windows drop whatever points into it while it is still there.
    Q_EMIT winMsg->UpdateLayer();
    analysis.StartAnalyze();
    // The data layers are looked up after the analysis, since layer pointers taken before it could
    // belong to one that was replaced.
    for (ZrLayerref* data : DataLayers(step)) step->SetWorkLayerref(data, true);
    LayersChanged();
}

// An empty or unreadable field converts to 0 and is refused along with zero and negative values.
// The outputs are written even on failure, so callers must check the result before using them.
bool ZrRoutingAnalyze::ReadDiameters(double& big, double& mid, double& small) {
    big = lineEdit_big->text().toDouble();
    mid = lineEdit_mid->text().toDouble();
    small = lineEdit_small->text().toDouble();
    if (big > 0 && mid > 0 && small > 0) return true;
    Tell(tr(kBadDiameterText));
    return false;
}

void ZrRoutingAnalyze::on_btn_gen_clicked() {
    ZrStep* step = WorkStep();
    if (!step) return;
    const std::vector<ZrLayerref*> data = DataLayers(step);
    // Cutter paths are built only when there is exactly one data layer; with none or several, the
    // usage record and the refresh below still happen.
    if (data.size() == 1) GenerateOn(data.front());
    ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(kUsageRecord));
    LayersChanged();
}

// Reads the diameters before anything else, so that a refused value leaves the board and the shown
// figures as they were.
void ZrRoutingAnalyze::GenerateOn(ZrLayerref* dataLayer) {
    RoutingToolPath paths;
    if (!ReadDiameters(paths.firstToolDiameter, paths.secondToolDiameter, paths.thirdToolDiameter)) return;
    paths.routLayerref = dataLayer;
    // The builder replaces an earlier cutter-path layer: the windows let go of it first.
    Q_EMIT winMsg->UpdateLayer();
    paths.CreateToolPath();
    // Must follow CreateToolPath, whose paths it measures. False means no lengths are available:
    // both then show "0.00m", while the count still gives the paths built.
    const bool measured = paths.TempWriteLog();
    lineEdit_routcnt->setText(QString::number(paths.toolPaths.size()));
    lineEdit_routlen->setText(MetreText(measured ? paths.routTravel : 0.0));
    lineEdit_unitrout->setText(MetreText(measured ? paths.routTravelPerSquareMetre : 0.0));
    // Comes last because the box is modal and holds up the method until it is closed; the fields
    // already show their new values behind it.
    if (!measured) Tell(tr(kNoOutlineText));
}
