/*
 * Converts text between UTF-8 and wide strings, encodes and decodes URL text, formats and parses
 * numbers, and trims, replaces and splits strings. The Unicode conversions run through one decoder
 * and one encoder, so malformed input ends up as U+FFFD instead of stopping a call. Numbers are
 * written and read without regard to the process locale, so the decimal mark is a point. The calls
 * are independent of each other and may come in any order; the one lasting object is a locale
 * handle made on first use. Functions that return a raw array hand it over to the caller.
 */
#include "boardkit/model/ZrStringUtil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

#include <locale.h>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at text[i], advancing i; malformed input gives
// U+FFFD and advances by one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
    // The caller guarantees i < text.size(); nothing here checks it.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // 0xC0 and 0xC1 could only start overlong forms and 0xF5 upwards only values past U+10FFFF, so
    // neither range is accepted as a lead byte. min is the smallest value that needs n bytes.
    std::size_t n;
    char32_t cp;
    char32_t min;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // Checked before the loop, which reads up to text[i + n - 1].
    if (i + n > text.size()) {
        ++i;
        return kReplacement;
    }
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char t = static_cast<unsigned char>(text[i + k]);
        // Advancing by one byte lets the byte that broke the sequence be decoded on its own: E4 41
        // gives U+FFFD and then 'A', not one lost letter.
        if ((t & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past the Unicode range. E0 80 80 passes the
    // continuation test but decodes to 0, which is below 0x800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += n;
    return cp;
}

// Surrogates and values past U+10FFFF are written as U+FFFD, so the output is well formed whatever
// comes in. U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, that is E2 82
// AC.
void EncodeUtf8(char32_t cp, std::string& out) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    // Each step consumes at least one byte and adds one element, so the reserved size is enough.
    // One code point goes into one wchar_t, which relies on a 32-bit wchar_t for characters above
    // U+FFFF.
    for (std::size_t i = 0; i < text.size();) out += static_cast<wchar_t>(DecodeUtf8(text, i));
    return out;
}

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    // A negative wchar_t becomes a value above 0x10FFFF through the unsigned cast, and EncodeUtf8
    // then writes U+FFFD for it.
    for (wchar_t c : text) EncodeUtf8(static_cast<char32_t>(static_cast<std::uint32_t>(c)), out);
    return out;
}

// Well-formed UTF-8 with malformed bytes replaced by U+FFFD.
std::string CleanUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The result can outgrow the reserved size, since one malformed byte turns into the three
    // bytes of U+FFFD.
    for (std::size_t i = 0; i < text.size();) EncodeUtf8(DecodeUtf8(text, i), out);
    return out;
}

// Unicode white space, independent of the locale.
bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The byte must be unsigned: a negative char would give an index outside kHex. 0xE4 gives "%E4".
void AppendPercent(unsigned char byte, std::string& out) {
    static const char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

std::string Fixed(double value, int decimals) {
    // Large enough for the longest double: a sign, 309 integer digits, the point and the few
    // decimals the callers ask for.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return std::string();
    return std::string(buf, r.ptr);
}

std::size_t SkipWhiteSpace(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && IsWhiteSpace(static_cast<char32_t>(text[i]))) ++i;
    return i;
}

// A new terminated array holding the text, freed by the caller with delete[].
template <class C>
C* NewArray(const std::basic_string<C>& text) {
    // One extra element for the terminator, which the copy below takes along from c_str().
    C* out = new C[text.size() + 1];
    std::copy(text.c_str(), text.c_str() + text.size() + 1, out);
    return out;
}

}  // namespace

// Null gives null, while an empty text gives an array holding just the terminator, which still has
// to be freed with delete[].
wchar_t* ZrCharToWChar(const char* text) {
    return text ? NewArray(Utf8ToWide(text)) : nullptr;
}

char* ZrWCharToChar(const wchar_t* text) {
    return text ? NewArray(WideToUtf8(text)) : nullptr;
}

// Widens char by char without decoding, so the text must be ASCII; a UTF-8 sequence would come out
// as several wrong characters.
std::wstring WidenAscii(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::wstring ZrStringToWString(const std::string& text) {
    std::wstring w = Utf8ToWide(text);
    // Cuts at the first zero character, so the result ends where a C string would.
    const std::size_t zero = w.find(L'\0');
    if (zero != std::wstring::npos) w.resize(zero);
    return w;
}

std::string ZrWStringToString(const std::wstring& text) {
    // Passing c_str() ends the text at its first zero character, matching ZrStringToWString.
    return WideToUtf8(text.c_str());
}

std::string ZrUTF8ToString(const char* utf8) {
    return utf8 ? CleanUtf8(utf8) : std::string();
}

std::string ZrWStringToUTF8(const wchar_t* text) {
    return text ? WideToUtf8(text) : std::string();
}

// The input is taken as UTF-8 already; the work is only the replacement of malformed bytes. Null
// gives an empty string.
std::string ZrStringToUTF8(const char* text) {
    return text ? CleanUtf8(text) : std::string();
}

// Works on raw bytes up to the first zero and does not repair malformed UTF-8. "a b/c" gives
// "a+b%2Fc".
std::string UrlEncode(const std::string& text) {
    std::string out;
    for (const char* p = text.c_str(); *p; ++p) {
        const char c = *p;
        if (c == ' ') {
            out += '+';
        } else if (c == '-' || c == '.' || c == '_' || IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out += c;
        } else {
            AppendPercent(static_cast<unsigned char>(c), out);
        }
    }
    return out;
}

// Unlike UrlEncode, it keeps printable ASCII such as '/', '&', '%' and '+' as it is, and cleans
// the text first, so a malformed byte comes out as "%EF%BF%BD".
std::string TranslateCode(const char* text) {
    std::string out;
    for (unsigned char c : ZrStringToUTF8(text)) {
        if (c >= 33 && c <= 126) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            AppendPercent(c, out);
        }
    }
    return out;
}

std::string UrlDecode(const std::string& text) {
    const char* s = text.c_str();
    const std::size_t n = std::strlen(s);
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] == '+') {
            // The length test comes first so that both digits are inside the text. An incomplete
            // or non-hex escape, such as "%4" at the end, falls through and is copied literally.
            out += ' ';
        } else if (s[i] == '%' && i + 2 < n && IsHexDigit(s[i + 1]) && IsHexDigit(s[i + 2])) {
            out += static_cast<char>(PhpHtoi(s + i + 1));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Reads exactly two characters and expects both to be hex digits, which UrlDecode checks before
// the call. "4A" gives 4 * 16 + 10 = 74.
int PhpHtoi(const char* digits) {
    int value = 0;
    for (int k = 0; k < 2; ++k) {
        const char c = LowerAscii(digits[k]);
        value = value * 16 + (IsDigit(c) ? c - '0' : c - 'a' + 10);
    }
    return value;
}

std::string ZrIntToStr(int value) {
    return std::to_string(value);
}

std::string DoubleToString(double value, int decimals) {
    switch (decimals) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
            return Fixed(value, decimals);
        // Every other count, 0 and 5 included, gives five decimals: 1.5 with 0 gives "1.50000".
        default:
            return Fixed(value, 5);
    }
}

std::string ZrIpToStr(unsigned int address) {
    std::string out;
    for (int shift = 0; shift < 32 && (address >> shift) != 0; shift += 8) {
        if (!out.empty()) out += '.';
        out += std::to_string((address >> shift) & 0xFF);
    }
    return out;
}

std::wstring FormatTrimmedNumber(double value) {
    // Six decimals guarantee a point, which stops the zero stripping before the integer part: 100
    // goes from "100.000000" to "100." and then "100".
    std::string s = Fixed(value, 6);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return WidenAscii(s);
}

// Picks fixed or exponent notation by magnitude, as printf's %g does: 1234567 with 6 digits gives
// "1.23457e+06". A result that does not fit the buffer gives an empty string.
std::wstring FormatGeneral(double value, int significant) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, significant);
    if (r.ec != std::errc()) return std::wstring();
    return std::wstring(buf, r.ptr);
}

double PowerOfTen(int n) {
    return std::pow(10.0, n);
}

void ZrStringReplace(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    // The search resumes behind the inserted text, so replacing "a" with "aa" ends instead of
    // matching its own output.
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

// A match between two digits is a decimal point written as a letter inside a
// number ("4u7/" keeps it as "4.7/"), except where the number goes on, where
// the match is dropped ("4u75" gives "475"). A match at the very end stays.
void ZrStringSpecialReplace(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size())) {
        const std::size_t e = p + from.size();
        if (e >= text.size()) break;
        bool replace;
        if (p == 0 || !IsDigit(text[p - 1])) {
            replace = true;
        } else if (!IsDigit(text[e])) {
            replace = true;
        } else {
            // Between digits, the match is replaced only when exactly one digit and then '/'
            // follow; the size test keeps the look-ahead inside the text.
            replace = e + 1 < text.size() && text[e + 1] == '/';
        }
        if (replace) {
            text.replace(p, from.size(), to);
        } else {
            text.erase(p, from.size());
        }
    }
}

void TrimSpecifiedStr(std::string& text, const char* sub) {
    if (text.empty() || !sub || !*sub) return;
    const std::size_t len = std::strlen(sub);
    // Removes every occurrence, not just those at the ends. The search resumes at the cut, so a
    // match formed across it stays: removing "ab" from "aabb" leaves "ab".
    for (std::size_t pos = text.find(sub); pos != std::string::npos; pos = text.find(sub, pos)) text.erase(pos, len);
}

void ZrTrimStr(std::string& text) {
    // Trimmed on the UTF-8 bytes, so malformed bytes inside are kept as they are.
    std::size_t begin = 0;
    std::size_t end = 0;
    bool seen = false;
    for (std::size_t i = 0; i < text.size();) {
        // DecodeUtf8 moves i, so the start of the character is kept for begin. After the call, i
        // is one past the character, which is what end needs. A malformed byte decodes to U+FFFD,
        // which is not white space, and so counts as content.
        const std::size_t at = i;
        if (!IsWhiteSpace(DecodeUtf8(text, i))) {
            if (!seen) begin = at;
            seen = true;
            end = i;
        }
    }
    text = seen ? text.substr(begin, end - begin) : std::string();
}

// Strips only the space character; tabs and line breaks stay. It changes the argument and returns
// the same object.
std::wstring& WStringTrim(std::wstring& text) {
    if (text.empty()) return text;
    const std::size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) {
        text.clear();
        return text;
    }
    // The tail is cut first, so the index in first still holds for the second erase.
    text.erase(text.find_last_not_of(L' ') + 1);
    text.erase(0, first);
    return text;
}

// Reads white space, an optional sign and then digits, and ignores what follows: "12mm" gives 12,
// and text without digits gives 0.
int WStringToInt(const std::wstring& text) {
    std::size_t i = SkipWhiteSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    // Out of range saturates, as the wide-text conversion does.
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Clamping at 2147483648 keeps long digit strings from overflowing value. The extra one
        // above the int maximum lets "-2147483648" come out exactly, while the positive case is
        // cut to 2147483647 below.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) {
            value = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
        }
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

double WStringToDouble(const std::wstring& text) {
    // The ASCII prefix after the white space; no number has other characters.
    std::string ascii;
    for (std::size_t i = SkipWhiteSpace(text); i < text.size() && text[i] > 0 && text[i] < 0x80; ++i)
        ascii += static_cast<char>(text[i]);
    // Made once and kept for the life of the process. With the "C" locale the decimal mark is a
    // point whatever the user's settings are.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // Parses the longest numeric prefix, so "1.5mm" gives 1.5 and text without a number gives 0.
    return strtod_l(ascii.c_str(), nullptr, cLocale);
}

// Returns one piece more than there are carets, empty ones included: "a^^b" gives three pieces and
// an empty text gives one empty piece. Earlier contents of pieces are dropped.
int SplitCaretList(const std::wstring& text, std::vector<std::wstring>& pieces) {
    pieces.clear();
    std::size_t start = 0;
    for (std::size_t caret = text.find(L'^'); caret != std::wstring::npos; caret = text.find(L'^', start)) {
        pieces.push_back(text.substr(start, caret - start));
        start = caret + 1;
    }
    pieces.push_back(text.substr(start));
    return static_cast<int>(pieces.size());
}

std::vector<std::string> SplitStr(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    // Only an empty last piece is dropped: "a,b," gives two pieces, while ",a" still gives an
    // empty one and "a". SplitCaretList keeps both.
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

// Turns full-width forms in double-byte text into ASCII and copies other pairs unchanged. The
// output is never longer than the input, so dst needs at most strlen(src) + 1 bytes.
void SbcToDbc(const char* src, char* dst) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    while (*s) {
        if (*s < 0x80) {
            *dst++ = static_cast<char>(*s++);
            continue;
        }
        const unsigned char lead = s[0];
        const unsigned char trail = s[1];
        // A lead byte without its trail byte ends the conversion and is dropped; stepping by two
        // would jump over the terminator.
        if (trail == 0) break;
        // The pair A1 A1 is the full-width space. For lead A3 the trail maps down by 0x80, so A3
        // C1 gives 0x41, 'A'.
        if (lead == 0xA1 && trail == 0xA1) {
            *dst++ = ' ';
        } else if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
            *dst++ = static_cast<char>(trail - 0x80);
        } else {
            *dst++ = static_cast<char>(lead);
            *dst++ = static_cast<char>(trail);
        }
        s += 2;
    }
    *dst = '\0';
}

// The reverse of SbcToDbc: printable ASCII becomes a pair, 'A' giving A3 C1. Each input byte can
// grow to two, so dst needs up to 2 * strlen(src) + 1 bytes.
void DbcToSbc(const char* src, char* dst) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    while (*s) {
        const unsigned char c = *s;
        if (c >= 0x80) {
            // As in SbcToDbc, a lone lead byte at the end is dropped to keep the read inside the
            // string.
            if (s[1] == 0) break;
            *dst++ = static_cast<char>(c);
            *dst++ = static_cast<char>(s[1]);
            s += 2;
            continue;
        }
        if (c == ' ') {
            *dst++ = static_cast<char>(0xA1);
            *dst++ = static_cast<char>(0xA1);
        } else if (c >= 33 && c <= 126) {
            *dst++ = static_cast<char>(0xA3);
            *dst++ = static_cast<char>(c + 0x80);
        } else {
            *dst++ = static_cast<char>(c);
        }
        ++s;
    }
    *dst = '\0';
}

std::string SbcStrToDbc(const std::string& text) {
    if (text.empty()) return std::string();
    std::string buf(text.size() + 1, '\0');
    SbcToDbc(text.c_str(), buf.data());
    // Pairs may have shrunk to single bytes, so the unused zero bytes at the end are cut off.
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

std::string DbcStrToSbc(const std::string& text) {
    if (text.empty()) return std::string();
    // Room for the worst case, in which every byte becomes a pair, plus the terminator.
    std::string buf(2 * text.size() + 1, '\0');
    DbcToSbc(text.c_str(), buf.data());
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}
