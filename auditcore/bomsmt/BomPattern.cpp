/*
 * Compiles and runs regular expressions over a bounded stretch of text and turns regex and memory
 * errors into "no match". BomPatternTextEnd sets the bound, Bound makes it an iterator range, and
 * the search and match functions run on that range.
 */
#include "auditcore/bomsmt/BomPattern.h"

#include <locale>
#include <new>

namespace {

// The text the matcher sees: a view of the whole text when it is short, of
// its first kBomPatternTextLimit bytes otherwise, backed up to the start of
// a UTF-8 character.
struct BoundedText {
    // Iterators into the caller's string, valid only while it lives unchanged.
    std::string::const_iterator begin;
    std::string::const_iterator end;
};

BoundedText Bound(const std::string& text) {
    return {text.begin(), text.begin() + static_cast<std::ptrdiff_t>(BomPatternTextEnd(text))};
}

}  // namespace

std::size_t BomPatternTextEnd(const std::string& text) {
    std::size_t n = text.size();
    if (n > kBomPatternTextLimit) {
        // If a three-byte character starts at byte 1023, byte 1024 is a continuation byte and the
        // end moves back to 1023.
        n = kBomPatternTextLimit;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    return n;
}

std::regex CompileBomPattern(const char* pattern, bool icase) {
    std::regex compiled;
    try {
        // Must come before assign: imbue discards a pattern already set.
        compiled.imbue(std::locale::classic());
        auto flags = std::regex::ECMAScript;
        if (icase) flags |= std::regex::icase;
        compiled.assign(pattern, flags);
    } catch (const std::regex_error&) {
        return std::regex();  // an empty expression matches nothing
    } catch (const std::bad_alloc&) {
        return std::regex();
    }
    return compiled;
}

bool SearchBomPattern(const std::regex& pattern, const std::string& text, std::smatch& match) {
    try {
        const BoundedText t = Bound(text);
        return std::regex_search(t.begin, t.end, match, pattern);
    } catch (const std::regex_error&) {
    } catch (const std::bad_alloc&) {
    }
    // Clears whatever an interrupted search left in match.
    match = std::smatch();
    return false;
}

bool SearchBomPattern(const std::regex& pattern, const std::string& text, std::string& match) {
    std::smatch found;
    if (!SearchBomPattern(pattern, text, found)) return false;
    // Copied out of text; without a match the caller's string keeps its content.
    match = found.str(0);
    return true;
}

bool MatchWholeBomPattern(const std::regex& pattern, const std::string& text) {
    try {
        const BoundedText t = Bound(text);
        return std::regex_match(t.begin, t.end, pattern);
    } catch (const std::regex_error&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
}
