/*
 * Turns the designator text of a BOM row, such as "R1-R3,C5", into single designators, and uses
 * such lists to check quantities and to find designators repeated between rows. ExpandDesignators
 * is the main path: split at one delimiter, expand dash ranges, then lend a prefix to bare
 * numbers. CheckDosage runs the split and range steps itself and needs just the count.
 * FindRepeatedDesignators fills the list of each row that has none yet, then counts the rows
 * through a hash index. Lookups compare the form that CleanCellStr gives, so both sides have to be
 * cleaned.
 */
#include "auditcore/bomsmt/DesignatorList.h"

#include <charconv>
#include <cstdint>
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
    // The result points into text or into buffer, so it holds good until either changes; a caller
    // reusing buffer must be done with one view before asking for the next.
    const char* const data = text.data();
    const std::size_t n = text.size();
    std::size_t first = 0;
    while (first < n && data[first] == ' ') ++first;
    std::size_t end = n;
    while (end > first && data[end - 1] == ' ') --end;
    for (std::size_t i = first; i < end; ++i) {
        if (data[i] == '\r' || data[i] == '\n' || data[i] == '\t') {
            buffer.assign(data + first, end - first);
            CleanCellStr(buffer);
            return buffer;
        }
    }
    return std::string_view(data + first, end - first);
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
    // At least one digit is required and nothing may be left over: "R" has no digits and "R12A"
    // stops at the "A", so both give -1.
    if (digitsEnd == digits || i != n) return -1;
    int value = 0;
    const auto result = std::from_chars(text.data() + digits, text.data() + digitsEnd, value);
    // A number too large for int ends here as an error instead of wrapping.
    if (result.ec != std::errc() || result.ptr != text.data() + digitsEnd) return -1;
    // The outputs are written after the last check, so a failed parse leaves them as they were.
    // Leading zeros are lost in the number: "R007" gives "R" and 7.
    prefix = text.substr(letters, digits - letters);
    number = value;
    return 0;
}

void RemoveBlankItems(std::vector<std::string>& items) {
    std::vector<std::string> kept;
    kept.reserve(items.size());
    // Cleaning is done on a copy just for the test; the items kept are moved over uncleaned and in
    // their old order.
    for (std::string& item : items)
        if (!Cleaned(item).empty()) kept.push_back(std::move(item));
    items.swap(kept);
}

std::vector<std::string> SplitDesignators(const std::string& text) {
    static const char* const kDelimiters[] = {",", ";", " ", "/"};
    std::vector<std::string> items;
    // The first delimiter of the list that occurs anywhere in the text does the whole split.
    // "R1;R2,R3" is cut at the comma into "R1;R2" and "R3".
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
    // Searching for an empty separator would succeed at position 0, so it is treated as no range.
    const std::size_t at = separator.empty() ? std::string::npos : item.find(separator);
    std::string leftPrefix;
    std::string rightPrefix;
    int first = 0;
    int last = 0;
    // One side may lack its letters: "R1-R4", "R1-4" and "1-R4" all give R1 to R4. "R1-C4",
    // "R4-R1" and "1-4" stay single items. The size is computed in long long because 0 to the
    // largest int would overflow int.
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
    // The end is tested before the increment, so a range that ends at the largest int does not
    // overflow n.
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
    // The first item with letters supplies the prefix for the whole list, including bare numbers
    // before it: "1", "R2", "3" becomes "R1", "R2", "R3".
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
        // The digits are appended as text, so leading zeros survive here: "007" becomes "R007".
        item = prefix + cleaned;
        changed = true;
    }
    return changed;
}

void ExpandDesignators(const std::string& text, std::vector<std::string>& out) {
    // Clearing comes before text is read, so text must not be an element of out.
    out.clear();
    if (text.empty()) return;
    const bool hasRange = text.find('-') != std::string::npos;
    std::string copy = text;
    TrimBlankStr(copy);
    out = SplitDesignators(copy);
    // Ranges are expanded before the prefix step, which then sees the single numbers: "R1-3,5"
    // becomes R1, R2, R3, 5 and finally R1, R2, R3, R5.
    if (hasRange) out = ExpandDesignatorRanges("-", out);
    ApplyDesignatorPrefix(out);
}

int CheckDosage(int quantity, std::string& message, const std::string& text) {
    message.clear();
    // In these cases nothing is compared: the message stays empty and the count is 0.
    if (quantity < 0 || text.empty() || (quantity == 0 && HasChineseText(text))) return 0;
    std::string copy = text;
    TrimBlankStr(copy);
    std::vector<std::string> items;
    if (copy.find('-') != std::string::npos) {
        // A blank is one of the split's delimiters, so a text still reading "R1 - R3" at the split
        // would fall apart into "R1", "-" and "R3"; the joining therefore has to come first.
        items = ExpandDesignatorRanges("-", SplitDesignators(JoinDashRanges(copy)));
    } else {
        items = SplitDesignators(copy);
    }
    const int count = static_cast<int>(items.size());
    // A non-empty message is the sign of a mismatch: quantity 3 with "R1,R2" gives "(3,2)".
    // Repeated designators count each time.
    if (count != quantity) message = "(" + std::to_string(quantity) + "," + std::to_string(count) + ")";
    return count;
}

bool ContainsDesignator(const std::string& designator, const std::vector<std::string>& items, bool sameRow) {
    if (designator.empty() || items.empty()) return false;
    const std::string wanted = Cleaned(designator);
    // The designator's own row is expected to hold it once already, so there it takes a second
    // copy to make a repeat.
    const int needed = sameRow ? 2 : 1;
    int count = 0;
    std::string buffer;
    for (const std::string& item : items)
        if (CleanedView(item, buffer) == wanted && ++count >= needed) return true;
    return false;
}

namespace {

// The cleaned designators of one repeat search, with the rows found for
// each. Items of the rows are looked up by their cleaned form (taken without
// a copy where only blanks are trimmed): its length and first byte, then a
// bit table of hashes turn most items away before the designators of the
// same hash are compared.
class RepeatIndex {
public:
    explicit RepeatIndex(const std::vector<std::string>& cleaned) {
        for (const std::string& d : cleaned) {
            // Equal designators share one slot. The lookup works during building because each
            // insertion updates the bit table and the map together.
            if (SlotOf(d) != kNone) continue;
            lengths_ |= LengthBit(d.size());
            if (!d.empty()) firstBytes_[static_cast<unsigned char>(d[0])] = true;
            const std::uint64_t h = Hash(d);
            // The low six bits of the hash choose the bit and the next six the word: a hash of
            // 4660 sets bit 52 of word 8.
            bits_[(h >> 6) % kBitWords] |= std::uint64_t{1} << (h & 63);
            // The size before push_back is the new slot number, so this line must stay ahead of
            // the push_back.
            byHash_.emplace(h, designators_.size());
            designators_.push_back(d);
        }
        rowLists_.resize(designators_.size());
        counts_.assign(designators_.size(), 0);
    }

    // Counts the row's items, then adds its 1-based number to every
    // designator the row holds once (twice when it is the searched row).
    void CountRow(const std::vector<std::string>& items, std::size_t rowNumber, int needed) {
        touched_.clear();
        for (const std::string& item : items) {
            const std::string_view cleaned = CleanedView(item, buffer_);
            // The test for empty has to precede the look at the first byte.
            if (!(lengths_ & LengthBit(cleaned.size())) || cleaned.empty() ||
                !firstBytes_[static_cast<unsigned char>(cleaned[0])])
                continue;
            const std::size_t slot = SlotOf(cleaned);
            // A slot is noted in touched_ at its first hit, so the second loop visits each one
            // once, however often the row repeats it.
            if (slot != kNone && counts_[slot]++ == 0) touched_.push_back(slot);
        }
        for (const std::size_t slot : touched_) {
            if (counts_[slot] >= needed) {
                if (!rowLists_[slot].empty()) rowLists_[slot] += ',';
                rowLists_[slot] += std::to_string(rowNumber);
            }
            // Counts must be back at zero before the next row, or hits would carry over from row
            // to row; resetting the touched slots is enough.
            counts_[slot] = 0;
        }
    }

    // Precondition: the text is one of those the index was built from. For another, SlotOf gives
    // kNone, which is no valid position in rowLists_.
    const std::string& RowsOf(const std::string& cleaned) const { return rowLists_[SlotOf(cleaned)]; }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static constexpr std::size_t kBitWords = 64;

    // One bit per length up to 62; every longer length shares the top bit.
    static std::uint64_t LengthBit(std::size_t length) { return std::uint64_t{1} << (length < 63 ? length : 63); }

    static std::uint64_t Hash(std::string_view text) {
        std::uint64_t h = 14695981039346656037ull;  // FNV-1a
        for (const char c : text) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        return h;
    }

    std::size_t SlotOf(std::string_view cleaned) const {
        const std::uint64_t h = Hash(cleaned);
        // A clear bit proves that the text is absent. A set bit may come from another hash, so the
        // map and then the text itself decide.
        if (!(bits_[(h >> 6) % kBitWords] & (std::uint64_t{1} << (h & 63)))) return kNone;
        const auto range = byHash_.equal_range(h);
        for (auto it = range.first; it != range.second; ++it)
            if (designators_[it->second] == cleaned) return it->second;
        return kNone;
    }

    std::uint64_t lengths_ = 0;
    bool firstBytes_[256] = {};
    std::uint64_t bits_[kBitWords] = {};
    // Maps a hash to slots; a multimap, since different designators may share a hash.
    std::unordered_multimap<std::uint64_t, std::size_t> byHash_;
    std::vector<std::string> designators_;
    // This list and counts_ run parallel to designators_, all indexed by slot.
    std::vector<std::string> rowLists_;
    std::vector<int> counts_;
    std::vector<std::size_t> touched_;
    std::string buffer_;
};

}  // namespace

// Gives the result of asking ContainsDesignator of every row for every
// designator of the text, with one pass over the rows and one index of the
// text's cleaned designators.
void FindRepeatedDesignators(std::vector<STUBOMINFO>& rows, int rowIndex, const std::string& text,
                             std::string& message) {
    message.clear();
    if (text.empty()) return;
    std::vector<std::string> wanted;
    ExpandDesignators(text, wanted);
    if (wanted.empty()) return;
    for (std::string& d : wanted) CleanCellStr(d);
    RepeatIndex index(wanted);
    for (std::size_t g = 0; g < rows.size(); ++g) {
        STUBOMINFO& row = rows[g];
        // The expanded list is stored in the caller's row and reused by later searches, so a row
        // whose designatorText changes needs its designators emptied to be expanded again.
        if (row.designators.empty()) ExpandDesignators(row.designatorText, row.designators);
        // rowIndex is 0-based while the reported numbers start at 1. A negative rowIndex matches
        // no row, and then a single occurrence is enough everywhere.
        index.CountRow(row.designators, g + 1, static_cast<long long>(g) == rowIndex ? 2 : 1);
    }
    for (const std::string& d : wanted) {
        const std::string& list = index.RowsOf(d);
        if (list.empty()) continue;
        // If the searched row 0 holds R5 once and rows[2] holds it too, the entry is "R5[3]";
        // further entries follow after a colon.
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
            // Empty items after the first still get their separator: "A", "", "B" joined with ","
            // gives "A,,B".
            out += separator;
            out += items[i];
        }
    }
    return out;
}
