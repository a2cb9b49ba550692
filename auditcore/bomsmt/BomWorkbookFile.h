#pragma once

#include <memory>
#include <string>

#include "platform/Spreadsheet.h"

// The workbook kind that a BOM path names, shared by loading, the sheet list
// and the exports: the ending compared after lowering ASCII letters.
namespace bomsmt_detail {

inline bool PathEndsWith(const std::wstring& path, const wchar_t* ending) {
    const std::wstring tail(ending);
    if (path.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        wchar_t c = path[path.size() - tail.size() + i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != tail[i]) return false;
    }
    return true;
}

enum class BomFileKind { None, XmlBook, BinaryBook, Csv };

// ".xlsx" first, then ".xls", then ".csv".
inline BomFileKind KindOfBomPath(const std::wstring& path) {
    if (PathEndsWith(path, L".xlsx")) return BomFileKind::XmlBook;
    if (PathEndsWith(path, L".xls")) return BomFileKind::BinaryBook;
    if (PathEndsWith(path, L".csv")) return BomFileKind::Csv;
    return BomFileKind::None;
}

struct BookRelease {
    void operator()(platform::SpreadsheetBook* book) const { book->Release(); }
};
using BookHandle = std::unique_ptr<platform::SpreadsheetBook, BookRelease>;

// A new book of the kind of the path; null for a path naming no workbook.
inline BookHandle NewBookForPath(const std::wstring& path) {
    switch (KindOfBomPath(path)) {
    case BomFileKind::XmlBook:
        return BookHandle(platform::SpreadsheetBook::CreateXmlBook());
    case BomFileKind::BinaryBook:
        return BookHandle(platform::SpreadsheetBook::CreateBinaryBook());
    default:
        return nullptr;
    }
}

}  // namespace bomsmt_detail
