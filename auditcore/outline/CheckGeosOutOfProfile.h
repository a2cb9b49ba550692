#pragma once

#include <vector>

#include "geometry/AcGePoint2d.h"

class ZrEntity;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;
class ZrSymbol;

struct ResultsAndLrfMap {
    ZrLayerref* layer = nullptr;
    std::vector<std::vector<ZrGeoShape*>> shapes;  // one list per net with outside shapes
};

struct OutProfileAndLrfMap {
    ZrLayerref* layer = nullptr;
    std::vector<ZrEntity*> entities;
};

// Finds, layer by layer, the features of a step that lie outside the step
// profile: a box test of whole features against the profile box grown by the
// margin, and a finer test of shapes against the profile loop in which a
// shape touching the profile counts as inside. Results: 0, -1 without a
// step, -3 when the profile is empty.
class CheckGeosOutOfProfile {
public:
    CheckGeosOutOfProfile() = default;
    ~CheckGeosOutOfProfile();
    CheckGeosOutOfProfile(const CheckGeosOutOfProfile&) = delete;
    CheckGeosOutOfProfile& operator=(const CheckGeosOutOfProfile&) = delete;
    static CheckGeosOutOfProfile* Create() { return new CheckGeosOutOfProfile(); }
    void Release() { delete this; }

    int DoCheckOutProfileEntityForStep(ZrStep* step, std::vector<OutProfileAndLrfMap>& out);
    int DoCheckForStep(ZrStep* step, std::vector<ResultsAndLrfMap>& out);
    int DoCheckForLrfs(std::vector<ZrLayerref*>& layers, std::vector<ResultsAndLrfMap>& out);
    int DoCheckForLrf(ZrLayerref* layer, std::vector<std::vector<ZrGeoShape*>>& out);
    int DoCheckForLrf(ZrLayerref* layer, ZrLayerref* profileLayer, std::vector<std::vector<ZrGeoShape*>>& out);

    double margin = 1.0;

private:
    int DoCheckOutProfileBoxEntityForLrf(ZrLayerref* layer, ZrLayerref* profileLayer, std::vector<ZrEntity*>& out);
    int DoCheckOutProfileEntityForLrf(ZrLayerref* layer, ZrLayerref* profileLayer, std::vector<ZrEntity*>& out);
    bool SeedSearch(ZrLayerref* layer, ZrGeoShape* shape);
    ZrLayerref* CreateTmpLayerref(const std::vector<ZrGeoShape*>& profile);
    ZrEntity* CloneEntityForGeoShp(ZrGeoShape* shape, ZrSymbol* symbol);
    AcGePoint2d GetEntityAnyPoint(ZrEntity* entity);
    void ReleaseTmp();

    ZrLayerref* m_tmpLayer = nullptr;
};
