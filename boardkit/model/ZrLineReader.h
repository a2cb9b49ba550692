#pragma once

#include <cstddef>
#include <string>

// Reads text line by line, the same way for every reader of board files.
// Lines end at LF; a CR directly before the LF (files written on Windows) is
// not part of the line, and neither is a lone CR at the very end. Any other
// byte, NUL included, stays in the line. The last line counts even without a
// final LF; an empty text has no lines.
class ZrLineReader {
public:
    ZrLineReader() = default;
    explicit ZrLineReader(std::string text);

    // Reads a whole file into this reader. False, with no lines, when the file
    // cannot be opened or read.
    bool OpenFile(const std::string& path);
    void SetText(std::string text);

    // The next line into line; false at the end of the text.
    bool NextLine(std::string& line);
    // The number of the line NextLine returned last, counting from 1.
    std::size_t LineNumber() const { return m_lineNumber; }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    const std::string& Text() const { return m_text; }

    // Reads a file's bytes as they are; false when it cannot be read.
    static bool ReadFileText(const std::string& path, std::string& text);

private:
    std::string m_text;
    std::size_t m_pos = 0;
    std::size_t m_lineNumber = 0;
};
