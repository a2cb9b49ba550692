/*
 * Turns the numbers typed into a form into a panel drawn on a layer of the open job, and passes
 * the result on through signals. The form is the input and the held AutoSet keeps the parameters
 * and results of the last build. A build checks the form, prepares the target layer, copies the
 * form into the builder and runs it, in that order, because preparing may empty a layer. Job and
 * step are looked up through the event bridge on each call and may be absent. Changes of the board
 * refill the layer choice, and another design also resets the builder.
 */
#include "deskshell/tools/ZrAutoSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFrame>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "auditcore/outline/AutoSet.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrDerivedLayer.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "geometry/ZrMath.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/tools/ZrAutoSetForm.h"

namespace {

// The attribute that marks a layer made by the panel builder.
const char kSetLayerMark[] = "autoset_set_layer";
// Lengths at or below this count as zero when the form decides whether a rail or a gap is present.
const double kTiny = 1e-8;
const int kPanelBuiltRecord = 23;

// Blank or unreadable text gives 0, so an empty rail or gap field means none.
double Number(const QLineEdit* edit) {
    return edit->text().toDouble();
}

// Blank text gives 0, which BuildRefusal then turns away as a count below 1.
int Count(const QLineEdit* edit) {
    return edit->text().toInt(nullptr, 10);
}

QString TwoDecimals(double value) {
    return QString::number(value, 'f', 2);
}

// Equality within the geometry library's tolerance, for lengths that have been through text.
bool Same(double a, double b) {
    return ZrMath::Compare(a, b, COMPARE_EQUAL, ZrGeoLib::g_tol);
}

// The outline layer the board-size analysis stored in the step, when it is
// still one of the step's layers.
const ZrLayer* StoredOutlineLayer(ZrStep* step) {
    Attribute* table = step->GetObjectAttribute();
    _variant_t value;
    if (!table || !table->GetValue("ptr_Step_profileGko", value)) return nullptr;
    // The stored pointer may outlive its layer, so it is only compared with the step's current
    // layers and never dereferenced. The layer returned comes from the matching list entry.
    const ZrLayerref* stored = value.GetPointerAs<ZrLayerref>();
    for (ZrLayerref* ref : step->GetAllLayerref())
        if (ref == stored) return ref->GetLayer();
    return nullptr;
}

}  // namespace

ZrAutoSet::ZrAutoSet(QWidget* parent) : ZrDialog(parent), ui(std::make_unique<Ui_ZrAutoSet>()) {
    // The static local makes the registration run once, however many dialogs are built.
    static const int layerType = qRegisterMetaType<ZrLayer*>("ZrLayer*");
    Q_UNUSED(layerType);
    ui->setupUi(this);
    // Validators without a range let zero and negative numbers through, so BuildRefusal has to
    // check the counts and rail widths itself.
    ui->lineEdit_xcnt->setValidator(new QIntValidator(this));
    ui->lineEdit_ycnt->setValidator(new QIntValidator(this));
    for (QLineEdit* edit : {ui->lineEdit_L, ui->lineEdit_R, ui->lineEdit_T, ui->lineEdit_B, ui->lineEdit_xgap,
                            ui->lineEdit_ygap, ui->lineEdit_gyb_gap_x, ui->lineEdit_gyb_gap_y,
                            ui->lineEdit_markpoint_size, ui->lineEdit_loc_point_size})
        edit->setValidator(new QDoubleValidator(this));
    // Stays hidden until on_change_set_mode receives an index other than 0.
    ui->frame_rot_mir->hide();
    ui->checkBox_xDir->setChecked(true);
    ui->checkBox_yDir->setChecked(false);
    ConnectForm();
}

ZrAutoSet::~ZrAutoSet() = default;

void ZrAutoSet::ConnectForm() {
    connect(ui->combobox_setmode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZrAutoSet::on_change_set_mode);
    connect(ui->btn_apply, &QPushButton::clicked, this, &ZrAutoSet::on_btn_apply_clicked);
    connect(ui->btn_utilization, &QPushButton::clicked, this, &ZrAutoSet::on_btn_utilization_clicked);
    connect(ui->pushButton_stampHole, &QPushButton::clicked, this, &ZrAutoSet::on_pushButton_stampHole_clicked);
    // textEdited fires for typing but not for setText, so filling the form from code does not
    // reach these slots. That is why initSetData calls updateParamVisibility itself.
    connect(ui->lineEdit_L, &QLineEdit::textEdited, this, &ZrAutoSet::on_lineEdit_L_textEdited);
    connect(ui->lineEdit_R, &QLineEdit::textEdited, this, &ZrAutoSet::on_lineEdit_R_textEdited);
    connect(ui->lineEdit_T, &QLineEdit::textEdited, this, &ZrAutoSet::on_lineEdit_T_textEdited);
    connect(ui->lineEdit_B, &QLineEdit::textEdited, this, &ZrAutoSet::on_lineEdit_B_textEdited);
    connect(ui->checkBox_markPoint, &QCheckBox::toggled, this, &ZrAutoSet::on_checkBox_markPoint_toggled);
}

// Null without a bridge. Job and WorkStep pass that null on, so a caller needs to test only the
// last pointer it asks for.
ZrWorkspace* ZrAutoSet::Workspace() const {
    return winMsg ? winMsg->workspace : nullptr;
}

ZrJob* ZrAutoSet::Job() const {
    ZrWorkspace* ws = Workspace();
    return ws ? ws->GetCurJob() : nullptr;
}

ZrStep* ZrAutoSet::WorkStep() const {
    ZrJob* job = Job();
    return job ? job->GetWorkStep() : nullptr;
}

bool ZrAutoSet::IsSetLayer(const ZrLayer* layer) { return IsDerivedLayer(layer, kSetLayerMark); }

void ZrAutoSet::ShowMessage(const QString& text) {
    ZrMessageBox box(this);
    box.setText(text);
    box.addButton(QMessageBox::Ok);
    box.exec();
}

// ------------------------------------------------------------ form state

void ZrAutoSet::updateParamVisibility() {
    const double widths[] = {Number(ui->lineEdit_L), Number(ui->lineEdit_R), Number(ui->lineEdit_T),
                             Number(ui->lineEdit_B)};
    // One rail of at least 3.0 is enough to offer mark points, while any rail above zero shows the
    // rail gap fields. With widths 2.5, 0, 0, 0 only the gap fields appear; with 3, 0, 0, 0 both
    // do.
    const bool markRail = std::any_of(std::begin(widths), std::end(widths), [](double w) { return w >= 3.0; });
    const bool anyRail = std::any_of(std::begin(widths), std::end(widths), [](double w) { return w > kTiny; });
    ui->widget_markpoint->setVisible(markRail);
    ui->widget_mark_point_param->setVisible(ui->checkBox_markPoint->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{ui->label_6_x_gyb_gap, ui->lineEdit_gyb_gap_x,
                                                      ui->label_15_y_gyb_gap, ui->lineEdit_gyb_gap_y})
        w->setVisible(anyRail);
}

// Gives text such as 100.00X80.50. It reads the builder without a test, so one must exist before
// the call.
QString ZrAutoSet::SizeText() const {
    return TwoDecimals(m_autoSet->setWidth) + QStringLiteral("X") + TwoDecimals(m_autoSet->setHeight);
}

// Writes only lengths, counts and size. The mode, mark point and direction controls keep what the
// user chose, and the next build reads them from the form.
void ZrAutoSet::FillFromBuilder() {
    const AutoSet& s = *m_autoSet;
    ui->lineEdit_L->setText(TwoDecimals(s.craftLeft));
    ui->lineEdit_R->setText(TwoDecimals(s.craftRight));
    ui->lineEdit_T->setText(TwoDecimals(s.craftTop));
    ui->lineEdit_B->setText(TwoDecimals(s.craftBottom));
    ui->lineEdit_xgap->setText(TwoDecimals(s.gapX));
    ui->lineEdit_ygap->setText(TwoDecimals(s.gapY));
    ui->lineEdit_xcnt->setText(QString::number(s.countX));
    ui->lineEdit_ycnt->setText(QString::number(s.countY));
    // Six significant digits without padding, so 0.125 stays 0.125 where two fixed decimals would
    // round it.
    ui->lineEdit_gyb_gap_x->setText(QString::number(s.craftGapX, 'g', 6));
    ui->lineEdit_gyb_gap_y->setText(QString::number(s.craftGapY, 'g', 6));
    ui->lineEdit_size->setText(SizeText());
}

bool ZrAutoSet::initSetData() {
    ZrJob* job = Job();
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return false;
    // An existing builder is kept, so reopening the form shows the last parameters again.
    if (!m_autoSet) m_autoSet = std::make_unique<AutoSet>();

    ui->comboBox->clear();
    // This entry carries no layer, so reading its data gives null and a build falls back on the
    // step's profile.
    ui->comboBox->addItem(tr("NULL"));
    ui->comboBox->setCurrentIndex(0);
    const ZrLayer* outline = StoredOutlineLayer(step);
    const std::vector<ZrLayer*> layers = job->GetLayers();
    for (ZrLayer* layer : layers) {
        ui->comboBox->addItem(QString::fromStdWString(layer->GetName()), QVariant::fromValue(layer));
        // The item just added is the last one, hence count minus 1. Without a stored outline
        // nothing matches and the first entry stays selected.
        if (layer == outline) ui->comboBox->setCurrentIndex(ui->comboBox->count() - 1);
    }
    // By now the list holds only its empty entry, and the other fields have not been touched.
    if (layers.empty()) return false;

    // The source is resolved afresh from the layer choice at each build, so no pointer to an
    // earlier one is kept.
    m_autoSet->outlineLayer = nullptr;
    ui->lineEdit_set->setText(QStringLiteral("set"));
    FillFromBuilder();
    updateParamVisibility();
    return true;
}

bool ZrAutoSet::hasSetLayer() {
    const QString name = ui->lineEdit_set->text();
    ZrJob* job = Job();
    if (name.isEmpty() || !job) return false;
    return IsSetLayer(job->GetLayer(name.toStdWString().c_str()));
}

int ZrAutoSet::getSetCount() {
    if (!m_autoSet) return 1;
    // Each factor is raised to at least 1, so 3 columns by 0 rows count as 3 and the result is
    // never 0.
    return std::max(1, m_autoSet->countX) * std::max(1, m_autoSet->countY);
}

void ZrAutoSet::resetAutoSet() {
    // Replacing the object also drops its results and its pointers into the old job. Without a
    // builder nothing is made.
    if (m_autoSet) m_autoSet = std::make_unique<AutoSet>();
}

void ZrAutoSet::BoardChanged(ZrBoardChange change) {
    // The dialog's own notice must not refill the form in the middle of a build, and an edit
    // leaves the list of layers as it was.
    if (m_ownChange || change == ZrBoardChange::Edit) return;
    const bool otherDesign = change == ZrBoardChange::Job || change == ZrBoardChange::OtherDesign;
    // Read before initSetData, which may create a builder and would make the answer true every
    // time.
    const bool held = m_autoSet != nullptr;
    if (otherDesign) {
        // The reset comes before the refill below, so the form then shows the defaults and not the
        // previous design's values.
        resetAutoSet();
        Q_EMIT UpdateTotalSet(1);
    }
    // The layer choice holds the job's layers: listed again, or emptied.
    const bool listed = isVisible() && initSetData();
    // initSetData can stop before it clears the list, and a hidden dialog does not call it at all.
    // Clearing here keeps pointers to layers that may be gone out of the choice.
    if (!listed) {
        ui->comboBox->clear();
        ui->comboBox->addItem(tr("NULL"));
    }
    ShowBoardNotice(this, change, listed && !otherDesign, held);
}

// Works from the form and not from the builder. For 2 columns, 3 rows and an x gap of 1 the
// untranslated text is "DFM Set Data:( mode; 2X3; Set Gap: X1.00Y0.00;)", with the chosen mode's
// name in place of mode.
QString ZrAutoSet::getSetNoteInfo() {
    const int columns = Count(ui->lineEdit_xcnt);
    const int rows = Count(ui->lineEdit_ycnt);
    const QString gapX = TwoDecimals(Number(ui->lineEdit_xgap));
    const QString gapY = TwoDecimals(Number(ui->lineEdit_ygap));
    const QString left = TwoDecimals(Number(ui->lineEdit_L));
    const QString right = TwoDecimals(Number(ui->lineEdit_R));
    const QString top = TwoDecimals(Number(ui->lineEdit_T));
    const QString bottom = TwoDecimals(Number(ui->lineEdit_B));
    const QString railX = TwoDecimals(Number(ui->lineEdit_gyb_gap_x));
    const QString railY = TwoDecimals(Number(ui->lineEdit_gyb_gap_y));
    if (columns < 1 || rows < 1) return QString();
    const QString zero = QStringLiteral("0.00");
    const QStringList all = {gapX, gapY, left, right, top, bottom, railX, railY};
    // The rounded texts are compared, so a single board with a gap of 0.004 reads as 0.00 and
    // gives no note.
    if (columns <= 1 && rows <= 1 && std::all_of(all.begin(), all.end(), [&](const QString& v) { return v == zero; }))
        return QString();

    auto nonZero = [](const QString& v) { return std::fabs(v.toDouble()) > kTiny; };
    QString note = tr("DFM Set Data:") + QStringLiteral("( ") + ui->combobox_setmode->currentText() +
                   QStringLiteral("; ") + QStringLiteral("%1X%2").arg(columns).arg(rows) + QStringLiteral(";");
    if (nonZero(gapX) || nonZero(gapY))
        note += QStringLiteral(" ") + tr("Set Gap") + QStringLiteral(": ") + QStringLiteral("X%1Y%2;").arg(gapX, gapY);
    if (nonZero(left) || nonZero(right) || nonZero(top) || nonZero(bottom))
        note += QStringLiteral(" ") + tr("Craft side") + QStringLiteral(":") + tr("Left") + left + QStringLiteral(",") +
                tr("Right") + right + QStringLiteral(",") + tr("Top") + top + QStringLiteral(",") + tr("Bottom") +
                bottom + QStringLiteral(";");
    if (nonZero(railX) || nonZero(railY))
        note += QStringLiteral(" ") + tr("Craft side Gap") + QStringLiteral(":") +
                QStringLiteral("X%1,Y%2").arg(railX, railY);
    return note + QStringLiteral(")");
}

// ------------------------------------------------------------------ build

QString ZrAutoSet::BuildRefusal(ZrJob* job, ZrStep* step, ZrLayerref*& source) const {
    const QString name = ui->lineEdit_set->text();
    if (name.isEmpty()) return tr("Set Name is NULL !");
    ZrLayer* existing = job->GetLayer(name.toStdWString().c_str());
    // An unmarked layer was not made by this dialog, and going on would let PrepareSetLayer empty
    // it.
    if (existing && !IsSetLayer(existing))
        return tr("The layer %1 is not a panel layer and is kept: choose another Set Name !").arg(name);

    source = nullptr;
    // The item's layer is only compared with the step's layers, never used
    // itself: it may come from a job that was closed since.
    if (ui->comboBox->currentIndex() >= 0)
        source = step->GetLayerrefByLayer(ui->comboBox->currentData().value<ZrLayer*>());
    // The board shape must come from a chosen layer or from the step's profile; a null source is
    // accepted only when a profile exists.
    if (!source && step->GetAllProfileGeoShape().empty()) return tr("No Selected Layer, No Profile !");
    // PrepareSetLayer clears the target before the build reads the source, so using one layer as
    // both would wipe the outline.
    if (source && existing && source->GetLayer() == existing)
        return tr("The set layer cannot be its own source: choose another Orig Layer !");

    if (Count(ui->lineEdit_xcnt) < 1 || Count(ui->lineEdit_ycnt) < 1)
        return tr("The x count and the y count must be at least 1 !");
    for (const QLineEdit* rail : {ui->lineEdit_L, ui->lineEdit_R, ui->lineEdit_T, ui->lineEdit_B})
        if (Number(rail) < 0) return tr("The craft side widths must not be negative !");
    return QString();
}

ZrLayerref* ZrAutoSet::PrepareSetLayer(ZrJob* job, ZrStep* step, const std::wstring& name) {
    ZrLayer* layer = job->GetLayer(name.c_str());
    if (layer) {
        // A layer can be in the job without a reference in this step. The code then falls through
        // and adds only the reference.
        if (ZrLayerref* ref = step->GetLayerrefByLayer(layer)) {
            // Applying again replaces the previous panel.
            ref->ClearAllEntity();
            ref->ClearAllSymbol();
            ref->ClearAllGeoShape();
            return ref;
        }
    } else {
        layer = ZrLayer::Create();
        layer->SetName(name.c_str());
        layer->SetColor(ZrColor::GetFreeColor());
        // The mark is what lets a later build under the same name recognise the layer and reuse
        // it.
        MarkDerivedLayer(layer, kSetLayerMark);
        job->AppendLayer(layer);
    }
    ZrLayerref* ref = ZrLayerref::Create();
    ref->SetLayer(layer);
    ref->setJob(job);
    step->AppendLayerref(ref);
    return ref;
}

void ZrAutoSet::CopyFormToBuilder(ZrStep* step, ZrLayerref* source, ZrLayerref* target) {
    AutoSet& s = *m_autoSet;
    s.craftLeft = Number(ui->lineEdit_L);
    s.craftRight = Number(ui->lineEdit_R);
    s.craftTop = Number(ui->lineEdit_T);
    s.craftBottom = Number(ui->lineEdit_B);
    s.gapX = Number(ui->lineEdit_xgap);
    s.gapY = Number(ui->lineEdit_ygap);
    s.countX = Count(ui->lineEdit_xcnt);
    s.countY = Count(ui->lineEdit_ycnt);
    s.markPoint = ui->checkBox_markPoint->isChecked();
    s.locationSize = Number(ui->lineEdit_loc_point_size);
    s.markSize = Number(ui->lineEdit_markpoint_size);
    s.mode = ui->combobox_setmode->currentIndex();
    // One set of direction boxes serves both modes.
    s.rotateX = s.mirrorX = ui->checkBox_xDir->isChecked();
    s.rotateY = s.mirrorY = ui->checkBox_yDir->isChecked();
    s.rotateFirst = s.mirrorFirst = ui->checkBox_fst->isChecked();
    s.craftGapX = Number(ui->lineEdit_gyb_gap_x);
    s.craftGapY = Number(ui->lineEdit_gyb_gap_y);
    // Null here means the step's profile serves as the outline.
    s.outlineLayer = source;
    s.step = step;
    s.setLayer = target;
}

void ZrAutoSet::on_btn_apply_clicked() {
    ZrJob* job = Job();
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return;
    if (!m_autoSet) m_autoSet = std::make_unique<AutoSet>();
    ZrLayerref* source = nullptr;
    const QString refusal = BuildRefusal(job, step, source);
    // Nothing on the board has changed up to this point, so stopping here leaves every layer as it
    // was.
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    ZrLayerref* target = PrepareSetLayer(job, step, ui->lineEdit_set->text().toStdWString());
    CopyFormToBuilder(step, source, target);
    // The panel size is read from the builder only after this call, so the size text and the
    // signals have to follow it.
    m_autoSet->StartSet();

    ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(kPanelBuiltRecord));
    ui->lineEdit_size->setText(SizeText());
    Q_EMIT UpdateSetInfo(getSetNoteInfo());
    if (winMsg) Q_EMIT winMsg->UpdateLayer();
    // BoardChanged returns at once while this is set. Without it the notification below would
    // refill the form and clear the builder's outline layer.
    m_ownChange = true;
    // Needs no null test, since the job above was reached through this same workspace.
    Workspace()->NotifyBoardChanged(ZrWorkspace::BoardChange::Layers);
    m_ownChange = false;
    HideBoardNotice();
    Q_EMIT UpdateTotalSet(std::max(1, m_autoSet->countX) * std::max(1, m_autoSet->countY));
    Q_EMIT UpdatePCBSize(m_autoSet->setWidth, m_autoSet->setHeight, 2);
    ZrWorkspace* ws = Workspace();
    ws->WorldRedraw();
    ws->ZoomHome();
}

// ---------------------------------------------------------- other buttons

void ZrAutoSet::on_btn_utilization_clicked() {
    const AutoSet* s = m_autoSet.get();
    // The form must still match the last build and the panel must have a width. Typing 3 columns
    // after building 2 asks for a new build, so the calculator does not get a size that disagrees
    // with the form.
    const bool built = s && Same(Number(ui->lineEdit_L), s->craftLeft) && Same(Number(ui->lineEdit_R), s->craftRight) &&
                       Same(Number(ui->lineEdit_T), s->craftTop) && Same(Number(ui->lineEdit_B), s->craftBottom) &&
                       Same(Number(ui->lineEdit_xgap), s->gapX) && Same(Number(ui->lineEdit_ygap), s->gapY) &&
                       Count(ui->lineEdit_xcnt) == s->countX && Count(ui->lineEdit_ycnt) == s->countY &&
                       !Same(s->setWidth, 0.0);
    if (!built) {
        ShowMessage(tr("Please Calculate First !"));
        return;
    }
    Q_EMIT OpenUtilization(s->setWidth, s->setHeight);
}

void ZrAutoSet::on_pushButton_stampHole_clicked() {
    const double gapX = Number(ui->lineEdit_xgap);
    const double gapY = Number(ui->lineEdit_ygap);
    // Without a valid board box the sizes stay 0 and the offsets sent on are the bare gaps.
    double boardWidth = 0.0;
    double boardHeight = 0.0;
    if (m_autoSet && m_autoSet->boardBox.IsValid()) {
        boardWidth = m_autoSet->boardBox.maxx - m_autoSet->boardBox.minx;
        boardHeight = m_autoSet->boardBox.maxy - m_autoSet->boardBox.miny;
    }
    ZrStep* step = WorkStep();
    if (!step) return;
    // Makes the panel layer the work layer when the step has one of that name; otherwise the
    // current work layer stays.
    if (ZrLayerref* set = step->GetLayerrefByName(ui->lineEdit_set->text().toStdWString().c_str()))
        step->SetWorkLayerref(set, true);
    if (winMsg) Q_EMIT winMsg->UpdateLayer();
    // The offset is the pitch from one board to the next: a board 50 wide with an x gap of 2 gives
    // 52.
    Q_EMIT OpenStampHoleOperation(1, boardWidth + gapX, 1, boardHeight + gapY);
    close();
}

void ZrAutoSet::on_change_set_mode(int index) {
    // Keeps a held builder in step with the choice at once; a build copies the mode from the form
    // again.
    if (m_autoSet) m_autoSet->mode = index;
    ui->frame_rot_mir->setVisible(index != 0);
}

// Each rail edit tests all four widths again, because the mark point and gap fields depend on the
// rails together and not on the one being typed.
void ZrAutoSet::on_lineEdit_L_textEdited(const QString&) {
    updateParamVisibility();
}

void ZrAutoSet::on_lineEdit_R_textEdited(const QString&) {
    updateParamVisibility();
}

void ZrAutoSet::on_lineEdit_T_textEdited(const QString&) {
    updateParamVisibility();
}

void ZrAutoSet::on_lineEdit_B_textEdited(const QString&) {
    updateParamVisibility();
}

void ZrAutoSet::on_checkBox_markPoint_toggled(bool) {
    updateParamVisibility();
}
