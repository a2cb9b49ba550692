#pragma once

#include <QVector>

#include "deskshell/impedance/ImpedanceCalcParameters.h"
#include "deskshell/impedance/ImpedanceParameters.h"

// How an impedance row becomes a service request and how the answer changes
// the row's record, free of widgets: the calculator reads the rows' texts
// and selectors, calls these and writes the cells they name.
namespace impedance {

// What an inverse calculation solves for (the request's "incerse"); 0 is a
// forward calculation, whose answer is the impedance.
enum InverseTarget {
    kForward = 0,
    kSolveW1 = 1,
    kSolveT1 = 2,
    kSolveS1 = 3,
    kSolveD1 = 4,
    kSolveH1 = 5,
    kSolveEr1 = 6,
    kSolveH2 = 7,
    kSolveEr2 = 8,
};

// The width a whole-table inverse assumes for a differential row without
// one, and the ground distance for a coplanar row without one, in mm
// (6 and 12 mil).
constexpr double kDefaultInverseWidthMm = 0.1524;
constexpr double kDefaultInverseDistanceMm = 0.3048;

// The cells of the width (5), spacing (6) and distance (7) columns that an
// answer rewrites from the record.
struct CellWrites {
    bool width = false;
    bool spacing = false;
    bool distance = false;
    bool operator==(const CellWrites& o) const
    {
        return width == o.width && spacing == o.spacing && distance == o.distance;
    }
};

// The block of a record: its thirteen values, target = its impedance,
// its structure code, inverse target 0.
ImpedanceCalcParameters CalcBlockOf(const ImpedanceParameters& record);

// a = b = 0; two or more values give a and b, exactly one gives a.
void SplitInverseResult(const QVector<double>& values, double& first, double& second);

// A forward answer: the record takes the impedance. A calculation from the
// structure page rewrites all three cells (cells that do not apply keep
// their "/"), one of the whole table none.
CellWrites ApplyForwardAnswer(ImpedanceParameters& record, double impedance, bool fromPage);

// A successful inverse answer of a structure page for `target`: the solved
// value goes into the record (for W1 a second value of 0 or more becomes
// W2). W1, S1 and D1 rewrite the width cell and the spacing and distance
// cells of the structures that have them; the other targets no cell.
CellWrites ApplyInverseAnswer(ImpedanceParameters& record, int target, const QVector<double>& values);

// The request of a whole-table inverse for a row of mode `mode` (0 Single,
// 1 Diff, 2 Copper Single, 3 Copper Diff): solve W1 for the demand, or S1
// for the differential modes. A differential row with an empty width cell
// assumes the default width (the record takes it, and W2 when the width
// less `allowanceMm` is not negative); a coplanar row with an empty
// distance cell asks with the default distance.
ImpedanceCalcParameters WholeTableInverseRequest(ImpedanceParameters& record, int mode, bool widthEmpty,
                                                 bool distanceEmpty, double allowanceMm);

// A successful whole-table answer: the solved value, the spacing and
// distance the request used, and the demand as the result. The width cell
// always, spacing and distance for the modes that have them.
CellWrites ApplyWholeTableInverseAnswer(ImpedanceParameters& record, ImpedanceCalcParameters& block, int mode,
                                        const QVector<double>& values);

}  // namespace impedance
