#include "platform/CodePage936.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>

namespace platform {
namespace {

using BadLength = std::size_t (*)(const unsigned char* p, std::size_t left);

// Length of the UTF-8 character at p when it is well formed, else 1, so a
// character the target lacks becomes one '?' and a stray byte one '?' too.
std::size_t Utf8CharLength(const unsigned char* p, std::size_t left) {
    std::size_t n = 1;
    if (p[0] >= 0xC2 && p[0] <= 0xDF) {
        n = 2;
    } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
        n = 3;
    } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
        n = 4;
    }
    if (n > left) return 1;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 1;
    }
    return n;
}

// A lead byte with a trail byte in the double-byte range counts as one
// (unmapped) character; anything else is a single bad byte.
std::size_t Cp936CharLength(const unsigned char* p, std::size_t left) {
    if (left >= 2 && p[0] >= 0x81 && p[0] <= 0xFE && p[1] >= 0x40 && p[1] <= 0xFE && p[1] != 0x7F) return 2;
    return 1;
}

std::string Convert(const char* to, const char* from, std::string_view in, BadLength badLength) {
    std::string out;
    if (in.empty()) return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter: keep ASCII, which both encodings share.
        for (unsigned char c : in) out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    }
    out.reserve(in.size() * 3 / 2 + 8);
    char* inp = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char buf[4096];
    while (inLeft > 0) {
        char* outp = buf;
        std::size_t outLeft = sizeof buf;
        const std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        out.append(buf, static_cast<std::size_t>(outp - buf));
        if (r != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        if (errno == EILSEQ) {
            out += '?';
            const std::size_t n = badLength(reinterpret_cast<const unsigned char*>(inp), inLeft);
            inp += n;
            inLeft -= n;
            continue;
        }
        // EINVAL: the input ends inside a character.
        out += '?';
        break;
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Utf8ToCp936(std::string_view utf8) {
    return Convert("CP936", "UTF-8", utf8, Utf8CharLength);
}

std::string Cp936ToUtf8(std::string_view gbk) {
    return Convert("UTF-8", "CP936", gbk, Cp936CharLength);
}

}  // namespace platform
