/*
 * Derives the heights H1 and H2 of a record from the stack-up. UpdateDielectricHeights decides
 * which reference feeds which height, and DielectricDistance adds up the thicknesses between the
 * two layers. From that sum it takes the copper pressed into the dielectric, which
 * WalkEmbeddedCopper collects and KeepShares filters. The walks run from the first stack layer to
 * the last, so the stack must be listed in the same direction as the layer names that OrderLayers
 * uses.
 */
#include "deskshell/impedance/StackUpHeights.h"

#include "deskshell/impedance/ImpedanceParameters.h"
#include "deskshell/impedance/StackUpRules.h"

namespace stackup {

namespace {

bool IsCore(const StackUpTemplate& layer) { return TypeCode(layer) == kMaterialCore; }
bool IsFoil(const StackUpTemplate& layer) { return TypeCode(layer) == kMaterialCopper; }
bool HoldsBoth(const StackUpTemplate& layer, const QString& a, const QString& b)
{
    return LayerHoldsName(layer, a) && LayerHoldsName(layer, b);
}

double Top(const StackUpTemplate& layer) { return FieldValue(layer.top_conductor_thick); }
double Bottom(const StackUpTemplate& layer) { return FieldValue(layer.bot_conductor_thick); }
double Dielectric(const StackUpTemplate& layer) { return FieldValue(layer.dielectric_thick); }

// The material type of the first layer that holds `name`; 0 for none.
int TypeHolding(const QVector<StackUpTemplate>& layers, const QString& name)
{
    StackUpTemplate layer;
    return FindStackLayer(layers, name, layer) ? TypeCode(layer) : 0;
}

// The shares of copper pressed into the dielectric between two layers: the
// test layer's, the reference layer's and that of the copper between them,
// with the count of core sides met on the way.
struct CopperShares {
    double test = 0;
    double reference = 0;
    double between = 0;
    int sides = 0;
};

// Gives the copper of a layer holding `name` to the test or the reference
// share; returns false when `name` is neither of them.
bool GiveShare(CopperShares& shares, const QString& name, const QString& test, const QString& reference,
               double copper)
{
    // OrderLayers hands back the caller's own spelling of both names, so an exact comparison is
    // enough for names that come from it.
    if (test == name) {
        shares.test = copper;
        return true;
    }
    if (reference == name) {
        shares.reference = copper;
        return true;
    }
    return false;
}

// Walks down from the upper to the lower layer and takes stack.rate percent of each copper
// thickness. The core sides are counted because KeepShares decides by their parity: a path that
// starts at a core's bottom face meets one side there, one that starts at its top face crosses the
// core and meets two.
CopperShares WalkEmbeddedCopper(const HeightContext& stack, const QString& test, const QString& reference,
                                const QString& upper, const QString& lower, bool forH2)
{
    CopperShares s;
    const double rate = stack.rate / 100.0;
    bool upperSeen = false;
    for (const StackUpTemplate& layer : stack.layers) {
        // With both names on one core nothing but its own dielectric lies between them, so no
        // copper is collected.
        if (IsCore(layer) && HoldsBoth(layer, upper, lower)) {
            s.sides = 2;
            break;
        }
        if (LayerHoldsName(layer, upper)) {
            upperSeen = true;
            if (IsCore(layer) && NamePosition(layer, upper) > 0) {
                s.sides += 1;
                GiveShare(s, upper, test, reference, Bottom(layer) * rate);
            } else if (IsCore(layer)) {
                s.sides += 2;
                const bool given = GiveShare(s, upper, test, reference, Top(layer) * rate);
                // The path crosses this core, so its bottom copper lies on the way. H2 counts it
                // in any case, H1 only when the upper name took no share.
                if (forH2 || !given) s.between += Bottom(layer) * rate;
            } else if (IsFoil(layer) && !GiveShare(s, upper, test, reference, Top(layer) * rate)) {
                s.between += Top(layer) * rate;
            }
            // Falling through would count this layer's copper a second time as copper in between.
            continue;
        }
        const bool holdsLower = LayerHoldsName(layer, lower);
        if (holdsLower) {
            if (IsCore(layer) && NamePosition(layer, lower) > 0) {
                s.sides += 2;
                GiveShare(s, lower, test, reference, Bottom(layer) * rate);
                // The mirrored case: the path enters at the top face to reach the bottom one, so
                // the top copper lies in between.
                s.between += Top(layer) * rate;
            } else if (IsCore(layer)) {
                s.sides += 1;
                GiveShare(s, lower, test, reference, Top(layer) * rate);
            } else if (IsFoil(layer) && !GiveShare(s, lower, test, reference, Top(layer) * rate)) {
                s.between += Top(layer) * rate;
            }
        }
        // Layers above the upper one are not on the path.
        if (!upperSeen) continue;
        if (holdsLower) break;
        if (IsCore(layer)) {
            s.sides += 2;
            s.between += (Top(layer) + Bottom(layer)) * rate;
        } else if (IsFoil(layer)) {
            s.between += Top(layer) * rate;
        }
    }
    return s;
}

}  // namespace

// Compares whole parts between slashes, so "L1" is not found in "L10/L11", and ignores letter
// case.
bool LayerHoldsName(const StackUpTemplate& layer, const QString& name)
{
    if (layer.layer_name.isEmpty() || name.isEmpty()) return false;
    for (const QString& part : layer.layer_name.split(QLatin1Char('/')))
        if (part.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Returns a character offset, not a part number: in "L2/L3" it is 0 for "L2" and 3 for "L3".
// Callers use 0 for the top face of a core and more than 0 for the bottom face. Letter case counts
// here, unlike in LayerHoldsName.
int NamePosition(const StackUpTemplate& layer, const QString& name)
{
    if (name.isEmpty()) return -1;
    int offset = 0;
    for (const QString& part : layer.layer_name.split(QLatin1Char('/'))) {
        if (part == name) return offset;
        offset += part.size() + 1;
    }
    return -1;
}

// The first match wins, and `out` is left unchanged when there is none.
bool FindStackLayer(const QVector<StackUpTemplate>& layers, const QString& name, StackUpTemplate& out)
{
    for (const StackUpTemplate& layer : layers)
        if (LayerHoldsName(layer, name)) {
            out = layer;
            return true;
        }
    return false;
}

// Whichever name comes first in the layer list is the upper one. The other is not looked up; if no
// stack layer holds it, DielectricDistance later reports that it found nothing.
bool OrderLayers(const HeightContext& stack, const QString& a, const QString& b, QString& upper, QString& lower)
{
    if (a.isEmpty() || b.isEmpty() || stack.layers.isEmpty()) return false;
    for (const QString& name : stack.names.GetLayerNames()) {
        if (name.compare(a, Qt::CaseInsensitive) == 0) {
            upper = a;
            lower = b;
            return true;
        }
        if (name.compare(b, Qt::CaseInsensitive) == 0) {
            upper = b;
            lower = a;
            return true;
        }
    }
    return false;
}

// Tells on which side the test layer's core lies: 0 when the lower reference is the one through
// the core, 1 when it is the upper, -1 when undecided. On a core "L2/L3" the test layer L2 gives 0
// and L3 gives 1. A foil has no core of its own, so the layers towards the lower reference decide.
int ReferenceSide(const HeightContext& stack, const QString& test, const impedance::RowLayers& row)
{
    if (test.isEmpty() || stack.layers.isEmpty()) return -1;
    for (const StackUpTemplate& layer : stack.layers) {
        if (!LayerHoldsName(layer, test)) continue;
        if (IsCore(layer)) {
            const int position = NamePosition(layer, test);
            if (position == 0) return 0;
            if (position > 0) return 1;
        } else if (IsFoil(layer)) {
            return LowerReferenceThroughCore(stack, test, row) ? 0 : 1;
        }
    }
    return -1;
}

bool LowerReferenceThroughCore(const HeightContext& stack, const QString& test, const impedance::RowLayers& row)
{
    if (!row.lower) return false;
    QString upper, lower;
    if (!OrderLayers(stack, test, *row.lower, upper, lower)) return false;
    bool upperSeen = false, lowerSeen = false;
    for (const StackUpTemplate& layer : stack.layers) {
        upperSeen = upperSeen || LayerHoldsName(layer, upper);
        lowerSeen = lowerSeen || LayerHoldsName(layer, lower);
        if (!upperSeen) continue;
        // Tested before the stop below, so that a core carrying the lower layer itself still
        // counts.
        if (IsCore(layer) && !LayerHoldsName(layer, test)) return true;
        if (lowerSeen) return false;
    }
    return false;
}

// An outer trace has a fixed 0.035 mm whatever the stack says. For an inner one the ounce choice
// is only the fallback when the stack has no core or foil for the test layer.
double TraceThickness(const QVector<StackUpTemplate>& layers, const impedance::RowLayers& row, bool outer,
                      bool halfOunce)
{
    if (outer) return 0.035;
    const double choice = halfOunce ? 0.0175 : 0.035;
    const std::optional<QString> test = row.testLayer();
    StackUpTemplate layer;
    if (!test || !FindStackLayer(layers, *test, layer)) return choice;
    if (IsCore(layer)) return NamePosition(layer, *test) == 0 ? Top(layer) : Bottom(layer);
    // A foil's copper is read from the top field, or from the bottom field when the top one is
    // empty.
    if (IsFoil(layer)) return layer.top_conductor_thick.isEmpty() ? Bottom(layer) : Top(layer);
    return choice;
}

// For a foil L1, a prepreg of 0.2 without copper and a core L2/L3 with 0.035 copper at rate 50,
// the H1 distance from L1 to L2 sums to 0.2. L2's share of 0.0175 is pressed in, which leaves
// 0.1825.
bool DielectricDistance(const HeightContext& stack, const QString& test, const QString& reference, double& height,
                        bool forH2)
{
    height = 0;
    if (test.isEmpty() || reference.isEmpty()) return false;
    QString upper, lower;
    if (!OrderLayers(stack, test, reference, upper, lower)) return false;
    bool found = false, upperSeen = false, lowerSeen = false;
    double sum = 0;
    for (const StackUpTemplate& layer : stack.layers) {
        if (IsCore(layer) && HoldsBoth(layer, upper, lower)) {
            height = Dielectric(layer);
            found = true;
            break;
        }
        if (LayerHoldsName(layer, upper)) {
            upperSeen = true;
            // Only a path that starts at the top face crosses this core; from a bottom face or a
            // foil nothing of the layer is added.
            if (IsCore(layer) && NamePosition(layer, upper) == 0) sum += Bottom(layer) + Dielectric(layer);
            continue;
        }
        if (LayerHoldsName(layer, lower)) {
            lowerSeen = true;
            if (IsCore(layer) && NamePosition(layer, lower) > 0) sum += Top(layer) + Dielectric(layer);
        }
        if (!upperSeen) continue;
        if (lowerSeen) {
            height = sum;
            found = true;
            break;
        }
        // Copper in between is added in full here; the pressed-in part comes off after the loop.
        sum += Top(layer) + Dielectric(layer) + Bottom(layer);
    }
    // Runs even when nothing was found, so the height has a meaning only if the function returns
    // true.
    height -= forH2 ? EmbeddedCopperH2(stack, test, reference, upper, lower)
                    : EmbeddedCopperH1(stack, test, reference, upper, lower);
    return found;
}

namespace {

// Which of the test layer's and the reference layer's shares count, by the
// kinds of the two layers (foil or core) and the parity of the core sides.
void KeepShares(CopperShares& s, int tt, int tr, bool forH2)
{
    const bool odd = s.sides % 2 != 0;
    const bool foilTest = tt == kMaterialCopper, coreTest = tt == kMaterialCore;
    const bool foilRef = tr == kMaterialCopper, coreRef = tr == kMaterialCore;
    if (forH2) {
        if ((coreTest && coreRef && odd) || (coreTest && foilRef) || (foilTest && foilRef) ||
            (foilTest && coreRef && !odd))
            s.reference = 0;
        return;
    }
    if (coreRef && (coreTest || foilTest)) {
        s.test = 0;
        if (!odd) s.reference = 0;
    } else if (foilTest && foilRef) {
        s.test = 0;
        if (s.sides > 0) s.reference = 0;
    } else if (coreTest && foilRef) {
        s.test = 0;
        s.reference = 0;
    }
}

double EmbeddedCopper(const HeightContext& stack, const QString& test, const QString& reference,
                      const QString& upper, const QString& lower, bool forH2)
{
    if (test.isEmpty() || reference.isEmpty() || upper.isEmpty() || lower.isEmpty()) return 0;
    CopperShares s = WalkEmbeddedCopper(stack, test, reference, upper, lower, forH2);
    // Must follow the walk, because the filter needs the final count of core sides.
    KeepShares(s, TypeHolding(stack.layers, test), TypeHolding(stack.layers, reference), forH2);
    return s.test + s.reference + s.between;
}

}  // namespace

double EmbeddedCopperH1(const HeightContext& stack, const QString& test, const QString& reference,
                        const QString& upper, const QString& lower)
{
    return EmbeddedCopper(stack, test, reference, upper, lower, false);
}

double EmbeddedCopperH2(const HeightContext& stack, const QString& test, const QString& reference,
                        const QString& upper, const QString& lower)
{
    return EmbeddedCopper(stack, test, reference, upper, lower, true);
}

namespace {

// The height from the test layer to one reference, into H1 or H2.
void TakeHeight(const HeightContext& stack, const QString& test, const QString& reference, bool intoH2,
                ImpedanceParameters& record)
{
    double height = 0;
    // Without a distance the record keeps its earlier height.
    if (!DielectricDistance(stack, test, reference, height, intoH2)) return;
    (intoH2 ? record.H2 : record.H1) = height;
}

}  // namespace

// Does nothing for a row without a test layer. An outer structure gets only H1, so its H2 stays as
// it was.
void UpdateDielectricHeights(const HeightContext& stack, int structure, const impedance::RowLayers& row,
                             ImpedanceParameters& record)
{
    const std::optional<QString> test = row.testLayer();
    if (!test) return;
    if (impedance::IsInnerStructure(structure)) {
        // H1 crosses the test layer's core, H2 reaches the other side.
        const int side = ReferenceSide(stack, *test, row);
        // For test layer L2 on a core "L2/L3" with references L1 and L3 the side is 0: L3 below
        // gives H1, the core's own dielectric, and L1 above gives H2.
        if (row.lower) TakeHeight(stack, *test, *row.lower, side == 1, record);
        if (row.upper) TakeHeight(stack, *test, *row.upper, side == 0, record);
        return;
    }
    if (!row.lower) return;
    // The upper reference serves only when the lower selector exists but shows nothing or "/".
    if (!row.lower->isEmpty() && *row.lower != QLatin1String("/"))
        TakeHeight(stack, *test, *row.lower, false, record);
    else if (row.upper)
        TakeHeight(stack, *test, *row.upper, false, record);
}

}  // namespace stackup
