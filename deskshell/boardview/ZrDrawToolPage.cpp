/*
 * Gives the drawing pages their shared helpers: number parsing that falls back to 0, null-checked
 * access to the workspace and its work layer, and unit conversion of text fields. A field holds
 * only text, and the unit label beside it says how that text is to be read.
 */
#include "deskshell/boardview/ZrDrawToolPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <cmath>

#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"

ZrDrawToolPage::ZrDrawToolPage(QWidget* parent, bool observesPicks) : QWidget(parent), m_observes(observesPicks) {
    if (m_observes) ZrWorkspace::GetGlobalWorkspace()->GetSubject()->attach(this);
}

// Detaches under the same condition as the constructor attached. The process-wide workspace has to
// exist at both times, as neither call checks for null.
ZrDrawToolPage::~ZrDrawToolPage() {
    if (m_observes) ZrWorkspace::GetGlobalWorkspace()->GetSubject()->detach(this);
}

double ZrDrawToolPage::Number(const QString& text) {
    // QString reads numbers in the C locale, and gives 0 for anything else.
    bool ok = false;
    // The texts "nan" and "inf" parse with ok true, so the isfinite test is what turns them into
    // 0.
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

double ZrDrawToolPage::Number(const QLineEdit* field) { return Number(field->text()); }

int ZrDrawToolPage::WholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

QString ZrDrawToolPage::Format(double value) { return QString::number(value, 'g', 6); }

// The outputs count only when true comes back: "5" leaves them untouched, while "5,x" split at a
// comma sets 5 and 0 and returns false.
bool ZrDrawToolPage::NumberPair(const QString& text, QChar separator, double& first, double& second) {
    const QStringList parts = text.split(separator, Qt::SkipEmptyParts);
    if (parts.size() != 2) return false;
    bool ok1 = false, ok2 = false;
    first = parts[0].trimmed().toDouble(&ok1);
    second = parts[1].trimmed().toDouble(&ok2);
    return ok1 && ok2 && std::isfinite(first) && std::isfinite(second);
}

ZrWorkspace* ZrDrawToolPage::Workspace() const { return winMsg ? winMsg->workspace : nullptr; }

ZrWorkspace* ZrDrawToolPage::GuardedWorkspace() const { return WorkLayer() ? Workspace() : nullptr; }

ZrLayerref* ZrDrawToolPage::WorkLayer() const {
    ZrWorkspace* ws = Workspace();
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    return step ? step->GetWorkLayer() : nullptr;
}

bool ZrDrawToolPage::InMM() const {
    ZrWorkspace* ws = Workspace();
    return ws && ws->GetCurUnitMode() == ZR_UNIT_MM;
}

void ZrDrawToolPage::SetQuietly(QLineEdit* field, const QString& text) {
    const QSignalBlocker quiet(field);
    field->setText(text);
}

// The label's text records which unit the fields are in, so a repeated call converts nothing. It
// must be among `labels`, or the next call would convert again. Going to millimetres, "20,10"
// becomes "0.508,0.254" with a comma separator; text that is no number becomes "0".
bool ZrDrawToolPage::ConvertFields(const QLabel* unitLabel, std::initializer_list<QLineEdit*> fields,
                                   std::initializer_list<QLabel*> labels, QChar separator) {
    if (!Workspace()) return false;
    const bool mm = InMM();
    if (unitLabel->text() == UnitText(mm)) return false;
    auto convert = [mm](double v) { return mm ? MilToMM(v) : MMToMil(v); };
    for (QLineEdit* field : fields) {
        double a = 0, b = 0;
        if (NumberPair(field->text(), separator, a, b))
            SetQuietly(field, Format(convert(a)) + separator + Format(convert(b)));
        else
            SetQuietly(field, Format(convert(Number(field))));
    }
    for (QLabel* label : labels) label->setText(UnitText(mm));
    return true;
}
