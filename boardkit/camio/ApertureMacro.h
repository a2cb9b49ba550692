#pragma once

#include <cstdint>

#include "geometry/AcGeMatrix2d.h"
#include "geometry/AcGePoint2d.h"

class ZrGeoShape;

// Token kinds of aperture macro arithmetic.
enum ApertureExprToken : int {
    EXPR_END = 0,
    EXPR_PLUS = 1,
    EXPR_MINUS = 2,
    EXPR_DIVIDE = 3,
    EXPR_TIMES = 4,   // "X" or "x"
    EXPR_ASSIGN = 5,  // "="
    EXPR_OPEN = 6,
    EXPR_CLOSE = 7,
    EXPR_NUMBER = 8,  // a literal or a variable's value
};

// State of the table-driven shift-reduce parser of one macro field. An empty
// stack stands in the start state.
struct ApertureExprParser {
    static constexpr int kStackSize = 100;
    struct Entry {
        std::uint8_t state;
        std::uint8_t token;
        double value;
    };
    Entry stack[kStackSize];
    int depth = 0;
    int errors = 0;

    int TopState() const { return depth > 0 ? stack[depth - 1].state : 0; }
    // True while the parser waits for an operand (a number, a sign or "("),
    // so a sign fed now is a unary one.
    bool ExpectsOperand() const { return TopState() <= 6; }
};

// Where a complete expression's value goes.
struct ApertureExprResult {
    double value = 0.0;
    bool valid = false;
};

// Feeds one token. A token the current state cannot take is dropped; the end
// token in such a state empties the stack and stores no result. A shift onto
// a full stack empties it and the token is dropped.
void ApertureExprParse(ApertureExprParser& parser, int token, double value, ApertureExprResult& result);
// Applies grammar rule 0 to 9 to the top of the stack; false when the stack
// does not hold the rule's right-hand side (the stack is then emptied).
bool ApertureExprReduce(ApertureExprParser& parser, int rule, ApertureExprResult& result);

// The integer part of a value, clamped to the int range (NaN gives 0), so a
// hostile count or code never overflows a conversion.
int TruncToInt(double v);

// One quarter of a thermal: from c1 along the outer circle counter-clockwise
// to c2, straight to c3, along the inner circle clockwise to c4 and straight
// back; corners relative to the centre. When c3 equals c4 the inner arc is
// left out (the gap bars meet inside the inner circle). The loop is moved to
// the centre and then transformed. The caller owns the shape.
ZrGeoShape* MakeThermalPiece(const AcGePoint2d& c1, const AcGePoint2d& c2, const AcGePoint2d& c3, const AcGePoint2d& c4,
                             const AcGePoint2d& centre, const AcGeMatrix2d& transform);
