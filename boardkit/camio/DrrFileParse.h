#pragma once

#include <string>
#include <vector>

// One drilled layer pair of a drill report.
struct HoleLayerInfo {
    std::string startLayer;
    std::string endLayer;
    std::vector<std::string> files;
};

// Reader of a drill report: one record per drilled layer pair. A step owns
// the reader it holds.
class DrrFileParse {
public:
    // A new reader with no hole-layer records.
    static DrrFileParse* Create();
    virtual ~DrrFileParse();
    // Destroys the records and the reader.
    virtual void Release();

    DrrFileParse(const DrrFileParse&) = delete;
    DrrFileParse& operator=(const DrrFileParse&) = delete;

    const std::vector<HoleLayerInfo>& GetHoleLayers() const { return m_holeLayers; }
    // Appends one layer-pair record.
    void AppendHoleLayer(const HoleLayerInfo& info) { m_holeLayers.push_back(info); }

protected:
    DrrFileParse() = default;

private:
    std::vector<HoleLayerInfo> m_holeLayers;
};
