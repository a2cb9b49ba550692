#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

// Test support for the workbook readers and writers: fixtures made by
// Debian's Python writers (xlwt for ".xls", openpyxl for ".xlsx") and an
// independent reader (xlrd) that reads our files back. Everything runs
// through /usr/bin/python3, where Debian's modules live.
namespace platform::testing {

// True when /usr/bin/python3 can import the module.
bool PythonHasModule(const std::string& module);

// Runs the script with /usr/bin/python3 -c and the arguments; the exit code,
// or -1 when it could not run.
int RunPython(const std::string& script, const std::vector<std::string>& args = {});

// One sheet as an independent reader saw it: cells by (row, column) as text
// (numbers as Python's repr of the float).
struct ReadBackSheet {
    std::string name;
    std::map<std::pair<int, int>, std::string> cells;
};

// Reads a ".xls" or ".xlsx" file with xlrd; false when xlrd is missing or
// cannot read the file. Empty cells are left out.
bool ReadBackWithXlrd(const std::string& path, std::vector<ReadBackSheet>& sheets);

}  // namespace platform::testing
