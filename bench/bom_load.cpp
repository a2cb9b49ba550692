// Loading a BOM sheet of 3000 rows and 60 columns of distinct texts (shared
// strings) from ".xlsx" and ".xls" with FileEditOperate::ParseData, and a
// sheet of 20000 rows, which the row limit must make cost no more than its
// first 3000 rows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "auditcore/bomsmt/FileEditOperate.h"
#include "platform/Spreadsheet.h"

namespace {

namespace fs = std::filesystem;

std::string MakeBook(bool xml, int rows) {
    const fs::path path = fs::temp_directory_path() /
                          ("pellora_bom_load_" + std::to_string(rows) + (xml ? ".xlsx" : ".xls"));
    if (fs::exists(path)) return path.string();
    platform::SpreadsheetBook* book =
        xml ? platform::SpreadsheetBook::CreateXmlBook() : platform::SpreadsheetBook::CreateBinaryBook();
    platform::SpreadsheetSheet* sheet = book->AddSheet(L"Sheet1");
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 60; ++c) sheet->WriteStr(r, c, L"R" + std::to_wstring(r) + L"C" + std::to_wstring(c));
    book->Save(platform::SpreadsheetUtf8ToWide(path.string()));
    book->Release();
    return path.string();
}

void Load(benchmark::State& state, bool xml, int rows) {
    const std::string path = MakeBook(xml, rows);
    for (auto _ : state) {
        FileEditOperate sheet;
        sheet.SetBomParamter(platform::SpreadsheetUtf8ToWide(path), 0);
        if (sheet.ParseData() != 0 || sheet.GetDataCount() != 3000) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(sheet.GetMaxColCount());
    }
}

void BM_BomLoadXlsx3000(benchmark::State& state) { Load(state, true, 3000); }
void BM_BomLoadXls3000(benchmark::State& state) { Load(state, false, 3000); }
void BM_BomLoadXlsx20000(benchmark::State& state) { Load(state, true, 20000); }

}  // namespace

BENCHMARK(BM_BomLoadXlsx3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BomLoadXls3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BomLoadXlsx20000)->Unit(benchmark::kMillisecond);
