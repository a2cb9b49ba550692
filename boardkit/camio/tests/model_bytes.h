#pragma once

// A layer in step written out as raw bytes, for tests that compare two
// models: doubles by their bits, so that two texts are equal only when every
// coordinate is, and quickly, since a whole set has hundreds of thousands of
// entities.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoLoop.h"

namespace camio_test {

class ModelBytes {
public:
    ModelBytes& operator<<(double v) { return Raw(&v, sizeof v); }
    ModelBytes& operator<<(std::int64_t v) { return Raw(&v, sizeof v); }
    ModelBytes& operator<<(const std::string& text) {
        *this << static_cast<std::int64_t>(text.size());
        m_out += text;
        return *this;
    }
    ModelBytes& operator<<(const AcGePoint2d& p) { return *this << p.x << p.y; }
    ModelBytes& operator<<(const BoundBox& b) { return *this << b.minx << b.miny << b.maxx << b.maxy; }
    const std::string& str() const { return m_out; }

private:
    ModelBytes& Raw(const void* p, std::size_t n) {
        m_out.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string m_out;
};

inline std::int64_t I(long long v) { return static_cast<std::int64_t>(v); }

// The FNV-1a digest (64 bits) of the bytes, going on from h; start from
// kDigestStart.
constexpr std::uint64_t kDigestStart = 0xcbf29ce484222325ull;
// A walk by pointer: the unoptimised test build makes a call of every step
// of a string iterator, most of a digest's time over megabytes.
inline std::uint64_t Digest(std::uint64_t h, const std::string& bytes) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (const unsigned char* end = p + bytes.size(); p != end; ++p) h = (h ^ *p) * 0x100000001b3ull;
    return h;
}

// The digest as 16 hex digits.
inline std::string Hex(std::uint64_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

inline void PutAttributes(ModelBytes& out, ZrObject* object) {
    Attribute* a = object->GetObjectAttribute();
    out << (a ? a->GetAttriDescribe() : std::string("-"));
}

// Every loop with its box, every vertex with the box of the edge that
// arrives at it.
inline void PutLoops(ModelBytes& out, ZrSurface* surface) {
    for (list_head* l = surface->GetLoopHead()->next; l != surface->GetLoopHead(); l = l->next) {
        ZrGeoLoop* loop = ZrGeoLoop::FromLink(l);
        out << I(loop->GetVertexCount()) << loop->GetBoundBox();
        for (list_head* v = loop->GetVertexHead()->next; v != loop->GetVertexHead(); v = v->next) {
            ZrGeoVertex* vertex = ZrGeoVertex::FromLink(v);
            out << vertex->GetPosition() << I(vertex->IsArc()) << I(vertex->IsCCW()) << vertex->GetBoundBox();
            if (vertex->IsArc()) out << vertex->GetCenterPoint();
        }
    }
}

inline void PutEntity(ModelBytes& out, ZrEntity* e) {
    out << I(e->GetEntityType()) << e->GetBoundBox();
    switch (e->GetEntityType()) {
    case ENTITY_SEG: {
        auto* s = static_cast<ZrSeg*>(e);
        out << s->GetStartPoint() << s->GetEndPoint();
        break;
    }
    case ENTITY_ARC: {
        const ZrArcData* d = static_cast<ZrArc*>(e);
        out << d->GetStartPoint() << d->GetEndPoint() << d->GetCenterPoint() << I(d->IsCCW());
        break;
    }
    case ENTITY_FLASH: {
        auto* f = static_cast<ZrFlash*>(e);
        out << f->GetPosition() << f->GetAngle();
        break;
    }
    case ENTITY_SURFACE:
        PutLoops(out, static_cast<ZrSurface*>(e));
        break;
    case ENTITY_ROUTING:
        out << I(static_cast<ZrRouting*>(e)->GetRoutingCompensate());
        break;
    default:
        break;
    }
    ZrSymbol* symbol = e->GetSymbol();
    const ZrEntity::IPC_DATA ipc = e->getIpcData();
    out << I(symbol ? symbol->GetSymbolIndex() : -1) << I(e->GetMarks()) << I(e->GetEntColor()) << I(ipc.kind)
        << ipc.refDes << ipc.drillLayerName << I(ipc.drillLayer != nullptr) << I(e->GetDerivedShapes().size());
    PutAttributes(out, e);
}

// One layer in step: its layer, the reader's final number format, the
// layer ref's box, index and attributes, its symbols, then its entities in
// list order.
inline std::string LayerBytes(ZrLayerref* ref) {
    ModelBytes out;
    ZrLayer* layer = ref->GetLayer();
    FileFormat* f = ref->GetFileFormat();
    int ix = 0, dx = 0, iy = 0, dy = 0;
    f->GetDigtalFormatX(ix, dx);
    f->GetDigtalFormatY(iy, dy);
    out << ZrWStringToString(layer->GetName()) << ZrWStringToString(layer->GetOldName()) << I(layer->GetColor())
        << I(layer->GetLayerType()) << I(layer->IsNegtive()) << I(f->GetUnitType()) << I(f->GetLZero())
        << I(f->GetAbsCoord()) << I(ix) << I(dx) << I(iy) << I(dy) << f->GetReadError() << ref->GetBoundBox()
        << I(ref->GetEntSpaceIndex() != nullptr) << I(ref->IsDirty());
    PutAttributes(out, ref);
    for (ZrSymbol* s : ref->GetAllSymbol())
        out << I(s->GetSymbolIndex()) << I(s->GetSymbolType()) << ZrWStringToString(s->GetName()) << s->GetBoundBox();
    for (ZrEntity* e : ref->GetAllEntity()) PutEntity(out, e);
    return out.str();
}

// The shapes of a layer in step (what its last net extraction built), in list
// order: each shape's net, geometry kind, box and the place of its source
// entity in the entity list (-1 without one).
inline std::string ShapeBytes(ZrLayerref* ref) {
    std::unordered_map<const ZrEntity*, long long> place;
    long long n = 0;
    for (ZrEntity* e : ref->GetAllEntity()) place[e] = n++;
    ModelBytes out;
    list_head* head = ref->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrGeoShape* shape = ZrGeoShape::FromLink(p);
        const ZrGeo* geo = shape->GetGeoRef();
        auto it = place.find(shape->GetSourceEntity());
        out << I(shape->GetNetId()) << I(geo ? geo->GetGeoType() : -1) << shape->GetBoundBox()
            << I(it == place.end() ? -1 : it->second);
    }
    return out.str();
}

}  // namespace camio_test
