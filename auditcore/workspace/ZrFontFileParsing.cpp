/*
 * Reads a stroke font file into a table of characters and works out where the lower-left corner of
 * the character cell lies. SetFont must succeed first, because ParsingFontFile only works on the
 * path it stored. The lines then pass one by one through ParseLine, which builds up one shared
 * CharInfo and adds it to the table at each ECHAR. The corner is computed last, from the finished
 * table and the cell size.
 */
#include "auditcore/workspace/ZrFontFileParsing.h"

#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "boardkit/model/ZrLineReader.h"
#include "boardkit/model/ZrPathUtil.h"
#include "boardkit/model/ZrStringUtil.h"

namespace {

// Like atof in the "C" locale: the longest leading number, 0 when nothing
// converts.
double ReadNumber(const std::string& text) {
    // Created once and kept for the whole run. A fixed locale makes "0.25" read as 0.25 even where
    // the user's locale writes a decimal comma.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

bool LineStartsWith(const std::string& line, const char* keyword) {
    // A line shorter than the keyword compares unequal, so short and empty lines need no check of
    // their own.
    return line.compare(0, std::char_traits<char>::length(keyword), keyword) == 0;
}

// Within 1e-6 of the current value or beyond it.
bool AtMost(double v, double current) {
    return v <= current + 1e-6;
}
bool AtLeast(double v, double current) {
    return v >= current - 1e-6;
}

}  // namespace

int ZrFontFileParsing::SetFont(const std::string& p) {
    struct stat st;
    if (p.empty() || stat(StandardPathPos(p.c_str()).c_str(), &st) != 0) return -1;
    path = p;
    const std::size_t cut = p.find_last_of("\\/");
    if (cut == std::string::npos) {
        folder.clear();
        fileName = p;
    } else {
        // "fonts/std" gives the folder "fonts" and the file name "std".
        folder = p.substr(0, cut);
        fileName = p.substr(cut + 1);
    }
    return 0;
}

int ZrFontFileParsing::ParsingFontFile() {
    if (path.empty()) return -1;
    ZrLineReader reader;
    std::vector<std::string> lines;
    if (reader.OpenFile(StandardPathPos(path.c_str()))) {
        std::string line;
        while (reader.NextLine(line)) lines.push_back(line);
    }
    ParsingFontLines(lines);
    return 0;
}

void ZrFontFileParsing::ParsingFontLines(const std::vector<std::string>& lines) {
    characters.clear();
    CharInfo current;
    // The one CharInfo is carried from line to line, since a character spans several records.
    for (const std::string& line : lines) ParseLine(line, current);
    NormalizationFontCollection();
}

void ZrFontFileParsing::ParseLine(const std::string& line, CharInfo& current) {
    if (LineStartsWith(line, "CHAR")) {
        const std::vector<std::string> f = SplitStr(line, " ");
        if (f.size() < 2 || f[1].empty()) return;
        current.character = f[1][0];
    } else if (LineStartsWith(line, "LINE")) {
        const std::vector<std::string> f = SplitStr(line, " ");
        // Fields 1 to 4 are the two end points and field 7 the width; 5 and 6 are not read.
        if (f.size() < 8) return;
        CharLine stroke;
        stroke.start = AcGePoint2d(ReadNumber(f[1]), ReadNumber(f[2]));
        stroke.end = AcGePoint2d(ReadNumber(f[3]), ReadNumber(f[4]));
        stroke.width = ReadNumber(f[7]);
        current.strokes.push_back(stroke);
    } else if (LineStartsWith(line, "ECHAR")) {
        characters.push_back(current);
        // The table holds a copy, so the strokes are emptied here or the next character would also
        // contain these.
        current.strokes.clear();
    } else if (LineStartsWith(line, "XSIZE") || LineStartsWith(line, "YSIZE")) {
        const std::vector<std::string> f = SplitStr(line, "  ");
        if (f.size() < 2) return;
        (line[0] == 'X' ? xsize : ysize) = ReadNumber(f[1]);
    } else if (LineStartsWith(line, "OFFSET")) {
        const std::vector<std::string> f = SplitStr(line, " ");
        if (f.size() < 2) return;
        offset = ReadNumber(f[1]);
    }
}

const CharInfo* ZrFontFileParsing::GetLineCollectionChar(char ch) const {
    // The pointer leads into the table and is valid only until the next parse.
    for (const CharInfo& c : characters)
        if (c.character == ch) return &c;
    return nullptr;
}

int ZrFontFileParsing::NormalizationFontCollection() {
    const CharInfo* plus = GetLineCollectionChar('+');
    if (!plus) return -1;
    double a = 1.7976931348623157e308, c = -1.7976931348623157e308;
    double b = a, d = c;
    for (const CharLine& s : plus->strokes) {
        for (const AcGePoint2d& p : {s.start, s.end}) {
            if (AtMost(p.x, a)) a = p.x;
            if (AtLeast(p.x, c)) c = p.x;
            if (AtMost(p.y, b)) b = p.y;
            if (AtLeast(p.y, d)) d = p.y;
        }
    }
    // With a "+" from x = 1 to x = 5 and xsize 10, the middle is 3 and the corner 3 - 5 = -2.
    leftBottomX = (a + c) / 2 - xsize / 2;
    leftBottomY = (b + d) / 2 - ysize / 2;
    return 0;
}
