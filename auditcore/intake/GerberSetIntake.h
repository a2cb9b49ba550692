#pragma once

#include <vector>

class ZrLayerref;

// A work copy of a layer: a new layer named after the source layer's current
// name with "_cpy" appended, added to the job, and a layer in step holding a
// clone of every entity of the source (in list order), added to the source's
// step; it is not updated. The clones use the source's symbols, so the copy lives no longer
// than its step. Null when the source has no layer, no step or the step no
// job.
ZrLayerref* LayerBackup(ZrLayerref* source);

// The layer in step with the most entities; on equal counts the first of
// them. A single layer in step is returned as it is; an empty list, or one
// where no layer has an entity, gives null.
ZrLayerref* GetMaximumEntity(const std::vector<ZrLayerref*>& layers);
