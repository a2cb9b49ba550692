/*
 * Entities of a layer are split by polarity and kind in one pass, and those drawn with a symbol
 * are grouped under its pointer, in the order the layer lists them.
 */
#include "auditcore/copper/ApertureAnalyze.h"

#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"

ApertureAnalyze* ApertureAnalyze::Create(ZrLayerref* layer) {
    ApertureAnalyze* analyzer = new ApertureAnalyze();
    analyzer->pLayerref = layer;
    return analyzer;
}

void ApertureAnalyze::Release() {
    delete this;
}

void ApertureAnalyze::SaveResult(SymbolMap& map, ZrEntity* entity) {
    map[entity->GetSymbol()].push_back(entity);
}

void ApertureAnalyze::StartAnalyze() {
    if (!pLayerref) return;
    for (ZrEntity* entity : pLayerref->GetAllEntity()) {
        const bool positive = entity->IsPositive();
        const EntityType kind = entity->GetEntityType();
        // Surfaces are filed before the symbol test below, so one without a symbol is still
        // listed.
        if (kind == ENTITY_SURFACE) {
            (positive ? vecPosSurface : vecNegSurface).push_back(entity);
            continue;
        }
        // A null symbol never becomes a map key; lines, arcs and pads without one are left out.
        if (!entity->GetSymbol()) continue;
        switch (kind) {
            case ENTITY_SEG:
                SaveResult(positive ? mapPosLine : mapNegLine, entity);
                break;
            case ENTITY_ARC:
                SaveResult(positive ? mapPosArc : mapNegArc, entity);
                break;
            case ENTITY_FLASH:
                SaveResult(positive ? mapPosPad : mapNegPad, entity);
                break;
            default:  // rout paths and text are not listed
                break;
        }
    }
}
