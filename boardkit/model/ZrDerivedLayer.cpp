/*
 * Tells a tool's output layers apart from others by an attribute whose key is the tool's and whose
 * value is 1. ClaimDerivedLayerName settles a name and may delete an earlier output; the caller
 * then makes the layer and must mark it, or a later run will not recognise it.
 */
#include "boardkit/model/ZrDerivedLayer.h"

#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"

void MarkDerivedLayer(ZrLayer* layer, const char* kind) {
    if (!layer || !kind) return;
    Attribute* table = layer->GetObjectAttribute();
    if (!table) {
        table = Attribute::Create();
        layer->SetObjectAttribute(table);
    }
    table->SetValue(kind, _variant_t::FromInt(1));
}

bool IsDerivedLayer(const ZrLayer* layer, const char* kind) {
    const Attribute* table = layer && kind ? layer->GetObjectAttribute() : nullptr;
    _variant_t value;
    return table && table->GetValue(kind, value) && value.GetInt32() == 1;
}

std::wstring ClaimDerivedLayerName(ZrJob* job, const std::wstring& wanted, const char* kind, EarlierOutput earlier,
                                   const ZrLayer* source) {
    if (!job) return wanted;
    const std::size_t dot = wanted.rfind(L'.');
    const std::wstring stem = dot == std::wstring::npos ? wanted : wanted.substr(0, dot);
    const std::wstring ext = dot == std::wstring::npos ? std::wstring() : wanted.substr(dot);
    for (int n = 1;; ++n) {
        const std::wstring name = n == 1 ? wanted : stem + L"-" + std::to_wstring(n) + ext;
        ZrLayer* holder = job->GetLayer(name.c_str());
        if (!holder) return name;
        // Applies to numbered names too: while an unmarked "a.b" stays, a marked "a-2.b" is
        // deleted and its name used again.
        if (earlier == EarlierOutput::Replace && holder != source && IsDerivedLayer(holder, kind)) {
            job->DeleteLayer(holder);
            return name;
        }
    }
}
