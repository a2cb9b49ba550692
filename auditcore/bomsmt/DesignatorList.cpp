#include "auditcore/bomsmt/DesignatorList.h"

#include <charconv>
#include <string_view>
#include <unordered_map>

#include "auditcore/bomsmt/BomText.h"
#include "boardkit/model/ZrStringUtil.h"

namespace {

// ECMAScript's \s under the classic locale.
bool IsPatternSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string Cleaned(std::string text) {
    CleanCellStr(text);
    return text;
}

// The cleaned form of a text (what CleanCellStr makes of it) without a copy
// where trimming the blanks is all the cleaning does; otherwise the cleaned
// copy is made in buffer.
std::string_view CleanedView(const std::string& text, std::string& buffer) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string_view();
    const std::size_t end = text.find_last_not_of(' ') + 1;
    const std::string_view trimmed(text.data() + first, end - first);
    if (trimmed.find_first_of("\r\n\t") == std::string_view::npos) return trimmed;
    buffer.assign(trimmed);
    CleanCellStr(buffer);
    return buffer;
}

}  // namespace

// The whole-text match of "\s*([a-zA-Z]*)([0-9]+)\s*", written out: the
// parts follow each other without choice, so a scan decides it exactly.
int ParseDesignator(const std::string& text, std::string& prefix, int& number) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && IsPatternSpace(text[i])) ++i;
    const std::size_t letters = i;
    while (i < n && IsAsciiLetter(text[i])) ++i;
    const std::size_t digits = i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
    const std::size_t digitsEnd = i;
    while (i < n && IsPatternSpace(text[i])) ++i;
    if (digitsEnd == digits || i != n) return -1;
    int value = 0;
    const auto result = std::from_chars(text.data() + digits, text.data() + digitsEnd, value);
    if (result.ec != std::errc() || result.ptr != text.data() + digitsEnd) return -1;
    prefix = text.substr(letters, digits - letters);
    number = value;
    return 0;
}

void RemoveBlankItems(std::vector<std::string>& items) {
    std::vector<std::string> kept;
    kept.reserve(items.size());
    for (std::string& item : items)
        if (!Cleaned(item).empty()) kept.push_back(std::move(item));
    items.swap(kept);
}

std::vector<std::string> SplitDesignators(const std::string& text) {
    static const char* const kDelimiters[] = {",", ";", " ", "/"};
    std::vector<std::string> items;
    for (const char* delimiter : kDelimiters) {
        if (text.find(delimiter) == std::string::npos) continue;
        items = SplitStr(text, delimiter);
        RemoveBlankItems(items);
        return items;
    }
    items.push_back(text);
    RemoveBlankItems(items);
    return items;
}

namespace {

// Appends the designators of one range item, or the cleaned item itself
// when it is no range that expands.
void ExpandRangeItem(const std::string& separator, const std::string& item, std::vector<std::string>& out) {
    const std::size_t at = separator.empty() ? std::string::npos : item.find(separator);
    std::string leftPrefix;
    std::string rightPrefix;
    int first = 0;
    int last = 0;
    const bool expands = at != std::string::npos &&
                         ParseDesignator(item.substr(0, at), leftPrefix, first) == 0 &&
                         ParseDesignator(item.substr(at + separator.size()), rightPrefix, last) == 0 &&
                         (leftPrefix.empty() || rightPrefix.empty() || leftPrefix == rightPrefix) && first < last &&
                         !(leftPrefix.empty() && rightPrefix.empty()) &&
                         static_cast<long long>(last) - first + 1 <= kMaxDesignatorRange;
    if (!expands) {
        out.push_back(Cleaned(item));
        return;
    }
    const std::string& prefix = leftPrefix.empty() ? rightPrefix : leftPrefix;
    for (int n = first;; ++n) {
        out.push_back(prefix + std::to_string(n));
        if (n == last) break;
    }
}

}  // namespace

std::vector<std::string> ExpandDesignatorRanges(const std::string& separator, const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const std::string& item : items) ExpandRangeItem(separator, item, out);
    return out;
}

bool ApplyDesignatorPrefix(std::vector<std::string>& items) {
    std::string prefix;
    for (const std::string& item : items) {
        std::string letters;
        int number = 0;
        if (ParseDesignator(Cleaned(item), letters, number) == 0 && !letters.empty()) {
            prefix = letters;
            break;
        }
    }
    if (prefix.empty()) return false;
    bool changed = false;
    for (std::string& item : items) {
        const std::string cleaned = Cleaned(item);
        if (!IsAllDigits(cleaned)) continue;
        item = prefix + cleaned;
        changed = true;
    }
    return changed;
}

void ExpandDesignators(const std::string& text, std::vector<std::string>& out) {
    out.clear();
    if (text.empty()) return;
    const bool hasRange = text.find('-') != std::string::npos;
    std::string copy = text;
    TrimBlankStr(copy);
    out = SplitDesignators(copy);
    if (hasRange) out = ExpandDesignatorRanges("-", out);
    ApplyDesignatorPrefix(out);
}

int CheckDosage(int quantity, std::string& message, const std::string& text) {
    message.clear();
    if (quantity < 0 || text.empty() || (quantity == 0 && HasChineseText(text))) return 0;
    std::string copy = text;
    TrimBlankStr(copy);
    std::vector<std::string> items;
    if (copy.find('-') != std::string::npos) {
        items = ExpandDesignatorRanges("-", SplitDesignators(JoinDashRanges(copy)));
    } else {
        items = SplitDesignators(copy);
    }
    const int count = static_cast<int>(items.size());
    if (count != quantity) message = "(" + std::to_string(quantity) + "," + std::to_string(count) + ")";
    return count;
}

bool ContainsDesignator(const std::string& designator, const std::vector<std::string>& items, bool sameRow) {
    if (designator.empty() || items.empty()) return false;
    const std::string wanted = Cleaned(designator);
    const int needed = sameRow ? 2 : 1;
    int count = 0;
    std::string buffer;
    for (const std::string& item : items)
        if (CleanedView(item, buffer) == wanted && ++count >= needed) return true;
    return false;
}

// Gives the result of asking ContainsDesignator of every row for every
// designator of the text, with one pass over the rows: each row's items are
// looked up in an index of the text's cleaned designators and counted per
// designator, and a row counts for a designator when it holds it once (twice
// for the row itself).
void FindRepeatedDesignators(std::vector<STUBOMINFO>& rows, int rowIndex, const std::string& text,
                             std::string& message) {
    message.clear();
    if (text.empty()) return;
    std::vector<std::string> wanted;
    ExpandDesignators(text, wanted);
    if (wanted.empty()) return;
    for (std::string& d : wanted) CleanCellStr(d);
    std::unordered_map<std::string_view, std::size_t> slotOf;
    for (const std::string& d : wanted) slotOf.emplace(d, slotOf.size());
    std::vector<std::string> rowLists(slotOf.size());
    std::vector<int> counts(slotOf.size(), 0);
    std::vector<std::size_t> touched;
    std::string buffer;
    for (std::size_t g = 0; g < rows.size(); ++g) {
        STUBOMINFO& row = rows[g];
        if (row.designators.empty()) ExpandDesignators(row.designatorText, row.designators);
        touched.clear();
        for (const std::string& item : row.designators) {
            const auto hit = slotOf.find(CleanedView(item, buffer));
            if (hit != slotOf.end() && counts[hit->second]++ == 0) touched.push_back(hit->second);
        }
        const int needed = static_cast<long long>(g) == rowIndex ? 2 : 1;
        for (const std::size_t slot : touched) {
            if (counts[slot] >= needed) {
                if (!rowLists[slot].empty()) rowLists[slot] += ',';
                rowLists[slot] += std::to_string(g + 1);
            }
            counts[slot] = 0;
        }
    }
    for (const std::string& d : wanted) {
        const std::string& list = rowLists[slotOf.at(d)];
        if (list.empty()) continue;
        const std::string entry = d + "[" + list + "]";
        if (message.find(entry) != std::string::npos) continue;
        if (!message.empty()) message += ':';
        message += entry;
    }
}

std::string JoinStrings(const std::string& separator, const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i == 0 && !items[0].empty()) {
            out = items[0];
        } else {
            out += separator;
            out += items[i];
        }
    }
    return out;
}
