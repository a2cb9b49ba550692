#pragma once

#include <string>
#include <vector>

#include "geometry/AcGePoint2d.h"

// One stroke of a character, in font units.
struct CharLine {
    AcGePoint2d start;
    AcGePoint2d end;
    double width = 0.0;
};

// One character of the font.
struct CharInfo {
    char character = 0;
    std::vector<CharLine> strokes;
};

// The stroke font of the add-text tool: one font file of the ODB++ font kind,
// read into a table of characters in file order, with the cell size and the
// lower-left corner of the character cell, found from the glyph "+".
//
// This differs from the model's ZrFontParse on purpose: records are told by
// their keyword, fields are cut at every single blank (XSIZE and YSIZE at two
// blanks), and every character block is kept in file order, repeated codes
// included.
class ZrFontFileParsing {
public:
    // -1, and the old path kept, when nothing exists at the path; otherwise
    // keeps the path, splits it at its last "\" or "/" into folder and file
    // name, and returns 0. Reads nothing.
    int SetFont(const std::string& path);
    // -1 without a path. Otherwise reads the file into a fresh table and finds
    // the cell corner; 0 also when the file cannot be opened (empty table).
    int ParsingFontFile();

    // The first character of the table with the code, or null.
    const CharInfo* GetLineCollectionChar(char ch) const;

    double GetXsize() const { return xsize; }
    double GetYsize() const { return ysize; }
    double GetOffset() const { return offset; }
    double GetFontLeftBottomX() const { return leftBottomX; }
    double GetFontLeftBottomY() const { return leftBottomY; }
    const std::string& GetPath() const { return path; }
    const std::string& GetFileName() const { return fileName; }
    const std::string& GetFolder() const { return folder; }
    const std::vector<CharInfo>& GetCharacters() const { return characters; }

private:
    void ParsingFontLines(const std::vector<std::string>& lines);
    void ParseLine(const std::string& line, CharInfo& current);
    // 0 when the table has a "+", whose middle is taken as the middle of the
    // cell; -1 otherwise, with the corner unchanged.
    int NormalizationFontCollection();

    std::string path;
    std::string fileName;
    std::string folder;
    std::vector<CharInfo> characters;
    double xsize = 0.0;
    double ysize = 0.0;
    double offset = 0.0;
    double leftBottomX = 0.0;
    double leftBottomY = 0.0;
};
