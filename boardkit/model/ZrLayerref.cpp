/*
 * Holds one layer's entities, geometry shapes and symbols in intrusive lists, answers point and
 * box searches on them, and draws them in three passes. A change to the entities marks the layer
 * dirty; Update then rebuilds the entity index and box and discards the shapes, so shapes and
 * their index have to be built after it. The searches go through the quadtree indexes and find
 * nothing while an index is absent. Symbols are looked up by number or by size through side tables
 * that are rebuilt on demand after a renumbering. Drawing picks entities by the show flags and the
 * view, through the index when the view covers a small enough share of the layer, otherwise by
 * walking the list.
 */
#include "boardkit/model/ZrLayerref.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/QuadTreeIndex.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrEntityVisitor.h"
#include "boardkit/model/ZrGlDraw.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

ZrEntity* EntityOf(list_head* link) {
    return static_cast<ZrEntity*>(ZrObject::FromLink(link));
}

ZrSymbol* SymbolOf(list_head* link) {
    return static_cast<ZrSymbol*>(ZrObject::FromLink(link));
}

// Sizes and radii closer than this are the same.
constexpr double kSizeTol = 1e-8;

// Takes the pointer by reference so that the member is null afterwards; the searches and
// IndexedFor test for null before using an index.
void ReleaseIndex(QuadTreeIndex*& index) {
    if (index) index->Release();
    index = nullptr;
}

// Unlinks and releases every object of a list of model objects.
void ReleaseObjects(list_head* head) {
    while (!list_empty(head)) {
        list_head* link = head->next;
        // Unlinked before the release, since the release may destroy the object together with its
        // link, and an object that others still hold must not stay chained to this list.
        list_del(link);
        ZrObject::FromLink(link)->Release();
    }
}

}  // namespace

// The held circles, rectangles and obrounds keyed by kind, angle and first
// size, each with its place in the symbol list.
struct ZrLayerref::SymbolSizeIndex {
    using Key = std::tuple<int, double, double>;
    // A multimap, because several symbols may share kind, angle and first size; FindSizedSymbol
    // settles between them by place.
    std::multimap<Key, std::pair<std::size_t, ZrSymbol*>> symbols;
    // The place the next symbol will get, equal to the number of symbols seen so far.
    std::size_t next = 0;
};

namespace {

// The sizes FindSizedSymbol compares; false for other kinds.
bool SymbolSizes(const ZrSymbol* s, double& w, double& h) {
    switch (s->GetSymbolType()) {
        case SYMBOL_CIRCLE:
            // A circle is measured by its radius, not its diameter, and its second size is 0, so a
            // search for a circle has to pass its radius and 0.
            w = static_cast<const ZrSymbolCircle*>(s)->GetRadius();
            h = 0;
            return true;
        case SYMBOL_RECT:
            w = static_cast<const ZrSymbolRect*>(s)->GetWidth();
            h = static_cast<const ZrSymbolRect*>(s)->GetHeight();
            return true;
        case SYMBOL_OBROUND:
            w = static_cast<const ZrSymbolObRound*>(s)->GetWidth();
            h = static_cast<const ZrSymbolObRound*>(s)->GetHeight();
            return true;
        default:
            return false;
    }
}

void IndexSymbolSize(std::multimap<std::tuple<int, double, double>, std::pair<std::size_t, ZrSymbol*>>& index,
                     std::size_t& next, ZrSymbol* s) {
    double w = 0, h = 0;
    if (SymbolSizes(s, w, h)) index.emplace(std::make_tuple(int(s->GetSymbolType()), s->GetSymbolAngle(), w),
                                            std::make_pair(next, s));
    // Counts symbols of the other kinds too, so that a place is the position in the symbol list:
    // with a circle, some other kind and a rectangle, the circle gets 0 and the rectangle 2.
    ++next;
}

}  // namespace

ZrLayerref* ZrLayerref::Create() {
    return new ZrLayerref();
}

ZrLayerref::ZrLayerref() {
    list_init(&m_entities);
    list_init(&m_shapes);
    list_init(&m_symbols);
}

// Gives back what the layer holds: entities, shapes and symbols by one release each, the file
// format if set, and the layer object only when m_bOwnsLayer says it belongs here.
ZrLayerref::~ZrLayerref() {
    DropHeldLayers();
    DropIndexes();
    ReleaseObjects(&m_entities);
    ClearAllGeoShape();
    ClearAllSymbol();
    if (m_pFileFormat) m_pFileFormat->Release();
    if (m_bOwnsLayer && m_pLayer) m_pLayer->Release();
}

void ZrLayerref::DropIndexes() {
    ReleaseIndex(m_pEntityIndex);
    ReleaseIndex(m_pShapeIndex);
}

// The layer takes over the caller's reference, as the destructor releases it. Setting the same
// pointer again must not release it, or the member would refer to an object already given back.
void ZrLayerref::SetFileFormat(FileFormat* format) {
    if (m_pFileFormat && m_pFileFormat != format) m_pFileFormat->Release();
    m_pFileFormat = format;
}

void ZrLayerref::SetShow(bool show) {
    // Without this return a repeated show would pick a new colour while the old one was never
    // given back, and a repeated hide would give the same colour back twice.
    if (show == m_bShow) return;
    if (m_pLayer) {
        if (show)
            m_pLayer->SetColor(ZrColor::GetFreeColor());
        else
            ZrColor::FreeColor(m_pLayer->GetColor());
    }
    m_bShow = show;
}

// ------------------------------------------------------------------ entities

void ZrLayerref::AppendEntity(ZrEntity* entity) {
    // Null is ignored. Otherwise the layer takes the entity over, numbers it from a running
    // counter and marks itself dirty, so the entity is found by searches only after the next
    // Update.
    if (!entity) return;
    SetObjectOwner(this, entity);
    entity->SetObjectId(m_nNextId++);
    list_add_tail(entity->GetLink(), &m_entities);
    // An entity can arrive already selected; the counter has to include it because UnlinkEntity
    // subtracts a selected entity when it leaves.
    if (entity->IsSelected()) CountSelectionChange(true);
    SetDirty(true);
}

void ZrLayerref::ClearAllEntity() {
    ReleaseObjects(&m_entities);
    // The entities were released without passing through UnlinkEntity, which would have counted
    // the selected ones down, so the counter is set to 0 directly.
    m_selectedCount.store(0, std::memory_order_relaxed);
    ReleaseIndex(m_pEntityIndex);
    // The shapes, their index and the nets refer to the released entities.
    ClearAllGeoShape();
    // The rout records describe the released pieces.
    m_routRecords.clear();
    SetDirty(true);
    m_bNetDirty = true;
}

const RoutRecord* ZrLayerref::GetRoutRecord(std::int32_t id) const {
    for (const RoutRecord& r : m_routRecords)
        if (r.id == id) return &r;
    return nullptr;
}

// Starts from 0, so a layer without records gives 0 and the result plus one is an unused positive
// id.
std::int32_t ZrLayerref::GetMaxRoutId() const {
    std::int32_t best = 0;
    for (const RoutRecord& r : m_routRecords) best = std::max(best, r.id);
    return best;
}

void ZrLayerref::SetAllEntityDirty(bool dirty) {
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next) EntityOf(p)->SetDirty(dirty);
}

void ZrLayerref::ClearEntitySearched() {
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next) EntityOf(p)->SetSearched(false);
}

void ZrLayerref::EntityInverseSelect() {
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next)
        EntityOf(p)->SetSelected(!EntityOf(p)->IsSelected());
}

std::vector<ZrEntity*> ZrLayerref::GetAllEntity() {
    std::vector<ZrEntity*> out;
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next) out.push_back(EntityOf(p));
    return out;
}

void ZrLayerref::ClearEntitySelected() {
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next) EntityOf(p)->SetSelected(false);
    m_bHasSelection = false;
}

// Adds to what `out` already holds, in list order, so that several layers can be gathered into one
// vector. The pointers stay owned by the layer.
void ZrLayerref::GetSelectedEntity(std::vector<ZrEntity*>& out) {
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next)
        if (EntityOf(p)->IsSelected()) out.push_back(EntityOf(p));
}

// Takes the entity out of its list without releasing it: the reference the list held passes to the
// caller.
void ZrLayerref::UnlinkEntity(ZrEntity* entity) {
    list_head* link = entity->GetLink();
    // A link with no successor, or one pointing at itself, is in no list; returning here also
    // keeps the selection count from being lowered twice for the same entity.
    if (!link->next || link->next == link) return;
    auto* layer = dynamic_cast<ZrLayerref*>(entity->GetParent());
    list_del(link);
    if (layer && entity->IsSelected()) layer->CountSelectionChange(false);
}

void ZrLayerref::AppendGeoShape(ZrGeoShape* shape) {
    list_add_tail(shape->GetLink(), &m_shapes);
}

// Shapes have their own link conversion, so ReleaseObjects, which expects model objects, cannot be
// used on this list. The nets and the shape index go too, as they describe the shapes released
// here.
void ZrLayerref::ClearAllGeoShape() {
    while (!list_empty(&m_shapes)) {
        list_head* link = m_shapes.next;
        list_del(link);
        ZrGeoShape::FromLink(link)->Release();
    }
    m_nets.clear();
    ReleaseIndex(m_pShapeIndex);
}

void ZrLayerref::ClearGeoSelected() {
    for (list_head* p = m_shapes.next; p != &m_shapes; p = p->next) ZrGeoShape::FromLink(p)->SetSelected(false);
}

void ZrLayerref::ClearGeoSearched() {
    for (list_head* p = m_shapes.next; p != &m_shapes; p = p->next) ZrGeoShape::FromLink(p)->SetSearched(false);
}

void ZrLayerref::ClearGeoFlag() {
    for (list_head* p = m_shapes.next; p != &m_shapes; p = p->next) ZrGeoShape::FromLink(p)->SetFlaged(false);
}

void ZrLayerref::GetSelectedGeoshape(std::vector<ZrGeoShape*>& out) {
    for (list_head* p = m_shapes.next; p != &m_shapes; p = p->next)
        if (ZrGeoShape::FromLink(p)->IsSelected()) out.push_back(ZrGeoShape::FromLink(p));
}

BoundBox ZrLayerref::GetBoundBox() {
    // The stored box serves only while the layer is clean. A dirty layer, or one whose entities
    // have no extent, walks the whole list at each call.
    if (m_box.IsValid() && !m_bDirty) return m_box;
    BoundBox box;
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next) box.Combine(EntityOf(p)->GetBoundBox());
    m_box = box;
    return m_box;
}

// ------------------------------------------------------------------ symbols

void ZrLayerref::AppendSymbol(ZrSymbol* symbol) {
    // Takes the symbol over in either case: linked when its number is free, released when a
    // positive number is already in use. After a clash the caller has to fetch the held symbol
    // with GetSymbol rather than go on with its own pointer. Numbers of 0 or less are not checked
    // for clashes.
    if (!symbol) return;
    const int index = symbol->GetSymbolIndex();
    if (index > 0 && GetSymbol(index)) {
        symbol->Release();
        return;
    }
    LinkSymbol(symbol);
}

void ZrLayerref::LinkSymbol(ZrSymbol* symbol) {
    list_add_tail(symbol->GetLink(), &m_symbols);
    // A symbol taken from another layer leaves that layer's number and size tables out of date, so
    // the former owner is told to rebuild them.
    if (symbol->m_pOwner && symbol->m_pOwner != this) symbol->m_pOwner->SymbolRenumbered();
    symbol->m_pOwner = this;
    const int index = symbol->GetSymbolIndex();
    m_symbolByIndex.emplace(index, symbol);
    m_nMaxSymbolIndex = std::max(m_nMaxSymbolIndex, index);
    // The size table, if built, is extended rather than dropped: the symbol went to the list's
    // tail, so the table's next place is its position.
    if (m_sizeIndex) IndexSymbolSize(m_sizeIndex->symbols, m_sizeIndex->next, symbol);
}

void ZrLayerref::RefreshSymbolMap() {
    // Renumbering only sets the stale flag, and the walk is done here at the next lookup, so
    // renumbering many symbols in a row costs one rebuild.
    if (!m_bSymbolMapStale) return;
    m_symbolByIndex.clear();
    m_nMaxSymbolIndex = 0;
    for (list_head* p = m_symbols.next; p != &m_symbols; p = p->next) {
        const int index = SymbolOf(p)->GetSymbolIndex();
        m_symbolByIndex.emplace(index, SymbolOf(p));
        m_nMaxSymbolIndex = std::max(m_nMaxSymbolIndex, index);
    }
    m_bSymbolMapStale = false;
}

// Unlike AppendSymbol this never rejects a symbol for its number: it gets the highest number plus
// one, 8 when the highest is 7. A symbol already in this layer is left as it is.
void ZrLayerref::AppendMirrorSymbol(ZrSymbol* symbol) {
    if (!symbol || IsSymbolIn(symbol)) return;
    symbol->SetSymbolIndex(GetMaxSymbolIndex() + 1);
    LinkSymbol(symbol);
}

ZrSymbol* ZrLayerref::AppendTextSymbol(double& width, bool& circular) {
    ZrSymbol* made = nullptr;
    if (circular) {
        for (list_head* p = m_symbols.next; p != &m_symbols; p = p->next) {
            ZrSymbol* s = SymbolOf(p);
            if (s->GetSymbolType() == SYMBOL_CIRCLE &&
                std::fabs(static_cast<ZrSymbolCircle*>(s)->GetRadius() * 2 - width) < kSizeTol)
                return s;
        }
        ZrSymbolCircle* c = ZrSymbolCircle::Create();
        c->SetRadius(width / 2);
        made = c;
    } else {
        for (list_head* p = m_symbols.next; p != &m_symbols; p = p->next) {
            ZrSymbol* s = SymbolOf(p);
            if (s->GetSymbolType() != SYMBOL_RECT) continue;
            const ZrSymbolRect* r = static_cast<ZrSymbolRect*>(s);
            if (std::fabs(r->GetWidth() - width) < kSizeTol && std::fabs(r->GetHeight() - width) < kSizeTol) return s;
        }
        ZrSymbolRect* r = ZrSymbolRect::Create();
        r->SetWidth(width);
        r->SetHeight(width);
        made = r;
    }
    made->SetSymbolIndex(GetMaxSymbolIndex() + 1);
    LinkSymbol(made);
    return made;
}

ZrSymbol* ZrLayerref::GetSymbol(int index) {
    // Has to come before the lookup, as numbers may have changed since the map was filled.
    RefreshSymbolMap();
    const auto it = m_symbolByIndex.find(index);
    return it == m_symbolByIndex.end() ? nullptr : it->second;
}

std::vector<ZrSymbol*> ZrLayerref::GetAllSymbol() {
    std::vector<ZrSymbol*> out;
    for (list_head* p = m_symbols.next; p != &m_symbols; p = p->next) out.push_back(SymbolOf(p));
    return out;
}

int ZrLayerref::GetMaxSymbolIndex() {
    RefreshSymbolMap();
    return m_nMaxSymbolIndex;
}

bool ZrLayerref::IsSymbolIn(ZrSymbol* symbol) {
    // A symbol's owner is the layer whose list holds it (set when linked,
    // cleared or moved whenever it leaves), so no walk of the list is needed.
    return symbol && symbol->m_pOwner == this;
}

ZrSymbol* ZrLayerref::GetSymbolForRadius(double radius) {
    for (list_head* p = m_symbols.next; p != &m_symbols; p = p->next) {
        ZrSymbol* s = SymbolOf(p);
        if (s->GetSymbolType() == SYMBOL_CIRCLE &&
            std::fabs(static_cast<ZrSymbolCircle*>(s)->GetRadius() - radius) < kSizeTol)
            return s;
    }
    return nullptr;
}


// Drops the size table as well as marking the numbers stale; both are rebuilt from the symbol list
// when next asked for.
void ZrLayerref::SymbolRenumbered() {
    m_bSymbolMapStale = true;
    m_sizeIndex.reset();
}

// Finds the first symbol in list order of the given kind, angle and sizes, or null. The kind and
// angle must match exactly, the sizes within kSizeTol. For a circle `w` is the radius and `h` is
// 0.
ZrSymbol* ZrLayerref::FindSizedSymbol(int type, double angle, double w, double h) {
    if (!m_sizeIndex) {
        m_sizeIndex = std::make_unique<SymbolSizeIndex>();
        for (list_head* p = m_symbols.next; p != &m_symbols; p = p->next)
            IndexSymbolSize(m_sizeIndex->symbols, m_sizeIndex->next, SymbolOf(p));
    }
    // The key holds only the first size, so the range takes in symbols with a fitting width and
    // any height; the loop then checks the height.
    const auto first = m_sizeIndex->symbols.lower_bound(std::make_tuple(type, angle, w - kSizeTol));
    const auto last = m_sizeIndex->symbols.upper_bound(std::make_tuple(type, angle, w + kSizeTol));
    ZrSymbol* best = nullptr;
    std::size_t bestPlace = 0;
    for (auto it = first; it != last; ++it) {
        ZrSymbol* s = it->second.second;
        double sw = 0, sh = 0;
        // Sizes may have changed since the symbol was indexed: compare the
        // symbol as it is now.
        if (!SymbolSizes(s, sw, sh) || int(s->GetSymbolType()) != type || s->GetSymbolAngle() != angle) continue;
        if (std::fabs(sw - w) >= kSizeTol || std::fabs(sh - h) >= kSizeTol) continue;
        // The table is ordered by size, not by place. Keeping the lowest place gives the same
        // symbol as a walk of the list stopping at the first match.
        if (!best || it->second.first < bestPlace) {
            best = s;
            bestPlace = it->second.first;
        }
    }
    return best;
}

// Gives the layer its own copy of each symbol that its entities use but its list lacks, and points
// those entities at the copy. The source symbols keep their numbers and owners.
void ZrLayerref::UpDateLayerSymbol() {
    std::unordered_set<ZrSymbol*> held;
    std::unordered_set<int> indexes;
    for (list_head* p = m_symbols.next; p != &m_symbols; p = p->next) {
        held.insert(SymbolOf(p));
        indexes.insert(SymbolOf(p)->GetSymbolIndex());
    }
    // Foreign symbols in order of first use, each with its entities in list
    // order.
    std::vector<std::pair<ZrSymbol*, std::vector<ZrEntity*>>> groups;
    std::unordered_map<ZrSymbol*, std::size_t> groupOf;
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next) {
        ZrEntity* e = EntityOf(p);
        ZrSymbol* s = e->GetSymbol();
        if (!s || held.count(s)) continue;
        auto it = groupOf.find(s);
        if (it == groupOf.end()) {
            it = groupOf.emplace(s, groups.size()).first;
            groups.emplace_back(s, std::vector<ZrEntity*>());
        }
        groups[it->second].second.push_back(e);
    }
    int largest = GetMaxSymbolIndex();
    for (auto& [source, users] : groups) {
        int index = source->GetSymbolIndex();
        // A copy keeps its source's number unless it is taken here. With 1, 2 and 5 held, foreign
        // symbols numbered 2 and 9 become 6 and 9. AppendSymbol releases a symbol whose number is
        // in use, so a clash has to be resolved before the copy is handed over.
        if (indexes.count(index)) index = largest + 1;
        ZrSymbol* copy = source->Clone();
        copy->SetSymbolIndex(index);
        for (ZrEntity* e : users) e->SetSymbol(copy);
        AppendSymbol(copy);
        held.insert(copy);
        indexes.insert(index);
        largest = std::max(largest, index);
    }
}

void ZrLayerref::ClearAllSymbol() {
    // Features of other layers may still hold some of these symbols.
    for (list_head* p = m_symbols.next; p != &m_symbols; p = p->next) SymbolOf(p)->m_pOwner = nullptr;
    ReleaseObjects(&m_symbols);
    m_symbolByIndex.clear();
    m_nMaxSymbolIndex = 0;
    // The cleared map and the highest number of 0 already describe an empty list exactly, so no
    // rebuild is due.
    m_bSymbolMapStale = false;
    m_sizeIndex.reset();
}

// ------------------------------------------------------------------ indexes

void ZrLayerref::Update() {
    // A clean layer keeps its index and its shapes. Otherwise everything derived from the entities
    // is made again, in this order: the box, the index over it, and then an empty shape list.
    if (!m_bDirty) return;
    if (list_empty(&m_entities)) {
        DropIndexes();
        return;
    }
    m_bNetDirty = true;
    DropIndexes();
    m_pEntityIndex = QuadTreeIndex::Create();
    ++m_nIndexBuilds;
    // Entities without extent give no root box, and the index no tree.
    const BoundBox root = GetBoundBox();
    if (root.IsValid()) m_pEntityIndex->CreateTree(root);
    // Counted first, then written in place: appending is a few calls per
    // entity in the sanitized builds, and growing the list copies it.
    std::size_t count = 0;
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next) ++count;
    std::vector<void*> items(count);
    std::size_t k = 0;
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next) items[k++] = EntityOf(p);
    // The inserter is needed only during InsertAll, and the reference from Create is given back
    // right after.
    ZrEntityInserter* inserter = ZrEntityInserter::Create();
    m_pEntityIndex->InsertAll(items, inserter);
    inserter->Release();
    // The box taken for the root is the layer's box: inserting changes no
    // entity.
    m_box = root;
    m_bDirty = false;
    // The shapes may stem from entities as they were before the change. Whoever needs them has to
    // make them again after Update and then call UpdateGeoShapeIndex.
    ClearAllGeoShape();
}

// Indexes the shapes now in the list; a shape appended later is not found by searches until this
// runs again.
void ZrLayerref::UpdateGeoShapeIndex() {
    ReleaseIndex(m_pShapeIndex);
    // The entity box holds every shape made from the entities; shapes given
    // to the layer by other means widen it so that none falls outside the
    // root box.
    BoundBox root = GetBoundBox();
    for (list_head* p = m_shapes.next; p != &m_shapes; p = p->next)
        root.Combine(ZrGeoShape::FromLink(p)->GetBoundBox());
    m_pShapeIndex = QuadTreeIndex::Create();
    if (root.IsValid()) m_pShapeIndex->CreateTree(root);
    std::vector<void*> items;
    std::vector<ZrGeoShape*> parts;
    for (list_head* p = m_shapes.next; p != &m_shapes; p = p->next) {
        ZrGeoShape* shape = ZrGeoShape::FromLink(p);
        ZrGeo* geo = shape->GetGeoRef();
        if (geo && geo->GetGeoType() == GEO_SURFACE) {
            // A surface without a valid box is left out entirely, its parts and the shape itself.
            if (!geo->GetBoundBox().IsValid()) continue;
            static_cast<ZrGeoSurface*>(geo)->CallSubShapes(parts);
            for (ZrGeoShape* part : parts) {
                // A search can return a part instead of the whole surface, so each part carries
                // the source entity and the shape it belongs to.
                part->SetSourceEntity(shape->GetSourceEntity());
                part->SetParentGeoShape(shape);
                items.push_back(part);
            }
        }
        items.push_back(shape);
    }
    ZrGeoInserter* inserter = ZrGeoInserter::Create();
    m_pShapeIndex->InsertAll(items, inserter);
    inserter->Release();
}

// ------------------------------------------------------------------ searches

namespace {

BoundBox AroundPoint(const AcGePoint2d& point, double radius) {
    return BoundBox(point.x - radius, point.x + radius, point.y - radius, point.y + radius);
}

}  // namespace

// Adds to `out` the entities the visitor accepts. The index is asked for the square around the
// point, which contains the circle of that radius; the visitor gets the point and radius for the
// finer test.
void ZrLayerref::PointSearchEntity(AcGePoint2d point, double radius, std::vector<ZrEntity*>& out) {
    if (!m_pEntityIndex) return;
    PointSearchEntityVisitor visitor(point, radius, &out);
    m_pEntityIndex->SearchData(AroundPoint(point, radius), &visitor);
}

void ZrLayerref::PointSearchGeoShape(AcGePoint2d point, double radius, std::vector<ZrGeoShape*>& out) {
    if (!m_pShapeIndex) return;
    PointSearchGeoVisitor visitor;
    visitor.SetPoint(point);
    visitor.SetTolerance(radius);
    visitor.SetResult(&out);
    // A shape's geometry lies within its box, so one whose box stays clear of
    // the square around the point (with a margin far above rounding) is
    // farther than the radius: it is passed over before the exact distance.
    // On a crowded board a cell holds dozens of such shapes.
    const BoundBox reach = AroundPoint(point, radius + 1e-6);
    auto near = [&reach](ZrGeoShape* shape) {
        const BoundBox box = shape->GetBoundBox();
        // A shape without a valid box cannot be ruled out this way and goes on to the exact test.
        // For the point (10, 10) and radius 0.5, a box starting at x = 11 lies clear of the square
        // ending at 10.500001 and is dropped.
        return !box.IsValid() || box.IsOverLap(reach);
    };
    FilterGeoVisitor<decltype(near)> filter(visitor, near);
    m_pShapeIndex->SearchData(AroundPoint(point, radius), &filter);
}

void ZrLayerref::BoxSearchEntity(BoundBox box, std::vector<ZrEntity*>& out) {
    if (!m_pEntityIndex) return;
    BoxSearchEntityVisitor visitor(box, &out);
    m_pEntityIndex->SearchData(box, &visitor);
}

void ZrLayerref::BoxSearchGeoShape(BoundBox box, std::vector<ZrGeoShape*>& out) {
    if (!m_pShapeIndex) return;
    BoxSearchGeoVisitor visitor;
    visitor.SetBox(box);
    visitor.SetResult(&out);
    m_pShapeIndex->SearchData(box, &visitor);
}

// Runs the caller's own visitor over the entity index; without an index the visitor is not called
// at all.
void ZrLayerref::EntitySearchDiy(BoundBox box, VisitorInterface& visitor) {
    if (m_pEntityIndex) m_pEntityIndex->SearchData(box, &visitor);
}

void ZrLayerref::GeoSearchDiy(BoundBox box, VisitorInterface& visitor) {
    if (m_pShapeIndex) m_pShapeIndex->SearchData(box, &visitor);
}

// Orders layers by box area, smaller first, and is false for equal areas, as a sort needs. Each
// comparison may recompute the box of a dirty layer.
bool LayerCompareArea(ZrLayerref* first, ZrLayerref* second) {
    return first->GetBoundBox().Area() < second->GetBoundBox().Area();
}

// ------------------------------------------------------------------ drawing

bool ZrLayerref::PassesFilters(ZrEntity* entity, bool clip, const BoundBox& view) const {
    // Flashes follow one show flag and entities of all other types follow the other.
    const bool pad = entity->GetEntityType() == ENTITY_FLASH;
    if (pad ? !m_bShowFlashes : !m_bShowTraces) return false;
    return !clip || entity->ConnectWithBoundbox(view);
}

// The layer's colour dimmed by the step's rate in net board mode, with red in the lowest byte. At
// rate 0.5, 0x0080FF has red 255 and green 128, which become 127 and 64, giving 0x00407F. Without
// a step or a layer object it is white.
std::uint32_t ZrLayerref::GetEntORColor() const {
    const ZrStep* step = dynamic_cast<const ZrStep*>(GetParent());
    if (!step || !m_pLayer) return 0xFFFFFF;
    const std::uint32_t c = m_pLayer->GetColor();
    int r = static_cast<int>(c & 0xFF), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>((c >> 16) & 0xFF);
    if (step->GetNetBoardMode()) {
        const double rate = step->GetColorRate();
        r = static_cast<int>(r * rate);
        g = static_cast<int>(g * rate);
        b = static_cast<int>(b * rate);
    }
    return static_cast<std::uint32_t>(r + 256 * g + 65536 * b);
}

// Each of the three passes clears the context before it draws and hands over its own result, so
// one pass does not draw on top of another within the context.
void ZrLayerref::Render(ZrContext* context, bool clip) {
    if (!m_pLayer) return;
    DrawAllEntity(context, clip);
    DrawAllHighLight(context, clip);
    DrawGeoShape(context, clip);
}

void ZrLayerref::DrawAllEntity(ZrContext* context, bool clip) {
    context->Clear();
    DrawEntitys(context, clip);
    context->EndScence();
}

void ZrLayerref::DrawAllHighLight(ZrContext* context, bool clip) {
    context->Clear();
    DrawHighLightEntitys(context, clip);
    context->EndScence();
}

std::uint32_t ZrLayerref::PassColour() const {
    const ZrStep* step = dynamic_cast<const ZrStep*>(GetParent());
    std::uint32_t layerColour = m_pLayer ? m_pLayer->GetColor() : 0xFFFFFF;
    // Dimming applies only below a rate of 1. There no scaled channel can exceed 255 and spill
    // into the next one when the channels are added up.
    if (step && step->GetNetBoardMode() && step->GetColorRate() < 1.0) layerColour = GetEntORColor();
    return layerColour;
}

void ZrLayerref::DrawEntitys(ZrContext* context, bool clip) {
    DrawEntityPass(context, clip, context->GetViewMatrix(), PassColour());
}

void ZrLayerref::DrawEntitys(ZrContext* context, bool clip, std::uint32_t layerColour) {
    DrawEntityPass(context, clip, context->GetViewMatrix(), layerColour);
}

// Clips to `area` instead of the context's view and returns how many entities were drawn, so that
// 0 tells the caller the area holds nothing of this pass.
int ZrLayerref::DrawEntitysIn(ZrContext* context, const BoundBox& area) {
    return DrawEntityPass(context, true, area, PassColour());
}

bool ZrLayerref::IndexedFor(const BoundBox& view) {
    // The index holds the entities as they are while the layer is not marked
    // changed (every change marks it, and Update rebuilds it). Over most of
    // the layer, walking the list is cheaper than searching and ordering.
    if (m_bDirty || !m_pEntityIndex || !m_pEntityIndex->HasTree()) return false;
    const BoundBox layer = GetBoundBox();
    BoundBox common;
    // A view clear of the layer goes to the index, which has nothing to return, rather than to a
    // walk testing each entity.
    if (!layer.Intersect(view, common)) return true;
    return common.Area() < kIndexedShare * layer.Area();
}

void ZrLayerref::DrawInEntityPass(ZrEntity* e, ZrContext* context, std::uint32_t layerColour) {
    e->SetUsersymboldraw(false);
    // In draw mode 0 a negative entity erases: it is painted in the background colour over what
    // came before it in the list. In the other modes it is drawn in a colour like a positive one.
    if (e->IsPositive() || context->GetDrawMode() != 0) {
        // The colour is set for every entity: the one before may have
        // left its own colour current, and a feature without one is
        // drawn in the layer colour, negative or not.
        SetGlColour(e->HaveOwnColor() ? e->GetEntColor() : layerColour);
        e->Draw(context);
        return;
    }
    SetGlColour(context->GetBackgroundColor());
    e->Draw(context);
    SetGlColour(layerColour);
    // The erased figure would be invisible by itself, so when negatives are to be seen it is drawn
    // a second time, stippled in the layer colour.
    if (context->GetNegViewState()) {
        SetGlStipple(true);
        e->Draw(context);
        SetGlStipple(false);
    }
}

int ZrLayerref::DrawEntityPass(ZrContext* context, bool clip, const BoundBox& view, std::uint32_t layerColour) {
    PlainGlColours(true);
    SetGlColour(layerColour);
    int drawn = 0;
    const auto draw = [&](ZrEntity* e, bool cut) {
        if (!PassesFilters(e, cut, view)) return;
        ++drawn;
        DrawInEntityPass(e, context, layerColour);
    };
    if (clip && IndexedFor(view)) {
        // The entities meeting the view, in list order: negative ones still
        // come after what they cover. The index met their boxes with the
        // view as ConnectWithBoundbox does.
        std::vector<void*> found;
        m_pEntityIndex->SearchInInsertionOrder(view, found);
        // The search has already tested the boxes, so `cut` is false here. The show flags still
        // have to be checked, since the index holds hidden kinds as well.
        for (void* item : found) draw(static_cast<ZrEntity*>(item), false);
    } else {
        for (list_head* p = m_entities.next; p != &m_entities; p = p->next) draw(EntityOf(p), clip);
    }
    return drawn;
}

void ZrLayerref::DrawHighLightEntitys(ZrContext* context, bool clip) {
    DrawHighLightPass(context, clip, context->GetViewMatrix());
}

bool ZrLayerref::InHighLightPass(ZrEntity* e, bool clip, const BoundBox& view) const {
    return (e->IsSelected() || e->IsHighLight()) && PassesFilters(e, clip, view);
}

// Gathers without a view, so that one walk can serve many calls of DrawHighLightEntitysIn, each
// testing only the gathered entities against its own area. The list goes out of date when
// entities, marks or show flags change.
void ZrLayerref::GetHighLightPassEntitys(std::vector<ZrEntity*>& out) {
    HighLightPassEntitys(false, BoundBox(), out);
}

void ZrLayerref::HighLightPassEntitys(bool clip, const BoundBox& view, std::vector<ZrEntity*>& out) {
    out.clear();
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next)
        if (InHighLightPass(EntityOf(p), clip, view)) out.push_back(EntityOf(p));
}

int ZrLayerref::DrawHighLightEntitysIn(ZrContext* context, const std::vector<ZrEntity*>& marked,
                                       const BoundBox& area) {
    return DrawHighLightList(context, marked, &area);
}

// Draws the marked entities in white. A null `area` means that the list was already clipped, or is
// to be drawn whole.
int ZrLayerref::DrawHighLightList(ZrContext* context, const std::vector<ZrEntity*>& marked, const BoundBox* area) {
    PlainGlColours(false);
    SetGlColour(0xFFFFFF);
    int drawn = 0;
    for (ZrEntity* e : marked) {
        if (area && !e->ConnectWithBoundbox(*area)) continue;
        ++drawn;
        // The entity pass sets this flag to false before each draw and this pass to true, so each
        // has to set it again for an entity that both draw.
        e->SetUsersymboldraw(true);
        e->Draw(context);
    }
    return drawn;
}

// Uses the same test as DrawHighLightList, so false means that drawing this list in this area
// would draw nothing.
bool ZrLayerref::AnyEntityIn(const std::vector<ZrEntity*>& entities, const BoundBox& area) {
    for (ZrEntity* e : entities)
        if (e->ConnectWithBoundbox(area)) return true;
    return false;
}

int ZrLayerref::DrawHighLightPass(ZrContext* context, bool clip, const BoundBox& view) {
    std::vector<ZrEntity*> marked;
    HighLightPassEntitys(clip, view, marked);
    return DrawHighLightList(context, marked, nullptr);
}

void ZrLayerref::DrawGeoShape(ZrContext* context, bool clip) {
    // Render has checked this already, but the pass can also be called by itself.
    if (!m_pLayer) return;
    context->Clear();
    DrawShapePass(context, clip, context->GetViewMatrix());
    context->Draw();
    context->SaveContext();
}

void ZrLayerref::GetShapePassGeoShapes(std::vector<ZrGeoShape*>& out) {
    ShapePassGeoShapes(false, BoundBox(), out);
}

void ZrLayerref::ShapePassGeoShapes(bool clip, const BoundBox& view, std::vector<ZrGeoShape*>& out) {
    out.clear();
    for (list_head* p = m_shapes.next; p != &m_shapes; p = p->next)
        if (InShapePass(ZrGeoShape::FromLink(p), clip, view)) out.push_back(ZrGeoShape::FromLink(p));
}

int ZrLayerref::DrawSelectedGeoShapesIn(ZrContext* context, const std::vector<ZrGeoShape*>& shapes,
                                        const BoundBox& area) {
    return DrawShapeList(context, shapes, &area);
}

// Expects shapes that passed InShapePass: the geometry is used here without a null test.
int ZrLayerref::DrawShapeList(ZrContext* context, const std::vector<ZrGeoShape*>& shapes, const BoundBox* area) {
    PlainGlColours(false);
    SetGlColour(0xFFFFFF);
    int drawn = 0;
    for (ZrGeoShape* shape : shapes) {
        if (area && !shape->GetGeoRef()->GetBoundBox().IsOverLap(*area)) continue;
        ++drawn;
        context->DrawGeo(shape->GetGeoRef());
    }
    return drawn;
}

// The counterpart of AnyEntityIn for shapes, with the box test of DrawShapeList; it too needs
// shapes that have geometry.
bool ZrLayerref::AnyGeoShapeIn(const std::vector<ZrGeoShape*>& shapes, const BoundBox& area) {
    for (ZrGeoShape* shape : shapes)
        if (shape->GetGeoRef()->GetBoundBox().IsOverLap(area)) return true;
    return false;
}

bool ZrLayerref::InShapePass(ZrGeoShape* shape, bool clip, const BoundBox& view) const {
    ZrGeo* geo = shape->GetGeoRef();
    if (!geo || !shape->IsSelected()) return false;
    if (clip && !geo->GetBoundBox().IsOverLap(view)) return false;
    // A shape made from an entity is hidden along with that entity's kind. One without a source
    // entity has no kind, so the show flags do not affect it.
    if (ZrEntity* source = shape->GetSourceEntity()) {
        const bool pad = source->GetEntityType() == ENTITY_FLASH;
        if (pad ? !m_bShowFlashes : !m_bShowTraces) return false;
    }
    return true;
}

// The shapes are clipped while they are gathered, so the list is drawn with no area and their
// boxes are not tested twice.
int ZrLayerref::DrawShapePass(ZrContext* context, bool clip, const BoundBox& view) {
    std::vector<ZrGeoShape*> shapes;
    ShapePassGeoShapes(clip, view, shapes);
    return DrawShapeList(context, shapes, nullptr);
}
