#pragma once

#include <regex>
#include <string>

// Regular expressions of the BOM text functions. Every pattern is written
// with its literal UTF-8 characters and matched over the UTF-8 bytes of the
// text (ECMAScript). The patterns are compiled under the classic locale, so
// that case-insensitive matching folds exactly the ASCII letters whatever
// locale the program runs in (a Turkish locale would otherwise not fold "I").
//
// The search functions look at the first kBomPatternTextLimit bytes of a
// text only (cut at a character boundary): the standard library's matcher
// recurses once per character it consumes, and a workbook cell of 32767
// characters overflows the stack. No description holds a token that far in.
//
// None of these functions throws: a pattern that does not compile matches
// nothing, and a search that runs out of memory or hits a regex error
// reports "not found".

constexpr std::size_t kBomPatternTextLimit = 1024;

// The length of the part of the text that the searches look at: the whole
// text, or its first kBomPatternTextLimit bytes backed up to the start of a
// UTF-8 character.
std::size_t BomPatternTextEnd(const std::string& text);

std::regex CompileBomPattern(const char* pattern, bool icase);

// The leftmost match anywhere in the text; match receives the whole matched
// text. False when nothing matches.
bool SearchBomPattern(const std::regex& pattern, const std::string& text, std::string& match);
// The same, with every sub-match.
bool SearchBomPattern(const std::regex& pattern, const std::string& text, std::smatch& match);
// True when the pattern covers the whole text.
bool MatchWholeBomPattern(const std::regex& pattern, const std::string& text);
