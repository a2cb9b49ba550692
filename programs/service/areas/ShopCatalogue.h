#pragma once

#include <string>
#include <vector>

// The parts the web shop knows: the packages of the program folder's
// component package database (enciphered with the desktop's package
// database password), read once at start.
struct ShopPackage {
    std::string name;     // "0603", "SOT-23"
    std::string aliases;  // ";" between them
    std::string pattern;  // the package's regular expression, matched without regard to case
    std::string type;     // the component type's name
    double length = 0.0, width = 0.0, height = 0.0;
    int pins = 0;

    // "<type> package <name>, <length> x <width> x <height> mm, <pins> pins".
    std::string Description() const;
};

class ShopCatalogue {
public:
    // Reads the packages; false with `problem` set when the database cannot
    // be read (the catalogue then knows nothing).
    bool Open(const std::string& path, const std::string& password, std::string& problem);

    // The package a part number names: the first whose pattern matches, or
    // whose name or an alias stands in it; null for none.
    const ShopPackage* Find(const std::string& partNumber) const;
    // Every package the search text names (as Find, or its name or an
    // alias contains the text).
    std::vector<const ShopPackage*> Search(const std::string& text) const;

private:
    std::vector<ShopPackage> m_packages;
};
