#pragma once

#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/BoundBox.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"
#include "geometry/AcGePoint2d.h"

class ZrEntity;
class ZrLayerref;
class ZrStep;

// The frame shared by the tool dialogs that change the selection of the
// current design (mirror, rotate, move, feature size): the reading of a
// typed point in the document's unit, the base point of a box, the walk over
// the selected features of the work and affect layers and the refresh after
// an edit. A dialog reaches the workspace only through the bridge it holds.
class ZrSelTransformFrame : public ZrDialog, public ZrAttachMsg {
    Q_OBJECT
public:
    // How a typed point is written: "x,y", or "x,y" and else "x y".
    enum PointForm { kCommaForm, kCommaOrBlankForm };
    // The base-point choices, in the order of the dialogs' combo boxes.
    enum BaseChoice { kCentre = 0, kLeftBottom, kRightBottom, kRightTop, kLeftTop, kTypedPoint };

    // Reads a typed point: exactly two parts (a part that is no number
    // reads as 0), multiplied by 25.4 in inch mode. False for any other
    // shape of text.
    static bool ReadPoint(const QString& text, PointForm form, ZRUnitType unit, AcGePoint2d& out);
    // The centre or a corner of the box for choices 0 to 4.
    static AcGePoint2d BoxPoint(const BoundBox& box, int choice);

protected:
    explicit ZrSelTransformFrame(QWidget* parent);

    // The bridge's workspace, or null.
    ZrWorkspace* Workspace() const;
    // The work step of the workspace's job, or null.
    ZrStep* WorkStep() const;
    // The work step's work layer, or null without a job, step or layer.
    ZrLayerref* WorkLayer() const;
    // ReadPoint in the workspace's current unit.
    bool ReadTypedPoint(const QString& text, PointForm form, AcGePoint2d& out) const;

    // Runs the action on the selected features of every work and affect
    // layer of the work step, in step order; a layer without a selection
    // has all its features selected and taken. Each layer is marked dirty
    // and its index rebuilt. Returns the changed features in walk order
    // (empty when no layer is work or affect).
    std::vector<ZrEntity*> TransformSelection(const std::function<void(ZrEntity*)>& action) const;
    // The selected features of one layer, or all of them (then selected)
    // when none is.
    static std::vector<ZrEntity*> SelectionOrAll(ZrLayerref* layer);
    // Redraws the board and tells the layer panel.
    void FinishEdit() const;

    // The widgets of the typed-point panel, shown only for choice 5.
    void SetTypedPointWidgets(std::initializer_list<QWidget*> widgets);
    void ShowTypedPointFor(int choice);

private:
    std::vector<QWidget*> m_typedPointWidgets;
};
