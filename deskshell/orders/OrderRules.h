#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

// The widget-free rules of the order options: the minimum order quantity,
// the board thicknesses a layer count allows, and the valuation fields taken
// from the order parameter file.
namespace zrorders {

// The boards of one order must cover this area (mm²), quoted as square metres.
constexpr double kOrderAreaMm2 = 10000000.0;
constexpr int kOrderAreaShown = 10;
// Every order quantity is a multiple of this.
constexpr int kQuantityStep = 5;

// The smallest count whose total area reaches the threshold, and the same
// count raised to a multiple of the step.
struct QuantityMinimum {
    int minimum = 10;
    int rounded = 10;
};

// The minimum for a board of `length` × `width` mm. A board without a usable
// area (zero, negative or not finite) has no minimum: returns false and
// leaves `out` as it was. A tiny area is clamped so that the rounded count
// still fits an int.
bool ComputeQuantityMinimum(double length, double width, QuantityMinimum& out);

enum class QuantityVerdict { Accepted, Empty, BelowMinimum, NotMultiple };

// Checks a typed count against the minimum (not the rounded one) and the step.
QuantityVerdict CheckQuantity(const QString& text, int minimum, int step = kQuantityStep);

// The user's message for a refused count (empty for an accepted one), in the
// current user-interface language.
QString QuantityMessage(QuantityVerdict verdict, int minimum, int step = kQuantityStep);

// The thickness texts offered for a board of `layers` layers, ascending.
QStringList ThicknessChoices(int layers);

// Button ids of the order options (the values stored in the file).
constexpr int kMaskFirst = 1, kMaskLast = 7, kMaskWhite = 7;
constexpr int kSilkWhite = 8, kSilkBlack = 9;
constexpr int kViaFirst = 10, kViaLast = 11;
constexpr int kFinishFirst = 12, kFinishEnig = 14, kFinishLast = 15;
constexpr int kEnigFirst = 16, kEnigLast = 18;

// The ten option fields of a valuation request.
struct ValuationFields {
    int surfaceCode = kFinishFirst;
    QString bcount;
    QString bheight;
    QString color;
    QString charcolor;
    QString spray;
    QString cover;
    QString copper;
    QString insidecopper;
    QString cjh;
};

// The displayed text of an option button by its id.
using ButtonText = std::function<QString(int id)>;

// The start values: quantity 5, thickness "1.6", the texts of the first
// button of each group, outer copper "1", inner "0" (or "0.5" above two
// layers), ENIG weight "1".
ValuationFields StartValuation(int layerCount, const ButtonText& text);

// The valuation fields from the parsed order parameter file. A file with an
// unusable mask, via or finish id gives the start values as a whole.
ValuationFields ValuationFromFile(const QJsonObject& file, int layerCount, const ButtonText& text);

// The twelve keys of the order parameter file, in the order it is written.
QStringList OrderParameterKeys();

}  // namespace zrorders
