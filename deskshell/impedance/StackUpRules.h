#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "deskshell/impedance/StackUpTemplate.h"

// The stack-up rules of the impedance calculator, free of widgets so that
// they can be checked without a window. Thicknesses are millimetres held as
// decimal text in the layers; text that is not a number counts as 0.
namespace stackup {

// A decimal field as a double, independent of the locale; 0 when the text
// is not a number.
double FieldValue(const QString& text);
// The material type code of a layer; -1 when the text is not a number.
int TypeCode(const StackUpTemplate& layer);

// The shown thickness of a layer: dielectric plus both copper sides.
double LayerThickness(const StackUpTemplate& layer);
// The copper of a layer: both copper sides.
double CopperThickness(const StackUpTemplate& layer);
// What one layer adds to the pressing thickness at the residual copper rate
// `rate` (percent): its thickness, for a core the dielectric plus the copper
// counted at the rate.
double PressingContribution(const StackUpTemplate& layer, double rate);
// The pressing thickness of a stack-up; 0 for an empty one.
double PressingThickness(const QVector<StackUpTemplate>& layers, double rate);

// Names the copper foils "L<n>" and the cores "L<n>/L<n+1>" from the top;
// prepregs and cores without copper keep their names.
void NameLayers(QVector<StackUpTemplate>& layers);
// The copper layer names in stack order: the name parts (split at "/") of
// every layer that is not a prepreg and has a name.
QStringList CopperLayerNames(const QVector<StackUpTemplate>& layers);

// Moves the layer at `from` to `to`; false (nothing moved) when an index is
// outside the list or both are equal.
bool MoveLayer(QVector<StackUpTemplate>& layers, int from, int to);

// The row height of the stack picture for `count` layers in a picture of
// height `height`: the share of each row, at most 70 and at least 1.
int PictureRowHeight(int count, int height);

// The template folder of a key combination under the program folder, and
// one template file in it, both with "/" separators.
QString TemplateFolder(const QString& programDir, const QString& language, int layerCount,
                       const QString& boardThickness, const QString& copperThickness);
QString TemplateFile(const QString& programDir, const QString& language, int layerCount,
                     const QString& boardThickness, const QString& copperThickness,
                     const QString& structure);

// Appends the files under `folder`, depth first, in the sorted listing
// order (case-insensitive, then ordinal). A file of a subfolder is named by
// its path relative to `folder` ("sub/C.json"), so the name leads back to
// the file. Nothing happens for an empty or missing folder.
void CollectFileNames(const QString& folder, QStringList& names);

// "%0.4f" of `value` followed by "mm", independent of the locale.
QString FormatMillimetres(double value);

}  // namespace stackup

namespace stackup {

// The program folder that holds the template tree and the material library:
// the folder of the running program unless a test pointed it elsewhere.
QString ProgramFolder();
// Points ProgramFolder at `folder`; an empty text restores the default.
void SetProgramFolder(const QString& folder);

}  // namespace stackup
