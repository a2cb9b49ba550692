/*
 * Finds which component package a free text names by running it against regular expressions
 * compiled in advance from the package table. MakeSnapshot takes a table over and compiles each
 * package's patterns; Replace then swaps the finished snapshot in under the lock. A lookup takes
 * its own reference to the current snapshot, cuts and pads the text, and tries the types in table
 * order and their packages in stored order until one matches. "standard" packages and other types
 * go through separate finders, which differ in their pre-checks and in the text they match.
 */
#include "auditcore/bomsmt/SmtPackageInfo.h"

#include <locale>
#include <mutex>
#include <new>
#include <optional>
#include <regex>

#include "auditcore/bomsmt/BomPattern.h"
#include "auditcore/bomsmt/BomText.h"
#include "auditcore/bomsmt/SmtPackageSnapshot.h"
#include "boardkit/model/ZrStringUtil.h"

namespace bomsmt_detail {

namespace {

std::optional<std::regex> CompilePackagePattern(const std::string& pattern) {
    try {
        std::regex compiled;
        // The locale must be set before assign, because imbue discards a pattern already compiled.
        // The classic locale keeps case folding and character classes independent of the global
        // one.
        compiled.imbue(std::locale::classic());
        compiled.assign(pattern, std::regex::ECMAScript | std::regex::icase);
        return compiled;
    } catch (const std::regex_error&) {
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;  // a fragment that does not compile is skipped
}

// ".*(a|b).*" of an alias list "a;b".
std::optional<std::regex> CompileAliasPattern(const std::string& aliases) {
    // Without this test an empty list would become ".*().*", which matches a text that names no
    // package at all.
    if (aliases.empty()) return std::nullopt;
    std::string list = aliases;
    ZrStringReplace(list, ";", "|");
    // The leading ".*" is greedy, so of several aliases in a text the last one is captured: "a;b"
    // against " a b " gives "b".
    return CompilePackagePattern(".*(" + list + ").*");
}

// For "standard" the fragment must stand between two accepted neighbours, and the left one takes
// group 1, so the fragment is group 2; elsewhere it is group 1. The finders rely on these numbers.
// In " R0402 " the "R" is the left neighbour, "0402" the fragment and the blank the right
// neighbour.
std::string PackagePattern(const std::string& typeName, const std::string& fragment) {
    if (typeName == kStandardType) {
        // The hyphen stands first in the last class: a hyphen after a class
        // escape is refused by the engine.
        return ".*([\\sCDRL]{1}|SMD|RES|CAP|LED|RED|GREEN|SR|RC|SMR|RS)(" + fragment +
               ")([-\\sCDRLK]{1}|RR|L|N|M|RES|CAP|LED|RED|GREEN|A|P|B|X|AL|S|D).*";
    }
    if (typeName == "sma" || typeName == "smb" || typeName == "smc") return ".*[\\s]+(" + fragment + ")[\\s]+.*";
    return ".*(" + fragment + ").*";
}

CompiledPackage CompilePackage(const std::string& typeName, const SmtPackageSubComptype& package) {
    CompiledPackage compiled;
    compiled.source = &package;
    const bool standard = typeName == kStandardType;
    compiled.alias = CompileAliasPattern(standard ? package.alias : package.regex);
    if (!package.regex.empty()) compiled.whole = CompilePackagePattern(PackagePattern(typeName, package.regex));
    // "sot-23" gives "sot"; a name without a hyphen is kept whole, since find then returns npos.
    if (!standard) compiled.namePart = package.name.substr(0, package.name.find('-'));
    return compiled;
}

}  // namespace

std::shared_ptr<const PackageSnapshot> MakeSnapshot(SmtPackageTable table) {
    auto snapshot = std::make_shared<PackageSnapshot>();
    // The table must be in its final place before compiling, because the compiled entries keep
    // pointers to its names and packages. Changing the table afterwards could leave them dangling.
    snapshot->table = std::move(table);
    for (const auto& [name, type] : snapshot->table) {
        CompiledType compiled;
        compiled.name = &name;
        compiled.standard = name == kStandardType;
        for (const auto& package : type.subTypes) compiled.packages.push_back(CompilePackage(name, package));
        snapshot->types.push_back(std::move(compiled));
    }
    return snapshot;
}

// True when the pattern covers the whole text; group receives that group.
bool MatchGroup(const std::optional<std::regex>& pattern, const std::string& text, std::size_t group,
                std::string& out) {
    // A missing pattern, one that was empty or did not compile, counts as no match, and out keeps
    // its value whenever the result is false.
    if (!pattern) return false;
    try {
        std::smatch match;
        if (!std::regex_match(text, match, *pattern)) return false;
        out = match.size() > group ? match.str(group) : std::string();
        return true;
    } catch (const std::regex_error&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
}

}  // namespace bomsmt_detail

namespace {

// Guards the table of every instance.
std::mutex& TableLock() {
    // A function-local static is created on first use, safely across threads, so the lock also
    // works while other static objects are being initialised.
    static std::mutex lock;
    return lock;
}

std::string PatternBoundedText(const std::string& text) { return text.substr(0, BomPatternTextEnd(text)); }

// Aliases are tried on the raw text because they may contain separators themselves. The
// surrounding pattern needs the cleaned text: in "C_0402" the "_" is no accepted neighbour of
// "0402", but the blank that replaces it is.
const bomsmt_detail::CompiledPackage* FindStandard(const bomsmt_detail::CompiledType& type, const std::string& padded,
                                                   std::string& name) {
    std::string cleaned = padded;
    SmtPackageInfoParser::ClearDisturb(cleaned);
    for (const auto& package : type.packages) {
        if (bomsmt_detail::MatchGroup(package.alias, padded, 1, name)) return &package;
        // Groups are numbered by their opening parenthesis, so groups inside the fragment do not
        // shift group 2.
        if (bomsmt_detail::MatchGroup(package.whole, cleaned, 2, name)) return &package;
    }
    return nullptr;
}

const bomsmt_detail::CompiledPackage* FindOther(const bomsmt_detail::CompiledType& type, const std::string& lowered,
                                                const std::string& padded, std::string& name) {
    // The text is lowered but the type name is not, so a table passed to SetPackageInfo needs
    // lower-case type names, and lower-case name parts, to be found here. Both plain searches also
    // spare texts that cannot match the slower regular expressions.
    if (lowered.find(*type.name) == std::string::npos) return nullptr;
    for (const auto& package : type.packages) {
        if (!package.namePart.empty() && lowered.find(package.namePart) == std::string::npos) continue;
        if (package.source->regex.empty()) continue;
        if (bomsmt_detail::MatchGroup(package.alias, padded, 1, name)) return &package;
        if (bomsmt_detail::MatchGroup(package.whole, padded, 1, name)) return &package;
    }
    return nullptr;
}

void CopyFound(const SmtPackageSubComptype& from, SmtPackageSubComptype& to) {
    const std::string regex = to.regex;  // the record result leaves the regex alone
    to = from;
    to.regex = regex;
}

}  // namespace

// Starts with an empty snapshot rather than a null pointer, so the lookups can use the snapshot
// without a test.
SmtPackageInfoParser::SmtPackageInfoParser() : m_snapshot(bomsmt_detail::MakeSnapshot({})) {}

SmtPackageInfoParser::SmtPackageInfoParser(const SmtPackageInfoParser& other)
    : m_path(other.m_path), m_snapshot(other.Snapshot()) {}

SmtPackageInfoParser& SmtPackageInfoParser::operator=(const SmtPackageInfoParser& other) {
    if (this != &other) {
        m_path = other.m_path;
        // Snapshot() has released the lock before Replace takes it; holding it across both calls
        // would deadlock, as the mutex is not recursive.
        Replace(other.Snapshot());
    }
    return *this;
}

SmtPackageInfoParser::~SmtPackageInfoParser() = default;

SmtPackageInfoParser* SmtPackageInfoParser::GetInstance() {
    static SmtPackageInfoParser instance;
    return &instance;
}

std::shared_ptr<const bomsmt_detail::PackageSnapshot> SmtPackageInfoParser::Snapshot() const {
    std::lock_guard<std::mutex> hold(TableLock());
    // The copy made under the lock keeps this table alive for the caller after another thread has
    // swapped it out.
    return m_snapshot;
}

void SmtPackageInfoParser::Replace(std::shared_ptr<const bomsmt_detail::PackageSnapshot> snapshot) {
    std::lock_guard<std::mutex> hold(TableLock());
    m_snapshot.swap(snapshot);
    // the old snapshot is released after the lock, by the caller's copy
}

void SmtPackageInfoParser::SetPackageInfo(const SmtPackageTable& table) {
    Replace(bomsmt_detail::MakeSnapshot(table));
}

bool SmtPackageInfoParser::GetPackageInfo(std::string text, std::string& name, SmtPackageSubComptype& info) {
    name.clear();
    if (text.empty()) return false;
    const std::shared_ptr<const bomsmt_detail::PackageSnapshot> snapshot = Snapshot();
    const std::string bounded = PatternBoundedText(text);
    const std::string lowered = ToLowerStr(bounded);
    // The patterns for "standard" need a character on each side of the fragment; the added blanks
    // let a bare "0402" match as " 0402 ".
    const std::string padded = " " + bounded + " ";
    for (const auto& type : snapshot->types) {
        const auto* found = type.standard ? FindStandard(type, padded, name) : FindOther(type, lowered, padded, name);
        if (found) {
            CopyFound(*found->source, info);
            return true;
        }
    }
    name.clear();
    return false;
}

bool SmtPackageInfoParser::GetPackageInfo(std::string text, std::string& name) {
    SmtPackageSubComptype unused;
    return GetPackageInfo(std::move(text), name, unused);
}

bool SmtPackageInfoParser::GetAllPackageInfo(SmtPackageTable& table) {
    table.clear();
    const std::shared_ptr<const bomsmt_detail::PackageSnapshot> snapshot = Snapshot();
    if (snapshot->table.empty()) return false;
    table = snapshot->table;
    return true;
}

void SmtPackageInfoParser::ClearDisturb(std::string& text) {
    // The marks are searched as whole UTF-8 strings, so an ASCII mark cannot hit the inside of a
    // multi-byte character. A longer mark shrinks to one blank, so byte positions in the old text
    // no longer hold.
    static const char* const kMarks[] = {"-", "_", "/", "\\", "=", "(", ")", "公制", "（", "）", ",", "'", ";", "[", "|", "*"};
    for (const char* mark : kMarks) ZrStringReplace(text, mark, " ");
}

bool SmtPackageInfoParser::AliasCompare(const std::string& text, const std::string& aliases, std::string& matched,
                                        int mode) {
    matched.clear();
    if (aliases.empty() || text.empty()) return false;
    // Here the aliases act as regular expressions, compiled anew on each call. Mode 0 compares
    // them literally, so pattern marks have no meaning there, and the text needs no length bound
    // as no matcher runs.
    if (mode != 0) {
        return bomsmt_detail::MatchGroup(bomsmt_detail::CompileAliasPattern(aliases), PatternBoundedText(text), 1,
                                         matched);
    }
    const std::string lowered = ToLowerStr(text);
    for (const std::string& piece : SplitStr(aliases, ";")) {
        if (ToLowerStr(piece) == lowered) {
            matched = text;
            return true;
        }
    }
    return false;
}

std::string FindPackageName(const std::string& text) {
    std::string name;
    SmtPackageInfoParser::GetInstance()->GetPackageInfo(text, name);
    return name;
}
