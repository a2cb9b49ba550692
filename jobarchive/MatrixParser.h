#pragma once

#include <map>
#include <string>
#include <vector>

#include "boardkit/model/ZrLayer.h"
#include "jobarchive/Parser.h"

using OdbKeyMap = std::map<std::string, std::string>;

// The blocks of a job's matrix file, in file order: each element holds the
// keys and values of one STEP or LAYER block.
struct MatrixLists {
    std::vector<OdbKeyMap> steps;
    std::vector<OdbKeyMap> layers;
};

// Reads "matrix/matrix" of a job folder. A line that begins with "STEP {" or
// "LAYER {" opens a block, a line whose first character is "}" closes it;
// key lines inside are trimmed and split at their last "=". Lines outside
// blocks, a block without keys and a block never closed add nothing.
class MatrixParser : public Parser {
public:
    explicit MatrixParser(std::wstring jobFolder);

    // Fills both lists (emptied first); they stay empty when the file cannot
    // be opened.
    void Parse(MatrixLists& lists);

private:
    enum State : int { kInStep = 0, kInLayer = 1, kOutside = 2 };

    OdbKeyMap m_stepEntries;
    OdbKeyMap m_layerEntries;
    int m_state = kOutside;
    MatrixLists* m_pResult = nullptr;
};

// A layer of the model with the matrix LAYER block it was read from.
struct MatrixLayer {
    ZrLayer* layer = nullptr;
    OdbKeyMap block;
};

// Whether a LAYER block is copper of the board: CONTEXT BOARD and TYPE
// SIGNAL, POWER_GROUND or MIXED. The rows of these layers are the stack:
// the first is the top, the last the bottom.
bool IsBoardCopperRow(const OdbKeyMap& layer);

// The model's layer type of a matrix LAYER block: CONTEXT exactly "MISC"
// gives 9 whatever the TYPE, otherwise TYPE SIGNAL 0, SOLDER_MASK 1,
// SILK_SCREEN 2, DRILL 3, ROUT 5, SOLDER_PASTE 6, MASK 8 and anything else 9.
LayerType MatrixLayerType(const OdbKeyMap& layer);

// Reads "misc/info" of a job folder into a key map: a line split at "=" into
// exactly two pieces gives a key and a value, both trimmed of white space.
// Lines without "=", with a second "=" or with an empty value are ignored.
class MiscInfoParser : public Parser {
public:
    explicit MiscInfoParser(std::wstring jobFolder) : Parser(std::move(jobFolder)) {}

    // Adds the usable lines to the map, replacing earlier values; nothing when
    // the file cannot be opened.
    void Parse(OdbKeyMap& info);
};

// The unit code of a job from its misc/info keys: 2 (millimetre) when
// "UNITS" is "MM", 1 (inch) otherwise.
int JobUnitCode(const OdbKeyMap& info);
