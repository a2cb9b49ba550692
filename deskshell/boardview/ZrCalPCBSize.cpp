/*
 * Builds a board profile from the work layer and reports its width and height. Each of the three
 * buttons leads to MakeProfile, which looks up the work layer, gathers its selection into
 * m_travel, runs the chosen analysis, adds the loops to the step and has ReportSize measure them.
 * InitFromWorkLayer must have succeeded first, because without a step the buttons do nothing.
 * BoardChanged drops the held pointers, so that none outlives the board it came from.
 */
#include "deskshell/boardview/ZrCalPCBSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/BoundBox.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrMessageBox.h"

// The English text is also the key that tr looks up at the point of use, so a changed wording no
// longer finds its translation.
const char* const ZrCalPCBSize::kWholeLayerQuestion = QT_TR_NOOP(
    "You do not select the shage element.By default,the whole working layer is used as the profile of profile "
    "calculation ! Do you want to continue ?");
const char* const ZrCalPCBSize::kFailedText = QT_TR_NOOP("The profile generation failed !");

ZrCalPCBSize::ZrCalPCBSize(QWidget* parent) : ZrDialog(parent) {
    setWindowTitle(tr("ZrCalPCBSize"));
    // The designed size leaves the wrapped note its lines.
    resize(480, 220);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    label_note = new QLabel(tr("Note:The frame or frame selection of the frame shape element, if not selected, it is "
                               "regarded as the entire layer input of the current working layer!"),
                            this);
    label_note->setObjectName(QStringLiteral("label_note"));
    label_note->setWordWrap(true);
    layout->addWidget(label_note);
    auto* sizeRow = new QHBoxLayout();
    sizeRow->addWidget(new QLabel(tr("Size(mm)"), this));
    lineEdit_size = new QLineEdit(this);
    lineEdit_size->setObjectName(QStringLiteral("lineEdit_size"));
    lineEdit_size->setReadOnly(true);
    sizeRow->addWidget(lineEdit_size, 1);
    layout->addLayout(sizeRow);
    auto* buttons = new QHBoxLayout();
    // Pairs the address of each button member with its object name and caption, so one loop can
    // create and store them all.
    const std::pair<QPushButton**, std::pair<const char*, QString>> made[] = {
        {&btn_box, {"btn_box", tr("Boundbox")}},
        {&btn_alg1, {"btn_alg1", tr("Algorithm 1")}},
        {&btn_alg2, {"btn_alg2", tr("Algorithm 2")}}};
    for (const auto& m : made) {
        *m.first = new QPushButton(m.second.second, this);
        (*m.first)->setObjectName(QString::fromLatin1(m.second.first));
        (*m.first)->setAutoDefault(false);
        buttons->addWidget(*m.first);
    }
    layout->addLayout(buttons);
    // Connects the on_btn_..._clicked slots by the object names given above, so it has to come
    // after the buttons are made and named.
    QMetaObject::connectSlotsByName(this);
}

QString ZrCalPCBSize::SizeText(double width, double height) {
    // The pair -2 and -1 stands for no size and gives "0X0"; a real size of zero by zero gives
    // "0.00X0.00mm".
    if (width < 0 || height < 0) return QStringLiteral("0X0");
    return QString::number(width, 'f', 2) + QStringLiteral("X") + QString::number(height, 'f', 2) +
           QStringLiteral("mm");
}

bool ZrCalPCBSize::InitFromWorkLayer() {
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    ZrLayerref* work = nullptr;
    if (step)
        for (ZrLayerref* l : step->GetAllLayerref())
            if (!work && l->IsWorkLayer()) work = l;
    // Nothing has been stored up to here, so a failed call leaves the members as they were.
    if (!work) return false;
    m_job = job;
    m_step = step;
    m_workLayer = work;
    lineEdit_size->setText(SizeText(-2.0, -1.0));
    return true;
}

void ZrCalPCBSize::BoardChanged(ZrBoardChange change) {
    // Read before the pointers are cleared, because the notice needs to know whether a board was
    // in use.
    const bool held = m_step != nullptr;
    m_job = nullptr;
    m_step = nullptr;
    m_workLayer = nullptr;
    m_travel.Init();
    m_travel.layer = nullptr;
    // A hidden dialog takes nothing back: m_step stays null and the buttons have no effect until
    // InitFromWorkLayer runs again.
    const bool refreshed = isVisible() && InitFromWorkLayer();
    ShowBoardNotice(this, change, refreshed, held);
}

// Searches afresh on each call, so a work layer switched since InitFromWorkLayer is picked up. The
// first match in the step's order wins.
ZrLayerref* ZrCalPCBSize::FindWorkLayer() const {
    if (!m_step) return nullptr;
    for (ZrLayerref* l : m_step->GetAllLayerref())
        if (l->IsWorkLayer()) return l;
    return nullptr;
}

void ZrCalPCBSize::on_btn_box_clicked() { MakeProfile(Method::Boundbox); }
void ZrCalPCBSize::on_btn_alg1_clicked() { MakeProfile(Method::ClosedRout); }
void ZrCalPCBSize::on_btn_alg2_clicked() { MakeProfile(Method::OpenRout); }

void ZrCalPCBSize::OnUnitChange(int unittype) { m_unitType = unittype; }

bool ZrCalPCBSize::AskWholeLayer() {
    ZrMessageBox box(this);
    box.setBoxWidth(450);
    box.setText(tr(kWholeLayerQuestion));
    box.addButton(QMessageBox::Yes);
    box.addButton(QMessageBox::No);
    // Any answer other than Yes counts as a refusal.
    return box.exec() == QMessageBox::Yes;
}

void ZrCalPCBSize::MakeProfile(Method method) {
    ZrLayerref* work = FindWorkLayer();
    if (!work) return;
    m_workLayer = work;
    m_travel.layer = work;
    m_travel.Init();
    work->GetSelectedEntity(m_travel.selectedEntities);
    work->GetSelectedGeoshape(m_travel.selectedShapes);
    if (method == Method::Boundbox) {
        m_travel.AnalyzeBoundboxProfile();
    } else {
        m_travel.closedProfile = method == Method::ClosedRout;
        // Asked only when neither entities nor shapes are selected, and not for the bounding box.
        // A refusal returns before the step's profile or the selection is touched.
        if (m_travel.selectedEntities.empty() && m_travel.selectedShapes.empty() && !AskWholeLayer()) return;
        m_travel.AnalyzeRout();
    }
    // m_step cannot be null here, as FindWorkLayer returns a layer only when there is a step.
    m_travel.AddToProfile(m_step);
    // The selection was needed only as input; once it is cleared, the next run starts from what
    // the user selects anew.
    work->ClearEntitySelected();
    work->ClearGeoSelected();
    ReportSize();
    ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(kUsageRecord));
}

void ZrCalPCBSize::ReportSize() {
    BoundBox box;
    // The box grows over the points of all loops: corners (10, 10) and (110, 90) give a width of
    // 100 and a height of 80, shown as 100.00X80.00mm.
    for (const std::vector<AcGePoint2d>& loop : m_travel.profileLoops)
        for (const AcGePoint2d& p : loop) box.Combine(p.x, p.y);
    if (!box.IsValid()) {
        m_width = -2.0;
        m_height = -1.0;
        lineEdit_size->setText(SizeText(m_width, m_height));
        // Sent before the message box, which blocks until it is closed, so receivers learn at once
        // that there is no size.
        Q_EMIT UpdatePCBSize(m_width, m_height);
        ZrMessageBox failed(this);
        failed.setText(tr(kFailedText));
        failed.addButton(QMessageBox::Ok);
        failed.exec();
        return;
    }
    m_width = box.maxx - box.minx;
    m_height = box.maxy - box.miny;
    lineEdit_size->setText(SizeText(m_width, m_height));
    Q_EMIT UpdatePCBSize(m_width, m_height);
}
