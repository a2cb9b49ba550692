#pragma once

#include <string>
#include <vector>

#include "auditcore/bomsmt/BomRowInfo.h"

// Designator cells of a BOM (R1,R2,R5 / C1;C2 / U1 U2 / R1-R8 / R1-8 /
// C3,4,5) turned into lists of single designators, counted, and searched
// for designators that rows share. A designator is optional blanks, ASCII
// letters (possibly none), decimal digits and optional blanks. Designators
// are compared after CleanCellStr on both sides, case-sensitively.

// 0 with the letters and the number of a designator; -1 with the outputs
// unchanged for any other text, also for a number beyond the int range.
int ParseDesignator(const std::string& text, std::string& prefix, int& number);
// Removes the items that are empty once cleaned; the others stay as they are.
void RemoveBlankItems(std::vector<std::string>& items);
// The text cut at the first of ",", ";", " ", "/" that it holds, blank
// pieces dropped.
std::vector<std::string> SplitDesignators(const std::string& text);
// Ranges such as R1-R4 or R1-4 expanded, every item cleaned. A range stays
// as written when its ends do not read as designators, have two different
// prefixes or none, do not rise (R4-R1, R3-R3), or span more than
// kMaxDesignatorRange designators.
std::vector<std::string> ExpandDesignatorRanges(const std::string& separator, const std::vector<std::string>& items);
constexpr long long kMaxDesignatorRange = 10000;
// Digit-only items get the prefix of the first item that has one: C3,4,5
// gives C3 C4 C5. True when an item changed.
bool ApplyDesignatorPrefix(std::vector<std::string>& items);
// The whole expansion of one designator cell.
void ExpandDesignators(const std::string& text, std::vector<std::string>& out);
// The number of designators in the text; message becomes "(quantity,count)"
// when they differ. 0 without a check: a negative quantity, an empty text,
// or quantity 0 with Chinese text.
int CheckDosage(int quantity, std::string& message, const std::string& text);
// The list holds the designator (twice when it is the designator's own row).
bool ContainsDesignator(const std::string& designator, const std::vector<std::string>& items, bool sameRow);
// For each designator of the text, the 1-based numbers of the rows that
// also hold it (the own row only when it holds it twice): "R5[3,7]:C2[4]",
// no entry twice. Rows whose designator list is empty get it filled.
void FindRepeatedDesignators(std::vector<STUBOMINFO>& rows, int rowIndex, const std::string& text,
                             std::string& message);
// The items joined by the separator; empty items still add their separator
// (an empty first item included).
std::string JoinStrings(const std::string& separator, const std::vector<std::string>& items);
