/*
 * Keeps the whole text in memory and cuts lines from it by advancing m_pos, which SetText rewinds
 * together with the line count.
 */
#include "boardkit/model/ZrLineReader.h"

#include <fstream>
#include <iterator>
#include <utility>

ZrLineReader::ZrLineReader(std::string text) { SetText(std::move(text)); }

void ZrLineReader::SetText(std::string text)
{
    m_text = std::move(text);
    m_pos = 0;
    m_lineNumber = 0;
}

bool ZrLineReader::OpenFile(const std::string& path)
{
    std::string text;
    const bool ok = ReadFileText(path, text);
    // A failed read also replaces the earlier text, so no old or partial lines remain.
    SetText(ok ? std::move(text) : std::string());
    return ok;
}

bool ZrLineReader::NextLine(std::string& line)
{
    if (m_pos >= m_text.size()) return false;
    std::size_t end = m_text.find('\n', m_pos);
    const bool lastLine = end == std::string::npos;
    if (lastLine) end = m_text.size();
    std::size_t stop = end;
    // For "ab\r\ncd" end is 3 and stop becomes 2, giving "ab"; m_pos moves to 4. The bound keeps
    // stop from passing the line's start.
    if (stop > m_pos && m_text[stop - 1] == '\r') --stop;
    line.assign(m_text, m_pos, stop - m_pos);
    m_pos = lastLine ? m_text.size() : end + 1;
    ++m_lineNumber;
    return true;
}

bool ZrLineReader::ReadFileText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
