#pragma once

// A fingerprint of the nets of a step, for tests that keep the nets the same
// while the extraction changes: per signal and drill layer (a negative signal
// layer by its inverse-polarity copy), the shapes in list order with their
// kind, the index of their source entity, their net id and board net id.
// Layer net ids and board net ids follow a documented numbering, so the
// fingerprint holds the ids themselves, which also fixes the partition into
// nets. Coordinates are left out: the ids do not depend on the last bits of
// the geometry.

#include <cstdint>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace net_digest {

struct LayerDigest {
    std::wstring name;
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a offset basis
    std::size_t shapes = 0;
    std::size_t nets = 0;

    void Add(std::int64_t v) {
        for (int i = 0; i < 8; ++i) {
            hash ^= static_cast<std::uint64_t>(v >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    }
};

// The layer whose shapes carry the nets of a layer in step: the inverse copy
// of a negative signal layer, the layer itself otherwise; null for layers
// that carry no nets.
inline ZrLayerref* NetLayerOf(ZrLayerref* lr) {
    const ZrLayer* layer = lr->GetLayer();
    if (!layer) return nullptr;
    if (layer->GetLayerType() == LAYER_DRILL) return lr;
    if (layer->GetLayerType() != LAYER_SIGNAL) return nullptr;
    if (lr->IsNegtiveLayer() || layer->IsNegtive()) return lr->GetInversePolar();
    return lr;
}

inline LayerDigest DigestLayer(ZrLayerref* lr) {
    LayerDigest d;
    d.name = lr->GetLayer() ? lr->GetLayer()->GetName() : L"";
    std::unordered_map<const ZrEntity*, std::int64_t> index;
    for (ZrEntity* e : lr->GetAllEntity()) index.emplace(e, static_cast<std::int64_t>(index.size()));
    for (list_head* p = lr->GetGeoShapeHead()->next; p != lr->GetGeoShapeHead(); p = p->next) {
        ZrGeoShape* s = ZrGeoShape::FromLink(p);
        const ZrGeo* geo = s->GetGeoRef();
        auto it = index.find(s->GetSourceEntity());
        d.Add(geo ? geo->GetGeoType() : -1);
        d.Add(it == index.end() ? -1 : it->second);
        d.Add(s->GetNetId());
        d.Add(s->GetBoardNetId());
        ++d.shapes;
    }
    d.nets = lr->GetNets().size();
    return d;
}

inline std::vector<LayerDigest> DigestStep(ZrStep* step) {
    std::vector<LayerDigest> out;
    for (ZrLayerref* lr : step->GetAllLayerref())
        if (ZrLayerref* nets = NetLayerOf(lr)) out.push_back(DigestLayer(nets));
    return out;
}

// One hash over the layers' hashes.
inline std::uint64_t Combined(const std::vector<LayerDigest>& layers) {
    LayerDigest all;
    for (const LayerDigest& d : layers) all.Add(static_cast<std::int64_t>(d.hash));
    return all.hash;
}

// The layers one per line (name, shapes, nets, hash), for a failure message
// or for recording the figures.
inline std::string Describe(const std::vector<LayerDigest>& layers) {
    std::ostringstream out;
    for (const LayerDigest& d : layers) {
        out << std::string(d.name.begin(), d.name.end()) << ": " << d.shapes << " shapes, " << d.nets
            << " nets, 0x" << std::hex << d.hash << std::dec << "\n";
    }
    return out.str();
}

}  // namespace net_digest
