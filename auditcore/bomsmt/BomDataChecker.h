#pragma once

#include <map>
#include <string>
#include <vector>

#include "auditcore/bomsmt/BomFileData.h"
#include "auditcore/bomsmt/BomRowInfo.h"
#include "auditcore/bomsmt/BomText.h"

class FileEditOperate;

// The result flags of the row check (besides kBomFlagChecked and
// kBomFlagRepeatedDesignator of BomFileData.h).
constexpr int kBomFlagMaterialCode = 0x2;    // a material code reads as nothing
constexpr int kBomFlagSpecification = 0x8;   // the values of the sources disagree
constexpr int kBomFlagPackage = 0x10;        // the packages of the sources disagree
constexpr int kBomFlagDosage = 0x20;         // quantity and designator count differ
constexpr int kBomFlagNoSpecification = 0x80;  // a passive part nothing describes

// The check items, as the user interface switches them.
enum BomCheckItem {
    kCheckSpecification = 0,
    kCheckTagNumber = 1,
    kCheckPackage = 2,
    kCheckDosage = 3,
    kCheckMaterialCode = 4,
};

// The stored on/off value of a check item; 0 for an item not in the map.
int GetCheckItemState(int code, const std::map<int, int>& items);

// What one row's columns say: per source its value, voltage, tolerance and
// package (case size), and the summaries shown in the messages.
struct BomRowReading {
    enum Source { kPart1, kPart2, kReference, kDesc1, kDesc2, kSourceCount };
    std::string value[kSourceCount];
    std::string voltage[kSourceCount];
    std::string tolerance[kSourceCount];
    std::string package[kSourceCount];
    std::string summary[kSourceCount];
};

// Checks the rows of one BOM sheet against themselves: values, packages,
// quantities, repeated designators, material codes. Lives for one check.
class BomDataChecker {
public:
    explicit BomDataChecker(FileEditOperate* owner) : owner(owner) {}

    // Every row of the owner's sheet; false without rows or when stopped
    // (the results are then emptied).
    bool CheckAllRows(const std::map<int, int>& items);
    // One row; false, with the result untouched, when no item is on.
    bool CheckRow(std::vector<STUBOMINFO>& rows, int index, const STUBOMINFO& row, STUBOMCHECKRESULT& result,
                  const std::map<int, int>& items);
    // A copy of the results; false, with the list emptied, when there are none.
    bool GetResults(std::vector<STUBOMCHECKRESULT>& out) const;

    // Reads a material code: through the owner's part lookup, else (from a
    // part-number column, item on) as a description; flag 0x2 when it reads
    // as nothing and holds no Chinese text.
    void CheckMaterialCode(ComponentKind kind, std::string& caseSize, std::string& value, std::string& voltage,
                           std::string& tolerance, int item, int& flags, int& found, bool isValueColumn,
                           const std::string& text);
    void CheckPackage(const BomRowReading& reading, STUBOMCHECKRESULT& result);
    void CheckSpecification(const BomRowReading& reading, ComponentKind kind, STUBOMCHECKRESULT& result);
    static void AddCheckMessages(int mask, int key, const BomRowReading& reading, STUBOMCHECKRESULT& result);
    std::string GetColumnName(int code) const;

    FileEditOperate* owner = nullptr;
    std::vector<STUBOMCHECKRESULT> results;

private:
    void ReadSources(const STUBOMINFO& row, ComponentKind kind, const std::map<int, int>& items,
                     STUBOMCHECKRESULT& result, BomRowReading& reading);
    void Summarise(const STUBOMINFO& row, BomRowReading& reading) const;
};
