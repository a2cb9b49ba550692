/*
 * Decodes part numbers by cutting the lower-cased text into codes and looking these up in small
 * tables. Parse clears the fields, then checks length and prefix before it reads by position, so
 * the length test keeps the later indexing in range. Most schemes have fixed positions, but the
 * ERJ and RK73 parsers find the longest size code first and place the later fields behind it.
 * Values pass through ValueText and DecodeValueCode. A code missing from its table leaves the
 * field empty without failing the parse, except for the ERJ and RK73 size codes and the multilayer
 * series.
 */
#include "auditcore/bomsmt/PartNumber.h"

#include <initializer_list>

#include "auditcore/bomsmt/BomText.h"
#include "boardkit/model/ZrStringUtil.h"

namespace {

struct CodeRow {
    const char* code;
    const char* text;
};

// An empty result means that no row matched, and LookupLongest relies on this, so a row must have
// a non-empty text. The compare is exact and the rows are lower case, so callers lower the text
// first.
template <std::size_t N>
std::string Lookup(const CodeRow (&table)[N], const std::string& code) {
    for (const CodeRow& row : table)
        if (code == row.code) return row.text;
    return std::string();
}

// The characters from pos on, at most count of them; empty past the end.
std::string Slice(const std::string& text, std::size_t pos, std::size_t count) {
    return pos < text.size() ? text.substr(pos, count) : std::string();
}

// The characters from first up to, not including, end; empty when the range
// is empty.
std::string Between(const std::string& text, std::size_t first, std::size_t end) {
    // Without first < end the unsigned subtraction would wrap to a huge count.
    return first < end && end <= text.size() ? text.substr(first, end - first) : std::string();
}

// The decoded value code with its trailing zeros dropped and the unit
// suffix appended (only the suffix for a code too short to decode).
std::string ValueText(const std::string& code, const char* suffix) {
    std::string number = DecodeValueCode(code);
    TrimDecimalZeros(number);
    return number + suffix;
}

const CodeRow kCatalogCaseSizes[] = {{"1", "0201"}, {"2", "0402"}, {"3", "0603"}, {"4", "0805"},
                                     {"5", "1206"}, {"6", "1210"}, {"8", "1812"}, {"9", "2220"}};
const CodeRow kCatalogVoltages[] = {{"0j", "6.3v"}, {"1a", "10v"}, {"1c", "16v"}, {"1e", "25v"},
                                    {"1v", "35v"},  {"1h", "50v"}, {"1n", "75v"}};
const CodeRow kCatalogTolerances[] = {{"c", "0.25pf"}, {"d", "0.50pf"}, {"j", "5%"}, {"k", "10%"}, {"m", "20%"}};
const CodeRow kChipMultilayerCaseSizes[] = {
    {"02", "01005"}, {"0d", "015015"}, {"03", "0201"}, {"05", "0202"}, {"08", "0303"}, {"1u", "024024"},
    {"15", "0402"},  {"18", "0603"},   {"21", "0805"}, {"22", "1111"}, {"31", "1206"}, {"32", "1210"},
    {"42", "1808"},  {"43", "1812"},   {"52", "2211"}, {"55", "2220"}};
// Series of the multilayer numbers: the first two letters and the third
// letters accepted after them.
const CodeRow kChipMultilayerSeries[] = {{"ga", "23"},  {"gj", "m"},   {"gm", "adm"},  {"gq", "m"},
                                         {"gc", "m"},   {"gr", "347jm"}, {"kr", "3ma"}, {"ll", "almr"}};
const CodeRow kE24CaseSizes[] = {{"1a", "0201"}, {"2a", "0402"}, {"3a", "0603"}, {"6a", "0805"}, {"8a", "1206"}};
const CodeRow kE24Tolerances[] = {{"w", "0.05%"}, {"b", "0.1%"}, {"c", "0.25%"}, {"d", "0.5%"}};
// Codes of two and three characters share beginnings: "12" is 1812 but "12z" is 2010, so the
// longer one has to be tried first.
const CodeRow kERJCaseSizes[] = {{"1r", "0201"},  {"2r", "0402"},  {"3r", "0603"},  {"6r", "0805"},  {"xgn", "01005"},
                                 {"1gn", "0201"}, {"2ge", "0402"}, {"3ge", "0603"}, {"6ge", "0805"}, {"8ge", "1206"},
                                 {"14", "1210"},  {"12", "1812"},  {"12z", "2010"}, {"1t", "2512"},  {"3e", "0603"}};
const CodeRow kERJTolerances[] = {{"d", "0.5%"}, {"f", "1%"}, {"j", "5%"}};
const CodeRow kRK73CaseSizes[] = {{"1f", "01005"}, {"1h", "0201"},  {"1e", "0402"},  {"1j", "0603"},
                                  {"2a", "0805"},  {"2b", "1206"},  {"2e", "1210"},  {"2h", "2010"},
                                  {"w2h", "2010"}, {"3a", "2512"},  {"w3a", "2512"}, {"w3a2", "2512"}};
const CodeRow kRK73PackagingCodes[] = {{"tpl", "tpl"}, {"tp", "tp"}, {"td", "td"},
                                       {"tdd", "tdd"}, {"te", "te"}, {"ted", "ted"}};
const CodeRow kRK73Tolerances[] = {{"d", "0.5%"}, {"f", "1%"}, {"g", "2%"}, {"j", "5%"}};
const CodeRow kSFRCaseSizes[] = {{"01", "0402"}, {"03", "0603"}, {"10", "0805"}};

// The longest code of the table (of the lengths tried, longest first) that
// stands at pos; found receives the code, the result its text.
template <std::size_t N>
std::string LookupLongest(const CodeRow (&table)[N], const std::string& text, std::size_t pos,
                          std::initializer_list<std::size_t> lengths, std::string& found) {
    // With the shorter length first, "td" would hide "tdd" and the value would be read one
    // character too early.
    for (const std::size_t length : lengths) {
        const std::string code = Slice(text, pos, length);
        std::string hit = Lookup(table, code);
        if (!hit.empty()) {
            // Near the end of the text code can be shorter than length, so callers advance by the
            // size of found.
            found = code;
            return hit;
        }
    }
    found.clear();
    return std::string();
}

}  // namespace

std::string GetCatalogCaseSize(const std::string& code) { return Lookup(kCatalogCaseSizes, code); }
std::string GetCatalogVoltage(const std::string& code) { return Lookup(kCatalogVoltages, code); }
std::string GetCatalogTolerance(const std::string& code) { return Lookup(kCatalogTolerances, code); }
std::string GetChipMultilayerCaseSize(const std::string& code) { return Lookup(kChipMultilayerCaseSizes, code); }
std::string GetE24CaseSize(const std::string& code) { return Lookup(kE24CaseSizes, code); }
std::string GetE24Tolerance(const std::string& code) { return Lookup(kE24Tolerances, code); }
std::string GetERJCaseSize(const std::string& code) { return Lookup(kERJCaseSizes, code); }
std::string GetRK73CaseSize(const std::string& code) { return Lookup(kRK73CaseSizes, code); }
std::string GetRK73PackagingCode(const std::string& code) { return Lookup(kRK73PackagingCodes, code); }
std::string GetRK73Tolerance(const std::string& code) { return Lookup(kRK73Tolerances, code); }
std::string GetSFRCaseSize(const std::string& code) { return Lookup(kSFRCaseSizes, code); }

std::string DecodeValueCode(const std::string& code) {
    if (code.size() < 3) return std::string();
    double number = 0.0;
    const std::size_t r = code.find('r');
    if (r != std::string::npos) {
        const std::string fraction = code.substr(r + 1);
        double scale = 1.0;
        // One factor of 0.1 for each character after the "r": the two in "r47" give a scale of
        // 0.01 and so 0.47.
        for (std::size_t k = 0; k < fraction.size(); ++k) scale *= 0.1;
        number = ReadLeadingNumber(code.substr(0, r)) + ReadLeadingNumber(fraction) * scale;
    } else if (code.size() == 3 || code.size() == 4) {
        number = ReadLeadingNumber(code.substr(0, code.size() - 1));
        const char exponent = code.back();
        // A last character that is no digit counts as exponent 0. For "104" the mantissa 10 is
        // multiplied by ten four times, giving 100000.
        const int times = exponent >= '0' && exponent <= '9' ? exponent - '0' : 0;
        for (int k = 0; k < times; ++k) number *= 10.0;
    }
    return DoubleToString(number, 5);
}

void PartNumberBase::ClearFields() {
    caseSize.clear();
    value.clear();
    voltage.clear();
    tolerance.clear();
}

// Counted from 0, position 3 holds the case size, 9 to 10 the voltage, 11 to 13 the value and 14
// the tolerance. "1h104k" from position 9 on gives 50v, 100000 pf and 10%.
bool CatalogPartNumber::Parse(std::string partNumber) {
    ClearFields();
    if (partNumber.size() != 20) return false;
    const std::string t = ToLowerStr(partNumber);
    if (t.compare(0, 3, "cga") != 0) return false;
    caseSize = GetCatalogCaseSize(t.substr(3, 1));
    voltage = GetCatalogVoltage(t.substr(9, 2));
    value = ValueText(t.substr(11, 3), "pf");
    tolerance = GetCatalogTolerance(t.substr(14, 1));
    return true;
}

bool ChipMultilayerPartNumber::Parse(std::string partNumber) {
    ClearFields();
    if (partNumber.size() < 18) return false;
    const std::string t = ToLowerStr(partNumber);
    // An unknown prefix gives an empty text, in which find matches nothing, so one test covers
    // prefix and third letter: "gr" must go on with 3, 4, 7, j or m.
    const std::string thirdLetters = Lookup(kChipMultilayerSeries, t.substr(0, 2));
    if (thirdLetters.find(t[2]) == std::string::npos) return false;
    caseSize = GetChipMultilayerCaseSize(t.substr(3, 2));
    value = ValueText(t.substr(10, 3), "pf");
    return true;
}

// Positions 5 and 10 are not read. "3aeb102v" after the prefix gives size 0603, tolerance 0.1% and
// 1000 ohms.
bool E24PartNumber::Parse(std::string partNumber) {
    ClearFields();
    if (partNumber.size() != 11) return false;
    const std::string t = ToLowerStr(partNumber);
    if (t.compare(0, 3, "era") != 0) return false;
    caseSize = GetE24CaseSize(t.substr(3, 2));
    tolerance = GetE24Tolerance(t.substr(6, 1));
    value = ValueText(t.substr(7, 3), "r");
    return true;
}

bool ERJPartNumber::Parse(std::string partNumber) {
    ClearFields();
    if (partNumber.size() < 11) return false;
    std::string t = ToLowerStr(partNumber);
    // The length test above counted the hyphens, so the trimmed text can be shorter than 11; the
    // check against s + 2 below covers that.
    TrimSpecifiedStr(t, "-");
    if (t.compare(0, 3, "erj") != 0) return false;
    std::string sizeCode;
    caseSize = LookupLongest(kERJCaseSizes, t, 3, {3, 2}, sizeCode);
    if (caseSize.empty()) return false;
    // s is the position after the size code. The character at s is skipped, s + 1 is the
    // tolerance, and the value stops before the last character: "erj3ekf1002v" has size "3e", s =
    // 5, "f" for 1% and "1002" for 10000 ohms.
    const std::size_t s = 3 + sizeCode.size();
    if (t.size() < s + 2) return false;
    tolerance = Lookup(kERJTolerances, t.substr(s + 1, 1));
    value = ValueText(Between(t, s + 2, t.size() - 1), "r");
    return true;
}

bool RK73PartNumber::Parse(std::string partNumber) {
    ClearFields();
    if (partNumber.size() < 10 || partNumber.size() > 19) return false;
    const std::string t = ToLowerStr(partNumber);
    if (t.compare(0, 4, "rk73") != 0) return false;
    const bool jumper = t[4] == 'z';
    std::string sizeCode;
    caseSize = LookupLongest(kRK73CaseSizes, t, 5, {4, 3, 2}, sizeCode);
    if (caseSize.empty()) return false;
    std::size_t p = 5 + sizeCode.size();
    // A number with "z" at position 4 yields the case size alone and still succeeds.
    if (jumper) return true;
    if (Slice(t, p, 2) == "rt") {
        p += 2;
    } else if (Slice(t, p, 1) == "t") {
        p += 1;
    } else {
        return true;
    }
    std::string packaging;
    LookupLongest(kRK73PackagingCodes, t, p, {3, 2}, packaging);
    if (packaging.empty()) return true;
    p += packaging.size();
    // The rest is the value followed by one tolerance character. In "rk73h1jttd1002f" the size is
    // "1j" and p moves from 7 over 8 to 10, so "1002" gives 10000 ohms and "f" 1%.
    const std::size_t last = t.size() - 1;
    value = ValueText(Between(t, p, last), "r");
    tolerance = GetRK73Tolerance(t.substr(last));
    return true;
}

bool SFRPartNumber::Parse(std::string partNumber) {
    ClearFields();
    if (partNumber.size() < 12) return false;
    const std::string t = ToLowerStr(partNumber);
    if (t.compare(0, 3, "sfr") != 0) return false;
    caseSize = GetSFRCaseSize(t.substr(3, 2));
    std::size_t codeLength = 0;
    // Position 8 sets both the tolerance and the length of the value code: "j103" is 5% and
    // "f1002" is 1%, both 10000 ohms. Another letter fails the parse.
    if (t[8] == 'j') {
        tolerance = "5%";
        codeLength = 3;
    } else if (t[8] == 'f') {
        tolerance = "1%";
        codeLength = 4;
    } else {
        return false;
    }
    value = ValueText(Slice(t, 9, codeLength), "r");
    return true;
}
