#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "auditcore/bomsmt/SmtAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"

// Reaches the analyser's private walks and classifiers for the tests.
class SmtAnalyzeProbe {
public:
    static int Shape(SmtAnalyze& a, ZrLayerref* layer, ZrGeoShape* shape) { return a.IsMaskPlugShp(layer, shape); }
    static int Net(SmtAnalyze& a, std::vector<ZrGeoShape*> net) { return a.IsPlugPad(net); }
    static bool Valid(SmtAnalyze& a, std::vector<ZrGeoShape*> net) { return a.CheckMaskNetVaild(net); }
    static void PasteWalk(SmtAnalyze& a, ZrLayerref* layer, std::vector<SmtShpShow>& pads,
                          std::vector<SmtShpShow>& plugs) {
        a.AnalyzePasteLayer(layer, pads, plugs);
    }
};

namespace smt_analyze_test {

// The first shape net extraction derived from the feature (the board must
// be finished and the layer's nets extracted).
inline ZrGeoShape* ShapeOf(ZrLayerref* layer, ZrEntity* entity) {
    layer->NetExtract(0.000254);
    return entity->GetDerivedShapes().empty() ? nullptr : entity->GetDerivedShapes().front();
}

inline bool HasMark(ZrEntity* entity, const char* key) {
    const Attribute* table = entity->GetObjectAttribute();
    _variant_t value;
    return table && table->GetValue(key, value);
}

inline void Mark(ZrEntity* entity, const char* key) {
    Attribute* table = entity->GetObjectAttribute();
    if (!table) {
        table = Attribute::Create();
        entity->SetObjectAttribute(table);
    }
    table->SetValue(key, ZrVariant::FromInt(1));
}

}  // namespace smt_analyze_test
