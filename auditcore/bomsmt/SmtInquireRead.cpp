/*
 * Loads a placement file into m_doors, one entry per designator, with the coordinates kept as
 * text. SetFileDir clears the earlier doors and picks a reader by extension: text files are cut
 * into lines and split into fields, while files with a spreadsheet extension are read only if they
 * contain HTML. Until m_headerFound is set, rows go to PraseData, which learns the role of each
 * column; after that ProcessData stores them by those roles. Some layouts need no title row, so
 * their splitter fills m_roles and sets the flag before the row is handled.
 */
#include "auditcore/bomsmt/SmtInquire.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <initializer_list>
#include <fstream>
#include <iterator>

#include "auditcore/bomsmt/BomCsv.h"
#include "auditcore/bomsmt/BomPattern.h"
#include "auditcore/bomsmt/BomText.h"
#include "auditcore/bomsmt/SmtLineScan.h"
#include "auditcore/bomsmt/SmtStandardCoordParser.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/CodePage936.h"

namespace {

// Column roles of a layout whose columns come in a fixed order: the n-th
// role named takes column n, and the row has as many columns as roles.
SmtColumnRoles RolesInOrder(std::initializer_list<int SmtColumnRoles::*> order) {
    SmtColumnRoles roles;
    int column = 0;
    for (int SmtColumnRoles::*role : order) roles.*role = column++;
    roles.count = column;
    return roles;
}

std::wstring LowerWide(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

std::wstring PathEnd(const std::wstring& path, std::size_t n) {
    return path.size() >= n ? path.substr(path.size() - n) : std::wstring();
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The last word of the trimmed text, or the trimmed text without words; the
// next-to-last when fromEnd is 2.
std::string WordFromEnd(std::string text, std::size_t fromEnd) {
    TrimBlankStr(text);
    const std::vector<std::string> words = SmtInquire::SplitWords(text);
    // A lone word with fromEnd 2 also ends here, and the trimmed text comes back whole.
    if (words.size() < fromEnd) return text;
    return words[words.size() - fromEnd];
}

std::string WordAt(const std::string& text, std::size_t index) {
    const std::vector<std::string> words = SmtInquire::SplitWords(text);
    return index < words.size() ? words[index] : std::string();
}

// The nine cells of a table row, "<td ...>text</td>" one after the other with
// only blanks between, from the first place where nine such cells follow each
// other. A cell lies within one line: it ends at the first "td>" after the
// first "</" that follows its "<td", and its text runs from the last ">"
// before its last "</" to that "</" (so markup around the text is left out).
// One pass over the row: each cell is scanned a fixed number of times, and a
// failed run starts again after the cell where it failed.
constexpr std::size_t kHtmlRowCells = 9;
constexpr const char* kHtmlBlanks = " \t\n\v\f\r";

// Where the text occurs in row[from, to), or npos.
std::size_t FindWithin(const std::string& row, const char* text, std::size_t from, std::size_t to) {
    if (from >= to) return std::string::npos;
    const std::size_t n = std::strlen(text);
    const auto it = std::search(row.begin() + static_cast<std::ptrdiff_t>(from),
                                row.begin() + static_cast<std::ptrdiff_t>(to), text, text + n);
    return it == row.begin() + static_cast<std::ptrdiff_t>(to) ? std::string::npos
                                                                : static_cast<std::size_t>(it - row.begin());
}

bool HtmlRowCells(const std::string& row, std::vector<std::string>& fields) {
    fields.clear();
    std::size_t pos = 0;
    while (fields.size() < kHtmlRowCells) {
        std::size_t start = std::string::npos;
        // After the first cell, the next one must start at pos with only blanks before it.
        // Anything else drops the cells gathered so far and looks for a new first cell.
        if (!fields.empty()) {
            const std::size_t next = row.find_first_not_of(kHtmlBlanks, pos);
            if (next != std::string::npos && row.compare(next, 3, "<td") == 0) start = next;
        }
        if (start == std::string::npos) {
            fields.clear();
            start = row.find("<td", pos);
            if (start == std::string::npos) return false;
        }
        std::size_t lineEnd = row.find_first_of("\r\n", start);
        if (lineEnd == std::string::npos) lineEnd = row.size();
        const std::size_t close = FindWithin(row, "</", start + 3, lineEnd);
        const std::size_t end = close == std::string::npos ? close : FindWithin(row, "td>", close + 2, lineEnd);
        if (end == std::string::npos) {
            // No cell ends on this line, whichever "<td" of it starts one.
            fields.clear();
            pos = lineEnd;
            continue;
        }
        // Since end is at least close + 2, a "</" is found here. In "<td>r1</td>" it is at 6 and
        // the '>' before it at 3, which leaves r1 as the text.
        const std::size_t textEnd = row.rfind("</", end - 2);
        const std::size_t open = textEnd > start + 3 ? row.rfind('>', textEnd - 1) : std::string::npos;
        if (open == std::string::npos || open < start + 3) {
            fields.clear();
            pos = end + 3;
            continue;
        }
        fields.push_back(row.substr(open + 1, textEnd - open - 1));
        pos = end + 3;
    }
    return true;
}

const std::regex& PackageNumberPattern() {
    static const std::regex p = CompileBomPattern("[0-9]+.[0-9]+", false);
    return p;
}

// The bytes of the file at the wide path; false when it cannot be opened.
bool ReadFileBytes(const std::wstring& path, std::string& bytes) {
    std::ifstream in(ZrWStringToUTF8(path.c_str()), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

SmtInquire::SmtInquire() = default;

SmtInquire::SmtInquire(const std::wstring& path) : SmtInquire() { SetFileDir(path); }

// Forgets the columns and layout learned from the last file, which would otherwise be applied to
// the new one. The unit is not touched: SetFileDir clears m_unitFixed, and m_unit keeps its value
// until another is set.
void SmtInquire::ResetRoles() {
    m_roles = SmtColumnRoles();
    m_headerFound = false;
    m_layout = TextLayout::Undetermined;
}

// Doors are cleared before the extension is looked at, so a failed load leaves none, and offsets
// stored in them are gone too. True means that the file was opened and read, not that it held a
// door.
bool SmtInquire::SetFileDir(const std::wstring& path) {
    m_unitFixed = false;
    m_path = path;
    m_doors.clear();
    if (LowerWide(PathEnd(path, 4)) == L".csv") return ReadTextFile(FileKind::Csv);
    // The case of the extension selects the layout, so end4 is kept as written: ".txt" leads to
    // LowerTextFields, ".TXT" to QuotedLineFields, and ".Txt" is refused.
    const std::wstring end4 = PathEnd(path, 4);
    if (end4 == L".txt") return ReadTextFile(FileKind::LowerText);
    if (end4 == L".TXT") return ReadTextFile(FileKind::QuotedText);
    if (LowerWide(PathEnd(path, 5)) == L".xlsx" || LowerWide(end4) == L".xls")
        return CheckFileType(m_path) == 1 ? ParseHtml(m_path) : false;
    return false;
}

bool SmtInquire::ReadTextFile(FileKind kind) {
    std::string bytes;
    if (!ReadFileBytes(m_path, bytes)) return false;
    ResetRoles();
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string raw = bytes.substr(start, end - start);
        start = end + 1;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();  // text-mode line end
        if (raw.size() > kSmtLineLimit) continue;
        // Decoding comes before lowering because the second byte of a code page 936 character can
        // equal an ASCII capital, and lowering the raw bytes would turn it into another character.
        const std::string line = ToLowerStr(platform::Cp936ToUtf8(raw));
        std::vector<std::string> fields;
        if (kind == FileKind::Csv)
            fields = SplitCsvLine(line);
        else if (kind == FileKind::QuotedText)
            fields = QuotedLineFields(line);
        else
            fields = LowerTextFields(line);
        HandleRow(fields, line);
    }
    return true;
}

// Takes lines such as 1,"0402","10.5","20.0","90",t,"r1" and returns 10.5, 20.0, r1, t, 90, 0402,
// the order named in RolesInOrder; the leading number is dropped. The first matching line sets the
// roles and millimetres, and HandleRow then stores that same line. A line that does not match
// gives no fields, and nothing is stored for it.
std::vector<std::string> SmtInquire::QuotedLineFields(const std::string& line) {
    std::vector<std::string> m;
    if (!smt_line::MatchQuoted(line, m)) return {};
    if (!m_headerFound) {
        m_roles = RolesInOrder({&SmtColumnRoles::centreX, &SmtColumnRoles::centreY, &SmtColumnRoles::designator,
                                &SmtColumnRoles::layer, &SmtColumnRoles::rotation, &SmtColumnRoles::package});
        m_unit = 2;
        m_unitFixed = true;
        m_headerFound = true;
    }
    return {m[2], m[3], m[6], m[5], m[4], m[1]};
}

std::vector<std::string> SmtInquire::LowerTextFields(const std::string& line) {
    // The first line with all three words of either test settles the layout for the rest of the
    // file. Until then lines are split by SplitPlacementLine.
    if (m_layout == TextLayout::Undetermined) {
        if (Contains(line, "designator") && Contains(line, "material number") && Contains(line, "pos. x"))
            m_layout = TextLayout::Symbol;
        else if (Contains(line, "part") && Contains(line, "value") && Contains(line, "position"))
            m_layout = TextLayout::Position;
    }
    std::vector<std::string> m;
    switch (m_layout) {
    case TextLayout::Symbol:
        if (!smt_line::MatchSymbol(line, m)) return {};
        if (!m_headerFound) {
            m_roles = RolesInOrder({&SmtColumnRoles::designator, &SmtColumnRoles::package, &SmtColumnRoles::centreX,
                                    &SmtColumnRoles::centreY, &SmtColumnRoles::rotation, &SmtColumnRoles::layer});
            m_headerFound = true;
        }
        return {m[0], WordFromEnd(m[1], 1), m[2], m[3], m[4], m[5]};
    case TextLayout::Position:
        if (!smt_line::MatchPosition(line, m)) return {};
        // Builds a header that PraseData knows from the title line. "part value package position
        // (mm) orientation" becomes part, package, center-x(mm), center-y(mm), orientation, so the
        // bracketed unit also sets m_unit to 2, and the single position title covers both
        // coordinates.
        if (!m_headerFound) return {m[0], "package", "center-x" + m[2], "center-y" + m[2], m[3]};
        // A parenthesised group with fewer than two words leaves the missing
        // coordinate empty.
        return {m[0], WordFromEnd(m[1], 2), WordAt(m[2], 0), WordAt(m[2], 1), m[3]};
    case TextLayout::Undetermined:
        break;
    }
    return SplitPlacementLine(line);
}

std::vector<std::string> SmtInquire::SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (i < text.size()) {
        while (i < text.size() && blank(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !blank(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Splits at '!' if the line has one, otherwise at blanks, and joins two-word titles so that "mid
// x" reaches PraseData as one field. "r1 100 200 90 c0402" gets an empty field before c0402; with
// only five fields ProcessData would drop it under the six roles HandleRow sets for a unit line.
std::vector<std::string> SmtInquire::SplitPlacementLine(const std::string& line) {
    std::string text = ToLowerStr(line);
    TrimBlankStr(text);
    const bool cut = text.find('!') != std::string::npos;
    std::vector<std::string> pieces = cut ? SplitStr(text, "!") : SplitWords(text);
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::string piece = pieces[i];
        if (!piece.empty()) TrimBlankStr(piece);
        const bool joins = piece == "mid" || piece == "ref" || piece == "pad" || piece == "pos.";
        if (joins && i + 1 < pieces.size()) {
            std::string next = ToLowerStr(pieces[i + 1]);
            TrimBlankStr(next);
            fields.push_back(piece + " " + next);
            ++i;
            continue;
        }
        // A five-word placement line lacks its mirror field before the package.
        if (!cut && pieces.size() == 5 && i == 4 && piece != "m") fields.emplace_back();
        fields.push_back(piece);
    }
    return fields;
}

void SmtInquire::HandleRow(const std::vector<std::string>& fields, const std::string& line) {
    if (m_headerFound) {
        if (fields.size() >= 2 && Contains(fields[0], "refdes")) return;  // a repeated header
        StoreRow(fields);
        return;
    }
    // A unit line has to match as a whole. It takes the place of a header by fixing both the unit
    // and the column order, and is not stored itself; other lines seen before the header are tried
    // as title rows.
    int unit = -1;
    if (line == "uunits = mils")
        unit = 0;
    else if (line == "uunits = millimeters")
        unit = 2;
    else if (line == "uunits = microns")
        unit = 3;
    if (unit < 0) {
        ParseRoles(fields);
        return;
    }
    m_unit = unit;
    m_unitFixed = true;
    m_headerFound = true;
    m_roles = RolesInOrder({&SmtColumnRoles::designator, &SmtColumnRoles::centreX, &SmtColumnRoles::centreY,
                            &SmtColumnRoles::rotation, &SmtColumnRoles::mirror, &SmtColumnRoles::package});
}

void SmtInquire::ParseRoles(const std::vector<std::string>& fields) {
    SmtColumnRoles& r = m_roles;
    PraseData(fields, m_headerFound, r.designator, r.centreX, r.centreY, r.refX, r.refY, r.padX, r.padY, r.count,
              r.layer, r.rotation, r.mirror, r.package);
}

void SmtInquire::StoreRow(const std::vector<std::string>& fields) {
    const SmtColumnRoles& r = m_roles;
    ProcessData(fields, r.designator, r.centreX, r.centreY, r.refX, r.refY, r.padX, r.padY, r.count, r.layer,
                r.rotation, r.mirror, r.package);
}

// Learns roles by exact match of the lowered fields and writes them through the references into
// m_roles. Only a designator word completes the header and sets count, the least number of fields
// a later row must have. The rest of that row is still read, and other titles set their roles even
// on a row without a designator word.
void SmtInquire::PraseData(const std::vector<std::string>& fields, bool& headerFound, int& designator, int& centreX,
                           int& centreY, int& refX, int& refY, int& padX, int& padY, int& count, int& layer,
                           int& rotation, int& mirror, int& package) {
    if (headerFound) return;
    // Keyword, role slot, unit code fixed by the keyword (-1: none).
    struct Keyword {
        const char* text;
        int* role;
        int unit;
    };
    const Keyword keywords[] = {
        {"mid x", &centreX, -1},         {"position x", &centreX, -1},   {"x", &centreX, -1},
        {"sym_x", &centreX, -1},         {"locationx", &centreX, -1},    {"pos. x", &centreX, -1},
        {"mid y", &centreY, -1},         {"position y", &centreY, -1},   {"y", &centreY, -1},
        {"sym_y", &centreY, -1},         {"locationy", &centreY, -1},    {"pos. y", &centreY, -1},
        {"ref x", &refX, -1},            {"ref y", &refY, -1},           {"pad x", &padX, -1},
        {"pad y", &padY, -1},            {"center-x(mm)", &centreX, 2},  {"x/mm", &centreX, 2},
        {"center-y(mm)", &centreY, 2},   {"y/mm", &centreY, 2},          {"ref-x(mm)", &refX, 2},
        {"ref-y(mm)", &refY, 2},         {"pad-x(mm)", &padX, 2},        {"pad-y(mm)", &padY, 2},
        {"center-x(mil)", &centreX, 0},  {"center-y(mil)", &centreY, 0}, {"ref-x(mil)", &refX, 0},
        {"ref-y(mil)", &refY, 0},        {"pad-x(mil)", &padX, 0},       {"pad-y(mil)", &padY, 0},
        {"tb", &layer, -1},              {"layer", &layer, -1},          {"sym_rotate", &rotation, -1},
        {"orient", &rotation, -1},       {"rotation", &rotation, -1},    {"orientation", &rotation, -1},
        {"sym_mirror", &mirror, -1},
    };
    static const char* const designatorWords[] = {"designator", "name", "refdes", "part"};
    static const char* const packageWords[] = {"package", "decal", "footprint", "symbol_name", "part type"};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string field = ToLowerStr(fields[i]);
        const int col = static_cast<int>(i);
        for (const char* word : designatorWords)
            if (field == word) {
                designator = col;
                headerFound = true;
                count = static_cast<int>(fields.size());
            }
        // The first package title wins, while for the other roles a later column overwrites an
        // earlier one. With footprint in column 2 and package in column 5, the role stays 2.
        for (const char* word : packageWords)
            if (field == word && package < 0) package = col;
        for (const Keyword& k : keywords) {
            if (field != k.text) continue;
            *k.role = col;
            // A title such as "x/mm" fixes the unit, so ConvertDoor neither looks at a suffix nor
            // guesses.
            if (k.unit >= 0) {
                m_unit = k.unit;
                m_unitFixed = true;
            }
        }
    }
}

// Stores one row as a door. Rows shorter than the header or without a name are skipped, and a
// repeated name replaces the earlier door. A role whose column is negative or past the end of the
// row leaves the door's member at its initial value.
void SmtInquire::ProcessData(const std::vector<std::string>& fields, int designator, int centreX, int centreY,
                             int refX, int refY, int padX, int padY, int count, int layer, int rotation, int mirror,
                             int package) {
    if (static_cast<int>(fields.size()) < count) return;
    const auto field = [&fields](int col, std::string& out) {
        if (col < 0 || col >= static_cast<int>(fields.size())) return false;
        out = fields[col];
        return true;
    };
    std::string name;
    if (!field(designator, name) || name.empty()) return;
    STUDOORINFO door;
    const int coordCols[6] = {centreX, centreY, refX, refY, padX, padY};
    for (int i = 0; i < 6; ++i)
        if (field(coordCols[i], door.coords[i])) {
            // The Position layout leaves the brackets on its words: "(10.5 20.0)" arrives as
            // "(10.5" and "20.0)", and ReadValue needs the number at the start.
            TrimCharsStr("(", door.coords[i]);
            TrimCharsStr(")", door.coords[i]);
        }
    std::string text;
    // Any layer text containing a 'b' means bottom; other texts keep the layer a new STUDOORINFO
    // starts with.
    if (field(layer, text) && Contains(text, "b")) door.layer = "bottom";
    field(rotation, door.rotation);
    if (field(mirror, text)) {
        door.mirror = Contains(text, "yes") || Contains(text, "m");
        // Without a layer column the mirror text also gives the side, but only through yes and no:
        // a plain m sets mirror and leaves the layer alone.
        if (layer < 0) {
            if (Contains(text, "yes"))
                door.layer = "bottom";
            else if (Contains(text, "no"))
                door.layer = "top";
        }
    }
    if (field(package, door.package) && MatchWholeBomPattern(PackageNumberPattern(), door.package))
        TrimDecimalZeros(door.package);
    m_doors[name] = door;
}

bool SmtInquire::CheckDoorFormat(const std::vector<std::string>& fields) const {
    return SmtStandardCoordParser::CheckCoordFormat(fields);
}

// Looks for HTML marks in the first 255 bytes; the last byte of head stays zero and ends the text.
// If neither mark comes before the first zero byte the result is -1, and SetFileDir reports
// failure.
int SmtInquire::CheckFileType(const std::wstring& path) {
    (void)path;  // the stored path is read, as SetFileDir set it
    std::ifstream in(ZrWStringToUTF8(m_path.c_str()), std::ios::binary);
    if (!in) return -1;
    char head[256] = {};
    in.read(head, 255);
    const std::string text = ToLowerStr(std::string(head));  // up to the first zero byte
    return Contains(text, "<!doctype") || Contains(text, "<html>") ? 1 : -1;
}

// Reads the file in blocks and keeps unfinished text in carry, so a row split between blocks is
// still found whole. Each block is lowered first, which lets tags in capitals match.
bool SmtInquire::ParseHtml(const std::wstring& path) {
    (void)path;  // the stored path is read, as SetFileDir set it
    std::ifstream in(ZrWStringToUTF8(m_path.c_str()), std::ios::binary);
    if (!in) return false;
    ResetRoles();
    std::string carry;
    bool skipping = false;  // inside a row longer than the line bound
    char block[2048];
    while (in) {
        in.read(block, 2047);
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        block[got] = '\0';
        carry += ToLowerStr(std::string(block));  // the block ends at its first zero byte
        if (skipping) {
            const std::size_t close = carry.find("</tr>");
            if (close == std::string::npos) {
                // Four bytes are kept, one less than "</tr>" has, because the tag may be split
                // between two blocks.
                carry.erase(0, carry.size() > 4 ? carry.size() - 4 : 0);
                continue;
            }
            carry.erase(0, close + 5);
            skipping = false;
        }
        for (;;) {
            // Takes complete rows from the front of carry, one per turn; text before a "<tr>" is
            // dropped together with its row.
            const std::size_t open = carry.find("<tr>");
            if (open == std::string::npos) break;
            const std::size_t close = carry.find("</tr>", open + 4);
            if (close == std::string::npos) {
                // Gives up on a row that passes the bound without ending, so that carry does not
                // grow with it. Later blocks are then discarded up to the next "</tr>".
                if (carry.size() - open > kSmtLineLimit + 5) {
                    skipping = true;
                    carry.erase(0, carry.size() - 4);
                }
                break;
            }
            std::string row = carry.substr(open + 4, close - open - 4);
            carry.erase(0, close + 5);
            HandleHtmlRow(std::move(row));
        }
    }
    return true;
}

void SmtInquire::HandleHtmlRow(std::string row) {
    if (row.size() > kSmtLineLimit) return;
    // Joins tags that touch. Otherwise "<td><b>r1</b></td>" would give an empty cell, since the
    // last '>' before the final "</" is the one that closes "</b>"; joined to "<tdb>r1</btd>" it
    // gives r1.
    ZrStringReplace(row, "><", "");
    std::vector<std::string> fields;
    // Rows without nine cells in succession are ignored, so title and data rows both arrive with
    // nine fields and count becomes 9.
    if (!HtmlRowCells(row, fields)) return;
    if (m_headerFound)
        StoreRow(fields);
    else
        ParseRoles(fields);
}
