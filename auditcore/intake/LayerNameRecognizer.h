#pragma once

#include <map>
#include <string>
#include <vector>

class LayerAutoRename;
class ZrJob;
class ZrLayer;

// Side of a recognised layer.
enum LayerSide : int {
    SIDE_NONE = 0,
    SIDE_TOP = 1,
    SIDE_INNER = 2,
    SIDE_BOTTOM = 3,
};

// What the name recogniser knows of one layer name.
struct LayerNameEntry {
    ZrLayer* layer = nullptr;
    // The normalised name; trimming of common text may shorten it.
    std::wstring name;
    // What the last successful pattern search found, and the text before and
    // after it (each only when not empty).
    std::wstring matched;
    std::vector<std::wstring> parts;
    int kind = 10;
    int side = SIDE_NONE;
    int number = -1;
};

// Decides from the layer names of a job which kind of layer each one is and
// on which side it lies, then names the layers and checks the result. Drill
// and routing layers are left alone. The message is empty when the set was
// recognised, else it holds one line per problem.
class LayerNameRecognizer {
public:
    LayerNameRecognizer() = default;
    ~LayerNameRecognizer();
    LayerNameRecognizer(const LayerNameRecognizer&) = delete;
    LayerNameRecognizer& operator=(const LayerNameRecognizer&) = delete;

    void Recognize();

    ZrJob* pJob = nullptr;
    LayerAutoRename* pOwner = nullptr;
    std::wstring message;
    std::vector<std::wstring> unrecognised;
    std::map<std::wstring, ZrLayer*> nameMap;
    std::map<std::wstring, LayerNameEntry*> entryMap;

private:
    friend struct LayerNameRecognizerTestAccess;

    void StrictPass();
    void LoosePass();
    void ResolveSidesFromParts();
    void SignalFixUps();
    void SilkFixUps();
    void MaskFixUps();
    void PasteFixUps();
    void NameLayers();
    void ValidateNames();
    void WriteNameLog();
    std::vector<LayerNameEntry*> Entries() const;

    bool m_log = false;
};

// The validation lines of a recognised layer set, shared by both recognisers:
// counts of (kind, side) give the problem lines in their fixed order.
std::wstring ValidateLayerSet(const std::vector<std::pair<int, int>>& kindSides);

// Texts of the CSV test logs.
std::wstring KindText(int kind, bool settledDocument);
std::wstring SideText(int side);
// The (kind, side) groups in the order the CSV test logs list them.
const std::vector<std::pair<int, int>>& LogGroupOrder();
