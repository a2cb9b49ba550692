/*
 * Runs the TestPoint analyser over the context's step and grades the count it finds against a rule
 * limit. Run reads the limit before the analysis because GradeCount compares with it, and
 * GradeCount then sets the state, texts and score. The log reads the count from the analyser
 * again, so it does not depend on the texts.
 */
#include "deskshell/audititems/ZrAuditTestPoint.h"

#include "auditcore/copper/TestPoint.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"

ZrAuditTestPoint::ZrAuditTestPoint(ZrAuditContext* context) : ZrAuditItem(context), testPoint(TestPoint::Create()) {}

ZrAuditTestPoint::~ZrAuditTestPoint() {
    if (testPoint) testPoint->Release();
}

int ZrAuditTestPoint::GetScore() {
    return score;
}

void ZrAuditTestPoint::Run() {
    if (!context || !testPoint) return;
    const QString name = GetName();
    context->kinds[name] = QStringList{name};
    limit = ReadIntLimit(QStringLiteral("testPointCount"));
    if (!context->step) return;
    testPoint->pStep = context->step;
    testPoint->StartAnalyze();
    GradeCount(testPoint->nTestPointCount);
}

void ZrAuditTestPoint::GradeCount(int count) {
    // With a limit of 10, a count of 9 gives state 1 and a count of 10 gives state 2.
    state = count < limit ? 1 : 2;
    const QString text = QString::number(count);
    resultValue = text;
    compareText = text;
    isLength = false;
    score = 1;
    resultText = Translate("Test Point is ") + text;
    if (state == 2) resultText += Translate("Test Point yellow");
}

void ZrAuditTestPoint::WriteLogValues(FILE* file) {
    const int count = testPoint ? testPoint->nTestPointCount : 0;
    auditlog::WriteLines(file, {}, filePath.toStdString(),
                         {auditlog::Int(count), auditlog::TimeCell(startTick, endTick)});
}
