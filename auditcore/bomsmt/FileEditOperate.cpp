/*
 * Keeps the loaded sheet as a list of heap records that it owns, and edits its rows and cells by
 * zero-based index. Inserting or deleting a row first passes through refreshResultTip, so that the
 * one-based row numbers inside stored check messages keep pointing at the same rows. Column edits
 * change cells only; the column positions live in a separate catalogue, to which the title methods
 * forward, and UpdataExcelTitle is the call that shifts them after a removal. Pointers handed out
 * by the access methods remain owned by the table and end with the row's deletion or the next
 * clearing.
 */
#include "auditcore/bomsmt/FileEditOperate.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "boardkit/model/ZrStringUtil.h"

FileEditOperate::FileEditOperate() {
    // Check items 0 to 4 exist from the start, each switched off.
    for (int item = 0; item <= 4; ++item) m_checkItems[item] = 0;
    // The order is a priority: a part number goes to the first decoder that accepts it, so moving
    // an entry can change how a number is decoded.
    m_decoders.push_back(std::make_unique<SFRPartNumber>());
    m_decoders.push_back(std::make_unique<RK73PartNumber>());
    m_decoders.push_back(std::make_unique<ERJPartNumber>());
    m_decoders.push_back(std::make_unique<E24PartNumber>());
    m_decoders.push_back(std::make_unique<ChipMultilayerPartNumber>());
    m_decoders.push_back(std::make_unique<CatalogPartNumber>());
}

// The rows are raw pointers and need this explicit release; the decoders free themselves.
FileEditOperate::~FileEditOperate() { clearData(); }

// ---- parameters and callbacks ----

void FileEditOperate::SetBomParamter(const std::wstring& path, unsigned int sheetIndex) {
    m_bomPath = path;
    m_sheetIndex = sheetIndex;
    // A name left from the previous file would override the new index. SetSheetName therefore has
    // to be called after this method.
    m_sheetName.clear();
}

// Constructing a wide string from a null pointer is undefined, hence the substitution.
void FileEditOperate::SetSheetName(const wchar_t* name) { m_sheetName = name ? name : L""; }
std::wstring FileEditOperate::GetCurSheetName() const { return m_sheetName; }
void FileEditOperate::SetRefreshProgress(BomProgressCallback callback) { m_progress = callback; }
void FileEditOperate::SetStopCurProcess(BomStopCallback callback) { m_stop = callback; }
void FileEditOperate::SetSearchDataByPartNumber(BomPartLookupCallback callback) { m_lookup = callback; }

void FileEditOperate::RefreshProgress(int phase, int stage, double percent) {
    if (m_progress) m_progress(phase, stage, percent);
}

bool FileEditOperate::GetStopStatus() { return m_stop ? m_stop() : false; }

// ---- table access ----

void FileEditOperate::clearData() {
    for (STUFILEDATA* record : m_rows) delete record;
    m_rows.clear();
}

// Copies the list of pointers, not the records: edits through them change the table, while adding
// to or removing from the copy does not.
void FileEditOperate::GetAllData(std::vector<STUFILEDATA*>& out) const { out = m_rows; }
std::vector<STUFILEDATA*> FileEditOperate::getExcelData() const { return m_rows; }
int FileEditOperate::GetCurBomSize() const { return static_cast<int>(m_rows.size()); }
int FileEditOperate::GetDataCount() const { return static_cast<int>(m_rows.size()); }

int FileEditOperate::GetMaxColCount() const {
    size_t width = 0;
    for (const STUFILEDATA* record : m_rows) width = std::max(width, record->cells.size());
    return static_cast<int>(width);
}

int FileEditOperate::GetCurRowByData(const STUFILEDATA* record) const {
    if (!record) return -1;
    // Compares addresses, not contents, so a copy of a record counts as a stranger.
    const auto it = std::find(m_rows.begin(), m_rows.end(), record);
    return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin());
}

STUFILEDATA* FileEditOperate::GetCurDataByRow(const int& row) const {
    return row >= 0 && row < GetCurBomSize() ? m_rows[static_cast<size_t>(row)] : nullptr;
}

// ---- editing ----

bool FileEditOperate::InsertRowData(int row, STUFILEDATA* record) {
    // A null or shared record would break the table's ownership.
    if (!record || GetCurRowByData(record) >= 0) return false;
    // Done before the insertion, so messages that the new record already carries are left as they
    // are.
    refreshResultTip(1, row);
    if (row < 0 || row >= GetCurBomSize()) {
        m_rows.push_back(record);
    } else {
        m_rows.insert(m_rows.begin() + row, record);
    }
    return true;
}

// Frees the record as well as removing it; a caller's pointer to it is invalid afterwards.
int FileEditOperate::DeleteRowData(int row) {
    if (row < 0 || row >= GetCurBomSize()) return -1;
    refreshResultTip(0, row);
    delete m_rows[static_cast<size_t>(row)];
    m_rows.erase(m_rows.begin() + row);
    return 0;
}

namespace {

// The indices from the largest down, each once, so that deleting one does
// not move the next.
std::vector<int> DescendingOnce(std::vector<int> indices) {
    // Sorting also brings equal indices together, which unique needs: {2, 5, 2} becomes {5, 2}.
    std::sort(indices.begin(), indices.end(), [](int a, int b) { return a > b; });
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

}  // namespace

void FileEditOperate::DeleteMutiRowData(std::vector<int> rows) {
    // Each deletion renumbers the references against the table as it is at that moment. Deleting 5
    // and then 2 turns a reference to row number 7 into 6 and then 5. Indices outside the table
    // are refused one by one without stopping the rest.
    for (int row : DescendingOnce(std::move(rows))) DeleteRowData(row);
}

void FileEditOperate::AddColData(int col) {
    if (col < 0) return;
    for (STUFILEDATA* record : m_rows) {
        auto& cells = record->cells;
        // Clamped for short rows: column 5 in a row of three cells inserts at position 3, the end.
        const size_t at = std::min(static_cast<size_t>(col), cells.size());
        cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(at), std::string());
    }
}

int FileEditOperate::DeleteColData(int col) {
    // Tested before the cast to size_t below, which would turn a negative column into a huge one.
    if (col < 0) return -1;
    bool found = false;
    for (STUFILEDATA* record : m_rows) {
        auto& cells = record->cells;
        if (static_cast<size_t>(col) >= cells.size()) continue;
        cells.erase(cells.begin() + col);
        found = true;
    }
    return found ? 0 : -1;
}

void FileEditOperate::DeleteMutiColData(std::vector<int> cols) {
    for (int col : DescendingOnce(std::move(cols))) DeleteColData(col);
}

void FileEditOperate::ModifyBomInfo(int row, int col, std::string text) {
    STUFILEDATA* record = GetCurDataByRow(row);
    // An address outside the table is ignored silently; the row is not widened to reach it.
    if (!record || col < 0 || static_cast<size_t>(col) >= record->cells.size()) return;
    record->cells[static_cast<size_t>(col)] = std::move(text);
}

namespace {

std::string JoinTexts(const std::vector<std::string>& pieces, const char* separator) {
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) out += (i ? separator : "") + pieces[i];
    return out;
}

// A row number as atoi reads it (leading blanks, a sign, digits); false for
// no number or one outside int.
bool ReadRowNumber(const std::string& text, long long& n) {
    size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos) return false;
    // from_chars takes a minus sign but not a plus sign, so a plus is skipped by hand.
    if (text[i] == '+') ++i;
    int value = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec != std::errc()) return false;
    // Widened to long long so that the caller's n - 1 and n - 2 cannot overflow, even for the
    // smallest int.
    n = value;
    return true;
}

// One item "text[n,m]" after a row was inserted or deleted at row; empty
// when no reference is left. An item without "[" before its last character
// is kept as it is.
std::string RenumberItem(const std::string& item, bool insert, long long row) {
    const size_t open = item.find('[');
    if (open == std::string::npos || open + 1 >= item.size()) return item;
    std::vector<std::string> kept;
    // The last character is dropped as the closing bracket without being looked at: "R1[2,5]"
    // yields "2,5".
    for (const std::string& piece : SplitStr(item.substr(open + 1, item.size() - open - 2), ",")) {
        long long n = 0;
        if (!ReadRowNumber(piece, n)) continue;
        // Texts count rows from 1 and row counts from 0, so w is the zero-based form of n. For
        // "R1[2,5]", inserting at row 1 gives "R1[3,6]"; deleting row 1 drops the 2 and turns the
        // 5 into 4, giving "R1[4]".
        long long w = n - 1;
        if (insert && w >= row) w = n;
        if (!insert && w == row) continue;
        if (!insert && w > row) w = n - 2;
        // A number of 0 or less names no table row and is dropped.
        if (w < 0) continue;
        kept.push_back(std::to_string(w + 1));
    }
    return kept.empty() ? std::string() : item.substr(0, open) + "[" + JoinTexts(kept, ",") + "]";
}

}  // namespace

// Works on the message text alone: it is split at ":" into items, each is renumbered, and the
// survivors are joined again. Deleting row 1 turns "R1[2]:C3[2,5]" into "C3[4]". Rows without such
// a message are left untouched.
void FileEditOperate::refreshResultTip(int insert, int row) {
    for (STUFILEDATA* record : m_rows) {
        auto& result = record->result;
        const auto found = result.messages.find(kBomFlagRepeatedDesignator);
        if (found == result.messages.end()) continue;
        const std::string text = JoinTexts(found->second, "\n");
        if (text.empty()) continue;
        std::vector<std::string> items;
        for (const std::string& item : SplitStr(text, ":")) {
            std::string rebuilt = RenumberItem(item, insert != 0, row);
            if (!rebuilt.empty()) items.push_back(std::move(rebuilt));
        }
        const std::string rebuilt = JoinTexts(items, ":");
        if (!rebuilt.empty()) {
            // However many messages there were, one joined message replaces them.
            found->second = {rebuilt};
            continue;
        }
        // With no reference left, the message and its flag go together, so neither outlasts the
        // other.
        result.messages.erase(found);
        result.flags &= ~kBomFlagRepeatedDesignator;
        // If that was the only flag, the row is marked as checked instead of being left with 0.
        if (result.flags == 0) result.flags = kBomFlagChecked;
    }
}

// ---- the column catalogue ----

void FileEditOperate::SetBomTitle(const std::vector<STUCOLNAME>& titles) { m_colManagement.SetBomTitle(titles); }

void FileEditOperate::GetBomTitleData(std::vector<STUCOLNAME>& out, int mode) const {
    out.clear();
    m_colManagement.GetBomTitleData(out, mode);
}

void FileEditOperate::ResetColState() { m_colManagement.ResetColState(); }
int FileEditOperate::GetColByCode(int code) const { return m_colManagement.GetColStateByCode(code); }
// Gives -1 both for an unknown name and for an unassigned one; GetColByCode tells the two apart.
int FileEditOperate::GetColByName(const std::string& name) const { return m_colManagement.GetColByName(name); }
std::string FileEditOperate::GetNameByCode(int code) const { return m_colManagement.GetNameByCode(code); }
int FileEditOperate::GetCodeByName(const std::string& name) const { return m_colManagement.GetCodeByName(name); }
std::string FileEditOperate::GetNameByCol(int col) const { return m_colManagement.GetNameByCol(col); }
std::string FileEditOperate::GetExportNameByCol(int col) const { return m_colManagement.GetExportNameByCol(col); }
void FileEditOperate::SetColAlias(int col, const std::string& name) { m_colManagement.SetColAlias(col, name); }
void FileEditOperate::UpdataExcelCol(const std::string& name, int col) { m_colManagement.UpdataExcelCol(name, col); }
void FileEditOperate::UpdataExcelTitle(int col) { m_colManagement.UpdataExcelTitle(col); }
bool FileEditOperate::IsExcelTile(const std::string& name) const { return m_colManagement.IsExcelTile(name); }

void FileEditOperate::GetExcelColName(std::vector<std::string>& out) const {
    // The catalogue does not know the sheet's width, so the widest row supplies it.
    m_colManagement.GetExcelColName(out, GetMaxColCount());
}

void FileEditOperate::GetNoSetExcelData(std::vector<STUCOLNAME>& out, const std::vector<STUCOLNAME>& titles) const {
    m_colManagement.GetNoSetExcelData(out, titles, GetMaxColCount());
}
