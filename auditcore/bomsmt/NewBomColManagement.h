#pragma once

#include <string>
#include <vector>

// One entry of the BOM column catalogue: a column kind and the sheet column
// assigned to it.
struct STUCOLNAME {
    int col = -1;            // zero-based sheet column, -1 when none
    int code = -1;           // column kind code (see below)
    std::string name;        // display name, compared by the name operations
    std::string exportName;  // column title written by the exports
};

// Column kind codes; the names are the caller's.
enum BomColumnCode {
    kBomColValue = 0,
    kBomColDescription1 = 1,
    kBomColDescription2 = 2,
    kBomColFootprint = 3,
    kBomColQuantity = 4,
    kBomColDesignator = 5,
    kBomColPartNumber1 = 6,
    kBomColPartNumber2 = 7,
    kBomColMaterialType = 8,
    kBomColManufacturer = 9,
    kBomColItem = 10,
    kBomColBlank = 100,  // no kind: never recognised, never offered
};

// The catalogue of BOM column kinds of one BOM sheet: for each kind its
// code, names and the sheet column currently assigned to it, in the order
// the caller supplied. An assignment through SetColStateByCode or
// SetColState first releases the column from the first other entry that
// held it, so at most one entry holds a column. Name comparisons are exact
// and whole.
class NewBomColManagement {
public:
    void SetBomTitle(const std::vector<STUCOLNAME>& titles);
    // mode 1: entries with a column; mode 2: entries without a column,
    // except code 100; any other mode: every entry except code 100.
    void GetBomTitleData(std::vector<STUCOLNAME>& out, int mode) const;
    int GetTitleCount() const;
    void ResetColState();
    void SetColStateByCode(int code, int col);
    void SetColState(const std::string& name, int col);
    // -2 for a code or name that no entry has.
    int GetColStateByCode(int code) const;
    int GetColState(const std::string& name) const;
    // -1 for an empty name or one that no entry has.
    int GetColByName(const std::string& name) const;
    int GetCodeByName(const std::string& name) const;
    // Empty for a negative code or column, or when no entry has it.
    std::string GetNameByCode(int code) const;
    std::string GetExportNameByCode(int code) const;
    std::string GetNameByCol(int col) const;
    std::string GetExportNameByCol(int col) const;
    bool IsTitle(const std::string& name) const;
    // After sheet column col was deleted: entries of col lose it, entries of
    // later columns move down by one.
    void UpdataExcelTitle(int col);

    // Spreadsheet letters of the 1-based column number: 1 "A", 27 "AA",
    // 703 "AAA"; 0 or less gives the empty text.
    static std::string ConvertToTitle(int n);
    // The letters of columns 1 to count.
    static void GetExcelColTitle(std::vector<std::string>& out, int count);
    // The letters of count columns, each assigned column shown by the name of
    // its kind.
    void GetNewBomTitle(std::vector<std::string>& out, int count) const;

    // The operations the BOM sheet offers over the catalogue; the sheet hands
    // in its column count (the cells of its widest row).
    // The user gave sheet column col the kind named name.
    void SetColAlias(int col, const std::string& name);
    void UpdataExcelCol(const std::string& name, int col);
    bool IsExcelTile(const std::string& name) const;
    void GetExcelColName(std::vector<std::string>& out, int columnCount) const;
    // The sheet columns still shown under their letters: one entry {col i,
    // code -1, the heading, no export name} for each heading i that is the
    // name of none of the titles.
    void GetNoSetExcelData(std::vector<STUCOLNAME>& out, const std::vector<STUCOLNAME>& titles,
                           int columnCount) const;

private:
    template <typename Matches>
    int IndexWhere(Matches matches) const;
    int IndexOfCode(int code) const;
    int IndexOfName(const std::string& name) const;
    const STUCOLNAME* FindByCode(int code) const;
    const STUCOLNAME* FindByName(const std::string& name) const;
    const STUCOLNAME* FindByCol(int col) const;
    // The first entry that holds col and is not the target loses it.
    template <typename IsTarget>
    void ReleaseColumn(int col, IsTarget isTarget);

    std::vector<STUCOLNAME> titles_;
};
