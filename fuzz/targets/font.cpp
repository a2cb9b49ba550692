// The stroke-font file reader, from a file and from its lines.
#include <string>
#include <vector>

#include "boardkit/model/ZrFontParse.h"
#include "fuzz/FuzzTarget.h"

// Drives two separate parser objects over the same bytes, one through a font folder and a font
// name, the other through lines split in memory.
PELLORA_FUZZ_TARGET(font) {
    fuzz::TempFile file(data, size, "");
    ZrFontParse fonts;
    fonts.SetFontDir(file.Folder() + "/");
    if (fonts.SetFontName("input")) {
        std::vector<FontFormat> strokes;
        fonts.GetLineCollectionChar('A', strokes);
        fonts.GetBox();
        fonts.GetAllChar();
    }
    std::vector<std::string> lines;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    // The bound includes the end of the text, so "A\n" gives "A" and an empty last line, and empty
    // input gives one empty line.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    ZrFontParse other;
    other.SetDirFont(lines, "lines");
    return 0;
}
