#include "deskshell/net/LogMasking.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "deskshell/net/ServiceCipher.h"

namespace {

// A member whose name holds one of these (in any letter case) is a secret:
// "password", "pwd", "access_token", "union_pwd", "secret", "app_key", "sign".
constexpr const char* kSecretParts[] = {"pass", "pwd", "token", "secret", "key", "sign"};
constexpr const char kMask[] = "***";

struct Range {
    std::size_t begin;
    std::size_t end;
};

// A string token of a JSON text: its raw content range, the offset after its
// closing quote, the decoded content, and for every decoded byte the raw
// offset of the character or escape it came from (one more entry for the
// end), so ranges found in the decoded text map back to the raw text.
struct StringToken {
    std::size_t contentBegin = 0;
    std::size_t contentEnd = 0;
    std::size_t next = 0;
    std::string decoded;
    std::vector<std::size_t> rawOffsets;
};

// The code unit of a \uXXXX escape at text[pos] (the backslash), or -1.
long UnicodeEscape(const std::string& text, std::size_t pos) {
    if (pos + 6 > text.size() || text[pos + 1] != 'u') return -1;
    long unit = 0;
    for (std::size_t i = pos + 2; i < pos + 6; ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | code >> 6));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | code >> 12));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | code >> 18));
        out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Decodes one escape at text[pos] (the backslash) into token; returns the
// offset after it.
std::size_t DecodeEscape(const std::string& text, std::size_t pos, StringToken& token) {
    std::size_t next = pos + 2;
    const char c = pos + 1 < text.size() ? text[pos + 1] : '\\';
    long unit = UnicodeEscape(text, pos);
    if (unit >= 0) {
        next = pos + 6;
        const long low = unit >= 0xD800 && unit < 0xDC00 && next < text.size() && text[next] == '\\'
                             ? UnicodeEscape(text, next)
                             : -1;
        if (low >= 0xDC00 && low < 0xE000) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            next += 6;
        }
        AppendUtf8(token.decoded, static_cast<unsigned long>(unit));
    } else {
        static const char kFrom[] = "bfnrt";
        static const char kTo[] = "\b\f\n\r\t";
        const char* mapped = c ? std::strchr(kFrom, c) : nullptr;
        token.decoded.push_back(mapped ? kTo[mapped - kFrom] : c);
    }
    token.rawOffsets.resize(token.decoded.size(), pos);
    return std::min(next, text.size());
}

// The string token whose opening quote is text[pos]; an unterminated string
// runs to the end of the text.
StringToken ReadString(const std::string& text, std::size_t pos) {
    StringToken token;
    token.contentBegin = pos + 1;
    std::size_t i = pos + 1;
    while (i < text.size() && text[i] != '"') {
        if (text[i] == '\\') {
            i = DecodeEscape(text, i, token);
        } else {
            token.decoded.push_back(text[i]);
            token.rawOffsets.push_back(i);
            ++i;
        }
    }
    token.contentEnd = i;
    token.rawOffsets.push_back(i);
    token.next = i < text.size() ? i + 1 : i;
    return token;
}

std::size_t SkipBlanks(const std::string& text, std::size_t pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
        ++pos;
    return pos;
}

bool IsSecretName(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const char* part : kSecretParts)
        if (name.find(part) != std::string::npos) return true;
    return false;
}

bool IsScalarChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '+' ||
           c == '.';
}

void CollectSecrets(const std::string& text, std::vector<Range>& ranges);

// A string value that holds JSON text itself: the secrets inside it, mapped
// back to raw offsets of the enclosing text.
void CollectEmbedded(const StringToken& token, std::vector<Range>& ranges) {
    const std::size_t first = SkipBlanks(token.decoded, 0);
    if (first >= token.decoded.size() || (token.decoded[first] != '{' && token.decoded[first] != '[')) return;
    std::vector<Range> inner;
    CollectSecrets(token.decoded, inner);
    for (const Range& range : inner) ranges.push_back({token.rawOffsets[range.begin], token.rawOffsets[range.end]});
}

// The ranges, in ascending order, of the secret values of a JSON-like text.
void CollectSecrets(const std::string& text, std::vector<Range>& ranges) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] != '"') {
            ++pos;
            continue;
        }
        const StringToken name = ReadString(text, pos);
        pos = name.next;
        const std::size_t colon = SkipBlanks(text, pos);
        if (colon >= text.size() || text[colon] != ':') {
            CollectEmbedded(name, ranges);  // an array element or a value
            continue;
        }
        const bool secret = IsSecretName(name.decoded);
        const std::size_t value = SkipBlanks(text, colon + 1);
        pos = value;
        if (value < text.size() && text[value] == '"') {
            const StringToken content = ReadString(text, value);
            if (secret)
                ranges.push_back({content.contentBegin, content.contentEnd});
            else
                CollectEmbedded(content, ranges);
            pos = content.next;
        } else if (secret) {
            std::size_t end = value;
            while (end < text.size() && IsScalarChar(text[end])) ++end;
            ranges.push_back({value, end});
            pos = end;
        }
    }
}

}  // namespace

std::string MaskSecrets(const std::string& text) {
    std::vector<Range> ranges;
    CollectSecrets(text, ranges);
    std::string masked;
    masked.reserve(text.size());
    std::size_t done = 0;
    for (const Range& range : ranges) {
        // An empty value reveals nothing and stays empty.
        if (range.begin >= range.end || range.begin < done) continue;
        masked.append(text, done, range.begin - done);
        masked.append(kMask);
        done = range.end;
    }
    masked.append(text, done, std::string::npos);
    return masked;
}
