/*
 * Reads a job folder's matrix and misc/info files into string maps and interprets single entries
 * of those maps. MatrixParser walks its file as a small state machine, gathering keys in one of
 * two maps until the block ends and then adding that map to the caller's lists. The free functions
 * take such a map and answer with a layer type, a copper test or a unit code, so they need neither
 * a file nor a parser object.
 */
#include "jobarchive/MatrixParser.h"

#include "boardkit/model/ZrLineReader.h"
#include "boardkit/model/ZrStringUtil.h"

MatrixParser::MatrixParser(std::wstring jobFolder) : Parser(std::move(jobFolder)) {}

void MatrixParser::Parse(MatrixLists& lists) {
    // A file that ends inside a block leaves the state and a half-filled map behind, so each call
    // starts by clearing them.
    m_state = kOutside;
    m_stepEntries.clear();
    m_layerEntries.clear();
    lists.steps.clear();
    lists.layers.clear();
    m_pResult = &lists;

    ZrLineReader reader;
    if (!reader.OpenFile(ZrWStringToString(JoinOdbPath(m_path, L"matrix/matrix")))) return;
    std::string line;
    while (reader.NextLine(line)) {
        if (m_state == kOutside) {
            if (StartsWith(line, "STEP {"))
                m_state = kInStep;
            else if (StartsWith(line, "LAYER {"))
                m_state = kInLayer;
            continue;
        }
        if (!line.empty() && line[0] == '}') {
            // At most one map holds keys here: lines go to the map of the current state, and both
            // are emptied at each closing brace.
            if (!m_stepEntries.empty())
                m_pResult->steps.push_back(m_stepEntries);
            else if (!m_layerEntries.empty())
                m_pResult->layers.push_back(m_layerEntries);
            m_stepEntries.clear();
            m_layerEntries.clear();
            m_state = kOutside;
            continue;
        }
        TrimSpaces(line);
        // "A=B=C" is stored as key "A=B" with value "C". A key repeated within one block keeps its
        // last value.
        const std::size_t eq = line.rfind('=');
        if (eq == std::string::npos) continue;
        OdbKeyMap& entries = m_state == kInStep ? m_stepEntries : m_layerEntries;
        entries[line.substr(0, eq)] = line.substr(eq + 1);
    }
}

bool IsBoardCopperRow(const OdbKeyMap& layer) {
    const auto context = layer.find("CONTEXT");
    const auto type = layer.find("TYPE");
    if (context == layer.end() || context->second != "BOARD" || type == layer.end()) return false;
    return type->second == "SIGNAL" || type->second == "POWER_GROUND" || type->second == "MIXED";
}

LayerType MatrixLayerType(const OdbKeyMap& layer) {
    const auto context = layer.find("CONTEXT");
    if (context != layer.end() && context->second == "MISC") return LAYER_OTHER;
    const auto type = layer.find("TYPE");
    if (type == layer.end()) return LAYER_OTHER;
    static const std::map<std::string, LayerType> kTypes = {
        {"SIGNAL", LAYER_SIGNAL}, {"SOLDER_MASK", LAYER_SOLDER_MASK},   {"SILK_SCREEN", LAYER_SILK_SCREEN},
        {"DRILL", LAYER_DRILL},   {"ROUT", LAYER_ROUT},                 {"SOLDER_PASTE", LAYER_SOLDER_PASTE},
        {"MASK", LAYER_MASK},
    };
    const auto it = kTypes.find(type->second);
    // POWER_GROUND and MIXED are not in the table and give LAYER_OTHER, although IsBoardCopperRow
    // counts both as copper.
    return it == kTypes.end() ? LAYER_OTHER : it->second;
}

void MiscInfoParser::Parse(OdbKeyMap& info) {
    ZrLineReader reader;
    if (!reader.OpenFile(ZrWStringToString(JoinOdbPath(m_path, L"misc/info")))) return;
    std::string line;
    while (reader.NextLine(line)) {
        std::vector<std::string> pieces = SplitString(line, "=");
        if (pieces.size() != 2) continue;
        // Values are compared exactly later ("MM"), so white space a writer
        // left around them must not count.
        TrimSpaces(pieces[0]);
        TrimSpaces(pieces[1]);
        if (pieces[1].empty()) continue;
        info[pieces[0]] = pieces[1];
    }
}

int JobUnitCode(const OdbKeyMap& info) {
    const auto units = info.find("UNITS");
    return units != info.end() && units->second == "MM" ? ODB_UNIT_MM : ODB_UNIT_INCH;
}
