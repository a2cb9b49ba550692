#pragma once

#include <string>

class ZrJob;
class ZrLayer;

// Layers that a tool makes from the board for its own output (the rout
// analysis's data layer and cutter paths, a drill check's work copy, the
// visible netlist, a panel) carry a mark that names the tool. A tool that runs
// again replaces only a layer bearing its own mark; a layer of the wanted name
// that it did not make (one the user loaded or drew) is never touched, and the
// new layer takes a free name instead.

// Marks the layer as the output of the tool `kind` (an attribute key).
void MarkDerivedLayer(ZrLayer* layer, const char* kind);
// Whether the layer bears the mark of the tool `kind`; false for null.
bool IsDerivedLayer(const ZrLayer* layer, const char* kind);

// What becomes of an earlier output of the same tool that bears the wanted name.
enum class EarlierOutput {
    Replace,  // deleted from the job: its name is taken again
    Keep,     // kept (a run whose own earlier output the history takes back)
};

// The name for a new layer of the tool `kind`: the first of `wanted`,
// "<stem>-2<ext>", "<stem>-3<ext>", ... (<ext> the text from the wanted name's
// last ".", none without one) that no layer of the job bears, or that the
// tool's own earlier output bears when `earlier` is Replace and that layer is
// not `source` (the layer the tool reads): that layer is deleted from the job
// first. Null job: `wanted`.
std::wstring ClaimDerivedLayerName(ZrJob* job, const std::wstring& wanted, const char* kind, EarlierOutput earlier,
                                   const ZrLayer* source = nullptr);
