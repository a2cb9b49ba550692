#include "auditcore/bomsmt/SmtLineScan.h"

#include <algorithm>
#include <cstring>

#include "boardkit/model/ZrStringUtil.h"

namespace smt_line {
namespace {

using Pos = std::size_t;
constexpr Pos kNoPos = std::string::npos;

bool IsStop(char c) { return c == '\n' || c == '\r'; }
bool IsSpaceChar(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsAlnum(char c) { return IsAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// For every position of the text and its end: where the run of bytes that
// pass the test, starting there, ends.
template <class Test>
std::vector<Pos> RunEnds(const std::string& s, Test test) {
    std::vector<Pos> end(s.size() + 1, s.size());
    for (Pos i = s.size(); i-- > 0;) end[i] = test(s[i]) ? end[i + 1] : i;
    return end;
}

// For every position j of the text and its end: the last position before j
// that passes the test, or kNoPos.
template <class Test>
std::vector<Pos> LastBefore(Pos n, Test test) {
    std::vector<Pos> last(n + 1, kNoPos);
    for (Pos i = 0; i < n; ++i) last[i + 1] = test(i) ? i : last[i];
    return last;
}

std::vector<Pos> StopEnds(const std::string& s) {
    return RunEnds(s, [](char c) { return !IsStop(c); });
}

std::string Part(const std::string& s, Pos from, Pos to) { return s.substr(from, to - from); }

// Calls found(start, end) for each maximal run of letters and digits that
// the first blank of a pattern follows, left to right, until it returns true.
template <class Found>
bool EachWordBeforeBlank(const std::string& s, const std::vector<Pos>& alnumEnd, Found found) {
    for (Pos r = 0; r < s.size(); ++r) {
        if (!IsAlnum(s[r])) continue;
        const Pos e = alnumEnd[r];
        if (e < s.size() && IsSpaceChar(s[e]) && found(r, e)) return true;
        r = e;
    }
    return false;
}

// Where each delimiter of the quoted pattern after its second group starts,
// every one as late in [begin, end) as the ones after it allow: these are
// the places the greedy groups leave them. The last is the closing quote.
constexpr int kQuotedDelimiters = 6;

bool LatestQuotedDelimiters(const std::string& s, Pos begin, Pos end, Pos (&at)[kQuotedDelimiters]) {
    static const char* const kDelimiters[kQuotedDelimiters - 1] = {"\",\"", "\",\"", "\",\"", "\",", ",\""};
    if (end == begin) return false;
    at[kQuotedDelimiters - 1] = s.rfind('"', end - 1);
    if (at[kQuotedDelimiters - 1] == kNoPos || at[kQuotedDelimiters - 1] < begin) return false;
    for (int k = kQuotedDelimiters - 2; k >= 0; --k) {
        const Pos length = std::strlen(kDelimiters[k]);
        if (at[k + 1] < begin + length) return false;
        at[k] = s.rfind(kDelimiters[k], at[k + 1] - length);
        if (at[k] == kNoPos || at[k] < begin) return false;
    }
    return true;
}

// The quoted pattern within one stretch of the line without line ends (no
// part of it matches one).
bool MatchQuotedIn(const std::string& s, Pos begin, Pos end, std::vector<std::string>& groups) {
    Pos at[kQuotedDelimiters];
    if (!LatestQuotedDelimiters(s, begin, end, at)) return false;
    for (Pos r = begin; r < end; ++r) {
        if (!IsAsciiDigit(s[r])) continue;
        Pos e = r;
        while (e < end && IsAsciiDigit(s[e])) ++e;
        if (e + 2 > at[0]) return false;  // later numbers end later still
        if (s.compare(e, 2, ",\"") == 0) {
            groups = {Part(s, r, e),           Part(s, e + 2, at[0]),     Part(s, at[0] + 3, at[1]),
                      Part(s, at[1] + 3, at[2]), Part(s, at[2] + 3, at[3]), Part(s, at[3] + 2, at[4]),
                      Part(s, at[4] + 2, at[5])};
            return true;
        }
        r = e;
    }
    return false;
}

// The fixed part of the symbol pattern after its second group, which
// consumes every run it meets whole (no byte a run of it ends at could
// start the next one): a blank, three numbers with blanks after each, then
// "<", text and the last ">" before a line end.
struct SymbolTail {
    Pos number[3][2] = {};
    Pos open = 0;
    Pos close = 0;
};

class SymbolScan {
public:
    explicit SymbolScan(const std::string& s)
        : m_s(s),
          m_stop(StopEnds(s)),
          m_blankEnd(RunEnds(s, IsSpaceChar)),
          m_digitEnd(RunEnds(s, IsAsciiDigit)),
          m_dashEnd(RunEnds(s, [](char c) { return c == '-'; })),
          m_lastClose(LastBefore(s.size(), [&s](Pos i) { return s[i] == '>'; })) {}

    bool Tail(Pos q, SymbolTail& tail) const {
        const Pos n = m_s.size();
        if (q >= n || !IsSpaceChar(m_s[q])) return false;
        Pos at = q + 1;
        for (auto& number : tail.number) {
            const Pos end = NumberEnd(at);
            if (end == kNoPos || end >= n || !IsSpaceChar(m_s[end])) return false;
            number[0] = at;
            number[1] = end;
            at = m_blankEnd[end];
        }
        if (at >= n || m_s[at] != '<') return false;
        const Pos close = m_lastClose[m_stop[at + 1]];
        if (close == kNoPos || close <= at) return false;
        tail.open = at;
        tail.close = close;
        return true;
    }
    Pos StopAfter(Pos i) const { return m_stop[i]; }

private:
    // The end of -*[0-9]*\.[0-9]* at i, or kNoPos.
    Pos NumberEnd(Pos i) const {
        const Pos point = m_digitEnd[m_dashEnd[i]];
        if (point >= m_s.size() || m_s[point] != '.') return kNoPos;
        return m_digitEnd[point + 1];
    }

    const std::string& m_s;
    std::vector<Pos> m_stop, m_blankEnd, m_digitEnd, m_dashEnd, m_lastClose;
};

}  // namespace

bool MatchQuoted(const std::string& line, std::vector<std::string>& groups) {
    for (Pos begin = 0;;) {
        const Pos end = std::min(line.find_first_of("\r\n", begin), line.size());
        if (MatchQuotedIn(line, begin, end, groups)) return true;
        if (end == line.size()) return false;
        begin = end + 1;
    }
}

bool MatchSymbol(const std::string& s, std::vector<std::string>& groups) {
    const Pos n = s.size();
    const SymbolScan scan(s);
    SymbolTail tail;
    const std::vector<Pos> lastTail = LastBefore(n, [&](Pos q) { return scan.Tail(q, tail); });
    const std::vector<Pos> alnumEnd = RunEnds(s, IsAlnum);
    return EachWordBeforeBlank(s, alnumEnd, [&](Pos r, Pos e) {
        // The second group runs from after the blank to the last place the
        // tail matches, without crossing a line end; the blank before the
        // tail may be one.
        if (e + 1 >= n) return false;
        const Pos q = lastTail[std::min(scan.StopAfter(e + 1), n - 1) + 1];
        if (q == kNoPos || q < e + 1) return false;
        scan.Tail(q, tail);
        groups = {Part(s, r, e)};
        groups.push_back(Part(s, e + 1, q));
        for (const auto& number : tail.number) groups.push_back(Part(s, number[0], number[1]));
        groups.push_back(Part(s, tail.open + 1, tail.close));
        return true;
    });
}

bool MatchPosition(const std::string& s, std::vector<std::string>& groups) {
    const Pos n = s.size();
    const std::vector<Pos> stop = StopEnds(s);
    const std::vector<Pos> blankEnd = RunEnds(s, IsSpaceChar);
    const std::vector<Pos> alnumEnd = RunEnds(s, IsAlnum);
    // Where the word after a ")" and its blanks starts, or kNoPos.
    const auto wordAfter = [&](Pos c) {
        if (s[c] != ')' || c + 1 >= n || !IsSpaceChar(s[c + 1])) return kNoPos;
        const Pos w = blankEnd[c + 1];
        return w < n && IsAlnum(s[w]) ? w : kNoPos;
    };
    const std::vector<Pos> lastClose = LastBefore(n, [&](Pos c) { return wordAfter(c) != kNoPos; });
    const std::vector<Pos> lastOpen = LastBefore(n, [&s](Pos i) { return s[i] == '('; });
    return EachWordBeforeBlank(s, alnumEnd, [&](Pos r, Pos e) {
        // The last ")" the tail follows before a line end, then the last "("
        // before it after the blank.
        const Pos close = lastClose[stop[e + 1]];
        if (close == kNoPos) return false;
        const Pos open = lastOpen[close];
        if (open == kNoPos || open < e + 1) return false;
        const Pos word = wordAfter(close);
        groups = {Part(s, r, e), Part(s, e + 1, open), Part(s, open, close + 1), Part(s, word, alnumEnd[word])};
        return true;
    });
}

bool MatchLeadingValue(const std::string& text, std::string& number, std::string& suffix) {
    const Pos start = !text.empty() && text[0] == '-' ? 1 : 0;
    Pos end = start;
    while (end < text.size() && (IsAsciiDigit(text[end]) || text[end] == '.')) ++end;
    if (end == start) return false;
    number = text.substr(0, end);
    if (text.compare(end, 2, "mm") == 0)
        suffix = "mm";
    else if (text.compare(end, 3, "mil") == 0)
        suffix = "mil";
    else
        suffix.clear();
    return true;
}

}  // namespace smt_line
