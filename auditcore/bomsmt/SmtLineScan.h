#pragma once

#include <string>
#include <vector>

// The line patterns of the text placement layouts, matched by hand.
//
// Each function finds what an ECMAScript regular-expression search of its
// pattern finds (the leftmost match, its greedy groups taking as much as the
// rest of the pattern leaves them) and returns the groups 1..n, or false
// when the pattern does not occur in the line. They run in time and stack
// independent of the line's length: the standard library's matcher recurses
// once per character it consumes, about 1.2 KB of stack a character under
// AddressSanitizer, so a line at the readers' 8 KB bound overflowed an
// 8 MiB stack there.
//
// As in the patterns: "." is any byte but a line feed or carriage return,
// "\s" a blank of the C locale (space, \t, \n, \v, \f, \r), letters and
// digits are ASCII.
namespace smt_line {

// ([0-9]+),"(.*)","(.*)","(.*)","(.*)",(.*),"(.*)"
bool MatchQuoted(const std::string& line, std::vector<std::string>& groups);

// ([a-zA-Z0-9]+)\s(.*)\s(N)\s+(N)\s+(N)\s+<(.*)>.*  with N = -*[0-9]*\.[0-9]*
bool MatchSymbol(const std::string& line, std::vector<std::string>& groups);

// ([a-zA-Z0-9]+)\s(.*)(\(.*\))\s+([a-zA-Z0-9]+).*
bool MatchPosition(const std::string& line, std::vector<std::string>& groups);

// ^(-?[0-9.]+)(mm|mil|): the leading number of a coordinate text and the
// unit written after it ("mm", "mil" or nothing).
bool MatchLeadingValue(const std::string& text, std::string& number, std::string& suffix);

}  // namespace smt_line
