/*
 * Guesses what a BOM sheet column holds by counting the cells that look like one kind. Cells go
 * one at a time through AnalysisCell, which adds to hitCount on a match; GetAnalysisResult then
 * hands out name and count. The footprint kind asks the package table, while the others test
 * against the pattern that Compiled supplies. Nothing here resets hitCount, so hits of a second
 * column would add to those of the first.
 */
#include "auditcore/bomsmt/BomTitleAnalysis.h"

#include "auditcore/bomsmt/BomPattern.h"
#include "auditcore/bomsmt/SmtPackageInfo.h"

BomTitleAnalysisBase::BomTitleAnalysisBase(std::string name, std::string patternText)
    : titleName(std::move(name)), pattern(std::move(patternText)) {}

void BomTitleAnalysisBase::SetTitleInfo(std::string name, char character) {
    titleName = std::move(name);
    pattern = std::string(1, character);
}

void BomTitleAnalysisBase::GetAnalysisResult(std::string& name, int& count) {
    name = titleName;
    count = hitCount;
}

const std::regex& BomTitleAnalysisBase::Compiled() {
    // The flag is needed besides the text comparison: an empty pattern equals the initial
    // m_compiledText and would otherwise pass as compiled.
    if (!m_isCompiled || m_compiledText != pattern) {
        m_compiled = CompileBomPattern(pattern.c_str(), true);
        m_compiledText = pattern;
        m_isCompiled = true;
    }
    return m_compiled;
}

SpecificationAnaylsis::SpecificationAnaylsis(std::string name)
    : BomTitleAnalysisBase(std::move(name),
                           "[0-9]*[\\.]{0,1}[0-9]+[\\s]*((n|u|uf|mf|nf|pf|f|μf|ωf|p)|(h|mh|uh|nh|ph|μh|ωh)|"
                           "(r|k|kr|ohm|MΩ|kΩ|Ω|mΩ|μΩ|ωΩ))[\\s/]") {}

bool SpecificationAnaylsis::AnalysisCell(std::string cell) {
    if (cell.empty()) return false;
    std::string found;
    // The blank lets the closing "[\s/]" match at the end of the cell.
    if (!SearchBomPattern(Compiled(), cell + " ", found)) return false;
    ++hitCount;
    return true;
}

FootprintAnaylsis::FootprintAnaylsis(std::string name) : BomTitleAnalysisBase(std::move(name), "") {}

bool FootprintAnaylsis::AnalysisCell(std::string cell) {
    if (cell.empty()) return false;
    std::string found;
    SmtPackageInfoParser::GetInstance()->GetPackageInfo(cell, found);
    // Whether a package was found is read from the name alone.
    if (found.empty()) return false;
    ++hitCount;
    return true;
}

QuantityAnaylsis::QuantityAnaylsis(std::string name) : BomTitleAnalysisBase(std::move(name), "[\\s]*[0-9]+[\\s]*") {}

bool QuantityAnaylsis::AnalysisCell(std::string cell) {
    if (cell.empty() || !MatchWholeBomPattern(Compiled(), cell)) return false;
    ++hitCount;
    return true;
}

DesignatorAnaylsis::DesignatorAnaylsis(std::string name)
    : BomTitleAnalysisBase(std::move(name), "^[\\s]*[cdlpqrstuwxyjntcu]{1,3}\\d+") {}

bool DesignatorAnaylsis::AnalysisCell(std::string cell) {
    if (cell.empty()) return false;
    std::string found;
    // The pattern is anchored at the start but not at the end, so "C1,C2,C3" is one hit, not
    // three.
    if (!SearchBomPattern(Compiled(), cell, found)) return false;
    ++hitCount;
    return true;
}
