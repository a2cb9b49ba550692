/*
 * Builds model symbols from standard ODB++ symbol names such as "r10" or "rect100x50". The leading
 * letters of a name select a row in a table of forms, that row's regular expression splits the
 * rest into numbers, and a switch passes these, scaled by the unit factor, to the matching symbol
 * constructor. A name that fits no form gives null, which tells the caller that it is not a
 * standard symbol. The patterns are compiled on first use and shared afterwards. A separate check
 * decides whether a symbol name may serve as a folder name.
 */
#include "jobarchive/OdbSymbolNames.h"

#include <cmath>
#include <regex>
#include <vector>

#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "jobarchive/OdbSymbolShapes.h"
#include "jobarchive/Parser.h"

namespace {

const double kDegree = 3.14159265358979323846 / 180.0;

// Names longer than this are no standard name; it also bounds the work of
// the pattern matcher, which recurses over the text.
constexpr std::size_t kMaxStandardNameLength = 256;

// Digits and the point are left out, so a prefix ends where the first size begins; the "x" between
// two sizes comes later and plays no part.
bool IsPrefixChar(char c) { return (c >= 'a' && c <= 'z') || c == '_' || c == '+'; }

// Ties a row of kForms to its case in MakeStandardSymbol; a new kind needs an entry in both places
// as well as here.
enum class Row {
    kRound,
    kSquare,
    kOval,
    kRect,
    kDiamond,
    kOctagon,
    kDonutR,
    kDonutS,
    kDonutSR,
    kDonutRC,
    kHexL,
    kHexS,
    kButterflyR,
    kButterflyS,
    kTriangle,
    kHalfOval,
    kThermalR,
    kThermalS,
    kSquareThermal,
    kSquareThermalOpen,
    kSquareRoundThermal,
    kHole,
    kNull,
};

// The prefix is compared as a whole with the result of OdbSymbolPrefix. A null pattern is allowed
// only for a row that is answered before any matching.
struct Form {
    const char* prefix;
    const char* pattern;
    Row row;
};

// One capture group per number, so group indices follow the order of the sizes in the name.
// Neither a sign nor an exponent matches.
#define ODB_NUM "([0-9.]+)"
const Form kForms[] = {
    {"r", "r" ODB_NUM "$", Row::kRound},
    {"s", "s" ODB_NUM "$", Row::kSquare},
    {"oval", "oval" ODB_NUM "x" ODB_NUM "$", Row::kOval},
    {"rect", "rect" ODB_NUM "x" ODB_NUM "(?:(x[cr])" ODB_NUM "(?:x([1-4]+))?)?$", Row::kRect},
    {"di", "di" ODB_NUM "x" ODB_NUM "$", Row::kDiamond},
    {"oct", "oct" ODB_NUM "x" ODB_NUM "x" ODB_NUM "$", Row::kOctagon},
    {"donut_r", "donut_r" ODB_NUM "x" ODB_NUM "$", Row::kDonutR},
    {"donut_s", "donut_s" ODB_NUM "x" ODB_NUM "$", Row::kDonutS},
    {"donut_sr", "donut_sr" ODB_NUM "x" ODB_NUM "$", Row::kDonutSR},
    // Rectangle donut: outer width, outer height, line width, and for the
    // rounded form "xr" with the corner radius and optional corner digits
    // (all corners are rounded; the digits are read and not kept).
    {"donut_rc", "donut_rc" ODB_NUM "x" ODB_NUM "x" ODB_NUM "(?:xr" ODB_NUM "(?:x([1-4]+))?)?$", Row::kDonutRC},
    {"hex_l", "hex_l" ODB_NUM "x" ODB_NUM "x" ODB_NUM "$", Row::kHexL},
    {"hex_s", "hex_s" ODB_NUM "x" ODB_NUM "x" ODB_NUM "$", Row::kHexS},
    {"bfr", "bfr" ODB_NUM "$", Row::kButterflyR},
    {"bfs", "bfs" ODB_NUM "$", Row::kButterflyS},
    {"tri", "tri" ODB_NUM "x" ODB_NUM "$", Row::kTriangle},
    {"oval_h", "oval_h" ODB_NUM "x" ODB_NUM "$", Row::kHalfOval},
    {"thr", "thr" ODB_NUM "x" ODB_NUM "x" ODB_NUM "x" ODB_NUM "x" ODB_NUM "$", Row::kThermalR},
    {"ths", "ths" ODB_NUM "x" ODB_NUM "x" ODB_NUM "x" ODB_NUM "x" ODB_NUM "$", Row::kThermalS},
    {"s_ths", "s_ths" ODB_NUM "x" ODB_NUM "x" ODB_NUM "x" ODB_NUM "x" ODB_NUM "$", Row::kSquareThermal},
    {"s_tho", "s_tho" ODB_NUM "x" ODB_NUM "x" ODB_NUM "x" ODB_NUM "x" ODB_NUM "$", Row::kSquareThermalOpen},
    {"sr_ths", "sr_ths" ODB_NUM "x" ODB_NUM "x" ODB_NUM "x" ODB_NUM "x" ODB_NUM "$", Row::kSquareRoundThermal},
    {"hole", "hole" ODB_NUM "x([pnv])x" ODB_NUM "x" ODB_NUM "$", Row::kHole},
    {"null", nullptr, Row::kNull},
};
#undef ODB_NUM

// The form pointer refers into kForms, which lives as long as the program.
struct CompiledForm {
    const Form* form;
    std::regex pattern;
};

// The patterns, compiled once for the whole program.
const std::vector<CompiledForm>& CompiledForms() {
    // A function-local static is initialised once even when several threads make the first call.
    static const std::vector<CompiledForm> forms = [] {
        std::vector<CompiledForm> out;
        for (const Form& form : kForms)
            out.push_back({&form, form.pattern ? std::regex(form.pattern, std::regex::ECMAScript) : std::regex()});
        return out;
    }();
    return forms;
}

// The corner digits with each digit kept once, in order, so that any digit
// string fits an int.
int CornerDigits(const std::string& digits) {
    // "3313" gives 31: the first 3 and the 1 are kept, the repeats dropped. The rect pattern lets
    // through only 1 to 4, so the largest result is 4321.
    int value = 0;
    bool seen[10] = {};
    for (char c : digits) {
        if (c < '0' || c > '9' || seen[c - '0']) continue;
        seen[c - '0'] = true;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Names carry the diameter while the model wants the radius, so "r10" gets a radius of 5 units.
ZrSymbol* Circle(double diameter) {
    ZrSymbolCircle* circle = ZrSymbolCircle::Create();
    circle->SetRadius(diameter / 2);
    return circle;
}

ZrSymbol* Rect(double w, double h) {
    ZrSymbolRect* rect = ZrSymbolRect::Create();
    rect->SetWidth(w);
    rect->SetHeight(h);
    return rect;
}

}  // namespace

// Skips to the first prefix character and takes the unbroken run from there: "donut_r100x50" gives
// "donut_r". A name without such a character gives an empty string.
std::string OdbSymbolPrefix(const std::string& name) {
    std::size_t i = 0;
    while (i < name.size() && !IsPrefixChar(name[i])) ++i;
    std::size_t end = i;
    while (end < name.size() && IsPrefixChar(name[end])) ++end;
    return name.substr(i, end - i);
}

ZrSymbol* MakeStandardSymbol(const std::string& name, int unitCode) {
    if (name.size() > kMaxStandardNameLength) return nullptr;
    const std::string prefix = OdbSymbolPrefix(name);
    if (prefix.empty()) return nullptr;
    const CompiledForm* match = nullptr;
    for (const CompiledForm& form : CompiledForms()) {
        // Whole strings are compared, so "oval_h60x30" does not stop at the "oval" row and the
        // order of the rows does not matter.
        if (prefix == form.form->prefix) {
            match = &form;
            break;
        }
    }
    if (!match) return nullptr;
    // Must come before the search, as this row has no real pattern; whatever follows the prefix is
    // ignored.
    if (match->form->row == Row::kNull) return CreateSymbolNull();

    std::smatch groups;
    // Each pattern ends in "$", so a name with a tail the form does not know, such as "r10abc", is
    // refused rather than read in part.
    if (!std::regex_search(name, groups, match->pattern)) return nullptr;
    const double f = UnitFactor(unitCode);
    // Group 0 is the whole match, so index 1 is the first number. The groups point into name,
    // which must stay unchanged while they are used.
    auto len = [&](std::size_t i) { return ReadOdbNumber(groups[i].str()) * f; };
    // Degrees to radians without the unit factor, since an angle has no length unit: 45 becomes
    // about 0.785.
    auto angle = [&](std::size_t i) { return ReadOdbNumber(groups[i].str()) * kDegree; };
    auto count = [&](std::size_t i) { return ReadOdbInt(groups[i].str()); };

    switch (match->form->row) {
        case Row::kRound:
        // Only the first number of a hole name is used, as the diameter; the letter and the two
        // numbers after it must match but are not kept.
        case Row::kHole:
            return Circle(len(1));
        case Row::kSquare:
            return Rect(len(1), len(1));
        case Row::kOval: {
            ZrSymbolObRound* oval = ZrSymbolObRound::Create();
            oval->SetWidth(len(1));
            oval->SetHeight(len(2));
            return oval;
        }
        case Row::kRect: {
            // "rect100x50xr10x13" yields 100, 50, "xr", 10 and 13, hence a corner of 10 units with
            // digits 13. Without the tail group 4 is unmatched and the corner is 0, which makes a
            // plain rectangle, as "xr0" does.
            const double corner = groups[4].matched ? len(4) : 0.0;
            if (corner < 1e-6) return Rect(len(1), len(2));
            // "xr" passes true and "xc" false; 0 stands for a name that lists no corner digits.
            return CreateSymbolRoundRect(len(1), len(2), corner, groups[3].str() == "xr",
                                         groups[5].matched ? CornerDigits(groups[5].str()) : 0);
        }
        case Row::kDiamond:
            return CreateSymbolDiamond(len(1), len(2));
        case Row::kOctagon:
            return CreateSymbolOctagon(len(1), len(2), len(3));
        case Row::kDonutR:
            return CreateSymbolDonutR(len(1), len(2));
        case Row::kDonutS:
            return CreateSymbolDonutS(len(1), len(2));
        case Row::kDonutSR:
            return CreateSymbolDonutSR(len(1), len(2));
        case Row::kDonutRC:
            return CreateSymbolDonutRC(len(1), len(2), len(3), groups[4].matched ? len(4) : 0.0);
        case Row::kHexL:
            return CreateSymbolHexL(len(1), len(2), len(3));
        case Row::kHexS:
            return CreateSymbolHexS(len(1), len(2), len(3));
        case Row::kButterflyR:
            return CreateSymbolButterflyR(len(1));
        case Row::kButterflyS:
            return CreateSymbolButterflyS(len(1));
        case Row::kTriangle:
            return CreateSymbolTriangle(len(1), len(2));
        case Row::kHalfOval:
            return CreateSymbolHalfOval(len(1), len(2));
        case Row::kThermalR:
            // The five thermal forms share one layout: two lengths, an angle, a whole-number count
            // and a last length.
            return CreateSymbolThermalR(len(1), len(2), angle(3), count(4), len(5));
        case Row::kThermalS:
            return CreateSymbolThermalS(len(1), len(2), angle(3), count(4), len(5));
        case Row::kSquareThermal:
            return CreateSymbolSquareThermal(len(1), len(2), angle(3), count(4), len(5));
        case Row::kSquareThermalOpen:
            return CreateSymbolSquareThermalOpen(len(1), len(2), angle(3), count(4), len(5));
        case Row::kSquareRoundThermal:
            return CreateSymbolSquareRoundThermal(len(1), len(2), angle(3), count(4), len(5));
        case Row::kNull:
            break;
    }
    return nullptr;
}

// Accepts a name only if it stays a single path component: separators, the colon and control
// characters are refused, and so is ".." anywhere, which also rules out "a..b".
bool IsSafeSymbolFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find("..") != std::string::npos) return false;
    for (char c : name) {
        // With a signed char, bytes from 0x80 up would be negative and fall under the 0x20 test;
        // as unsigned they pass, so UTF-8 names are accepted.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}
