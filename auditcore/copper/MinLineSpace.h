#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "boardkit/model/QuadTreeIndex.h"
#include "geometry/AcGePoint2d.h"

namespace Json {
class Value;
}
class ZrGeoShape;
class ZrLayerref;
class ZrSpirit;
class ZrStep;

// The smallest clearance found between two board nets on one layer.
class MinLineSpaceResult {
public:
    // Same layer and the same unordered pair of board net ids.
    bool operator==(const MinLineSpaceResult& other) const;
    // The distances differ by less than 2.54e-4 mm.
    bool SimilarityResult(const MinLineSpaceResult& other) const;

    ZrLayerref* pLayer = nullptr;
    double dDistance = 1e-8;
    ZrGeoShape* pShape1 = nullptr;
    ZrGeoShape* pShape2 = nullptr;
    AcGePoint2d point1;
    AcGePoint2d point2;
    int nNetId1 = 0;
    int nNetId2 = 0;
};

bool MinLineSpaceResultCompare(const MinLineSpaceResult* a, const MinLineSpaceResult* b);

// Finds for one seed the shapes of other board nets within the limit and
// keeps one record per layer and net pair with the smallest distance. The
// records are found again through a table keyed by the layer and the net
// pair; the first record made for a pair stays its record.
class MinLineSpaceVisitor : public VisitorInterface {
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
    using PairTable = std::unordered_map<PairKey, MinLineSpaceResult*, PairHash>;

    MinLineSpaceVisitor(ZrLayerref* layer, double limit, ZrGeoShape* seed, std::vector<MinLineSpaceResult*>* results,
                        PairTable* table);
    ~MinLineSpaceVisitor() override;
    MinLineSpaceVisitor(const MinLineSpaceVisitor&) = delete;
    MinLineSpaceVisitor& operator=(const MinLineSpaceVisitor&) = delete;

    void Access(void* item) override;
    // Refuses what Access passes over whatever it saw before: surfaces,
    // shapes of the seed's net, dead copper, boxes beyond the limit.
    bool Accepts(void* item) override;
    void Release() override { delete this; }

private:
    std::vector<ZrGeoShape*> m_marked;
    ZrLayerref* m_pLayer;
    double m_dLimit;
    ZrGeoShape* m_pSeed;
    std::vector<MinLineSpaceResult*>* m_pResults;
    PairTable* m_pTable;
};

// Smallest copper clearance between different board nets on every positive
// signal layer of a step, one finding per layer and net pair, split into
// track-to-track, track-to-pad and pad-to-pad.
class MinLineSpace {
public:
    static MinLineSpace* Create() { return new MinLineSpace(); }
    static void Release(MinLineSpace* analyser) { delete analyser; }
    MinLineSpace() = default;
    virtual ~MinLineSpace();
    // The analyser owns its records; nothing copies it.
    MinLineSpace(const MinLineSpace&) = delete;
    MinLineSpace& operator=(const MinLineSpace&) = delete;

    void AnalyseMinLineSpace();
    void AnalyseOneLayer(ZrLayerref* layer);
    void SortResult();
    void ClearResult();
    // The smallest distance found, -1 without findings.
    double GetMinSpaceValue() const;
    // At most five findings of one kind with distinct distances.
    void GetSegSegResult(std::vector<MinLineSpaceResult*>& out) const;
    void GetSegPadResult(std::vector<MinLineSpaceResult*>& out) const;
    void GetPadPadResult(std::vector<MinLineSpaceResult*>& out) const;
    void LoadAutoAuditResult(const Json::Value& root);
    void ParseItem(const Json::Value& items, std::vector<MinLineSpaceResult*>& category);
    ZrSpirit* GetSpirit() const { return pSpirit; }
    // A run stops only through the workspace interrupt flag.
    void interrupt() {}

    ZrStep* pStep = nullptr;
    double dLimit = 0.254;
    std::vector<MinLineSpaceResult*> vecResult;
    std::vector<MinLineSpaceResult*> vecSegSeg;
    std::vector<MinLineSpaceResult*> vecSegPad;
    std::vector<MinLineSpaceResult*> vecPadPad;
    bool bDeadCopper = true;
    ZrSpirit* pSpirit = nullptr;

private:
    void SeedSearch(ZrLayerref* layer, ZrGeoShape* seed);
    void Classify();
    static void ShortList(const std::vector<MinLineSpaceResult*>& category, std::vector<MinLineSpaceResult*>& out);

    MinLineSpaceVisitor::PairTable m_pairs;
};
