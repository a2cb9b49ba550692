#pragma once

#include <string>

// Text utilities and component value arithmetic of the BOM analyses.
//
// Texts are UTF-8 narrow strings and every function works on their bytes.
// Lowering and raising change the ASCII letters only; in UTF-8 no byte of a
// multi-byte character is an ASCII letter, so other characters pass through
// untouched. Numbers are read as C's atof reads them (leading white space
// skipped, reading stops where a decimal number cannot go on, 0 when there
// is none), independent of the locale.

// What a BOM row describes: 0 capacitor, 1 resistor, 2 inductor, -1 none.
using ComponentKind = int;
constexpr ComponentKind kComponentNone = -1;
constexpr ComponentKind kComponentCapacitor = 0;
constexpr ComponentKind kComponentResistor = 1;
constexpr ComponentKind kComponentInductor = 2;

// Case and trimming.
std::string ToLowerStr(const std::string& text);
std::string ToUpperStr(const std::string& text);
// Removes leading and trailing blanks (" " only).
std::string& TrimBlankStr(std::string& text);
// Removes every leading and trailing byte that occurs in chars.
std::string& TrimCharsStr(const std::string& chars, std::string& text);
// Blanks trimmed at both ends, then every CR, LF and TAB deleted anywhere.
std::string& CleanCellStr(std::string& text);
// Every occurrence of from replaced by to; the inserted text is never
// searched again; an empty from changes nothing.
void ReplaceAllStr(const std::string& from, const std::string& to, std::string& text);
// Trailing zeros after the first point removed, and the point too when it
// is left last: 100000.00000 gives 100000, 4.70000 gives 4.7, .500 gives .5.
void TrimDecimalZeros(std::string& text);

// The leading number of a text as atof reads it, independent of the locale.
double ReadLeadingNumber(const std::string& text);

// Value arithmetic.
// A number whose first r, j, k or m (tested in that order) stands for the
// decimal point and a factor of 1, 1, 1000 or 1000000: 4k7 gives 4700.
double ParseLetterDecimal(std::string text);
double CapacitanceToMicrofarads(std::string text);
double ResistanceToKiloohms(std::string text);
double InductanceToMicrohenries(std::string text);
// 0 when either text is empty, 1 when both give the same value in the fixed
// unit of the kind (within 1e-11) or the kind is none of the three, -1
// otherwise.
int CompareComponentValue(std::string a, std::string b, ComponentKind kind);
// Case-insensitive: 0 when either text is empty, 1 when one holds the other,
// -1 otherwise.
int CompareContained(std::string a, std::string b);

// Pattern tests.
// At least one character of U+4E00 to U+9FA5.
bool HasChineseText(const std::string& text);
// Not empty and nothing but the digits 0 to 9.
bool IsAllDigits(const std::string& text);
// The value of a text of decimal digits only, range-checked; -1 for any
// other text, the empty text and a digit run beyond the int range.
int ReadDigitsValue(const std::string& text);
// Every run of blanks, commas or semicolons around a dash joined into a
// plain "-": "C1 , - C5" gives "C1-C5".
std::string JoinDashRanges(const std::string& text);
