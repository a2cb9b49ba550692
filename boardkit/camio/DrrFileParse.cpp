/*
 * Turns a drill report into layer-pair records line by line and can append a summary of them to
 * the day's CSV log. ParseDrr gathers names, files and tools in a local block and copies it into
 * m_holeLayers, which WriteLog reads. WriteLog therefore has to follow ParseDrr; before it, the
 * log gets the no-record form.
 */
#include "boardkit/camio/DrrFileParse.h"

#include <cstring>

#include "boardkit/camio/CamReportLog.h"
#include "boardkit/model/ZrStringUtil.h"

namespace {

bool StartsWith(const std::string& line, const char* prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// Splits the text after the first ":" of a pair line at the word " to ".
void ReadPairNames(const std::string& line, HoleLayerInfo& block) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    const std::string rest = line.substr(colon + 1);
    // The first " to " splits the names: "Layer Pair : Top to Bottom" gives "Top" and "Bottom".
    // The + 4 below skips the separator's four characters. Without a colon or separator both names
    // stay empty.
    const std::size_t to = rest.find(" to ");
    if (to == std::string::npos) return;
    block.startLayer = rest.substr(0, to);
    block.endLayer = rest.substr(to + 4);
    ZrTrimStr(block.startLayer);
    ZrTrimStr(block.endLayer);
}

}  // namespace

DrrFileParse* DrrFileParse::Create() {
    return new DrrFileParse();
}

DrrFileParse::~DrrFileParse() = default;

void DrrFileParse::Release() {
    delete this;
}

void DrrFileParse::ParseDrr(std::FILE* file) {
    if (!file) return;
    std::rewind(file);
    HoleLayerInfo block;
    bool inBlock = false;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, file)) {
        const std::string line(buffer);
        if (line.size() < 3) continue;
        if (StartsWith(line, "Layer Pair")) {
            // Every pair starts from nothing: names, files and tools of an
            // earlier unstored block do not carry over.
            block = HoleLayerInfo();
            inBlock = true;
            ReadPairNames(line, block);
            continue;
        }
        if (inBlock) {
            if (StartsWith(line, "ASCII RoundHoles File :") || StartsWith(line, "ASCII File :") ||
                StartsWith(line, "ASCII SlotHoles File :")) {
                std::string name = line.substr(line.find(':') + 1);
                ZrTrimStr(name);
                block.files.push_back(name);
            } else if (line[0] == 'T' && line.size() > 1 && line[1] >= '0' && line[1] <= '9') {
                std::size_t i = 1;
                while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
                if (i < line.size() && line[i] == ' ') {
                    HoleInfo tool;
                    tool.toolNumber = 0;
                    // Digits stop being added once the value reaches 100000000, so a long run
                    // cannot overflow: the largest result is 999999999.
                    for (std::size_t k = 1; k < i; ++k)
                        if (tool.toolNumber < 100000000) tool.toolNumber = tool.toolNumber * 10 + (line[k] - '0');
                    tool.nonPlated = line.find("NPTH", 1) != std::string::npos ? 1 : 0;
                    block.tools.push_back(tool);
                }
            }
        }
        // Outside a block the tool list is empty, so a stray "Totals" line stores nothing.
        if (StartsWith(line, "Totals")) {
            inBlock = false;
            if (!block.tools.empty()) m_holeLayers.push_back(block);
            block = HoleLayerInfo();
        }
    }
}

void DrrFileParse::WriteLog(const std::wstring& text) {
    std::FILE* log = CamReportLog::OpenToday("holeInfo.csv");
    if (!log) return;
    std::string out = ZrWStringToString(text) + ",";
    if (m_holeLayers.empty()) {
        out += "错误\n\n";
    } else {
        for (std::size_t i = 0; i < m_holeLayers.size(); ++i) {
            const HoleLayerInfo& r = m_holeLayers[i];
            if (i) out += ",";
            // A record without files still writes an empty field, which keeps four columns per
            // record.
            out += r.startLayer + "," + r.endLayer + "," + (r.files.empty() ? std::string() : r.files.front()) + "," +
                   std::to_string(r.tools.size());
        }
        out += "\n";
    }
    std::fwrite(out.data(), 1, out.size(), log);
    std::fclose(log);
}
