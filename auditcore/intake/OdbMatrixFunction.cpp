/*
 * Derives layer functions from the rows of an ODB++ matrix. MatrixFunctions puts the rows in stack
 * order, finds the outermost copper rows and judges the others by their place relative to these.
 * ApplyMatrixFunctions hands the result on to be applied to the layers.
 */
#include "auditcore/intake/OdbMatrixFunction.h"

#include <algorithm>
#include <string>

#include "boardkit/model/ZrLayer.h"

namespace {

// A missing key reads the same as an empty value.
std::string Field(const OdbKeyMap& block, const char* key) {
    const auto it = block.find(key);
    return it == block.end() ? std::string() : it->second;
}

// The ROW number of a block; 0 when it has none or it is not a number.
int RowNumber(const OdbKeyMap& block) {
    // At most 9 digits are accepted, so the value fits an int and stoi cannot throw.
    const std::string row = Field(block, "ROW");
    if (row.empty() || row.size() > 9 || !std::all_of(row.begin(), row.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoi(row);
}

// The rows in stack order: by ROW number when every row has one.
std::vector<MatrixLayer> InRowOrder(std::vector<MatrixLayer> rows) {
    // One row without a positive number is enough to keep the given order for the whole list,
    // since a partly numbered list has no reliable order.
    const bool numbered =
        std::all_of(rows.begin(), rows.end(), [](const MatrixLayer& r) { return RowNumber(r.block) > 0; });
    if (numbered)
        std::stable_sort(rows.begin(), rows.end(), [](const MatrixLayer& a, const MatrixLayer& b) {
            return RowNumber(a.block) < RowNumber(b.block);
        });
    return rows;
}

FileFunction::Kind SurfaceKind(const std::string& type) {
    if (type == "SOLDER_MASK") return FileFunction::kSolderMask;
    if (type == "SILK_SCREEN") return FileFunction::kLegend;
    if (type == "SOLDER_PASTE") return FileFunction::kPaste;
    return FileFunction::kNone;
}

}  // namespace

std::vector<DeclaredLayer> MatrixFunctions(const std::vector<MatrixLayer>& rows) {
    const std::vector<MatrixLayer> stack = InRowOrder(rows);
    const auto isCopper = [](const MatrixLayer& r) { return IsBoardCopperRow(r.block); };
    const auto first = std::find_if(stack.begin(), stack.end(), isCopper);
    const auto last = std::find_if(stack.rbegin(), stack.rend(), isCopper);
    std::vector<DeclaredLayer> declared;
    if (first == stack.end()) return declared;
    const std::size_t top = static_cast<std::size_t>(first - stack.begin());
    // Turns the reverse position into a forward index: with 5 rows and the last copper at index 3,
    // the reverse distance is 1 and 5 - 1 - 1 gives 3.
    const std::size_t bottom = stack.size() - 1 - static_cast<std::size_t>(last - stack.rbegin());
    int copperIndex = 0;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const MatrixLayer& row = stack[i];
        if (!row.layer || Field(row.block, "CONTEXT") != "BOARD") continue;
        const std::string type = Field(row.block, "TYPE");
        FileFunction function;
        if (IsBoardCopperRow(row.block)) {
            function.kind = FileFunction::kCopper;
            function.copperIndex = ++copperIndex;
            // Top is tested first, so a lone copper row counts as top.
            function.side = i == top ? FileFunction::kTop : i == bottom ? FileFunction::kBottom : FileFunction::kInner;
            function.negative = Field(row.block, "POLARITY") == "NEGATIVE";
        } else if (SurfaceKind(type) != FileFunction::kNone && (i < top || i > bottom)) {
            function.kind = SurfaceKind(type);
            function.side = i < top ? FileFunction::kTop : FileFunction::kBottom;
        } else if (type == "ROUT") {
            function.kind = FileFunction::kProfile;
        } else {
            continue;
        }
        declared.push_back({row.layer, function});
    }
    return declared;
}

bool ApplyMatrixFunctions(const std::vector<MatrixLayer>& rows) {
    const std::vector<DeclaredLayer> declared = MatrixFunctions(rows);
    // An old name that is already set is kept; an empty one takes the current name before the
    // functions are applied.
    for (const DeclaredLayer& d : declared)
        if (*d.layer->GetOldName() == L'\0') d.layer->SetOldName(d.layer->GetName());
    ApplyDeclaredFunctions(declared);
    // False tells the caller that the matrix declared nothing.
    return !declared.empty();
}
