#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "auditcore/bomsmt/BomFileData.h"
#include "auditcore/bomsmt/BomRowInfo.h"
#include "auditcore/bomsmt/BomTitleAnalysis.h"
#include "auditcore/bomsmt/NewBomColManagement.h"
#include "auditcore/bomsmt/PartNumber.h"

// The callbacks that the BOM user interface installs; each may be null and
// each may be called from the worker thread that loads or checks.
// Progress report (phase, stage, percent).
using BomProgressCallback = void (*)(int phase, int stage, double percent);
// True asks the running load or check to stop.
using BomStopCallback = bool (*)();
// Looks a part number up elsewhere: 0 when found, with the package ("-" for
// none) and a description filled.
using BomPartLookupCallback = int (*)(std::string partNumber, std::string& package, std::string& description);

// The in-memory BOM sheet: one sheet of a workbook (".xls", ".xlsx") or a
// CSV file read into rows of text cells, cleaned of empty rows and columns,
// edited by the user, carrying each row's check result, and written out
// again. Cell texts are UTF-8; paths and sheet names are wide.
//
// Workbooks are read up to 3000 rows and 60 columns; IsTruncated tells
// whether the sheet was larger. CSV files are read in code page 936 (or
// UTF-8 when they begin with its byte-order mark) and written in code page
// 936.
//
// The object owns its rows and decoders and is not copied. It has no lock:
// while a load runs on a worker thread nothing else may call it.
class FileEditOperate {
public:
    FileEditOperate();
    ~FileEditOperate();
    FileEditOperate(const FileEditOperate&) = delete;
    FileEditOperate& operator=(const FileEditOperate&) = delete;

    // ---- parameters and callbacks ----
    // Stores the file and the zero-based sheet index, and clears the sheet name.
    void SetBomParamter(const std::wstring& path, unsigned int sheetIndex);
    // A sheet to read by name (null is taken as empty: read by index).
    void SetSheetName(const wchar_t* name);
    std::wstring GetCurSheetName() const;
    void SetRefreshProgress(BomProgressCallback callback);
    void SetStopCurProcess(BomStopCallback callback);
    void SetSearchDataByPartNumber(BomPartLookupCallback callback);
    void RefreshProgress(int phase, int stage, double percent);
    bool GetStopStatus();

    // ---- loading ----
    // ParseExcel, then the progress (0, 0, 100) when a progress callback is set.
    int ParseData();
    // Loads the file: 0 success; -1 the path ends in none of ".xlsx", ".xls",
    // ".csv"; -2 the workbook cannot be loaded or the CSV file cannot be
    // opened; -4 no row was read from the workbook (no such sheet either).
    int ParseExcel();
    // Loads the path as CSV: 0, or -2 when it cannot be opened.
    int ParseCSV();
    // Pads every row to the widest and removes blank rows and columns.
    void AdjustData();
    // The column recognition after every load: the heading keywords first,
    // then, when they found fewer than three kinds, the contents of the
    // first 50 rows. Changes only the catalogue's column assignment.
    void AnalysisColTitle();
    // The heading pass: the number of kinds it assigned.
    int AnalysisByBomTitil();
    // The kind that a heading names within its heading row (code -1 first).
    bool MatchColByHeadFeature(std::string rowText, std::string heading, int& code);
    // Among quantity-like columns (highest index first), the first that is
    // no running item number; -1 when none is.
    int GetMatchColFromQuantityCol(const std::vector<int>& candidates);
    // A new content recogniser for the codes 0, 3, 4 and 5 (owned by the
    // caller); null for the other codes.
    static BomTitleAnalysisBase* GetBomAnalysisInstance(int code, std::string name);
    void clearData();
    // True when the last workbook load left rows or columns past the limits.
    bool IsTruncated() const { return m_truncated; }
    // Appends the sheet names of a workbook: 0; 255 when the path ends in
    // neither ".xlsx" nor ".xls"; 254 when it cannot be loaded (the list is
    // then unchanged).
    static int GetExcelSheetName(const std::wstring& path, std::vector<std::wstring>& names);

    // ---- table access ----
    void GetAllData(std::vector<STUFILEDATA*>& out) const;
    std::vector<STUFILEDATA*> getExcelData() const;
    int GetCurBomSize() const;
    int GetDataCount() const;
    int GetMaxColCount() const;
    // The index of the record in the table; -1 for null or a stranger.
    int GetCurRowByData(const STUFILEDATA* record) const;
    // The record at that index; null out of range.
    STUFILEDATA* GetCurDataByRow(const int& row) const;

    // ---- editing (zero-based table indices) ----
    // Renumbers the row references first, then inserts before row (a
    // negative row or one past the end appends). The table takes the record.
    // False, and nothing changes, for null or a record already in the table.
    bool InsertRowData(int row, STUFILEDATA* record);
    // 0, or -1 when row is outside the table.
    int DeleteRowData(int row);
    // Each listed row once, from the largest index down, whatever the
    // order of the list.
    void DeleteMutiRowData(std::vector<int> rows);
    // An empty cell at position col in every row (appended to shorter rows).
    void AddColData(int col);
    // 0 when at least one row had cell col; -1 otherwise.
    int DeleteColData(int col);
    // Each listed column once, from the largest index down.
    void DeleteMutiColData(std::vector<int> cols);
    void ModifyBomInfo(int row, int col, std::string text);
    // After inserting (insert non-zero) or deleting (insert 0) table row row:
    // the row numbers in every row's repeated-designator messages follow.
    void refreshResultTip(int insert, int row);

    // ---- the column catalogue ----
    void SetBomTitle(const std::vector<STUCOLNAME>& titles);
    void GetBomTitleData(std::vector<STUCOLNAME>& out, int mode) const;
    void ResetColState();
    int GetColByCode(int code) const;  // -1 unassigned, -2 unknown code
    int GetColByName(const std::string& name) const;
    std::string GetNameByCode(int code) const;
    int GetCodeByName(const std::string& name) const;
    std::string GetNameByCol(int col) const;
    std::string GetExportNameByCol(int col) const;
    void SetColAlias(int col, const std::string& name);
    void UpdataExcelCol(const std::string& name, int col);
    void UpdataExcelTitle(int col);
    bool IsExcelTile(const std::string& name) const;
    void GetExcelColName(std::vector<std::string>& out) const;
    void GetNoSetExcelData(std::vector<STUCOLNAME>& out, const std::vector<STUCOLNAME>& titles) const;

    // ---- the check ----
    // The sheet as row records (every row, the heading row included); the
    // out int becomes -1. Returns 0.
    int TransDataToBomData(std::vector<STUBOMINFO>& rows, int& unused);
    // row < 1 checks every row, row >= 1 that row only; a stop request or a
    // row past the end keeps the stored results. Always true; nothing
    // throws out of it (a row that fails is left unchecked).
    bool CheckBomData(int row);
    // A copy of the row's result; false outside the table.
    bool GetRowResult(int row, STUBOMCHECKRESULT& out) const;
    // The rows by their flags, larger values first.
    void SortCheckResult();
    static void SortCheckResult(std::vector<STUFILEDATA*>& rows);
    // Sets a check item (0 to 4) on (non-zero) or off, adding it when missing.
    void UpdateCheckItem(int item, int on);
    const std::map<int, int>& GetCheckItems() const { return m_checkItems; }
    // The first decoder that accepts the part number (owned by the sheet,
    // holding its texts until the next Parse), or null.
    PartNumberBase* GetPartNumberByPartNumber(const std::string& partNumber);
    // The decoders only: true with the four texts of the decoder.
    bool GetDataByPartNumber(const std::string& partNumber, std::string& caseSize, std::string& value,
                             std::string& voltage, std::string& tolerance);
    // The decoders, then the lookup callback with the description parsers;
    // the package normalised through the package table.
    bool GetDataByPartNumber(const std::string& partNumber, std::string& package, std::string& value,
                             std::string& voltage, std::string& tolerance, std::string& description);

    // ---- export ----
    // kind 0 a workbook, 1 a CSV file of the listed columns in their order;
    // titles non-zero puts a row of export names first.
    bool ExportBomData(std::vector<int> cols, std::wstring path, int kind, int titles);
    bool ExportExcelBom(std::vector<int> cols, std::wstring path, int titles);
    bool ExportCSVBom(std::vector<int> cols, std::wstring path, int titles);
    // Every cell of every row as a workbook.
    bool ExportOriginalExcelBom(std::wstring path, bool titles);

private:
    int ReadWorkbook(bool xml);
    int HeadingCode(const std::string& rowText, const std::string& heading);
    bool KindIsFree(int code) const;
    bool AnalysisByContent(int width);
    // The column whose cells are designator lists: the designator column
    // when its cells are, else the one with the most lists (then the most
    // designators); -1 without one.
    int DesignatorListColumn(int width) const;
    void FinishLoad();
    std::string ExportTitle(int col) const;

    std::vector<STUFILEDATA*> m_rows;
    std::map<int, int> m_checkItems;
    std::wstring m_bomPath;
    unsigned int m_sheetIndex = 0;
    std::wstring m_sheetName;
    NewBomColManagement m_colManagement;
    std::vector<std::unique_ptr<PartNumberBase>> m_decoders;
    BomPartLookupCallback m_lookup = nullptr;
    BomStopCallback m_stop = nullptr;
    BomProgressCallback m_progress = nullptr;
    bool m_truncated = false;
};
