#include "auditcore/bomsmt/ComponentText.h"

#include <initializer_list>
#include <new>
#include <regex>
#include <utility>

#include "auditcore/bomsmt/BomPattern.h"
#include "boardkit/model/ZrStringUtil.h"

namespace {

// Runs one parser or classifier; running out of memory (or an error of the
// regular expression engine that a search did not catch) gives the answer
// for "not found" instead of an exception leaving the library.
template <typename Result, typename Work>
Result NotFoundOnFailure(Result notFound, Work work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
    } catch (const std::regex_error&) {
    }
    return notFound;
}

// The three classifier patterns of one classifier, tested in this order.
struct KindPatterns {
    std::regex capacitor;
    std::regex inductor;
    std::regex resistor;
};

ComponentKind Classify(const std::string& text, const KindPatterns& patterns) {
    return NotFoundOnFailure(kComponentNone, [&] {
        const std::string padded = " " + ToLowerStr(text) + " ";
        if (MatchWholeBomPattern(patterns.capacitor, padded)) return kComponentCapacitor;
        if (MatchWholeBomPattern(patterns.inductor, padded)) return kComponentInductor;
        if (MatchWholeBomPattern(patterns.resistor, padded)) return kComponentResistor;
        return kComponentNone;
    });
}

using Replacement = std::pair<const char*, const char*>;

// The first of the marks (in the order given) that the text holds has its
// first occurrence replaced; true when one was replaced.
bool ReplaceFirstMark(std::string& text, std::initializer_list<Replacement> marks) {
    for (const Replacement& r : marks) {
        const std::size_t at = text.find(r.first);
        if (at == std::string::npos) continue;
        text.replace(at, std::char_traits<char>::length(r.first), r.second);
        return true;
    }
    return false;
}

// A matched token with its unit spelling normalised: the lowered token
// becomes the value when one of the marks was replaced in it, otherwise the
// value keeps its letter case; blanks are removed either way.
void TakeNormalisedToken(const std::string& token, std::initializer_list<Replacement> marks, std::string& value) {
    value = token;
    std::string lowered = ToLowerStr(value);
    if (ReplaceFirstMark(lowered, marks)) value = lowered;
    TrimSpecifiedStr(value, " ");
}

// The number of thousands groups (",ddd" not followed by a digit) from at.
int ThousandsGroups(const std::string& text, std::size_t at, std::size_t& end) {
    int groups = 0;
    end = at;
    while (end + 4 <= text.size() && text[end] == ',' && IsAsciiDigit(text[end + 1]) && IsAsciiDigit(text[end + 2]) &&
           IsAsciiDigit(text[end + 3]) && (end + 4 == text.size() || !IsAsciiDigit(text[end + 4]))) {
        end += 4;
        ++groups;
    }
    return groups;
}

// The commas of a value text: those that group the thousands of a number
// ("1,000", "2,200pF": one to three leading digits, not starting with 0,
// then groups of exactly three) are dropped; every other comma separates
// two fields ("0402,47PF,50V") and becomes a blank.
std::string CommasToBlanks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (!IsAsciiDigit(text[i]) || (i > 0 && IsAsciiDigit(text[i - 1]))) {
            out += text[i] == ',' ? ' ' : text[i];
            ++i;
            continue;
        }
        std::size_t digitsEnd = i;
        while (digitsEnd < text.size() && IsAsciiDigit(text[digitsEnd])) ++digitsEnd;
        std::size_t end = digitsEnd;
        const bool thousands = digitsEnd - i <= 3 && text[i] != '0' && ThousandsGroups(text, digitsEnd, end) > 0;
        for (std::size_t k = i; k < (thousands ? end : digitsEnd); ++k)
            if (text[k] != ',') out += text[k];
        i = thousands ? end : digitsEnd;
    }
    return out;
}

// The common preparation of the value parsers: the text padded with one
// blank at each end and its separators turned into blanks; keep (when asked
// for) is a copy that keeps its slashes. In both, the commas are read by
// CommasToBlanks.
std::string PrepareValueText(const std::string& text, std::string* keep) {
    std::string t = " " + text + " ";
    SeparatorsToBlanks(t);
    if (keep) *keep = CommasToBlanks(t);
    ZrStringReplace(t, "/", " ");
    return CommasToBlanks(t);
}

// A bare number, searched in the text with its slashes and, failing that,
// with the slashes turned into blanks.
bool SearchBareNumber(const std::regex& pattern, const std::string& keep, std::string& match) {
    if (SearchBomPattern(pattern, keep, match)) return true;
    std::string slashless = keep;
    ZrStringReplace(slashless, "/", " ");
    return SearchBomPattern(pattern, slashless, match);
}

// A capacitance written with its unit letter as the decimal point (4u7):
// the letter becomes "." and the unit is appended.
std::string LetterPointCapacitance(std::string token) {
    token = ToLowerStr(token);
    CleanCellStr(token);
    if (token.find('u') != std::string::npos) {
        ZrStringReplace(token, "u", ".");
        return token + "uF";
    }
    if (token.find('n') != std::string::npos) {
        ZrStringReplace(token, "n", ".");
        return token + "nF";
    }
    ZrStringReplace(token, "p", ".");
    return token + "pF";
}

// ParseInductance and ParseVoltage: one pattern, one normalisation.
bool ParseUnitToken(const std::string& text, const std::regex& pattern, std::initializer_list<Replacement> marks,
                    std::string& value) {
    if (text.empty()) return false;
    return NotFoundOnFailure(false, [&] {
        const std::string t = PrepareValueText(text, nullptr);
        std::string match;
        if (!SearchBomPattern(pattern, t, match)) return false;
        TakeNormalisedToken(match, marks, value);
        return true;
    });
}

}  // namespace

ComponentKind GetComponentKind(std::string text) {
    static const KindPatterns kPatterns{
        CompileBomPattern(R"(.*(capacitor|电容|[\s,]+(c|ca|ct|cf|cx|e|ec|ece|cs)[0-9]+[-_aceftx\s,]*).*)", false),
        CompileBomPattern(R"(.*(inductor|电感|[\s,]+l[0-9]+[-_l,\s]*).*)", false),
        CompileBomPattern(R"(.*(resistor|电阻|\s{1}res\s{1}|[\s,]+(r|rp|ru|rl|rs|ra)[0-9]+[-_0-9]*[\s,]+|)"
                          R"([\s,]+(r|rp|ru|rl|rs|ra)[0-9]+-(r|rp|ru|rl|rs|ra)[0-9]+[\s,]+).*)",
                          false)};
    return Classify(text, kPatterns);
}

ComponentKind GetComponentKindStrict(std::string text) {
    static const KindPatterns kPatterns{
        CompileBomPattern(R"(.*(capacitor|电容|(c|ca|ct|cf|cx|e|ec|ece)[0-9]+\s{1}|)"
                          R"((\s{1}[0-9]+[.]{0,1}[0-9]*[k\s]*(u|mf|uf|nf|pf|f|μf|ωf)\s{1}))+.*)",
                          false),
        CompileBomPattern(R"(.*(inductor|电感|l[0-9]+[-_l,]*\s{1}|)"
                          R"(\s{1}[0-9]+[.]{0,1}[0-9]*[k\s](h|mh|uh|nh|ph|μh|ωh)\s{1}).*)",
                          false),
        CompileBomPattern(R"(.*(resistor|电阻|(r|rp|rs)[0-9]+\s{1}|)"
                          R"(\s{1}[0-9]+[.]{0,1}[0-9]*[\smk]*(ohm|hm|Ω|ohms|ω)\s{1}).*)",
                          false)};
    return Classify(text, kPatterns);
}

void SeparatorsToBlanks(std::string& text) {
    static const char* const kMarks[] = {"-", "=", "(", ")", "_", "±", ";", "'", ">"};
    for (const char* mark : kMarks) ZrStringReplace(text, mark, " ");
}

bool ParseCapacitance(std::string text, std::string& value) {
    if (text.empty()) return false;
    static const std::regex kUnit =
        CompileBomPattern(R"(\s{1}[0-9]*[.]{0,1}[0-9k]*\s*(n|u|uf|mf|nf|pf|f|μf|ωf|p|μ)\s{1})", true);
    static const std::regex kKilo = CompileBomPattern(R"(\s{1}[0-9]+k[0-9]*\s*(n|p|u|uf|nf|pf|f|μf|ωf|μ)\s{0,1})", true);
    static const std::regex kLetterPoint = CompileBomPattern(R"(\s{1}[0-9]+(u|n|p)[0-9]+\s{1})", true);
    static const std::regex kBare = CompileBomPattern(R"(\s{1}[0-9]+[\.]{0,1}[0-9]*\s{1})", true);
    return NotFoundOnFailure(false, [&] {
        std::string keep;
        const std::string t = PrepareValueText(text, &keep);
        std::string match;
        bool taken = true;
        if (SearchBomPattern(kUnit, t, match) || SearchBomPattern(kKilo, t, match)) {
            value = match;
        } else if (SearchBomPattern(kLetterPoint, t, match)) {
            value = LetterPointCapacitance(match);
        } else if (SearchBareNumber(kBare, keep, match)) {
            value = match;
        } else {
            taken = false;
        }
        // Also a value that came in is normalised when nothing was taken.
        if (!value.empty()) TakeNormalisedToken(value, {{"μf", "uF"}, {"μ", "u"}, {"ωf", "uF"}}, value);
        return taken;
    });
}

bool ParseInductance(std::string text, std::string& value) {
    static const std::regex kUnit =
        CompileBomPattern(R"(\s{1}[0-9]*[.]{0,1}[0-9]*[\s]*(u|n|h|mh|uh|nh|ph|μh|ωh)\s{1})", true);
    return ParseUnitToken(text, kUnit, {{"μh", "uH"}, {"ωh", "uH"}}, value);
}

bool ParseVoltage(std::string text, std::string& value) {
    static const std::regex kUnit =
        CompileBomPattern(R"(\s{1}[0-9]+[.]{0,1}[0-9]*[\s]*(v|mv|μv|uv|kv|nv|pv|ωv)\s{1})", true);
    return ParseUnitToken(text, kUnit, {{"μv", "uV"}, {"ωv", "uV"}}, value);
}

bool ParseResistance(std::string text, bool acceptUnitless, std::string& value) {
    if (text.empty()) return false;
    static const std::regex kOhm =
        CompileBomPattern(R"(\s{1}[0-9]*[\.]{0,1}[0-9]*[\smkj]*(ohm|hm|Ω|ohms|ω|r)\s{1})", true);
    static const std::regex kLetterPoint = CompileBomPattern(R"(\s{1}[0-9]+(k|m|r|meg)[0-9]+[fgjkmz]*\s{1})", true);
    static const std::regex kLetterUnit =
        CompileBomPattern(R"(\s{1}[0-9]+[\.]{0,1}[0-9]*\s*(k|m|r|meg)[fgjkmz]*\s{1})", true);
    static const std::regex kBare = CompileBomPattern(R"(\s{1}[0-9]+[\.]{0,1}[0-9]*\s{1})", true);
    return NotFoundOnFailure(false, [&] {
        std::string keep;
        const std::string t = PrepareValueText(text, &keep);
        std::string match;
        if (SearchBomPattern(kOhm, t, match)) {
            value = match;
            TrimSpecifiedStr(value, " ");
            std::string lowered = ToLowerStr(value);
            if (ReplaceFirstMark(lowered, {{"Ω", "R"}, {"ohms", "R"}, {"ohm", "R"}, {"hm", "R"}, {"ω", "R"}}))
                value = lowered;
            return true;
        }
        bool taken = false;
        if (acceptUnitless && (SearchBomPattern(kLetterPoint, t, match) || SearchBomPattern(kLetterUnit, t, match) ||
                               SearchBareNumber(kBare, keep, match))) {
            value = match;
            taken = true;
        }
        // Without an ohm unit (also when nothing was taken): "MEG" reads "M".
        std::string upper = ToUpperStr(value);
        CleanCellStr(upper);
        if (upper.find("MEG") != std::string::npos) {
            ZrStringReplace(upper, "MEG", "M");
            value = upper;
        }
        TrimSpecifiedStr(value, " ");
        return taken;
    });
}

bool ParseTolerance(std::string text, std::string& value) {
    if (text.empty()) return false;
    static const std::regex kPair = CompileBomPattern(
        R"([-]{0,1}[0-9]{0,2}[.]{0,1}[0-9]{1,2}%,\s*[-]{0,1}[0-9]{0,2}[.]{0,1}[0-9]{1,2}%\s{1})", true);
    // "±" is two bytes in UTF-8, so it is an optional group, not a class.
    static const std::regex kSingle = CompileBomPattern(R"((?:±){0,1}([0-9]{0,2}[.]{0,1}[0-9]{1,2}%)[\s,]{1})", true);
    return NotFoundOnFailure(false, [&] {
        std::string t = " " + text + " ";
        static const char* const kMarks[] = {"-", "/", "=", "(", ")", "_", ";", "'"};
        for (const char* mark : kMarks) ZrStringReplace(t, mark, " ");
        std::string commaless = t;
        ZrStringReplace(commaless, ",", " ");
        std::string match;
        if (SearchBomPattern(kPair, t, match)) {
            TrimSpecifiedStr(match, " ");
            value = match;
            return true;
        }
        std::smatch groups;
        if (SearchBomPattern(kSingle, commaless, groups)) {
            value = groups.str(1);
            TrimSpecifiedStr(value, " ");
            return true;
        }
        return false;
    });
}

void DescribeByText(ComponentKind kind, std::string& caseSize, std::string& value, std::string& voltage,
                    std::string& tolerance, const std::string& text, const PackageMatcher& matchPackage) {
    if (text.empty()) return;
    switch (kind) {
        case kComponentCapacitor:
            ParseCapacitance(text, value);
            ParseTolerance(text, tolerance);
            ParseVoltage(text, voltage);
            break;
        case kComponentResistor:
            ParseResistance(text, true, value);
            ParseTolerance(text, tolerance);
            break;
        case kComponentInductor:
            ParseInductance(text, value);
            ParseTolerance(text, tolerance);
            break;
        default:
            break;
    }
    std::string package;
    caseSize = matchPackage && matchPackage(text, package) ? package : std::string();
}
