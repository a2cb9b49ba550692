#pragma once

#include <regex>
#include <string>

// One content recogniser of the column recognition: it looks at the cells
// of one sheet column and counts those that look like its BOM column kind.
// Patterns are ECMAScript, case-blind over the UTF-8 bytes of the cell, and
// compiled once per recogniser (again only when the pattern text changes).
class BomTitleAnalysisBase {
public:
    BomTitleAnalysisBase(std::string name, std::string patternText);
    virtual ~BomTitleAnalysisBase() = default;
    // True, counting the cell, when it looks like the kind; an empty cell
    // is always false.
    virtual bool AnalysisCell(std::string cell) = 0;
    // Replaces the name and makes the pattern the single character.
    virtual void SetTitleInfo(std::string name, char character);
    virtual void GetAnalysisResult(std::string& name, int& count);

    std::string titleName;
    std::string pattern;
    int hitCount = 0;

protected:
    // The pattern compiled, recompiled when its text changed.
    const std::regex& Compiled();

private:
    std::string m_compiledText;
    std::regex m_compiled;
    bool m_isCompiled = false;
};

// Component values with a unit: 100nF, 4.7k, 10uH, 1MΩ.
class SpecificationAnaylsis : public BomTitleAnalysisBase {
public:
    explicit SpecificationAnaylsis(std::string name);
    bool AnalysisCell(std::string cell) override;
};

// A package that the package table finds.
class FootprintAnaylsis : public BomTitleAnalysisBase {
public:
    explicit FootprintAnaylsis(std::string name);
    bool AnalysisCell(std::string cell) override;
};

// A whole cell of digits (blanks around allowed).
class QuantityAnaylsis : public BomTitleAnalysisBase {
public:
    explicit QuantityAnaylsis(std::string name);
    bool AnalysisCell(std::string cell) override;
};

// A designator at the start: one to three designator letters and digits.
class DesignatorAnaylsis : public BomTitleAnalysisBase {
public:
    explicit DesignatorAnaylsis(std::string name);
    bool AnalysisCell(std::string cell) override;
};
