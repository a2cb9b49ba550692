/*
 * Shows pad counts taken from an SmtAnalyze object and uses the same object's lists to mark one
 * group of pads on the board. The Cal button creates the analyser, runs it on the work step and
 * fills the fields; the Check buttons go through MarkGroup, which clears the old marks, flips the
 * toggles and shows one layer. Both the marking and the clearing on close first ask
 * CurrentAnalyser, because the analyser's pointers serve only while its step is the work step. The
 * analyser is released on a new count, a change of the board or destruction.
 */
#include "deskshell/boardview/ZrSmtAnalyze.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "auditcore/bomsmt/SmtAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "deskshell/boardview/ZrDialogButtons.h"
#include "deskshell/net/ZrNetConnect.h"

ZrSmtAnalyze::ZrSmtAnalyze(QWidget* parent) : ZrDialog(parent) {
    setObjectName(QStringLiteral("ZrSmtAnalyze"));
    setWindowTitle(tr("ZrSmtAnalyze"));
    resize(277, 369);
    BuildForm();
    // Matches slots such as on_btn_cal_clicked to children by object name, so BuildForm has to
    // create and name them first.
    QMetaObject::connectSlotsByName(this);
}

ZrSmtAnalyze::~ZrSmtAnalyze() {
    if (m_analyser) m_analyser->Release();
}

QLineEdit* ZrSmtAnalyze::CountField(const char* name) {
    auto* field = new QLineEdit(QStringLiteral("0"), this);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    return field;
}

QPushButton* ZrSmtAnalyze::CheckButton(const char* name) {
    auto* button = new QPushButton(tr("Check"), this);
    button->setObjectName(QString::fromLatin1(name));
    // Without this, Enter pressed in the dialog could trigger a Check button.
    button->setAutoDefault(false);
    return button;
}

void ZrSmtAnalyze::BuildForm() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    struct Row {
        const char* caption;
        QLineEdit** field;
        const char* fieldName;
        QPushButton** button;
        const char* buttonName;
    };
    // QT_TR_NOOP only marks a caption for translation; tr looks it up in the loop. The double
    // pointers let the loop fill the members, and an entry without a caption is a gap.
    const Row rows[] = {
        {QT_TR_NOOP("PasteLryCount:"), &lineEdit_pasteLryCount, "lineEdit_pasteLryCount", nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
        {QT_TR_NOOP("TopPasteEnts:"), &lineEdit_topPasteEnts, "lineEdit_topPasteEnts", &btn_topPasteEnts,
         "btn_topPasteEnts"},
        {QT_TR_NOOP("BotPasteEnts:"), &lineEdit_botPasteEnts, "lineEdit_botPasteEnts", &btn_botPasteEnts,
         "btn_botPasteEnts"},
        {QT_TR_NOOP("PasterCount:"), &lineEdit_pasterCount, "lineEdit_pasterCount", nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
        {QT_TR_NOOP("TopPlugEnts:"), &lineEdit_topPlugEnts, "lineEdit_topPlugEnts", &btn_topPlugEnts,
         "btn_topPlugEnts"},
        {QT_TR_NOOP("BotPlugEnts:"), &lineEdit_botPlugEnts, "lineEdit_botPlugEnts", &btn_botPlugEnts,
         "btn_botPlugEnts"},
        {QT_TR_NOOP("PlugCount:"), &lineEdit_plugCount, "lineEdit_plugCount", nullptr, nullptr},
    };
    int line = 0;
    for (const Row& row : rows) {
        if (!row.caption) {
            // The blank gap between the groups of counts.
            grid->setRowMinimumHeight(line++, 10);
            continue;
        }
        auto* caption = new QLabel(tr(row.caption), this);
        // The member is null only until the first captioned row, so the PasteLryCount row has to
        // stay first to be the one ResetFocus uses.
        if (!label_pasteLryCount) {
            label_pasteLryCount = caption;
            caption->setObjectName(QStringLiteral("label_pasteLryCount"));
        }
        grid->addWidget(caption, line, 0);
        *row.field = CountField(row.fieldName);
        grid->addWidget(*row.field, line, 1);
        if (row.button) {
            *row.button = CheckButton(row.buttonName);
            grid->addWidget(*row.button, line, 2);
        }
        ++line;
    }
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    outer->addStretch(1);
    QHBoxLayout* buttons =
        NewButtonRow(this, {{&btn_cal, "btn_cal", tr("Cal")}, {&btn_close, "btn_close", tr("Close")}});
    outer->addLayout(buttons);
}

void ZrSmtAnalyze::ResetFocus() {
    label_pasteLryCount->setFocus(Qt::OtherFocusReason);
}

void ZrSmtAnalyze::ClearResult() {
    // Once the pointer is null, CurrentAnalyser gives null too, which is what stops the Check
    // buttons.
    if (m_analyser) m_analyser->Release();
    m_analyser = nullptr;
    for (QLineEdit* field : {lineEdit_pasteLryCount, lineEdit_topPasteEnts, lineEdit_botPasteEnts, lineEdit_pasterCount,
                             lineEdit_topPlugEnts, lineEdit_botPlugEnts, lineEdit_plugCount})
        field->setText(QStringLiteral("0"));
}

void ZrSmtAnalyze::BoardChanged(ZrBoardChange change) {
    // The marks are the board's own: the shapes they were set on may be
    // gone, so they are not taken off here.
    const bool held = m_analyser != nullptr;
    // held is read before this call, which sets the pointer to null.
    ClearResult();
    ShowBoardNotice(this, change, false, held);
}

ZrStep* ZrSmtAnalyze::WorkStep() const {
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    return job ? job->GetWorkStep() : nullptr;
}

SmtAnalyze* ZrSmtAnalyze::CurrentAnalyser() const {
    // Every change of the board drops the analyser (BoardChanged); the step
    // compared here is only the one the count was made on.
    ZrStep* step = WorkStep();
    return m_analyser && step && m_analyser->step == step ? m_analyser : nullptr;
}

void ZrSmtAnalyze::Redraw() const {
    if (winMsg && winMsg->workspace) winMsg->workspace->WorldRedraw();
}

void ZrSmtAnalyze::on_btn_cal_clicked() {
    if (m_analyser) m_analyser->Release();
    m_analyser = SmtAnalyze::Create();
    // StartAnalyze takes no arguments, so the step is stored first; CurrentAnalyser later compares
    // this same pointer.
    m_analyser->step = WorkStep();
    m_analyser->StartAnalyze();
    HideBoardNotice();
    ShowCounts();
    ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(kUsageRecord));
}

void ZrSmtAnalyze::ShowCounts() {
    // The counts are list entries, not shapes: an entry with several shapes counts once.
    // m_analyser must be set here.
    const std::size_t topPaste = m_analyser->topPasteList.size();
    const std::size_t botPaste = m_analyser->botPasteList.size();
    const std::size_t topPlug = m_analyser->topPlugList.size();
    const std::size_t botPlug = m_analyser->botPlugList.size();
    // A side counts when it has a paste entry: 12 on top and 0 at the bottom give 1 side and 12
    // pads.
    const int sides = (topPaste > 0 ? 1 : 0) + (botPaste > 0 ? 1 : 0);
    lineEdit_pasteLryCount->setText(QString::number(sides));
    lineEdit_topPasteEnts->setText(QString::number(topPaste));
    lineEdit_botPasteEnts->setText(QString::number(botPaste));
    lineEdit_pasterCount->setText(QString::number(topPaste + botPaste));
    lineEdit_topPlugEnts->setText(QString::number(topPlug));
    lineEdit_botPlugEnts->setText(QString::number(botPlug));
    lineEdit_plugCount->setText(QString::number(topPlug + botPlug));
}

const std::vector<SmtShpShow>& ZrSmtAnalyze::GroupList(Group group) const {
    // The returned reference points into the analyser and must not be kept past its release.
    // BotPlug leaves the switch and takes the return below it.
    switch (group) {
        case TopPaste:
            return m_analyser->topPasteList;
        case BotPaste:
            return m_analyser->botPasteList;
        case TopPlug:
            return m_analyser->topPlugList;
        case BotPlug:
            break;
    }
    return m_analyser->botPlugList;
}

void ZrSmtAnalyze::ClearMarks() {
    // Clears whole layers rather than the listed shapes, so the group marked last need not be
    // remembered. Other selections on these layers go too.
    for (ZrLayerref* layer :
         {m_analyser->topMaskLayer, m_analyser->botMaskLayer, m_analyser->topPasteLayer, m_analyser->botPasteLayer}) {
        if (!layer) continue;
        layer->ClearGeoSelected();
        layer->ClearEntitySelected();
    }
    if (m_analyser->step) m_analyser->step->SetProfileShow(false);
}

void ZrSmtAnalyze::FlipToggle(Group group) {
    // The new value is taken before the fill overwrites the old one. From all true, a press of
    // TopPaste sets it to false; BotPaste then sets TopPaste back to true and itself to false.
    // Going back to TopPaste marks again, while a second press of BotPaste unmarks.
    const bool next = !m_toggles[group];
    m_toggles.fill(true);
    m_toggles[group] = next;
}

void ZrSmtAnalyze::MarkGroup(Group group) {
    // Past this test the step and winMsg are not null, since CurrentAnalyser reaches the work step
    // through winMsg.
    if (!CurrentAnalyser()) return;
    ZrStep* step = m_analyser->step;
    ClearMarks();
    const std::vector<SmtShpShow>& list = GroupList(group);
    // Read before FlipToggle changes it.
    const bool mark = m_toggles[group];
    FlipToggle(group);
    // For an empty group the old marks are gone and the toggle is flipped by now, but the visible
    // layers stay as they are.
    if (list.empty()) {
        Redraw();
        return;
    }
    // Layers go off first so that the group's layer, taken from its first entry, ends up shown
    // alone. This also happens when the press unmarks.
    step->SetAllLayerOff();
    for (const SmtShpShow& entry : list)
        for (ZrGeoShape* shape : entry.shapes)
            if (shape) shape->SetSelected(mark);
    if (list.front().layerref) step->SetShowLayerref(list.front().layerref, true);
    // The layer panel has to follow the changed visibility.
    Q_EMIT winMsg->UpdateLP();
    Redraw();
}

void ZrSmtAnalyze::on_btn_topPasteEnts_clicked() {
    MarkGroup(TopPaste);
}
void ZrSmtAnalyze::on_btn_botPasteEnts_clicked() {
    MarkGroup(BotPaste);
}
void ZrSmtAnalyze::on_btn_topPlugEnts_clicked() {
    MarkGroup(TopPlug);
}
void ZrSmtAnalyze::on_btn_botPlugEnts_clicked() {
    MarkGroup(BotPlug);
}
void ZrSmtAnalyze::on_btn_close_clicked() {
    // close() leads to closeEvent, so the marks come off here as they do when the window is closed
    // another way.
    close();
}

void ZrSmtAnalyze::closeEvent(QCloseEvent* event) {
    // If the work step is no longer the counted one, the analyser's layers are left untouched.
    if (CurrentAnalyser()) {
        ClearMarks();
        Redraw();
    }
    ZrDialog::closeEvent(event);
}
