/*
 * Splits text, reads numbers and units, and resolves file names for the job reader. The text
 * functions do not throw on malformed input: what cannot be read as a number becomes 0, and
 * integers are held to their range. The functions keep no state, and only ResolveOdbFolderName
 * touches the file system.
 */
#include "jobarchive/Parser.h"

#include <charconv>
#include <filesystem>
#include <cmath>
#include <limits>

#include "boardkit/model/ZrStringUtil.h"

std::vector<std::string> SplitString(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    // Empty pieces are kept between separators but not after the last one: with ";" as separator,
    // "a;;b;" gives "a", "" and "b", because the loop ends once start reaches the end of the text.
    while (start < text.size()) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    return pieces;
}

namespace {

bool IsFieldBlank(char c) { return c == ' ' || c == '\t'; }

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Unlike SplitString, a run of blanks counts as one separator, so no field is ever empty. Only
// space and tab separate; a carriage return stays part of its field.
std::vector<std::string> SplitFields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        while (i < n && IsFieldBlank(text[i])) ++i;
        if (i >= n) break;
        const std::size_t start = i;
        while (i < n && !IsFieldBlank(text[i])) ++i;
        fields.emplace_back(text, start, i - start);
    }
    return fields;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

void TrimSpaces(std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && IsWhite(text[end - 1])) --end;
    // Bounded by the end found above, so a text of nothing but white space becomes empty.
    std::size_t begin = 0;
    while (begin < end && IsWhite(text[begin])) ++begin;
    if (begin > 0 || end < text.size()) text = text.substr(begin, end - begin);
}

// Reads the longest number at the start and ignores the rest: "12.5mil" gives 12.5 and "1e" gives
// 1. The extent is scanned by hand because from_chars takes no leading "+" but does accept words
// such as "inf", which here have no digits and give 0. The decimal point does not depend on the
// locale.
double ReadOdbNumber(const std::string& text) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* start = p;
    const char* q = p;
    bool digits = false;
    while (q < end && IsDigit(*q)) ++q, digits = true;
    if (q < end && *q == '.') {
        ++q;
        while (q < end && IsDigit(*q)) ++q, digits = true;
    }
    if (!digits) return 0.0;
    // An exponent counts only when digits follow it.
    if (q < end && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e < end && (*e == '+' || *e == '-')) ++e;
        if (e < end && IsDigit(*e)) {
            while (e < end && IsDigit(*e)) ++e;
            q = e;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(start, q, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = (*start == '0' || *start == '.') ? 0.0 : std::numeric_limits<double>::max();
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

int ReadOdbInt(const std::string& text) {
    // Truncates towards zero, so "-2.9" gives -2. The limits are tested before the cast, which is
    // undefined for a value outside the range of int: "3e9" gives 2147483647.
    const double value = std::trunc(ReadOdbNumber(text));
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Millimetres per unit, so 10 mil become 0.254. Codes not listed are read as inches.
double UnitFactor(int unitCode) {
    switch (unitCode) {
        case ODB_UNIT_MIL:
            return 0.0254;
        case ODB_UNIT_MM:
            return 1.0;
        case ODB_UNIT_MICRON:
            return 0.001;
        default:
            return 25.4;
    }
}

std::wstring JoinOdbPath(const std::wstring& folder, const std::wstring& relative) {
    // Without this, a relative path would gain a leading "/" and become absolute.
    if (folder.empty()) return relative;
    if (folder.back() == L'/' || folder.back() == L'\\') return folder + relative;
    return folder + L'/' + relative;
}

std::wstring ResolveOdbFolderName(const std::wstring& folder, const std::wstring& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base(ZrWStringToString(folder));
    const std::string narrow = ZrWStringToString(name);
    // An exact match wins without a search. The link itself is tested, not its target, so a
    // dangling link counts as present.
    if (fs::exists(fs::symlink_status(base / narrow, ec))) return name;
    // Folds only "A" to "Z"; other bytes must match exactly.
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    const std::string key = lower(narrow);
    std::string best;
    bool found = false;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // Of several matches the smallest in byte order is taken, as the listing order is
        // unspecified: for "steps", "STEPS" wins over "Steps". With no match the name is returned
        // unchanged.
        if (lower(entry) == key && (!found || entry < best)) {
            best = entry;
            found = true;
        }
    }
    return found ? ZrStringToWString(best) : name;
}

bool IsSafeOdbName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Read as unsigned, so that bytes from 0x80 up, as in UTF-8 names, are not negative and
    // refused as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}
