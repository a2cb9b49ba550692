/*
 * Offers five measuring modes as radio buttons and keeps them in step with the workspace's measure
 * operation. A click goes through ChooseMode(), which hands the mode to the workspace and sets the
 * operation again; UpdateState() works the other way and checks the button whose group id is the
 * mode the workspace reports. The operation is given m_window instead of the panel itself. Showing
 * the panel and choosing a mode also queue usage records.
 */
#include "deskshell/boardview/ZrMeasure.h"

#include <QButtonGroup>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>
#include <list>

#include "auditcore/workspace/ZrOperation.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/net/ZrNetConnect.h"
#include "platform/ViewHost.h"

namespace {

// Usage record ids: the measure command, then the five modes in mode order.
constexpr int kMeasureCommandRecord = 16;
// A mode's record is this plus its number: mode 0 gives 17, mode 4 gives 21.
constexpr int kFirstModeRecord = 17;
constexpr int kModeCount = 5;

// The window a measure operation hides when it ends. An operation may
// outlive the panel that started it (the workspace keeps it until another
// tool replaces it), so the window only holds a guarded pointer to the panel
// and lives until the process ends.
class MeasurePanelWindow : public platform::UiWindow {
public:
    explicit MeasurePanelWindow(QWidget* panel) : m_panel(panel) {}
    void hide() override {
        if (m_panel) m_panel->hide();
    }

private:
    QPointer<QWidget> m_panel;
};

platform::UiWindow* NewPanelWindow(QWidget* panel) {
    // A list keeps the address of each element valid while later panels add theirs; a vector could
    // move them as it grows.
    static std::list<MeasurePanelWindow> windows;
    windows.emplace_back(panel);
    return &windows.back();
}

void AddUsageRecord(int operationId) {
    ZrOperationInfo record;
    record.operationId = operationId;
    ZrNetConnect::GetInstance()->AddOperationRecord(record);
}

}  // namespace

ZrMeasure::ZrMeasure(QWidget* parent) : ZrDialog(parent), m_window(NewPanelWindow(this)) {
    setWindowTitle(tr("Measure"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(20, 20, 20, 30);
    btnGroup = new QButtonGroup(this);
    btnGroup->setExclusive(true);
    btn_BP = AddChoice("btn_BP", QT_TR_NOOP("Between Points"));
    btn_BC = AddChoice("btn_BC", QT_TR_NOOP("Between Contours"));
    btn_BN = AddChoice("btn_BN", QT_TR_NOOP("Between Nets"));
    btn_AR = AddChoice("btn_AR", QT_TR_NOOP("Annular Ring"));
    btn_BM = AddChoice("btn_BM", QT_TR_NOOP("Between Midpoints"));
    btn_BP->setChecked(true);
    // Finds the buttons by the object names that AddChoice() sets, so it has to come after them.
    QMetaObject::connectSlotsByName(this);
}

ZrMeasure::~ZrMeasure() = default;

QRadioButton* ZrMeasure::AddChoice(const char* name, const char* text) {
    auto* button = new QRadioButton(tr(text), this);
    button->setObjectName(QString::fromLatin1(name));
    // The id is the number of buttons already in the group, 0 to 4 here, so the order of the calls
    // in the constructor has to follow the mode numbers.
    btnGroup->addButton(button, btnGroup->buttons().size());
    layout()->addWidget(button);
    return button;
}

QAbstractButton* ZrMeasure::ButtonOfMode(int mode) const { return btnGroup->button(mode); }

void ZrMeasure::on_btn_BP_clicked() { ChooseMode(MEASURE_TYPE_0); }
void ZrMeasure::on_btn_BC_clicked() { ChooseMode(MEASURE_CONTOURS); }
void ZrMeasure::on_btn_BN_clicked() { ChooseMode(MEASURE_NETS); }
void ZrMeasure::on_btn_AR_clicked() { ChooseMode(MEASURE_ANNULAR_RING); }
void ZrMeasure::on_btn_BM_clicked() { ChooseMode(MEASURE_CENTERS); }

void ZrMeasure::ChooseMode(int mode) {
    if (!winMsg || !winMsg->workspace) return;
    ZrWorkspace* ws = winMsg->workspace;
    ws->SetMeasureType(static_cast<MeasureType>(mode));
    // A running measurement continues in the new mode.
    ws->SetMeasureOperation(m_window);
    AddUsageRecord(kFirstModeRecord + mode);
}

// A measurement that is already running keeps its mode; otherwise one starts in MEASURE_TYPE_0.
// setChecked() emits no clicked signal, so this start queues the command's record but none for the
// mode.
void ZrMeasure::ShowMeasure() {
    if (winMsg && winMsg->workspace && winMsg->workspace->GetOperationType() != OPERATION_MEASURE) {
        ZrWorkspace* ws = winMsg->workspace;
        SetAllBtnFalse();
        ws->SetMeasureType(MEASURE_TYPE_0);
        ws->SetMeasureOperation(m_window);
        btn_BP->setChecked(true);
    }
    AddUsageRecord(kMeasureCommandRecord);
    ZrDialog::show();
}

void ZrMeasure::UpdateState() {
    if (!winMsg || !winMsg->workspace) return;
    const ZrWorkspace* ws = winMsg->workspace;
    if (ws->GetOperationType() != OPERATION_MEASURE) {
        SetAllBtnFalse();
        return;
    }
    const int mode = ws->GetMeasureType();
    // The group returns null for an id it does not hold, and the next line dereferences the
    // button.
    if (mode < 0 || mode >= kModeCount) return;
    ButtonOfMode(mode)->setChecked(true);
}

void ZrMeasure::SetAllBtnFalse() {
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
    // the loop and restored after it.
    btnGroup->setExclusive(false);
    for (QAbstractButton* button : btnGroup->buttons()) button->setChecked(false);
    btnGroup->setExclusive(true);
}
