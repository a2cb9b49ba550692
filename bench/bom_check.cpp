// The whole-sheet BOM check: 3000 rows with every check item on, against a
// package table of 300 packages in 10 component types. Rows alternate
// resistors and capacitors with values, footprints, descriptions and part
// numbers; every 40th row repeats a designator and every 25th has a wrong
// quantity. The counter "flagged" is the number of rows with a finding.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "auditcore/bomsmt/FileEditOperate.h"
#include "auditcore/bomsmt/SmtPackageInfo.h"
#include "boardkit/model/ZrStringUtil.h"

namespace {

// Builds 30 packages for each of the 10 types. The "standard" ones get four-digit names that
// double as their regex, while the rest get a pattern with an optional dash and suffix: "sot-3"
// carries "sot-?3(-[a-z])?".
SmtPackageTable BenchPackageTable() {
    SmtPackageTable table;
    const char* types[] = {"crystal", "diode", "fuse", "led", "qfn", "sma", "sop", "sot", "standard", "tant"};
    for (const char* type : types) {
        for (int k = 0; k < 30; ++k) {
            SmtPackageSubComptype package;
            if (std::string(type) == "standard") {
                package.name = package.regex = std::to_string(1000 + 101 * k).substr(0, 4);
                // The two footprints the sheet uses replace the generated names 1000 and 1101.
                // This has to come before the alias, which is built from the name: k = 0 gives
                // "0603;3000".
                if (k == 0) package.name = package.regex = "0603";
                if (k == 1) package.name = package.regex = "0805";
                package.alias = k % 3 == 0 ? package.name + ";" + std::to_string(3000 + k) : "";
            } else {
                package.name = std::string(type) + "-" + std::to_string(k + 3);
                package.regex = std::string(type) + "-?" + std::to_string(k + 3) + "(-[a-z])?";
            }
            table[type].subTypes.push_back(package);
        }
    }
    return table;
}

// Quoting every cell keeps a comma list such as "R1,R2" in one column. Quotes inside a cell are
// not doubled, so callers must pass text without them.
std::string CsvRow(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? ",\"" : "\"") + cells[i] + "\"";
    return line + "\r\n";
}

// A CSV file of the sheet (UTF-8 with the byte-order mark).
std::string WriteBenchSheet(int rows) {
    std::string text = "\xEF\xBB\xBF";
    for (int i = 0; i < rows; ++i) {
        const bool resistor = i % 2 == 0;
        const std::string prefix = resistor ? "R" : "C";
        std::string designators = prefix + std::to_string(2 * i + 1) + "," + prefix + std::to_string(2 * i + 2);
        // Row 39 becomes "C79,C80,C1". These rows are all odd, hence capacitors, and the first
        // ordinary capacitor row starts at C3, so C1 repeats only among these rows and needs at
        // least 80 rows to occur twice.
        if (i % 40 == 39) designators += "," + prefix + "1";
        // Row 24 lists two designators against a quantity of 3. Row 199 also meets the condition
        // above, so its three designators agree with the 3.
        const std::string quantity = i % 25 == 24 ? "3" : "2";
        const std::string value = resistor ? "10k" : "100nF";
        const std::string footprint = i % 3 ? "0603" : "0805";
        const std::string description = resistor ? "RES 10K 1% 0603" : "CAP CER 100nF 50V X7R 10% 0603";
        const std::string part = resistor ? "erj-3geyj103v" : "GRM188R71H104KA93D";
        text += CsvRow({designators, quantity, value, footprint, description, part});
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("pellora_bom_check_" + std::to_string(::getpid()) + ".csv")).string();
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned. Binary mode keeps the CRLF line ends as written.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void LoadBenchSheet(FileEditOperate& sheet, int rows) {
    const char* names[] = {"Value",         "Description 1", "Description 2", "Footprint",
                           "Quantity",      "Designator",    "Partnumber 1",  "Partnumber 2",
                           "Material Type", "Manufacturer",  "Item"};
    std::vector<STUCOLNAME> titles;
    // The code is the position in the names array, so reordering the names would change the codes.
    for (int code = 0; code <= 10; ++code) titles.push_back({-1, code, names[code], names[code]});
    sheet.SetBomTitle(titles);
    const std::string path = WriteBenchSheet(rows);
    sheet.SetBomParamter(ZrStringToWString(path), 0);
    sheet.ParseData();
    std::remove(path.c_str());
    sheet.ResetColState();
    // The order must match the cells written by WriteBenchSheet, because the file has no header
    // row to name its columns.
    const char* columns[] = {"Designator", "Quantity", "Value", "Footprint", "Description 1", "Partnumber 1"};
    for (int c = 0; c < 6; ++c) sheet.SetColAlias(c, columns[c]);
    for (int item = 0; item <= 4; ++item) sheet.UpdateCheckItem(item, 1);
}

void BM_BomCheckWholeSheet(benchmark::State& state) {
    SmtPackageInfoParser::GetInstance()->SetPackageInfo(BenchPackageTable());
    FileEditOperate sheet;
    LoadBenchSheet(sheet, static_cast<int>(state.range(0)));
    int flagged = 0;
    for (auto _ : state) {
        sheet.CheckBomData(-1);
        // Resetting in each pass makes the counter the result of one check rather than a sum over
        // the iterations.
        flagged = 0;
        for (int row = 0; row < sheet.GetCurBomSize(); ++row) {
            STUBOMCHECKRESULT result;
            sheet.GetRowResult(row, result);
            // Only a value of exactly 0x1 counts as no finding; 0 or 0x11 would be counted.
            flagged += result.flags != 0x1;
        }
    }
    state.counters["flagged"] = flagged;
}
BENCHMARK(BM_BomCheckWholeSheet)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
