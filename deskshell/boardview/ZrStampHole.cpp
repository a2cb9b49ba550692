/*
 * Builds the stamp-hole panel and turns its seven text fields into one parameter record for the
 * workspace. Typing in a field, or a call of SetArrayParam, ends in ApplyParam, which reads and
 * checks the text through ReadParam and then starts, updates or ends the placement. The fields are
 * the only store of the values, so each pass reads all seven again.
 */
#include "deskshell/boardview/ZrStampHole.h"

#include <QCloseEvent>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "auditcore/workspace/ZrOperation.h"
#include "auditcore/workspace/ZrOperations.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"

namespace {

// Both ends pass: 1 and 1000 are in range, 0 and 1001 are not. Text that toInt cannot read arrives
// as 0 and so fails here.
bool CountInRange(int n) { return n >= 1 && n <= ZrStampHole::kMaxCount; }

}  // namespace

ZrStampHole::ZrStampHole(QWidget* parent) : ZrDialog(parent) {
    setWindowTitle(tr("Form"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);

    auto* top = new QHBoxLayout();
    auto* fields = new QGridLayout();
    // QT_TR_NOOP only marks the label for translation; AddField calls tr on it later, through a
    // variable that the translation tools could not extract text from.
    lineEdit_holeCount = AddField(fields, 0, 0, "lineEdit_holeCount", QT_TR_NOOP("holeCount:"));
    lineEdit_holeSize = AddField(fields, 1, 0, "lineEdit_holeSize", QT_TR_NOOP("holeSize:"));
    lineEdit_holeGap = AddField(fields, 2, 0, "lineEdit_holeGap", QT_TR_NOOP("holeGap:"));
    top->addLayout(fields);
    auto* hint = new QLabel(
        tr("Move the mouse to\nthe corresponding \nposition and click to \nplace the stamp hole"), this);
    hint->setObjectName(QStringLiteral("label_hint"));
    hint->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid rgb(106, 106, 106); border-radius: 6px; padding: 4px; }"));
    top->addWidget(hint);
    layout->addLayout(top);

    auto* array = new QGroupBox(tr("array"), this);
    auto* grid = new QGridLayout(array);
    lineEdit_xCount = AddField(grid, 0, 0, "lineEdit_xCount", QT_TR_NOOP("XCount:"));
    // AddField puts the edit one column right of its label, so column 2 is the first free one
    // beside the pair in columns 0 and 1.
    lineEdit_xOffset = AddField(grid, 0, 2, "lineEdit_xOffset", QT_TR_NOOP("XOffset:"));
    lineEdit_yCount = AddField(grid, 1, 0, "lineEdit_yCount", QT_TR_NOOP("YCount:"));
    lineEdit_yOffset = AddField(grid, 1, 2, "lineEdit_yOffset", QT_TR_NOOP("YOffset:"));
    layout->addWidget(array);

    // The numbers are read in the C locale, so the validators take them so.
    auto* whole = new QIntValidator(this);
    whole->setLocale(QLocale::c());
    auto* decimal = new QDoubleValidator(this);
    decimal->setLocale(QLocale::c());
    // Neither validator gets a range, so 0, negative counts and counts above 1000 can still be
    // typed; ReadParam is what rejects them.
    for (QLineEdit* e : {lineEdit_holeCount, lineEdit_xCount, lineEdit_yCount}) e->setValidator(whole);
    for (QLineEdit* e : {lineEdit_holeSize, lineEdit_holeGap, lineEdit_xOffset, lineEdit_yOffset})
        e->setValidator(decimal);
    // The array fields get no defaults. Their empty counts read as 0, so the panel stays out of
    // range until SetArrayParam or the user fills them.
    lineEdit_holeSize->setText(QStringLiteral("0.5"));
    lineEdit_holeCount->setText(QStringLiteral("5"));
    lineEdit_holeGap->setText(QStringLiteral("0.3"));
    // Matches slots to fields by object name, so it must run after AddField has named them.
    // Children at any depth are found, also those the group box's layout has moved under the group
    // box.
    QMetaObject::connectSlotsByName(this);
}

QLineEdit* ZrStampHole::AddField(QGridLayout* grid, int row, int column, const char* name, const char* text) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    grid->addWidget(new QLabel(tr(text), this), row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

// What is applied is the rounded text, not the argument: an offset of 1.236 is written and read
// back as 1.24.
void ZrStampHole::SetArrayParam(const int& xCount, const double& xOffset, const int& yCount, const double& yOffset) {
    lineEdit_xCount->setText(QString::number(xCount));
    lineEdit_xOffset->setText(QString::number(xOffset, 'f', 2));
    lineEdit_yCount->setText(QString::number(yCount));
    lineEdit_yOffset->setText(QString::number(yOffset, 'f', 2));
    ApplyParam();
}

// The record is filled even when the result is false, so a caller may use it only on true.
bool ZrStampHole::ReadParam(StampHoleParam& param) const {
    param.holeCount = lineEdit_holeCount->text().toInt();
    param.holeDiameter = lineEdit_holeSize->text().toDouble();
    param.holeGap = lineEdit_holeGap->text().toDouble();
    param.countX = lineEdit_xCount->text().toInt();
    param.offsetX = lineEdit_xOffset->text().toDouble();
    param.countY = lineEdit_yCount->text().toInt();
    param.offsetY = lineEdit_yOffset->text().toDouble();
    // One click places holeCount x 2 x countX x countY holes: the counts are
    // bounded so that a slip of the keyboard cannot place billions.
    return CountInRange(param.holeCount) && CountInRange(param.countX) && CountInRange(param.countY) &&
           param.holeDiameter > 0 && param.holeGap >= 0 && param.offsetX >= 0 && param.offsetY >= 0;
}

void ZrStampHole::ApplyParam() {
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    if (!ws || !ws->GetCurJob() || !ws->GetCurJob()->GetWorkStep()) return;
    StampHoleParam param;
    // Runs on each keystroke: emptying a count field gives 0 and ends the placement, and the next
    // valid digit starts it again. The operation type is checked so that bad text here does not
    // cancel some other operation.
    if (ReadParam(param))
        ws->SetAddStampHoleOperation(param);
    else if (ws->GetOperationType() == OPERATION_ADD_STAMP_HOLE)
        ws->SetSingleSelectOperation();
}

void ZrStampHole::closeEvent(QCloseEvent* event) {
    if (winMsg && winMsg->workspace) winMsg->workspace->SetSingleSelectOperation();
    event->accept();
}

// textEdited comes from the user's typing and not from setText, so SetArrayParam can write four
// fields and still apply them once, never with half of them old.
void ZrStampHole::on_lineEdit_holeCount_textEdited(const QString&) { ApplyParam(); }
void ZrStampHole::on_lineEdit_holeSize_textEdited(const QString&) { ApplyParam(); }
void ZrStampHole::on_lineEdit_holeGap_textEdited(const QString&) { ApplyParam(); }
void ZrStampHole::on_lineEdit_xCount_textEdited(const QString&) { ApplyParam(); }
void ZrStampHole::on_lineEdit_xOffset_textEdited(const QString&) { ApplyParam(); }
void ZrStampHole::on_lineEdit_yCount_textEdited(const QString&) { ApplyParam(); }
void ZrStampHole::on_lineEdit_yOffset_textEdited(const QString&) { ApplyParam(); }
