#pragma once

#include <QString>
#include <QVector>

#include "deskshell/impedance/ImpedanceStructures.h"
#include "deskshell/impedance/StackUpTemplate.h"
#include "deskshell/impedance/ZrLayerNameList.h"

struct ImpedanceParameters;

// The trace thickness and the dielectric heights of an impedance row,
// derived from the stack-up (top layer first, thicknesses in mm), free of
// widgets. A layer is matched by a copper name only when one of the names
// of its `layer_name` is that name (letter case ignored), so "L1" never
// matches the core "L10/L11".
namespace stackup {

// What the rules read: the stack-up, its copper names in stack order and
// the residual copper rate in percent.
struct HeightContext {
    const QVector<StackUpTemplate>& layers;
    const ZrLayerNameList& names;
    double rate;
};

// Whether one of the parts of the layer's name split at "/" (empty parts
// kept) equals `name`, letter case ignored; false when either is empty.
bool LayerHoldsName(const StackUpTemplate& layer, const QString& name);
// Where `name` stands in a core's name, letter case respected: 0 for its
// upper copper, larger for its lower copper, -1 when it does not stand there.
int NamePosition(const StackUpTemplate& layer, const QString& name);
// The first stack-up layer that holds `name` into `out`; false (out
// unchanged) when none does.
bool FindStackLayer(const QVector<StackUpTemplate>& layers, const QString& name, StackUpTemplate& out);
// Orders two copper names by the name list: the one met first is `upper`.
// False when a name is empty, the stack-up is empty or neither is listed.
bool OrderLayers(const HeightContext& stack, const QString& a, const QString& b, QString& upper, QString& lower);
// The side of its core a test layer lies on: 0 upper copper, 1 lower
// copper, -1 when no layer decides. A foil counts as the upper side when
// its lower reference lies beyond a core.
int ReferenceSide(const HeightContext& stack, const QString& test, const impedance::RowLayers& row);
// Whether the row's lower reference lies beyond a core seen from `test`.
bool LowerReferenceThroughCore(const HeightContext& stack, const QString& test, const impedance::RowLayers& row);
// The copper thickness of a row's test layer in mm: 0.035 for an outer
// layer; else the layer's copper from the stack-up, or the copper choice
// (0.0175 for half an ounce, else 0.035) when no layer holds it.
double TraceThickness(const QVector<StackUpTemplate>& layers, const impedance::RowLayers& row, bool outer,
                      bool halfOunce);
// The dielectric between a test and a reference layer, less the copper
// pressed into it (the H2 allowance when `forH2`); false when the two
// layers are not found in the stack-up (the height is then meaningless).
bool DielectricDistance(const HeightContext& stack, const QString& test, const QString& reference, double& height,
                        bool forH2);
// The copper pressed into the dielectric between `upper` and `lower`, one
// of them the test layer and the other the reference, for the lower-side
// (H1) and for the upper-side (H2) height; 0 when a name is empty.
double EmbeddedCopperH1(const HeightContext& stack, const QString& test, const QString& reference,
                        const QString& upper, const QString& lower);
double EmbeddedCopperH2(const HeightContext& stack, const QString& test, const QString& reference,
                        const QString& upper, const QString& lower);
// Sets the record's H1 and H2 for a row of structure `structure` from its
// reference layers; heights that are not found stay as they were.
void UpdateDielectricHeights(const HeightContext& stack, int structure, const impedance::RowLayers& row,
                             ImpedanceParameters& record);

}  // namespace stackup
