#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "boardkit/model/ZrLayer.h"

class ZrJob;
class ZrLayerref;
class ZrStep;

// Fixtures of the IPC-D-356 tests: 80-column records and small boards.
namespace ipc_test {

// One test record as its fixed columns hold it. Lengths are file units;
// an empty text leaves its columns blank.
struct Rec {
    std::string code = "317";
    std::string net;
    std::string refDes;
    std::string pin;
    bool mid = false;
    std::string hole;    // four characters after "D"
    char plated = ' ';   // 'P' or 'U'
    std::string access;  // two characters after "A"
    long x = 0, y = 0;
    bool hasXY = true;
    std::string sizeX, sizeY, rotation;  // four, four and three characters
    std::string mask;                    // one digit after "S"
};

// The record as an 80-column line (no line end).
std::string Line(const Rec& r);

// Writes the lines, each ended by LF (or CR LF), to a file of the folder.
std::string WriteFile(const std::filesystem::path& dir, const std::string& name, const std::vector<std::string>& lines,
                      bool crlf = false);

// A job with one step; layers added by hand, names and types as the intake
// gives them.
struct Board {
    Board();
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    ZrLayerref* AddLayer(const wchar_t* name, LayerType type);
    // A round pad of the radius; the symbol belongs to the layer.
    void Pad(ZrLayerref* layer, double x, double y, double radius = 0.2);
    void Line(ZrLayerref* layer, double x1, double y1, double x2, double y2, double radius = 0.1);

    ZrJob* job = nullptr;
    ZrStep* step = nullptr;
};

}  // namespace ipc_test
