/*
 * Maps column kinds to sheet columns through a list of titles, each holding a code, a name, an
 * export name and its zero-based column, or -1 when unassigned. The setters first take the column
 * away from another title, which keeps a column from having two titles. Lookups search the list
 * from the front and return the first match. Columns without a title are shown under spreadsheet
 * letters. SetBomTitle has to supply the list first, since assignments only change titles already
 * in it.
 */
#include "auditcore/bomsmt/NewBomColManagement.h"

#include <algorithm>

void NewBomColManagement::SetBomTitle(const std::vector<STUCOLNAME>& titles) {
    titles_ = titles;
}

// Mode 1 takes the assigned titles, the blank kind included; mode 2 the unassigned ones without
// it; any other mode all titles except the blank kind.
void NewBomColManagement::GetBomTitleData(std::vector<STUCOLNAME>& out, int mode) const {
    out.clear();
    for (const STUCOLNAME& t : titles_) {
        bool take = t.code != kBomColBlank;
        if (mode == 1) {
            take = t.col >= 0;
        } else if (mode == 2) {
            take = t.col < 0 && t.code != kBomColBlank;
        }
        if (take) out.push_back(t);
    }
}

int NewBomColManagement::GetTitleCount() const {
    return static_cast<int>(titles_.size());
}

void NewBomColManagement::ResetColState() {
    for (STUCOLNAME& t : titles_) t.col = -1;
}

template <typename IsTarget>
void NewBomColManagement::ReleaseColumn(int col, IsTarget isTarget) {
    for (STUCOLNAME& t : titles_) {
        // Stops at the first other holder, relying on there being at most one. The target itself
        // is spared. For column -1 the step changes nothing, since the title found is already
        // unassigned.
        if (t.col == col && !isTarget(t)) {
            t.col = -1;
            return;
        }
    }
}

void NewBomColManagement::SetColStateByCode(int code, int col) {
    ReleaseColumn(col, [code](const STUCOLNAME& t) { return t.code == code; });
    // The release has already happened, so an unknown code leaves the column without a title.
    const int at = IndexOfCode(code);
    if (at >= 0) titles_[static_cast<std::size_t>(at)].col = col;
}

void NewBomColManagement::SetColState(const std::string& name, int col) {
    // As with codes, a name that is not in the list only frees the column.
    ReleaseColumn(col, [&name](const STUCOLNAME& t) { return t.name == name; });
    const int at = IndexOfName(name);
    if (at >= 0) titles_[static_cast<std::size_t>(at)].col = col;
}

int NewBomColManagement::GetColStateByCode(int code) const {
    const STUCOLNAME* t = FindByCode(code);
    // -2 means no such title, -1 a title without a column.
    return t ? t->col : -2;
}

int NewBomColManagement::GetColState(const std::string& name) const {
    const STUCOLNAME* t = FindByName(name);
    return t ? t->col : -2;
}

int NewBomColManagement::GetColByName(const std::string& name) const {
    // An empty name is refused before the search, as it would match a title whose name is empty.
    const STUCOLNAME* t = name.empty() ? nullptr : FindByName(name);
    return t ? t->col : -1;
}

int NewBomColManagement::GetCodeByName(const std::string& name) const {
    const STUCOLNAME* t = name.empty() ? nullptr : FindByName(name);
    return t ? t->code : -1;
}

std::string NewBomColManagement::GetNameByCode(int code) const {
    const STUCOLNAME* t = code < 0 ? nullptr : FindByCode(code);
    return t ? t->name : std::string();
}

std::string NewBomColManagement::GetExportNameByCode(int code) const {
    const STUCOLNAME* t = code < 0 ? nullptr : FindByCode(code);
    return t ? t->exportName : std::string();
}

std::string NewBomColManagement::GetNameByCol(int col) const {
    // Without the test, -1 would find the first unassigned title and return its name for a column
    // that does not exist.
    const STUCOLNAME* t = col < 0 ? nullptr : FindByCol(col);
    return t ? t->name : std::string();
}

std::string NewBomColManagement::GetExportNameByCol(int col) const {
    const STUCOLNAME* t = col < 0 ? nullptr : FindByCol(col);
    return t ? t->exportName : std::string();
}

bool NewBomColManagement::IsTitle(const std::string& name) const {
    return FindByName(name) != nullptr;
}

// Follows the removal of one sheet column. For column 3, the title on 3 becomes unassigned, one on
// 5 moves to 4 and one on 2 stays. The column must not be negative: -1 would shift every assigned
// title. For several removals, call it from the highest column down.
void NewBomColManagement::UpdataExcelTitle(int col) {
    for (STUCOLNAME& t : titles_) {
        if (t.col == col) {
            t.col = -1;
        } else if (t.col > col) {
            --t.col;
        }
    }
}

std::string NewBomColManagement::ConvertToTitle(int n) {
    std::string letters;
    while (n > 0) {
        // The letters have no zero digit, hence n - 1 in both steps: 26 gives "Z", and 28 gives
        // "B", then 1 gives "A", so "AB". Zero or less gives an empty text.
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    return letters;
}

void NewBomColManagement::GetExcelColTitle(std::vector<std::string>& out, int count) {
    out.clear();
    for (int n = 1; n <= count; ++n) out.push_back(ConvertToTitle(n));
}

void NewBomColManagement::GetNewBomTitle(std::vector<std::string>& out, int count) const {
    // Every column gets its letters first, then assigned titles overwrite theirs. Positions at or
    // past count are skipped, as they would index outside the list.
    GetExcelColTitle(out, count);
    for (const STUCOLNAME& t : titles_)
        if (t.col >= 0 && t.col < count) out[static_cast<std::size_t>(t.col)] = t.name;
}

void NewBomColManagement::SetColAlias(int col, const std::string& name) {
    SetColState(name, col);
}

void NewBomColManagement::UpdataExcelCol(const std::string& name, int col) {
    SetColState(name, col);
}

bool NewBomColManagement::IsExcelTile(const std::string& name) const {
    return IsTitle(name);
}

void NewBomColManagement::GetExcelColName(std::vector<std::string>& out, int columnCount) const {
    GetNewBomTitle(out, columnCount);
}

void NewBomColManagement::GetNoSetExcelData(std::vector<STUCOLNAME>& out, const std::vector<STUCOLNAME>& titles,
                                            int columnCount) const {
    out.clear();
    std::vector<std::string> headings;
    GetNewBomTitle(headings, columnCount);
    for (std::size_t i = 0; i < headings.size(); ++i) {
        // Compares names, not positions: a column is left out only when its displayed heading
        // occurs in titles. An untitled column is thus listed under its letters, and an empty
        // titles list returns every column.
        const bool named = std::any_of(titles.begin(), titles.end(),
                                       [&](const STUCOLNAME& t) { return t.name == headings[i]; });
        if (!named) out.push_back(STUCOLNAME{static_cast<int>(i), -1, headings[i], std::string()});
    }
}

template <typename Matches>
int NewBomColManagement::IndexWhere(Matches matches) const {
    for (std::size_t i = 0; i < titles_.size(); ++i)
        if (matches(titles_[i])) return static_cast<int>(i);
    return -1;
}

int NewBomColManagement::IndexOfCode(int code) const {
    return IndexWhere([code](const STUCOLNAME& t) { return t.code == code; });
}

int NewBomColManagement::IndexOfName(const std::string& name) const {
    return IndexWhere([&name](const STUCOLNAME& t) { return t.name == name; });
}

// The pointer leads into the title list, so it must not be kept across SetBomTitle.
const STUCOLNAME* NewBomColManagement::FindByCode(int code) const {
    const int at = IndexOfCode(code);
    return at < 0 ? nullptr : &titles_[static_cast<std::size_t>(at)];
}

const STUCOLNAME* NewBomColManagement::FindByName(const std::string& name) const {
    const int at = IndexOfName(name);
    return at < 0 ? nullptr : &titles_[static_cast<std::size_t>(at)];
}

const STUCOLNAME* NewBomColManagement::FindByCol(int col) const {
    // Column -1 would match any unassigned title; the callers exclude negative columns.
    const int at = IndexWhere([col](const STUCOLNAME& t) { return t.col == col; });
    return at < 0 ? nullptr : &titles_[static_cast<std::size_t>(at)];
}
