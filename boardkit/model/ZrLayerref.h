#pragma once

#include <atomic>
#include <cstddef>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "boardkit/model/ZrObject.h"
#include "boardkit/shapes/BoundBox.h"

#include "geometry/AcGePoint2d.h"

// The gap (mm, 0.01 mil) the analyses build layer and board nets with
// (ZrLayerref::NetExtract, ZrStep::ExtractBoardNet).
constexpr double kNetGap = 2.54e-4;

class FileFormat;
class QuadTreeIndex;
class VisitorInterface;
class ZrEntity;
enum EntityType : std::int32_t;
class ZrGeoShape;
class ZrContext;
class ZrJob;
class ZrLayer;
class ZrSymbol;

// One finished rout path of a drill layer: its id (from 1, unique within the
// layer) and the cutter compensation in force when it was finished (0 none,
// 1 left, 2 right). The pieces of the path carry the id under the attribute
// "ptr_entity_routing".
struct RoutRecord {
    std::int32_t id = 0;
    std::int32_t compensate = 0;
};

// One layer as it exists in one step: the owner of that layer's features,
// the symbols they are drawn with, the shapes derived from them and the two
// indexes over features and shapes, with the step's view state of the layer.
// Its parent is its step. The layer it refers to is not owned.
//
// Layers in step are not copied: a copy would share the owned lists,
// indexes and file format.
class ZrLayerref : public ZrTreeObject {
public:
    static ZrLayerref* Create();
    // Destroys both indexes, every entity, shape and symbol, and the file
    // format; the layer is not released.
    ~ZrLayerref() override;

    ZrLayerref(const ZrLayerref&) = delete;
    ZrLayerref& operator=(const ZrLayerref&) = delete;

    ZrJob* GetJob() const { return m_pJob; }
    void setJob(ZrJob* job) { m_pJob = job; }
    ZrLayer* GetLayer() const { return m_pLayer; }
    // A layer set here is not owned; an owned layer it replaces is handed
    // back to the caller.
    void SetLayer(ZrLayer* layer) {
        m_pLayer = layer;
        m_bOwnsLayer = false;
    }

    list_head* GetEntityHead() { return &m_entities; }
    list_head* GetGeoShapeHead() { return &m_shapes; }
    // For walking the symbols; add and drop them through the functions
    // below, which keep the lookup by index.
    list_head* GetSymbolHead() { return &m_symbols; }
    QuadTreeIndex* GetEntSpaceIndex() const { return m_pEntityIndex; }
    QuadTreeIndex* GetGeoSpaceIndex() const { return m_pShapeIndex; }

    // The layer in step owns the format it is given; a replaced format is
    // released unless it is the same object.
    FileFormat* GetFileFormat() const { return m_pFileFormat; }
    void SetFileFormat(FileFormat* format);
    double GetNetGap() const { return m_netGap; }
    void SetNetGap(double gap) { m_netGap = gap; }

    // Plain flags; the step keeps work, snap and show consistent across its
    // layers in step.
    void SetWork(bool on) { m_bWork = on; }
    bool IsWorkLayer() const { return m_bWork; }
    void SetAffect(bool on) { m_bAffect = on; }
    bool IsAffectLayer() const { return m_bAffect; }
    void SetSnap(bool on) { m_bSnap = on; }
    bool IsSnapLayer() const { return m_bSnap; }
    bool IsShow() const { return m_bShow; }
    // Marking the layer changed also drops the held derived layers.
    void SetDirty(bool on) {
        m_bDirty = on;
        if (on && !m_heldLayers.empty()) DropHeldLayers();
    }
    bool IsDirty() const { return m_bDirty; }
    void SetNetDirty(bool on) { m_bNetDirty = on; }
    bool IsNetDirty() const { return m_bNetDirty; }
    void SetNegtiveLayer(bool on) { m_bNegative = on; }
    bool IsNegtiveLayer() const { return m_bNegative; }
    void setIsSelect(bool on) { m_bHasSelection = on; }
    bool GetIsSelect() const { return m_bHasSelection; }
    void SetShowTraces(bool on) { m_bShowTraces = on; }
    bool GetShowTraces() const { return m_bShowTraces; }
    void SetShowFlashes(bool on) { m_bShowFlashes = on; }
    bool GetShowFlashes() const { return m_bShowFlashes; }

    // When the value differs from the show flag: showing takes a colour for
    // the layer from the shared palette, hiding gives the layer's colour
    // back. Without a layer only the flag changes.
    void SetShow(bool show);
    // Has no effect.
    void DoSwitchPolar() {}

    // Entities.
    // Takes the entity over: its parent becomes this layer in step and its
    // object id the next id (ids run from 1 and are never reused); it is
    // linked at the end of the entity list and the dirty flag is set.
    void AppendEntity(ZrEntity* entity);
    std::vector<ZrEntity*> GetAllEntity();
    // Releases every entity and drops the entity index. The shapes derived
    // from them, the shape index and the nets go too, and the dirty and
    // nets-dirty flags are set, so nothing is left pointing at a released
    // entity. The next id is kept.
    void ClearAllEntity();
    void SetAllEntityDirty(bool dirty);
    // Clears every entity's selected mark and the has-selection flag.
    void ClearEntitySelected();
    void ClearEntitySearched();
    // Flips every entity's selected mark; the has-selection flag is left.
    void EntityInverseSelect();
    // Appends the selected entities in order.
    void GetSelectedEntity(std::vector<ZrEntity*>& out);
    // How many entities of the list carry the selected mark: a count kept as
    // marks change (ZrEntity::SetSelected) and features are appended,
    // unlinked and cleared, so asking costs nothing.
    std::size_t CountSelectedEntity() const {
        const std::ptrdiff_t n = m_selectedCount.load(std::memory_order_relaxed);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    void CountSelectionChange(bool selected) {
        m_selectedCount.fetch_add(selected ? 1 : -1, std::memory_order_relaxed);
    }
    // Takes the feature out of the entity list it is linked in (nothing when
    // it is not linked), keeping the selected count of its layer in step.
    // The feature keeps its parent; the caller releases or relinks it.
    static void UnlinkEntity(ZrEntity* entity);

    // Shapes.
    // Links the shape at the end of the shape list; the layer in step owns it.
    void AppendGeoShape(ZrGeoShape* shape);
    // Releases every shape with its geometry, empties the nets and drops the
    // shape index.
    void ClearAllGeoShape();
    void ClearGeoSelected();
    void ClearGeoSearched();
    void ClearGeoFlag();
    void GetSelectedGeoshape(std::vector<ZrGeoShape*>& out);

    // Symbols. The layer in step owns the symbols it holds.
    // Links the symbol at the end of the symbol list, except that a symbol
    // whose index is positive and already held is released instead: the
    // caller must not use it afterwards.
    void AppendSymbol(ZrSymbol* symbol);
    // Nothing when the symbol is held; otherwise it gets the index after the
    // largest held one and is appended.
    void AppendMirrorSymbol(ZrSymbol* symbol);
    // The stroke symbol for text lines of the width: a held circle of that
    // diameter (circular) or square of that side, else a new one with the
    // next index, appended.
    ZrSymbol* AppendTextSymbol(double& width, bool& circular);
    // The first held symbol with the index, or null.
    ZrSymbol* GetSymbol(int index);
    std::vector<ZrSymbol*> GetAllSymbol();
    // The largest held index; 0 when none is above 0.
    int GetMaxSymbolIndex();
    bool IsSymbolIn(ZrSymbol* symbol);
    // The first held circle whose radius is within 1e-8 of the value, or null.
    ZrSymbol* GetSymbolForRadius(double radius);
    // The first held symbol (in list order) of the kind and angle whose
    // sizes lie within 1e-8 of the values: a circle's radius (h unused), a
    // rectangle's or obround's width and height; null for other kinds or
    // when none does. A keyed lookup, so that resizing many features does
    // not walk the symbol list for each.
    ZrSymbol* FindSizedSymbol(int type, double angle, double w, double h);
    // Makes the layer in step hold every symbol its entities use: a symbol
    // held elsewhere is cloned into this layer (under its own index, or the
    // next free one when that is taken) and its entities are pointed at the
    // clone. The original stays with its owner.
    void UpDateLayerSymbol();
    void ClearAllSymbol();

    // Rout records, kept by value in the order finished.
    void AppendRoutRecord(const RoutRecord& record) { m_routRecords.push_back(record); }
    const std::vector<RoutRecord>& GetRoutRecords() const { return m_routRecords; }
    // The record with the id, or null.
    const RoutRecord* GetRoutRecord(std::int32_t id) const;
    // The largest id held, 0 without records.
    std::int32_t GetMaxRoutId() const;

    // Indexes.
    // While the dirty flag is set: rebuilds the entity index over the
    // entities, clears the dirty flag, marks the nets dirty and
    // releases the shapes, which no longer match. A layer without entities
    // only drops both indexes and stays dirty.
    void Update();
    // How many times Update has rebuilt the entity index; a redraw that
    // finds the layer unchanged leaves it as it is.
    std::uint32_t GetIndexBuildCount() const { return m_nIndexBuilds; }
    // Rebuilds the shape index over the current shapes; a surface shape is
    // entered with its edge shapes, which get the surface's source entity and
    // the surface as parent. Surfaces with an empty box are left out.
    void UpdateGeoShapeIndex();

    // Searches. Each needs its index (Update, UpdateGeoShapeIndex) and finds
    // nothing without it. A point search queries the square of side twice
    // the radius about the point. Found items are appended, each once.
    // Entities strictly closer than the radius to the point.
    void PointSearchEntity(AcGePoint2d point, double radius, std::vector<ZrEntity*>& out);
    // Shapes at most the radius from the point.
    void PointSearchGeoShape(AcGePoint2d point, double radius, std::vector<ZrGeoShape*>& out);
    // Items whose box meets the box (touching counts).
    void BoxSearchEntity(BoundBox box, std::vector<ZrEntity*>& out);
    void BoxSearchGeoShape(BoundBox box, std::vector<ZrGeoShape*>& out);
    // Hand the visitor every item whose box meets the box, each once, in
    // the order the index took them; the visitor tests the geometry.
    void EntitySearchDiy(BoundBox box, VisitorInterface& visitor);
    void GeoSearchDiy(BoundBox box, VisitorInterface& visitor);
    // The cached union of the entity boxes, recomputed while it is empty or
    // the dirty flag is set.
    BoundBox GetBoundBox();

    // Drawing. With a layer: the entity pass and the highlight pass, each on
    // a cleared frame with the view loaded and merged into the picture, then
    // the shape pass.
    void Render(ZrContext* context, bool clip);
    // The entity pass, or the highlight pass, alone on a cleared frame,
    // merged into the picture.
    void DrawAllEntity(ZrContext* context, bool clip);
    void DrawAllHighLight(ZrContext* context, bool clip);
    // The entity passes skip pads while pads are hidden and other
    // entities while traces are hidden, and with clip the entities whose box
    // misses the visible box.
    // Draws every entity in the layer colour (or its own), negative ones in
    // the background colour, with a stippled second pass while the context's
    // negative view is on.
    void DrawEntitys(ZrContext* context, bool clip);
    // The same pass in the given colour instead of the layer's (pictures
    // drawn off the board view's thread use it, so that they never write the
    // layer's colour).
    void DrawEntitys(ZrContext* context, bool clip, std::uint32_t layerColour);
    // Draws the selected and highlighted entities in white, each marked as
    // drawn by the highlight pass.
    void DrawHighLightEntitys(ZrContext* context, bool clip);
    // Draws the selected shapes in white as one merged pass; nothing without
    // a layer.
    void DrawGeoShape(ZrContext* context, bool clip);
    // The three passes' drawing alone, over what meets the area (board
    // units; entities by ConnectWithBoundbox, shapes by their box), without
    // clearing or merging: the layer pictures of the view draw a strip of a
    // layer with them. The entity pass draws in the colour DrawEntitys(context,
    // clip) takes. The highlight pass and the shape pass draw those of the
    // features given that meet the area: what GetHighLightPassEntitys and
    // GetShapePassGeoShapes gathered (one walk of the lists for every strip
    // of a picture). Each returns how many features it drew.
    int DrawEntitysIn(ZrContext* context, const BoundBox& area);
    int DrawHighLightEntitysIn(ZrContext* context, const std::vector<ZrEntity*>& marked, const BoundBox& area);
    int DrawSelectedGeoShapesIn(ZrContext* context, const std::vector<ZrGeoShape*>& shapes, const BoundBox& area);
    // The features the highlight pass and the shape pass draw over the whole
    // board (the selected and highlighted entities, the selected shapes, as
    // the pads and traces shown allow), in list order, into `out`.
    void GetHighLightPassEntitys(std::vector<ZrEntity*>& out);
    void GetShapePassGeoShapes(std::vector<ZrGeoShape*>& out);
    // Whether any of the gathered features meets the area: a pass with
    // nothing to draw need not clear the frame.
    static bool AnyEntityIn(const std::vector<ZrEntity*>& entities, const BoundBox& area);
    static bool AnyGeoShapeIn(const std::vector<ZrGeoShape*>& shapes, const BoundBox& area);
    // The layer's colour, each channel scaled by the step's colour rate in
    // net board mode; white without a step or a layer.
    std::uint32_t GetEntORColor() const;

protected:
    ZrLayerref();

private:
    bool PassesFilters(ZrEntity* entity, bool clip, const BoundBox& view) const;
    bool InHighLightPass(ZrEntity* entity, bool clip, const BoundBox& view) const;
    bool InShapePass(ZrGeoShape* shape, bool clip, const BoundBox& view) const;
    std::uint32_t PassColour() const;
    int DrawEntityPass(ZrContext* context, bool clip, const BoundBox& area, std::uint32_t layerColour);
    // One entity of the entity pass, in its colour or, negative, in the
    // background colour (and stippled in the layer colour in negative view).
    void DrawInEntityPass(ZrEntity* entity, ZrContext* context, std::uint32_t layerColour);
    // Whether a pass cut to the view takes its entities from the index: the
    // index is current and the view covers less than kIndexedShare of the
    // layer's box.
    bool IndexedFor(const BoundBox& view);
    static constexpr double kIndexedShare = 0.2;
    int DrawHighLightPass(ZrContext* context, bool clip, const BoundBox& area);
    int DrawShapePass(ZrContext* context, bool clip, const BoundBox& area);
    // The features of the highlight pass and of the shape pass (cut to the
    // view with clip), in list order.
    void HighLightPassEntitys(bool clip, const BoundBox& view, std::vector<ZrEntity*>& out);
    void ShapePassGeoShapes(bool clip, const BoundBox& view, std::vector<ZrGeoShape*>& out);
    // Draws the given features as the highlight pass or the shape pass
    // does, with an area only those meeting it.
    int DrawHighLightList(ZrContext* context, const std::vector<ZrEntity*>& marked, const BoundBox* area);
    int DrawShapeList(ZrContext* context, const std::vector<ZrGeoShape*>& shapes, const BoundBox* area);
    void DropIndexes();
    void LinkSymbol(ZrSymbol* symbol);
    // Marks the lookups by index and by size stale.
    void SymbolRenumbered();
    void RefreshSymbolMap();
    friend class ZrSymbol;

    ZrJob* m_pJob = nullptr;
    ZrLayer* m_pLayer = nullptr;
    list_head m_entities;
    list_head m_shapes;
    list_head m_symbols;
    // The first symbol of each index, and the highest index: symbols are
    // looked up by D code or tool number for every flash, so the list is not
    // walked for it. Kept by the functions that add or drop symbols; a
    // symbol renumbered while on the layer marks it stale, and the next
    // lookup rebuilds it.
    std::unordered_map<int, ZrSymbol*> m_symbolByIndex;
    int m_nMaxSymbolIndex = 0;
    bool m_bSymbolMapStale = false;
    // The held circles, rectangles and obrounds by kind, angle and first
    // size, built on the first FindSizedSymbol and dropped whenever a symbol
    // leaves, is renumbered or the list is rebuilt.
    struct SymbolSizeIndex;
    std::unique_ptr<SymbolSizeIndex> m_sizeIndex;
    BoundBox m_box;
    double m_netGap = 2.54e-4;
    std::int32_t m_nNextId = 1;
    std::uint32_t m_nIndexBuilds = 0;
    QuadTreeIndex* m_pEntityIndex = nullptr;
    QuadTreeIndex* m_pShapeIndex = nullptr;
    bool m_bWork = false;
    bool m_bAffect = false;
    bool m_bSnap = false;
    bool m_bShow = true;
    bool m_bDirty = true;
    bool m_bNetDirty = true;
    bool m_bNegative = false;
    std::atomic<std::ptrdiff_t> m_selectedCount{0};
    bool m_bHasSelection = false;
    bool m_bShowTraces = true;
    bool m_bShowFlashes = true;
    FileFormat* m_pFileFormat = nullptr;
    std::map<std::int32_t, std::vector<ZrGeoShape*>> m_nets;

    // ------------------------------------------------------------------
    // Derived copies and whole-layer edits (ZrLayerrefDerived.cpp). A new
    // layer in step made here has no step and is in no job; the caller owns
    // it. Unless stated otherwise it refers to the source's layer without
    // owning it, and its entities use the source's symbols.
public:
    // Clones of every entity, ids from 1; no layer, not updated.
    ZrLayerref* Clone();
    // The inverse-polarity copy: a positive surface over the step's profile
    // (or over the entity box when the profile does not cover it) followed
    // by clones of every entity with the polarity flipped; updated. Null
    // without a usable profile and without entities.
    ZrLayerref* TransPolar();
    // Remembers an inverse-polarity copy under "lrfPtr_Layerref_Polar" of
    // the attribute table (made when missing); the copy is not owned.
    void SetInversePolar(ZrLayerref* copy);
    // The remembered copy, or null.
    ZrLayerref* GetInversePolar();
    // Remembers the copy as SetInversePolar does and takes it over as a held
    // derived layer: it is released with this layer, or when this layer's
    // entities change, and is then forgotten here.
    void AdoptInversePolar(ZrLayerref* copy);
    // Clones mirrored in place about the point in the mirror mode; not
    // updated. Symbols the mirrored clones need are added to the copy.
    ZrLayerref* GetMirroring(AcGePoint2d& point, int& mode);
    // Mirrors every entity present at the start (modes 0 to 2 only; others
    // change nothing), or with copy appends a mirrored copy of each, about
    // the point or each entity's own centre; then updates.
    void MirrorOperation(AcGePoint2d& point, int& mode, bool& copy, bool& aboutPoint);
    // Turns every entity counter-clockwise about the centre and updates;
    // nothing for an angle below 1e-8 (negative angles included).
    void RotateOperation(double angle, AcGePoint2d centre);
    // Clones grown by the size (positive entities only, unless all), on a
    // new positive layer named after the source's with "_st", which the
    // copy owns and releases with itself; updated.
    ZrLayerref* ResizeGlobal(const double& size, const int& joinKind, bool all);
    // One surface per united outline of each net of the last net
    // extraction, in ascending net id; updated. Empty without nets.
    ZrLayerref* GetContourizeRef();
    // Exchanges the features with the other layer in step: entities (with
    // their selection marks and ids), symbols, rout records and file format
    // change sides and owners. Both lose their derived shapes, nets and
    // indexes and are marked changed; the layer, flags and view state stay.
    void SwapFeatures(ZrLayerref* other);
    // Releases the entities lying wholly outside the box (touching stays);
    // when any went, the derived shapes and nets go too and it updates.
    void DeleteOutside(BoundBox box);
    // Moves every entity; sets the dirty and nets-dirty flags, the caller
    // updates.
    void Offset(double dx, double dy);
    // The centre of the entity of the listed kinds farthest toward the
    // corner: 0 lower left, 1 upper right, 2 upper left, 3 lower right. The
    // start point (+-25400 mm) when there is none; (0, 0) for another corner.
    AcGePoint2d ExtremeEntityPosition(int corner, std::vector<EntityType> kinds);
    // The layer this layer in step owns and releases with itself (the
    // resized copies' layers), or null.
    bool OwnsLayer() const { return m_bOwnsLayer; }
    // A layer in step derived from this one's entities, kept under the key:
    // this layer takes it over and releases it with itself, or as soon as
    // its entities change (SetDirty(true)), so that a holder asking again
    // rebuilds it. Holding another layer under the key releases the old one.
    void HoldDerivedLayer(const std::string& key, ZrLayerref* layer);
    // The layer held under the key, or null.
    ZrLayerref* GetHeldDerivedLayer(const std::string& key) const;
    void SetOwnedLayer(ZrLayer* layer) {
        m_pLayer = layer;
        m_bOwnsLayer = layer != nullptr;
    }

private:
    void DropHeldLayers();
    void ForgetReleasedInverse(const ZrLayerref* released);
    bool m_bOwnsLayer = false;
    std::map<std::string, ZrLayerref*> m_heldLayers;

    // ------------------------------------------------------------------
    // Layer nets (ZrLayerrefNets.cpp, LayerNetExtractor.cpp).
public:
    // Makes the measurable shapes of the layer, indexes them and gives every
    // shape a net id from 1, then groups the shapes by net id; two shapes
    // share a net when they come within the gap (mm) of each other, when one
    // lies inside a surface of the net, or through a chain of such contacts.
    // Positive features are cut by the negative features drawn after them.
    // Runs only while the nets are dirty or for a gap 1e-8 or more away from
    // the last one; a layer whose entities changed since its last Update is
    // updated first, so the entity index never lags behind the entities.
    // Polls the job's interrupt flag: an interrupted run keeps what it made
    // and leaves the nets dirty. Every run marks the parent step's board nets
    // dirty.
    //
    // The growth of the nets marks shapes with their searched mark: while it
    // runs, no other search that relies on that mark may run over this
    // layer in step.
    void NetExtract(double gap);
    // Replaces the map with a copy of the nets; the shapes are shared.
    void GetNetShapes(std::map<std::int32_t, std::vector<ZrGeoShape*>>& nets) const;
    // Gives every shape of the net (and each edge shape of its surfaces) the
    // board net id; an unknown or empty net changes nothing.
    void SetBoardNetId(std::int32_t netId, std::int32_t boardNetId);
    // Board net id 0 on every shape of the shape list (edge shapes are left).
    void ClearBoradNetId();
    const std::map<std::int32_t, std::vector<ZrGeoShape*>>& GetNets() const { return m_nets; }

private:
    // Rebuilds the nets from the shape list, in list order.
    void GroupNet();
    std::vector<RoutRecord> m_routRecords;
};

// Orders layers in step by ascending box area (width times height of
// GetBoundBox): true when the first one's area is strictly smaller.
bool LayerCompareArea(ZrLayerref* first, ZrLayerref* second);
