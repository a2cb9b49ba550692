#pragma once

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "auditcore/bomsmt/SmtPackageInfo.h"

// The compiled form of one package table, built once when the table is
// filled and never changed afterwards (shared by the lookups that run on it).
namespace bomsmt_detail {

constexpr const char* kStandardType = "standard";

struct CompiledPackage {
    const SmtPackageSubComptype* source = nullptr;
    // The alias list (for "standard") or the fragment read as an alias list
    // (for other types), as ".*(a|b).*"; none when empty or not compiling.
    std::optional<std::regex> alias;
    // The fragment inside the type's surrounding pattern.
    std::optional<std::regex> whole;
    // Other types: the package name up to its first "-", which the text
    // must contain (empty: always tried).
    std::string namePart;
};

struct CompiledType {
    const std::string* name = nullptr;
    bool standard = false;
    std::vector<CompiledPackage> packages;
};

struct PackageSnapshot {
    SmtPackageTable table;
    std::vector<CompiledType> types;  // in table order
};

std::shared_ptr<const PackageSnapshot> MakeSnapshot(SmtPackageTable table);
bool MatchGroup(const std::optional<std::regex>& pattern, const std::string& text, std::size_t group,
                std::string& out);

}  // namespace bomsmt_detail
