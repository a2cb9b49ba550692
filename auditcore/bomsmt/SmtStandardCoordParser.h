#pragma once

#include <string>
#include <vector>

#include "geometry/AcGePoint2d.h"

// One row of a coordinate sheet: the point and rotation in the sheet's own
// unit.
struct STUCoordPOINTINFO {
    std::string designator;
    AcGePoint2d point;
    double rotation = 0.0;
};

// Reads a component coordinate list in the standard layout (designator, x,
// y and rotation columns) from a sheet of an ".xls" or ".xlsx" workbook.
// Only rows below kCoordMaxRows and columns below kCoordMaxCols are read.
// Cells are UTF-8 texts (the workbook layer's narrow text), lowered.
class SmtStandardCoordParser {
public:
    static constexpr int kCoordMaxRows = 500;
    static constexpr int kCoordMaxCols = 30;

    SmtStandardCoordParser() = default;
    SmtStandardCoordParser(const std::wstring& path, int sheetIndex);
    SmtStandardCoordParser(const SmtStandardCoordParser&) = default;
    SmtStandardCoordParser& operator=(const SmtStandardCoordParser&) = default;
    ~SmtStandardCoordParser() = default;

    bool SetFileDir(const std::wstring& path, int sheetIndex);
    bool ParseExcel();
    // A coordinate row: 4 cells with decimal points in the second and third,
    // or 5 and more with an empty second cell and decimal points in the third
    // and fourth.
    static bool CheckCoordFormat(const std::vector<std::string>& cells);
    void ProcessData(const std::vector<std::string>& cells, int designatorCol, int xCol, int yCol, int colCount,
                     int rotationCol);
    bool GetAllPoint(std::vector<STUCoordPOINTINFO>& points) const;
    int GetCoordCount() const { return static_cast<int>(m_points.size()); }

private:
    std::vector<STUCoordPOINTINFO> m_points;
    std::wstring m_path;
    int m_sheetIndex = 0;
};
