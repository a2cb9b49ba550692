/*
 * Copies a row's record into a request block and stores the service's answer back in the record. A
 * whole-table inverse takes two steps that share one block: WholeTableInverseRequest fills it, and
 * ApplyWholeTableInverseAnswer reads the target, spacing and distance from it again. Each apply
 * function returns the cells to rewrite and leaves the writing to its caller.
 */
#include "deskshell/impedance/ImpedanceRequests.h"

#include "deskshell/impedance/ImpedanceStructures.h"

namespace impedance {

namespace {

bool IsDiffMode(int mode) { return mode == 1 || mode == 3; }
// Mode 3 passes both tests, so a Copper Diff row gets the spacing and the distance handling.
bool IsCoplanarMode(int mode) { return mode == 2 || mode == 3; }

// The cells a structure's own width, spacing and distance occupy.
CellWrites StructureCells(const ImpedanceParameters& record)
{
    // The code is the index + 1. Code 0 becomes -1, for which both queries are false, leaving only
    // the width cell.
    const int structure = record.structureCode - 1;
    return CellWrites{true, HasSpacing(structure), HasGroundCopper(structure)};
}

}  // namespace

ImpedanceCalcParameters CalcBlockOf(const ImpedanceParameters& record)
{
    ImpedanceCalcParameters block;
    block.H1 = record.H1;
    block.Er1 = record.Er1;
    block.H2 = record.H2;
    block.Er2 = record.Er2;
    block.C1 = record.C1;
    block.C2 = record.C2;
    block.C3 = record.C3;
    block.CEr = record.CEr;
    block.W1 = record.W1;
    block.W2 = record.W2;
    block.T1 = record.T1;
    block.D1 = record.D1;
    block.S1 = record.S1;
    // This is the result the record holds; WholeTableInverseRequest replaces it with the demand.
    block.target = record.impedance;
    block.structureCode = record.structureCode;
    block.inverseTarget = kForward;
    return block;
}

void SplitInverseResult(const QVector<double>& values, double& first, double& second)
{
    first = values.isEmpty() ? 0.0 : values.at(0);
    second = values.size() >= 2 ? values.at(1) : 0.0;
}

CellWrites ApplyForwardAnswer(ImpedanceParameters& record, double impedance, bool fromPage)
{
    record.impedance = impedance;
    return fromPage ? CellWrites{true, true, true} : CellWrites{};
}

CellWrites ApplyInverseAnswer(ImpedanceParameters& record, int target, const QVector<double>& values)
{
    double a = 0;
    double b = 0;
    SplitInverseResult(values, a, b);
    switch (target) {
    case kSolveW1:
        record.W1 = a;
        // A negative second value leaves W2 as it was.
        if (b >= 0) record.W2 = b;
        return StructureCells(record);
    case kSolveS1: record.S1 = a; return StructureCells(record);
    case kSolveD1: record.D1 = a; return StructureCells(record);
    case kSolveT1: record.T1 = a; break;
    case kSolveH1: record.H1 = a; break;
    case kSolveEr1: record.Er1 = a; break;
    case kSolveH2: record.H2 = a; break;
    case kSolveEr2: record.Er2 = a; break;
    // A target outside the list, kForward included, changes nothing in the record.
    default: break;
    }
    return CellWrites{};
}

ImpedanceCalcParameters WholeTableInverseRequest(ImpedanceParameters& record, int mode, bool widthEmpty,
                                                 bool distanceEmpty, double allowanceMm)
{
    ImpedanceCalcParameters block = CalcBlockOf(record);
    block.target = record.demand;
    block.inverseTarget = kSolveW1;
    if (IsDiffMode(mode)) {
        block.inverseTarget = kSolveS1;
        if (widthEmpty) {
            block.W1 = record.W1 = kDefaultInverseWidthMm;
            // With an allowance of 0.0254 the upper width becomes 0.1524 - 0.0254 = 0.127.
            block.W2 = kDefaultInverseWidthMm - allowanceMm;
            if (block.W2 >= 0) record.W2 = block.W2;
        }
    }
    // The default goes into the block only. The record takes it when the answer is applied, so a
    // request without a successful answer leaves its D1 alone.
    if (IsCoplanarMode(mode) && distanceEmpty) block.D1 = kDefaultInverseDistanceMm;
    return block;
}

// The block and the mode must be those of the matching request, since S1 and D1 are copied from
// the block.
CellWrites ApplyWholeTableInverseAnswer(ImpedanceParameters& record, ImpedanceCalcParameters& block, int mode,
                                        const QVector<double>& values)
{
    double a = 0;
    double b = 0;
    SplitInverseResult(values, a, b);
    if (block.inverseTarget == kSolveW1) {
        record.W1 = a;
        if (b >= 0) record.W2 = b;
    } else if (block.inverseTarget == kSolveS1) {
        // The solved spacing reaches the record through the block, in the differential branch
        // below.
        block.S1 = a;
    }
    CellWrites cells{true, false, false};
    if (IsDiffMode(mode)) {
        record.S1 = block.S1;
        cells.spacing = true;
    }
    if (IsCoplanarMode(mode)) {
        record.D1 = block.D1;
        cells.distance = true;
    }
    record.impedance = record.demand;
    return cells;
}

}  // namespace impedance
