#include "auditcore/bomsmt/BomText.h"

#include <charconv>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "boardkit/model/ZrStringUtil.h"

std::string ToLowerStr(const std::string& text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ToUpperStr(const std::string& text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string& TrimBlankStr(std::string& text) {
    return TrimCharsStr(" ", text);
}

std::string& TrimCharsStr(const std::string& chars, std::string& text) {
    const std::size_t first = text.find_first_not_of(chars);
    if (first == std::string::npos) {
        text.clear();
        return text;
    }
    text.erase(text.find_last_not_of(chars) + 1);
    text.erase(0, first);
    return text;
}

std::string& CleanCellStr(std::string& text) {
    if (text.empty()) return text;
    TrimCharsStr(" ", text);
    std::size_t kept = 0;
    for (const char c : text)
        if (c != '\r' && c != '\n' && c != '\t') text[kept++] = c;
    text.resize(kept);
    return text;
}

void ReplaceAllStr(const std::string& from, const std::string& to, std::string& text) {
    ZrStringReplace(text, from, to);
}

void TrimDecimalZeros(std::string& text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return;
    std::size_t end = text.size();
    while (end > point + 1 && text[end - 1] == '0') --end;
    if (end == point + 1) end = point;
    text.resize(end);
}

double ReadLeadingNumber(const std::string& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

double ParseLetterDecimal(std::string text) {
    text = ToLowerStr(text);
    struct Letter {
        char letter;
        double factor;
    };
    static const Letter kLetters[] = {{'r', 1.0}, {'j', 1.0}, {'k', 1000.0}, {'m', 1000000.0}};
    for (const Letter& l : kLetters) {
        const std::size_t at = text.find(l.letter);
        if (at == std::string::npos) continue;
        text[at] = '.';
        return ReadLeadingNumber(text) * l.factor;
    }
    return ReadLeadingNumber(text);
}

namespace {

struct UnitMark {
    const char* mark;
    double factor;
};

// The first mark of the table that occurs anywhere decides: the number is
// the text before its first occurrence. Without any mark the whole text is
// the number and noMarkFactor applies (0 gives 0: no value).
template <std::size_t N>
double ValueByUnitMarks(std::string text, const UnitMark (&marks)[N], double noMarkFactor) {
    if (text.empty()) return 0.0;
    text = ToLowerStr(text);
    for (const UnitMark& m : marks) {
        const std::size_t at = text.find(m.mark);
        if (at != std::string::npos) return ParseLetterDecimal(text.substr(0, at)) * m.factor;
    }
    if (noMarkFactor == 0.0) return 0.0;
    return ParseLetterDecimal(text) * noMarkFactor;
}

}  // namespace

double CapacitanceToMicrofarads(std::string text) {
    static const UnitMark kMarks[] = {{"uf", 1.0},      {"ωf", 1.0},      {"μf", 1.0},  {"μ", 1.0},
                                      {"u", 1.0},       {"mf", 1000.0},   {"pf", 1e-6}, {"p", 1e-6},
                                      {"nf", 0.001},    {"n", 0.001},     {"f", 1e6}};
    return ValueByUnitMarks(std::move(text), kMarks, 0.0);
}

double ResistanceToKiloohms(std::string text) {
    static const UnitMark kMarks[] = {{"tr", 1e9}, {"gr", 1e6}, {"mr", 1000.0}, {"kr", 1.0}};
    return ValueByUnitMarks(std::move(text), kMarks, 0.001);
}

double InductanceToMicrohenries(std::string text) {
    static const UnitMark kMarks[] = {{"uh", 1.0},     {"ωh", 1.0}, {"μh", 1.0},   {"u", 1.0},
                                      {"mh", 1000.0},  {"ph", 1e-6}, {"nh", 0.001}, {"h", 1e6}};
    return ValueByUnitMarks(std::move(text), kMarks, 1.0);
}

int CompareComponentValue(std::string a, std::string b, ComponentKind kind) {
    a = ToLowerStr(a);
    b = ToLowerStr(b);
    if (a.empty() || b.empty()) return 0;
    double va = 0.0;
    double vb = 0.0;
    switch (kind) {
        case kComponentCapacitor:
            va = CapacitanceToMicrofarads(a);
            vb = CapacitanceToMicrofarads(b);
            break;
        case kComponentResistor:
            va = ResistanceToKiloohms(a);
            vb = ResistanceToKiloohms(b);
            break;
        case kComponentInductor:
            va = InductanceToMicrohenries(a);
            vb = InductanceToMicrohenries(b);
            break;
        default:
            return 1;
    }
    return std::fabs(va - vb) > 1e-11 ? -1 : 1;
}

int CompareContained(std::string a, std::string b) {
    a = ToLowerStr(a);
    b = ToLowerStr(b);
    if (a.empty() || b.empty()) return 0;
    return a.find(b) != std::string::npos || b.find(a) != std::string::npos ? 1 : -1;
}

bool HasChineseText(const std::string& text) {
    // Walks the UTF-8 sequences; a Chinese character of the range is always a
    // three-byte sequence, so only those are decoded. A malformed byte is
    // stepped over on its own.
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if ((lead & 0xF0) == 0xE0 && i + 2 < n && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) & 0xC0) == 0x80) {
            const unsigned code = ((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                                  (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            if (code >= 0x4E00 && code <= 0x9FA5) return true;
            i += 3;
        } else {
            ++i;
        }
    }
    return false;
}

bool IsAllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

namespace {

// The separators of a dash range: ECMAScript's \s (classic locale), the
// comma and the semicolon.
bool IsRangeSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ',' || c == ';';
}

}  // namespace

// The replacement of "(\s|,|;)+-(\s|,|;)+" by "-", written out as a scan:
// a match can only take a whole run of separators before the dash (a shorter
// run is followed by a separator, not by the dash) and the whole run after
// it, so each run, dash, run sequence becomes one dash. A scan needs no
// recursion, so a cell of any length is safe.
std::string JoinDashRanges(const std::string& text) {
    if (text.empty()) return text;
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (!IsRangeSeparator(text[i])) {
            out += text[i++];
            continue;
        }
        std::size_t runEnd = i;
        while (runEnd < n && IsRangeSeparator(text[runEnd])) ++runEnd;
        if (runEnd + 1 < n && text[runEnd] == '-' && IsRangeSeparator(text[runEnd + 1])) {
            std::size_t after = runEnd + 1;
            while (after < n && IsRangeSeparator(text[after])) ++after;
            out += '-';
            i = after;
        } else {
            out.append(text, i, runEnd - i);
            i = runEnd;
        }
    }
    return out;
}

int ReadDigitsValue(const std::string& text) {
    if (!IsAllDigits(text)) return -1;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : -1;
}
