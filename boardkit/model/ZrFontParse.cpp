/*
 * Parses stroke fonts from text records, read from a file under m_dir or handed over as lines, and
 * keeps them by name in m_fonts. Both ways pass each line to ParseLine, which gathers the sizes
 * and the strokes of the characters, and call ComputeBox once the glyphs are complete. The getters
 * answer for the font named by m_current, so SetFontName or SetDirFont has to come first; without
 * a current font they give zeros, false or empty results.
 */
#include "boardkit/model/ZrFontParse.h"

#include <locale.h>
#include <stdlib.h>
#include <fstream>

#include "boardkit/model/ZrPathUtil.h"

namespace {

// The pieces of a record between runs of blanks and tabs.
std::vector<std::string> SplitRecord(const std::string& line) {
    std::vector<std::string> pieces;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) pieces.push_back(line.substr(start, i - start));
    }
    return pieces;
}

// Reads like atof in the "C" locale: the longest leading number, 0 when
// nothing converts.
double ReadNumber(const std::vector<std::string>& pieces, std::size_t i) {
    if (i >= pieces.size()) return 0.0;
    // Made once and kept for later calls. With it, a process locale that uses a decimal comma
    // cannot cut 0.5 down to 0.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(pieces[i].c_str(), nullptr, cLocale);
}

// The name is appended to m_dir, so one with a path separator or two dots in a row is refused,
// even a harmless "a..b".
bool NameIsSafe(const std::string& name) {
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace

// The caller holds current and haveChar across lines, because a stroke belongs to the character
// named by an earlier record. The line's very first character picks the record kind, so a line
// that starts with a blank is ignored.
void ZrFontParse::ParseLine(const std::string& raw, FontInfo& font, char& current, bool& haveChar) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) return;
    const std::vector<std::string> pieces = SplitRecord(line);
    switch (line[0]) {
        case 'X':
            font.xsize = ReadNumber(pieces, 1);
            break;
        case 'Y':
            font.ysize = ReadNumber(pieces, 1);
            break;
        case 'O':
            font.offset = ReadNumber(pieces, 1);
            break;
        case 'C':
            // A CHAR record without a character selects nothing.
            if (pieces.size() > 1) {
                current = pieces[1][0];
                haveChar = true;
            }
            break;
        case 'L': {
            // Strokes ahead of the first character, and records too short to
            // carry a stroke, are dropped.
            if (!haveChar || pieces.size() < 8) break;
            // Example: "L 0 0 3 4 P R 0.5" gives a positive round stroke from (0, 0) to (3, 4)
            // with width 0.5.
            FontFormat stroke;
            stroke.start = AcGePoint2d(ReadNumber(pieces, 1), ReadNumber(pieces, 2));
            stroke.end = AcGePoint2d(ReadNumber(pieces, 3), ReadNumber(pieces, 4));
            stroke.positive = pieces[5] == "P";
            stroke.round = pieces[6] == "R";
            stroke.width = ReadNumber(pieces, 7);
            // The last stroke read decides the value for the whole font.
            font.round = stroke.round;
            font.glyphs[current].push_back(stroke);
            break;
        }
        default:
            break;
    }
}

// Only the end points of the strokes of M count, not their width. A font without that glyph gets
// the empty box.
void ZrFontParse::ComputeBox(FontInfo& font) {
    BoundBox box;
    auto it = font.glyphs.find('M');
    if (it != font.glyphs.end()) {
        for (const FontFormat& s : it->second) {
            box.Combine(s.start.x, s.start.y);
            box.Combine(s.end.x, s.end.y);
        }
    }
    font.box = box;
}

bool ZrFontParse::SetFontName(const std::string& name) {
    // A font already held is not read again, and a failed load leaves the previous font current.
    if (m_fonts.find(name) == m_fonts.end() && !ParseFontFile(name)) return false;
    m_current = name;
    return true;
}

bool ZrFontParse::ParseFontFile(const std::string& name) {
    if (!NameIsSafe(name)) return false;
    std::ifstream in(StandardPathPos((m_dir + name).c_str()), std::ios::in | std::ios::binary);
    if (!in) return false;
    // The entry is made only after the file has opened; an earlier one would make SetFontName take
    // a failed font as loaded.
    FontInfo& font = m_fonts[name];
    char current = 0;
    bool haveChar = false;
    std::string line;
    while (std::getline(in, line)) ParseLine(line, font, current, haveChar);
    ComputeBox(font);
    return true;
}

bool ZrFontParse::SetDirFont(const std::vector<std::string>& lines, const std::string& name) {
    m_current = name;
    FontInfo& font = m_fonts[name];
    char current = 0;
    bool haveChar = false;
    for (const std::string& line : lines) ParseLine(line, font, current, haveChar);
    ComputeBox(font);
    return true;
}

const FontInfo* ZrFontParse::GetCurrentFont() const {
    auto it = m_fonts.find(m_current);
    return it == m_fonts.end() ? nullptr : &it->second;
}

// False means there is no current font, and out is then untouched. A character without strokes
// gives true and an empty list.
bool ZrFontParse::GetLineCollectionChar(const char& ch, std::vector<FontFormat>& out) const {
    const FontInfo* font = GetCurrentFont();
    if (!font) return false;
    auto it = font->glyphs.find(ch);
    if (it == font->glyphs.end())
        out.clear();
    else
        out = it->second;
    return true;
}

double ZrFontParse::GetXsize() const {
    const FontInfo* font = GetCurrentFont();
    return font ? font->xsize : 0.0;
}

double ZrFontParse::GetYsize() const {
    const FontInfo* font = GetCurrentFont();
    return font ? font->ysize : 0.0;
}

double ZrFontParse::GetOffSet() const {
    const FontInfo* font = GetCurrentFont();
    return font ? font->offset : 0.0;
}

bool ZrFontParse::GetIsRound() const {
    const FontInfo* font = GetCurrentFont();
    return font ? font->round : false;
}

BoundBox ZrFontParse::GetBox() const {
    const FontInfo* font = GetCurrentFont();
    return font ? font->box : BoundBox();
}

std::vector<std::string> ZrFontParse::GetAllChar() const {
    std::vector<std::string> out;
    const FontInfo* font = GetCurrentFont();
    if (!font) return out;
    // The map's order is the ascending order of the (signed) characters.
    for (const auto& entry : font->glyphs) out.emplace_back(1, entry.first);
    return out;
}
