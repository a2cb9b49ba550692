/*
 * Converts between IPC-D-356 test records and the text of an ODB++ netlist file, in both
 * directions. Writing takes the step's records, numbers the nets in a first pass and prints the
 * points with those numbers in a second. Reading goes line by line and carries two pieces of
 * state, the length factor and the serial-to-name map, so a unit line or a net name only affects
 * the points that come after it.
 */
#include "jobarchive/OdbNetlist.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "boardkit/model/ZrLineReader.h"
#include "boardkit/model/ZrStep.h"
#include "jobarchive/OdbNumbers.h"
#include "jobarchive/Parser.h"

namespace fs = std::filesystem;

namespace {

// Used for each line written; the output stream is opened in binary mode so that Windows does not
// turn it into "\r\r\n".
const char* const kEol = "\r\n";

// IPC-D-356 access codes: 0 both sides, 1 top, others bottom.
char Side(const IPC_POINT_INFORMATION_EX& r) {
    // Without an access field a drilled point counts as reachable from both sides and a surface
    // point from the top.
    if (!r.hasAccess) return r.drilled ? 'B' : 'T';
    if (r.accessSide == 0) return 'B';
    return r.accessSide == 1 ? 'T' : 'D';
}

// IPC-D-356 solder mask codes: 0 none, 1 on the top, 2 on the bottom, 3 both.
char Exposure(const IPC_POINT_INFORMATION_EX& r) {
    if (!r.hasSolderMask) return 'e';
    static const char kCodes[] = {'e', 'p', 's', 'c'};
    return r.solderMask >= 0 && r.solderMask <= 3 ? kCodes[r.solderMask] : 'e';
}

// The record of one point line; false for a line that is none.
bool ReadPoint(const std::vector<std::string>& f, const std::map<int, std::string>& names, double factor,
               IPC_POINT_INFORMATION_EX& r) {
    // Seven fields make the shortest record, without pad size or via mark. A record with a pad
    // size needs nine, so f[next] and f[next + 1] exist further down in both cases.
    if (f.size() < 7 || (f[4] != "T" && f[4] != "D" && f[4] != "B")) return false;
    std::size_t next = 5;
    const double radius = ReadOdbNumber(f[1]) * factor;
    // The pad size stands before the point kind when it is given.
    const bool sized = f[5] != "e" && f[5] != "m";
    if (sized && f.size() < 9) return false;
    const auto name = names.find(ReadOdbInt(f[0]));
    r.netName = name != names.end() ? name->second : "UnknowNet";
    // A point on no net.
    if (r.netName == "$NONE$") r.netName = "N/C";
    r.point.set(ReadOdbNumber(f[2]) * factor, ReadOdbNumber(f[3]) * factor);
    r.recordDigit1 = 3;
    r.drilled = radius > 0;
    r.recordKind = r.drilled ? 1 : 2;
    // The file holds a radius, the record a diameter: 0.01 inch becomes 2 * 0.01 * 25.4 = 0.508
    // mm.
    r.holeDiameter = 2 * radius;
    // The point line says nothing about plating, so a hole is taken as plated.
    r.plated = r.plated2 = r.drilled;
    r.hasAccess = true;
    r.accessSide = f[4] == "B" ? 0 : (f[4] == "T" ? 1 : 2);
    if (sized) {
        r.hasSizeX = r.hasSizeY = true;
        r.sizeX = ReadOdbNumber(f[5]) * factor;
        r.sizeY = ReadOdbNumber(f[6]) * factor;
        // Steps over width and height, so the point kind is read from field 7 instead of 5.
        next = 7;
    }
    r.midPoint = f[next] == "m";
    const std::string& exposure = f[next + 1];
    r.hasSolderMask = true;
    r.solderMask = exposure == "p" ? 1 : exposure == "s" ? 2 : exposure == "c" ? 3 : 0;
    for (std::size_t i = next + 2; i < f.size(); ++i)
        if (f[i] == "v" || f[i] == "V") r.refDes = "VIA";
    return true;
}

}  // namespace

std::string OdbNetlistText(const std::vector<IPC_POINT_INFORMATION_EX>& records) {
    std::map<std::string, int> serials;
    std::string names;
    for (const IPC_POINT_INFORMATION_EX& r : records) {
        // The map's size before the insertion is the new serial, and a net already seen is
        // skipped: points on A, B, A give "$0 A" and "$1 B".
        if (!serials.emplace(r.netName, static_cast<int>(serials.size())).second) continue;
        names += "$" + std::to_string(serials.size() - 1) + " " + r.netName + kEol;
    }
    std::string text =
        std::string("H optimize n staggered n") + kEol + names + "#" + kEol + "#Netlist points" + kEol + "#" + kEol;
    for (const IPC_POINT_INFORMATION_EX& r : records) {
        text += std::to_string(serials[r.netName]) + " " + OdbInch(r.drilled ? r.holeDiameter / 2 : 0.0) + " " +
                OdbInch(r.point.x) + " " + OdbInch(r.point.y) + " " + Side(r);
        // A hole's pad size is not written, even when the record has one.
        if (!r.drilled && (r.hasSizeX || r.hasSizeY)) text += " " + OdbInch(r.sizeX) + " " + OdbInch(r.sizeY);
        text += std::string(" ") + (r.midPoint ? 'm' : 'e') + " " + Exposure(r);
        if (r.refDes == "VIA") text += " v";
        text += kEol;
    }
    return text;
}

bool WriteOdbStepNetlist(ZrStep* step, const std::string& stepFolder) {
    IPCParseDevice* netlist = step ? step->GetIPCParseDeviceByCurStep() : nullptr;
    const std::vector<IPC_POINT_INFORMATION_EX> records =
        netlist ? netlist->ReadRecords() : std::vector<IPC_POINT_INFORMATION_EX>();
    // No netlist counts as success, and no empty folder is left behind.
    if (records.empty()) return true;
    const fs::path folder = fs::path(stepFolder) / "netlists" / "cadnet";
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::ofstream out(folder / "netlist", std::ios::binary);
    out << OdbNetlistText(records);
    // The error code of create_directories is not looked at; a folder that could not be made shows
    // here, as a stream that failed to open.
    return static_cast<bool>(out.flush());
}

bool ReadOdbNetlist(const std::string& path, int unitCode, std::vector<IPC_POINT_INFORMATION_EX>& records) {
    ZrLineReader reader;
    if (!reader.OpenFile(path)) return false;
    // Cleared only once the file is open, so a failed open leaves the caller's records as they
    // were.
    records.clear();
    double factor = UnitFactor(unitCode);
    std::map<int, std::string> names;
    std::string line;
    while (reader.NextLine(line)) {
        TrimSpaces(line);
        if (line.empty() || line[0] == '#' || line[0] == 'H') continue;
        if (StartsWith(line, "UNITS=")) {
            factor = UnitFactor(line.substr(6) == "MM" ? ODB_UNIT_MM : ODB_UNIT_INCH);
            continue;
        }
        if (line[0] == '$') {
            const std::size_t blank = line.find(' ');
            // For "$12 GND" the blank is at 3, so serial 12 gets the name "GND"; later blanks stay
            // part of the name.
            if (blank != std::string::npos) names[ReadOdbInt(line.substr(1, blank - 1))] = line.substr(blank + 1);
            continue;
        }
        IPC_POINT_INFORMATION_EX r;
        if (ReadPoint(SplitFields(line), names, factor, r)) records.push_back(r);
    }
    return true;
}
