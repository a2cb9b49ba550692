#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

// One package (size code or body style) of a component type.
struct SmtPackageSubComptype {
    std::string name;
    std::string alias;  // alternative names separated by ";"
    std::string regex;  // fragment that finds the package in a free text
    double length = 0;
    double lengthrange = 0;
    double width = 0;
    double widthrange = 0;
    double height = 0;
    double heightrange = 0;
    double pinspace = 0;
    double pitch = 0;
    int pins = 0;
};

// One component type: its polarity (the type number when read from the
// text file) and its packages in the order they were added.
struct SmtPackageComptype {
    int polarity = 0;
    std::vector<SmtPackageSubComptype> subTypes;
};

// Component-type name -> type, in ascending byte order of the names.
using SmtPackageTable = std::map<std::string, SmtPackageComptype>;

namespace bomsmt_detail {
struct PackageSnapshot;
}

// The table of component package types, and the lookup that finds which
// package a free text names. Texts are UTF-8 and compared byte by byte;
// lowering changes the ASCII letters only. The patterns of every package
// are compiled once when the table is filled: a table is an immutable
// snapshot replaced as a whole, so a lookup that runs while another thread
// refills the table finishes on the table it started with. One process-wide
// lock guards the table of every instance; it is held only to take or swap
// a snapshot and is never nested.
//
// Lookups look at the first 1 KiB of a text (cut at a character boundary):
// the standard library's matcher recurses per character and a workbook cell
// of 32767 characters would overflow the stack. A stored fragment that does
// not compile is skipped; nothing throws out of this class.
class SmtPackageInfoParser {
public:
    SmtPackageInfoParser();
    SmtPackageInfoParser(const SmtPackageInfoParser& other);
    SmtPackageInfoParser& operator=(const SmtPackageInfoParser& other);
    ~SmtPackageInfoParser();

    // The process-wide table, created on first use.
    static SmtPackageInfoParser* GetInstance();

    // Stores the path and loads the table from that "PackageInfoFormat.txt"
    // file (code page 936). False for an empty path (the table is not
    // touched) or a file that cannot be opened (the table is left empty).
    bool SetFilePath(const std::wstring& path);
    // SetFilePath with "PackageInfoFormat.txt" in the program folder.
    bool ReadPackageInfo();
    // Replaces the whole table by a copy of the argument.
    void SetPackageInfo(const SmtPackageTable& table);
    // The package that the text names: true with name = the package text as
    // found and info filled from the package (all but its regex); false with
    // name empty and info unchanged.
    bool GetPackageInfo(std::string text, std::string& name, SmtPackageSubComptype& info);
    bool GetPackageInfo(std::string text, std::string& name);
    // Empties the argument; false when the table is empty, else a copy.
    bool GetAllPackageInfo(SmtPackageTable& table);
    // Writes the table as SQL insert statements to InsertSqlPath().
    void TransInsertSql();

    // Every separator mark of a package text turned into a blank.
    static void ClearDisturb(std::string& text);
    // mode non-zero: one of the ";"-separated aliases occurs in the text
    // (matched receives it); mode 0: one equals the whole text but for
    // letter case (matched receives the text).
    static bool AliasCompare(const std::string& text, const std::string& aliases, std::string& matched, int mode);
    // "inserSql.txt" in the per-user data folder ($XDG_DATA_HOME/Pellora,
    // or ~/.local/share/Pellora).
    static std::string InsertSqlPath();

private:
    std::shared_ptr<const bomsmt_detail::PackageSnapshot> Snapshot() const;
    void Replace(std::shared_ptr<const bomsmt_detail::PackageSnapshot> snapshot);

    std::wstring m_path;
    std::shared_ptr<const bomsmt_detail::PackageSnapshot> m_snapshot;
};

// The package name that the process-wide table finds in the text; empty
// when it finds none.
std::string FindPackageName(const std::string& text);
