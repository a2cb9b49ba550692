#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "geometry/AcGePoint2d.h"

struct IPC_POINT_INFORMATION_EX;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// The gap between two neighbouring pads of one paste layer.
class PadSpaceResult {
public:
    PadSpaceResult() = default;
    PadSpaceResult(const PadSpaceResult&) = default;
    PadSpaceResult& operator=(const PadSpaceResult&) = default;
    ~PadSpaceResult() = default;
    // Same paste layer and the same unordered pair of layer net ids.
    bool operator==(const PadSpaceResult* other) const;

    ZrLayerref* pLayer = nullptr;
    ZrLayerref* pLayer2 = nullptr;
    double dDistance = 1e-8;
    ZrGeoShape* pShape = nullptr;
    ZrGeoShape* pShape2 = nullptr;
    AcGePoint2d point;
    AcGePoint2d point2;
    int nNetId = 0;
    int nNetId2 = 0;
};

// Pads of equal size in a row or column whose gap is within the limits. Each
// pair of pad nets of a layer keeps only its smallest gap; the records are
// found again through a table keyed by the layer and the net pair, and the
// first record made for a pair stays its record.
class PadToPadSpaceVisitor : public ZrGeoShapeVisitor {
public:
    struct PairKey {
        ZrLayerref* layer;
        int low;
        int high;
        bool operator==(const PairKey& o) const { return layer == o.layer && low == o.low && high == o.high; }
    };
    struct PairHash {
        std::size_t operator()(const PairKey& k) const;
    };
    using PairTable = std::unordered_map<PairKey, PadSpaceResult*, PairHash>;

    PadToPadSpaceVisitor(ZrLayerref* pads, ZrLayerref* signal, double margin, double diffNet, double sameNet,
                         double sameComp, double diffComp, ZrGeoShape* seed, std::vector<PadSpaceResult*>* results,
                         PairTable* table);
    void Access(void* item) override;
    // Refuses what Access passes over whatever it saw before: other kinds
    // than pads, the seed's net, pads beyond the margin or of another size
    // or row.
    bool Accepts(void* item) override;

private:
    ZrLayerref* m_pPads;
    ZrLayerref* m_pSignal;
    double m_dMargin;
    double m_dDiffNet, m_dSameNet, m_dSameComp, m_dDiffComp;
    ZrGeoShape* m_pSeed;
    std::vector<PadSpaceResult*>* m_pResults;
    PairTable* m_pTable;
};

// Gaps between neighbouring SMD pads of the paste layers, sorted into board
// net and netlist net lists.
class PadToPadDistance {
public:
    PadToPadDistance() = default;
    ~PadToPadDistance();
    PadToPadDistance(const PadToPadDistance&) = delete;
    PadToPadDistance& operator=(const PadToPadDistance&) = delete;

    // Starts from empty lists. True when the step carries netlist data and
    // the netlist lists were made.
    bool StartAnalyze();
    void AnalyzePad2Pad1(ZrLayerref* pads, ZrLayerref* signal);
    void SeedSearch1(ZrLayerref* pads, ZrLayerref* signal, ZrGeoShape* seed);
    ZrGeoShape* getLinnerFromPadGeo(ZrGeoShape* pad, ZrLayerref* layer);
    bool getIPCDataFromPadGeo(ZrGeoShape* pad, IPC_POINT_INFORMATION_EX& point);
    // A new layer "<pad layer>_pad" (green) in the step and the job holding
    // copies of the signal pads and surfaces lying within the pad layer's
    // openings.
    void AnalyzeOneSide(ZrLayerref* pads, ZrLayerref* signal);
    // The older names of SeedSearch1 and AnalyzePad2Pad1, with the same
    // meaning: the gaps found around one seed, or over a whole pad layer,
    // against the set limits.
    void SeedSearch(ZrLayerref* pads, ZrLayerref* signal, ZrGeoShape* seed);
    void AnalyzePad2Pad(ZrLayerref* pads, ZrLayerref* signal);

    ZrStep* pStep = nullptr;
    double dSearchDist = 0.1524;
    double dDiffNetLimit = 0.0;
    double dSameNetLimit = 0.0;
    double dSameCompLimit = 0.0;
    double dDiffCompLimit = 0.0;
    std::vector<PadSpaceResult*> vecResult;
    std::vector<PadSpaceResult*> vecSameIpcNet;
    std::vector<PadSpaceResult*> vecDiffIpcNet;
    std::vector<PadSpaceResult*> vecSameBoardNet;
    std::vector<PadSpaceResult*> vecDiffBoardNet;

private:
    PadToPadSpaceVisitor::PairTable m_pairs;
};
