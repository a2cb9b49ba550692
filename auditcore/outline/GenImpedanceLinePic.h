#pragma once

#include <string>
#include <vector>

class ZrLayerref;
class ZrStep;

// One PNG per impedance-trace layer of a step: the copper layer the traces
// belong to in red with the traces in yellow on top. An impedance-trace
// layer is named after its copper layer: "gtl-N" (top), "gbl-N" (bottom) or
// "lK-N" (inner layer "lK"); the patterns are searched anywhere in the name.
//
// The picture of layer L is "<folder>/<job>_<L>.png". Characters of the job
// and layer names that cannot stand in a file name ("/", "\", control
// characters and the like) become "_", and a path that would leave the
// folder is not written. The layer colours changed for drawing are put back
// on every path. Paths are UTF-8.
class GenImpedanceLinePic {
public:
    GenImpedanceLinePic() = default;
    explicit GenImpedanceLinePic(ZrStep* s) : step(s) {}
    GenImpedanceLinePic(const GenImpedanceLinePic&) = default;
    GenImpedanceLinePic& operator=(const GenImpedanceLinePic&) = default;

    // Empties the list, writes the pictures of the non-empty impedance-trace
    // layers whose copper layer exists, and lists the path of each picture
    // written.
    void SaveImage(const std::wstring& folder, std::vector<std::string>& list);

    ZrStep* step = nullptr;
    std::wstring folder;
    double scale = 20.0;  // picture pixels per mm
    std::wstring jobName;

private:
    void GenPic(ZrLayerref* copper, ZrLayerref* traces, const std::string& name);

    std::vector<std::string>* m_pList = nullptr;  // the caller's list during SaveImage
};
