#pragma once

#include <string>
#include <vector>

// Text helpers shared by every library.
//
// Narrow text is UTF-8 throughout the program, so the conversions between
// "narrow" and wide text convert between UTF-8 and std::wstring (UTF-32).
// Malformed UTF-8 and wide values that are no Unicode scalar become U+FFFD.
// Number formatting does not depend on the locale.

// Code-page conversions. The array forms return a new terminated array that
// the caller frees with delete[]; a null argument gives null.
wchar_t* ZrCharToWChar(const char* text);
char* ZrWCharToChar(const wchar_t* text);
// Over the whole string; the result ends at its first zero character.
std::wstring ZrStringToWString(const std::string& text);
// Up to the first zero character.
std::string ZrWStringToString(const std::wstring& text);
std::string ZrUTF8ToString(const char* utf8);
std::string ZrWStringToUTF8(const wchar_t* text);
std::string ZrStringToUTF8(const char* text);
// Each byte as one wide character: for ASCII text such as formatted numbers.
std::wstring WidenAscii(const std::string& ascii);
// '0' to '9', whatever the locale.
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// URL coding. UrlEncode keeps "-", ".", "_" and alphanumerics, turns a space
// into "+" and every other byte into "%XX"; it stops at a zero byte.
std::string UrlEncode(const std::string& text);
// Converts to UTF-8 and keeps every printable ASCII byte (33 to 126) as it is,
// reserved characters such as "&", "=", "/" and "%" included; a space becomes
// "+" and any other byte "%XX". It is therefore no encoder for query values:
// use UrlEncode for those.
std::string TranslateCode(const char* text);
// "+" becomes a space and "%" with two hexadecimal digits the byte they give;
// anything else, a lone "%" included, is copied. Stops at a zero byte.
std::string UrlDecode(const std::string& text);
// The value of two hexadecimal digits, the first one high. Callers check the
// digits first.
int PhpHtoi(const char* digits);

// Numbers to text.
std::string ZrIntToStr(int value);
// "%.1f", "%.2f", "%.3f", "%.4f" or "%.6f" for 1, 2, 3, 4 or 6 decimals;
// "%.5f" for any other count.
std::string DoubleToString(double value, int decimals);
// The bytes from the lowest upwards, dotted, up to the highest non-zero byte;
// 0 gives the empty text.
std::string ZrIpToStr(unsigned int address);
// "%.6f" without trailing zeros and without a trailing point.
std::wstring FormatTrimmedNumber(double value);
// "%g": six significant digits (or as many as asked), trailing zeros dropped,
// an exponent for very large and small values.
std::wstring FormatGeneral(double value, int significant = 6);
double PowerOfTen(int n);

// Search, replace and trim; all edit the string in place.
// Replaces every occurrence; an inserted text is never searched again.
void ZrStringReplace(std::string& text, const std::string& from, const std::string& to);
// Replaces from by to except inside numbers (see the definition).
void ZrStringSpecialReplace(std::string& text, const std::string& from, const std::string& to);
// Removes every occurrence of sub, searching again at each removal.
void TrimSpecifiedStr(std::string& text, const char* sub);
// Removes leading and trailing Unicode white space.
void ZrTrimStr(std::string& text);
// Removes leading and trailing spaces (U+0020 only).
std::wstring& WStringTrim(std::wstring& text);
// Leading white space skipped, stops at the first unusable character, 0 when
// nothing converts; independent of the locale.
int WStringToInt(const std::wstring& text);
double WStringToDouble(const std::wstring& text);
// Splits at every "^"; the piece after the last "^" counts even when empty.
// Returns the number of pieces (1 for the empty text).
int SplitCaretList(const std::wstring& text, std::vector<std::wstring>& pieces);
// The pieces of the text between occurrences of the whole separator, in
// order. Empty pieces between adjacent separators, and the empty first piece
// of a leading separator, stay; the rest after the last separator is taken
// only when it is not empty, so a trailing separator adds nothing. A text
// without the separator (or an empty separator) gives the whole text; the
// empty text gives no pieces.
std::vector<std::string> SplitStr(const std::string& text, const std::string& separator);

// Full-width and half-width characters of GBK (code page 936) text. Callers
// holding UTF-8 convert through platform/CodePage936.h first. A lead byte
// directly followed by the terminating zero ends the conversion.
// Full-width space and ASCII become half-width. dst needs strlen(src) + 1.
void SbcToDbc(const char* src, char* dst);
// The reverse. dst needs 2 * strlen(src) + 1.
void DbcToSbc(const char* src, char* dst);
std::string SbcStrToDbc(const std::string& text);
std::string DbcStrToSbc(const std::string& text);
