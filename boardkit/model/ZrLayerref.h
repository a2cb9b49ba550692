#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "boardkit/model/ZrObject.h"
#include "boardkit/shapes/BoundBox.h"

class FileFormat;
class QuadTreeIndex;
class ZrEntity;
class ZrGeoShape;
class ZrContext;
class ZrJob;
class ZrLayer;

// One layer as it exists in one step: the owner of that layer's features,
// the symbols they are drawn with, the shapes derived from them and the two
// indexes over features and shapes, with the step's view state of the layer.
// Its parent is its step. The layer it refers to is not owned.
//
// Layers in step are not copied: a copy would share the owned lists,
// indexes and file format.
class ZrLayerref : public ZrObject {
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
    void SetLayer(ZrLayer* layer) { m_pLayer = layer; }

    list_head* GetEntityHead() { return &m_entities; }
    list_head* GetGeoShapeHead() { return &m_shapes; }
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
    void SetDirty(bool on) { m_bDirty = on; }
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

    std::vector<ZrEntity*> GetAllEntity();
    // Clears every entity's selected mark and the has-selection flag.
    void ClearEntitySelected();
    // Appends the selected entities in order.
    void GetSelectedEntity(std::vector<ZrEntity*>& out);
    // Links the shape at the end of the shape list; the layer in step owns it.
    void AppendGeoShape(ZrGeoShape* shape);
    void ClearGeoSelected();
    void GetSelectedGeoshape(std::vector<ZrGeoShape*>& out);
    // The cached union of the entity boxes, recomputed while it is empty or
    // the dirty flag is set.
    BoundBox GetBoundBox();

    // Drawing. The entity passes skip pads while pads are hidden and other
    // entities while traces are hidden, and with clip the entities whose box
    // misses the visible box.
    // Draws every entity in the layer colour (or its own), negative ones in
    // the background colour, with a stippled second pass while the context's
    // negative view is on.
    void DrawEntitys(ZrContext* context, bool clip);
    // Draws the selected and highlighted entities in white, each marked as
    // drawn by the highlight pass.
    void DrawHighLightEntitys(ZrContext* context, bool clip);
    // Draws the selected shapes in white as one merged pass; nothing without
    // a layer.
    void DrawGeoShape(ZrContext* context, bool clip);
    // The layer's colour, each channel scaled by the step's colour rate in
    // net board mode; white without a step or a layer.
    std::uint32_t GetEntORColor() const;

protected:
    ZrLayerref();

private:
    bool PassesFilters(ZrEntity* entity, bool clip, const BoundBox& view) const;

    ZrJob* m_pJob = nullptr;
    ZrLayer* m_pLayer = nullptr;
    list_head m_entities;
    list_head m_shapes;
    list_head m_symbols;
    BoundBox m_box;
    double m_netGap = 2.54e-4;
    std::int32_t m_nNextId = 1;
    QuadTreeIndex* m_pEntityIndex = nullptr;
    QuadTreeIndex* m_pShapeIndex = nullptr;
    bool m_bWork = false;
    bool m_bAffect = false;
    bool m_bSnap = false;
    bool m_bShow = true;
    bool m_bDirty = true;
    bool m_bNetDirty = true;
    bool m_bNegative = false;
    bool m_bHasSelection = false;
    bool m_bShowTraces = true;
    bool m_bShowFlashes = true;
    FileFormat* m_pFileFormat = nullptr;
    std::map<std::int32_t, std::vector<ZrGeoShape*>> m_nets;
};
