#pragma once

#include <map>
#include <string>
#include <vector>

// One impedance row as the calculator sends it (lengths in micrometres) and
// the answer to it: the numbers checked against their bounds, the structure
// laid out and solved forward or inversely.
namespace impedance {

struct RowRequest {
    int calcutype = 0;  // structure code 1 to 8
    int incerse = 0;    // 0 forward; 1 W1, 3 S1, 4 D1
    // The eighteen numbers by their field names (CEr, C1 ... Er4, impedance).
    std::map<std::string, double> numbers;
};

struct RowAnswer {
    // "0" solved; "1" refused (a field out of bounds, an inverse kind not
    // offered); "2" no geometry in range reaches the target.
    std::string status;
    std::string message;
    double impedance = 0;        // ohms (Zdiff for a pair)
    std::vector<double> values;  // inverse: W1 and W2, or S1, or D1 (um)
};

// The first field out of its bounds, as a message naming it; empty when all
// the fields the structure uses are within them.
std::string CheckRow(const RowRequest& row);

RowAnswer AnswerRow(const RowRequest& row);

}  // namespace impedance
