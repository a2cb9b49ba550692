#pragma once

#include <map>
#include <string>
#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

// One stroke of a stroke-font character, in font units.
struct FontFormat {
    AcGePoint2d start;
    AcGePoint2d end;
    double width = 0.0;
    bool positive = false;  // "P"; any other letter is negative
    bool round = false;     // "R"; any other letter is square
};

// One stroke font.
struct FontInfo {
    std::map<char, std::vector<FontFormat>> glyphs;
    double xsize = 0.0;
    double ysize = 0.0;
    double offset = 0.0;
    bool round = false;  // end style of the last stroke read
    BoundBox box;        // box of the end points of "M"; empty without "M"
};

// Reads stroke fonts in the ODB++ font format, from files (font folder +
// name) or from lines in memory, keeps every font read under its name, and
// answers the strokes and metrics of the current font.
//
// Records are split at runs of blanks and tabs, so "XSIZE 0.021" and
// "XSIZE  0.021" read alike; numbers are read without regard to the locale.
// Font names holding "/", "\" or ".." are refused, so that a name from a
// job's text records cannot reach outside the font folder.
class ZrFontParse {
public:
    // The folder may end with "/" or "\"; it is used as the prefix of every
    // font path and normalised to "/" when a file is opened.
    void SetFontDir(const std::string& folder) { m_dir = folder; }
    const std::string& GetFontDir() const { return m_dir; }
    const std::string& GetFontName() const { return m_current; }

    // Reads the font file unless the name is loaded, then makes it current.
    // False, and nothing changed, when the file cannot be read.
    bool SetFontName(const std::string& name);
    // Reads font folder + name into the font stored under the name, appending
    // to what is there; the current font stays. False when the name is
    // refused or the file cannot be opened.
    bool ParseFontFile(const std::string& name);
    // Makes the name current and reads the lines into its font.
    bool SetDirFont(const std::vector<std::string>& lines, const std::string& name);

    // False when the current font is not loaded; otherwise a copy of the
    // character's strokes (empty when it has none) and true.
    bool GetLineCollectionChar(const char& ch, std::vector<FontFormat>& out) const;
    // Metrics of the current font; 0, false and the empty box when it is not
    // loaded.
    double GetXsize() const;
    double GetYsize() const;
    double GetOffSet() const;
    bool GetIsRound() const;
    BoundBox GetBox() const;
    // One one-character text per character of the current font, ascending.
    std::vector<std::string> GetAllChar() const;

    // The current font's record, or null when it is not loaded.
    const FontInfo* GetCurrentFont() const;

private:
    static void ParseLine(const std::string& line, FontInfo& font, char& current, bool& haveChar);
    static void ComputeBox(FontInfo& font);

    std::string m_dir;
    std::string m_current;
    std::map<std::string, FontInfo> m_fonts;
};

// The lines of the built-in "standard" font, the same text that the build
// places in the program folder as fonts/standard.
const std::vector<std::string>& GetBuiltinStandardFont();
