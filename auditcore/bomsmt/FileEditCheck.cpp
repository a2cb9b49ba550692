// The check side of the BOM sheet: the rows as row records, the row check
// for the whole sheet or one row, the stored results, and what a part
// number stands for.
#include <algorithm>

#include "auditcore/bomsmt/BomDataChecker.h"
#include "auditcore/bomsmt/BomPattern.h"
#include "auditcore/bomsmt/ComponentText.h"
#include "auditcore/bomsmt/DesignatorList.h"
#include "auditcore/bomsmt/FileEditOperate.h"
#include "auditcore/bomsmt/SmtPackageInfo.h"
#include "boardkit/model/ZrStringUtil.h"

namespace {

// Empty: 0; decimal digits only: their value, range-checked; anything else
// (a digit run beyond int included): -1.
int QuantityOf(const std::string& cell) {
    // CheckDosage skips a negative quantity but compares 0, so the 0 of a blank cell and the -1 of
    // unreadable text must stay distinct.
    if (cell.empty()) return 0;
    return ReadDigitsValue(cell);
}

// A footprint written as a number ("1206.00") loses its trailing zeros.
std::string FootprintOf(const std::string& cell) {
    // Static, so the pattern is compiled on the first call and reused for every later footprint
    // cell.
    static const std::regex kNumber = CompileBomPattern("[0-9]+.[0-9]+", false);
    std::string text = cell;
    if (MatchWholeBomPattern(kNumber, text)) TrimDecimalZeros(text);
    return text;
}

void TakeCell(int code, const std::string& cell, STUBOMINFO& info) {
    switch (code) {
        case kBomColValue: info.value = cell; break;
        case kBomColDescription1: info.description1 = cell; break;
        case kBomColDescription2: info.description2 = cell; break;
        case kBomColFootprint: info.footprint = FootprintOf(cell); break;
        case kBomColQuantity: info.quantity = QuantityOf(cell); break;
        case kBomColDesignator:
            // The fullwidth comma has to go before the expansion, because the list is cut only at
            // ASCII separators. "C3，4，5" is stored as "C3,4,5" and expands to C3, C4 and C5.
            info.designatorText = cell;
            ZrStringReplace(info.designatorText, "，", ",");
            ExpandDesignators(info.designatorText, info.designators);
            break;
        case kBomColPartNumber1: info.partNumber1 = cell; break;
        case kBomColPartNumber2: info.partNumber2 = cell; break;
        default: break;
    }
}

// Larger flag values come first, and rows with equal flags keep their relative order. Only the
// pointers move, so the records stay where they are in memory.
void SortByFlags(std::vector<STUFILEDATA*>& rows) {
    if (rows.size() < 2) return;
    std::stable_sort(rows.begin(), rows.end(), [](const STUFILEDATA* a, const STUFILEDATA* b) {
        return a->result.flags > b->result.flags;
    });
}

// The values a description gives for its kind.
void DescribeLookedUp(const std::string& description, std::string& value, std::string& voltage,
                      std::string& tolerance) {
    // An output that the kind has no parser for keeps the caller's text: voltage is read for
    // capacitors only, and an unrecognised kind changes nothing.
    switch (GetComponentKindStrict(description)) {
        case kComponentCapacitor:
            ParseCapacitance(description, value);
            ParseTolerance(description, tolerance);
            ParseVoltage(description, voltage);
            break;
        case kComponentInductor:
            ParseInductance(description, value);
            ParseTolerance(description, tolerance);
            break;
        case kComponentResistor:
            ParseResistance(description, false, value);
            ParseTolerance(description, tolerance);
            break;
        default:
            break;
    }
}

}  // namespace

// Builds one record per sheet row in the same order, so an index into rows is also an index into
// m_rows. The return value is 0 in every case.
int FileEditOperate::TransDataToBomData(std::vector<STUBOMINFO>& rows, int& unused) {
    unused = -1;
    rows.clear();
    std::vector<std::pair<int, int>> columns;  // (column, code) in the order the kinds take cells
    // The vector is indexed by the code further down, which requires the codes to start at 0 and
    // run without gaps.
    for (int code = kBomColValue; code <= kBomColPartNumber2; ++code) {
        columns.emplace_back(m_colManagement.GetColStateByCode(code), code);
    }
    static const int kOrder[] = {kBomColValue, kBomColDescription1, kBomColDescription2, kBomColFootprint,
                                 kBomColQuantity, kBomColDesignator, kBomColPartNumber1, kBomColPartNumber2};
    rows.reserve(m_rows.size());
    for (const STUFILEDATA* record : m_rows) {
        STUBOMINFO info;
        for (size_t c = 0; c < record->cells.size(); ++c) {
            for (int code : kOrder) {
                // A kind without a column has -1 here and so matches no cell.
                if (columns[static_cast<size_t>(code)].first != static_cast<int>(c)) continue;
                TakeCell(code, record->cells[c], info);
                // One cell feeds one kind. If value and footprint both point at column 3, the
                // value takes the cell and the footprint stays at its default.
                break;
            }
        }
        // Taken before the push, so the first record gets number 1. The number is the current
        // position and changes when the sheet is sorted.
        info.rowNumbers.push_back(static_cast<int>(rows.size()) + 1);
        rows.push_back(std::move(info));
    }
    return 0;
}

// A row of 1 or more is a 0-based index into m_rows; 0 and below mean the whole sheet. The result
// is true on every path, also after a stop, an exception or a row past the end, so it does not
// tell whether results were stored.
bool FileEditOperate::CheckBomData(int row) {
    try {
        BomDataChecker checker(this);
        if (row < 1) {
            checker.CheckAllRows(m_checkItems);
            // A stopped check stores nothing, which keeps a partial run from replacing earlier
            // results.
            if (GetStopStatus()) return true;
            std::vector<STUBOMCHECKRESULT> results;
            checker.GetResults(results);
            // Results are matched to rows by position, so the order of m_rows must not change
            // between the check and this loop.
            for (size_t i = 0; i < results.size() && i < m_rows.size(); ++i) m_rows[i]->result = results[i];
            return true;
        }
        std::vector<STUBOMINFO> rows;
        int unused = 0;
        // The whole sheet is converted even for a single row, because CheckRow is handed all rows
        // along with the record.
        TransDataToBomData(rows, unused);
        if (static_cast<size_t>(row) >= rows.size()) return true;
        // A copy, so changes made to rows during the check do not reach the record.
        const STUBOMINFO record = rows[static_cast<size_t>(row)];
        STUBOMCHECKRESULT result;
        checker.CheckRow(rows, row, record, result, m_checkItems);
        if (!GetStopStatus()) m_rows[static_cast<size_t>(row)]->result = result;
    } catch (...) {
        // Nothing leaves the check: the rows keep the results they had.
    }
    return true;
}

// Here row 0 is the first row, unlike in CheckBomData. An index out of range leaves out unchanged.
bool FileEditOperate::GetRowResult(int row, STUBOMCHECKRESULT& out) const {
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return false;
    out = m_rows[static_cast<size_t>(row)]->result;
    return true;
}

// Reorders the sheet itself, so a row index obtained earlier may name another row afterwards.
void FileEditOperate::SortCheckResult() { SortByFlags(m_rows); }

void FileEditOperate::SortCheckResult(std::vector<STUFILEDATA*>& rows) { SortByFlags(rows); }

// Takes effect with the next check; results already stored are not recalculated.
void FileEditOperate::UpdateCheckItem(int item, int on) { m_checkItems[item] = on; }

PartNumberBase* FileEditOperate::GetPartNumberByPartNumber(const std::string& partNumber) {
    if (partNumber.empty()) return nullptr;
    for (const auto& decoder : m_decoders) {
        // The first decoder that accepts the text wins, so the order of m_decoders decides between
        // overlapping formats. The pointer stays owned by m_decoders.
        if (decoder->Parse(partNumber)) return decoder.get();
    }
    return nullptr;
}

bool FileEditOperate::GetDataByPartNumber(const std::string& partNumber, std::string& caseSize, std::string& value,
                                          std::string& voltage, std::string& tolerance) {
    PartNumberBase* decoder = GetPartNumberByPartNumber(partNumber);
    if (!decoder) return false;
    // The getters read what the successful Parse left in the decoder, so they must run before it
    // parses another part number.
    caseSize = decoder->GetCaseSize();
    value = decoder->GetValue();
    voltage = decoder->GetVoltage();
    tolerance = decoder->GetTolerance();
    return true;
}

bool FileEditOperate::GetDataByPartNumber(const std::string& partNumber, std::string& package, std::string& value,
                                          std::string& voltage, std::string& tolerance, std::string& description) {
    description.clear();
    if (partNumber.empty()) return false;
    if (!GetDataByPartNumber(partNumber, package, value, voltage, tolerance)) {
        // The callback writes into copies: a part it does not know leaves
        // the outputs as they were.
        std::string foundPackage;
        std::string foundDescription;
        // A callback result of 0 means the part was found.
        if (!m_lookup || m_lookup(partNumber, foundPackage, foundDescription) != 0) return false;
        package = foundPackage == "-" ? std::string() : foundPackage;
        description = foundDescription;
        if (!description.empty()) DescribeLookedUp(description, value, voltage, tolerance);
    }
    // Kept because package is overwritten next, and the return value depends on what the source
    // supplied. A lookup giving "-" and no description leaves both given and description empty.
    const std::string given = package;
    package = FindPackageName(package + description);
    return !given.empty() || !value.empty() || !voltage.empty() || !tolerance.empty() || !description.empty();
}
