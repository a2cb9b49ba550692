// The column recognition of the BOM sheet: which sheet column holds which
// BOM column kind, from the heading keywords and, failing those, from the
// contents of the first rows.
#include <algorithm>
#include <memory>
#include <set>

#include "auditcore/bomsmt/BomText.h"
#include "auditcore/bomsmt/DesignatorList.h"
#include "auditcore/bomsmt/FileEditOperate.h"

namespace {

// A keyword test: the heading equals the word (exact) or contains it.
struct HeadingWord {
    bool exact;
    const char* word;
};

enum HeadingGroup {
    kGroupValue,
    kGroupFootprint,
    kGroupDesignator,
    kGroupQuantity,
    kGroupDescription,
    kGroupPartNumber,
    kGroupMaterialType,
    kGroupManufacturer,
    kGroupItem,
    kGroupCount
};

// The keyword lists of the groups, in the order the groups are tried.
const std::vector<HeadingWord>& GroupWords(int group) {
    static const std::vector<HeadingWord> kWords[kGroupCount] = {
        {{false, "comment"}, {true, "part"}, {true, "part type"}, {false, "value"}, {false, "值"},
         {true, "maktx"}, {true, "comp_value"}, {true, "元件"}, {false, "规格"}, {false, "参数"},
         {true, "型号"}, {true, "元件名称"}, {true, "元器件"}},
        {{false, "封装"}, {true, "pattern"}, {false, "package"}, {true, "cell"}, {true, "case"},
         {true, "libref"}, {true, "sym_name"}, {false, "footprint"}, {false, "decal"}},
        {{false, "designator"}, {false, "desginator"}, {true, "ref."}, {false, "reference"},
         {true, "components"}, {false, "器件编号"}, {true, "编号"}, {true, "parts"}, {false, "代号"},
         {false, "标号"}, {false, "位号"}, {false, "位置"}, {true, "loctop"}, {true, "locbot"},
         {false, "refdes"}, {false, "丝印"}, {false, "参考编号"}, {false, "定位"}, {false, "号位"},
         {false, "符号"}, {false, "参考号"}, {true, "location"}, {false, "ref_des"}, {false, "ref des"},
         {true, "refs"}, {true, "ref"}},
        {{true, "ea"}, {true, "consum"}, {true, "quantity"}, {true, "quartity"}, {false, "qty"},
         {false, "用量"}, {false, "数量"}, {false, "quant"}, {true, "unit/pcs"}},
        {{false, "mark"}, {true, "备注"}, {true, "描述"}, {false, "说明"}, {false, "descript"},
         {true, "desc."}, {true, "desc"}},
        {{true, "匹配型号"}, {true, "part number"}, {true, "mpn"}, {false, "p/n"}, {true, "物料编号"},
         {false, "partnumber"}, {false, "编码"}, {false, "物料名称"}, {false, "mfg part"}, {true, "device"},
         {true, "具体型号"}, {false, "part_number"}, {false, "mfgr_pt"},
         {false, "mfr part"}, {false, "manufacturer part"}, {false, "mfr_pn"}},
        {{true, "material type"}, {true, "名称"}, {true, "原件名称"}, {true, "产品分类"}, {true, "元件种类"},
         {true, "器件名称"}, {true, "种类"}, {true, "商品分类"}, {true, "part_class"}, {true, "part class"}},
        {{true, "品牌"}, {true, "厂家"}, {true, "厂商"}, {false, "manufacturer"}, {false, "mfgr"}, {true, "mfr"}},
        {{true, "item"}, {true, "序号"}, {true, "#"}, {true, "no."}, {true, "pos"}, {true, "查找编号"},
         {true, "item_no"}, {true, "item no"}, {true, "item #"}},
    };
    return kWords[group];
}

bool Has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

int FindGroup(const std::string& heading) {
    for (int group = 0; group < kGroupCount; ++group) {
        for (const HeadingWord& test : GroupWords(group)) {
            if (test.exact ? heading == test.word : Has(heading, test.word)) return group;
        }
    }
    return -1;
}

// One sheet column during the content pass.
struct ColumnCandidate {
    bool taken = false;
    std::vector<std::unique_ptr<BomTitleAnalysisBase>> recognisers;
    const BomTitleAnalysisBase* best = nullptr;  // highest count, the earlier on ties
};

void ChooseBest(ColumnCandidate& candidate) {
    for (const auto& recogniser : candidate.recognisers) {
        if (!candidate.best || recogniser->hitCount > candidate.best->hitCount) candidate.best = recogniser.get();
    }
}

// The untaken column whose best recogniser votes for the name with the
// highest count (the leftmost on ties), at least 1; -1 without one.
int StrongestColumn(const std::vector<ColumnCandidate>& columns, const std::string& name) {
    int chosen = -1;
    for (size_t c = 0; c < columns.size(); ++c) {
        const ColumnCandidate& column = columns[c];
        if (column.taken || !column.best || column.best->titleName != name || column.best->hitCount < 1) continue;
        if (chosen < 0 || column.best->hitCount > columns[static_cast<size_t>(chosen)].best->hitCount) {
            chosen = static_cast<int>(c);
        }
    }
    return chosen;
}


// Every kind but the quantity goes to its strongest untaken column.
void AssignByStrength(NewBomColManagement& catalogue, std::vector<ColumnCandidate>& columns) {
    const int count = catalogue.GetTitleCount();
    for (int code = 0; code < count; ++code) {
        const std::string name = catalogue.GetNameByCode(code);
        if (code == kBomColQuantity || name.empty() || catalogue.GetColStateByCode(code) != -1) continue;
        const int col = StrongestColumn(columns, name);
        if (col < 0) continue;
        catalogue.SetColState(name, col);
        columns[static_cast<size_t>(col)].taken = true;
    }
}

// The untaken columns voting for the quantity, from the highest index down.
std::vector<int> QuantityCandidates(const std::vector<ColumnCandidate>& columns, const std::string& quantity) {
    std::vector<int> candidates;
    if (quantity.empty()) return candidates;
    for (int c = static_cast<int>(columns.size()) - 1; c >= 0; --c) {
        const ColumnCandidate& column = columns[static_cast<size_t>(c)];
        if (!column.taken && column.best && column.best->titleName == quantity && column.best->hitCount >= 1) {
            candidates.push_back(c);
        }
    }
    return candidates;
}

// How the cells of one sheet column read as designator lists.
struct DesignatorListCount {
    int lists = 0;   // cells that are designator lists
    int others = 0;  // other cells with text
    int designators = 0;
    int repeats = 0;  // designators an earlier cell of the column already named
};

// A designator of a list: one to four letters, then a number that does not
// start with 0 (a package name such as C0402 reads otherwise).
bool IsListDesignator(const std::string& item) {
    std::string prefix;
    int number = 0;
    if (ParseDesignator(item, prefix, number) != 0 || prefix.empty() || prefix.size() > 4) return false;
    const std::size_t digit = item.find_first_of("0123456789");
    return digit != std::string::npos && item[digit] != '0';
}

bool ReadsAsDesignatorList(const std::string& cell, std::vector<std::string>& items) {
    items.clear();
    ExpandDesignators(cell, items);
    if (items.empty()) return false;
    for (const std::string& item : items)
        if (!IsListDesignator(item)) return false;
    return true;
}

DesignatorListCount CountDesignatorLists(const std::vector<STUFILEDATA*>& rows, size_t col, size_t rowLimit) {
    DesignatorListCount count;
    std::set<std::string> seen;
    std::vector<std::string> items;
    for (size_t r = 0; r < rows.size() && r < rowLimit; ++r) {
        const auto& cells = rows[r]->cells;
        if (col >= cells.size() || cells[col].empty()) continue;
        if (!ReadsAsDesignatorList(cells[col], items)) {
            ++count.others;
            continue;
        }
        ++count.lists;
        for (const std::string& item : items) {
            ++count.designators;
            if (!seen.insert(item).second) ++count.repeats;
        }
    }
    return count;
}

// A column of designator lists: at least two of them, two thirds of its
// cells with text (the heading and a title or total row may not be), and
// designators that hardly repeat (a column of package names repeats them).
bool IsDesignatorListColumn(const DesignatorListCount& count) {
    return count.lists >= 2 && count.lists * 3 >= (count.lists + count.others) * 2 &&
           count.repeats * 10 <= count.designators;
}

}  // namespace

int FileEditOperate::DesignatorListColumn(int width) const {
    // A designator column that holds designator lists stays (a column of
    // part numbers such as LM358 may read as lists too).
    const int current = m_colManagement.GetColStateByCode(kBomColDesignator);
    if (current >= 0 && IsDesignatorListColumn(CountDesignatorLists(m_rows, static_cast<size_t>(current), 50)))
        return current;
    int chosen = -1;
    DesignatorListCount best;
    for (int c = 0; c < width; ++c) {
        const DesignatorListCount count = CountDesignatorLists(m_rows, static_cast<size_t>(c), 50);
        if (!IsDesignatorListColumn(count)) continue;
        if (chosen < 0 || count.lists > best.lists ||
            (count.lists == best.lists && count.designators > best.designators)) {
            chosen = c;
            best = count;
        }
    }
    return chosen;
}

bool FileEditOperate::KindIsFree(int code) const { return m_colManagement.GetColStateByCode(code) == -1; }

int FileEditOperate::HeadingCode(const std::string& rowText, const std::string& heading) {
    const int partNumber = KindIsFree(kBomColPartNumber1) ? kBomColPartNumber1 : kBomColPartNumber2;
    switch (FindGroup(heading)) {
        case kGroupValue:
            if (heading == "型号" && (Has(rowText, "参数") || Has(rowText, "comment") || Has(rowText, "value") ||
                                      Has(rowText, "part") || Has(rowText, "规格"))) {
                return partNumber;
            }
            if (heading == "comment" && Has(rowText, "规格")) return -1;
            if (Has(heading, "comment") && Has(rowText, "value")) return -1;
            return kBomColValue;
        case kGroupFootprint:
            return heading == "libref" && Has(rowText, "footprint") ? -1 : kBomColFootprint;
        case kGroupDesignator:
            return heading == "编号" && Has(rowText, "参考号") ? -1 : kBomColDesignator;
        case kGroupQuantity:
            return kBomColQuantity;
        case kGroupDescription:
            return KindIsFree(kBomColDescription1) ? kBomColDescription1 : kBomColDescription2;
        case kGroupPartNumber:
            return heading == "part number" && Has(rowText, "p/n") ? kBomColValue : partNumber;
        case kGroupMaterialType:
            if (heading == "原件名称") return KindIsFree(kBomColDesignator) ? kBomColDesignator : kBomColMaterialType;
            return kBomColMaterialType;
        case kGroupManufacturer:
            return kBomColManufacturer;
        case kGroupItem:
            return kBomColItem;
        default:
            return -1;
    }
}

bool FileEditOperate::MatchColByHeadFeature(std::string rowText, std::string heading, int& code) {
    code = -1;
    if (heading.empty()) return false;
    // Lowering touches the ASCII letters only; the Chinese keywords are
    // compared as UTF-8 bytes, which is a comparison of characters.
    code = HeadingCode(ToLowerStr(rowText), ToLowerStr(heading));
    return code >= 0;
}

int FileEditOperate::AnalysisByBomTitil() {
    std::vector<STUCOLNAME> entries;
    m_colManagement.GetBomTitleData(entries, 0);
    if (entries.empty()) return 0;
    int assigned = 0;  // over all rows: a kind found above the heading row counts
    for (const STUFILEDATA* record : m_rows) {
        const std::string rowText = JoinStrings(" ", record->cells);
        for (size_t i = 0; i < record->cells.size(); ++i) {
            int code = -1;
            if (record->cells[i].empty() || !MatchColByHeadFeature(rowText, record->cells[i], code)) continue;
            if (!KindIsFree(code)) continue;
            ++assigned;
            m_colManagement.SetColStateByCode(code, static_cast<int>(i));
        }
        if (assigned >= 3) return assigned;
    }
    return assigned;
}

int FileEditOperate::GetMatchColFromQuantityCol(const std::vector<int>& candidates) {
    if (candidates.empty()) return -1;
    if (candidates.size() == 1) return candidates.front();
    for (int col : candidates) {
        int digits = 0, steps = 0, jumps = 0, breaks = 0, previous = -1;
        for (const STUFILEDATA* record : m_rows) {
            if (col < 0 || static_cast<size_t>(col) >= record->cells.size()) continue;
            const int value = ReadDigitsValue(record->cells[static_cast<size_t>(col)]);
            if (value < 0) {  // also a digit run beyond the int range
                if (digits > 0 && previous != -1) ++breaks;
                previous = -1;
                continue;
            }
            ++digits;
            if (previous == -1) {
                previous = value;
            } else if (value == previous + 1) {
                ++steps;
                ++previous;
            } else {
                previous = value;
                ++jumps;
            }
        }
        if (breaks <= 3 && jumps >= 1 && digits >= 1 && steps < 10) return col;
    }
    return -1;
}

BomTitleAnalysisBase* FileEditOperate::GetBomAnalysisInstance(int code, std::string name) {
    switch (code) {
        case kBomColValue:
            return new SpecificationAnaylsis(std::move(name));
        case kBomColFootprint:
            return new FootprintAnaylsis(std::move(name));
        case kBomColQuantity:
            return new QuantityAnaylsis(std::move(name));
        case kBomColDesignator:
            return new DesignatorAnaylsis(std::move(name));
        default:
            return nullptr;
    }
}

void FileEditOperate::AnalysisColTitle() {
    RefreshProgress(0, 1, 60.0);
    const int width = GetMaxColCount();
    if (m_rows.empty() || width <= 0) return;
    const bool enough = AnalysisByBomTitil() >= 3;
    RefreshProgress(0, 1, 75.0);
    if (!enough && !AnalysisByContent(width)) return;
    // The column of designator lists holds the designators, whatever its
    // heading said and whatever the content pass guessed.
    const int designators = DesignatorListColumn(width);
    if (designators >= 0) m_colManagement.SetColStateByCode(kBomColDesignator, designators);
    RefreshProgress(0, 1, 100.0);
}

bool FileEditOperate::AnalysisByContent(int width) {
    std::vector<STUCOLNAME> kinds;
    std::vector<STUCOLNAME> assignedKinds;
    m_colManagement.GetBomTitleData(kinds, 0);
    m_colManagement.GetBomTitleData(assignedKinds, 1);
    if (kinds.empty()) return false;
    std::set<int> assignedCols;
    for (const STUCOLNAME& entry : assignedKinds) assignedCols.insert(entry.col);

    std::vector<ColumnCandidate> columns(static_cast<size_t>(width));
    for (ColumnCandidate& column : columns) {
        for (const STUCOLNAME& entry : kinds) {
            if (BomTitleAnalysisBase* recogniser = GetBomAnalysisInstance(entry.code, entry.name)) {
                column.recognisers.emplace_back(recogniser);
            }
        }
    }
    const size_t rows = std::min<size_t>(m_rows.size(), 50);
    for (size_t r = 0; r < rows; ++r) {
        const auto& cells = m_rows[r]->cells;
        // A row is read up to the first column that already has a kind.
        for (size_t c = 0; c < cells.size() && c < columns.size(); ++c) {
            if (assignedCols.count(static_cast<int>(c))) break;
            if (cells[c].empty()) continue;
            for (auto& recogniser : columns[c].recognisers) recogniser->AnalysisCell(cells[c]);
        }
    }
    for (ColumnCandidate& column : columns) ChooseBest(column);
    AssignByStrength(m_colManagement, columns);

    const std::string quantity = m_colManagement.GetNameByCode(kBomColQuantity);
    const int chosen = GetMatchColFromQuantityCol(QuantityCandidates(columns, quantity));
    if (chosen >= 0) {
        if (KindIsFree(kBomColQuantity)) m_colManagement.SetColState(quantity, chosen);
        columns[static_cast<size_t>(chosen)].taken = true;
    }
    // Without a value column the footprint column is read as the values.
    const int footprint = m_colManagement.GetColStateByCode(kBomColFootprint);
    if (KindIsFree(kBomColValue) && footprint >= 0) m_colManagement.SetColStateByCode(kBomColValue, footprint);
    return true;
}

