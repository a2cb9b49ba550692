#pragma once

// The workbook readers as the program uses them on a file from outside: the
// sheet names (the BOM window's sheet list), the BOM table with the loader's
// limits, and the coordinate sheet.
#include <string>
#include <vector>

#include "auditcore/bomsmt/FileEditOperate.h"
#include "auditcore/bomsmt/SmtStandardCoordParser.h"
#include "boardkit/model/ZrStringUtil.h"
#include "fuzz/FuzzTarget.h"

namespace fuzz {

inline int ReadWorkbookAsTheProgramDoes(const std::uint8_t* data, std::size_t size, const char* suffix) {
    TempFile file(data, size, suffix);
    const std::wstring path = ZrStringToWString(file.Path());
    std::vector<std::wstring> names;
    FileEditOperate::GetExcelSheetName(path, names);
    FileEditOperate bom;
    bom.SetBomParamter(path, 0);
    bom.ParseData();
    SmtStandardCoordParser coordinates;
    if (coordinates.SetFileDir(path, 0)) coordinates.ParseExcel();
    return 0;
}

}  // namespace fuzz
