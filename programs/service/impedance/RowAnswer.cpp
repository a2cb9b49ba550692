/*
 * Turns a row of named numbers into a status, a message and the solved figures. AnswerRow runs
 * CheckRow first and stops at the first refusal; only then does ToGeometry build the geometry,
 * which goes either to SolveLine or through Inverse to SolveInverse. That order matters, because
 * the later steps cast the structure code and choose the unknown without checking them again. What
 * counts as in bounds depends on the row itself, so the table in Bounds pairs each range with a
 * test of when it applies.
 */
#include "programs/service/impedance/RowAnswer.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "programs/service/impedance/InverseSolve.h"
#include "programs/service/impedance/LineImpedance.h"

namespace impedance {

namespace {

constexpr double kMaxLength = 10000.0;  // um: heights, widths and gaps up to 10 mm
constexpr double kMaxCopper = 500.0;    // um: copper and coating thickness
constexpr double kMaxEr = 100.0;
constexpr double kMaxOhms = 1000.0;

// Six significant digits without trailing zeros: 22 prints as 22 and 152.34567 as 152.346.
std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string Ohms(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// One bounded field: its range, whether the lower end is allowed and when
// the structure and the inverse kind use it.
struct Bound {
    const char* name;
    double low;
    bool lowAllowed;
    double high;
    const char* unit;
    // Decides from the row whether this entry applies; a field listed twice has opposite
    // conditions, so only one of its ranges is in force.
    std::function<bool(const RowRequest&, Structure)> used;
};

bool Inner(Structure s) { return !IsOuter(s); }

// The order is the order of refusal: with several fields out of bounds, the first one listed is
// named. A length being solved for may be 0, since it only serves as a starting point, while W1 =
// 0 in a forward row is refused. W2 is relaxed together with W1 because solving for W1 moves both.
const std::vector<Bound>& Bounds() {
    auto always = [](const RowRequest&, Structure) { return true; };
    auto outer = [](const RowRequest&, Structure s) { return IsOuter(s); };
    auto inner = [](const RowRequest&, Structure s) { return Inner(s); };
    // kind is captured by value because the returned test lives on in the static table after this
    // call.
    auto notSolved = [](int kind) {
        return [kind](const RowRequest& r, Structure) { return r.incerse != kind; };
    };
    auto solved = [](int kind) {
        return [kind](const RowRequest& r, Structure) { return r.incerse == kind; };
    };
    auto number = [](const char* name) {
        return [name](const RowRequest& r) {
            auto it = r.numbers.find(name);
            return it == r.numbers.end() ? 0.0 : it->second;
        };
    };
    static const std::vector<Bound> bounds = {
        {"W1", 0, false, kMaxLength, " um", notSolved(1)},
        {"W1", 0, true, kMaxLength, " um", solved(1)},
        {"W2", 0, false, kMaxLength, " um", notSolved(1)},
        {"W2", 0, true, kMaxLength, " um", solved(1)},
        {"T1", 0, false, kMaxCopper, " um", always},
        {"H1", 0, false, kMaxLength, " um", always},
        {"Er1", 1, true, kMaxEr, "", always},
        {"H3", 0, true, kMaxLength, " um", always},
        {"Er3", 1, true, kMaxEr, "", [number](const RowRequest& r, Structure) { return number("H3")(r) > 0; }},
        {"H2", 0, false, kMaxLength, " um", inner},
        {"Er2", 1, true, kMaxEr, "", inner},
        {"H4", 0, true, kMaxLength, " um", inner},
        {"Er4", 1, true, kMaxEr, "",
         [number](const RowRequest& r, Structure s) { return Inner(s) && number("H4")(r) > 0; }},
        {"C1", 0, true, kMaxCopper, " um", outer},
        {"C2", 0, true, kMaxCopper, " um", outer},
        {"C3", 0, true, kMaxCopper, " um", [](const RowRequest&, Structure s) { return IsOuter(s) && IsDifferential(s); }},
        {"CEr", 1, true, kMaxEr, "", outer},
        {"S1", 0, false, kMaxLength, " um",
         [](const RowRequest& r, Structure s) { return IsDifferential(s) && r.incerse != 3; }},
        {"S1", 0, true, kMaxLength, " um", [](const RowRequest& r, Structure s) { return IsDifferential(s) && r.incerse == 3; }},
        {"D1", 0, false, kMaxLength, " um",
         [](const RowRequest& r, Structure s) { return IsCoplanar(s) && r.incerse != 4; }},
        {"D1", 0, true, kMaxLength, " um", [](const RowRequest& r, Structure s) { return IsCoplanar(s) && r.incerse == 4; }},
        {"impedance", 0, false, kMaxOhms, " ohm", [](const RowRequest& r, Structure) { return r.incerse != 0; }},
    };
    return bounds;
}

// A number the row lacks reads as 0, which the bounds then refuse wherever 0 is not allowed.
double Field(const RowRequest& row, const char* name) {
    auto it = row.numbers.find(name);
    return it == row.numbers.end() ? 0.0 : it->second;
}

// The code's range is tested before the cast, so the structure tests below see only codes 1 to 8.
// Solving for W1 suits them all; S1 and D1 exist only in some.
std::string CheckKind(const RowRequest& row) {
    if (row.calcutype < 1 || row.calcutype > 8)
        return "calcutype must be a structure code from 1 to 8; it is " + std::to_string(row.calcutype) + ".";
    const Structure s = static_cast<Structure>(row.calcutype);
    switch (row.incerse) {
    case 0:
    case 1: return {};
    case 3: return IsDifferential(s) ? std::string() : "incerse 3 (S1) needs a differential structure.";
    case 4: return IsCoplanar(s) ? std::string() : "incerse 4 (D1) needs a structure with coplanar ground.";
    default:
        return "incerse " + std::to_string(row.incerse) +
               " is not offered: this service solves for W1 (1), S1 (3) or D1 (4).";
    }
}

// Expects a row that passed CheckRow. Numbers the structure does not use were not checked there,
// so they are dropped here: a spacing sent with a single trace becomes 0, and a layer of no height
// gets permittivity 1 whatever the row says.
Geometry ToGeometry(const RowRequest& row) {
    Geometry g;
    g.structure = static_cast<Structure>(row.calcutype);
    g.W1 = Field(row, "W1");
    g.W2 = Field(row, "W2");
    g.T1 = Field(row, "T1");
    g.S1 = IsDifferential(g.structure) ? Field(row, "S1") : 0.0;
    g.D1 = IsCoplanar(g.structure) ? Field(row, "D1") : 0.0;
    g.H1 = Field(row, "H1");
    g.Er1 = Field(row, "Er1");
    g.H3 = Field(row, "H3");
    g.Er3 = g.H3 > 0 ? Field(row, "Er3") : 1.0;
    if (IsOuter(g.structure)) {
        g.C1 = Field(row, "C1");
        g.C2 = Field(row, "C2");
        g.C3 = IsDifferential(g.structure) ? Field(row, "C3") : 0.0;
        g.CEr = Field(row, "CEr");
    } else {
        g.H2 = Field(row, "H2");
        g.Er2 = Field(row, "Er2");
        g.H4 = Field(row, "H4");
        g.Er4 = g.H4 > 0 ? Field(row, "Er4") : 1.0;
    }
    return g;
}

const char* UnknownName(Unknown u) { return u == Unknown::W1 ? "trace width W1" : (u == Unknown::S1 ? "spacing S1" : "gap D1"); }

RowAnswer Inverse(const RowRequest& row, const Geometry& g) {
    // CheckKind lets only 1, 3 and 4 get this far, so the last branch stands for 4.
    const Unknown u = row.incerse == 1 ? Unknown::W1 : (row.incerse == 3 ? Unknown::S1 : Unknown::D1);
    const double target = Field(row, "impedance");
    const InverseResult r = SolveInverse(g, u, target);
    RowAnswer answer;
    if (!r.reached) {
        answer.status = "2";
        // The ends are ordered by length and the message by impedance, hence the min and max: a
        // wider W1 gives the lower figure.
        answer.message = std::string("No ") + UnknownName(u) + " from " + Number(r.low) + " to " + Number(r.high) +
                         " um gives " + Ohms(target) + " ohm: that range gives " + Ohms(std::min(r.zLow, r.zHigh)) +
                         " to " + Ohms(std::max(r.zLow, r.zHigh)) + " ohm.";
        return answer;
    }
    answer.status = "0";
    answer.impedance = r.impedance;
    answer.values.push_back(r.value);
    if (u == Unknown::W1) answer.values.push_back(r.w2);
    answer.message = std::string(UnknownName(u)) + " " + Number(r.value) + " um gives " + Ohms(r.impedance) + " ohm.";
    return answer;
}

}  // namespace

std::string CheckRow(const RowRequest& row) {
    // Must come first: the tests in the table rely on a valid structure code and inverse kind.
    const std::string kind = CheckKind(row);
    if (!kind.empty()) return kind;
    const Structure s = static_cast<Structure>(row.calcutype);
    for (const Bound& b : Bounds()) {
        if (!b.used(row, s)) continue;
        const double v = Field(row, b.name);
        // With v = 0, W1 is refused when given and accepted when solved for; NaN and infinities
        // are refused either way.
        const bool low = b.lowAllowed ? v >= b.low : v > b.low;
        if (std::isfinite(v) && low && v <= b.high) continue;
        return std::string(b.name) + " must be " + (b.lowAllowed ? "at least " : "more than ") + Number(b.low) +
               " and at most " + Number(b.high) + b.unit + "; it is " + Number(v) + ".";
    }
    // Inside, H2 reaches from the trace's base to the upper plane.
    if (Inner(s) && Field(row, "H2") <= Field(row, "T1")) {
        return "H2 must be more than the trace thickness T1 (" + Number(Field(row, "T1")) + " um); it is " +
               Number(Field(row, "H2")) + ".";
    }
    return {};
}

RowAnswer AnswerRow(const RowRequest& row) {
    RowAnswer answer;
    answer.message = CheckRow(row);
    // An empty message is the sign that the row passed.
    if (!answer.message.empty()) {
        answer.status = "1";
        return answer;
    }
    const Geometry g = ToGeometry(row);
    // Branches off before the forward solve, because an inverse row may hold 0 for the very length
    // it asks for.
    if (row.incerse != 0) return Inverse(row, g);
    const LineResult r = SolveLine(g);
    answer.status = "0";
    answer.impedance = r.Impedance();
    answer.message = r.differential ? "Zdiff " + Ohms(r.zDiff) + " ohm (Zodd " + Ohms(r.zOdd) + " ohm)"
                                    : "Z0 " + Ohms(r.z0) + " ohm, eps_eff " + Ohms(r.epsEff);
    return answer;
}

}  // namespace impedance
