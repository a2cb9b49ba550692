/*
 * Loads the component packages from an enciphered SQLite database into memory and matches part
 * numbers and search texts against them. Open fills the list once, in database order; Find and
 * Search then walk it from the front without touching the database again. Both test a package's
 * regular expression and its names, and both return pointers into the list, so another call of
 * Open makes earlier results invalid.
 */
#include "programs/service/areas/ShopCatalogue.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <regex>

#include "programs/service/ServiceStatement.h"

namespace {

std::string Lower(std::string text) {
    // std::tolower is undefined for negative values, hence the cast for bytes above 127.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool Contains(const std::string& text, const std::string& part) {
    // An empty part is refused because find would report it in every text.
    return !part.empty() && Lower(text).find(Lower(part)) != std::string::npos;
}

// Gives the package's name followed by its aliases, leaving out empty pieces: "A;;B" adds "A" and
// "B". When no ";" is left, std::min turns npos into the text's length, and the next start then
// lies past the end and stops the loop.
std::vector<std::string> Names(const ShopPackage& p) {
    std::vector<std::string> names{p.name};
    std::size_t start = 0;
    while (start <= p.aliases.size()) {
        const std::size_t end = std::min(p.aliases.find(';', start), p.aliases.size());
        if (end > start) names.push_back(p.aliases.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

bool PatternMatches(const std::string& pattern, const std::string& text) {
    if (pattern.empty()) return false;
    try {
        // The search may match anywhere in the text, so a pattern meant for the whole part number
        // must carry its own anchors.
        return std::regex_search(text, std::regex(pattern, std::regex::ECMAScript | std::regex::icase));
    } catch (const std::regex_error&) {
        // A malformed pattern in the database counts as no match, so one bad row does not break a
        // lookup over the others.
        return false;
    }
}

// The direction matters: the package name must stand inside the text, as "0603" does in
// "RC0603FR-07".
bool NameStandsIn(const ShopPackage& p, const std::string& text) {
    for (const std::string& name : Names(p))
        if (Contains(text, name)) return true;
    return false;
}

}  // namespace

std::string ShopPackage::Description() const {
    char text[160];
    // %g drops trailing zeros, so 1.60 prints as 1.6; a text beyond the buffer is cut at 159
    // characters.
    std::snprintf(text, sizeof text, "%s package %s, %g x %g x %g mm, %d pins", type.c_str(), name.c_str(), length,
                  width, height, pins);
    return text;
}

bool ShopCatalogue::Open(const std::string& path, const std::string& password, std::string& problem) {
    m_packages.clear();
    sqlite3* db = nullptr;
    std::string quoted;
    // A quote inside the password is doubled, as SQL wants it, so that it does not end the
    // literal: a'b becomes 'a''b'.
    for (char c : password) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    const std::string key = "PRAGMA key = '" + quoted + "'";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, key.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        problem = "the package database " + path + " cannot be opened";
        // SQLite may hand out a handle even when opening fails, so it is closed here too; closing
        // null does nothing.
        sqlite3_close(db);
        return false;
    }
    {
        service_sql::Statement read(db,
                                    "SELECT s.name, s.alias, s.regex, t.name, s.length, s.width, s.height, s.pins"
                                    " FROM tbl_sub_comptype s LEFT JOIN tbl_comptype t ON t.id = s.comptypeid"
                                    " ORDER BY s.comptypeid, s.sort");
        if (!read.Ok()) problem = "the package database " + path + " cannot be read (wrong password?)";
        while (read.Ok() && read.Step() == SQLITE_ROW) {
            ShopPackage p;
            p.name = read.Text(0);
            p.aliases = read.Text(1);
            p.pattern = read.Text(2);
            p.type = read.Text(3);
            p.length = read.Real(4);
            p.width = read.Real(5);
            p.height = read.Real(6);
            p.pins = static_cast<int>(read.Real(7));
            m_packages.push_back(p);
        }
    }
    sqlite3_close(db);
    // Success is judged by the text alone, so the caller must pass in an empty `problem`.
    return problem.empty();
}

const ShopPackage* ShopCatalogue::Find(const std::string& partNumber) const {
    for (const ShopPackage& p : m_packages)
        if (PatternMatches(p.pattern, partNumber) || NameStandsIn(p, partNumber)) return &p;
    return nullptr;
}

std::vector<const ShopPackage*> ShopCatalogue::Search(const std::string& text) const {
    std::vector<const ShopPackage*> found;
    for (const ShopPackage& p : m_packages) {
        bool named = PatternMatches(p.pattern, text) || NameStandsIn(p, text);
        // Adds the opposite direction to Find's test, so an incomplete text such as "060" also
        // finds "0603".
        for (const std::string& name : Names(p)) named = named || Contains(name, text);
        if (named) found.push_back(&p);
    }
    return found;
}
