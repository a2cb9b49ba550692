#pragma once

#include <map>
#include <string>
#include <vector>

// The base of the ODB++ file readers: the path of the file or job folder a
// reader reads. Readers are copied with their path.
class Parser {
public:
    explicit Parser(std::wstring path) : m_path(std::move(path)) {}
    Parser(const Parser&) = default;
    Parser& operator=(const Parser&) = default;
    virtual ~Parser() = default;

    const std::wstring& GetPath() const { return m_path; }

protected:
    std::wstring m_path;
};

// The pieces of the text between occurrences of the separator, cut from the
// left without overlap. Empty pieces between separators and an empty first
// piece stay; a separator at the very end adds no last piece; an empty text
// gives no piece.
std::vector<std::string> SplitString(const std::string& text, const std::string& separator);

// The fields of a record: the pieces between runs of blanks and tabs, so
// that doubled blanks read like single ones; blanks at either end give no
// empty field.
std::vector<std::string> SplitFields(const std::string& text);

// True when the text is at least as long as the prefix and begins with it.
bool StartsWith(const std::string& text, const std::string& prefix);

// Removes leading and trailing white space in place: blanks, tabs, carriage
// returns, line feeds, vertical tabs and form feeds.
void TrimSpaces(std::string& text);

// The value of the longest leading decimal number of the text (optionally
// signed, with an optional fraction and exponent), 0 when there is none.
// Independent of the locale.
double ReadOdbNumber(const std::string& text);
// The same, cut to an integer towards zero and kept within the int range.
int ReadOdbInt(const std::string& text);

// ODB++ unit codes and their factors to millimetres.
enum OdbUnit : int {
    ODB_UNIT_MIL = 0,
    ODB_UNIT_INCH = 1,
    ODB_UNIT_MM = 2,
    ODB_UNIT_MICRON = 3,
};
// 0.0254, 25.4, 1 or 0.001; an unknown code counts as inches.
double UnitFactor(int unitCode);

// Joins a folder and a relative path with "/" (no doubled separator).
std::wstring JoinOdbPath(const std::wstring& folder, const std::wstring& relative);

// The name of the entry of the folder that is called `name`: the name itself
// when such an entry exists, else the first entry (in sorted order) whose
// name equals it when both are lower-cased; the name itself when none does.
std::wstring ResolveOdbFolderName(const std::wstring& folder, const std::wstring& name);

// Whether a name read from a job may name a file or folder below the job:
// not empty, not "." or "..", no "/" or "\\", no NUL or other control
// character.
bool IsSafeOdbName(const std::string& name);
