// The package table's files: reading "PackageInfoFormat.txt" and writing
// the table as SQL insert statements ("inserSql.txt").
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "auditcore/bomsmt/BomText.h"
#include "auditcore/bomsmt/SmtPackageInfo.h"
#include "auditcore/bomsmt/SmtPackageSnapshot.h"
#include "boardkit/model/ZrPathUtil.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/CodePage936.h"

namespace {

// A decimal integer after leading blanks, as atoi reads it; 0 without one
// and outside the int range.
int ReadLeadingInt(const std::string& text) {
    // strtol sets errno on overflow but does not reset it on success, so a stale ERANGE from an
    // earlier call would turn a good number into 0.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Where long is wider than int, "3000000000" passes strtol without ERANGE; the two limit tests
    // catch it before the cast could change its value.
    if (errno == ERANGE || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) return 0;
    return static_cast<int>(value);
}

// A piece that is not there reads as empty, so a type line without a number gets type number 0
// instead of an access past the end.
std::string Piece(const std::vector<std::string>& pieces, std::size_t i) {
    return i < pieces.size() ? pieces[i] : std::string();
}

// Needs at least 9 pieces, since indices 0 to 8 are read unchecked; the caller tests this.
// "0603,1608,1.6,0.2,0.8,0.1,0.8,0.1,2" gives name and regex "0603", alias "1608", length 1.6 with
// range 0.2, width 0.8 with range 0.1, height 0.8 with range 0.1, 2 pins and, without a tenth
// piece, pin space 0.
SmtPackageSubComptype ReadPackageLine(const std::vector<std::string>& pieces) {
    SmtPackageSubComptype package;
    package.name = pieces[0];
    package.alias = pieces[1];
    package.regex = pieces[0];
    // The order of these pointers is the column order of the file, each size followed by its
    // range; changing it silently swaps values.
    double* sizes[] = {&package.length, &package.lengthrange, &package.width,
                       &package.widthrange, &package.height, &package.heightrange};
    for (std::size_t i = 0; i < 6; ++i) *sizes[i] = ReadLeadingNumber(pieces[i + 2]);
    package.pins = ReadLeadingInt(pieces[8]);
    package.pinspace = pieces.size() > 9 ? ReadLeadingNumber(pieces[9]) : 0;
    return package;
}

// The lines after the first: type lines ("name;number") open a type,
// package lines (at least 9 pieces split at ",") are appended to it.
SmtPackageTable ReadPackageText(const std::string& text) {
    SmtPackageTable table;
    std::string current;
    // Starting at the first line feed skips the heading line; a text without a line feed gives an
    // empty table.
    std::size_t start = text.find('\n');
    while (start != std::string::npos && start < text.size()) {
        ++start;
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // For a last line without a line feed, end is npos, which ends the loop after that line
        // has been handled.
        start = end;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Type names are compared byte by byte later, with "standard" and with lowered texts, so
        // "Standard" in the file has to be lowered here to be recognised.
        line = ToLowerStr(line);
        // The semicolon is tested first, so a package line must not contain one: it would open a
        // new type. Alternative names within a package line are therefore separated by "|".
        if (line.find(';') != std::string::npos) {
            const std::vector<std::string> pieces = SplitStr(line, ";");
            current = Piece(pieces, 0);
            // A type name that occurs again starts over with an empty package list. An empty name
            // is not stored, so the package lines below it find no type and are dropped.
            if (!current.empty()) table[current] = SmtPackageComptype{ReadLeadingInt(Piece(pieces, 1)), {}};
        } else if (line.find(',') != std::string::npos) {
            const std::vector<std::string> pieces = SplitStr(line, ",");
            auto type = table.find(current);
            if (pieces.size() >= 9 && type != table.end()) type->second.subTypes.push_back(ReadPackageLine(pieces));
        }
    }
    return table;
}

std::string RemoveAll(std::string text, std::initializer_list<const char*> marks) {
    for (const char* mark : marks) ZrStringReplace(text, mark, "");
    return text;
}

// Doubles each single quote so that it stays inside the SQL literal: o'x becomes 'o''x'.
std::string SqlText(std::string text) {
    ZrStringReplace(text, "'", "''");
    return "'" + text + "'";
}

// The name column gets readable text, not the pattern. For "standard", "[0]?402" becomes "0402"
// and the alias separators turn from "|" to ";". Other types keep the part before the first "|",
// so "sot[\s-]*23|sc59" becomes "sot-23", and their alias stays empty.
std::string InsertStatement(const std::string& typeName, int typeId, const SmtPackageSubComptype& package) {
    std::string name;
    std::string alias;
    if (typeName == bomsmt_detail::kStandardType) {
        name = RemoveAll(package.name, {"[", "]", "?"});
        alias = package.alias;
        ZrStringReplace(alias, "|", ";");
        alias = RemoveAll(alias, {"[", "]", "?"});
    } else {
        name = RemoveAll(package.name.substr(0, package.name.find('|')), {"[", "]", "*", "\\s"});
    }
    std::string sql =
        "INSERT INTO \"main\".\"tbl_sub_comptype\" (\"id\", \"comptypeid\", \"name\", \"alias\", \"regex\", "
        "\"length\", \"lengthrange\", \"width\", \"widthrange\", \"height\", \"heightrange\", \"pins\", "
        "\"pinspace\", \"pitch\", \"sort\", \"remark\", \"createtime\") VALUES (NULL, ";
    // The regex column takes the name with its pattern marks, which were stripped for the name
    // column.
    sql += SqlText(std::to_string(typeId)) + ", " + SqlText(name) + ", " + SqlText(alias) + ", " +
           SqlText(package.name);
    for (double size : {package.length, package.lengthrange, package.width, package.widthrange, package.height,
                        package.heightrange}) {
        sql += ", " + SqlText(DoubleToString(size, 3));
    }
    sql += ", " + SqlText(std::to_string(package.pins)) + ", " + SqlText(DoubleToString(package.pinspace, 3));
    sql += ", '0', '0', '', '1618653696');";
    return sql;
}

}  // namespace

bool SmtPackageInfoParser::SetFilePath(const std::wstring& path) {
    m_path = path;
    if (path.empty()) return false;
    std::ifstream in(ZrWStringToString(path), std::ios::binary);
    if (!in) {
        SetPackageInfo({});
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Conversion comes before splitting and lowering because the second byte of a code page 936
    // character can equal an ASCII letter or "|"; lowering the raw bytes would change such
    // characters. The patterns are compiled before Replace takes the lock, so lookups do not wait
    // for them.
    Replace(bomsmt_detail::MakeSnapshot(ReadPackageText(platform::Cp936ToUtf8(bytes))));
    return true;
}

bool SmtPackageInfoParser::ReadPackageInfo() {
    return SetFilePath(std::wstring(GetModuleDirW()) + L"PackageInfoFormat.txt");
}

std::string SmtPackageInfoParser::InsertSqlPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and the home folder is used instead.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/Pellora/inserSql.txt";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/Pellora/inserSql.txt";
}

void SmtPackageInfoParser::TransInsertSql() {
    const std::filesystem::path path = InsertSqlPath();
    std::error_code error;
    // The error code overload reports a failure without throwing; if the folder is missing,
    // opening the file fails next and nothing is written.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return;
    // One snapshot serves the whole export, so a refill on another thread cannot mix two tables in
    // the file, and the references in the loop stay valid.
    const std::shared_ptr<const bomsmt_detail::PackageSnapshot> snapshot = Snapshot();
    for (const auto& [name, type] : snapshot->table) {
        for (const auto& package : type.subTypes) {
            out << InsertStatement(name, type.polarity, package) << "\n";
            out.flush();
        }
        out << "\n";
        out.flush();
    }
}
