/*
 * Reads points from typed text or a box choice and runs one caller-supplied edit over the features
 * of several layers. ReadTypedPoint adds the workspace's current unit to ReadPoint, while
 * TransformSelection gathers features layer by layer through SelectionOrAll and hands them to the
 * action. It does not redraw; FinishEdit does, so that call belongs after the edits. Workspace,
 * WorkStep and WorkLayer look the board up afresh on each call and give null when a link of the
 * chain is missing.
 */
#include "deskshell/boardview/ZrSelTransformFrame.h"

#include <QStringList>
#include <QWidget>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

constexpr double kMmPerInch = 25.4;

// Splits at the separator keeping empty parts; true for exactly two parts.
bool SplitPair(const QString& text, QChar separator, QStringList& parts) {
    parts = text.split(separator, Qt::KeepEmptyParts);
    return parts.size() == 2;
}

}  // namespace

ZrSelTransformFrame::ZrSelTransformFrame(QWidget* parent) : ZrDialog(parent) {}

bool ZrSelTransformFrame::ReadPoint(const QString& text, PointForm form, ZRUnitType unit, AcGePoint2d& out) {
    if (text.isEmpty()) return false;
    QStringList parts;
    // The blank is tried only when the comma does not give two parts. "3, 4" therefore splits at
    // the comma, while "3  4" with two blanks gives three parts, because empty parts are kept, and
    // is refused.
    if (!SplitPair(text, QLatin1Char(','), parts) &&
        (form != kCommaOrBlankForm || !SplitPair(text, QLatin1Char(' '), parts)))
        return false;
    // QString::toDouble reads the C locale's numbers and gives 0 for text
    // that is no number.
    const double scale = unit == ZR_UNIT_INCH ? kMmPerInch : 1.0;
    // In inch mode "1,2" becomes (25.4, 50.8).
    out = AcGePoint2d(parts[0].trimmed().toDouble() * scale, parts[1].trimmed().toDouble() * scale);
    return true;
}

AcGePoint2d ZrSelTransformFrame::BoxPoint(const BoundBox& box, int choice) {
    switch (choice) {
        case kLeftBottom:
            return AcGePoint2d(box.minx, box.miny);
        case kRightBottom:
            return AcGePoint2d(box.maxx, box.miny);
        case kRightTop:
            return AcGePoint2d(box.maxx, box.maxy);
        case kLeftTop:
            return AcGePoint2d(box.minx, box.maxy);
        default:
            // kTypedPoint and values outside the enum also land on the centre.
            return box.Center();
    }
}

ZrWorkspace* ZrSelTransformFrame::Workspace() const { return winMsg ? winMsg->workspace : nullptr; }

ZrStep* ZrSelTransformFrame::WorkStep() const {
    ZrWorkspace* ws = Workspace();
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    return job ? job->GetWorkStep() : nullptr;
}

ZrLayerref* ZrSelTransformFrame::WorkLayer() const {
    ZrStep* step = WorkStep();
    return step ? step->GetWorkLayer() : nullptr;
}

bool ZrSelTransformFrame::ReadTypedPoint(const QString& text, PointForm form, AcGePoint2d& out) const {
    ZrWorkspace* ws = Workspace();
    return ws && ReadPoint(text, form, ws->GetCurUnitMode(), out);
}

std::vector<ZrEntity*> ZrSelTransformFrame::SelectionOrAll(ZrLayerref* layer) {
    std::vector<ZrEntity*> taken;
    layer->GetSelectedEntity(taken);
    if (taken.empty()) {
        // Inverting an empty selection selects every feature, so the second query returns them.
        layer->EntityInverseSelect();
        layer->GetSelectedEntity(taken);
    }
    return taken;
}

std::vector<ZrEntity*> ZrSelTransformFrame::TransformSelection(const std::function<void(ZrEntity*)>& action) const {
    std::vector<ZrEntity*> changed;
    ZrWorkspace* ws = Workspace();
    // Without a work layer nothing is touched, even if other layers are selectable.
    if (!ws || !WorkLayer()) return changed;
    for (ZrLayerref* layer : ws->GetSelectableLayers()) {
        // The list is a copy, so an action that alters the selection does not disturb the walk.
        for (ZrEntity* e : SelectionOrAll(layer)) {
            action(e);
            e->SetDirty(true);
            changed.push_back(e);
        }
        // Update follows the layer's last feature, so it sees the final geometry.
        layer->SetDirty(true);
        layer->Update();
    }
    return changed;
}

void ZrSelTransformFrame::FinishEdit() const {
    if (ZrWorkspace* ws = Workspace()) ws->WorldRedraw();
    if (winMsg) Q_EMIT winMsg->UpdateLP();
}

void ZrSelTransformFrame::SetTypedPointWidgets(std::initializer_list<QWidget*> widgets) {
    m_typedPointWidgets.assign(widgets.begin(), widgets.end());
    // A choice other than kTypedPoint hides the panel at the start.
    ShowTypedPointFor(kCentre);
}

void ZrSelTransformFrame::ShowTypedPointFor(int choice) {
    for (QWidget* w : m_typedPointWidgets) w->setVisible(choice == kTypedPoint);
}
