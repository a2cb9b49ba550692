#pragma once

#include <map>
#include <string>
#include <vector>

#include "boardkit/shapes/ZrGeoShapeVisitor.h"

struct ResultBase;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;
class ZrWorkspace;

// Text key -> displayable finding records. The records are made for the
// reader of the map, who frees them; the check only forgets them.
using CheckResultMap = std::map<std::wstring, std::vector<ResultBase*>>;

// The member layout shared by the checks that compare the features of one
// list of layers with those of another: the overlap check of through and
// blind holes and the three hole and opening checks that outline their
// findings on the workspace's overlay.
class ZrLayerPairCheck {
public:
    ZrLayerPairCheck() = default;
    ZrLayerPairCheck(const ZrLayerPairCheck&) = default;
    ZrLayerPairCheck& operator=(const ZrLayerPairCheck&) = default;
    virtual ~ZrLayerPairCheck() = default;

    void Release() { delete this; }
    static void Release(ZrLayerPairCheck* check) {
        if (check) check->Release();
    }
    void setStep(ZrStep* step) { m_pStep = step; }
    void setWorkspace(ZrWorkspace* workspace) { m_pWorkspace = workspace; }

    CheckResultMap mapResult;
    std::vector<ResultBase*> vecResult;

protected:
    ZrStep* m_pStep = nullptr;
    ZrWorkspace* m_pWorkspace = nullptr;
    std::vector<ZrLayerref*> m_layersA;
    std::vector<ZrLayerref*> m_layersB;
};

// A hole and the shapes of the other layer that it touches (over all holes
// of one layer pair, in the order found).
struct CheckBlindInfo {
    ZrGeoShape* pHole = nullptr;
    std::vector<ZrGeoShape*> vecTouch;
};

// Lists, into the info, the shapes that touch or overlap the reference.
class CheckBlindDrlVisitor : public ZrGeoShapeVisitor {
public:
    CheckBlindDrlVisitor(ZrGeoShape* hole, CheckBlindInfo* info) : m_pHole(hole), m_pInfo(info) {}
    void Access(void* item) override;

private:
    ZrGeoShape* m_pHole;
    CheckBlindInfo* m_pInfo;
};

// Merges the listed shapes into areas: a shape not yet marked starts an area
// with its box, and every later unmarked listed shape whose box meets the
// starter's box joins it. Marks are cleared again at the end.
std::vector<BoundBox> MergeTouchAreas(const std::vector<ZrGeoShape*>& shapes);

// Places where a hole of a through drill layer overlaps a hole of a blind or
// buried drill layer, as box records under "overlap_drl（孔重叠）". Each run
// starts from an empty record list.
class ZrBlindDrlCheck : public ZrLayerPairCheck {
public:
    static ZrBlindDrlCheck* Create() { return new ZrBlindDrlCheck(); }
    void startCheck();
    void findOverlappingDrl(ZrLayerref* through, ZrLayerref* blind);
    void SeedSearch(ZrLayerref* blind, ZrLayerref* through, ZrGeoShape* hole, CheckBlindInfo* info);
};
